// SPDX-License-Identifier: MIT
#pragma once
// Text as compared under case and diacritic options, and a word compiled once for searching
// lines with it: the word folded under the options, ready to test a line as it is or a line
// folded once and kept (QuoFoldedLines), as a search field tests every line on every keystroke.
//
// Case-insensitive compares case-folded text; diacritic-insensitive strips combining marks after
// canonical decomposition, so "cafe" matches "café". Both sides are composed afterwards, so
// canonically equivalent texts compare equal.

#include <QByteArray>
#include <QString>
#include <QStringView>

class QuoTextSearch {
public:
    // The same values as QuoPredicate's options.
    enum Option { CaseInsensitive = 1, DiacriticInsensitive = 2 };

    // `text` as compared under `options` (a copy when there are none).
    static QString foldText(QStringView text, int options);
    // The same as a view of a buffer of this thread (valid until the next fold() on it) or
    // of `storage`, without an allocation for most lines.
    static QStringView fold(QStringView text, int options, QString &storage);
    // Position of `needle` in `hay` by UTF-16 units, or -1; an empty needle is found nowhere.
    static qsizetype find(QStringView hay, QStringView needle);

    // A line folded under some options, as kept by a caller that searches the same lines
    // again and again: Latin-1 bytes when every folded unit is below 0x100, else UTF-16 units.
    // `units`, when given, tells which units occur: bit u (of 128) for each ASCII unit u but
    // NUL, bit 0 for every other unit.
    struct FoldedText {
        const void *data = nullptr;
        qsizetype size = 0;
        bool wide = false;
        const quint64 *units = nullptr;
    };
    // Folds `text` under `options` into `out` as FoldedText's bytes, and the units that occur
    // into `units` (two numbers); returns whether the units are wide.
    static bool foldForSearch(QStringView text, int options, QByteArray &out, quint64 *units = nullptr);

    // `word` as typed; it is folded under `options` here.
    QuoTextSearch(QStringView word, int options);

    // The word as compared.
    const QString &needle() const { return m_needle; }
    int options() const { return m_options; }

    // Whether `line` folded under options() contains the word; the line is taken as it is
    // and only the part of it that needs folding is folded.
    bool isIn(QStringView line) const;
    // The same for a line folded under options() by foldForSearch().
    bool isInFolded(const FoldedText &line) const
    {
        return (!line.units || hasUnitsOf(line.units)) && (isOneUnitKnown(line.units) || isInText(line.data, line.size, line.wide));
    }
    // Whether a line with the units `units` (as FoldedText::units) may hold the word: false
    // when it lacks a unit of the word.
    bool hasUnitsOf(const quint64 *units) const
    {
        return ((m_units[0] & ~units[0]) | (m_units[1] & ~units[1])) == 0;
    }
    // Whether the line's units alone tell that it holds the word (the word is one ASCII unit,
    // which the line has: call after hasUnitsOf()).
    bool isOneUnitKnown(const quint64 *units) const { return units && m_isOneAsciiUnit; }
    // isInFolded() of a line's folded units without looking at which units it has.
    bool isInText(const void *data, qsizetype size, bool wide) const;
    // The word's unit when it is one ASCII unit (which FoldedText::units answers alone), else 0.
    char16_t oneAsciiUnit() const { return m_isOneAsciiUnit ? m_needle[0].unicode() : 0; }

private:
    QString m_needle;
    int m_options = 0;
    bool m_isAscii = false;
    QByteArray m_narrowNeedle;   // m_needle in Latin-1, when every unit fits in one byte
    bool m_isNarrow = false;
    quint64 m_units[2] = {};   // as FoldedText::units
    bool m_isOneAsciiUnit = false;
};

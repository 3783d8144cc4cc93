// SPDX-License-Identifier: MIT
#pragma once
// Fast width of task lines in one font, for fitting the task column to its
// widest row: the sum of the characters' advances (looked up once per
// character), the priority of an open prioritized task in bold. Kerning is
// left out, which can only make a line measure a little wider than drawn.
// Lines with characters from U+0300 up that may combine with their neighbours
// (combining marks, complex scripts, joiners, surrogate pairs) are shaped in
// full instead; punctuation, symbols and CJK are looked up like the others.

#include "core/model/QuoTextView.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <optional>
#include <vector>

class QuoTask;

class QuoTextWidthMeter {
public:
    explicit QuoTextWidthMeter(const QFont &font = QFont());

    const QFont &font() const { return m_font; }

    // Width in pixels of the task's line as drawn (without cell padding): of the part a
    // row shows, quoDisplayPrefixLength() units.
    qreal width(const QuoTask &task);
    // The same from the advance table alone; nothing for a line that must be shaped.
    std::optional<qreal> tableWidth(const QuoTask &task);

private:
    qreal advances(QuoTextView text, qsizetype from, qsizetype to, bool bold);

    QFont m_font;
    QFont m_boldFont;
    QFontMetricsF m_metrics;
    QFontMetricsF m_boldMetrics;
    std::vector<float> m_advance;       // by character, < 0 = not looked up yet
    std::vector<float> m_boldAdvance;
    std::vector<float> m_wideAdvance;       // the whole BMP, made when first needed
    std::vector<float> m_boldWideAdvance;
};

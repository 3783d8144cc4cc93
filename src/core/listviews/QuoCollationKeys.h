// SPDX-License-Identifier: MIT
#pragma once
// ICU collation keys of the user's locale at secondary strength (case ignored, accents not),
// with a fast path for printable ASCII.
//
// ICU's sort key of a text made only of printable ASCII characters is, for most locales, the
// concatenation of each character's primary weight bytes, the level separator 01, and a run of
// common secondary weights whose bytes depend only on the number of characters. When the first
// key is asked for, the collator's own keys are read for every printable ASCII character and
// every pair of them; when they show that structure (no contraction, compression or ignorable
// character among them) such texts get their key from the table, byte for byte what ICU
// writes, many times faster. Otherwise, and for every other text, ICU writes the key.
//
// The start of a key follows from the primary weights of the text's first characters where
// those do not depend on their neighbours (ASCII and the Latin letters up to U+017F, checked
// the same way, less the characters a contraction could join to what follows): `keyPrefix`
// gives the first bytes of a key, so a sort can order most texts without their whole key.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <mutex>

class QuoCollationKeys {
public:
    // The collator of a locale name such as "de_DE"; an empty name takes the system locale.
    // The C/POSIX locale, whose tailoring orders all upper case before lower case, and a name
    // ICU does not know, use ICU's root collation.
    explicit QuoCollationKeys(const QString &localeName = QString());
    ~QuoCollationKeys();
    QuoCollationKeys(const QuoCollationKeys &) = delete;
    QuoCollationKeys &operator=(const QuoCollationKeys &) = delete;

    // The sort key of `text` without ICU's terminating zero byte; keys compare with memcmp
    // (then length) as the texts collate. Empty for an empty text. Without a collator (ICU
    // failed to open one) the case-folded UTF-8 text.
    QByteArray sortKey(QStringView text) const;

    // Bytes that begin the sort key of `text`: the whole key (returns true), or at least its
    // first `minimumBytes` bytes (returns false); the whole key is then strictly longer. Far
    // cheaper than sortKey() for long texts outside the table.
    bool keyPrefix(QStringView text, QByteArray &out, qsizetype minimumBytes) const;

    // The same keys for use on another thread (the collator copied, the tables shared); null
    // when ICU cannot copy the collator.
    std::unique_ptr<QuoCollationKeys> clone() const;

    // Whether printable-ASCII texts take the table (the locale's keys showed the structure).
    bool hasAsciiTable() const;
    // Whether keyPrefix() can return a prefix (no contraction starts with ASCII characters
    // that the back-off does not cover).
    bool hasPrefixKeys() const;

    // Shared read-only tables of one collator (built once per locale and process).
    struct Tables;

private:
    struct Copy {};
    explicit QuoCollationKeys(Copy);
    QByteArray icuKey(QStringView text) const;
    bool icuKeyPrefix(QStringView text, QByteArray &out, qsizetype minimumBytes) const;
    // The whole key from the table, when the text is short printable ASCII and the table holds.
    bool tableKey(QStringView text, QByteArray &out) const;
    struct Collator;
    std::unique_ptr<Collator> m_collator;
    const Tables &tables() const;
    QByteArray m_tablesId;
    mutable std::once_flag m_tablesOnce;
    mutable std::shared_ptr<const Tables> m_tables;
};

// SPDX-License-Identifier: MIT
#include "core/listviews/QuoCollationKeys.h"

#include "TaskListGenerator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace {

// ICU's own key at secondary strength, without the terminating zero byte.
QByteArray icuKey(const icu::Collator &collator, const QString &text)
{
    const icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    const int32_t len = collator.getSortKey(u, nullptr, 0);
    QByteArray key(len, Qt::Uninitialized);
    collator.getSortKey(u, reinterpret_cast<uint8_t *>(key.data()), len);
    key.chop(1);
    return key;
}

// Texts that probe the table: every printable ASCII character, runs of them of every length
// around the table's limit, ASCII followed by characters that join or combine with it (the
// middle dot of "l·", combining accents), other scripts, characters outside the BMP, control
// characters, and realistic task lines.
QStringList corpus()
{
    QStringList texts = QuoTaskListGenerator::lines(2000, 5);
    std::mt19937 rng(99);
    auto ascii = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(char16_t(0x20 + rng() % 95));
        return s;
    };
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        texts << QString(QChar(c)) << QString(QChar(c)) + QChar(c) + QLatin1Char('x');
    for (const int n : {1, 2, 3, 15, 16, 17, 24, 25, 60, 199, 200, 201, 300, 700})
        texts << ascii(n) << QString(n, u'a');
    const QStringList tails = {QStringLiteral("·x"), QStringLiteral("\u0387"), QStringLiteral("\u0301 x"),
                               QStringLiteral("\u0308"), QStringLiteral("é"), QStringLiteral("日本語"),
                               QStringLiteral("한국어"), QStringLiteral("ไทย"), QStringLiteral("\U0001F600 emoji"),
                               QStringLiteral("\t tab"), QStringLiteral("\u00A0nbsp"), QStringLiteral("ß"),
                               QStringLiteral("\u0130"), QStringLiteral("ı"), QStringLiteral("Å"), QStringLiteral("\u030A")};
    for (const QString &tail : tails) {
        for (const int n : {0, 1, 2, 5, 12, 20, 23, 24, 25, 40, 198})
            texts << ascii(n) + tail << QStringLiteral("x 2026-03-04 2026-02-01 call the ").left(n) + tail
                  << QString(n, u'L') + tail << QString(n, u'l') + tail;
        // A long ASCII start whose last letter a following mark may join (Swedish "a" + ring).
        for (const char16_t last : {u'a', u'A', u'o', u'c', u'C', u'l', u'e', u'i', u'I', u'n', u'z'})
            texts << QStringLiteral("2026-03-04 call the office about ") + QChar(last) + tail;
    }
    // Latin letters beyond ASCII, mixed with ASCII, alone and before joining marks.
    auto latin = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += rng() % 3 ? QChar(char16_t(0xA0 + rng() % 0xE0)) : QChar(char16_t(0x20 + rng() % 95));
        return s;
    };
    for (const int n : {1, 2, 8, 20, 24, 30, 60, 250})
        for (int k = 0; k < 20; ++k)
            texts << latin(n) << latin(n) + tails[k % tails.size()] << QStringLiteral("2026-03-04 ") + latin(n) + QStringLiteral("\u0301x");
    for (char16_t c = 0xA0; c < 0x180; ++c)
        texts << QStringLiteral("2026-03-04 call the office about ") + QChar(c) + QStringLiteral("\u0308")
              << QStringLiteral("2026-03-04 call the office about ") + QChar(c) + QStringLiteral("·l")
              << QStringLiteral("2026-03-04 call the office about ") + QChar(c) + QChar(c) + QStringLiteral("\u0301");
    texts << QStringLiteral("aa") << QStringLiteral("AA") << QStringLiteral("ch") << QStringLiteral("CH")
          << QStringLiteral("cs") << QStringLiteral("dzs") << QStringLiteral("ll") << QStringLiteral("I\u0307")
          << QStringLiteral("\x01\x02") << QStringLiteral("a\tb") << QString() << QStringLiteral("\x7f");
    return texts;
}

// Byte for byte what ICU writes, in locales with and without tailorings of ASCII (contractions
// such as Danish "aa", Czech "ch", Hungarian "dzs", Turkish dotted I, Lithuanian, French
// backwards accents, Japanese). A prefix is a true start of the whole key, strictly shorter.
TEST(QuoCollationKeys, KeysAndPrefixesAreIcusInEveryLocale)
{
    const QStringList texts = corpus();
    for (const char *locale : {"", "C", "en_US", "de_DE", "fr_CA", "sv_SE", "da_DK", "cs_CZ", "hu_HU", "tr_TR",
                               "lt_LT", "cy_GB", "es_ES", "ja_JP", "zz_ZZ"}) {
        SCOPED_TRACE(locale);
        QuoCollationKeys keys{QString::fromLatin1(locale)};
        UErrorCode status = U_ZERO_ERROR;
        const QString name = QString::fromLatin1(locale);
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(
            name.isEmpty() || name == u"C" ? icu::Locale::getRoot() : icu::Locale(locale), status));
        ASSERT_TRUE(U_SUCCESS(status));
        collator->setStrength(icu::Collator::SECONDARY);
        int failures = 0;
        for (const QString &text : texts) {
            if (failures > 3)
                break;
            // An empty text has an empty key (it orders first, as ICU's does).
            const QByteArray expected = text.isEmpty() ? QByteArray() : icuKey(*collator, text);
            if (keys.sortKey(text) != expected) {
                ++failures;
                ADD_FAILURE() << "key of \"" << text.toStdString() << "\"";
            }
            QByteArray prefix;
            const bool whole = keys.keyPrefix(text, prefix, 24);
            const bool ok = whole ? prefix == expected
                                  : prefix.size() >= 24 && prefix.size() < expected.size() && expected.startsWith(prefix);
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "prefix of \"" << text.toStdString() << "\" (whole: " << whole << ")";
            }
        }
    }
}

// The fast path is taken where the locale allows it, and refused where a contraction joins
// ASCII letters.
TEST(QuoCollationKeys, TableIsUsedOnlyWhereTheLocaleAllowsIt)
{
    for (const char *locale : {"", "en_US", "de_DE", "fr_CA", "sv_SE", "ja_JP"}) {
        SCOPED_TRACE(locale);
        const QuoCollationKeys keys{QString::fromLatin1(locale)};
        EXPECT_TRUE(keys.hasAsciiTable());
        EXPECT_TRUE(keys.hasPrefixKeys());
    }
    for (const char *locale : {"da_DK", "cs_CZ", "hu_HU", "cy_GB"}) {
        SCOPED_TRACE(locale);
        EXPECT_FALSE(QuoCollationKeys{QString::fromLatin1(locale)}.hasAsciiTable());
    }
}

} // namespace

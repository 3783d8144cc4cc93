// SPDX-License-Identifier: MIT
#include "core/model/QuoDateUtility.h"
#include "core/model/QuoRelativeDates.h"

#include "QuoTestClock.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Checks the turning of words such as today, tomorrow or a weekday name into dates. A test clock
// fixes the current day, the word goes through the date utility, and the result is compared with a
// date or with no value. Later tests call the weekday lookup directly and install a small
// translator to show that translated words take the place of the English ones.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

std::optional<QDate> word(const char *text)
{
    return QuoDateUtility::dateFromNaturalLanguageString(QString::fromUtf8(text));
}

// Translates the "RelativeDates" words as a German catalogue would.
class GermanDates : public QTranslator {
public:
    // A QTranslator without a loaded catalogue reports itself as empty, and installTranslator
    // returns false for an empty one, so the assertion on installing depends on this override.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that there is no translation here, so it falls back to the source
        // text.
        if (qstrcmp(context, "RelativeDates") != 0)
            return QString();
        // The keys are compared with their exact case, so the lookup has to ask for "tomorrow" in
        // lower case but for "Friday" with a capital.
        if (qstrcmp(source, "tomorrow") == 0)
            return QStringLiteral("morgen");
        if (qstrcmp(source, "today") == 0)
            return QStringLiteral("heute");
        if (qstrcmp(source, "Friday") == 0)
            return QStringLiteral("Freitag");
        if (qstrcmp(source, "Fri") == 0)
            return QStringLiteral("Fr");
        return QString();
    }
};

} // namespace

TEST(QuoRelativeDates, WordsNameDaysRelativeToToday)
{
    QuoTestClock clock(d(2020, 1, 15));   // a Wednesday
    // A weekday means its next occurrence after today: from Wednesday the 15th, friday is the
    // 17th, while wednesday is the 22nd and not today. Case is ignored, but the word must match
    // completely, so stray spaces, "frid" and "next friday" give nothing. Neither offsets nor
    // written dates are handled by this function.
    struct Case {
        const char *text;
        std::optional<QDate> date;
    } cases[] = {
        {"today", d(2020, 1, 15)},
        {"Today", d(2020, 1, 15)},
        {"TODAY", d(2020, 1, 15)},
        {"tomorrow", d(2020, 1, 16)},
        {"yesterday", d(2020, 1, 14)},
        {"friday", d(2020, 1, 17)},
        {"FRI", d(2020, 1, 17)},
        {"Fri", d(2020, 1, 17)},
        {"wednesday", d(2020, 1, 22)},
        {"wed", d(2020, 1, 22)},
        {"thursday", d(2020, 1, 16)},
        {"Monday", d(2020, 1, 20)},
        {"sun", d(2020, 1, 19)},
        {"next friday", std::nullopt},
        {"fri day", std::nullopt},
        {"fri ", std::nullopt},
        {" today", std::nullopt},
        {"2 days", std::nullopt},
        {"+3", std::nullopt},
        {"", std::nullopt},
        {"2020-01-05", std::nullopt},
        {"frid", std::nullopt},
        {"fr", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(word(c.text), c.date);
    }
    EXPECT_FALSE(QuoDateUtility::dateFromNaturalLanguageString(std::nullopt).has_value());
}

TEST(QuoRelativeDates, AcrossMonthAndYearEnds)
{
    QuoTestClock clock(d(2020, 12, 31));
    EXPECT_EQ(word("tomorrow"), d(2021, 1, 1));
    // Moves the day of the same clock. 2020 is a leap year, so the day before 1 March is 29
    // February.
    clock.set(d(2020, 3, 1));
    EXPECT_EQ(word("yesterday"), d(2020, 2, 29));
}

TEST(QuoRelativeDates, DateTextOfAWord)
{
    QuoTestClock clock(d(2020, 1, 15));
    EXPECT_EQ(QuoDateUtility::dateStringFromNaturalLanguageString(QStringLiteral("tomorrow")),
              QStringLiteral("2020-01-16"));
    EXPECT_FALSE(QuoDateUtility::dateStringFromNaturalLanguageString(QStringLiteral("someday")).has_value());
    EXPECT_FALSE(QuoDateUtility::dateStringFromNaturalLanguageString(std::nullopt).has_value());
}

TEST(QuoRelativeDates, WeekdayNameNeedsAnAllowedName)
{
    QuoTestClock clock(d(2020, 1, 15));
    // The list of allowed names is a gate: friday is a real weekday, but it is refused because
    // only monday is allowed.
    EXPECT_FALSE(QuoRelativeDates::relativeDateFromWeekdayName(QStringLiteral("friday"), {QStringLiteral("monday")},
                                                              QStringLiteral("eeee")));
    EXPECT_EQ(QuoRelativeDates::relativeDateFromWeekdayName(QStringLiteral("friday"), {QStringLiteral("friday")},
                                                           QStringLiteral("eeee")),
              d(2020, 1, 17));
    // An allowed name that no weekday carries in that format gives nothing.
    EXPECT_FALSE(QuoRelativeDates::relativeDateFromWeekdayName(QStringLiteral("friday"), {QStringLiteral("friday")},
                                                              QStringLiteral("eee")));
    // The format eeee gives the full weekday name and eee the short one.
    EXPECT_EQ(QuoRelativeDates::weekdayName(d(2020, 1, 19), QStringLiteral("eeee")), QStringLiteral("Sunday"));
    EXPECT_EQ(QuoRelativeDates::weekdayName(d(2020, 1, 19), QStringLiteral("eee")), QStringLiteral("Sun"));
}

TEST(QuoRelativeDates, TranslatedWordsReplaceTheEnglishOnes)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    // Translators are installed on the application object, so it must exist first. The argc and
    // argv variables are declared before it because Qt refers to them for as long as the
    // application lives.
    QCoreApplication app(argc, argv);
    GermanDates german;
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    QuoTestClock clock(d(2020, 1, 15));
    EXPECT_EQ(word("Morgen"), d(2020, 1, 16));
    EXPECT_EQ(word("heute"), d(2020, 1, 15));
    // Once a word has a translation, its English form is no longer accepted.
    EXPECT_FALSE(word("tomorrow").has_value());
    EXPECT_EQ(word("yesterday"), d(2020, 1, 14));   // untranslated key stands for itself
    EXPECT_EQ(word("freitag"), d(2020, 1, 17));
    // The short name is translated separately as Fr and, like the others, matched without regard
    // to case.
    EXPECT_EQ(word("FR"), d(2020, 1, 17));
    EXPECT_FALSE(word("friday").has_value());
    EXPECT_EQ(word("monday"), d(2020, 1, 20));
    // Taken out while both the application and the translator still exist, so that no later lookup
    // can reach the local object.
    QCoreApplication::removeTranslator(&german);
}

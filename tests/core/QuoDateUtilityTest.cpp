// SPDX-License-Identifier: MIT
#include "core/model/QuoDateUtility.h"

#include "QuoTestClock.h"

#include <gtest/gtest.h>

namespace {

// Pins down calendar arithmetic on dates without a time of day: strict reading and writing of
// year-month-day text, today's date through a replaceable clock, and steps by days, weekdays,
// weeks, months and years. Text that is no real date, and steps that leave the supported range,
// must come back as an empty optional or an invalid QDate. The fast or special paths are compared
// with simpler reckoning, either QDate itself or a count of one day at a time.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Decodes the case as UTF-8, which the row with non-ASCII digits depends on.
std::optional<QDate> read(const char *text)
{
    return QuoDateUtility::convertStringToDate(QString::fromUtf8(text));
}

} // namespace

// A valid text has a year of at least four digits, padded with zeros only up to four, and two
// digits each for month and day. That is why "10000-01-01" is read while "02020-01-01" is not.
// Surrounding spaces are refused rather than trimmed, and the day is checked against the month and
// leap year, so 29 February passes in 2020 and fails in 2021.
TEST(QuoDateUtility, ReadsOnlyRealDatesInTheStrictForm)
{
    struct Case {
        const char *text;
        std::optional<QDate> date;
    } cases[] = {
        {"2020-02-29", d(2020, 2, 29)},
        {"2024-03-31", d(2024, 3, 31)},
        {"9999-12-31", d(9999, 12, 31)},
        {"1900-01-01", d(1900, 1, 1)},
        {"0001-01-01", d(1, 1, 1)},
        {"10000-01-01", d(10000, 1, 1)},
        {"2021-02-29", std::nullopt},
        {"2020-13-01", std::nullopt},
        {"2020-04-31", std::nullopt},
        {"2020-00-10", std::nullopt},
        {"2020-01-00", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"02020-01-01", std::nullopt},   // not the canonical form
        {"2020-1-01", std::nullopt},
        {"202-01-01", std::nullopt},
        {"2020-01-01 ", std::nullopt},
        {" 2020-01-01", std::nullopt},
        {"2020/01/01", std::nullopt},
        {"2020-01-0a", std::nullopt},
        {"\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa0-01-01", std::nullopt},   // Arabic-Indic digits
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(c.text), c.date);
    }
    EXPECT_FALSE(QuoDateUtility::convertStringToDate(std::nullopt).has_value());
}

TEST(QuoDateUtility, WritesZeroPaddedAndLongYears)
{
    EXPECT_EQ(QuoDateUtility::convertDateToString(d(2024, 3, 31)), QStringLiteral("2024-03-31"));
    EXPECT_EQ(QuoDateUtility::convertDateToString(d(10000, 1, 1)), QStringLiteral("10000-01-01"));
    EXPECT_EQ(QuoDateUtility::convertDateToString(d(42, 7, 4)), QStringLiteral("0042-07-04"));
    EXPECT_FALSE(QuoDateUtility::convertDateToString(std::nullopt).has_value());
    // An invalid QDate is treated like a missing one and gives no text.
    EXPECT_FALSE(QuoDateUtility::convertDateToString(QDate()).has_value());
    // Reading and then writing must restore the text exactly, also for a year with leading zeros
    // and for one of six digits.
    for (const char *text : {"2024-03-31", "2020-02-29", "0001-01-01", "10000-01-01", "123456-12-31"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QuoDateUtility::convertDateToString(read(text)), QString::fromLatin1(text));
    }
}

TEST(QuoDateUtility, TodayFollowsTheClockAtEveryCall)
{
    // One minute before midnight on the last day of a year, so that the next setting changes day,
    // month and year at once. A date kept from the first call would show up as stale in the second
    // pair of checks.
    QuoTestClock clock(QDateTime(d(2020, 12, 31), QTime(23, 59)));
    EXPECT_EQ(QuoDateUtility::today(), d(2020, 12, 31));
    EXPECT_EQ(QuoDateUtility::todayAsString(), QStringLiteral("2020-12-31"));
    clock.set(QDateTime(d(2021, 1, 1), QTime(0, 0)));
    EXPECT_EQ(QuoDateUtility::today(), d(2021, 1, 1));
    EXPECT_EQ(QuoDateUtility::todayAsString(), QStringLiteral("2021-01-01"));
}

TEST(QuoDateUtility, SystemClockIsBackAfterTheTestClock)
{
    {
        // The inner scope ends the life of the test clock, and the real date has to return by that
        // alone, without a further call.
        QuoTestClock clock(d(1999, 1, 1));
        ASSERT_EQ(QuoDateUtility::today(), d(1999, 1, 1));
    }
    // Allow for the day changing between the two reads.
    const QDate before = QDate::currentDate();
    // Read after "before", so a midnight between the two can only make it one day later, never
    // earlier.
    const QDate today = QuoDateUtility::today();
    EXPECT_TRUE(today == before || today == before.addDays(1));
}

TEST(QuoDateUtility, CountsAndAddsCalendarDays)
{
    EXPECT_EQ(QuoDateUtility::daysBetweenDate(d(2020, 1, 1), d(2020, 1, 1)), 0);
    EXPECT_EQ(QuoDateUtility::daysBetweenDate(d(2019, 12, 31), d(2020, 1, 1)), 1);
    // The result is signed: second date minus first, hence -1 when the arguments are swapped.
    EXPECT_EQ(QuoDateUtility::daysBetweenDate(d(2020, 1, 1), d(2019, 12, 31)), -1);
    // The span contains 29 February 2020, which makes it 366 days.
    EXPECT_EQ(QuoDateUtility::daysBetweenDate(d(2020, 1, 1), d(2021, 1, 1)), 366);
    // Days around a daylight-saving change are whole calendar days.
    EXPECT_EQ(QuoDateUtility::addDays(1, d(2020, 3, 28)), d(2020, 3, 29));
    EXPECT_EQ(QuoDateUtility::addDays(1, d(2020, 3, 29)), d(2020, 3, 30));
    EXPECT_EQ(QuoDateUtility::addDays(-1, d(2020, 3, 1)), d(2020, 2, 29));
    EXPECT_EQ(QuoDateUtility::addDays(0, d(2020, 3, 1)), d(2020, 3, 1));
    EXPECT_FALSE(QuoDateUtility::addDays(1, QDate()).isValid());
    // Counts at both ends of the 64-bit range must give an invalid date instead of wrapping round
    // to some valid one.
    EXPECT_FALSE(QuoDateUtility::addDays(std::numeric_limits<qint64>::max(), d(2020, 1, 1)).isValid());
    EXPECT_FALSE(QuoDateUtility::addDays(std::numeric_limits<qint64>::min(), d(2020, 1, 1)).isValid());
    EXPECT_EQ(QuoDateUtility::dateWithoutTime(d(2020, 5, 6)), d(2020, 5, 6));
    // The time is dropped, not rounded: 23:30 stays on the same day.
    EXPECT_EQ(QuoDateUtility::dateWithoutTime(QDateTime(d(2020, 5, 6), QTime(23, 30))), d(2020, 5, 6));
    EXPECT_FALSE(QuoDateUtility::dateWithoutTime(std::optional<QDate>()).has_value());
}

// A month or year step keeps the day number and cuts it to the length of the target month: 31
// January 2020 plus one month would be 31 February and becomes the 29th, in 2021 the 28th. Steps
// back follow the same rule. A count that overflows in whichever unit, or the unit None, gives no
// date.
TEST(QuoDateUtility, CalendarUnitsClampToTheMonthsLastDay)
{
    using U = QuoCalendarUnit;
    struct Case {
        QDate from;
        qint64 count;
        U unit;
        std::optional<QDate> to;
    } cases[] = {
        {d(2020, 1, 31), 1, U::Month, d(2020, 2, 29)},
        {d(2021, 1, 31), 1, U::Month, d(2021, 2, 28)},
        {d(2020, 3, 31), -1, U::Month, d(2020, 2, 29)},
        {d(2020, 2, 29), 1, U::Year, d(2021, 2, 28)},
        {d(2020, 2, 29), 4, U::Year, d(2024, 2, 29)},
        {d(2020, 12, 28), 1, U::Week, d(2021, 1, 4)},
        {d(2020, 12, 31), 1, U::Day, d(2021, 1, 1)},
        {d(2020, 12, 31), 0, U::Day, d(2020, 12, 31)},
        {d(2020, 1, 1), std::numeric_limits<qint64>::max(), U::Day, std::nullopt},
        {d(2020, 1, 1), std::numeric_limits<qint64>::max(), U::Week, std::nullopt},
        {d(2020, 1, 1), std::numeric_limits<qint64>::max(), U::Month, std::nullopt},
        {d(2020, 1, 1), std::numeric_limits<qint64>::max(), U::Year, std::nullopt},
        {d(2020, 1, 1), 1, U::None, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " + " + std::to_string(c.count));
        EXPECT_EQ(QuoDateUtility::advanceDateByNumberOfCalendarUnits(c.from, c.count, c.unit), c.to);
    }
}

TEST(QuoDateUtility, WeekdayStepsAgreeWithCountingDayByDay)
{
    // The weekday step jumps whole weeks; counting one day at a time is its
    // definition.
    auto stepwise = [](QDate date, qint64 n) {
        while (n > 0) {
            date = date.addDays(1);
            // QDate numbers Monday as 1 and Sunday as 7, so below 6 means Monday to Friday.
            // Weekend days are passed over without using up the count.
            if (date.dayOfWeek() < 6)
                --n;
        }
        return date;
    };
    // Fourteen starting days cover each day of the week twice, weekends included. Counts up to 23
    // reach four whole weeks of five weekdays plus a remainder of three. With a count of 0 the
    // date stays put, even on a Saturday or Sunday.
    for (int offset = 0; offset < 14; ++offset) {
        const QDate from = d(2020, 1, 1).addDays(offset);
        for (qint64 n = 0; n <= 23; ++n) {
            SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " + " + std::to_string(n));
            EXPECT_EQ(QuoDateUtility::advanceDateByWeekdays(from, n), stepwise(from, n));
        }
    }
    // A negative count leaves the date as it is and does not move it off the weekend.
    EXPECT_EQ(QuoDateUtility::advanceDateByWeekdays(d(2020, 1, 11), -3), d(2020, 1, 11));   // Saturday
    // From Friday the 10th the three steps are Monday the 13th, Tuesday the 14th and Wednesday the
    // 15th.
    EXPECT_EQ(QuoDateUtility::advanceDateByWeekdays(d(2020, 1, 10), 3), d(2020, 1, 15));
    EXPECT_FALSE(QuoDateUtility::advanceDateByWeekdays(d(2020, 1, 10), std::numeric_limits<qint64>::max()));
    EXPECT_TRUE(QuoDateUtility::isWeekendDay(d(2020, 1, 11)));
    EXPECT_TRUE(QuoDateUtility::isWeekendDay(d(2020, 1, 12)));
    EXPECT_TRUE(QuoDateUtility::isWeekday(d(2020, 1, 13)));
}

TEST(QuoDateUtility, EveryDayRoundTripsAndMatchesQDate)
{
    // Every day of three centuries and a sample of others: the reader's own
    // day count agrees with QDate, and writing gives the text back.
    auto check = [](const QDate &day) {
        const std::optional<QString> text = QuoDateUtility::convertDateToString(day);
        // Must come before the next check, whose message dereferences the text. A failed assertion
        // leaves only this lambda, so the loops go on with the next day.
        ASSERT_TRUE(text.has_value());
        ASSERT_EQ(QuoDateUtility::convertStringToDate(text), day) << text->toStdString();
    };
    // The span holds the century years 1900, 2100 and 2200, which are not leap years, and 2000,
    // which is.
    for (QDate day(1899, 1, 1); day <= QDate(2200, 12, 31); day = day.addDays(1))
        check(day);
    // A step of 997 days is two years and roughly 267 days, so the samples keep shifting through
    // the months while reaching years of five digits.
    for (QDate day(1, 1, 1); day <= QDate(99999, 12, 31); day = day.addDays(997))
        check(day);
}

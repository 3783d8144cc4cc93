// SPDX-License-Identifier: MIT
#pragma once
// Dates as the task lines write them, "today", and whole-day arithmetic.
//
// A date value is a QDate: one calendar day in the Gregorian calendar, with no
// time of day and no time zone. A date text is that day written yyyy-MM-dd
// with ASCII digits; the year has at least four digits (zero-padded) and a
// year above 9999 is written with all of its digits (10000-01-01).
//
// "Today" is read from one process-wide clock at every call and never cached;
// tests replace it with setClockForTesting(). Nothing here reports errors:
// text that is not a real date gives nothing, and arithmetic that leaves the
// representable range gives an invalid QDate (or nothing where optional).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The units a recurrence can step by.
enum class QuoCalendarUnit { None, Day, Week, Month, Year, BusinessDay };

class QuoDateUtility {
public:
    // Strict reading of "yyyy-MM-dd": month 01-12, a day that exists in that
    // month, ASCII digits only, nothing before or after. The year is exactly
    // four digits, or more than four without a leading zero; year 0000 is no
    // date. Absent text gives nothing.
    static std::optional<QDate> convertStringToDate(const std::optional<QString> &text);
    // The same reading on a view (no copy); an invalid QDate for no date.
    static QDate dateFromText(QStringView text);
    // The date text of a date; nothing for nothing or an invalid QDate.
    static std::optional<QString> convertDateToString(const std::optional<QDate> &date);
    // Whether a task line can hold the date: years 1 to 9999, the four-digit years its
    // patterns read. A date beyond them would be written (10000-01-01, -0001-12-31) but read
    // back as no date at all, so edits that would give one are refused.
    static bool isTaskLineDate(const QDate &date);

    static QDate today();           // from the clock, read at every call
    static QDateTime now();         // local date and time from the same clock
    static QString todayAsString(); // date text of today()

    // `date` plus `days` calendar days (earlier when negative). An invalid
    // QDate when `date` is invalid or the result leaves QDate's range.
    static QDate addDays(qint64 days, const QDate &date);
    // Identity on calendar days (kept for the callers that drop a time of
    // day); the QDateTime overload takes the local calendar day.
    static std::optional<QDate> dateWithoutTime(const std::optional<QDate> &date);
    static std::optional<QDate> dateWithoutTime(const QDateTime &dateTime);
    // Signed number of days from `start` to `end` (negative when end is
    // earlier); 0 when either is invalid.
    static qint64 daysBetweenDate(const QDate &start, const QDate &end);

    // Test clock: `now` gives the local date and time. nullptr restores the
    // system clock.
    static void setClockForTesting(std::function<QDateTime()> now);

    // Date steps used by recurrence, in the Gregorian calendar. Months and
    // years keep the day of the month where the target month has it, else
    // give its last day. Nothing when the step leaves the representable range
    // or the unit is None/BusinessDay.
    static std::optional<QDate> advanceDateByNumberOfCalendarUnits(const QDate &date, qint64 count,
                                                                   QuoCalendarUnit unit);
    // The count-th weekday (Monday to Friday) after `date`; `date` itself
    // when count <= 0. Nothing when the result leaves the representable range.
    static std::optional<QDate> advanceDateByWeekdays(const QDate &date, qint64 count);
    static bool isWeekendDay(const QDate &date); // Saturday or Sunday
    static bool isWeekday(const QDate &date);

    // Natural-language dates (today, tomorrow, yesterday, weekday names);
    // these forward to QuoRelativeDates.
    static std::optional<QDate> dateFromNaturalLanguageString(const std::optional<QString> &text);
    static std::optional<QString> dateStringFromNaturalLanguageString(const std::optional<QString> &text);
    static std::optional<QDate> relativeDateFromWeekdayName(const QString &name,
                                                            const QStringList &allowedWeekdayNames,
                                                            const QString &dateFormat);
};

// SPDX-License-Identifier: MIT
#include "core/model/QuoDateUtility.h"

#include "core/model/QuoRelativeDates.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// The test clock. The atomic flag keeps the system-clock path free of locks.
std::atomic<bool> g_hasTestClock{false};
QMutex g_clockMutex;
std::function<QDateTime()> g_testClock;

// Arithmetic stays within years -999,999,999 to 999,999,999 so that every
// date it gives can be written; beyond that it gives no date.
bool inWritableRange(qint64 jd)
{
    static const qint64 minJd = QDate(-999999999, 1, 1).toJulianDay();
    static const qint64 maxJd = QDate(999999999, 12, 31).toJulianDay();
    return jd >= minJd && jd <= maxJd;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

std::optional<QDate> QuoDateUtility::convertStringToDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QDate date = dateFromText(*text);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDate QuoDateUtility::dateFromText(QStringView t)
{
    const qsizetype n = t.size();
    // yyyy-MM-dd with a year of at least four digits: the year part is
    // everything before the sixth character from the end.
    if (n < 10 || t.at(n - 3) != u'-' || t.at(n - 6) != u'-')
        return QDate();
    const qsizetype yearDigits = n - 6;
    if (yearDigits > 4 && t.at(0) == u'0')
        return QDate();
    if (yearDigits > 9)   // beyond the years arithmetic can reach
        return QDate();
    qint64 year = 0;
    for (qsizetype i = 0; i < yearDigits; ++i) {
        if (!isAsciiDigit(t.at(i)))
            return QDate();
        year = year * 10 + (t.at(i).unicode() - u'0');
    }
    for (qsizetype i : {n - 5, n - 4, n - 2, n - 1}) {
        if (!isAsciiDigit(t.at(i)))
            return QDate();
    }
    const int month = (t.at(n - 5).unicode() - u'0') * 10 + (t.at(n - 4).unicode() - u'0');
    const int day = (t.at(n - 2).unicode() - u'0') * 10 + (t.at(n - 1).unicode() - u'0');
    if (year < 1 || year > 999999999 || month < 1 || month > 12 || day < 1)
        return QDate();
    static const int monthLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthLength[month - 1] + (month == 2 && leap ? 1 : 0))
        return QDate();
    // Julian day of a proleptic Gregorian date (years from 1 on), computed
    // here because QDate's own constructor goes through the calendar system
    // and showed up when parsing large lists.
    const qint64 a = (14 - month) / 12;
    const qint64 y = year + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    return QDate::fromJulianDay(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045);
}

std::optional<QString> QuoDateUtility::convertDateToString(const std::optional<QDate> &date)
{
    if (!date || !date->isValid())
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    date->getDate(&year, &month, &day);
    // QString::arg pads to a minimum width and never cuts digits, which gives
    // 0042-01-01 and 10000-01-01 alike. Years before 1 keep their sign.
    QString text;
    text.reserve(12);
    if (year < 0)
        text += u'-';
    text += QString::number(qAbs(qint64(year))).rightJustified(4, u'0');
    text += u'-';
    text += QChar(u'0' + month / 10);
    text += QChar(u'0' + month % 10);
    text += u'-';
    text += QChar(u'0' + day / 10);
    text += QChar(u'0' + day % 10);
    return text;
}

QDate QuoDateUtility::today()
{
    if (g_hasTestClock.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_clockMutex);
        if (g_testClock)
            return g_testClock().date();
    }
    // Turning the current moment into a local date asks the C library for
    // the time zone (a stat of /etc/localtime per call), which dominated
    // parsing. The clock is still read at every call; only its conversion is
    // reused, while the moment stays within the same local day and for at
    // most one second, so a change of the system time zone shows promptly.
    thread_local qint64 validFromMs = 0;
    thread_local qint64 validUntilMs = 0;
    thread_local QDate cachedDay;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (nowMs >= validFromMs && nowMs < validUntilMs)
        return cachedDay;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime);
    cachedDay = now.date();
    const qint64 dayEndMs = QDateTime(cachedDay.addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    validFromMs = nowMs;
    validUntilMs = std::min(dayEndMs, nowMs + 1000);
    return cachedDay;
}

QDateTime QuoDateUtility::now()
{
    if (g_hasTestClock.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_clockMutex);
        if (g_testClock)
            return g_testClock();
    }
    return QDateTime::currentDateTime();
}

bool QuoDateUtility::isTaskLineDate(const QDate &date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QString QuoDateUtility::todayAsString()
{
    // Only a test clock can give an invalid day; that writes as nothing.
    return convertDateToString(today()).value_or(QString());
}

QDate QuoDateUtility::addDays(qint64 days, const QDate &date)
{
    if (!date.isValid())
        return QDate();
    qint64 jd = 0;
    if (qAddOverflow(date.toJulianDay(), days, &jd) || !inWritableRange(jd))
        return QDate();
    return QDate::fromJulianDay(jd);
}

std::optional<QDate> QuoDateUtility::dateWithoutTime(const std::optional<QDate> &date)
{
    if (!date || !date->isValid())
        return std::nullopt;
    return *date;
}

std::optional<QDate> QuoDateUtility::dateWithoutTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return std::nullopt;
    return dateTime.toLocalTime().date();
}

qint64 QuoDateUtility::daysBetweenDate(const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    return start.daysTo(end);
}

void QuoDateUtility::setClockForTesting(std::function<QDateTime()> now)
{
    QMutexLocker lock(&g_clockMutex);
    g_testClock = std::move(now);
    g_hasTestClock.store(bool(g_testClock), std::memory_order_release);
}

std::optional<QDate> QuoDateUtility::advanceDateByNumberOfCalendarUnits(const QDate &date, qint64 count,
                                                                        QuoCalendarUnit unit)
{
    if (!date.isValid())
        return std::nullopt;
    QDate result;
    switch (unit) {
    case QuoCalendarUnit::Day:
        result = addDays(count, date);
        break;
    case QuoCalendarUnit::Week: {
        qint64 days = 0;
        if (qMulOverflow(count, qint64(7), &days))
            return std::nullopt;
        result = addDays(days, date);
        break;
    }
    case QuoCalendarUnit::Month:
        // QDate::addMonths clamps the day to the target month's last day.
        if (count > std::numeric_limits<int>::max() || count < std::numeric_limits<int>::min())
            return std::nullopt;
        result = date.addMonths(int(count));
        break;
    case QuoCalendarUnit::Year:
        // Bounded so that the year sum inside QDate cannot overflow an int.
        if (count > 999999999 || count < -999999999)
            return std::nullopt;
        result = date.addYears(int(count));
        break;
    case QuoCalendarUnit::None:
    case QuoCalendarUnit::BusinessDay:
        return std::nullopt;
    }
    if (!result.isValid() || !inWritableRange(result.toJulianDay()))
        return std::nullopt;
    return result;
}

std::optional<QDate> QuoDateUtility::advanceDateByWeekdays(const QDate &date, qint64 count)
{
    if (!date.isValid())
        return std::nullopt;
    if (count <= 0)
        return date;
    // Counting weekdays after a Saturday or Sunday is the same as counting
    // them after the Friday before, and from a weekday every five weekdays
    // are exactly one week; so whole weeks jump and the rest steps day by day.
    QDate from = date;
    if (from.dayOfWeek() == 6)
        from = from.addDays(-1);
    else if (from.dayOfWeek() == 7)
        from = from.addDays(-2);
    qint64 weeks = count / 5;
    qint64 rest = count % 5;
    qint64 days = 0;
    if (qMulOverflow(weeks, qint64(7), &days))
        return std::nullopt;
    QDate result = addDays(days, from);
    while (rest > 0 && result.isValid()) {
        result = addDays(1, result);
        if (isWeekday(result))
            --rest;
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

bool QuoDateUtility::isWeekendDay(const QDate &date)
{
    const int d = date.dayOfWeek();
    return d == 6 || d == 7;
}

bool QuoDateUtility::isWeekday(const QDate &date)
{
    return !isWeekendDay(date);
}

std::optional<QDate> QuoDateUtility::dateFromNaturalLanguageString(const std::optional<QString> &text)
{
    return QuoRelativeDates::dateFromNaturalLanguageString(text);
}

std::optional<QString> QuoDateUtility::dateStringFromNaturalLanguageString(const std::optional<QString> &text)
{
    return QuoRelativeDates::dateStringFromNaturalLanguageString(text);
}

std::optional<QDate> QuoDateUtility::relativeDateFromWeekdayName(const QString &name,
                                                                 const QStringList &allowedWeekdayNames,
                                                                 const QString &dateFormat)
{
    return QuoRelativeDates::relativeDateFromWeekdayName(name, allowedWeekdayNames, dateFormat);
}

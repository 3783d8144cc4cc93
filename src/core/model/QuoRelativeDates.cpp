// SPDX-License-Identifier: MIT
#include "core/model/QuoRelativeDates.h"

#include "core/model/QuoDateUtility.h"

#include <QCoreApplication>

namespace {

// Fixed English names, Monday first (QDate::dayOfWeek 1..7), so the date
// side never depends on the user's language.
const char16_t *const kFullNames[7] = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday",
                                       u"Friday", u"Saturday", u"Sunday"};
// The index is the same as in kFullNames, 0 for Monday, so weekdayName() reads either table with
// dayOfWeek() - 1.
const char16_t *const kShortNames[7] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

// The keys of the "RelativeDates" translation context; the markers let
// lupdate collect them.
const char *const kToday = QT_TRANSLATE_NOOP("RelativeDates", "today");
const char *const kTomorrow = QT_TRANSLATE_NOOP("RelativeDates", "tomorrow");
const char *const kYesterday = QT_TRANSLATE_NOOP("RelativeDates", "yesterday");
// Monday comes first here too: relativeDateFromWeekdayName() reads the translated list by
// dayOfWeek() - 1, so another order would give the wrong day.
const char *const kFullKeys[7] = {
    QT_TRANSLATE_NOOP("RelativeDates", "Monday"),   QT_TRANSLATE_NOOP("RelativeDates", "Tuesday"),
    QT_TRANSLATE_NOOP("RelativeDates", "Wednesday"), QT_TRANSLATE_NOOP("RelativeDates", "Thursday"),
    QT_TRANSLATE_NOOP("RelativeDates", "Friday"),   QT_TRANSLATE_NOOP("RelativeDates", "Saturday"),
    QT_TRANSLATE_NOOP("RelativeDates", "Sunday")};
const char *const kShortKeys[7] = {
    QT_TRANSLATE_NOOP("RelativeDates", "Mon"), QT_TRANSLATE_NOOP("RelativeDates", "Tue"),
    QT_TRANSLATE_NOOP("RelativeDates", "Wed"), QT_TRANSLATE_NOOP("RelativeDates", "Thu"),
    QT_TRANSLATE_NOOP("RelativeDates", "Fri"), QT_TRANSLATE_NOOP("RelativeDates", "Sat"),
    QT_TRANSLATE_NOOP("RelativeDates", "Sun")};

QString tr(const char *key)
{
    // Looked up on each call, so a translator installed later takes effect; without a translation
    // Qt returns the key, which is the English word.
    return QCoreApplication::translate("RelativeDates", key);
}

// The words for the seven keys, looked up and turned to lower case.
QStringList lowerCasedWords(const char *const (&keys)[7])
{
    QStringList words;
    words.reserve(7);
    for (const char *key : keys)
        words.append(tr(key).toLower());
    return words;
}

} // namespace

QString QuoRelativeDates::weekdayName(const QDate &date, const QString &dateFormat)
{
    // dayOfWeek() of an invalid date is 0, which would read the tables at index -1.
    if (!date.isValid())
        return QString();
    const int index = date.dayOfWeek() - 1;
    if (dateFormat == u"eeee")
        return QString::fromUtf16(kFullNames[index]);
    if (dateFormat == u"eee")
        return QString::fromUtf16(kShortNames[index]);
    return QString();
}

std::optional<QDate> QuoRelativeDates::relativeDateFromWeekdayName(const QString &name,
                                                                   const QStringList &allowedWeekdayNames,
                                                                   const QString &dateFormat)
{
    // This test is exact in case while the comparisons below ignore it, so a caller that wants
    // case ignored passes the name and the list in the same case.
    if (!allowedWeekdayNames.contains(name))
        return std::nullopt;
    const QDate today = QuoDateUtility::today();
    // Counting starts tomorrow, so the name of today's weekday means a week from now: on a
    // Wednesday "thursday" is found at i = 1 and "wednesday" at i = 7.
    for (int i = 1; i <= 7; ++i) {
        const QDate day = QuoDateUtility::addDays(i, today);
        if (name.compare(weekdayName(day, dateFormat).toLower(), Qt::CaseInsensitive) == 0)
            return day;
        // A translated word never equals the language-neutral name; a list
        // of seven words in weekday order (Monday first) names the days too.
        if (allowedWeekdayNames.size() == 7
            && name.compare(allowedWeekdayNames.at(day.dayOfWeek() - 1), Qt::CaseInsensitive) == 0)
            return day;
    }
    return std::nullopt;
}

std::optional<QDate> QuoRelativeDates::dateFromNaturalLanguageString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString &t = *text;
    // The three day words are tested before the weekday names, so they win if a translation uses
    // one word for both.
    if (t.compare(tr(kToday), Qt::CaseInsensitive) == 0)
        return QuoDateUtility::today();
    if (t.compare(tr(kTomorrow), Qt::CaseInsensitive) == 0)
        return QuoDateUtility::addDays(1, QuoDateUtility::today());
    if (t.compare(tr(kYesterday), Qt::CaseInsensitive) == 0)
        return QuoDateUtility::addDays(-1, QuoDateUtility::today());

    // The word lists are in lower case and are searched exactly, so the text has to be lowered as
    // well.
    const QString lower = t.toLower();
    if (auto date = relativeDateFromWeekdayName(lower, lowerCasedWords(kFullKeys), QStringLiteral("eeee")))
        return date;
    // Reached when no full name fits; the abbreviated words go through the same seven-day search.
    return relativeDateFromWeekdayName(lower, lowerCasedWords(kShortKeys), QStringLiteral("eee"));
}

std::optional<QString> QuoRelativeDates::dateStringFromNaturalLanguageString(const std::optional<QString> &text)
{
    return QuoDateUtility::convertDateToString(dateFromNaturalLanguageString(text));
}

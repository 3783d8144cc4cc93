#include "model/QuoRelativeDates.h"

#include "model/QuoDateUtility.h"

#include <QCoreApplication>

namespace {

// Fixed English names, Monday first (QDate::dayOfWeek 1..7), so the date
// side never depends on the user's language.
const char16_t *const kFullNames[7] = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday",
                                       u"Friday", u"Saturday", u"Sunday"};
const char16_t *const kShortNames[7] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

QString tr(const char *key)
{
    return QCoreApplication::translate("RelativeDates", key);
}

QStringList lowerCased(QStringList words)
{
    for (QString &w : words)
        w = w.toLower();
    return words;
}

} // namespace

QString QuoRelativeDates::weekdayName(const QDate &date, const QString &dateFormat)
{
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
    if (!allowedWeekdayNames.contains(name))
        return std::nullopt;
    const QDate today = QuoDateUtility::today();
    for (int i = 1; i <= 7; ++i) {
        const QDate day = QuoDateUtility::addDays(i, today);
        if (name.compare(weekdayName(day, dateFormat).toLower(), Qt::CaseInsensitive) == 0)
            return day;
    }
    return std::nullopt;
}

std::optional<QDate> QuoRelativeDates::dateFromNaturalLanguageString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString &t = *text;
    if (t.compare(tr("today"), Qt::CaseInsensitive) == 0)
        return QuoDateUtility::today();
    if (t.compare(tr("tomorrow"), Qt::CaseInsensitive) == 0)
        return QuoDateUtility::addDays(1, QuoDateUtility::today());
    if (t.compare(tr("yesterday"), Qt::CaseInsensitive) == 0)
        return QuoDateUtility::addDays(-1, QuoDateUtility::today());

    const QString lower = t.toLower();
    const QStringList fullNames = lowerCased({tr("Monday"), tr("Tuesday"), tr("Wednesday"), tr("Thursday"),
                                              tr("Friday"), tr("Saturday"), tr("Sunday")});
    if (auto date = relativeDateFromWeekdayName(lower, fullNames, QStringLiteral("eeee")))
        return date;
    const QStringList shortNames = lowerCased({tr("Mon"), tr("Tue"), tr("Wed"), tr("Thu"), tr("Fri"),
                                               tr("Sat"), tr("Sun")});
    return relativeDateFromWeekdayName(lower, shortNames, QStringLiteral("eee"));
}

std::optional<QString> QuoRelativeDates::dateStringFromNaturalLanguageString(const std::optional<QString> &text)
{
    return QuoDateUtility::convertDateToString(dateFromNaturalLanguageString(text));
}

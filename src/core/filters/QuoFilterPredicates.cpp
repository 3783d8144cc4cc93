// SPDX-License-Identifier: MIT
#include "core/filters/QuoFilterPredicates.h"

#include "core/model/QuoTask.h"
#include "core/settings/QuoSettings.h"

// Turns the filter settings into predicates and back: a predicate is stored as its canonical text
// and parsed again at each read, with the default predicate standing in for text that does not
// parse. The active filter starts from the stored preset number, which selects the stored preset,
// and the hide conditions switched on in the settings are joined to it. Only the default predicate
// and its text are kept between calls.
QuoPredicatePtr QuoFilterPredicates::defaultFilterPredicate()
{
    static const QuoPredicatePtr p = QuoPredicate::allOf({QuoPredicate::parse(QStringLiteral("rawText contains ''")).predicate});
    return p;
}

QString QuoFilterPredicates::defaultFilterPredicateData()
{
    static const QString data = dataFromPredicate(defaultFilterPredicate());
    return data;
}

bool QuoFilterPredicates::hideFutureTasks() const
{
    return m_settings.boolForKey(QStringLiteral("hideFutureTasks"));
}

bool QuoFilterPredicates::hideHiddenTasks() const
{
    return m_settings.boolForKey(QStringLiteral("hideHiddenTasks"));
}

QuoPredicatePtr QuoFilterPredicates::hideFutureTasksFilterSubPredicate()
{
    return QuoPredicate::parse(QStringLiteral("thresholdState != %d"), {qint64(ThresholdState::AfterToday)}).predicate;
}

QuoPredicatePtr QuoFilterPredicates::hideHiddenTasksFilterSubPredicate()
{
    return QuoPredicate::parse(QStringLiteral("isHidden == 0")).predicate;
}

QuoPredicatePtr QuoFilterPredicates::filterPredicateWithHideOptions() const
{
    QList<QuoPredicatePtr> children;
    if (hideFutureTasks())
        children.append(hideFutureTasksFilterSubPredicate());
    if (hideHiddenTasks())
        children.append(hideHiddenTasksFilterSubPredicate());
    // With both settings off this is an all-of without children, not a null pointer.
    return QuoPredicate::allOf(children);
}

QuoPredicatePtr QuoFilterPredicates::noFilterPredicate() const
{
    return filterPredicateWithHideOptions();
}

std::optional<QString> QuoFilterPredicates::keyFromPresetNumber(quint64 number)
{
    // Number 0 gets a key too, although the presets are 1 to 9. The callers that dereference the
    // result check for 1 to 9 first, so they do not meet the empty optional.
    if (number > 9)
        return std::nullopt;
    return QStringLiteral("filterPredicate%1").arg(number);
}

QString QuoFilterPredicates::dataFromPredicate(const QuoPredicatePtr &predicate)
{
    return predicate ? predicate->canonicalText() : QString();
}

QuoPredicatePtr QuoFilterPredicates::predicateFromData(const QString &data)
{
    return QuoPredicate::parse(data).predicate;
}

void QuoFilterPredicates::setFilterPredicate(const QuoPredicatePtr &predicate, const QString &key)
{
    // A null predicate would be stored as an empty string, so it is ignored and the value under
    // the key stays.
    if (!predicate)
        return;
    m_settings.setObject(dataFromPredicate(predicate), key);
}

QuoPredicatePtr QuoFilterPredicates::getFilterPredicateFromUserDefaultsKey(const QString &key) const
{
    // The settings store already replaces a stored form that does not parse by the default.
    const QuoPredicatePtr p = predicateFromData(m_settings.stringForKey(key));
    return p ? p : defaultFilterPredicate();
}

void QuoFilterPredicates::setFilterPredicateToPresetNumber(const QuoPredicatePtr &predicate, quint64 number)
{
    if (number < 1 || number > 9)
        return;
    setFilterPredicate(predicate, *keyFromPresetNumber(number));
}

QuoPredicatePtr QuoFilterPredicates::getFilterPredicateFromPresetNumber(quint64 number) const
{
    if (number < 1 || number > 9)
        return noFilterPredicate();
    const QuoPredicatePtr hide = filterPredicateWithHideOptions();
    const QuoPredicatePtr preset = getFilterPredicateFromUserDefaultsKey(*keyFromPresetNumber(number));
    // With both hide options off the preset is returned as it is, without an outer all-of around
    // it.
    if (hideFutureTasks() || hideHiddenTasks())
        return QuoPredicate::allOf({hide, preset});
    return preset;
}

void QuoFilterPredicates::setActiveFilterPredicate(const QuoPredicatePtr &predicate)
{
    setFilterPredicate(predicate, QStringLiteral("activeFilterPredicate"));
}

QuoPredicatePtr QuoFilterPredicates::activeFilterPredicate() const
{
    return getFilterPredicateFromPresetNumber(activeFilterPredicatePresetNumber());
}

void QuoFilterPredicates::setActiveFilterPredicatePresetNumber(quint64 number)
{
    // The number is stored unchecked. One outside 1 to 9 makes activeFilterPredicate() return the
    // hide options alone.
    m_settings.setInteger(qint64(number), QStringLiteral("activeFilterPreset"));
}

quint64 QuoFilterPredicates::activeFilterPredicatePresetNumber() const
{
    const qint64 n = m_settings.integerForKey(QStringLiteral("activeFilterPreset"));
    // A plain cast would turn a stored -1 into 18446744073709551615, so negative numbers read as
    // 0.
    return n < 0 ? 0 : quint64(n);
}

void QuoFilterPredicates::resetFilterPredicate(quint64 number)
{
    // A reset writes the default's text under the preset's key rather than removing the key.
    setFilterPredicateToPresetNumber(defaultFilterPredicate(), number);
}

void QuoFilterPredicates::resetAllFilterPredicates()
{
    for (quint64 n = 1; n <= 9; ++n)
        resetFilterPredicate(n);
}

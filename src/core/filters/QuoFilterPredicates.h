// SPDX-License-Identifier: MIT
#pragma once
// The store of the nine filter presets and the active preset number, kept in the settings it
// is made with, and the predicates built from them. A light object: make one where needed.
// What does not read the settings is a class operation.
//
// A preset is stored under "filterPredicate1" to "filterPredicate9" as the canonical text of its
// predicate. A stored preset that is missing or does not parse reads as the default predicate
// (the settings store reports the damaged value once). Writes do not force the store to disk;
// each write is announced at once through QuoSettings::valueChanged.

#include "core/filters/QuoPredicate.h"

#include <QString>

class QuoSettings;

#include <optional>

class QuoFilterPredicates {
public:
    explicit QuoFilterPredicates(QuoSettings &settings) : m_settings(settings) {}

    // All-of with the one child `rawText CONTAINS ""`: true for no task. The same object on
    // every call.
    static QuoPredicatePtr defaultFilterPredicate();
    // Stored form of the default predicate (the same value on every call).
    static QString defaultFilterPredicateData();

    bool hideFutureTasks() const;
    bool hideHiddenTasks() const;
    // "thresholdState != 3" and "isHidden == 0", new on every call.
    static QuoPredicatePtr hideFutureTasksFilterSubPredicate();
    static QuoPredicatePtr hideHiddenTasksFilterSubPredicate();
    // All-of of the hide conditions whose settings are on (read at every call), in that order.
    QuoPredicatePtr filterPredicateWithHideOptions() const;
    QuoPredicatePtr noFilterPredicate() const;

    // "filterPredicate<n>" for 0 to 9; nothing for a larger number.
    static std::optional<QString> keyFromPresetNumber(quint64 number);

    // The stored form of a predicate and the predicate of a stored form (null when it does not
    // parse).
    static QString dataFromPredicate(const QuoPredicatePtr &predicate);
    static QuoPredicatePtr predicateFromData(const QString &data);

    void setFilterPredicate(const QuoPredicatePtr &predicate, const QString &key);
    // The predicate stored under the key; the default predicate when it is missing or damaged.
    QuoPredicatePtr getFilterPredicateFromUserDefaultsKey(const QString &key) const;
    // Numbers outside 1 to 9 store nothing.
    void setFilterPredicateToPresetNumber(const QuoPredicatePtr &predicate, quint64 number);
    // 1 to 9: the stored preset, inside all-of(hide options, preset) when a hide option is on;
    // any other number: the hide-options predicate alone.
    QuoPredicatePtr getFilterPredicateFromPresetNumber(quint64 number) const;

    void setActiveFilterPredicate(const QuoPredicatePtr &predicate);
    // The predicate of the stored active preset number (never the stored active predicate).
    QuoPredicatePtr activeFilterPredicate() const;
    void setActiveFilterPredicatePresetNumber(quint64 number);
    quint64 activeFilterPredicatePresetNumber() const;

    void resetFilterPredicate(quint64 number);
    void resetAllFilterPredicates();

private:
    QuoSettings &m_settings;
};

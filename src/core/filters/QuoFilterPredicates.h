// SPDX-License-Identifier: MIT
#pragma once
// The store of the nine filter presets and the active preset number, kept in the settings
// (QuoUserDefaults::standard()), and the predicates built from them. Class operations only.
//
// A preset is stored under "filterPredicate1" to "filterPredicate9" as the canonical text of its
// predicate. A stored preset that is missing or does not parse reads as the default predicate
// (the settings store reports the damaged value once). Writes do not force the store to disk;
// each write is announced at once through QuoUserDefaults::valueChanged.

#include "core/filters/QuoPredicate.h"

#include <QString>

#include <optional>

class QuoFilterPredicates {
public:
    // All-of with the one child `rawText CONTAINS ""`: true for no task. The same object on
    // every call.
    static QuoPredicatePtr defaultFilterPredicate();
    // Stored form of the default predicate (the same value on every call).
    static QString defaultFilterPredicateData();

    static bool hideFutureTasks();
    static bool hideHiddenTasks();
    // "thresholdState != 3" and "isHidden == 0", new on every call.
    static QuoPredicatePtr hideFutureTasksFilterSubPredicate();
    static QuoPredicatePtr hideHiddenTasksFilterSubPredicate();
    // All-of of the hide conditions whose settings are on (read at every call), in that order.
    static QuoPredicatePtr filterPredicateWithHideOptions();
    static QuoPredicatePtr noFilterPredicate();

    // "filterPredicate<n>" for 0 to 9; nothing for a larger number.
    static std::optional<QString> keyFromPresetNumber(quint64 number);

    // The stored form of a predicate and the predicate of a stored form (null when it does not
    // parse).
    static QString dataFromPredicate(const QuoPredicatePtr &predicate);
    static QuoPredicatePtr predicateFromData(const QString &data);

    static void setFilterPredicate(const QuoPredicatePtr &predicate, const QString &key);
    // The predicate stored under the key; the default predicate when it is missing or damaged.
    static QuoPredicatePtr getFilterPredicateFromUserDefaultsKey(const QString &key);
    // Numbers outside 1 to 9 store nothing.
    static void setFilterPredicateToPresetNumber(const QuoPredicatePtr &predicate, quint64 number);
    // 1 to 9: the stored preset, inside all-of(hide options, preset) when a hide option is on;
    // any other number: the hide-options predicate alone.
    static QuoPredicatePtr getFilterPredicateFromPresetNumber(quint64 number);

    static void setActiveFilterPredicate(const QuoPredicatePtr &predicate);
    // The predicate of the stored active preset number (never the stored active predicate).
    static QuoPredicatePtr activeFilterPredicate();
    static void setActiveFilterPredicatePresetNumber(quint64 number);
    static quint64 activeFilterPredicatePresetNumber();

    static void resetFilterPredicate(quint64 number);
    static void resetAllFilterPredicates();
};

// SPDX-License-Identifier: MIT
#pragma once
// The condition a search text makes and the filtering of a task list by a predicate.

#include "core/filters/QuoPredicate.h"
#include "core/model/QuoTask.h"

#include <QList>
#include <QString>

class QuoTaskFiltering {
public:
    // Every word of the text (split at white space) must occur in the task's raw text, case
    // and diacritics ignored: all-of(rawText CONTAINS[cd] word, ...). Null for a text without
    // words (no search condition).
    static QuoPredicatePtr searchPredicate(const QString &text);
    // The tasks for which the predicate holds, in their order; all tasks for a null predicate.
    static QList<QuoTaskPtr> filteredTasks(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &predicate);
};

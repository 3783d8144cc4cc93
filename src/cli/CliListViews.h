// SPDX-License-Identifier: MIT
#pragma once
// The list-view side of quo-cli: which tasks a window would show (sort type, filter preset,
// search text) for `ls` and `status`.

#include <QList>
#include <QMap>
#include <QString>

#include "core/filters/QuoPredicate.h"
#include "core/model/QuoTask.h"

#include <optional>

class QuoDocument;
class QuoSettings;

// Checks the values of "--sort", "--preset" and "--search" in `values` (other entries are
// ignored). False with *error naming the bad value.
bool quoCliCheckViewOptions(const QMap<QString, QString> &values, QString *error);

// Applies the view to the document's list view without writing any setting: the sort type
// (--sort, else the stored "taskListSortType"), the preset (--preset, else 0; the hide options
// apply as in a window) combined with the search text (--search). The values must have passed
// quoCliCheckViewOptions. Returns the shown tasks in shown order.
QList<QuoTaskPtr> quoCliArrangedTasks(QuoDocument &document, const QMap<QString, QString> &values);

// The tasks quoCliArrangedTasks() gives for a document holding `tasks` as read (file order),
// in the same order (filtered, then sorted as the list view sorts), for a one-time listing:
// without a document's list view and what it keeps for re-sorting after an edit.
// `terms` (may be null) is one more condition every shown task meets (the listings' terms).
QList<QuoTaskPtr> quoCliShownTasks(QuoSettings &settings, const QList<QuoTaskPtr> &tasks, const QMap<QString, QString> &values,
                                   const QuoPredicatePtr &terms = nullptr, std::optional<quint64> sortType = std::nullopt);

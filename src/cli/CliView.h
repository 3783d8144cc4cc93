// SPDX-License-Identifier: MIT
#pragma once
// The view quo-cli's listings and status show: the filter preset (with the hide options, as a
// window applies them) and the search text as the predicate, and the sort type, as the
// command's options give them (--preset, --search, --sort; else preset 0, no search and the
// stored sort type). The arrangement is the list-view engine's, in its one-time configuration:
// no setting is read for it but the ones named, and none is written.

#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoSortType.h"
#include "core/model/QuoTask.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

class QuoSettings;

struct QuoCliView {
    QuoSortType sortType = QuoSortType::File;   // as given or stored (it may name no type)
    quint64 preset = 0;
    QuoPredicatePtr predicate;   // the preset combined with the search; null shows every task
};

// A filter preset number 0 to 9; none for any other text.
std::optional<quint64> quoCliPresetFromText(const QString &text);

// Checks the values of "--sort", "--preset" and "--search" in `values` (other entries are
// ignored). False with *error naming the bad value.
bool quoCliCheckViewOptions(const QMap<QString, QString> &values, QString *error);

// The view of the options, which must have passed quoCliCheckViewOptions (the stored sort
// type and the presets are read from `settings`). `terms` (may be
// null) is one more condition every shown task meets (the listings' terms).
QuoCliView quoCliViewFor(QuoSettings &settings, const QMap<QString, QString> &values,
                          const QuoPredicatePtr &terms = nullptr);

// The shown tasks of `tasks` (as read, file order) under the view of the options, as their
// positions in `tasks` in shown order; `sortType`, when given, in place of the view's.
std::vector<quint32> quoCliShownRows(QuoSettings &settings, const QList<QuoTaskPtr> &tasks,
                                     const QMap<QString, QString> &values,
                                     const QuoPredicatePtr &terms = nullptr,
                                     std::optional<QuoSortType> sortType = std::nullopt);

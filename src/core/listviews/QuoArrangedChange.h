// SPDX-License-Identifier: MIT
#pragma once
// What one re-arrangement did to the shown rows, as the table model and the selection need it.

#include <QList>

struct QuoArrangedChange {
    // Everything may differ (a list read afresh, the filter or the sort type changed): the
    // model resets. Never for an edit of tasks.
    bool reset = false;
    QList<qsizetype> removed;    // rows of the old arrangement that left, ascending
    QList<qsizetype> inserted;   // rows of the new arrangement that came, ascending
    QList<qsizetype> changed;    // rows of the new arrangement whose task changed (any field)
    bool reordered = false;      // rows that stayed changed their order relative to each other

    bool isEmpty() const { return !reset && removed.isEmpty() && inserted.isEmpty() && changed.isEmpty() && !reordered; }
};

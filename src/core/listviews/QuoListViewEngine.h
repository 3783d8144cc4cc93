// SPDX-License-Identifier: MIT
#pragma once
// The list-view engine: which tasks of a task list a view shows and in which order, with the
// counts of all and of the shown tasks. Three stages behind it, each keeping its own state
// per slot of the list and following the list's change batches:
//
//   filter (QuoFilterStage)  which slots pass the predicate (the filter preset with the search)
//   order  (QuoOrderStage)   every slot in the order of the sort type
//   counts (QuoCountsStage)  the metadata of all tasks and of the slots that pass
//
// The owner hands every batch of the list to apply() and calls arrange() when it wants the
// arrangement (once per batch in a window; once in all for quo-cli). arrange() returns what
// happened to the rows since the last one.
//
// A one-time configuration (for a listing that is made once, as quo-cli's) keeps no order:
// the tasks that pass are sorted as a list, and counting is off unless asked for.

#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoArrangedChange.h"
#include "core/listviews/QuoSortType.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/model/QuoTaskList.h"

#include <QList>

#include <memory>
#include <vector>

class QuoFilterStage;
class QuoOrderStage;
class QuoCountsStage;

class QuoListViewEngine {
public:
    enum class Mode { Kept, OneTime };
    explicit QuoListViewEngine(Mode mode = Mode::Kept);
    ~QuoListViewEngine();
    QuoListViewEngine(const QuoListViewEngine &) = delete;
    QuoListViewEngine &operator=(const QuoListViewEngine &) = delete;

    // Null shows every task. The next arrange() resets the rows.
    void setPredicate(const QuoPredicatePtr &predicate);
    const QuoPredicatePtr &predicate() const;
    // A value that names no type orders like File. The next arrange() resets the rows (when
    // the ordering changes).
    void setSortType(QuoSortType sortType);
    QuoSortType sortType() const { return m_sortType; }
    // Whether arrange() counts the metadata (on by default for Kept, off for OneTime).
    void setCounting(bool counting) { m_counting = counting; }

    void apply(const QuoTaskListBatch &batch);
    QuoArrangedChange arrange(const QuoTaskList &list);

    // The shown tasks in shown order, and the slot of each, after arrange().
    const QList<QuoTaskPtr> &arrangedTasks() const { return m_arranged; }
    const std::vector<quint32> &arrangedSlots() const { return m_rows; }
    // The row of a slot in the arrangement of the last arrange(), -1 when it is not shown
    // (valid until the next batch).
    qint64 rowOfSlot(qsizetype slot) const
    {
        return slot >= 0 && size_t(slot) < m_rowOfSlot.size() ? m_rowOfSlot[size_t(slot)] : -1;
    }
    // The counts of the last arrange() that counted (empty before).
    const QuoTasklistMetadata &allMetadata() const;
    const QuoTasklistMetadata &shownMetadata() const;

    // Collation keys the order stage has computed so far, and the slots it has placed (all
    // of them for a sort afresh).
    qint64 collationKeysComputed() const;
    qint64 itemsPlaced() const;

    // The shown tasks of `tasks` (file order) for one listing.
    static QList<QuoTaskPtr> arrangeOnce(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &predicate,
                                         QuoSortType sortType);

private:
    void rebuildArranged(const QuoTaskList &list);

    Mode m_mode;
    bool m_counting;
    QuoSortType m_sortType = QuoSortType::File;
    std::unique_ptr<QuoFilterStage> m_filter;
    std::unique_ptr<QuoOrderStage> m_order;
    std::unique_ptr<QuoCountsStage> m_counts;
    bool m_countsKnown = false;
    bool m_resetRows = true;
    // The rows of the last arrangement: the slot of each row, and the row of each slot (-1 not
    // shown) followed through the changes since, with the slots whose task changed.
    std::vector<quint32> m_rows;
    std::vector<qint64> m_rowOfSlot;
    std::vector<quint8> m_touched;
    QList<QuoTaskPtr> m_arranged;
};

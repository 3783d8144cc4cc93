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
// the slots that pass are sorted where they are, and counting is off unless asked for.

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

    // The shown tasks in shown order, and the slot of each, after arrange(). A kept engine
    // makes the list of tasks when it is first asked for (and keeps it from then on): a
    // listener that keeps its own rows follows arrangedSlots() and the changes instead.
    const QList<QuoTaskPtr> &arrangedTasks() const;
    const std::vector<quint32> &arrangedSlots() const { return m_rows; }
    // Per slot, 1 when its task passes the filter, as of the last arrange(): the slots the
    // rows show, in slot order.
    const std::vector<quint8> &passingSlots() const;
    // The list of the shown tasks, made (on all cores) and handed over, for a listener that
    // keeps its own rows and follows the changes from then on. `previous`, the listener's
    // list of the arrangement before, is freed first (a long one that nothing else shares on
    // a thread of its own, while the new list is made).
    QList<QuoTaskPtr> takeArrangedTasks(QList<QuoTaskPtr> previous = {});
    // Frees a list of task pointers the caller is done with, as takeArrangedTasks() frees
    // `previous`.
    static void freeTasks(QList<QuoTaskPtr> &&tasks);
    // The row of a slot in the arrangement of the last arrange(), -1 when it was not shown;
    // slots are numbered as the changes applied since have left them.
    qint64 rowOfSlot(qsizetype slot);

    // Off: every arrangement tells the rows apart by one walk over all of them, as after
    // many changes (the reference that the patched rows of a few changed tasks are tested
    // against). On by default.
    void setRowPatching(bool on) { m_rowPatching = on; }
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
    // The same as the positions of those tasks in `tasks`, in shown order: for a listing that
    // reads the tasks where they are (no task pointer copied).
    static std::vector<quint32> arrangeOnceRows(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &predicate,
                                                QuoSortType sortType);

private:
    void rebuildArranged(const QuoTaskList &list) const;
    void patchArranged(const QuoTaskList &list, const QuoArrangedChange &change);
    void makeRowOfSlot(size_t slots);
    void patchRows(const QuoTaskList &list, const std::vector<qint64> &oldRow, QuoArrangedChange &change);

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
    std::vector<qint64> m_rowOfSlot;   // made from m_rows when asked for (m_rowOfSlotKnown)
    bool m_rowOfSlotKnown = true;
    std::vector<quint8> m_touched;
    bool m_anyTouched = false;   // some entry of m_touched is 1
    // The slots changed since the last arrangement while none came or went (m_shifted), when
    // few; the rows of those are patched instead of told apart by a walk over all rows.
    std::vector<quint32> m_changedSlots;
    bool m_shifted = false;
    bool m_manyChanged = false;
    bool m_rowPatching = true;
    // The list of the last arrangement's tasks: made on demand for a kept engine.
    const QuoTaskList *m_list = nullptr;
    mutable QList<QuoTaskPtr> m_arranged;
    mutable bool m_arrangedKnown = false;
    mutable bool m_arrangedWanted = false;
};

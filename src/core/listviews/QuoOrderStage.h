// SPDX-License-Identifier: MIT
#pragma once
// The order stage of a list view: every slot of a task list in the order of a sort type, as a
// full sort of the list gives it (ties keep file order).
//
// The sorted order is kept between updates and follows the list's change batches: the items of
// slots that were not touched keep their place (renumbered when slots before them came or
// went), and only the slots inserted or changed are placed again, by merging them in with the
// same comparison as the full sort. Many changes at once are sorted afresh.

#include "core/listviews/QuoSortItem.h"
#include "core/listviews/QuoSortOrder.h"
#include "core/listviews/QuoSortType.h"
#include "core/listviews/QuoTaskSorting.h"
#include "core/model/QuoTaskList.h"

#include <vector>

class QuoOrderStage {
public:
    QuoOrderStage();
    ~QuoOrderStage();
    QuoOrderStage(const QuoOrderStage &) = delete;
    QuoOrderStage &operator=(const QuoOrderStage &) = delete;

    // A value that names no type orders like File.
    void setSortType(QuoSortType type);
    QuoSortType sortType() const { return m_type; }

    void apply(const QuoTaskListBatch &batch);
    // Places what is not placed, so that order() is the list's. The list must be the one whose
    // batches were applied (another size is sorted afresh).
    void update(const QuoTaskList &list);

    // The slots holding a task, in sort order (after update()).
    const std::vector<quint32> &order() const;
    // The place of `slot` in `rows` (slots in this order, such as those of order() that
    // pass a filter) by the comparison of the sort: the first one that orders after it
    // (`after`), or the first one that does not order before it. Compares the items of the
    // last update() or sort (so it finds a slot as it was then, as long as no task it is
    // compared with has changed since).
    qsizetype place(const QuoTaskList &list, const std::vector<quint32> &rows, quint32 slot, bool after);
    // Whether the last update() kept the relative order of the slots it did not place again.
    bool lastUpdateWasFull() const { return m_lastFull; }
    // Slots placed (sorted in) so far, for tests: all of them for a full sort.
    qint64 itemsPlaced() const { return m_itemsPlaced; }
    qint64 collationKeysComputed() const { return m_sorter.collationKeysComputed(); }

private:
    void sortAfresh(const QuoTaskList &list);
    void placeChangedSlots(const QuoTaskList &list);

    QuoTaskSorter m_sorter;   // the keys
    QuoSortType m_type = QuoSortType::File;
    bool m_valid = false;
    bool m_lastFull = true;
    quint64 m_keyGeneration = 0;
    // The item of each slot (an item's index is its slot), and the slots holding a task in
    // sort order.
    // (Made for all slots at once on all cores: new elements are not zeroed first.)
    using ItemVector = std::vector<QuoSortItems::SortItem, QuoSortItems::UninitialisedAllocator<QuoSortItems::SortItem>>;
    ItemVector m_itemAt;
    std::vector<quint32> m_sorted;
    // Per slot: the revision its item was made at, 0 when the slot is to be placed again.
    std::vector<quint64> m_revisions;
    // Per slot, the slot it had at the last update (-1: inserted or changed since); empty
    // while no change came since the last update.
    std::vector<qint64> m_formerSlot;
    bool m_shifted = false;   // slots came or went since the last update
    // The slots replaced since the last update while no slot came or went.
    std::vector<qsizetype> m_changedSlots;
    qint64 m_itemsPlaced = 0;
};

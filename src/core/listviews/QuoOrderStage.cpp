// SPDX-License-Identifier: MIT
#include "core/listviews/QuoOrderStage.h"

#include "core/listviews/QuoSortOrder.h"
#include "core/parallel/QuoParallel.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>

using namespace QuoSortItems;

namespace {

// Slots a range of the work on all cores holds at least: fewer stay on one thread.
constexpr qsizetype kSlotsPerChunk = 8192;

} // namespace

QuoOrderStage::QuoOrderStage() = default;
QuoOrderStage::~QuoOrderStage() = default;

void QuoOrderStage::setSortType(QuoSortType type)
{
    const QuoSortType ordering = QuoSortTypes::ordering(type);
    if (ordering == m_type)
        return;
    m_type = ordering;
    m_valid = false;
}

void QuoOrderStage::apply(const QuoTaskListBatch &batch)
{
    auto track = [this] {
        // The slots as they were at the last update, followed through the changes.
        if (m_valid && m_formerSlot.empty() && !m_revisions.empty()) {
            m_formerSlot.resize(m_revisions.size());
            std::iota(m_formerSlot.begin(), m_formerSlot.end(), qint64(0));
            for (const qsizetype slot : m_changedSlots)
                m_formerSlot[size_t(slot)] = -1;
            m_changedSlots.clear();
        }
    };
    for (const QuoTaskListChange &change : batch.changes) {
        const size_t n = m_revisions.size();
        const size_t first = std::min(size_t(std::max<qsizetype>(0, change.first)), n);
        const size_t count = size_t(std::max<qsizetype>(0, change.count));
        switch (change.kind) {
        case QuoTaskListChange::Kind::Reset:
            m_valid = false;
            m_changedSlots.clear();
            m_revisions.assign(count, 0);
            m_formerSlot.clear();
            break;
        case QuoTaskListChange::Kind::Inserted:
            track();
            m_shifted = true;
            m_revisions.insert(m_revisions.begin() + qsizetype(first), count, 0);
            if (!m_formerSlot.empty() || m_valid)
                m_formerSlot.insert(m_formerSlot.begin() + qsizetype(first), count, -1);
            break;
        case QuoTaskListChange::Kind::Removed: {
            track();
            m_shifted = true;
            const size_t last = std::min(first + count, n);
            m_revisions.erase(m_revisions.begin() + qsizetype(first), m_revisions.begin() + qsizetype(last));
            if (!m_formerSlot.empty())
                m_formerSlot.erase(m_formerSlot.begin() + qsizetype(first), m_formerSlot.begin() + qsizetype(last));
            break;
        }
        case QuoTaskListChange::Kind::Changed:
            if (m_valid && m_formerSlot.empty()) {
                // Only replaces so far: the slots stay, and the changed ones are noted.
                for (size_t i = first; i < std::min(first + count, n); ++i) {
                    m_revisions[i] = 0;
                    m_changedSlots.push_back(qsizetype(i));
                }
                break;
            }
            track();
            for (size_t i = first; i < std::min(first + count, n); ++i) {
                m_revisions[i] = 0;
                if (!m_formerSlot.empty())
                    m_formerSlot[i] = -1;
            }
            break;
        }
    }
}

void QuoOrderStage::sortAfresh(const QuoTaskList &list)
{
    const qsizetype n = list.size();
    const QuoTaskPtr *tasks = list.tasks().constData();
    m_sorter.trimCache(list.tasks());
    m_sorter.prepareKeys();
    // Kept by slot (for comparisons), and sorted as a copy whose slots become the order.
    m_itemAt.resize(size_t(n));
    m_sorter.makeItems(tasks, n, m_type, m_itemAt.data());
    m_revisions.resize(size_t(n));
    QuoParallel::forChunks(n, kSlotsPerChunk, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            m_revisions[size_t(i)] = list.revisionAt(i);
    });
    m_formerSlot.clear();
    m_shifted = false;
    const WholeKey whole = m_sorter.sharedWholeKey(tasks);
    const ItemLess less{&whole, knownTextBytes(m_type)};
    // The slots holding a task, in sort order.
    m_sorted.resize(size_t(n));
    m_sorted.resize(size_t(sortedIndexes(m_itemAt.data(), tasks, n, m_type, less, m_sorted.data())));
    m_itemsPlaced += qint64(m_sorted.size());
    m_keyGeneration = m_sorter.keyGeneration();
    m_valid = true;
    m_lastFull = true;
}

void QuoOrderStage::update(const QuoTaskList &list)
{
    const qsizetype n = list.size();
    if (!m_valid || size_t(n) != m_revisions.size() || m_keyGeneration != m_sorter.keyGeneration()) {
        sortAfresh(list);
        return;
    }
    m_lastFull = false;
    const QuoTaskPtr *tasks = list.tasks().constData();
    if (m_formerSlot.empty() && !m_changedSlots.empty() && m_changedSlots.size() <= 64) {
        placeChangedSlots(list);
        return;
    }
    if (m_formerSlot.empty() && !m_changedSlots.empty()) {
        m_formerSlot.resize(m_revisions.size());
        std::iota(m_formerSlot.begin(), m_formerSlot.end(), qint64(0));
        for (const qsizetype slot : m_changedSlots)
            m_formerSlot[size_t(slot)] = -1;
        m_changedSlots.clear();
    }
    // No former slots while none came or went: nothing changed since the last update. (With
    // every slot removed there are none either, and the order must still drop them.)
    if (m_formerSlot.empty() && !m_shifted)
        return;
    std::vector<qsizetype> fresh;
    for (qsizetype i = 0; i < n; ++i) {
        if (m_formerSlot[size_t(i)] < 0 && tasks[i])
            fresh.push_back(i);
    }
    if (qsizetype(fresh.size()) > n / 8 + 16) {
        sortAfresh(list);
        return;
    }
    m_sorter.prepareKeys();
    if (m_keyGeneration != m_sorter.keyGeneration()) {
        sortAfresh(list);
        return;
    }
    if (m_shifted) {
        // Where each slot of the last update is now (-1: gone or changed).
        const size_t formerCount = m_itemAt.size();
        std::vector<qint64> slotOfFormer(formerCount, -1);
        ItemVector itemAt(size_t(n), SortItem{0, 0, 0, 0, 0, nullptr, 0, 0, 0});
        for (qsizetype i = 0; i < n; ++i) {
            const qint64 former = m_formerSlot[size_t(i)];
            if (former >= 0 && size_t(former) < formerCount) {
                slotOfFormer[size_t(former)] = i;
                itemAt[size_t(i)] = m_itemAt[size_t(former)];
                itemAt[size_t(i)].index = quint32(i);
            }
        }
        m_itemAt = std::move(itemAt);
        // Keep the untouched slots, in their order, at their new numbers.
        size_t w = 0;
        for (size_t r = 0; r < m_sorted.size(); ++r) {
            const qint64 to = slotOfFormer[m_sorted[r]];
            if (to >= 0)
                m_sorted[w++] = quint32(to);
        }
        m_sorted.resize(w);
    } else {
        // Only tasks replaced: the slots stay, the changed ones leave the order.
        std::erase_if(m_sorted, [this](quint32 slot) { return m_formerSlot[slot] < 0; });
    }
    const WholeKey whole = [this, tasks](quint32 i) { return m_sorter.wholeKey(*tasks[i]); };
    const ItemLess less{&whole, knownTextBytes(m_type)};
    auto slotLess = [this, &less](quint32 a, quint32 b) { return less(m_itemAt[a], m_itemAt[b]); };
    for (const qsizetype i : fresh)
        m_itemAt[size_t(i)] = m_sorter.item(*tasks[i], m_type, quint32(i));
    m_itemsPlaced += qint64(fresh.size());
    // The same comparison as the full sort, with the slot as the tie-break: each goes after
    // every slot that orders before it.
    std::vector<quint32> added(fresh.begin(), fresh.end());
    std::sort(added.begin(), added.end(), slotLess);
    if (added.size() <= 64) {
        for (const quint32 slot : added)
            m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), slot, slotLess), slot);
    } else {
        const size_t keptCount = m_sorted.size();
        m_sorted.insert(m_sorted.end(), added.begin(), added.end());
        std::inplace_merge(m_sorted.begin(), m_sorted.begin() + qsizetype(keptCount), m_sorted.end(), slotLess);
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (m_revisions[size_t(i)] == 0)
            m_revisions[size_t(i)] = list.revisionAt(i);
    }
    m_formerSlot.clear();
    m_shifted = false;
    // Keys of tasks no longer in the list go once they pile up; the items are made again
    // (from the keys kept) when that moves the live ones.
    m_sorter.trimCache(list.tasks());
    if (m_keyGeneration != m_sorter.keyGeneration()) {
        for (const quint32 slot : m_sorted)
            m_itemAt[slot] = m_sorter.item(*tasks[slot], m_type, slot);
        m_keyGeneration = m_sorter.keyGeneration();
    }
}

void QuoOrderStage::placeChangedSlots(const QuoTaskList &list)
{
    // A few tasks replaced: each leaves the order where its old item is (found by the same
    // comparison, every item being distinct by its slot) and goes in where its new one belongs.
    const QuoTaskPtr *tasks = list.tasks().constData();
    std::sort(m_changedSlots.begin(), m_changedSlots.end());
    m_changedSlots.erase(std::unique(m_changedSlots.begin(), m_changedSlots.end()), m_changedSlots.end());
    m_sorter.prepareKeys();
    // The old items' keys must still be there to find them.
    if (m_keyGeneration != m_sorter.keyGeneration()) {
        m_changedSlots.clear();
        sortAfresh(list);
        return;
    }
    const WholeKey whole = [this, tasks](quint32 i) { return m_sorter.wholeKey(*tasks[i]); };
    const ItemLess less{&whole, knownTextBytes(m_type)};
    auto slotLess = [this, &less](quint32 a, quint32 b) { return less(m_itemAt[a], m_itemAt[b]); };
    // A partial old item would ask for its whole key of the task now in its slot: it is looked
    // for one by one (as is any item the comparison does not find).
    for (const qsizetype slot : m_changedSlots) {
        const SortItem &old = m_itemAt[size_t(slot)];
        auto at = old.partial ? m_sorted.end() : std::lower_bound(m_sorted.begin(), m_sorted.end(), quint32(slot), slotLess);
        if (at == m_sorted.end() || *at != quint32(slot))
            at = std::find(m_sorted.begin(), m_sorted.end(), quint32(slot));
        if (at != m_sorted.end() && *at == quint32(slot))
            m_sorted.erase(at);
    }
    for (const qsizetype slot : m_changedSlots) {
        m_revisions[size_t(slot)] = list.revisionAt(slot);
        if (!tasks[slot]) {
            m_itemAt[size_t(slot)] = SortItem{0, 0, 0, 0, 0, nullptr, 0, 0, 0};
            continue;
        }
        m_itemAt[size_t(slot)] = m_sorter.item(*tasks[slot], m_type, quint32(slot));
        ++m_itemsPlaced;
        m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), quint32(slot), slotLess), quint32(slot));
    }
    m_changedSlots.clear();
    m_sorter.trimCache(list.tasks());
    if (m_keyGeneration != m_sorter.keyGeneration()) {
        for (const quint32 s : m_sorted)
            m_itemAt[s] = m_sorter.item(*tasks[s], m_type, s);
        m_keyGeneration = m_sorter.keyGeneration();
    }
}

qsizetype QuoOrderStage::place(const QuoTaskList &list, const std::vector<quint32> &rows, quint32 slot, bool after)
{
    if (slot >= m_itemAt.size())
        return qsizetype(rows.size());
    const QuoTaskPtr *tasks = list.tasks().constData();
    const qsizetype n = list.size();
    const WholeKey whole = [this, tasks, n](quint32 i) {
        return i < quint32(n) && tasks[i] ? m_sorter.wholeKey(*tasks[i]) : QByteArrayView();
    };
    const ItemLess less{&whole, knownTextBytes(m_type)};
    auto slotLess = [this, &less](quint32 a, quint32 b) { return less(m_itemAt[a], m_itemAt[b]); };
    const auto at = after ? std::upper_bound(rows.begin(), rows.end(), slot, slotLess)
                          : std::lower_bound(rows.begin(), rows.end(), slot, slotLess);
    return qsizetype(at - rows.begin());
}

const std::vector<quint32> &QuoOrderStage::order() const
{
    return m_sorted;
}

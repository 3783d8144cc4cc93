// SPDX-License-Identifier: MIT
#include "core/listviews/QuoOrderStage.h"

#include <algorithm>
#include <numeric>

using namespace QuoSortItems;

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
        }
    };
    for (const QuoTaskListChange &change : batch.changes) {
        const size_t n = m_revisions.size();
        const size_t first = std::min(size_t(std::max<qsizetype>(0, change.first)), n);
        const size_t count = size_t(std::max<qsizetype>(0, change.count));
        switch (change.kind) {
        case QuoTaskListChange::Kind::Reset:
            m_valid = false;
            m_revisions.assign(count, 0);
            m_formerSlot.clear();
            break;
        case QuoTaskListChange::Kind::Inserted:
            track();
            m_revisions.insert(m_revisions.begin() + qsizetype(first), count, 0);
            if (!m_formerSlot.empty() || m_valid)
                m_formerSlot.insert(m_formerSlot.begin() + qsizetype(first), count, -1);
            break;
        case QuoTaskListChange::Kind::Removed: {
            track();
            const size_t last = std::min(first + count, n);
            m_revisions.erase(m_revisions.begin() + qsizetype(first), m_revisions.begin() + qsizetype(last));
            if (!m_formerSlot.empty())
                m_formerSlot.erase(m_formerSlot.begin() + qsizetype(first), m_formerSlot.begin() + qsizetype(last));
            break;
        }
        case QuoTaskListChange::Kind::Changed:
            track();
            for (size_t i = first; i < std::min(first + count, n); ++i) {
                m_revisions[i] = 0;
                if (!m_formerSlot.empty())
                    m_formerSlot[i] = -1;
            }
            break;
        }
    }
    m_orderStale = true;
}

void QuoOrderStage::sortAfresh(const QuoTaskList &list)
{
    const qsizetype n = list.size();
    const QuoTaskPtr *tasks = list.tasks().constData();
    m_sorter.trimCache(list.tasks());
    m_sorter.prepareKeys();
    m_items.clear();
    m_items.reserve(size_t(n));
    m_revisions.assign(size_t(n), 0);
    m_formerSlot.clear();
    const WholeKey whole = [this, tasks](quint32 i) { return m_sorter.wholeKey(*tasks[i]); };
    const ItemLess less{&whole, knownTextBytes(m_type)};
    bool inOrder = true;   // the items are already in sort order (file order of a file just read)
    constexpr qsizetype ahead = 8;   // tasks are scattered in memory: ask for them early
    for (qsizetype i = 0; i < n; ++i) {
        if (i + ahead < n)
            __builtin_prefetch(tasks[i + ahead].get());
        m_revisions[size_t(i)] = list.revisionAt(i);
        const QuoTask *t = tasks[i].get();
        if (!t)
            continue;
        m_items.push_back(m_sorter.item(*t, m_type, quint32(i)));
        if (inOrder && m_items.size() > 1 && less(m_items.back(), m_items[m_items.size() - 2]))
            inOrder = false;
    }
    m_itemsPlaced += qint64(m_items.size());
    if (!inOrder)
        std::sort(m_items.begin(), m_items.end(), less);
    m_keyGeneration = m_sorter.keyGeneration();
    m_valid = true;
    m_lastFull = true;
    m_orderStale = true;
}

void QuoOrderStage::update(const QuoTaskList &list)
{
    const qsizetype n = list.size();
    if (!m_valid || size_t(n) != m_revisions.size() || m_keyGeneration != m_sorter.keyGeneration()) {
        sortAfresh(list);
        return;
    }
    m_lastFull = false;
    if (m_formerSlot.empty())
        return;   // nothing changed since the last update
    const QuoTaskPtr *tasks = list.tasks().constData();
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
    const WholeKey whole = [this, tasks](quint32 i) { return m_sorter.wholeKey(*tasks[i]); };
    const ItemLess less{&whole, knownTextBytes(m_type)};
    // Where each slot of the last update is now (-1: gone or changed).
    qint64 formerCount = 0;
    for (const SortItem &item : m_items)
        formerCount = std::max<qint64>(formerCount, qint64(item.index) + 1);
    std::vector<qint64> slotOfFormer(size_t(formerCount), -1);
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 former = m_formerSlot[size_t(i)];
        if (former >= 0 && former < formerCount)
            slotOfFormer[size_t(former)] = i;
    }
    // Keep the items of untouched slots, in their order, at their new slots.
    size_t w = 0;
    for (size_t r = 0; r < m_items.size(); ++r) {
        const qint64 to = slotOfFormer[m_items[r].index];
        if (to >= 0) {
            m_items[w] = m_items[r];
            m_items[w++].index = quint32(to);
        }
    }
    m_items.resize(w);
    std::vector<SortItem> added;
    added.reserve(fresh.size());
    for (const qsizetype i : fresh)
        added.push_back(m_sorter.item(*tasks[i], m_type, quint32(i)));
    m_itemsPlaced += qint64(added.size());
    std::sort(added.begin(), added.end(), less);
    // Index order is slot order, so the merged order is the full sort's order.
    const size_t keptCount = m_items.size();
    m_items.insert(m_items.end(), added.begin(), added.end());
    std::inplace_merge(m_items.begin(), m_items.begin() + qsizetype(keptCount), m_items.end(), less);
    for (qsizetype i = 0; i < n; ++i) {
        if (m_revisions[size_t(i)] == 0)
            m_revisions[size_t(i)] = list.revisionAt(i);
    }
    m_formerSlot.clear();
    m_orderStale = true;
    // Keys of tasks no longer in the list go once they pile up; the items are made again
    // (from the keys kept) when that moves the live ones.
    m_sorter.trimCache(list.tasks());
    if (m_keyGeneration != m_sorter.keyGeneration()) {
        for (SortItem &item : m_items)
            item = m_sorter.item(*tasks[item.index], m_type, item.index);
        m_keyGeneration = m_sorter.keyGeneration();
    }
}

const std::vector<quint32> &QuoOrderStage::order() const
{
    if (m_orderStale) {
        m_order.resize(m_items.size());
        for (size_t k = 0; k < m_items.size(); ++k)
            m_order[k] = m_items[k].index;
        m_orderStale = false;
    }
    return m_order;
}

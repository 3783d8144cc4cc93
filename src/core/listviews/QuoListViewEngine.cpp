// SPDX-License-Identifier: MIT
#include "core/listviews/QuoListViewEngine.h"

#include "core/listviews/QuoCountsStage.h"
#include "core/listviews/QuoFilterStage.h"
#include "core/listviews/QuoOrderStage.h"
#include "core/listviews/QuoTaskSorting.h"

#include "core/parallel/QuoParallel.h"

#include <algorithm>

namespace {

// Rows (or slots) a range of the work on all cores holds at least: fewer stay on one thread.
constexpr qsizetype kRowsPerChunk = 8192;

} // namespace

QuoListViewEngine::QuoListViewEngine(Mode mode)
    : m_mode(mode), m_counting(mode == Mode::Kept), m_filter(std::make_unique<QuoFilterStage>()),
      m_order(std::make_unique<QuoOrderStage>()), m_counts(std::make_unique<QuoCountsStage>())
{
}

QuoListViewEngine::~QuoListViewEngine() = default;

void QuoListViewEngine::setPredicate(const QuoPredicatePtr &predicate)
{
    // A predicate made again the same way (the active filter rebuilt after an edit) changes
    // nothing.
    const QuoPredicatePtr &current = m_filter->predicate();
    if (predicate == current || (predicate && current && predicate->isEqual(*current)))
        return;
    m_filter->setPredicate(predicate);
    m_resetRows = true;
}

const QuoPredicatePtr &QuoListViewEngine::predicate() const
{
    return m_filter->predicate();
}

void QuoListViewEngine::setSortType(QuoSortType sortType)
{
    if (QuoSortTypes::ordering(sortType) != QuoSortTypes::ordering(m_sortType))
        m_resetRows = true;
    m_sortType = sortType;
    m_order->setSortType(sortType);
}

void QuoListViewEngine::apply(const QuoTaskListBatch &batch)
{
    m_filter->apply(batch);
    if (m_mode == Mode::Kept)
        m_order->apply(batch);
    m_counts->apply(batch);
    for (const QuoTaskListChange &change : batch.changes) {
        const size_t n = m_rowOfSlot.size();
        const size_t first = std::min(size_t(std::max<qsizetype>(0, change.first)), n);
        const size_t count = size_t(std::max<qsizetype>(0, change.count));
        const size_t last = std::min(first + count, n);
        switch (change.kind) {
        case QuoTaskListChange::Kind::Reset:
            m_resetRows = true;
            m_rowOfSlot.assign(count, -1);
            m_touched.assign(count, 0);
            break;
        case QuoTaskListChange::Kind::Inserted:
            m_rowOfSlot.insert(m_rowOfSlot.begin() + qsizetype(first), count, -1);
            m_touched.insert(m_touched.begin() + qsizetype(first), count, 1);
            break;
        case QuoTaskListChange::Kind::Removed:
            m_rowOfSlot.erase(m_rowOfSlot.begin() + qsizetype(first), m_rowOfSlot.begin() + qsizetype(last));
            m_touched.erase(m_touched.begin() + qsizetype(first), m_touched.begin() + qsizetype(last));
            break;
        case QuoTaskListChange::Kind::Changed:
            std::fill(m_touched.begin() + qsizetype(first), m_touched.begin() + qsizetype(last), quint8(1));
            break;
        }
    }
}

qint64 QuoListViewEngine::collationKeysComputed() const
{
    return m_order->collationKeysComputed();
}

qint64 QuoListViewEngine::itemsPlaced() const
{
    return m_order->itemsPlaced();
}

const QuoTasklistMetadata &QuoListViewEngine::allMetadata() const
{
    return m_counts->all();
}

const QuoTasklistMetadata &QuoListViewEngine::shownMetadata() const
{
    return m_counts->shown();
}

void QuoListViewEngine::rebuildArranged(const QuoTaskList &list)
{
    const QuoTaskPtr *tasks = list.tasks().constData();
    constexpr size_t ahead = 16;   // the rows visit the list at random places: ask for them early
    const qsizetype rows = qsizetype(m_rows.size());
    if (QuoParallel::chunkCount(rows, kRowsPerChunk) <= 1) {
        QList<QuoTaskPtr> arranged;
        arranged.reserve(rows);
        for (size_t k = 0; k < m_rows.size(); ++k) {
            if (k + ahead < m_rows.size())
                __builtin_prefetch(&tasks[m_rows[k + ahead]]);
            arranged.append(tasks[m_rows[k]]);
        }
        m_arranged = std::move(arranged);
        return;
    }
    // In ranges of rows on all cores. Copies of task pointers that share one count (the tasks
    // of a file read do) would have every thread wait for that count; so each range hands out
    // pointers sharing a count of its own, each of which keeps the list's tasks as they are
    // now alive (the task it points to among them).
    QList<QuoTaskPtr> arranged(rows);
    QuoTaskPtr *out = arranged.data();
    const QList<QuoTaskPtr> &snapshot = list.tasks();
    QuoParallel::forChunks(rows, kRowsPerChunk, [&](int, qsizetype begin, qsizetype end) {
        const auto keep = std::make_shared<const QList<QuoTaskPtr>>(snapshot);
        for (qsizetype k = begin; k < end; ++k) {
            if (k + qsizetype(ahead) < end)
                __builtin_prefetch(&tasks[m_rows[size_t(k) + ahead]]);
            if (QuoTask *t = tasks[m_rows[size_t(k)]].get())
                out[k] = QuoTaskPtr(keep, t);
        }
    });
    m_arranged = std::move(arranged);
}

QuoArrangedChange QuoListViewEngine::arrange(const QuoTaskList &list)
{
    const size_t n = size_t(list.size());
    QuoArrangedChange change;
    m_filter->update(list);
    const std::vector<quint8> &passes = m_filter->passes();
    if (m_counting) {
        m_counts->update(list, passes, m_filter->lastFlips());
        m_countsKnown = true;
    }

    if (m_mode == Mode::OneTime) {
        // Sorted as a list: no order is kept for a next time.
        QList<QuoTaskPtr> shown;
        shown.reserve(qsizetype(std::count(passes.begin(), passes.end(), quint8(1))));
        for (size_t i = 0; i < n; ++i) {
            if (passes[i])
                shown.append(list.at(qsizetype(i)));
        }
        QuoTaskSorter().sort(shown, m_sortType);
        m_arranged = std::move(shown);
        m_rows.clear();
        change.reset = true;
        return change;
    }

    m_order->update(list);
    const std::vector<quint32> &order = m_order->order();
    // The slots that pass in sort order, in ranges of the order on all cores, joined in order.
    std::vector<quint32> rows;
    const int rowChunks = QuoParallel::chunkCount(qsizetype(order.size()), kRowsPerChunk);
    if (rowChunks <= 1) {
        rows.reserve(m_rows.size() + 16);
        for (const quint32 slot : order) {
            if (passes[slot])
                rows.push_back(slot);
        }
    } else {
        std::vector<std::vector<quint32>> parts(static_cast<size_t>(rowChunks));
        QuoParallel::forChunks(qsizetype(order.size()), kRowsPerChunk, [&](int chunk, qsizetype begin, qsizetype end) {
            std::vector<quint32> &part = parts[size_t(chunk)];
            part.reserve(size_t(end - begin));
            for (qsizetype k = begin; k < end; ++k) {
                if (passes[order[size_t(k)]])
                    part.push_back(order[size_t(k)]);
            }
        });
        size_t total = 0;
        for (const std::vector<quint32> &part : parts)
            total += part.size();
        rows.reserve(total + 16);
        for (const std::vector<quint32> &part : parts)
            rows.insert(rows.end(), part.begin(), part.end());
    }
    const bool known = !m_resetRows && m_rowOfSlot.size() == n && m_touched.size() == n;
    if (!known) {
        m_rows = std::move(rows);
        rebuildArranged(list);
        change.reset = true;
    } else {
        // The rows that stayed keep their old row; a changed task that keeps its place among
        // them is a changed row, one that moves leaves its old row and comes at its new one.
        const size_t oldCount = m_rows.size();
        std::vector<quint8> stayed(oldCount, 0);
        // The old row of the next untouched row after new row j (usually the very next one).
        auto nextUntouched = [&](size_t j) {
            for (size_t k = j + 1; k < rows.size(); ++k) {
                const qint64 o = m_rowOfSlot[rows[k]];
                if (o >= 0 && !m_touched[rows[k]])
                    return o;
            }
            return qint64(oldCount);
        };
        qint64 lastOld = -1;
        for (size_t j = 0; j < rows.size(); ++j) {
            const quint32 slot = rows[j];
            const qint64 o = m_rowOfSlot[slot];
            if (o < 0) {
                change.inserted.append(qsizetype(j));
                continue;
            }
            if (!m_touched[slot]) {
                if (o < lastOld)
                    change.reordered = true;
                lastOld = std::max(lastOld, o);
                stayed[size_t(o)] = 1;
                continue;
            }
            if (o > lastOld && o < nextUntouched(j)) {
                change.changed.append(qsizetype(j));
                stayed[size_t(o)] = 1;
                lastOld = o;
            } else {
                change.inserted.append(qsizetype(j));
            }
        }
        for (size_t o = 0; o < oldCount; ++o) {
            if (!stayed[o])
                change.removed.append(qsizetype(o));
        }
        m_rows = std::move(rows);
        const qsizetype edits = change.removed.size() + change.inserted.size();
        if (change.reordered || edits > qsizetype(m_rows.size() / 8 + 16)) {
            rebuildArranged(list);
        } else {
            // Removed rows go from the end, so the rows before them stay where they are; the
            // rows that stayed are then in their new order, and the inserted ones go in front
            // to back.
            for (qsizetype k = change.removed.size(); k-- > 0;)
                m_arranged.removeAt(change.removed[k]);
            for (const qsizetype j : std::as_const(change.inserted))
                m_arranged.insert(j, list.at(qsizetype(m_rows[size_t(j)])));
            for (const qsizetype j : std::as_const(change.changed))
                m_arranged[j] = list.at(qsizetype(m_rows[size_t(j)]));
        }
    }
    m_resetRows = false;
    m_rowOfSlot.resize(n);
    QuoParallel::forChunks(qsizetype(n), kRowsPerChunk, [this](int, qsizetype begin, qsizetype end) {
        std::fill(m_rowOfSlot.begin() + begin, m_rowOfSlot.begin() + end, qint64(-1));
    });
    QuoParallel::forChunks(qsizetype(m_rows.size()), kRowsPerChunk, [this](int, qsizetype begin, qsizetype end) {
        for (qsizetype j = begin; j < end; ++j)
            m_rowOfSlot[m_rows[size_t(j)]] = j;
    });
    m_touched.assign(n, 0);
    return change;
}

QList<QuoTaskPtr> QuoListViewEngine::arrangeOnce(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &predicate,
                                                 QuoSortType sortType)
{
    QuoTaskList list;
    list.reset(tasks);
    QuoListViewEngine engine(Mode::OneTime);
    engine.setPredicate(predicate);
    engine.setSortType(sortType);
    engine.arrange(list);
    return engine.arrangedTasks();
}

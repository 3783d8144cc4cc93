// SPDX-License-Identifier: MIT
#include "core/listviews/QuoListViewEngine.h"

#include "core/listviews/QuoCountsStage.h"
#include "core/listviews/QuoFilterStage.h"
#include "core/listviews/QuoOrderStage.h"
#include "core/listviews/QuoTaskSorting.h"
#include "core/parallel/QuoParallel.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Changed slots whose rows an arrangement patches; more are told apart by a walk over all rows.
constexpr size_t kPatchedSlots = 64;
// Rows (or slots) a range of the work on all cores holds at least: fewer stay on one thread.
constexpr qsizetype kRowsPerChunk = 8192;
// Lists shorter than this are freed on the calling thread, and row ranges this long joined on
// all cores.
constexpr qsizetype kRowsFreedInBackground = 65536;
constexpr size_t kRowsJoinedInParallel = 262144;

// Frees a list of task pointers that nothing else shares. A long one is freed on a thread of
// its own (each pointer gives up its count, and the list's walk over them reads megabytes),
// while this thread goes on with the rows.
void releaseTasks(QList<QuoTaskPtr> &&tasks)
{
    QList<QuoTaskPtr> gone = std::move(tasks);
    if (gone.size() >= kRowsFreedInBackground && gone.isDetached() && QuoParallel::threadCount() > 1)
        QuoParallel::runInBackground([gone = std::move(gone)]() mutable { gone = QList<QuoTaskPtr>(); });
}

// Constructs out[0..count) as pointers to the tasks of the given slots (null for a slot past
// the list or empty). Copies of task pointers that share one count (the tasks of a file read
// do) would have every thread wait for that count; so the pointers of one call share a count
// of their own, which keeps the list's tasks as they are now alive (the task each points to
// among them).
void makeTasksOfRows(const QuoTaskPtr *tasks, const QList<QuoTaskPtr> &snapshot, const quint32 *rowSlots, size_t count,
                     QuoTaskPtr *out)
{
    constexpr size_t ahead = 24;   // the rows visit the list at random places: ask for them early
    const quint32 n = quint32(snapshot.size());
    const auto keep = std::make_shared<const QList<QuoTaskPtr>>(snapshot);
    for (size_t k = 0; k < count; ++k) {
        if (k + ahead < count && rowSlots[k + ahead] < n)
            __builtin_prefetch(&tasks[rowSlots[k + ahead]]);
        QuoTask *t = rowSlots[k] < n ? tasks[rowSlots[k]].get() : nullptr;
        if (t)
            new (out + k) QuoTaskPtr(keep, t);
        else
            new (out + k) QuoTaskPtr();
    }
}

// A list of `rows` task pointers whose entries are constructed by `make(begin, end, out)` in
// ranges on all cores (each range constructs the entries out[begin..end) in place), instead of
// nulled on one thread first.
template<typename Make>
QList<QuoTaskPtr> makeTasksInRanges(qsizetype rows, Make make)
{
    if (rows <= 0)
        return {};
    auto block = QTypedArrayData<QuoTaskPtr>::allocate(rows);
    Q_CHECK_PTR(block.second);
    QuoTaskPtr *out = block.second;
    QuoParallel::forChunks(rows, kRowsPerChunk, [&](int, qsizetype begin, qsizetype end) { make(begin, end, out); });
    return QList<QuoTaskPtr>(QArrayDataPointer<QuoTaskPtr>(block, rows));
}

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

const std::vector<quint8> &QuoListViewEngine::passingSlots() const
{
    return m_filter->passes();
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
        using Kind = QuoTaskListChange::Kind;
        if (!m_rowOfSlotKnown && (change.kind == Kind::Inserted || change.kind == Kind::Removed))
            makeRowOfSlot(m_touched.size());   // the slots are renumbered from here on
        const size_t n = m_touched.size();
        const size_t first = std::min(size_t(std::max<qsizetype>(0, change.first)), n);
        const size_t count = size_t(std::max<qsizetype>(0, change.count));
        const size_t last = std::min(first + count, n);
        switch (change.kind) {
        case Kind::Reset:
            m_resetRows = true;
            m_shifted = true;
            m_changedSlots.clear();
            m_rowOfSlot.assign(count, -1);
            m_rowOfSlotKnown = true;
            m_touched.assign(count, 0);
            break;
        case Kind::Inserted:
            m_shifted = true;
            m_changedSlots.clear();
            m_rowOfSlot.insert(m_rowOfSlot.begin() + qsizetype(first), count, -1);
            m_touched.insert(m_touched.begin() + qsizetype(first), count, 1);
            m_anyTouched = true;
            break;
        case Kind::Removed:
            m_shifted = true;
            m_changedSlots.clear();
            m_rowOfSlot.erase(m_rowOfSlot.begin() + qsizetype(first), m_rowOfSlot.begin() + qsizetype(last));
            m_touched.erase(m_touched.begin() + qsizetype(first), m_touched.begin() + qsizetype(last));
            break;
        case Kind::Changed:
            std::fill(m_touched.begin() + qsizetype(first), m_touched.begin() + qsizetype(last), quint8(1));
            m_anyTouched = m_anyTouched || last > first;
            if (!m_shifted && !m_manyChanged) {
                for (size_t i = first; i < last; ++i)
                    m_changedSlots.push_back(quint32(i));
                if (m_changedSlots.size() > kPatchedSlots) {
                    m_manyChanged = true;
                    m_changedSlots.clear();
                }
            }
            break;
        }
    }
}

void QuoListViewEngine::makeRowOfSlot(size_t n)
{
    // The rows name slots of a list of n (no slot came or went since they were made). Each
    // slot is in the rows once at most, so ranges of rows write to slots of their own.
    m_rowOfSlot.resize(n);
    qint64 *rowOfSlot = m_rowOfSlot.data();
    QuoParallel::forChunks(qsizetype(n), kRowsPerChunk, [rowOfSlot](int, qsizetype begin, qsizetype end) {
        std::fill(rowOfSlot + begin, rowOfSlot + end, qint64(-1));
    });
    const quint32 *rows = m_rows.data();
    QuoParallel::forChunks(qsizetype(m_rows.size()), kRowsPerChunk, [rows, rowOfSlot, n](int, qsizetype begin, qsizetype end) {
        for (qsizetype j = begin; j < end; ++j) {
            if (rows[j] < n)
                rowOfSlot[rows[j]] = qint64(j);
        }
    });
    m_rowOfSlotKnown = true;
}

qint64 QuoListViewEngine::rowOfSlot(qsizetype slot)
{
    if (slot < 0 || size_t(slot) >= m_touched.size())
        return -1;
    if (m_rowOfSlotKnown)
        return m_rowOfSlot[size_t(slot)];
    // No slot came or went since the arrangement, and the filter and the order still hold
    // what they held then: a slot not passing was not shown, one passing is found among the
    // rows by the order's comparison, or (when it meets a task changed since) row by row.
    const std::vector<quint8> &passes = m_filter->passes();
    if (!m_list || size_t(slot) >= passes.size() || !passes[size_t(slot)])
        return -1;
    const qsizetype at = m_order->place(*m_list, m_rows, quint32(slot), false);
    if (size_t(at) < m_rows.size() && m_rows[size_t(at)] == quint32(slot))
        return at;
    const auto it = std::find(m_rows.begin(), m_rows.end(), quint32(slot));
    return it == m_rows.end() ? -1 : qint64(it - m_rows.begin());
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

const QList<QuoTaskPtr> &QuoListViewEngine::arrangedTasks() const
{
    if (!m_arrangedKnown && m_list) {
        m_arrangedWanted = true;
        rebuildArranged(*m_list);
    }
    return m_arranged;
}

void QuoListViewEngine::freeTasks(QList<QuoTaskPtr> &&tasks)
{
    releaseTasks(std::move(tasks));
}

QList<QuoTaskPtr> QuoListViewEngine::takeArrangedTasks(QList<QuoTaskPtr> previous)
{
    releaseTasks(std::move(previous));
    if (!m_arrangedKnown && m_list) {
        const bool wanted = m_arrangedWanted;
        m_arrangedWanted = true;
        rebuildArranged(*m_list);
        m_arrangedWanted = wanted;
    }
    m_arrangedKnown = false;
    QList<QuoTaskPtr> taken = std::move(m_arranged);
    m_arranged.clear();
    return taken;
}

// Turns the list of arranged tasks into the new rows as the change tells them. Removed rows go
// from the end, so the rows before them stay where they are; the rows that stayed are then in
// their new order, and the inserted ones go in front to back.
void QuoListViewEngine::patchArranged(const QuoTaskList &list, const QuoArrangedChange &change)
{
    for (qsizetype k = change.removed.size(); k-- > 0;)
        m_arranged.removeAt(change.removed[k]);
    for (const qsizetype j : std::as_const(change.inserted))
        m_arranged.insert(j, list.at(qsizetype(m_rows[size_t(j)])));
    for (const qsizetype j : std::as_const(change.changed))
        m_arranged[j] = list.at(qsizetype(m_rows[size_t(j)]));
}

void QuoListViewEngine::rebuildArranged(const QuoTaskList &list) const
{
    if (!m_arrangedWanted) {
        releaseTasks(std::move(m_arranged));
        m_arranged.clear();
        m_arrangedKnown = false;
        return;
    }
    m_arrangedKnown = true;
    const QuoTaskPtr *tasks = list.tasks().constData();
    const quint32 n = quint32(list.size());
    constexpr size_t ahead = 24;   // the rows visit the list at random places: ask for them early
    const qsizetype rows = qsizetype(m_rows.size());
    releaseTasks(std::move(m_arranged));
    m_arranged.clear();
    if (QuoParallel::chunkCount(rows, kRowsPerChunk) <= 1) {
        QList<QuoTaskPtr> arranged;
        arranged.reserve(rows);
        for (size_t k = 0; k < m_rows.size(); ++k) {
            if (k + ahead < m_rows.size() && m_rows[k + ahead] < n)
                __builtin_prefetch(&tasks[m_rows[k + ahead]]);
            arranged.append(m_rows[k] < n ? tasks[m_rows[k]] : QuoTaskPtr());
        }
        m_arranged = std::move(arranged);
        return;
    }
    // In ranges of rows on all cores.
    const QList<QuoTaskPtr> &snapshot = list.tasks();
    m_arranged = makeTasksInRanges(rows, [&](qsizetype begin, qsizetype end, QuoTaskPtr *out) {
        makeTasksOfRows(tasks, snapshot, m_rows.data() + begin, size_t(end - begin), out + begin);
    });
}

void QuoListViewEngine::patchRows(const QuoTaskList &list, const std::vector<qint64> &oldRow, QuoArrangedChange &change)
{
    // Only a few tasks were replaced: the rows of the others keep their order (their items
    // and passes are as they were), so the changed slots leave their old rows and come in
    // where the order puts them, and the rows between keep their place. The change is told
    // as the walk over all rows tells it.
    const size_t n = size_t(list.size());
    const std::vector<quint8> &passes = m_filter->passes();
    const size_t oldCount = m_rows.size();
    std::vector<qint64> gone;   // old rows of the changed slots, ascending
    for (const qint64 o : oldRow) {
        if (o >= 0)
            gone.push_back(o);
    }
    std::sort(gone.begin(), gone.end());
    if (!gone.empty()) {
        size_t w = size_t(gone.front());
        size_t g = 0;
        for (size_t r = w; r < oldCount; ++r) {
            if (g < gone.size() && size_t(gone[g]) == r) {
                ++g;
                continue;
            }
            m_rows[w++] = m_rows[r];
        }
        m_rows.resize(w);
    }
    for (const quint32 slot : m_changedSlots) {
        if (slot < n && slot < passes.size() && passes[slot] && list.at(slot))
            m_rows.insert(m_rows.begin() + m_order->place(list, m_rows, slot, true), slot);
    }
    // The new rows of the changed slots, ascending, with the old row of each.
    struct Came {
        qint64 row;
        qint64 oldRow;
    };
    std::vector<Came> came;
    for (size_t k = 0; k < m_changedSlots.size(); ++k) {
        const quint32 slot = m_changedSlots[k];
        if (!(slot < n && slot < passes.size() && passes[slot] && list.at(slot)))
            continue;
        qint64 j = m_order->place(list, m_rows, slot, false);
        if (size_t(j) >= m_rows.size() || m_rows[size_t(j)] != slot)
            j = qint64(std::find(m_rows.begin(), m_rows.end(), slot) - m_rows.begin());
        came.push_back({j, oldRow[k]});
    }
    std::sort(came.begin(), came.end(), [](const Came &a, const Came &b) { return a.row < b.row; });
    const qint64 newCount = qint64(m_rows.size());
    auto isCame = [&came](qint64 row) {
        return std::binary_search(came.begin(), came.end(), Came{row, 0},
                                  [](const Came &a, const Came &b) { return a.row < b.row; });
    };
    // The old row of the untouched row at new row k: the untouched rows are the same ones in
    // the same order before and after, with the changed rows between them.
    auto oldRowOfUntouched = [&](qint64 k) {
        qint64 m = k;
        for (const Came &c : came) {
            if (c.row < k)
                --m;
            else
                break;
        }
        qint64 r = m;
        for (const qint64 t : gone) {
            if (t <= r)
                ++r;
            else
                break;
        }
        return r;
    };
    qint64 lastChanged = -1;
    std::vector<qint64> stayed;
    for (const Came &c : came) {
        if (c.oldRow < 0) {
            change.inserted.append(qsizetype(c.row));
            continue;
        }
        qint64 k = c.row - 1;
        while (k >= 0 && isCame(k))
            --k;
        const qint64 lastOld = std::max(k >= 0 ? oldRowOfUntouched(k) : qint64(-1), lastChanged);
        k = c.row + 1;
        while (k < newCount && isCame(k))
            ++k;
        const qint64 nextOld = k < newCount ? oldRowOfUntouched(k) : qint64(oldCount);
        if (c.oldRow > lastOld && c.oldRow < nextOld) {
            change.changed.append(qsizetype(c.row));
            stayed.push_back(c.oldRow);
            lastChanged = c.oldRow;
        } else {
            change.inserted.append(qsizetype(c.row));
        }
    }
    std::sort(stayed.begin(), stayed.end());
    for (const qint64 o : gone) {
        if (!std::binary_search(stayed.begin(), stayed.end(), o))
            change.removed.append(qsizetype(o));
    }
    if (m_arrangedKnown)
        patchArranged(list, change);
    for (const quint32 slot : m_changedSlots) {
        if (slot < m_touched.size())
            m_touched[slot] = 0;
    }
    m_changedSlots.clear();
    m_rowOfSlotKnown = false;
    m_resetRows = false;
}

QuoArrangedChange QuoListViewEngine::arrange(const QuoTaskList &list)
{
    const size_t n = size_t(list.size());
    QuoArrangedChange change;
    // A few tasks replaced since the last arrangement: their rows are patched. Their old rows
    // are looked up while the stages still hold that arrangement.
    const bool patch = m_mode == Mode::Kept && m_rowPatching && !m_resetRows && !m_shifted && !m_manyChanged
        && m_list == &list && m_touched.size() == n;
    std::vector<qint64> oldRow;
    if (patch) {
        std::sort(m_changedSlots.begin(), m_changedSlots.end());
        m_changedSlots.erase(std::unique(m_changedSlots.begin(), m_changedSlots.end()), m_changedSlots.end());
        oldRow.reserve(m_changedSlots.size());
        for (const quint32 slot : m_changedSlots)
            oldRow.push_back(rowOfSlot(qsizetype(slot)));
    }
    const bool sameList = m_list == &list;
    if (!sameList)
        m_arrangedKnown = false;
    m_list = &list;
    m_filter->update(list);
    const std::vector<quint8> &passes = m_filter->passes();
    if (m_counting) {
        m_counts->update(list, passes, m_filter->lastFlips());
        m_countsKnown = true;
    }

    if (m_mode == Mode::OneTime) {
        // The slots that pass, sorted where they are: no order is kept for a next time, and
        // the list of tasks is made when asked for.
        std::vector<quint32> rows;
        rows.reserve(size_t(std::count(passes.begin(), passes.end(), quint8(1))));
        for (size_t i = 0; i < n; ++i) {
            if (passes[i])
                rows.push_back(quint32(i));
        }
        // What the filter keeps per slot serves a next arrangement only: it goes before the
        // sort takes its room (a next arrange() evaluates every slot again).
        auto fresh = std::make_unique<QuoFilterStage>();
        fresh->setPredicate(m_filter->predicate());
        m_filter = std::move(fresh);
        QuoTaskSorter().sortPositions(list.tasks().constData(), rows, m_sortType);
        m_rows = std::move(rows);
        m_arranged.clear();
        m_arrangedKnown = false;
        change.reset = true;
        return change;
    }

    m_order->update(list);
    if (patch && !m_filter->lastFlips().all) {
        // Nothing replaced since (the same filter arranged again): the rows, and the row of
        // each slot, stand as they are.
        if (m_changedSlots.empty())
            return change;
        patchRows(list, oldRow, change);
        return change;
    }
    // Rows made afresh need no row of each slot from before: it is made for the new rows.
    if (!m_rowOfSlotKnown && !m_resetRows)
        makeRowOfSlot(m_touched.size());
    const std::vector<quint32> &order = m_order->order();
    const bool known = !m_resetRows && m_rowOfSlot.size() == n && m_touched.size() == n;
    // Rows made afresh: the row of each slot is made on the way (the order holds every slot
    // once), instead of in passes of its own afterwards.
    const bool rowOfSlotOnTheWay = !known && order.size() == n;
    if (rowOfSlotOnTheWay)
        m_rowOfSlot.resize(n);
    qint64 *rowOfSlot = m_rowOfSlot.data();
    // The slots that pass in sort order, in ranges of the order on all cores, joined in order.
    std::vector<quint32> rows;
    const int rowChunks = QuoParallel::chunkCount(qsizetype(order.size()), kRowsPerChunk);
    if (rowChunks <= 1) {
        rows.resize(order.size());
        if (rowOfSlotOnTheWay)
            std::fill_n(rowOfSlot, n, qint64(-1));
        size_t shown = 0;
        for (const quint32 slot : order) {
            rows[shown] = slot;
            if (rowOfSlotOnTheWay && passes[slot])
                rowOfSlot[slot] = qint64(shown);
            shown += passes[slot] != 0;
        }
        rows.resize(shown);
    } else {
        std::vector<std::vector<quint32>> parts(static_cast<size_t>(rowChunks));
        QuoParallel::forChunks(qsizetype(order.size()), kRowsPerChunk, [&](int chunk, qsizetype begin, qsizetype end) {
            std::vector<quint32> &part = parts[size_t(chunk)];
            part.resize(size_t(end - begin));
            size_t shown = 0;
            for (qsizetype k = begin; k < end; ++k) {
                const quint32 slot = order[size_t(k)];
                part[shown] = slot;
                shown += passes[slot] != 0;
            }
            part.resize(shown);
            // The order holds every slot once, so the range of places is also a range of
            // slots: filled in order here, the shown ones get their row when joined.
            if (rowOfSlotOnTheWay)
                std::fill(rowOfSlot + begin, rowOfSlot + end, qint64(-1));
        });
        std::vector<size_t> at(parts.size() + 1, 0);
        for (size_t c = 0; c < parts.size(); ++c)
            at[c + 1] = at[c] + parts[c].size();
        // Made afresh, the rows take the buffer of the rows before (each entry is written
        // below): only the rows past its end are cleared first.
        if (!known)
            rows = std::move(m_rows);
        rows.reserve(at.back() + 16);
        rows.resize(at.back());
        auto join = [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype c = begin; c < end; ++c) {
                const std::vector<quint32> &part = parts[size_t(c)];
                const size_t first = at[size_t(c)];
                std::copy(part.begin(), part.end(), rows.begin() + qsizetype(first));
                if (rowOfSlotOnTheWay) {
                    for (size_t k = 0; k < part.size(); ++k)
                        rowOfSlot[part[k]] = qint64(first + k);
                }
            }
        };
        if (at.back() >= kRowsJoinedInParallel)
            QuoParallel::forChunkCount(rowChunks, rowChunks, join);
        else
            join(0, 0, rowChunks);
    }
    if (!known) {
        m_rows = std::move(rows);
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
        if (!m_arrangedKnown) {
            // Nobody asked for the list of tasks: it is made when asked.
        } else if (change.reordered || edits > qsizetype(m_rows.size() / 8 + 16)) {
            rebuildArranged(list);
        } else {
            patchArranged(list, change);
        }
    }
    m_resetRows = false;
    if (!rowOfSlotOnTheWay)
        makeRowOfSlot(n);
    m_rowOfSlotKnown = true;
    if (change.reset)
        rebuildArranged(list);
    if (m_anyTouched || m_touched.size() != n)
        m_touched.assign(n, 0);
    m_anyTouched = false;
    m_changedSlots.clear();
    m_shifted = false;
    m_manyChanged = false;
    return change;
}

QList<QuoTaskPtr> QuoListViewEngine::arrangeOnce(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &predicate,
                                                 QuoSortType sortType)
{
    QList<QuoTaskPtr> arranged;
    const std::vector<quint32> rows = arrangeOnceRows(tasks, predicate, sortType);
    arranged.reserve(qsizetype(rows.size()));
    for (const quint32 row : rows)
        arranged.append(tasks.at(row));
    return arranged;
}

std::vector<quint32> QuoListViewEngine::arrangeOnceRows(const QList<QuoTaskPtr> &tasks, const QuoPredicatePtr &predicate,
                                                        QuoSortType sortType)
{
    QuoTaskList list;
    list.reset(tasks);
    QuoListViewEngine engine(Mode::OneTime);
    engine.setPredicate(predicate);
    engine.setSortType(sortType);
    engine.arrange(list);
    return std::move(engine.m_rows);
}

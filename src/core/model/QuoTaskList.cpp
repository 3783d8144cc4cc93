// SPDX-License-Identifier: MIT
#include "core/model/QuoTaskList.h"

#include <utility>

// Keeps the tasks and a revision for each slot in step, and turns every edit into change records
// for listeners. Each edit updates the slots and the counter first, then goes through record(),
// which announces the single change at once and folds it into the pending batch. That batch is
// sent at once outside a batch, otherwise by the outermost endBatch(). After a reset the slot
// revisions are only computed, so an edit must call keepRevisionsPerSlot() before it touches the
// slots.
QuoTaskList::QuoTaskList(QObject *parent) : QObject(parent) {}

qsizetype QuoTaskList::indexOf(const QuoTask *task) const
{
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i).get() == task)
            return i;
    }
    return -1;
}

void QuoTaskList::insert(qsizetype position, const QList<QuoTaskPtr> &tasks)
{
    Q_ASSERT(position >= 0 && position <= m_tasks.size());
    if (tasks.isEmpty())
        return;
    emit aboutToMoveSlots();
    keepRevisionsPerSlot();
    QList<quint64> revisions;
    revisions.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i)
        revisions.append(++m_revision);
    // Both lists open the same gap and are then filled, so index i means the same slot in each.
    // From revision 7, two tasks inserted at 1 get revisions 8 and 9.
    m_tasks.insert(position, tasks.size(), QuoTaskPtr());
    m_revisions.insert(position, tasks.size(), 0);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        m_tasks[position + i] = tasks.at(i);
        m_revisions[position + i] = revisions.at(i);
    }
    record(QuoTaskListChange::Kind::Inserted, position, tasks.size());
}

void QuoTaskList::remove(qsizetype position, qsizetype count)
{
    Q_ASSERT(position >= 0 && count >= 0 && position + count <= m_tasks.size());
    if (count <= 0)
        return;
    emit aboutToMoveSlots();
    // Has to run before the removal, because it numbers the slots by their present positions and
    // count.
    keepRevisionsPerSlot();
    QList<QuoTaskPtr> before = m_tasks.mid(position, count);
    m_tasks.remove(position, count);
    m_revisions.remove(position, count);
    ++m_revision;
    record(QuoTaskListChange::Kind::Removed, position, count, std::move(before));
}

void QuoTaskList::replace(qsizetype position, const QuoTaskPtr &task)
{
    Q_ASSERT(position >= 0 && position < m_tasks.size());
    keepRevisionsPerSlot();
    QuoTaskPtr before = std::exchange(m_tasks[position], task);
    m_revisions[position] = ++m_revision;
    record(QuoTaskListChange::Kind::Changed, position, 1, {std::move(before)});
}

void QuoTaskList::reset(const QList<QuoTaskPtr> &tasks)
{
    emit aboutToMoveSlots();
    m_tasks = tasks;
    // Slot i has revision m_resetRevision + i, as if each had been counted in turn.
    m_revisions.clear();
    m_revisions.squeeze();
    m_revisionsFollowReset = true;
    // From revision 10, a reset to three tasks gives the slots 11, 12 and 13 and leaves the list
    // at 14.
    m_resetRevision = m_revision + 1;
    m_revision += quint64(tasks.size());
    ++m_revision;   // an empty list reset to empty still counts as a change
    record(QuoTaskListChange::Kind::Reset, 0, tasks.size());
}

void QuoTaskList::keepRevisionsPerSlot()
{
    if (!m_revisionsFollowReset)
        return;
    m_revisions.resize(m_tasks.size());
    for (qsizetype i = 0; i < m_revisions.size(); ++i)
        m_revisions[i] = m_resetRevision + quint64(i);
    m_revisionsFollowReset = false;
}

void QuoTaskList::beginBatch()
{
    ++m_batchDepth;
}

void QuoTaskList::endBatch()
{
    Q_ASSERT(m_batchDepth > 0);
    if (m_batchDepth <= 0 || --m_batchDepth > 0 || m_pending.changes.isEmpty())
        return;
    QuoTaskListBatch batch;
    // The pending batch is emptied before the signal, so a listener that edits the list starts a
    // new one.
    std::swap(batch, m_pending);
    emit changed(batch);
}

void QuoTaskList::record(QuoTaskListChange::Kind kind, qsizetype first, qsizetype count, QList<QuoTaskPtr> before)
{
    using Kind = QuoTaskListChange::Kind;
    emit changeRecorded({kind, first, count, before});
    // Neighbouring changes of one kind fold into one range, so a run of replaces, inserts or
    // removals reaches the listeners as one change.
    if (kind != Kind::Reset && !m_pending.changes.isEmpty()) {
        QuoTaskListChange &last = m_pending.changes.last();
        if (last.kind == kind) {
            const qsizetype end = last.first + last.count;
            // With slots 2 to 4 recorded, end is 5: a replace at 5 extends the range, one at 3
            // adds nothing. One step is enough since replace() records a single slot.
            if (kind == Kind::Changed && first >= last.first && first <= end) {
                // A slot changed twice keeps the task it had before the first change.
                if (first == end) {
                    last.before.append(before);
                    ++last.count;
                }
                return;
            }
            if (kind == Kind::Inserted && first == end) {
                last.count += count;
                return;
            }
            // Later slots move down after a removal, so removing at 4 twice takes the former slots
            // 4 and 5, and `before` stays in slot order.
            if (kind == Kind::Removed && first == last.first) {
                last.count += count;
                last.before.append(before);
                return;
            }
        }
    }
    m_pending.changes.append({kind, first, count, std::move(before)});
    if (m_batchDepth == 0) {
        QuoTaskListBatch batch;
        std::swap(batch, m_pending);
        emit changed(batch);
    }
}

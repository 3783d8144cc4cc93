// SPDX-License-Identifier: MIT
#pragma once
// Every task of one file in file order: the single source of truth that the document edits and
// every view (list views, counts, the table model, the CLI) listens to. A task in the list is
// never edited in place: an edit builds a new task and replaces the slot, so the slot's revision
// changes and listeners learn of it through `changed`.

#include "core/model/QuoTask.h"

#include <QList>
#include <QObject>

struct QuoTaskListChange {
    enum class Kind : quint8 { Inserted, Removed, Changed, Reset };
    Kind kind = Kind::Reset;
    qsizetype first = 0;   // file position of the first slot, at the moment of this change
    qsizetype count = 0;   // slots inserted, removed or changed (Reset: the new size)
    // Removed and Changed: the tasks that were in those slots before, in slot order (a view
    // that shows them finds them by identity; the list itself no longer has them).
    QList<QuoTaskPtr> before;
    friend bool operator==(const QuoTaskListChange &, const QuoTaskListChange &) = default;
};

// The changes of one batch, in the order they were made. A batch is one undo group (or one
// call outside any group); views apply it as a whole.
struct QuoTaskListBatch {
    QList<QuoTaskListChange> changes;
};

class QuoTaskList : public QObject {
    Q_OBJECT
public:
    explicit QuoTaskList(QObject *parent = nullptr);

    qsizetype size() const { return m_tasks.size(); }
    bool isEmpty() const { return m_tasks.isEmpty(); }
    const QList<QuoTaskPtr> &tasks() const { return m_tasks; }   // file order; read-only for everybody
    const QuoTaskPtr &at(qsizetype position) const { return m_tasks.at(position); }
    // The slot holding this very task object, or -1.
    qsizetype indexOf(const QuoTask *task) const;
    // Changes whenever the task in that slot is replaced, inserted or edited; never reused
    // within this list (a list-wide counter), so a stage keyed by it never mistakes a new task
    // for an old one.
    quint64 revisionAt(qsizetype position) const
    {
        Q_ASSERT(position >= 0 && position < m_tasks.size());
        return m_revisionsFollowReset ? m_resetRevision + quint64(position) : m_revisions.at(position);
    }
    quint64 revision() const { return m_revision; }   // of the whole list: bumps on every change

    void insert(qsizetype position, const QList<QuoTaskPtr> &tasks);
    void remove(qsizetype position, qsizetype count);
    void replace(qsizetype position, const QuoTaskPtr &task);   // a replace in place
    void reset(const QList<QuoTaskPtr> &tasks);

    // Batches nest; `changed` is emitted once when the outermost one ends (with every change in
    // it), or right after a change made outside any batch. A batch without changes emits nothing.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batchDepth > 0; }

signals:
    void changed(const QuoTaskListBatch &batch);
    // Each single change at once, also inside a batch (not folded), for a listener that must
    // answer questions about the list while a batch is still open (the list view's selection
    // and arranged objects). Views that only show the list follow `changed`.
    void changeRecorded(const QuoTaskListChange &change);
    // Right before slots come or go (an insert, a removal, a reset), while the list is still as
    // it was: for a listener that reads the list by slot and must take what it needs first.
    void aboutToMoveSlots();

private:
    void record(QuoTaskListChange::Kind kind, qsizetype first, qsizetype count, QList<QuoTaskPtr> before = {});

    QList<QuoTaskPtr> m_tasks;
    // Writes out the revisions a reset gave, before a slot gets another one.
    void keepRevisionsPerSlot();

    // The revision of each slot; until the first change after a reset, the slots hold
    // consecutive revisions from m_resetRevision on and none is stored (a list of a million
    // tasks read and only looked at needs no 8 MB for them).
    QList<quint64> m_revisions;
    bool m_revisionsFollowReset = false;
    quint64 m_resetRevision = 0;
    quint64 m_revision = 0;
    int m_batchDepth = 0;
    QuoTaskListBatch m_pending;
};

// Opens a batch for the lifetime of the scope.
class QuoTaskListBatchScope {
public:
    explicit QuoTaskListBatchScope(QuoTaskList &list) : m_list(list) { m_list.beginBatch(); }
    ~QuoTaskListBatchScope() { m_list.endBatch(); }
    QuoTaskListBatchScope(const QuoTaskListBatchScope &) = delete;
    QuoTaskListBatchScope &operator=(const QuoTaskListBatchScope &) = delete;

private:
    QuoTaskList &m_list;
};

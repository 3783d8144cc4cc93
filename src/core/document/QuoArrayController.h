// SPDX-License-Identifier: MIT
#pragma once
// The list view of a document: its content (the document's QuoTaskList, which it keeps no copy
// of), the arranged objects (the tasks that pass the filter predicate, in the order of the sort
// type) and the selection (a subset of the arranged objects, kept in arranged order).
//
// The controller follows the task list: each change is patched into the arranged objects at
// once, without filtering or sorting (added tasks go to the end and become the whole
// selection, removed ones leave, a replacing task takes the replaced one's row), so that the
// arranged objects and the selection can be asked while a command is half done.
// rearrangeObjects() filters and sorts the content as it is now, through the list-view engine
// (core/listviews/QuoListViewEngine.h), whose stages follow the list's changes too. Content
// changes made through the controller (setContent, addObject, ...) are changes of the list.
//
// Signals: arrangedObjectsChanged(change) after every change of the arranged objects (also a
// re-sort that happens to keep the order), saying which rows left, came and changed;
// selectionChanged() after every change of the selection; contentChanged() after every change
// of the content. While the task list has a batch open (one user action), they are held back
// and sent once when it ends, or at publish(), so a listener sees one change per action, after
// the list is final.
//
// Background arrangement (off until a threshold is set): when the task list is reset to at
// least that many tasks (a file read), the arranged objects are the content in file order,
// unfiltered and uncounted, at once, and the filtering, sorting and counting run on a worker
// thread over a snapshot of the task pointers. Meanwhile every change of the list is patched in
// as usual and recorded; the worker's result is re-based on those changes and adopted on this
// thread (never inside an open batch), as one reset of the rows, followed by
// backgroundArrangementFinished(). A filter or sort type set meanwhile is arranged the same way
// (the running work is done again with it). The task list itself is never touched by the
// worker, so saving never depends on how far the arrangement has come.

#include "core/filters/QuoPredicate.h"
#include "core/listviews/QuoArrangedChange.h"
#include "core/listviews/QuoListViewEngine.h"
#include "core/listviews/QuoSortType.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/model/QuoTask.h"
#include "core/model/QuoTaskList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>
#include <vector>
#include <thread>

class QuoArrayController : public QObject {
    Q_OBJECT
public:
    explicit QuoArrayController(QObject *parent = nullptr);
    ~QuoArrayController() override;

    // The task list shown (not owned; it must outlive the controller or be set again). Until one
    // is given the controller shows a list of its own. Rearranges.
    void setTaskList(QuoTaskList *list);
    QuoTaskList *taskList() const { return m_list; }
    // Resets the task list to `tasks` and rearranges; the selection keeps the tasks still arranged.
    void setContent(const QList<QuoTaskPtr> &tasks);
    const QList<QuoTaskPtr> &content() const;

    const QList<QuoTaskPtr> &arrangedObjects() const { return arrangedList(); }
    // How many arranged objects there are, and the one in a row (null outside them), without
    // making the list of them: after a filter or order set afresh (a search keystroke) the
    // list is made only when first asked for, and a view that shows some rows needs none.
    qsizetype arrangedObjectCount() const;
    QuoTaskPtr arrangedObjectAt(qsizetype row) const;
    QList<QuoTaskPtr> selectedObjects() const;
    QList<qsizetype> selectionIndexes() const { return m_selection; }
    // Indexes outside the arranged objects are ignored; returns whether the selection changed.
    bool setSelectionIndexes(const QList<qsizetype> &indexes);
    // Selects those of the given task objects that are arranged (by identity).
    bool setSelectedObjects(const QList<QuoTaskPtr> &tasks);

    void addObject(const QuoTaskPtr &task);
    void addObjects(const QList<QuoTaskPtr> &tasks);
    // Removes every task equal to one of the given ones (same rawText and taskId).
    void removeObject(const QuoTask &equalTo);
    void removeObjects(const QList<QuoTask> &equalTo);
    // Removes the task objects at those arranged indexes (out-of-range indexes are ignored).
    void removeObjectsAtArrangedObjectIndexes(const QList<qsizetype> &indexes);

    // Re-filters and re-sorts the content; the selection keeps the task objects still arranged
    // (a replaced task's row already holds the task that replaced it).
    void rearrangeObjects();
    // Announces what was held back while the task list had a batch open and no change of the
    // list ended it (nothing when there is nothing).
    void publish();

    // Null = no filter. Rearranges.
    void setFilterPredicate(std::shared_ptr<const QuoPredicate> predicate);
    const std::shared_ptr<const QuoPredicate> &filterPredicate() const { return m_filter; }
    // A value that names no type orders like File. Rearranges.
    void setSortType(QuoSortType sortType);
    // Both at once, with one rearrangement.
    void setFilterPredicateAndSortType(std::shared_ptr<const QuoPredicate> predicate, QuoSortType sortType);
    // The type the arranged objects are ordered by (always a known one).
    QuoSortType sortType() const { return m_sortType; }

    // The metadata of the content and of the arranged objects, as counted at the last
    // rearrangement (each equal to a fresh count of them then); null when the content changed
    // since.
    const QuoTasklistMetadata *contentMetadata() const;
    const QuoTasklistMetadata *arrangedObjectsMetadata() const;
    // The slot of the task list that each arranged object is in, when the arranged objects are
    // the last arrangement as it stands (as for the metadata above); null otherwise (changes
    // patched in since, or the rows in file order while arranging in the background).
    const std::vector<quint32> *arrangedSlots() const;
    // At the same times, per slot of the task list, 1 when the arranged objects show its task.
    const std::vector<quint8> *arrangedSlotMarks() const;

    // Resets of the task list to at least `tasks` tasks are arranged in the background (0 or
    // less: never, the default). Needs a running event loop to finish.
    void setBackgroundArrangementThreshold(qsizetype tasks);
    qsizetype backgroundArrangementThreshold() const { return m_backgroundThreshold; }
    // The arranged objects are the content in file order while the arrangement by the filter
    // and sort type is computed in the background.
    bool isArrangingInBackground() const { return m_backgroundPending; }

    // Off: every arrangement and announcement compares all rows (the reference that the
    // patched rows of a few replaced tasks are tested against). On by default.
    void setRowPatching(bool on);

signals:
    // The background arrangement was adopted: the arranged objects and the metadata are final.
    void backgroundArrangementFinished();
    void arrangedObjectsChanged(const QuoArrangedChange &change);
    void selectionChanged();
    void contentChanged();

private:
    struct BackgroundJob;
    void arrange();
    void beginBackgroundArrangement();
    void startBackgroundJob();
    void backgroundJobFinished(const std::shared_ptr<BackgroundJob> &job);
    void adoptBackgroundResult();
    // In the background mode: a new filter or sort type makes the running work out of date.
    void backgroundConfigurationChanged();
    void onChangeRecorded(const QuoTaskListChange &change);
    qsizetype rowOf(const QuoTask *task);
    bool setSelectionInternal(QList<qsizetype> indexes);
    void selectIdentities(const QSet<const QuoTask *> &wanted);
    void removeIdentities(const QSet<const QuoTask *> &gone);
    void announce();
    QuoArrangedChange changeSincePublished();
    QuoArrangedChange changeByHashing() const;
    bool publishedViewIsCurrent() const;
    bool makePublished();
    void dropFastPublish();
    bool changeOfFewReplaced(QuoArrangedChange &change);
    void patchArranged(const QuoArrangedChange &change, bool keepUndo);
    void rebuildArranged();
    // m_arranged, made first while the rows are only the engine's (m_arrangedLazy).
    const QList<QuoTaskPtr> &arrangedList() const;
    void makeArranged() const;
    // The entry of a row among the arranged objects (null outside them), and its task.
    const QuoTaskPtr *arrangedEntry(qsizetype row) const;
    const QuoTask *arrangedTaskAt(qsizetype row) const;
    bool reselect(const QList<qsizetype> &rows, const QList<QuoTaskPtr> &tasks, const QuoArrangedChange &change,
                  QList<qsizetype> &indexes) const;

    QuoTaskList *m_list = nullptr;
    std::unique_ptr<QuoTaskList> m_ownList;
    QList<QMetaObject::Connection> m_listConnections;
    std::unique_ptr<QuoListViewEngine> m_engine;
    qsizetype m_backgroundThreshold = 0;
    bool m_backgroundPending = false;
    bool m_jobRunning = false;
    bool m_jobStartScheduled = false;
    quint64 m_generation = 0;                       // bumps when running work goes out of date
    std::shared_ptr<BackgroundJob> m_finishedJob;   // waiting for the open batch to end
    QList<QuoTaskListChange> m_sinceSnapshot;       // changes of the list the worker did not see
    std::thread m_worker;
    // The arranged objects are the engine's arrangement (no change of the list since it).
    bool m_arrangedByEngine = false;
    mutable QList<QuoTaskPtr> m_arranged;
    // The arranged objects are the engine's rows as they stand, the task in each row's slot
    // (a replaced task in the row of the one it replaced), and m_arranged is empty: made when
    // it is first needed, or before slots come or go.
    mutable bool m_arrangedLazy = false;
    QList<qsizetype> m_selection;   // ascending arranged indexes
    std::shared_ptr<const QuoPredicate> m_filter;
    QuoSortType m_sortType = QuoSortType::File;

    // What the listeners were last told the arranged objects are, and what changed in the task
    // list since then: tasks that left a slot, tasks that came into one, and for a replacing
    // task the one it replaced.
    // The published arrangement itself is made only when a change needs it (m_publishedKnown).
    // While only a few tasks were replaced since (m_fastPublish), what changed is told from
    // their rows alone: the rows they had then (each replace, before any arrangement since),
    // and how the one arrangement since moved the rows (to make the published rows again).
    QList<QuoTaskPtr> m_published;
    bool m_publishedKnown = true;
    bool m_publishedLost = false;   // not kept: a change of the view since is told as a reset
    qsizetype m_publishedSize = 0;
    bool m_fastPublish = false;
    bool m_arrangedSincePublish = false;
    struct Replaced {
        qsizetype row;   // in the published rows, -1 when not shown
        QuoTaskPtr was;
        qsizetype slot;
    };
    std::vector<Replaced> m_replacedSincePublish;
    struct ArrangementUndo {
        QuoArrangedChange change;
        QList<QuoTaskPtr> removed;   // the tasks of change.removed's rows
        QList<QuoTaskPtr> changed;   // the tasks that change.changed's rows held before
    } m_arrangementUndo;
    // m_arranged holds the engine's last arrangement's rows (tasks replaced since in their rows).
    bool m_rowsMatchEngine = false;
    bool m_rowPatching = true;
    QSet<const QuoTask *> m_left;
    QSet<const QuoTask *> m_came;
    QHash<const QuoTask *, const QuoTask *> m_replacedOf;
    QList<QuoTaskPtr> m_keepAlive;    // the tasks that left, so that no address is reused meanwhile
    QHash<const QuoTask *, qsizetype> m_rowIndex;   // row of each arranged task, while valid
    void dropRowIndex();
    bool m_rowIndexValid = false;
    int m_rowLookups = 0;
    bool m_resetPending = false;
    bool m_announcePending = false;
    bool m_selectionAnnouncePending = false;
    const QuoPredicate *m_publishedFilter = nullptr;
    std::shared_ptr<const QuoPredicate> m_publishedFilterRef;
    QString m_publishedFilterFormat;
    QuoSortType m_publishedSortType = QuoSortType::File;
    bool m_publishedInBackground = false;
};

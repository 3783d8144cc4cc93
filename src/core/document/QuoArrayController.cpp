// SPDX-License-Identifier: MIT
#include "core/document/QuoArrayController.h"

#include "core/document/QuoTestPause.h"
#include "core/model/QuoTaskList.h"

#include <QHash>
#include <QSet>

#include <algorithm>

// One arrangement computed on the worker thread: the task pointers as they were when it
// started, the filter and sort type it arranged by, and the engine that holds the result.
struct QuoArrayController::BackgroundJob {
    quint64 generation = 0;
    QList<QuoTaskPtr> snapshot;
    QuoPredicatePtr predicate;
    QuoSortType sortType = QuoSortType::File;
    std::unique_ptr<QuoListViewEngine> engine;
};

QuoArrayController::QuoArrayController(QObject *parent)
    : QObject(parent), m_engine(std::make_unique<QuoListViewEngine>())
{
    setTaskList(nullptr);
}

QuoArrayController::~QuoArrayController()
{
    // The worker reads only its own snapshot; its result, posted to this object, is dropped
    // with it.
    if (m_worker.joinable())
        m_worker.join();
}

void QuoArrayController::setTaskList(QuoTaskList *list)
{
    for (const QMetaObject::Connection &c : std::as_const(m_listConnections))
        disconnect(c);
    if (!list) {
        if (!m_ownList)
            m_ownList = std::make_unique<QuoTaskList>();
        list = m_ownList.get();
    }
    m_list = list;
    m_listConnections = {
        connect(list, &QuoTaskList::changeRecorded, this, &QuoArrayController::onChangeRecorded),
        connect(list, &QuoTaskList::changed, this, [this] {
            emit contentChanged();
            announce();
            if (m_finishedJob && !m_list->inBatch())
                adoptBackgroundResult();
        }),
    };
    // The engine starts afresh on the new list.
    m_backgroundPending = false;
    ++m_generation;
    m_finishedJob.reset();
    m_sinceSnapshot.clear();
    m_engine = std::make_unique<QuoListViewEngine>();
    m_engine->apply(QuoTaskListBatch{{{QuoTaskListChange::Kind::Reset, 0, list->size(), {}}}});
    m_resetPending = true;
    emit contentChanged();
    arrange();
}

const QList<QuoTaskPtr> &QuoArrayController::content() const
{
    return m_list->tasks();
}

void QuoArrayController::setContent(const QList<QuoTaskPtr> &tasks)
{
    // The reset reaches onChangeRecorded, which rearranges.
    m_list->reset(tasks);
}

qsizetype QuoArrayController::rowOf(const QuoTask *task)
{
    // A few look-ups walk the rows; after that, one index of all rows serves the rest of the
    // batch (a command on many selected tasks replaces each of them).
    if (!m_rowIndexValid && ++m_rowLookups > 4) {
        m_rowIndex.clear();
        m_rowIndex.reserve(m_arranged.size());
        for (qsizetype i = 0; i < m_arranged.size(); ++i)
            m_rowIndex.insert(m_arranged.at(i).get(), i);
        m_rowIndexValid = true;
    }
    if (m_rowIndexValid)
        return m_rowIndex.value(task, -1);
    for (qsizetype i = 0; i < m_arranged.size(); ++i) {
        if (m_arranged.at(i).get() == task)
            return i;
    }
    return -1;
}

void QuoArrayController::onChangeRecorded(const QuoTaskListChange &change)
{
    // Each change is patched into the arranged objects at once, without filtering or sorting,
    // so that they and the selection stay good while a command is half done; what left and
    // came is remembered for telling the rows apart when the arrangement is announced.
    using Kind = QuoTaskListChange::Kind;
    // The engine's stages follow each change as it is made, so that an arrangement in the
    // middle of a batch sees the list as it is.
    // In the background mode the worker's engine follows them later, from the record.
    if (m_backgroundPending)
        m_sinceSnapshot.append(change);
    else
        m_engine->apply(QuoTaskListBatch{{change}});
    m_arrangedByEngine = false;
    m_announcePending = true;
    if (change.kind == Kind::Reset) {
        m_resetPending = true;
        m_left.clear();
        m_came.clear();
        m_replacedOf.clear();
        m_keepAlive.clear();
        if (m_backgroundThreshold > 0 && change.count >= m_backgroundThreshold) {
            beginBackgroundArrangement();
        } else if (m_backgroundPending) {
            // A short list again: arranged at once, by an engine that starts afresh on it.
            m_backgroundPending = false;
            ++m_generation;
            m_finishedJob.reset();
            m_sinceSnapshot.clear();
            m_engine = std::make_unique<QuoListViewEngine>();
            m_engine->apply(QuoTaskListBatch{{{Kind::Reset, 0, m_list->size(), {}}}});
        }
        arrange();
        return;
    }
    for (const QuoTaskPtr &t : change.before) {
        m_left.insert(t.get());
        m_keepAlive.append(t);
    }
    switch (change.kind) {
    case Kind::Inserted: {
        // Added tasks go to the end and become the whole selection.
        QList<qsizetype> selection;
        for (qsizetype k = 0; k < change.count; ++k) {
            const QuoTaskPtr &t = m_list->at(change.first + k);
            m_came.insert(t.get());
            selection.append(m_arranged.size());
            if (m_rowIndexValid)
                m_rowIndex.insert(t.get(), m_arranged.size());
            m_arranged.append(t);
        }
        m_selection = selection;
        m_selectionAnnouncePending = true;
        break;
    }
    case Kind::Removed: {
        QSet<const QuoTask *> gone;
        for (const QuoTaskPtr &t : change.before)
            gone.insert(t.get());
        const QList<QuoTaskPtr> selected = selectedObjects();
        const qsizetype rows = m_arranged.size();
        m_rowIndexValid = false;
        m_arranged.removeIf([&gone](const QuoTaskPtr &t) { return gone.contains(t.get()); });
        if (m_arranged.size() != rows || !m_selection.isEmpty()) {
            QSet<const QuoTask *> kept;
            for (const QuoTaskPtr &t : selected) {
                if (!gone.contains(t.get()))
                    kept.insert(t.get());
            }
            selectIdentities(kept);
            m_selectionAnnouncePending = true;
        }
        break;
    }
    case Kind::Changed:
        // The replacing task takes the replaced one's row; a selected row stays selected.
        for (qsizetype k = 0; k < change.count && k < change.before.size(); ++k) {
            const QuoTaskPtr &now = m_list->at(change.first + k);
            const QuoTask *was = change.before.at(k).get();
            m_came.insert(now.get());
            // A task replaced twice maps to the first one, which the listeners know.
            m_replacedOf.insert(now.get(), m_replacedOf.value(was, was));
            const qsizetype row = rowOf(was);
            if (row < 0)
                continue;
            m_arranged[row] = now;
            if (m_rowIndexValid) {
                m_rowIndex.remove(was);
                m_rowIndex.insert(now.get(), row);
            }
            if (std::binary_search(m_selection.cbegin(), m_selection.cend(), row))
                m_selectionAnnouncePending = true;
        }
        break;
    case Kind::Reset:
        break;
    }
    if (!m_list->inBatch())
        announce();
}

void QuoArrayController::selectIdentities(const QSet<const QuoTask *> &wanted)
{
    QList<qsizetype> indexes;
    if (!wanted.isEmpty()) {
        for (qsizetype i = 0; i < m_arranged.size(); ++i) {
            if (wanted.contains(m_arranged.at(i).get()))
                indexes.append(i);
        }
    }
    if (indexes != m_selection) {
        m_selection = std::move(indexes);
        m_selectionAnnouncePending = true;
    }
}

void QuoArrayController::publish()
{
    if (m_announcePending || m_selectionAnnouncePending)
        announce();
    // A result that came while a batch without changes was open.
    if (m_finishedJob && !m_list->inBatch())
        adoptBackgroundResult();
}

void QuoArrayController::announce()
{
    if (m_list->inBatch())
        return;
    if (m_announcePending) {
        const QuoArrangedChange change = changeSincePublished();
        m_published = m_arranged;
        m_publishedFilter = m_filter.get();
        m_publishedFilterRef = m_filter;
        m_publishedFilterFormat = m_filter ? m_filter->canonicalText() : QString();
        m_publishedSortType = m_sortType;
        m_publishedInBackground = m_backgroundPending;
        m_left.clear();
        m_came.clear();
        m_replacedOf.clear();
        m_keepAlive.clear();
        m_resetPending = false;
        m_announcePending = false;
        m_rowLookups = 0;
        emit arrangedObjectsChanged(change);
    }
    if (m_selectionAnnouncePending) {
        m_selectionAnnouncePending = false;
        emit selectionChanged();
    }
}

QuoArrangedChange QuoArrayController::changeSincePublished() const
{
    QuoArrangedChange change;
    const bool sameFilter = m_publishedFilter == m_filter.get()
        || (m_filter ? m_filter->canonicalText() : QString()) == m_publishedFilterFormat;
    // While both are the file order of the background mode, the filter and order they are
    // waiting for do not show.
    const bool bothInFileOrder = m_publishedInBackground && m_backgroundPending;
    if (m_resetPending || m_publishedInBackground != m_backgroundPending
        || (!bothInFileOrder && (!sameFilter || m_publishedSortType != m_sortType))) {
        change.reset = true;
        return change;
    }
    // One walk over both arrangements: a task that nothing touched keeps its place relative to
    // the others (same filter, same order), so only touched tasks can leave, come or change.
    const QList<QuoTaskPtr> &before = m_published;
    const QList<QuoTaskPtr> &after = m_arranged;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < before.size() && j < after.size()) {
        const QuoTask *o = before.at(i).get();
        const QuoTask *n = after.at(j).get();
        if (o == n) {
            ++i;
            ++j;
        } else if (m_replacedOf.value(n) == o) {
            change.changed.append(j);
            ++i;
            ++j;
        } else if (m_left.contains(o)) {
            change.removed.append(i++);
        } else if (m_came.contains(n)) {
            change.inserted.append(j++);
        } else {
            // A task nothing touched moved (the day changed under a date filter, say).
            return changeByHashing();
        }
    }
    for (; i < before.size(); ++i) {
        if (!m_left.contains(before.at(i).get()))
            return changeByHashing();
        change.removed.append(i);
    }
    for (; j < after.size(); ++j) {
        if (!m_came.contains(after.at(j).get()))
            return changeByHashing();
        change.inserted.append(j);
    }
    return change;
}

QuoArrangedChange QuoArrayController::changeByHashing() const
{
    QuoArrangedChange change;
    const QList<QuoTaskPtr> &before = m_published;
    const QList<QuoTaskPtr> &after = m_arranged;
    // Each row of the new arrangement by the task the listeners knew in its place.
    QHash<const QuoTask *, qsizetype> newRow;
    newRow.reserve(after.size());
    for (qsizetype j = 0; j < after.size(); ++j) {
        const QuoTask *n = after.at(j).get();
        newRow.insert(m_replacedOf.value(n, n), j);
    }
    QSet<qsizetype> stayed;
    qsizetype lastRow = -1;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto it = newRow.constFind(before.at(i).get());
        if (it == newRow.cend()) {
            change.removed.append(i);
            continue;
        }
        stayed.insert(*it);
        if (*it < lastRow)
            change.reordered = true;
        lastRow = *it;
        if (after.at(*it).get() != before.at(i).get())
            change.changed.append(*it);
    }
    for (qsizetype j = 0; j < after.size(); ++j) {
        if (!stayed.contains(j))
            change.inserted.append(j);
    }
    std::sort(change.changed.begin(), change.changed.end());
    return change;
}

QList<QuoTaskPtr> QuoArrayController::selectedObjects() const
{
    QList<QuoTaskPtr> out;
    out.reserve(m_selection.size());
    for (const qsizetype i : m_selection)
        out.append(m_arranged.at(i));
    return out;
}

bool QuoArrayController::setSelectionInternal(QList<qsizetype> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                                 [this](qsizetype i) { return i < 0 || i >= m_arranged.size(); }),
                  indexes.end());
    if (indexes == m_selection)
        return false;
    m_selection = std::move(indexes);
    m_selectionAnnouncePending = true;
    announce();
    return true;
}

bool QuoArrayController::setSelectionIndexes(const QList<qsizetype> &indexes)
{
    return setSelectionInternal(indexes);
}

bool QuoArrayController::setSelectedObjects(const QList<QuoTaskPtr> &tasks)
{
    QSet<const QuoTask *> wanted;
    for (const QuoTaskPtr &t : tasks)
        wanted.insert(t.get());
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < m_arranged.size(); ++i) {
        if (wanted.contains(m_arranged.at(i).get()))
            indexes.append(i);
    }
    return setSelectionInternal(indexes);
}

void QuoArrayController::addObject(const QuoTaskPtr &task)
{
    addObjects({task});
}

void QuoArrayController::addObjects(const QList<QuoTaskPtr> &tasks)
{
    QList<QuoTaskPtr> added;
    for (const QuoTaskPtr &t : tasks) {
        if (t)
            added.append(t);
    }
    m_list->insert(m_list->size(), added);
}

void QuoArrayController::removeIdentities(const QSet<const QuoTask *> &gone)
{
    if (gone.isEmpty())
        return;
    QuoTaskListBatchScope batch(*m_list);
    for (qsizetype i = m_list->size() - 1; i >= 0; --i) {
        if (gone.contains(m_list->at(i).get()))
            m_list->remove(i, 1);
    }
}

void QuoArrayController::removeObject(const QuoTask &equalTo)
{
    removeObjects({equalTo});
}

void QuoArrayController::removeObjects(const QList<QuoTask> &equalTo)
{
    if (equalTo.isEmpty())
        return;
    QHash<quint64, QList<const QuoTask *>> byId;
    for (const QuoTask &t : equalTo)
        byId[t.taskId()].append(&t);
    QSet<const QuoTask *> gone;
    for (const QuoTaskPtr &t : content()) {
        if (!t)
            continue;
        const auto it = byId.constFind(t->taskId());
        if (it == byId.cend())
            continue;
        for (const QuoTask *candidate : *it) {
            if (*candidate == *t) {
                gone.insert(t.get());
                break;
            }
        }
    }
    removeIdentities(gone);
}

void QuoArrayController::removeObjectsAtArrangedObjectIndexes(const QList<qsizetype> &indexes)
{
    QSet<const QuoTask *> gone;
    for (const qsizetype i : indexes) {
        if (i >= 0 && i < m_arranged.size())
            gone.insert(m_arranged.at(i).get());
    }
    removeIdentities(gone);
}

void QuoArrayController::arrange()
{
    const QList<QuoTaskPtr> selected = selectedObjects();
    if (m_backgroundPending) {
        // Until the worker's result is adopted: every task, in file order, uncounted.
        m_arranged = m_list->tasks();
        m_arrangedByEngine = false;
    } else {
        m_engine->setPredicate(m_filter);
        m_engine->setSortType(m_sortType);
        // The rows announced are told apart from the ones published (changeSincePublished),
        // which covers the changes patched in since and several arrangements within one batch.
        m_engine->arrange(*m_list);
        m_arranged = m_engine->arrangedTasks();
        m_arrangedByEngine = true;
    }
    m_rowIndexValid = false;

    // The selection keeps its tasks (the arranged objects were patched, so a replaced task's
    // row already held the task that replaced it).
    QSet<const QuoTask *> wanted;
    for (const QuoTaskPtr &t : selected)
        wanted.insert(t.get());
    QList<qsizetype> indexes;
    if (!wanted.isEmpty()) {
        for (qsizetype i = 0; i < m_arranged.size(); ++i) {
            if (wanted.contains(m_arranged.at(i).get()))
                indexes.append(i);
        }
    }
    // Indexes may stay equal while the objects behind them moved: always announce.
    const bool selectionMatters = !selected.isEmpty() || !indexes.isEmpty();
    m_selection = indexes;
    m_announcePending = true;
    m_selectionAnnouncePending = m_selectionAnnouncePending || selectionMatters;
    if (!m_list->inBatch())
        announce();
}

void QuoArrayController::rearrangeObjects()
{
    arrange();
}

namespace {

bool samePredicate(const QuoPredicatePtr &a, const QuoPredicatePtr &b)
{
    return a == b || (a && b && a->isEqual(*b));
}

} // namespace

void QuoArrayController::setFilterPredicate(std::shared_ptr<const QuoPredicate> predicate)
{
    setFilterPredicateAndSortType(std::move(predicate), m_sortType);
}

void QuoArrayController::setSortType(QuoSortType sortType)
{
    setFilterPredicateAndSortType(m_filter, sortType);
}

void QuoArrayController::setFilterPredicateAndSortType(std::shared_ptr<const QuoPredicate> predicate,
                                                       QuoSortType sortType)
{
    const QuoSortType ordering = QuoSortTypes::ordering(sortType);
    if (m_backgroundPending && (!samePredicate(predicate, m_filter) || ordering != m_sortType)) {
        m_filter = std::move(predicate);
        m_sortType = ordering;
        backgroundConfigurationChanged();
    } else {
        m_filter = std::move(predicate);
        m_sortType = ordering;
    }
    arrange();
}

// ----- Background arrangement -------------------------------------------------------------

void QuoArrayController::setBackgroundArrangementThreshold(qsizetype tasks)
{
    m_backgroundThreshold = tasks;
}

void QuoArrayController::beginBackgroundArrangement()
{
    m_backgroundPending = true;
    backgroundConfigurationChanged();
}

void QuoArrayController::backgroundConfigurationChanged()
{
    ++m_generation;
    m_finishedJob.reset();
    // Started from the event loop, so that the filter and sort type set right after a read
    // (by the window that opens on it) are the ones arranged by.
    if (m_jobRunning || m_jobStartScheduled)
        return;
    m_jobStartScheduled = true;
    QMetaObject::invokeMethod(this, &QuoArrayController::startBackgroundJob, Qt::QueuedConnection);
}

void QuoArrayController::startBackgroundJob()
{
    m_jobStartScheduled = false;
    if (!m_backgroundPending || m_jobRunning)
        return;
    if (m_worker.joinable())
        m_worker.join();   // the last one has posted its result and ends
    auto job = std::make_shared<BackgroundJob>();
    job->generation = m_generation;
    job->snapshot = m_list->tasks();   // shares the pointers; the list detaches when it changes
    job->predicate = m_filter;
    job->sortType = m_sortType;
    job->engine = std::make_unique<QuoListViewEngine>();
    m_sinceSnapshot.clear();
    m_jobRunning = true;
    m_worker = std::thread([this, job] {
        QuoTestPause::at("BACKGROUND_ARRANGEMENT");
        {
            QuoTaskList list;
            list.reset(job->snapshot);
            QuoListViewEngine &engine = *job->engine;
            engine.apply(QuoTaskListBatch{{{QuoTaskListChange::Kind::Reset, 0, list.size(), {}}}});
            engine.setPredicate(job->predicate);
            engine.setSortType(job->sortType);
            engine.arrange(list);
        }
        // The controller is alive until this thread ends (its destructor joins it); a call
        // still queued when it is deleted is dropped with it.
        QMetaObject::invokeMethod(this, [this, job] { backgroundJobFinished(job); }, Qt::QueuedConnection);
    });
}

void QuoArrayController::backgroundJobFinished(const std::shared_ptr<BackgroundJob> &job)
{
    m_jobRunning = false;
    if (!m_backgroundPending)
        return;
    if (job->generation != m_generation) {
        // The list was read again, or another filter or order asked for meanwhile.
        startBackgroundJob();
        return;
    }
    m_finishedJob = job;
    if (!m_list->inBatch())
        adoptBackgroundResult();
}

void QuoArrayController::adoptBackgroundResult()
{
    const std::shared_ptr<BackgroundJob> job = std::move(m_finishedJob);
    m_finishedJob.reset();
    if (!job || !m_backgroundPending || job->generation != m_generation)
        return;
    // Re-based on what the list did since the snapshot; the stages then work out only the
    // slots those changes touched.
    std::unique_ptr<QuoListViewEngine> engine = std::move(job->engine);
    for (const QuoTaskListChange &change : std::as_const(m_sinceSnapshot))
        engine->apply(QuoTaskListBatch{{change}});
    m_sinceSnapshot.clear();
    m_engine = std::move(engine);
    m_backgroundPending = false;
    m_resetPending = true;   // another set of rows in another order: the listeners start afresh
    m_announcePending = true;
    arrange();
    emit backgroundArrangementFinished();
}

const QuoTasklistMetadata *QuoArrayController::contentMetadata() const
{
    return m_arrangedByEngine ? &m_engine->allMetadata() : nullptr;
}

const QuoTasklistMetadata *QuoArrayController::arrangedObjectsMetadata() const
{
    return m_arrangedByEngine ? &m_engine->shownMetadata() : nullptr;
}

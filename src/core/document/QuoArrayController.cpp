// SPDX-License-Identifier: MIT
#include "core/document/QuoArrayController.h"

#include "core/document/QuoFreedMemory.h"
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
    makeArranged();
    for (const QMetaObject::Connection &c : std::as_const(m_listConnections))
        disconnect(c);
    if (!list) {
        if (!m_ownList)
            m_ownList = std::make_unique<QuoTaskList>();
        list = m_ownList.get();
    }
    m_list = list;
    m_listConnections = {
        connect(list, &QuoTaskList::aboutToMoveSlots, this, [this] { makeArranged(); }),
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
    makeArranged();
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

void QuoArrayController::dropRowIndex()
{
    // Made again when it is next needed: until then it would only hold some 40 bytes a row.
    m_rowIndex = QHash<const QuoTask *, qsizetype>();
    m_rowIndexValid = false;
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
    if (m_backgroundPending) {
        m_sinceSnapshot.append(change);
    } else if (change.kind == QuoTaskListChange::Kind::Reset && m_backgroundThreshold > 0
               && change.count >= m_backgroundThreshold) {
        // The worker's engine arranges this list and takes this one's place: this one would
        // only hold tens of megabytes of state per slot meanwhile.
        m_engine = std::make_unique<QuoListViewEngine>();
        m_engine->setRowPatching(m_rowPatching);
    } else {
        m_engine->apply(QuoTaskListBatch{{change}});
    }
    m_arrangedByEngine = false;
    m_announcePending = true;
    // The rows of replaced tasks tell the change only while nothing else happened since the
    // announcement (and no arrangement came before them).
    if (change.kind == Kind::Reset) {
        // Announced as a reset: the published rows are needed no more.
        m_fastPublish = false;
        m_publishedLost = !m_publishedKnown;
    } else if (m_fastPublish
        && (change.kind != Kind::Changed || m_arrangedSincePublish
            || m_replacedSincePublish.size() + size_t(std::max<qsizetype>(0, change.count)) > 64))
        dropFastPublish();
    if (change.kind == Kind::Inserted || change.kind == Kind::Removed)
        m_rowsMatchEngine = false;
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
        Q_ASSERT(!m_arrangedLazy);   // made when the list said slots are about to move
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
        dropRowIndex();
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
            // The rows are the engine's: its row of the slot (the slots did not move).
            qsizetype row = -2;
            if (m_arrangedLazy) {
                // The rows are the engine's, and the slot's row shows the new task already.
                row = qsizetype(m_engine->rowOfSlot(change.first + k));
                if (m_fastPublish)
                    m_replacedSincePublish.push_back({row, change.before.at(k), change.first + k});
                if (row >= 0 && std::binary_search(m_selection.cbegin(), m_selection.cend(), row))
                    m_selectionAnnouncePending = true;
                continue;
            }
            if (m_rowsMatchEngine && m_rowPatching && !m_backgroundPending) {
                row = qsizetype(m_engine->rowOfSlot(change.first + k));
                if (row >= m_arranged.size() || (row >= 0 && m_arranged.at(row).get() != was))
                    row = -2;
            }
            if (row == -2)
                row = rowOf(was);
            if (m_fastPublish)
                m_replacedSincePublish.push_back({row, change.before.at(k), change.first + k});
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
        const qsizetype rows = arrangedObjectCount();
        for (qsizetype i = 0; i < rows; ++i) {
            if (wanted.contains(arrangedTaskAt(i)))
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
        // What is shown now is what the listeners know; it is copied only when a later change
        // needs it. Rows patched in without an arrangement may be out of place: the next
        // change is then told against a copy of them.
        m_published.clear();
        m_publishedKnown = false;
        m_publishedLost = false;
        m_publishedSize = arrangedObjectCount();
        m_fastPublish = m_rowPatching && m_arrangedByEngine;
        m_arrangedSincePublish = false;
        m_replacedSincePublish.clear();
        m_arrangementUndo = ArrangementUndo();
        if (!m_fastPublish) {
            m_published = arrangedList();
            m_publishedKnown = true;
        }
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

bool QuoArrayController::publishedViewIsCurrent() const
{
    const bool sameFilter = m_publishedFilter == m_filter.get()
        || (m_filter ? m_filter->canonicalText() : QString()) == m_publishedFilterFormat;
    // While both are the file order of the background mode, the filter and order they are
    // waiting for do not show.
    const bool bothInFileOrder = m_publishedInBackground && m_backgroundPending;
    return !m_resetPending && m_publishedInBackground == m_backgroundPending
        && (bothInFileOrder || (sameFilter && m_publishedSortType == m_sortType));
}

bool QuoArrayController::makePublished()
{
    // The published rows again, from those shown now: the one arrangement since undone, then
    // the replaced tasks put back into their rows (the first one of a row last).
    if (m_publishedKnown || m_publishedLost)
        return m_publishedKnown;
    QList<QuoTaskPtr> published = arrangedList();
    if (m_arrangedSincePublish) {
        const ArrangementUndo &u = m_arrangementUndo;
        for (qsizetype k = 0; k < u.change.changed.size(); ++k)
            published[u.change.changed[k]] = u.changed[k];
        for (qsizetype k = u.change.inserted.size(); k-- > 0;)
            published.removeAt(u.change.inserted[k]);
        for (qsizetype k = 0; k < u.change.removed.size(); ++k)
            published.insert(u.change.removed[k], u.removed[k]);
    }
    for (auto it = m_replacedSincePublish.rbegin(); it != m_replacedSincePublish.rend(); ++it) {
        if (it->row >= 0 && it->row < published.size())
            published[it->row] = it->was;
    }
    m_published = std::move(published);
    m_publishedKnown = true;
    return true;
}

void QuoArrayController::dropFastPublish()
{
    // Made while the rows still are as the bookkeeping describes them; a change of the view
    // since is announced as a reset anyway and needs none.
    if (publishedViewIsCurrent())
        makePublished();
    else if (!m_publishedKnown)
        m_publishedLost = true;
    m_fastPublish = false;
}

bool QuoArrayController::changeOfFewReplaced(QuoArrangedChange &change)
{
    // The walk of changeSincePublished() over both arrangements, taken only where they can
    // differ: the untouched tasks are the same ones in the same order on both sides, so the
    // walk moves over them in step and stops only at the rows of replaced tasks.
    struct Row {
        qsizetype row;
        const QuoTask *task;
    };
    auto byRow = [](const Row &a, const Row &b) { return a.row < b.row; };
    std::vector<Row> before;   // the published rows of the replaced tasks (the first of a row)
    std::vector<Row> after;    // the rows shown now of the tasks that came
    for (const Replaced &r : m_replacedSincePublish) {
        if (r.row < 0)
            continue;
        if (std::none_of(before.begin(), before.end(), [&r](const Row &b) { return b.row == r.row; }))
            before.push_back({r.row, r.was.get()});
    }
    std::vector<qsizetype> touchedSlots;
    for (const Replaced &r : m_replacedSincePublish)
        touchedSlots.push_back(r.slot);
    std::sort(touchedSlots.begin(), touchedSlots.end());
    touchedSlots.erase(std::unique(touchedSlots.begin(), touchedSlots.end()), touchedSlots.end());
    for (const qsizetype slot : touchedSlots) {
        if (slot < 0 || slot >= m_list->size())
            return false;
        const QuoTask *now = m_list->at(slot).get();
        qsizetype row = -1;
        if (m_arrangedSincePublish) {
            row = qsizetype(m_engine->rowOfSlot(slot));
        } else {
            for (const Replaced &r : m_replacedSincePublish) {
                if (r.slot == slot)
                    row = r.row;
            }
        }
        if (row < 0)
            continue;
        if (row >= arrangedObjectCount() || arrangedTaskAt(row) != now || !m_came.contains(now))
            return false;
        after.push_back({row, now});
    }
    std::sort(before.begin(), before.end(), byRow);
    std::sort(after.begin(), after.end(), byRow);
    const qsizetype beforeCount = m_publishedSize;
    const qsizetype afterCount = arrangedObjectCount();
    qsizetype i = 0, j = 0;
    size_t a = 0, b = 0;
    while (i < beforeCount && j < afterCount) {
        const qsizetype ni = a < before.size() ? before[a].row : beforeCount;
        const qsizetype nj = b < after.size() ? after[b].row : afterCount;
        const qsizetype step = std::min(ni - i, nj - j);
        if (step < 0)
            return false;
        i += step;
        j += step;
        if (i >= beforeCount || j >= afterCount)
            break;
        const QuoTask *o = i == ni ? before[a].task : nullptr;   // null: untouched
        const QuoTask *n = j == nj ? after[b].task : nullptr;
        if (o && n && o == n) {
            ++i, ++j, ++a, ++b;
        } else if (o && n && m_replacedOf.value(n) == o) {
            change.changed.append(j);
            ++i, ++j, ++a, ++b;
        } else if (o) {
            change.removed.append(i++);
            ++a;
        } else {
            change.inserted.append(j++);
            ++b;
        }
    }
    for (; i < beforeCount; ++i) {
        if (a >= before.size() || before[a].row != i)
            return false;   // an untouched row left: not a few replaces after all
        change.removed.append(i);
        ++a;
    }
    for (; j < afterCount; ++j) {
        if (b >= after.size() || after[b].row != j)
            return false;
        change.inserted.append(j);
        ++b;
    }
    return true;
}

QuoArrangedChange QuoArrayController::changeSincePublished()
{
    QuoArrangedChange change;
    if (!publishedViewIsCurrent()) {
        change.reset = true;
        return change;
    }
    if (m_fastPublish) {
        if (changeOfFewReplaced(change))
            return change;
        change = QuoArrangedChange();
        dropFastPublish();
    }
    if (!makePublished()) {
        change.reset = true;
        return change;
    }
    // One walk over both arrangements: a task that nothing touched keeps its place relative to
    // the others (same filter, same order), so only touched tasks can leave, come or change.
    const QList<QuoTaskPtr> &before = m_published;
    const QList<QuoTaskPtr> &after = arrangedList();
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
    const QList<QuoTaskPtr> &after = arrangedList();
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
        out.append(arrangedObjectAt(i));
    return out;
}

bool QuoArrayController::setSelectionInternal(QList<qsizetype> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                                 [rows = arrangedObjectCount()](qsizetype i) { return i < 0 || i >= rows; }),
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
    const qsizetype rows = arrangedObjectCount();
    for (qsizetype i = 0; i < rows; ++i) {
        if (wanted.contains(arrangedTaskAt(i)))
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
        if (i >= 0 && i < arrangedObjectCount())
            gone.insert(arrangedTaskAt(i));
    }
    removeIdentities(gone);
}

void QuoArrayController::rebuildArranged()
{
    // The rows are the engine's from now on; the list of them is made when it is needed.
    QuoListViewEngine::freeTasks(std::move(m_arranged));
    m_arranged = QList<QuoTaskPtr>();
    m_arrangedLazy = true;
}

void QuoArrayController::makeArranged() const
{
    if (!m_arrangedLazy)
        return;
    m_arrangedLazy = false;
    // A list of its own (sharing none with the engine), so that patching it never copies it.
    m_arranged = m_engine->takeArrangedTasks();
}

const QList<QuoTaskPtr> &QuoArrayController::arrangedList() const
{
    makeArranged();
    return m_arranged;
}

qsizetype QuoArrayController::arrangedObjectCount() const
{
    return m_arrangedLazy ? qsizetype(m_engine->arrangedSlots().size()) : m_arranged.size();
}

const QuoTaskPtr *QuoArrayController::arrangedEntry(qsizetype row) const
{
    if (!m_arrangedLazy)
        return row >= 0 && row < m_arranged.size() ? &m_arranged.at(row) : nullptr;
    const std::vector<quint32> &rows = m_engine->arrangedSlots();
    if (row < 0 || size_t(row) >= rows.size() || rows[size_t(row)] >= quint64(m_list->size()))
        return nullptr;
    return &m_list->at(qsizetype(rows[size_t(row)]));
}

const QuoTask *QuoArrayController::arrangedTaskAt(qsizetype row) const
{
    const QuoTaskPtr *entry = arrangedEntry(row);
    return entry ? entry->get() : nullptr;
}

QuoTaskPtr QuoArrayController::arrangedObjectAt(qsizetype row) const
{
    const QuoTaskPtr *entry = arrangedEntry(row);
    return entry ? *entry : QuoTaskPtr();
}

void QuoArrayController::patchArranged(const QuoArrangedChange &change, bool keepUndo)
{
    // The rows hold the engine's last arrangement (replaced tasks in their rows), so its
    // change turns them into the new one.
    Q_ASSERT(!m_arrangedLazy);
    const std::vector<quint32> &rowSlots = m_engine->arrangedSlots();
    if (keepUndo) {
        m_arrangementUndo.change = change;
        m_arrangementUndo.removed.clear();
        m_arrangementUndo.changed.clear();
        for (const qsizetype r : change.removed)
            m_arrangementUndo.removed.append(m_arranged.at(r));
    }
    for (qsizetype k = change.removed.size(); k-- > 0;)
        m_arranged.removeAt(change.removed[k]);
    for (const qsizetype j : change.inserted)
        m_arranged.insert(j, m_list->at(qsizetype(rowSlots[size_t(j)])));
    for (const qsizetype j : change.changed) {
        if (keepUndo)
            m_arrangementUndo.changed.append(m_arranged.at(j));
        m_arranged[j] = m_list->at(qsizetype(rowSlots[size_t(j)]));
    }
}

bool QuoArrayController::reselect(const QList<qsizetype> &rows, const QList<QuoTaskPtr> &tasks,
                                  const QuoArrangedChange &change, QList<qsizetype> &indexes) const
{
    // Each selected row followed through the change: a row that stayed moves by the rows
    // removed before it and inserted before it; a task that left its row is looked for among
    // the inserted ones.
    if (tasks.size() > 64 || rows.size() != tasks.size())
        return false;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const qsizetype r = rows[k];
        const QuoTask *t = tasks[k].get();
        if (std::binary_search(change.removed.cbegin(), change.removed.cend(), r)) {
            for (const qsizetype j : change.inserted) {
                if (m_arranged.at(j).get() == t)
                    indexes.append(j);
            }
            continue;
        }
        qsizetype to = r - qsizetype(std::lower_bound(change.removed.cbegin(), change.removed.cend(), r) - change.removed.cbegin());
        for (const qsizetype j : change.inserted) {
            if (j > to)
                break;
            ++to;
        }
        if (to < 0 || to >= m_arranged.size() || m_arranged.at(to).get() != t)
            return false;
        indexes.append(to);
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return true;
}

void QuoArrayController::arrange()
{
    const QList<QuoTaskPtr> selected = selectedObjects();
    const QList<qsizetype> selectedRows = m_selection;
    // While the rows are the engine's arrangement as it stands (nothing changed since), the
    // slot of each selected row still holds its task: the new arrangement's row of that slot
    // finds it again without a look at every row.
    std::vector<quint32> selectedSlots;
    bool selectedSlotsKnown = false;
    if (const std::vector<quint32> *rowSlots = arrangedSlots(); rowSlots && !m_backgroundPending) {
        selectedSlotsKnown = true;
        for (const qsizetype row : selectedRows)
            selectedSlots.push_back((*rowSlots)[size_t(row)]);
    }
    QuoArrangedChange change;
    change.reset = true;
    bool patchable = false;
    if (m_backgroundPending) {
        // Until the worker's result is adopted: every task, in file order, uncounted.
        if (m_fastPublish)
            dropFastPublish();
        m_arranged = m_list->tasks();
        m_arrangedLazy = false;
        m_arrangedByEngine = false;
        m_rowsMatchEngine = false;
    } else {
        // The same filter and order arranged again patch the rows of the list as it is: it is
        // made first. Another filter or order makes the rows afresh, and no list is made.
        const QuoPredicatePtr &current = m_engine->predicate();
        const bool sameFilter = current == m_filter || (current && m_filter && current->isEqual(*m_filter));
        if (m_arrangedLazy && sameFilter
            && QuoSortTypes::ordering(m_engine->sortType()) == QuoSortTypes::ordering(m_sortType))
            makeArranged();
        m_engine->setPredicate(m_filter);
        m_engine->setSortType(m_sortType);
        // The rows announced are told apart from the ones published (changeSincePublished),
        // which covers the changes patched in since and several arrangements within one batch.
        change = m_engine->arrange(*m_list);
        const qsizetype edits = change.removed.size() + change.inserted.size();
        patchable = m_rowPatching && m_rowsMatchEngine && !change.reset && !change.reordered
            && edits <= arrangedObjectCount() / 8 + 16;
        if (m_arrangedLazy && !change.reset) {
            // The rows were the engine's, so they already are its new ones; what the listeners
            // were told cannot be made again from them, so the change is told as a reset.
            patchable = false;
            if (m_fastPublish) {
                m_fastPublish = false;
                m_publishedLost = !m_publishedKnown;
            }
        }
        if (m_fastPublish) {
            // One arrangement that moved a few rows can be undone to tell the change; more
            // cannot.
            if (m_arrangedSincePublish ? !change.isEmpty() : (!patchable || !publishedViewIsCurrent()))
                dropFastPublish();
        }
        const bool keepUndo = m_fastPublish && !m_arrangedSincePublish;
        if (patchable)
            patchArranged(change, keepUndo);
        else if (!m_arrangedLazy)
            rebuildArranged();
        m_arrangedSincePublish = true;
        m_rowsMatchEngine = true;
        m_arrangedByEngine = true;
    }
    dropRowIndex();

    // The selection keeps its tasks (the arranged objects were patched, so a replaced task's
    // row already held the task that replaced it).
    QList<qsizetype> indexes;
    if (selectedSlotsKnown && m_arrangedByEngine && !selected.isEmpty()) {
        for (qsizetype k = 0; k < selected.size(); ++k) {
            const qint64 row = m_engine->rowOfSlot(qsizetype(selectedSlots[size_t(k)]));
            if (row >= 0 && arrangedTaskAt(qsizetype(row)) == selected[k].get())
                indexes.append(qsizetype(row));
        }
        std::sort(indexes.begin(), indexes.end());
    } else if (!patchable || !reselect(selectedRows, selected, change, indexes)) {
        indexes.clear();
        QSet<const QuoTask *> wanted;
        for (const QuoTaskPtr &t : selected)
            wanted.insert(t.get());
        if (!wanted.isEmpty()) {
            const qsizetype rows = arrangedObjectCount();
            for (qsizetype i = 0; i < rows; ++i) {
                if (wanted.contains(arrangedTaskAt(i)))
                    indexes.append(i);
            }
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

void QuoArrayController::setRowPatching(bool on)
{
    m_rowPatching = on;
    m_engine->setRowPatching(on);
    if (!on && m_fastPublish)
        dropFastPublish();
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
    job->engine->setRowPatching(m_rowPatching);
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
        // The engine keeps what it needs of the tasks; the snapshot is a copy of its own once
        // the list changed meanwhile, and need not wait for the result to be adopted.
        job->snapshot = QList<QuoTaskPtr>();
        // The sort's and the stages' transient buffers are freed by now: given back here,
        // off the window's thread.
        QuoFreedMemory::release();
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

const std::vector<quint32> *QuoArrayController::arrangedSlots() const
{
    return m_arrangedByEngine && m_engine->arrangedSlots().size() == size_t(arrangedObjectCount())
        ? &m_engine->arrangedSlots()
        : nullptr;
}

const std::vector<quint8> *QuoArrayController::arrangedSlotMarks() const
{
    return arrangedSlots() && m_engine->passingSlots().size() == size_t(m_list->size()) ? &m_engine->passingSlots()
                                                                                        : nullptr;
}

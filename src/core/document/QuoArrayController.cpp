// SPDX-License-Identifier: MIT
#include "core/document/QuoArrayController.h"

#include <QHash>
#include <QSet>

#include <algorithm>

QuoArrayController::QuoArrayController(QObject *parent) : QObject(parent)
{
    connect(&m_taskList, &QuoTaskList::changed, this, [this](const QuoTaskListBatch &batch) { m_engine.apply(batch); });
}

QuoArrayController::~QuoArrayController() = default;

void QuoArrayController::setContent(const QList<QuoTaskPtr> &tasks)
{
    m_content = tasks;
    emit contentChanged();
    rearrangeObjects();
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
    emit selectionChanged();
    return true;
}

bool QuoArrayController::setSelectionIndexes(const QList<qsizetype> &indexes)
{
    return setSelectionInternal(indexes);
}

QList<qsizetype> QuoArrayController::arrangedIndexesOf(const QList<QuoTaskPtr> &tasks) const
{
    QList<qsizetype> indexes;
    if (tasks.isEmpty())
        return indexes;
    QSet<const QuoTask *> wanted;
    for (const QuoTaskPtr &t : tasks)
        wanted.insert(t.get());
    const QList<QuoTaskPtr> &listed = m_taskList.tasks();
    if (!m_diverged && tasks.size() <= 8) {
        // A few tasks: found among the slots by pointer, and their rows are the engine's.
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const QuoTask *t = listed[i].get();
            bool hit = false;
            for (const QuoTaskPtr &w : tasks)
                hit = hit || w.get() == t;
            if (hit) {
                const qint64 row = m_engine.rowOfSlot(i);
                if (row >= 0 && row < m_arranged.size() && m_arranged[row].get() == t)
                    indexes.append(qsizetype(row));
            }
        }
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        return indexes;
    }
    for (qsizetype i = 0; i < m_arranged.size(); ++i) {
        if (wanted.contains(m_arranged.at(i).get()))
            indexes.append(i);
    }
    return indexes;
}

bool QuoArrayController::setSelectedObjects(const QList<QuoTaskPtr> &tasks)
{
    return setSelectionInternal(arrangedIndexesOf(tasks));
}

void QuoArrayController::appendToContent(const QList<QuoTaskPtr> &tasks)
{
    QList<qsizetype> selection;
    QuoArrangedChange change;
    for (const QuoTaskPtr &t : tasks) {
        if (!t)
            continue;
        m_content.append(t);
        selection.append(m_arranged.size());
        change.inserted.append(m_arranged.size());
        m_arranged.append(t);
    }
    m_diverged = true;
    emit contentChanged();
    emit arrangedObjectsChanged(change);
    // The selection changes even when the new indexes happen to equal the old ones.
    m_selection.clear();
    setSelectionInternal(selection);
    if (selection.isEmpty())
        emit selectionChanged();
}

void QuoArrayController::addObject(const QuoTaskPtr &task)
{
    appendToContent({task});
}

void QuoArrayController::addObjects(const QList<QuoTaskPtr> &tasks)
{
    appendToContent(tasks);
}

void QuoArrayController::removeIdentities(const QSet<const QuoTask *> &gone)
{
    if (gone.isEmpty())
        return;
    const QList<QuoTaskPtr> selected = selectedObjects();
    m_content.removeIf([&gone](const QuoTaskPtr &t) { return gone.contains(t.get()); });
    QuoArrangedChange change;
    for (qsizetype i = 0; i < m_arranged.size(); ++i) {
        if (gone.contains(m_arranged.at(i).get()))
            change.removed.append(i);
    }
    m_arranged.removeIf([&gone](const QuoTaskPtr &t) { return gone.contains(t.get()); });
    m_diverged = true;
    emit contentChanged();
    emit arrangedObjectsChanged(change);
    QList<QuoTaskPtr> keep;
    for (const QuoTaskPtr &t : selected) {
        if (!gone.contains(t.get()))
            keep.append(t);
    }
    m_selection = arrangedIndexesOf(keep);
    emit selectionChanged();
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
    for (const QuoTaskPtr &t : std::as_const(m_content)) {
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

void QuoArrayController::syncTaskList()
{
    const QList<QuoTaskPtr> &now = m_content;
    const QList<QuoTaskPtr> &had = m_taskList.tasks();
    const qsizetype n = now.size();
    const qsizetype m = had.size();
    auto remember = [this](qsizetype slot, const QuoTaskPtr &t) {
        m_knownLines[size_t(slot)] = t ? t->rawText() : QString();
        m_knownIds[size_t(slot)] = t ? t->taskId() : 0;
    };
    // A content of other task objects for the most part: a list read afresh.
    qsizetype prefix = 0;
    while (prefix < std::min(n, m) && now[prefix] == had[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < std::min(n, m) - prefix && now[n - 1 - suffix] == had[m - 1 - suffix])
        ++suffix;
    const qsizetype gone = m - prefix - suffix, came = n - prefix - suffix;
    if (m == 0 || gone + came > std::max<qsizetype>(n, m) / 2 + 16) {
        m_taskList.reset(now);
        m_knownLines.assign(size_t(n), QString());
        m_knownIds.assign(size_t(n), 0);
        for (qsizetype i = 0; i < n; ++i)
            remember(i, now[i]);
        return;
    }
    m_taskList.beginBatch();
    // The tasks kept may have been edited in place: their lines are compared with the ones
    // they had (by value).
    auto checkKept = [&](qsizetype slot) {
        const QuoTaskPtr &t = now[slot];
        if (t && (m_knownIds[size_t(slot)] != t->taskId() || m_knownLines[size_t(slot)] != t->rawText()
                  || m_knownLines[size_t(slot)].isNull() != t->rawText().isNull())) {
            m_taskList.replace(slot, t);
            remember(slot, t);
        }
    };
    for (qsizetype i = 0; i < prefix; ++i)
        checkKept(i);
    if (gone > 0) {
        m_taskList.remove(prefix, gone);
        m_knownLines.erase(m_knownLines.begin() + prefix, m_knownLines.begin() + prefix + gone);
        m_knownIds.erase(m_knownIds.begin() + prefix, m_knownIds.begin() + prefix + gone);
    }
    if (came > 0) {
        m_taskList.insert(prefix, now.mid(prefix, came));
        m_knownLines.insert(m_knownLines.begin() + prefix, size_t(came), QString());
        m_knownIds.insert(m_knownIds.begin() + prefix, size_t(came), 0);
        for (qsizetype i = prefix; i < prefix + came; ++i)
            remember(i, now[i]);
    }
    for (qsizetype i = n - suffix; i < n; ++i)
        checkKept(i);
    m_taskList.endBatch();
}

void QuoArrayController::arrange()
{
    const QList<QuoTaskPtr> selected = selectedObjects();
    syncTaskList();
    m_engine.setPredicate(m_filter);
    m_engine.setSortType(m_sortType);
    QuoArrangedChange change = m_engine.arrange(m_taskList);
    if (m_diverged) {
        // The rows shown were not the engine's: the model takes the arrangement anew.
        change = QuoArrangedChange();
        change.reset = true;
        m_diverged = false;
    }
    m_arranged = m_engine.arrangedTasks();
    emit arrangedObjectsChanged(change);

    // Indexes may stay equal while the objects behind them moved: always announce.
    m_selection = arrangedIndexesOf(selected);
    if (!selected.isEmpty() || !m_selection.isEmpty())
        emit selectionChanged();
}

void QuoArrayController::rearrangeObjects()
{
    arrange();
}

void QuoArrayController::setFilterPredicate(std::shared_ptr<const QuoPredicate> predicate)
{
    m_filter = std::move(predicate);
    arrange();
}

void QuoArrayController::setSortType(QuoSortType sortType)
{
    m_sortType = QuoSortTypes::ordering(sortType);
    arrange();
}

void QuoArrayController::setFilterPredicateAndSortType(std::shared_ptr<const QuoPredicate> predicate,
                                                       QuoSortType sortType)
{
    m_filter = std::move(predicate);
    m_sortType = QuoSortTypes::ordering(sortType);
    arrange();
}

const QuoTasklistMetadata *QuoArrayController::contentMetadata() const
{
    return m_diverged ? nullptr : &m_engine.allMetadata();
}

const QuoTasklistMetadata *QuoArrayController::arrangedObjectsMetadata() const
{
    return m_diverged ? nullptr : &m_engine.shownMetadata();
}

// SPDX-License-Identifier: MIT
#include "core/document/QuoArrayController.h"

#include <QHash>
#include <QSet>

#include <algorithm>

QuoArrayController::QuoArrayController(QObject *parent) : QObject(parent) {}

QuoArrayController::~QuoArrayController() = default;

void QuoArrayController::setContent(const QList<QuoTaskPtr> &tasks)
{
    m_content = tasks;
    m_contentTextsKnown = false;
    m_arrangedMetadataValid = false;
    m_trackValid = false;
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

void QuoArrayController::appendToContent(const QList<QuoTaskPtr> &tasks)
{
    QList<qsizetype> selection;
    for (const QuoTaskPtr &t : tasks) {
        if (!t)
            continue;
        m_content.append(t);
        selection.append(m_arranged.size());
        m_arranged.append(t);
    }
    m_contentTextsKnown = false;
    m_arrangedMetadataValid = false;
    m_trackValid = false;
    emit contentChanged();
    emit arrangedObjectsChanged();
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
    m_contentTextsKnown = false;
    m_arrangedMetadataValid = false;
    m_trackValid = false;
    m_arranged.removeIf([&gone](const QuoTaskPtr &t) { return gone.contains(t.get()); });
    emit contentChanged();
    emit arrangedObjectsChanged();
    QList<QuoTaskPtr> keep;
    for (const QuoTaskPtr &t : selected) {
        if (!gone.contains(t.get()))
            keep.append(t);
    }
    m_selection.clear();
    QSet<const QuoTask *> wanted;
    for (const QuoTaskPtr &t : keep)
        wanted.insert(t.get());
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < m_arranged.size(); ++i) {
        if (wanted.contains(m_arranged.at(i).get()))
            indexes.append(i);
    }
    m_selection = indexes;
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

void QuoArrayController::arrange()
{
    const QList<QuoTaskPtr> selected = selectedObjects();
    m_contentTextsKnown = false;
    m_arrangedMetadataValid = false;
    QList<QuoTaskPtr> previous = std::move(m_arranged);
    m_arranged = m_sorter.filterAndSort(m_content, m_filter, m_sortType, &previous);
    m_contentTextsKnown = m_sorter.lastLines() != nullptr;
    // The sorter has just compared every line with the one it kept: the word cache forgets
    // the positions whose line changed, or all of them when the content is another list.
    if (m_sorter.lastCallKeptPositions()) {
        for (const qsizetype i : m_sorter.lastChangedPositions())
            m_wordCache.forget(i);
    } else {
        m_wordCache.distrust();
    }
    if (m_countsArranged) {
        if (!m_arrangedMetadata)
            m_arrangedMetadata = std::make_shared<QuoTasklistMetadata>();
        QuoTasklistMetadata *meta = m_arrangedMetadata.get();
        const bool sameContent = m_trackContent.size() == m_content.size()
            && (m_trackContent.constData() == m_content.constData() || m_trackContent == m_content);
        const bool incremental = m_trackValid && sameContent && m_trackFilter == m_filter.get()
            && m_trackSortType == m_sortType;
        if (!incremental || !updateArrangedMetadataIncrementally()) {
            const std::vector<quint8> &passes = m_sorter.lastPasses();
            const qsizetype n = m_content.size();
            if (passes.size() == size_t(n)) {
                // Counted by content position through the word cache, in content order.
                m_trackDue.assign(size_t(n), 0);
                m_wordCache.prepare(n, true);   // told above which lines changed
                meta->beginUpdate();
                meta->addTasksToUpdate(m_content, passes.data(), m_wordCache, m_trackDue.data());
                meta->finishUpdate();
                m_trackPasses = passes;
                m_trackValid = true;
            } else {
                meta->updateMetadataFromTaskArray(m_arranged);
                m_trackValid = false;
            }
        }
        m_trackContent = m_content;
        m_trackFilter = m_filter.get();
        m_trackFilterRef = m_filter;   // keeps the address from being reused by another filter
        m_trackSortType = m_sortType;
        m_arrangedMetadataValid = true;
    } else {
        m_trackValid = false;
    }
    emit arrangedObjectsChanged();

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
    m_selection = indexes;
    if (!selected.isEmpty() || !indexes.isEmpty())
        emit selectionChanged();
}

bool QuoArrayController::updateArrangedMetadataIncrementally()
{
    // Same content, filter and order as at the last count: only tasks whose line changed, or
    // that came into or left the arranged objects, count differently.
    if (!m_sorter.lastCallKeptPositions())
        return false;
    const std::vector<quint8> &passes = m_sorter.lastPasses();
    const std::vector<qsizetype> &changed = m_sorter.lastChangedPositions();
    const std::vector<QString> &oldLines = m_sorter.lastChangedOldLines();
    const size_t n = size_t(m_content.size());
    if (passes.size() != n || m_trackPasses.size() != n || m_trackDue.size() != n)
        return false;
    const size_t most = 16 + n / 16;
    size_t work = changed.size();
    for (size_t i = 0; i < n && work <= most; ++i)
        work += passes[i] != m_trackPasses[i];
    if (work > most)
        return false;
    QuoTasklistMetadata *meta = m_arrangedMetadata.get();
    bool ok = true;
    size_t c = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool lineChanged = c < changed.size() && size_t(changed[c]) == i;
        if (!lineChanged && passes[i] == m_trackPasses[i])
            continue;
        const QuoTask &t = *m_content.at(qsizetype(i));
        if (m_trackPasses[i]) {
            ok = (lineChanged ? meta->removeLineIncrementally(oldLines[c], DueState(m_trackDue[i]))
                              : meta->removeTaskIncrementally(t, DueState(m_trackDue[i])))
                && ok;
        }
        if (passes[i]) {
            meta->addTaskIncrementally(t);
            m_trackDue[i] = quint8(t.dueState());
        }
        m_trackPasses[i] = passes[i];
        if (lineChanged)
            ++c;
    }
    return ok;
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

void QuoArrayController::setSortType(int sortType)
{
    m_sortType = sortType < 0 || sortType > 8 ? 0 : quint64(sortType);
    arrange();
}

void QuoArrayController::setFilterPredicateAndSortType(std::shared_ptr<const QuoPredicate> predicate, int sortType)
{
    m_filter = std::move(predicate);
    m_sortType = sortType < 0 || sortType > 8 ? 0 : quint64(sortType);
    arrange();
}

void QuoArrayController::setCountsArrangedObjects(bool counts)
{
    m_countsArranged = counts;
    if (!counts) {
        m_arrangedMetadataValid = false;
        m_trackValid = false;
    }
}

QList<QStringView> QuoArrayController::contentTextsAtLastArrangement() const
{
    const std::vector<QString> *lines = m_sorter.lastLines();
    if (!m_contentTextsKnown || !lines || lines->size() != size_t(m_content.size()))
        return {};
    QList<QStringView> texts(m_content.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        texts[i] = (*lines)[size_t(i)];
    return texts;
}

const QuoTasklistMetadata *QuoArrayController::arrangedObjectsMetadata() const
{
    return m_arrangedMetadataValid ? m_arrangedMetadata.get() : nullptr;
}

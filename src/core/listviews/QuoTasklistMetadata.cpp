#include "listviews/QuoTasklistMetadata.h"

#include <algorithm>

QuoTasklistMetadata::QuoTasklistMetadata()
{
    initialize();
}

void QuoTasklistMetadata::initialize()
{
    m_projectsSet = {};
    m_contextsSet = {};
    m_prioritiesSet = {};
    m_contextsArray = {};
    m_projectsArray = {};
    m_prioritiesArray = {};
    m_projectTaskCounts = {};
    m_contextTaskCounts = {};
    m_priorityTaskCounts = {};
    m_allTaskCount = m_completedTaskCount = m_incompleteTaskCount = 0;
    m_dueTodayTaskCount = m_overdueTaskCount = m_notDueTaskCount = m_noDueDateTaskCount = 0;
    m_projectsCount = m_contextsCount = m_prioritiesCount = m_hiddenCount = 0;
}

void QuoTasklistMetadata::incrementCountsInDictionary(QHash<QString, qint64> &counts, const QStringList &texts)
{
    for (const QString &t : texts)
        ++counts[t];
}

void QuoTasklistMetadata::addTask(const QuoTask &task)
{
    ++m_allTaskCount;
    if (task.isCompleted())
        ++m_completedTaskCount;
    else
        ++m_incompleteTaskCount;
    switch (task.dueState()) {
    case DueState::DueToday: ++m_dueTodayTaskCount; break;
    case DueState::Overdue: ++m_overdueTaskCount; break;
    case DueState::NotDue: ++m_notDueTaskCount; break;
    case DueState::NoDueDate: ++m_noDueDateTaskCount; break;
    }
    if (task.isHidden())
        ++m_hiddenCount;
    if (task.hasProjects()) {
        const QStringList projects = task.projectsArray();
        incrementCountsInDictionary(m_projectTaskCounts, projects);
    }
    if (task.hasContexts()) {
        const QStringList contexts = task.contextsArray();
        incrementCountsInDictionary(m_contextTaskCounts, contexts);
    }
    if (task.isPrioritized()) {
        if (const std::optional<QString> p = task.priorityText())
            ++m_priorityTaskCounts[*p];
    }
}

void QuoTasklistMetadata::finish()
{
    // Every word counted is in its map, so the sets are the maps' keys.
    for (auto it = m_projectTaskCounts.cbegin(); it != m_projectTaskCounts.cend(); ++it)
        m_projectsSet.insert(it.key());
    for (auto it = m_contextTaskCounts.cbegin(); it != m_contextTaskCounts.cend(); ++it)
        m_contextsSet.insert(it.key());
    for (auto it = m_priorityTaskCounts.cbegin(); it != m_priorityTaskCounts.cend(); ++it)
        m_prioritiesSet.insert(it.key());
    auto sorted = [](const QSet<QString> &set) {
        QStringList list(set.cbegin(), set.cend());
        // Case-insensitive, not locale-aware; ties broken by the text itself for a stable result.
        std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        return list;
    };
    m_projectsArray = sorted(m_projectsSet);
    m_contextsArray = sorted(m_contextsSet);
    m_prioritiesArray = sorted(m_prioritiesSet);
    m_projectsCount = m_projectsSet.size();
    m_contextsCount = m_contextsSet.size();
    m_prioritiesCount = m_prioritiesSet.size();
}

void QuoTasklistMetadata::updateMetadataFromTaskArrayIfChanged(const QList<QuoTaskPtr> &tasks)
{
    if (m_seenValid && m_seenTasks.size() == tasks.size()) {
        bool same = true;
        for (qsizetype i = 0; i < tasks.size() && same; ++i) {
            const QuoTask *t = tasks[i].get();
            same = t == m_seenTasks[i] && (!t || (t->rawText().constData() == m_seenTexts[i].constData()
                                                  && t->rawText().size() == m_seenTexts[i].size()));
        }
        if (same)
            return;
    }
    updateMetadataFromTaskArray(tasks);
    m_seenTasks.clear();
    m_seenTexts.clear();
    m_seenTasks.reserve(tasks.size());
    m_seenTexts.reserve(tasks.size());
    for (const QuoTaskPtr &t : tasks) {
        m_seenTasks.append(t.get());
        m_seenTexts.append(t ? t->rawText() : QString());
    }
    m_seenValid = true;
}

void QuoTasklistMetadata::updateMetadataFromTaskArray(const QList<QuoTaskPtr> &tasks)
{
    m_seenValid = false;
    initialize();
    for (const QuoTaskPtr &t : tasks) {
        if (t)
            addTask(*t);
    }
    finish();
}

void QuoTasklistMetadata::updateMetadataFromTaskArray(const QList<QuoTask> &tasks)
{
    m_seenValid = false;
    initialize();
    for (const QuoTask &t : tasks)
        addTask(t);
    finish();
}

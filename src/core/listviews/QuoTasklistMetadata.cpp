// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTasklistMetadata.h"

#include <algorithm>
#include <cstdint>
#include <utility>

void QuoTasklistMetadata::WordCounter::add(QStringView word)
{
    size_t h = 1469598103934665603ull;
    for (const QChar c : word)
        h = (h ^ c.unicode()) * 1099511628211ull;
    if (m_used * 2 >= m_slots.size()) {
        QList<Slot> old = std::move(m_slots);
        m_slots = QList<Slot>(std::max<qsizetype>(64, old.size() * 2));
        m_used = 0;
        Slot *grown = m_slots.data();
        const size_t grownMask = size_t(m_slots.size() - 1);
        for (const Slot &s : std::as_const(old)) {
            if (!s.count)
                continue;
            size_t i = s.hash & grownMask;
            while (grown[i].count)
                i = (i + 1) & grownMask;
            grown[i] = s;
            ++m_used;
        }
    }
    const size_t mask = size_t(m_slots.size() - 1);
    // One detach check for the whole probe instead of one per slot visited.
    Slot *table = m_slots.data();
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        Slot &s = table[i];
        if (!s.count) {
            s = Slot{word, 1, h};
            ++m_used;
            return;
        }
        if (s.hash == h && s.word == word) {
            ++s.count;
            return;
        }
    }
}

void QuoTasklistMetadata::WordCounter::clear()
{
    m_slots.clear();
    m_used = 0;
}

QuoTasklistMetadata::QuoTasklistMetadata()
{
    initialize();
}

void QuoTasklistMetadata::initialize()
{
    m_seenValid = false;
    m_cacheInUse = nullptr;
    m_cachedProjectCounts.clear();
    m_cachedContextCounts.clear();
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

void QuoTasklistMetadata::WordCache::prepare(qsizetype positions, bool keptLines)
{
    if (!keptLines)
        distrust();
    const size_t n = size_t(std::max<qsizetype>(0, positions));
    for (size_t i = n; i < m_entries.size(); ++i) {
        if (m_entries[i].flags & Filled)
            m_liveIds -= m_entries[i].projects + m_entries[i].contexts;
    }
    m_entries.resize(n);
    m_lines.resize(n);
    // Lines that changed leave their old numbers behind: start afresh once most are stale.
    if (m_ids.size() > 2 * m_liveIds + 4096)
        compact();
}

void QuoTasklistMetadata::WordCache::compact()
{
    // Keeps the numbers of filled entries and only the words they use, renumbered.
    std::vector<quint32> ids;
    ids.reserve(m_liveIds);
    std::vector<quint32> projectRenumber(size_t(m_projectWords.size()), UINT32_MAX);
    std::vector<quint32> contextRenumber(size_t(m_contextWords.size()), UINT32_MAX);
    QHash<QString, quint32> projectNumbers, contextNumbers;
    QList<QString> projectWords, contextWords;
    auto renumber = [](std::vector<quint32> &map, quint32 old, const QList<QString> &oldWords,
                       QHash<QString, quint32> &numbers, QList<QString> &words) {
        if (map[old] == UINT32_MAX) {
            map[old] = quint32(words.size());
            numbers.insert(oldWords[old], map[old]);
            words.append(oldWords[old]);
        }
        return map[old];
    };
    for (Entry &e : m_entries) {
        if (!(e.flags & Filled))
            continue;
        const quint32 first = quint32(ids.size());
        for (quint32 k = 0; k < e.projects; ++k)
            ids.push_back(renumber(projectRenumber, m_ids[e.first + k], m_projectWords, projectNumbers, projectWords));
        for (quint32 k = 0; k < e.contexts; ++k)
            ids.push_back(renumber(contextRenumber, m_ids[e.first + e.projects + k], m_contextWords, contextNumbers,
                                   contextWords));
        e.first = first;
    }
    m_ids = std::move(ids);
    m_liveIds = m_ids.size();
    m_projectNumbers = std::move(projectNumbers);
    m_contextNumbers = std::move(contextNumbers);
    m_projectWords = std::move(projectWords);
    m_contextWords = std::move(contextWords);
}

quint32 QuoTasklistMetadata::WordCache::numberOf(QHash<QString, quint32> &numbers, QList<QString> &words,
                                                 QStringView word)
{
    const QString text = word.toString();
    const auto it = numbers.constFind(text);
    if (it != numbers.cend())
        return *it;
    const quint32 number = quint32(words.size());
    numbers.insert(text, number);
    words.append(text);
    return number;
}

const QuoTasklistMetadata::WordCache::Entry &QuoTasklistMetadata::WordCache::refill(const QuoTask &task,
                                                                                   qsizetype position)
{
    Entry &e = m_entries[size_t(position)];
    const QString &line = task.rawText();
    QString &kept = m_lines[size_t(position)];
    const bool sameLine = (e.flags & Filled) && kept.constData() == line.constData() && kept.size() == line.size();
    // A line checked against the task: the states are read again (they are the task's), the
    // words follow from the text.
    e.epoch = m_epoch;
    e.due = quint8(task.dueState());
    const char16_t p = task.isPrioritized() ? task.priority() : 0;
    e.priority = p >= u'A' && p <= u'Z' ? quint8(p - u'A' + 1) : 0;
    e.flags = quint8((e.flags & (Filled | TooManyWords)) | (task.isCompleted() ? Completed : 0)
                     | (task.isHidden() ? Hidden : 0));
    if (sameLine)
        return e;
    if (e.flags & Filled)
        m_liveIds -= e.projects + e.contexts;
    e.flags = quint8((e.flags & (Completed | Hidden)) | Filled);
    kept = line;
    e.first = quint32(m_ids.size());
    if (task.projectCount() > 0xFFFF || task.contextCount() > 0xFFFF) {
        // Counted from the task itself.
        e.flags |= TooManyWords;
        e.projects = e.contexts = 0;
        return e;
    }
    e.projects = quint16(task.projectCount());
    e.contexts = quint16(task.contextCount());
    for (qsizetype i = 0; i < task.projectCount(); ++i)
        m_ids.push_back(numberOf(m_projectNumbers, m_projectWords, task.projectAt(i)));
    for (qsizetype i = 0; i < task.contextCount(); ++i)
        m_ids.push_back(numberOf(m_contextNumbers, m_contextWords, task.contextAt(i)));
    m_liveIds += e.projects + e.contexts;
    return e;
}

DueState QuoTasklistMetadata::addTaskToUpdate(const QuoTask &task, WordCache &cache, qsizetype position)
{
    if (position < 0 || size_t(position) >= cache.m_entries.size()) {
        addTask(task);
        return task.dueState();
    }
    return addEntry(task, cache, position);
}

void QuoTasklistMetadata::addTasksToUpdate(const QList<QuoTaskPtr> &tasks, const quint8 *passes, WordCache &cache,
                                           quint8 *due)
{
    const QuoTaskPtr *list = tasks.constData();
    const qsizetype n = std::min<qsizetype>(tasks.size(), qsizetype(cache.m_entries.size()));
    for (qsizetype i = 0; i < n; ++i) {
        if (passes[i] && list[i])
            due[i] = quint8(addEntry(*list[i], cache, i));
    }
    for (qsizetype i = n; i < tasks.size(); ++i) {
        if (passes[i] && list[i]) {
            addTask(*list[i]);
            due[i] = quint8(list[i]->dueState());
        }
    }
}

inline DueState QuoTasklistMetadata::addEntry(const QuoTask &task, WordCache &cache, qsizetype position)
{
    const WordCache::Entry &e = cache.entryFor(task, position);
    if (e.flags & WordCache::TooManyWords) {
        addTask(task);
        return task.dueState();
    }
    ++m_allTaskCount;
    if (e.flags & WordCache::Completed)
        ++m_completedTaskCount;
    else
        ++m_incompleteTaskCount;
    switch (DueState(e.due)) {
    case DueState::DueToday: ++m_dueTodayTaskCount; break;
    case DueState::Overdue: ++m_overdueTaskCount; break;
    case DueState::NotDue: ++m_notDueTaskCount; break;
    case DueState::NoDueDate: ++m_noDueDateTaskCount; break;
    }
    if (e.flags & WordCache::Hidden)
        ++m_hiddenCount;
    if (e.priority)
        ++m_priorityCounts[e.priority - 1];
    m_cacheInUse = &cache;
    if (m_cachedProjectCounts.size() < size_t(cache.m_projectWords.size()))
        m_cachedProjectCounts.resize(size_t(cache.m_projectWords.size()), 0);
    if (m_cachedContextCounts.size() < size_t(cache.m_contextWords.size()))
        m_cachedContextCounts.resize(size_t(cache.m_contextWords.size()), 0);
    const quint32 *ids = cache.m_ids.data() + e.first;
    qint64 *projectCounts = m_cachedProjectCounts.data();
    qint64 *contextCounts = m_cachedContextCounts.data();
    for (quint32 k = 0; k < e.projects; ++k)
        ++projectCounts[ids[k]];
    ids += e.projects;
    for (quint32 k = 0; k < e.contexts; ++k)
        ++contextCounts[ids[k]];
    return DueState(e.due);
}

void QuoTasklistMetadata::addTask(const QuoTask &task)
{
    addTaskFields(task);
    // Words are counted as views into the task lines (alive for the whole update) and become
    // texts once, in finish().
    for (qsizetype i = 0, n = task.projectCount(); i < n; ++i)
        m_projectViews.add(task.projectAt(i));
    for (qsizetype i = 0, n = task.contextCount(); i < n; ++i)
        m_contextViews.add(task.contextAt(i));
}

void QuoTasklistMetadata::addTaskFields(const QuoTask &task)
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
    if (task.isPrioritized()) {
        const char16_t p = task.priority();
        if (p >= u'A' && p <= u'Z')
            ++m_priorityCounts[p - u'A'];
    }
}

namespace {

// The order of the sorted lists: case-insensitive, not locale-aware; ties broken by the text
// itself, so that the order of distinct texts is total and a list kept sorted by insertion
// equals one sorted afresh.
bool nameLess(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

bool adjustName(QHash<QString, qint64> &counts, QSet<QString> &set, QStringList &sorted, const QString &name,
                int sign)
{
    const auto it = counts.find(name);
    if (sign > 0) {
        if (it != counts.end()) {
            ++*it;
            return true;
        }
        counts.insert(name, 1);
        set.insert(name);
        sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), name, nameLess), name);
        return true;
    }
    if (it == counts.end())
        return false;
    if (--*it > 0)
        return true;
    counts.erase(it);
    set.remove(name);
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, nameLess);
    if (at == sorted.end() || *at != name)
        return false;
    sorted.erase(at);
    return true;
}

} // namespace

bool QuoTasklistMetadata::applyTask(const QuoTask &task, DueState due, int sign)
{
    m_allTaskCount += sign;
    if (task.isCompleted())
        m_completedTaskCount += sign;
    else
        m_incompleteTaskCount += sign;
    switch (due) {
    case DueState::DueToday: m_dueTodayTaskCount += sign; break;
    case DueState::Overdue: m_overdueTaskCount += sign; break;
    case DueState::NotDue: m_notDueTaskCount += sign; break;
    case DueState::NoDueDate: m_noDueDateTaskCount += sign; break;
    }
    if (task.isHidden())
        m_hiddenCount += sign;
    bool ok = true;
    for (qsizetype i = 0, n = task.projectCount(); i < n; ++i)
        ok = adjustName(m_projectTaskCounts, m_projectsSet, m_projectsArray, task.projectAt(i).toString(), sign) && ok;
    for (qsizetype i = 0, n = task.contextCount(); i < n; ++i)
        ok = adjustName(m_contextTaskCounts, m_contextsSet, m_contextsArray, task.contextAt(i).toString(), sign) && ok;
    if (task.isPrioritized()) {
        const char16_t p = task.priority();
        if (p >= u'A' && p <= u'Z')
            ok = adjustName(m_priorityTaskCounts, m_prioritiesSet, m_prioritiesArray, QString(QChar(p)), sign) && ok;
    }
    m_projectsCount = m_projectsSet.size();
    m_contextsCount = m_contextsSet.size();
    m_prioritiesCount = m_prioritiesSet.size();
    return ok && m_allTaskCount >= 0;
}

bool QuoTasklistMetadata::applyLine(const QString &line, DueState due, int sign)
{
    // Every field counted but the due state follows from the line alone.
    return applyTask(QuoTask(line), due, sign);
}

void QuoTasklistMetadata::finish()
{
    m_projectViews.forEach([this](QStringView w, qint64 n) { m_projectTaskCounts.insert(w.toString(), n); });
    m_contextViews.forEach([this](QStringView w, qint64 n) { m_contextTaskCounts.insert(w.toString(), n); });
    for (int i = 0; i < 26; ++i) {
        if (m_priorityCounts[i])
            m_priorityTaskCounts.insert(QString(QChar(u'A' + i)), m_priorityCounts[i]);
    }
    m_projectViews.clear();
    m_contextViews.clear();
    if (m_cacheInUse) {
        // Added to what the words counted as views gave, for an update that mixed both forms.
        for (size_t i = 0; i < m_cachedProjectCounts.size(); ++i) {
            if (m_cachedProjectCounts[i])
                m_projectTaskCounts[m_cacheInUse->m_projectWords[qsizetype(i)]] += m_cachedProjectCounts[i];
        }
        for (size_t i = 0; i < m_cachedContextCounts.size(); ++i) {
            if (m_cachedContextCounts[i])
                m_contextTaskCounts[m_cacheInUse->m_contextWords[qsizetype(i)]] += m_cachedContextCounts[i];
        }
        m_cacheInUse = nullptr;
    }
    m_cachedProjectCounts.clear();
    m_cachedContextCounts.clear();
    std::fill(std::begin(m_priorityCounts), std::end(m_priorityCounts), 0);

    // Every word counted is in its map, so the sets are the maps' keys.
    for (auto it = m_projectTaskCounts.cbegin(); it != m_projectTaskCounts.cend(); ++it)
        m_projectsSet.insert(it.key());
    for (auto it = m_contextTaskCounts.cbegin(); it != m_contextTaskCounts.cend(); ++it)
        m_contextsSet.insert(it.key());
    for (auto it = m_priorityTaskCounts.cbegin(); it != m_priorityTaskCounts.cend(); ++it)
        m_prioritiesSet.insert(it.key());
    auto sorted = [](const QSet<QString> &set) {
        QStringList list(set.cbegin(), set.cend());
        std::sort(list.begin(), list.end(), nameLess);
        return list;
    };
    m_projectsArray = sorted(m_projectsSet);
    m_contextsArray = sorted(m_contextsSet);
    m_prioritiesArray = sorted(m_prioritiesSet);
    m_projectsCount = m_projectsSet.size();
    m_contextsCount = m_contextsSet.size();
    m_prioritiesCount = m_prioritiesSet.size();
}

bool QuoTasklistMetadata::countsUnchanged(const QList<QuoTaskPtr> &tasks) const
{
    if (!m_seenValid || m_seenModifications != QuoTask::modificationCount() || m_seenTasks.size() != tasks.size())
        return false;
    const QuoTask *const *seen = m_seenTasks.constData();
    const QuoTaskPtr *now = tasks.constData();
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (now[i].get() != seen[i])
            return false;
    }
    return true;
}

void QuoTasklistMetadata::updateMetadataFromTaskArrayIfChanged(const QList<QuoTaskPtr> &tasks,
                                                               const QList<QStringView> *knownTexts)
{
    const quint64 modifications = QuoTask::modificationCount();
    if (countsUnchanged(tasks))
        return;
    if (knownTexts && knownTexts->size() != tasks.size())
        knownTexts = nullptr;
    if (m_seenValid && m_seenTasks.size() == tasks.size()) {
        // The same task objects: recount only those whose line changed, if they are few.
        bool same = true;
        QList<qsizetype> changed;
        const qsizetype most = 16 + tasks.size() / 16;
        // Read through const pointers: a non-const QList index checks for a detach each time.
        const QuoTask *const *seenTasks = m_seenTasks.constData();
        const QString *seenTexts = m_seenTexts.constData();
        for (qsizetype i = 0; i < tasks.size() && same; ++i) {
            const QuoTask *t = tasks[i].get();
            if (t != seenTasks[i]) {
                same = false;
            } else if (t) {
                const QStringView now = knownTexts ? (*knownTexts)[i] : QStringView(t->rawText());
                if (now.constData() != seenTexts[i].constData() || now.size() != seenTexts[i].size()) {
                    changed.append(i);
                    same = changed.size() <= most;
                }
            }
        }
        if (same) {
            bool ok = true;
            for (const qsizetype i : changed) {
                ok = applyLine(m_seenTexts[i], DueState(m_seenDue[i]), -1) && ok;
                applyTask(*tasks[i], tasks[i]->dueState(), 1);
                m_seenTexts[i] = tasks[i]->rawText();
                m_seenDue[i] = quint8(tasks[i]->dueState());
            }
            if (ok) {
                m_seenModifications = modifications;
                return;
            }
        }
    }
    updateMetadataFromTaskArray(tasks);
    m_seenTasks.clear();
    m_seenTexts.clear();
    m_seenDue.clear();
    m_seenTasks.reserve(tasks.size());
    m_seenTexts.reserve(tasks.size());
    m_seenDue.reserve(tasks.size());
    for (const QuoTaskPtr &t : tasks) {
        m_seenTasks.append(t.get());
        m_seenTexts.append(t ? t->rawText() : QString());
        m_seenDue.append(t ? quint8(t->dueState()) : 0);
    }
    m_seenValid = true;
    m_seenModifications = modifications;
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

// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTasklistMetadata.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// Tallies tasks by state and counts their project, context and priority names. Both update methods
// take the same path: initialize() resets the results, addTask() tallies each task, and finish()
// turns the tallies into maps, sets and sorted lists. Until finish() has run, words are held only
// as views into the task lines, so the tasks must stay alive and unchanged. setNameCount() instead
// changes a single name in place, keeping its map, set and sorted list in step.
void QuoTasklistMetadata::WordCounter::add(QuoTextView word)
{
    size_t h = 1469598103934665603ull;
    for (qsizetype k = 0; k < word.size(); ++k)
        h = (h ^ word.at(k)) * 1099511628211ull;
    // Growing at half full keeps a free slot in the table, without which the probe loops might not
    // end. An unallocated table passes the test too (0 >= 0) and gets 64 slots; with 32 of them
    // used, the next call doubles it to 128. Sizes stay powers of two, so size - 1 works as a
    // mask.
    if (m_used * 2 >= m_slots.size()) {
        QList<Slot> old = std::move(m_slots);
        m_slots = QList<Slot>(std::max<qsizetype>(64, old.size() * 2));
        m_used = 0;
        Slot *grown = m_slots.data();
        const size_t grownMask = size_t(m_slots.size() - 1);
        for (const Slot &s : std::as_const(old)) {
            if (!s.count)
                continue;
            // The old entries are distinct words, so each takes the first free slot without
            // comparing texts, and the stored hash saves reading the word again.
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
    // Linear probing that wraps: from slot 63 of 64 it goes on at 0. Slots are never freed singly,
    // so an empty one proves that the word is not in the table.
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

// Leaves the word tables and m_priorityCounts alone: finish() empties those, so each pass has to
// end with it.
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

// A missing key starts at 0 through operator[], so its first occurrence gives 1.
void QuoTasklistMetadata::incrementCountsInDictionary(QHash<QString, qint64> &counts, const QStringList &texts)
{
    for (const QString &t : texts)
        ++counts[t];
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
        // Keeps the index within the 26 counters: 'C' gives 2.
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
    // "Home" and "home" tie here, so the plain comparison puts "Home" first.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

// Does not touch m_projectsCount, m_contextsCount or m_prioritiesCount; the caller has to keep
// those current.
void QuoTasklistMetadata::setNameCount(int which, const QString &name, qint64 count)
{
    QHash<QString, qint64> &counts = which == 0 ? m_projectTaskCounts : which == 1 ? m_contextTaskCounts : m_priorityTaskCounts;
    QSet<QString> &set = which == 0 ? m_projectsSet : which == 1 ? m_contextsSet : m_prioritiesSet;
    QStringList &sorted = which == 0 ? m_projectsArray : which == 1 ? m_contextsArray : m_prioritiesArray;
    const auto it = counts.find(name);
    if (count > 0) {
        // The set and the list hold names only, so a new count for a known name leaves them as
        // they are.
        if (it != counts.end()) {
            *it = count;
            return;
        }
        counts.insert(name, count);
        set.insert(name);
        sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), name, nameLess), name);
        return;
    }
    if (it == counts.end())
        return;
    counts.erase(it);
    set.remove(name);
    // nameLess ties only equal texts, so the search lands on the name itself if it is listed.
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, nameLess);
    if (at != sorted.end() && *at == name)
        sorted.erase(at);
}

void QuoTasklistMetadata::rebuildNamesFromCounts()
{
    // Every word counted is in its map, so the sets are the maps' keys.
    m_projectsSet = {};
    m_contextsSet = {};
    m_prioritiesSet = {};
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

void QuoTasklistMetadata::finish()
{
    // Each word occurs once in its table, so insert() overwrites nothing. toString() makes a text
    // of its own, which outlives the task line.
    m_projectViews.forEach([this](QuoTextView w, qint64 n) { m_projectTaskCounts.insert(w.toString(), n); });
    m_contextViews.forEach([this](QuoTextView w, qint64 n) { m_contextTaskCounts.insert(w.toString(), n); });
    for (int i = 0; i < 26; ++i) {
        // Unused letters are skipped, so the map has no zero entries; a 3 at index 1 becomes "B"
        // with count 3.
        if (m_priorityCounts[i])
            m_priorityTaskCounts.insert(QString(QChar(u'A' + i)), m_priorityCounts[i]);
    }
    // Drops the views before the task lines can go away, and lets the next pass count from zero.
    m_projectViews.clear();
    m_contextViews.clear();
    std::fill(std::begin(m_priorityCounts), std::end(m_priorityCounts), 0);
    rebuildNamesFromCounts();
}

void QuoTasklistMetadata::updateMetadataFromTaskArray(const QList<QuoTaskPtr> &tasks)
{
    initialize();
    for (const QuoTaskPtr &t : tasks) {
        if (t)
            addTask(*t);
    }
    finish();
}

void QuoTasklistMetadata::updateMetadataFromTaskArray(const QList<QuoTask> &tasks)
{
    initialize();
    for (const QuoTask &t : tasks)
        addTask(t);
    finish();
}

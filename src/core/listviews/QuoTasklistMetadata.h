// SPDX-License-Identifier: MIT
#pragma once
// Counts, sets and sorted name lists over an array of tasks. updateMetadataFromTaskArray()
// counts from scratch; the IfChanged form and the add/remove operations below change the
// counts of a few tasks only, with the same result as counting afresh. The sets, maps and
// lists are implicitly shared: a holder of an earlier list (a copy) keeps the list of that time.

#include "core/model/QuoTask.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class QuoTasklistMetadata {
public:
    QuoTasklistMetadata();

    void updateMetadataFromTaskArray(const QList<QuoTaskPtr> &tasks);
    void updateMetadataFromTaskArray(const QList<QuoTask> &tasks);
    // The same result as updateMetadataFromTaskArray(), but skips the walk when the array
    // holds the same task objects with the same lines as at the previous update (every field
    // counted is derived from the line).
    // `knownTexts`, when given and as long as `tasks`, are views of the tasks' current lines
    // (taken by the caller just before), so the tasks themselves need not be read for the
    // check. The previous lines are held here, so a line still at the same address is the
    // same unchanged line.
    void updateMetadataFromTaskArrayIfChanged(const QList<QuoTaskPtr> &tasks,
                                              const QList<QStringView> *knownTexts = nullptr);
    // Whether the last update counted these very task objects and no task has changed since
    // (QuoTask::modificationCount()): then the counts stand without reading the tasks.
    bool countsUnchanged(const QList<QuoTaskPtr> &tasks) const;
    // Incremental update: adds what `task` counts, or takes away what a task counted that had
    // the line `line` and (at that time) the due state `due`. Removing what was never added
    // returns false and leaves the counts in an unspecified state (recount then).
    void addTaskIncrementally(const QuoTask &task)
    {
        m_seenValid = false;
        applyTask(task, task.dueState(), 1);
    }
    bool removeTaskIncrementally(const QuoTask &task, DueState due)
    {
        m_seenValid = false;
        return applyTask(task, due, -1);
    }
    bool removeLineIncrementally(const QString &line, DueState due)
    {
        m_seenValid = false;
        return applyLine(line, due, -1);
    }
    // Every count 0, the sets, maps and lists empty.
    void initialize();
    // Adds 1 to the count of each text of the array (a text twice counts twice).
    static void incrementCountsInDictionary(QHash<QString, qint64> &counts, const QStringList &texts);

    // The sorted lists joined by "\n" (none at the end).
    QString projects() const { return m_projectsArray.join(QLatin1Char('\n')); }
    QString contexts() const { return m_contextsArray.join(QLatin1Char('\n')); }

    const QSet<QString> &projectsSet() const { return m_projectsSet; }
    const QSet<QString> &contextsSet() const { return m_contextsSet; }
    const QSet<QString> &prioritiesSet() const { return m_prioritiesSet; }
    const QStringList &contextsArray() const { return m_contextsArray; }
    const QStringList &projectsArray() const { return m_projectsArray; }
    const QStringList &prioritiesArray() const { return m_prioritiesArray; }
    const QHash<QString, qint64> &projectTaskCounts() const { return m_projectTaskCounts; }
    const QHash<QString, qint64> &contextTaskCounts() const { return m_contextTaskCounts; }
    const QHash<QString, qint64> &priorityTaskCounts() const { return m_priorityTaskCounts; }
    qint64 allTaskCount() const { return m_allTaskCount; }
    qint64 completedTaskCount() const { return m_completedTaskCount; }
    qint64 incompleteTaskCount() const { return m_incompleteTaskCount; }
    qint64 dueTodayTaskCount() const { return m_dueTodayTaskCount; }
    qint64 overdueTaskCount() const { return m_overdueTaskCount; }
    qint64 notDueTaskCount() const { return m_notDueTaskCount; }
    qint64 noDueDateTaskCount() const { return m_noDueDateTaskCount; }
    qint64 projectsCount() const { return m_projectsCount; }
    qint64 contextsCount() const { return m_contextsCount; }
    qint64 prioritiesCount() const { return m_prioritiesCount; }
    qint64 hiddenCount() const { return m_hiddenCount; }

    // What a count takes from each task of one list, by list position, for a caller that
    // counts the same (or a slightly changed) list again and again: a position keeps its
    // words and states while it holds the same line (the entry holds a copy of the line, so
    // an equal buffer address means the same text), and every word is kept once as its own
    // text, so a count of a task is a few increments instead of a look-up of each of its words.
    // While the caller vouches that the lines have not changed (it forgets the positions that
    // did), an entry is used without reading the task at all.
    class WordCache {
    public:
        // Makes room for `positions` list positions; call it before an update that uses the
        // cache, never during one (it may renumber the words). Every entry is checked against
        // its task's line at its next use, unless `keptLines`: the caller vouches that each
        // position holds the line it held at the last use of its entry, but for the positions
        // given to forget() since.
        void prepare(qsizetype positions, bool keptLines = false);
        // The line at `position` changed: its entry is made afresh at its next use.
        void forget(qsizetype position)
        {
            if (position >= 0 && size_t(position) < m_entries.size())
                m_entries[size_t(position)].epoch = 0;
        }
        // Any line may have changed: each entry is checked against its task's line at its
        // next use.
        void distrust()
        {
            if (++m_epoch == 0)
                m_epoch = 1;
        }

    private:
        friend class QuoTasklistMetadata;
        // What a count reads, 16 bytes per position; the line it was made from is kept apart
        // (read only to check an entry against its task).
        struct Entry {
            quint32 first = 0;      // index of the first word number in m_ids
            quint32 epoch = 0;      // m_epoch when last known to be the task's; 0: not known
            quint16 projects = 0;   // project word numbers, then the context ones
            quint16 contexts = 0;
            quint8 due = 0;         // a DueState
            quint8 priority = 0;    // 1 to 26 for 'A' to 'Z', or 0
            quint8 flags = 0;
        };
        enum : quint8 { Filled = 1, Completed = 2, Hidden = 4, TooManyWords = 8 };
        const Entry &entryFor(const QuoTask &task, qsizetype position)
        {
            const Entry &e = m_entries[size_t(position)];
            return (e.flags & Filled) && e.epoch == m_epoch ? e : refill(task, position);
        }
        const Entry &refill(const QuoTask &task, qsizetype position);
        static quint32 numberOf(QHash<QString, quint32> &numbers, QList<QString> &words, QStringView word);
        void compact();

        std::vector<Entry> m_entries;
        std::vector<QString> m_lines;   // by position, the line of each filled entry
        std::vector<quint32> m_ids;
        size_t m_liveIds = 0;   // the numbers in m_ids that filled entries refer to
        quint32 m_epoch = 1;
        QHash<QString, quint32> m_projectNumbers;
        QHash<QString, quint32> m_contextNumbers;
        QList<QString> m_projectWords;   // by number
        QList<QString> m_contextWords;
    };

    // The update in steps, for a caller that walks the tasks anyway: beginUpdate(), then
    // addTaskToUpdate() for each task (in any order; the result does not depend on it), then
    // finishUpdate(). The tasks must stay alive until finishUpdate(). The form with a word
    // cache counts the task at that position of the caller's list through the cache (which
    // must outlive finishUpdate()) and returns the due state it counted; both forms may be
    // mixed in one update.
    void beginUpdate()
    {
        m_seenValid = false;
        initialize();
    }
    void addTaskToUpdate(const QuoTask &task) { addTask(task); }
    DueState addTaskToUpdate(const QuoTask &task, WordCache &cache, qsizetype position);
    // addTaskToUpdate(*tasks[i], cache, i) for every position i where `passes[i]` is not 0,
    // in list order, with the due state counted at `due[i]` (both as long as `tasks`).
    void addTasksToUpdate(const QList<QuoTaskPtr> &tasks, const quint8 *passes, WordCache &cache, quint8 *due);
    void finishUpdate() { finish(); }

private:
    void addTaskFields(const QuoTask &task);
    DueState addEntry(const QuoTask &task, WordCache &cache, qsizetype position);
    void addTask(const QuoTask &task);
    void finish();
    bool applyTask(const QuoTask &task, DueState due, int sign);
    bool applyLine(const QString &line, DueState due, int sign);

    // What the last update saw: task objects and their lines (copies share the text buffers,
    // so an unchanged line keeps its buffer address).
    // Counts of words seen as views into task lines, during an update only: an open-addressing
    // table with a cheap hash, since an update looks up every word of every task.
    class WordCounter {
    public:
        void add(QStringView word);
        template <typename F>
        void forEach(F &&f) const
        {
            for (const Slot &s : m_slots) {
                if (s.count)
                    f(s.word, s.count);
            }
        }
        void clear();

    private:
        struct Slot {
            QStringView word;
            qint64 count = 0;
            size_t hash = 0;
        };
        QList<Slot> m_slots;
        qsizetype m_used = 0;
    };
    WordCounter m_projectViews;
    WordCounter m_contextViews;
    // Counts by word number of the tasks counted through a word cache during an update.
    const WordCache *m_cacheInUse = nullptr;
    std::vector<qint64> m_cachedProjectCounts;
    std::vector<qint64> m_cachedContextCounts;
    qint64 m_priorityCounts[26] = {};
    QList<const QuoTask *> m_seenTasks;
    QList<QString> m_seenTexts;
    QList<quint8> m_seenDue;   // the due state each seen task had when counted
    bool m_seenValid = false;
    quint64 m_seenModifications = 0;   // QuoTask::modificationCount() before that count

    QSet<QString> m_projectsSet;
    QSet<QString> m_contextsSet;
    QSet<QString> m_prioritiesSet;
    QStringList m_contextsArray;
    QStringList m_projectsArray;
    QStringList m_prioritiesArray;
    QHash<QString, qint64> m_projectTaskCounts;
    QHash<QString, qint64> m_contextTaskCounts;
    QHash<QString, qint64> m_priorityTaskCounts;
    qint64 m_allTaskCount = 0;
    qint64 m_completedTaskCount = 0;
    qint64 m_incompleteTaskCount = 0;
    qint64 m_dueTodayTaskCount = 0;
    qint64 m_overdueTaskCount = 0;
    qint64 m_notDueTaskCount = 0;
    qint64 m_noDueDateTaskCount = 0;
    qint64 m_projectsCount = 0;
    qint64 m_contextsCount = 0;
    qint64 m_prioritiesCount = 0;
    qint64 m_hiddenCount = 0;
};

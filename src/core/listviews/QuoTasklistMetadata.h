// SPDX-License-Identifier: MIT
#pragma once
// Counts, sets and sorted name lists over an array of tasks. updateMetadataFromTaskArray()
// counts from scratch; the counts stage of the list views (QuoCountsStage) keeps such an
// object up to date with a task list, with the same result as counting afresh. The sets,
// maps and lists are implicitly shared: a holder of an earlier list (a copy) keeps the list of
// that time.

#include "core/model/QuoTask.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QuoTasklistMetadata {
public:
    QuoTasklistMetadata();

    void updateMetadataFromTaskArray(const QList<QuoTaskPtr> &tasks);
    void updateMetadataFromTaskArray(const QList<QuoTask> &tasks);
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

private:
    // The counts stage of the list views keeps these objects up to date itself.
    friend class QuoCountsStage;
    // The count of a project (0), context (1) or priority (2) name: its entry in the map, the
    // set and the sorted list is made, changed or (for 0) removed.
    void setNameCount(int which, const QString &name, qint64 count);
    // The sets, the sorted lists and their sizes from the three count maps.
    void rebuildNamesFromCounts();
    void addTaskFields(const QuoTask &task);
    void addTask(const QuoTask &task);
    void finish();

    // Counts of words seen as views into task lines, during an update only: an open-addressing
    // table with a cheap hash, since an update looks up every word of every task.
    class WordCounter {
    public:
        void add(QuoTextView word);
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
            QuoTextView word;
            qint64 count = 0;
            size_t hash = 0;
        };
        QList<Slot> m_slots;
        qsizetype m_used = 0;
    };
    WordCounter m_projectViews;
    WordCounter m_contextViews;
    qint64 m_priorityCounts[26] = {};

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

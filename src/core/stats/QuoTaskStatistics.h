// SPDX-License-Identifier: MIT
#pragma once
// The numbers of the statistics window and of `quo-cli stats`: tasks completed and created
// per week, the open tasks by project, by context and by priority, and how many are overdue.
//
// They are computed from the tasks of one list and the day counts of its archive
// (QuoStatisticsArchive), against a day given by the caller, so that the same tasks on the
// same day always give the same numbers. Nothing here reads a clock or a file.
//
// Open tasks are the list's tasks that are neither blank, nor completed, nor hidden (h:1):
// a hidden task holds projects and contexts for the completion list and is no work to do.

#include "core/model/QuoTask.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// How many tasks were completed and how many created on each day, and how many have no
// creation date. Gathered from task lines; the archive keeps one of these so that its file
// is read only when it changes.
class QuoTaskDayCounts {
public:
    // Counts a task of the list: its completion day when it is completed, its creation day
    // when it has a real one (else it counts as without creation date). Blank tasks count
    // for nothing.
    void addTask(const QuoTask &task);
    // Counts one archive line as addTask() would count the task made from it, without making
    // the task (only the dates at its start are read). An empty line counts for nothing.
    void addLine(QStringView line);

    // By Julian day.
    const QHash<qint64, qsizetype> &completedByDay() const { return m_completed; }
    const QHash<qint64, qsizetype> &createdByDay() const { return m_created; }
    qsizetype withoutCreationDate() const { return m_withoutCreationDate; }
    qsizetype taskCount() const { return m_taskCount; }   // non-blank tasks and lines counted

private:
    void count(const QDate &completion, const QDate &creation);

    QHash<qint64, qsizetype> m_completed;
    QHash<qint64, qsizetype> m_created;
    qsizetype m_withoutCreationDate = 0;
    qsizetype m_taskCount = 0;
};

// What the statistics know of an archive file: its day counts when it was read, else a note
// that says why not (the numbers then come from the list alone).
struct QuoArchiveCounts {
    QuoTaskDayCounts days;
    bool read = false;
    QString note;   // empty when read
};

struct QuoStatisticsOptions {
    QDate today;                                // the day weeks and overdue are judged against
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;  // the day each week starts on
    int weekCount = 26;                         // weeks shown, the current one last
    int topCount = 15;                          // projects and contexts listed
};

struct QuoWeekCounts {
    QDate weekStart;          // the first day of the week (options.firstDayOfWeek)
    qsizetype completed = 0;  // tasks completed on one of its seven days
    qsizetype created = 0;    // tasks (open, completed or archived) created on one of them
    friend bool operator==(const QuoWeekCounts &, const QuoWeekCounts &) = default;
};

struct QuoNamedCount {
    QString name;             // "+project", "@context"
    qsizetype count = 0;      // open tasks that have it (a task with it twice counts once)
    friend bool operator==(const QuoNamedCount &, const QuoNamedCount &) = default;
};

struct QuoPriorityCount {
    char16_t priority = u'~'; // 'A'..'Z', or u'~' for open tasks without priority
    qsizetype count = 0;
    friend bool operator==(const QuoPriorityCount &, const QuoPriorityCount &) = default;
};

struct QuoTaskStatistics {
    QDate today;
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;

    // options.weekCount weeks, oldest first; the last one holds today. Days after today in
    // the current week count as well; dates outside these weeks are not counted.
    QList<QuoWeekCounts> weeks;
    qsizetype completedInWeeks = 0;
    qsizetype createdInWeeks = 0;
    // Tasks of the list and lines of the archive that have no (real) creation date, so that
    // they can count as completed but never as created.
    qsizetype withoutCreationDate = 0;

    qsizetype openTasks = 0;
    qsizetype overdue = 0;    // open tasks whose due date is before today
    qsizetype dueToday = 0;

    // The options.topCount names with the most open tasks, most first; equal counts in the
    // order of their names (ignoring case, then by case).
    QList<QuoNamedCount> projects;
    qsizetype projectCount = 0;          // distinct projects of the open tasks
    qsizetype openWithoutProject = 0;
    QList<QuoNamedCount> contexts;
    qsizetype contextCount = 0;
    qsizetype openWithoutContext = 0;
    // The priorities of the open tasks that occur, A first, "no priority" (u'~') last.
    QList<QuoPriorityCount> priorities;

    // The archive as given to compute(): whether it was read, how many task lines it had, and
    // when it was not read the note saying so.
    bool archiveRead = false;
    qsizetype archiveTaskCount = 0;
    QString archiveNote;

    // The first day of the week that holds `day`.
    static QDate weekStartOf(const QDate &day, Qt::DayOfWeek firstDayOfWeek);

    // The numbers for `tasks` (a list in any order) and its archive. options.today must be a
    // valid date.
    static QuoTaskStatistics compute(const QList<QuoTaskPtr> &tasks, const QuoArchiveCounts &archive,
                                     const QuoStatisticsOptions &options);
};

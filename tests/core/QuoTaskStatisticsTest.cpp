// SPDX-License-Identifier: MIT
// The statistics' numbers: weeks and their boundaries, the dates a line counts with (in the
// list and in the archive alike), the open tasks by project, context and priority, overdue,
// and the archive file read once per change, or not at all with a note.

#include "core/stats/QuoStatisticsArchive.h"
#include "core/stats/QuoTaskStatistics.h"

#include "TaskListGenerator.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// 2026-12-20 is a Sunday.
const QDate kToday(2026, 12, 20);

QList<QuoTaskPtr> tasksOf(const QStringList &lines)
{
    QList<QuoTaskPtr> tasks;
    for (const QString &line : lines)
        tasks.append(std::make_shared<QuoTask>(line, quint64(tasks.size())));
    return tasks;
}

QuoArchiveCounts archiveOf(const QStringList &lines)
{
    QuoArchiveCounts archive;
    archive.days = QuoStatisticsArchive::countLines(lines.join(u'\n'));
    archive.read = true;
    return archive;
}

QuoStatisticsOptions on(const QDate &today, Qt::DayOfWeek first = Qt::Monday)
{
    QuoStatisticsOptions options;
    options.today = today;
    options.firstDayOfWeek = first;
    return options;
}

// The index of the only week with a count in `field`, -1 when none has one, -2 when several.
int onlyWeek(const QuoTaskStatistics &s, qsizetype QuoWeekCounts::*field)
{
    int found = -1;
    for (int w = 0; w < s.weeks.size(); ++w) {
        if (s.weeks[w].*field == 0)
            continue;
        if (found != -1 || s.weeks[w].*field != 1)
            return -2;
        found = w;
    }
    return found;
}

} // namespace

TEST(QuoTaskStatistics, TwentySixWeeksEndingWithTheWeekOfTodayOnTheGivenFirstDay)
{
    struct Case {
        Qt::DayOfWeek first;
        QDate today;
        QDate lastWeekStart;
    } cases[] = {
        {Qt::Monday, kToday, QDate(2026, 12, 14)},
        {Qt::Sunday, kToday, QDate(2026, 12, 20)},           // today starts its week
        {Qt::Saturday, kToday, QDate(2026, 12, 19)},
        {Qt::Monday, QDate(2026, 12, 21), QDate(2026, 12, 21)},
        {Qt::Monday, QDate(2027, 1, 2), QDate(2026, 12, 28)},   // a week across the new year
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " first day " + std::to_string(c.first));
        const QuoTaskStatistics s = QuoTaskStatistics::compute({}, {}, on(c.today, c.first));
        ASSERT_EQ(s.weeks.size(), 26);
        EXPECT_EQ(s.weeks.last().weekStart, c.lastWeekStart);
        EXPECT_EQ(s.weeks.first().weekStart, c.lastWeekStart.addDays(-25 * 7));
        for (int w = 1; w < 26; ++w)
            EXPECT_EQ(s.weeks[w - 1].weekStart.daysTo(s.weeks[w].weekStart), 7);
        EXPECT_EQ(s.weeks.first().weekStart.dayOfWeek(), c.first);
    }
}

// A completion on each side of each boundary lands in the right week, whether the task is
// still in the list or already archived.
TEST(QuoTaskStatistics, DatesOnEitherSideOfAWeekBoundary)
{
    struct Case {
        Qt::DayOfWeek first;
        const char *date;
        int week;   // -1: in none of the 26
    } cases[] = {
        {Qt::Monday, "2026-12-14", 25}, {Qt::Monday, "2026-12-13", 24}, {Qt::Monday, "2026-12-20", 25},
        {Qt::Monday, "2026-06-22", 0},  {Qt::Monday, "2026-06-21", -1}, {Qt::Monday, "2026-12-21", -1},
        {Qt::Sunday, "2026-12-20", 25}, {Qt::Sunday, "2026-12-19", 24}, {Qt::Sunday, "2026-06-28", 0},
        {Qt::Sunday, "2026-06-27", -1}, {Qt::Sunday, "2026-12-26", 25}, {Qt::Sunday, "2026-12-27", -1},
        {Qt::Monday, "2025-12-15", -1}, {Qt::Monday, "1999-01-01", -1},
    };
    for (const Case &c : cases) {
        const QString line = QStringLiteral("x %1 2026-01-05 done it").arg(QLatin1String(c.date));
        SCOPED_TRACE(line.toStdString() + " first day " + std::to_string(c.first));
        const QuoTaskStatistics inList = QuoTaskStatistics::compute(tasksOf({line}), {}, on(kToday, c.first));
        EXPECT_EQ(onlyWeek(inList, &QuoWeekCounts::completed), c.week);
        EXPECT_EQ(inList.completedInWeeks, c.week < 0 ? 0 : 1);
        const QuoTaskStatistics inArchive = QuoTaskStatistics::compute({}, archiveOf({line}), on(kToday, c.first));
        EXPECT_EQ(inArchive.weeks, inList.weeks);

        const QString created = QStringLiteral("(B) %1 started it").arg(QLatin1String(c.date));
        const QuoTaskStatistics open = QuoTaskStatistics::compute(tasksOf({created}), {}, on(kToday, c.first));
        EXPECT_EQ(onlyWeek(open, &QuoWeekCounts::created), c.week);
        EXPECT_EQ(onlyWeek(open, &QuoWeekCounts::completed), -1);
    }
}

// What one line counts as: completed in which week, created in which week, or without
// creation date; the list and the archive read every line alike.
TEST(QuoTaskStatistics, WhatEachLineCountsAs)
{
    struct Case {
        const char *line;
        int completedWeek;   // -1: none
        int createdWeek;
        bool withoutCreation;
        bool open;
    } cases[] = {
        {"call mom", -1, -1, true, true},                                     // no dates at all
        {"2026-12-15 call mom", -1, 25, false, true},
        {"(A) 2026-12-02 call mom", -1, 23, false, true},
        {"x 2026-12-15 call mom", 25, -1, true, false},                       // completed, no creation date
        {"x 2026-12-15 2026-12-01 call mom", 25, 23, false, false},
        {"x 2026-12-15 2026-02-30 call mom", 25, -1, true, false},            // impossible creation date
        {"x 2026-02-30 2026-12-01 call mom", -1, -1, true, true},             // impossible completion: open
        {"x 2026-12-15", -1, -1, true, true},                                 // the mark needs text after the date
        {"X 2026-12-15 call mom", -1, -1, true, true},                        // capital X is no mark
        {"2026-12-15", -1, 25, false, true},
        {"call mom 2026-12-15 due:2026-12-16", -1, -1, true, true},           // a date inside is no creation date
        {"x 2026-12-15 2026-12-01 call mom\r", 25, 23, false, false},         // CR dropped as from a CR LF file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        const QuoTaskStatistics inList = QuoTaskStatistics::compute(tasksOf({line}), {}, on(kToday));
        EXPECT_EQ(onlyWeek(inList, &QuoWeekCounts::completed), c.completedWeek);
        EXPECT_EQ(onlyWeek(inList, &QuoWeekCounts::created), c.createdWeek);
        EXPECT_EQ(inList.withoutCreationDate, c.withoutCreation ? 1 : 0);
        EXPECT_EQ(inList.openTasks, c.open ? 1 : 0);

        const QuoTaskStatistics inArchive = QuoTaskStatistics::compute({}, archiveOf({line}), on(kToday));
        EXPECT_EQ(inArchive.weeks, inList.weeks);
        EXPECT_EQ(inArchive.withoutCreationDate, inList.withoutCreationDate);
        EXPECT_EQ(inArchive.archiveTaskCount, 1);
        EXPECT_EQ(inArchive.openTasks, 0);   // the archive has no open tasks to count
    }
}

// The archive's lines are read without making tasks; over many generated lines they must
// count exactly what the tasks made from them count.
TEST(QuoTaskStatistics, ArchiveLinesCountAsTheirTasks)
{
    const QStringList lines = QuoTaskListGenerator::lines(5000, 7);
    QuoTaskDayCounts fromTasks;
    for (const QuoTaskPtr &task : tasksOf(lines))
        fromTasks.addTask(*task);
    const QuoTaskDayCounts fromLines = QuoStatisticsArchive::countLines(lines.join(u'\n'));
    EXPECT_EQ(fromLines.completedByDay(), fromTasks.completedByDay());
    EXPECT_EQ(fromLines.createdByDay(), fromTasks.createdByDay());
    EXPECT_EQ(fromLines.withoutCreationDate(), fromTasks.withoutCreationDate());
    EXPECT_EQ(fromLines.taskCount(), fromTasks.taskCount());
    // The generator makes completed tasks, tasks with and without creation dates.
    EXPECT_GT(fromTasks.completedByDay().size(), 100);
    EXPECT_GT(fromTasks.createdByDay().size(), 100);
    EXPECT_GT(fromTasks.withoutCreationDate(), 100);
}

TEST(QuoTaskStatistics, ListAndArchiveAddUp)
{
    const QuoTaskStatistics s = QuoTaskStatistics::compute(
        tasksOf({"x 2026-12-16 2026-12-14 a", "2026-12-14 b", ""}),
        archiveOf({"x 2026-12-15 2026-12-14 c", "", "x 2026-12-01 d", "x 2026-12-17 2026-11-30 e"}), on(kToday));
    EXPECT_EQ(s.weeks[25], (QuoWeekCounts{QDate(2026, 12, 14), 3, 3}));
    EXPECT_EQ(s.weeks[23], (QuoWeekCounts{QDate(2026, 11, 30), 1, 1}));
    EXPECT_EQ(s.completedInWeeks, 4);
    EXPECT_EQ(s.createdInWeeks, 4);
    EXPECT_EQ(s.withoutCreationDate, 1);
    EXPECT_EQ(s.archiveTaskCount, 3);
    EXPECT_EQ(s.openTasks, 1);
}

TEST(QuoTaskStatistics, OpenTasksByProjectContextAndPriority)
{
    QStringList lines = {
        "(A) +home @phone call mom",
        "(A) +home +home @phone twice the same project counts once",
        "(C) +work @office report",
        "+work @office @phone review",
        "+Work case differs",
        "x 2026-12-01 +home @phone completed is not open",
        "+home @phone placeholder h:1",
        "(B) no project or context",
    };
    const QuoTaskStatistics s = QuoTaskStatistics::compute(tasksOf(lines), {}, on(kToday));
    EXPECT_EQ(s.openTasks, 6);
    EXPECT_EQ(s.projects, (QList<QuoNamedCount>{{"+home", 2}, {"+work", 2}, {"+Work", 1}}));
    EXPECT_EQ(s.projectCount, 3);
    EXPECT_EQ(s.openWithoutProject, 1);
    EXPECT_EQ(s.contexts, (QList<QuoNamedCount>{{"@phone", 3}, {"@office", 2}}));
    EXPECT_EQ(s.contextCount, 2);
    EXPECT_EQ(s.openWithoutContext, 2);
    EXPECT_EQ(s.priorities, (QList<QuoPriorityCount>{{u'A', 2}, {u'B', 1}, {u'C', 1}, {u'~', 2}}));
}

TEST(QuoTaskStatistics, TopFifteenMostFirstTiesByName)
{
    QStringList lines;
    // +p00 .. +p19: +pNN on NN % 5 + 1 tasks, so counts tie in fours.
    for (int n = 19; n >= 0; --n)
        for (int k = 0; k <= n % 5; ++k)
            lines.append(QStringLiteral("task +p%1 @c%1").arg(n, 2, 10, QLatin1Char('0')));
    const QuoTaskStatistics s = QuoTaskStatistics::compute(tasksOf(lines), {}, on(kToday));
    ASSERT_EQ(s.projects.size(), 15);
    EXPECT_EQ(s.projectCount, 20);
    QStringList names;
    for (const QuoNamedCount &p : s.projects)
        names.append(p.name + u'=' + QString::number(p.count));
    EXPECT_EQ(names.join(u' '), "+p04=5 +p09=5 +p14=5 +p19=5 +p03=4 +p08=4 +p13=4 +p18=4 "
                                "+p02=3 +p07=3 +p12=3 +p17=3 +p01=2 +p06=2 +p11=2");
    EXPECT_EQ(s.contexts.size(), 15);
    EXPECT_EQ(s.contexts.first(), (QuoNamedCount{"@c04", 5}));
}

TEST(QuoTaskStatistics, OverdueAndDueTodayAgainstTheGivenDay)
{
    const QStringList lines = {
        "a due:2026-12-19", "b due:2026-12-20", "c due:2026-12-21", "d due:2026-02-30", "e",
        "x 2026-12-01 f due:2026-11-01", "g due:2025-01-01 h:1",
    };
    struct Case {
        QDate today;
        qsizetype overdue;
        qsizetype dueToday;
    } cases[] = {
        {QDate(2026, 12, 20), 1, 1},
        {QDate(2026, 12, 21), 2, 1},
        {QDate(2026, 12, 22), 3, 0},
        {QDate(2026, 12, 1), 0, 0},
    };
    // The tasks' own due states were judged against the clock when they were made; the
    // numbers follow the day given.
    const QList<QuoTaskPtr> tasks = tasksOf(lines);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const QuoTaskStatistics s = QuoTaskStatistics::compute(tasks, {}, on(c.today));
        EXPECT_EQ(s.overdue, c.overdue);
        EXPECT_EQ(s.dueToday, c.dueToday);
        EXPECT_EQ(s.openTasks, 5);
    }
}

// ----- The archive file ---------------------------------------------------------------

TEST(QuoStatisticsArchive, MissingOrUnreadableArchivesGiveANoteAndNoCounts)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notUtf8 = dir.filePath("latin1.txt");
    ASSERT_TRUE(QuoTestSupport::writeAll(notUtf8, "x 2026-12-15 2026-12-01 caf\xe9\n"));
    struct Case {
        QString path;
        QString noteHas;
    } cases[] = {
        {QString(), "has no archive"},
        {dir.filePath("done.txt"), "There is no archive " + dir.filePath("done.txt")},
        {folder, "not a regular file"},
        {fifo, "not a regular file"},
        {notUtf8, "not UTF-8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QuoArchiveCounts archive = QuoStatisticsArchive::read(c.path);
        EXPECT_FALSE(archive.read);
        EXPECT_TRUE(archive.note.contains(c.noteHas)) << archive.note.toStdString();
        EXPECT_TRUE(archive.note.endsWith("completed tasks are counted from the task list alone."))
            << archive.note.toStdString();
        EXPECT_EQ(archive.days.taskCount(), 0);
        // The list is still counted, with the note passed on.
        const QuoTaskStatistics s =
            QuoTaskStatistics::compute(tasksOf({"x 2026-12-15 listed"}), archive, on(kToday));
        EXPECT_EQ(s.completedInWeeks, 1);
        EXPECT_FALSE(s.archiveRead);
        EXPECT_EQ(s.archiveNote, archive.note);
    }
}

TEST(QuoStatisticsArchive, AFileWithoutReadPermissionGivesANote)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    QTemporaryDir dir;
    const QString path = dir.filePath("done.txt");
    ASSERT_TRUE(QuoTestSupport::writeAll(path, "x 2026-12-15 a\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const QuoArchiveCounts archive = QuoStatisticsArchive::read(path);
    EXPECT_FALSE(archive.read);
    EXPECT_TRUE(archive.note.startsWith("The archive " + path + " could not be read (")) << archive.note.toStdString();
}

TEST(QuoStatisticsArchive, ReadsLinesWithByteOrderMarkAndCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("done.txt");
    ASSERT_TRUE(QuoTestSupport::writeAll(
        path, "\xEF\xBB\xBFx 2026-12-15 2026-12-14 first\r\n\r\nx 2026-12-16 second\r\nx 2026-12-17 2026-12-15"));
    const QuoArchiveCounts archive = QuoStatisticsArchive::read(path);
    ASSERT_TRUE(archive.read) << archive.note.toStdString();
    EXPECT_TRUE(archive.note.isEmpty());
    EXPECT_EQ(archive.days.taskCount(), 3);
    EXPECT_EQ(archive.days.withoutCreationDate(), 1);
    const QuoTaskStatistics s = QuoTaskStatistics::compute({}, archive, on(kToday));
    EXPECT_EQ(s.weeks[25], (QuoWeekCounts{QDate(2026, 12, 14), 3, 2}));
}

TEST(QuoStatisticsArchive, ReadsAgainOnlyWhenTheFileChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("done.txt");
    QuoStatisticsArchive archive;
    EXPECT_TRUE(archive.refresh(path));
    EXPECT_FALSE(archive.counts().read);
    EXPECT_FALSE(archive.refresh(path));

    ASSERT_TRUE(QuoTestSupport::writeAll(path, "x 2026-12-15 a\n"));
    EXPECT_TRUE(archive.refresh(path));
    EXPECT_TRUE(archive.counts().read);
    EXPECT_EQ(archive.counts().days.taskCount(), 1);
    EXPECT_FALSE(archive.refresh(path));

    // Appended to, as archiving does.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write("x 2026-12-16 b\n"), 15);
    file.close();
    EXPECT_TRUE(archive.refresh(path));
    EXPECT_EQ(archive.counts().days.taskCount(), 2);

    // Replaced by another file of the same size (a rename over it, as a sync tool does).
    const QString other = dir.filePath("other.txt");
    ASSERT_TRUE(QuoTestSupport::writeAll(other, "x 2026-12-17 c\nx 2026-12-18 d\n"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_TRUE(archive.refresh(path));
    EXPECT_EQ(archive.counts().days.completedByDay().value(QDate(2026, 12, 18).toJulianDay()), 1);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(archive.refresh(path));
    EXPECT_FALSE(archive.counts().read);
    EXPECT_EQ(archive.counts().days.taskCount(), 0);
}

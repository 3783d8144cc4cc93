// SPDX-License-Identifier: MIT
#include "core/app/QuoUserDefaults.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoTasklistMetadata.h"

#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QList<QuoTaskPtr> tasksOf(const QStringList &lines)
{
    QList<QuoTaskPtr> tasks;
    for (qsizetype i = 0; i < lines.size(); ++i)
        tasks.append(std::make_shared<QuoTask>(lines[i], quint64(i)));
    return tasks;
}

TEST(QuoTasklistMetadata, CountsSetsMapsAndSortedLists)
{
    QuoTestClock clock(QDate(2026, 3, 10));
    QuoTasklistMetadata m;
    m.updateMetadataFromTaskArray(tasksOf({"x 2026-03-01 old due:2026-03-01 h:1", "(A) +Home +home @work due:2026-03-10",
                                           "(A) +Home twice +Home", "(C) +beta +Alpha +alpha @work @phone due:2026-04-01",
                                           ""}));
    EXPECT_EQ(m.allTaskCount(), 5);
    EXPECT_EQ(m.completedTaskCount(), 1);
    EXPECT_EQ(m.incompleteTaskCount(), 4);
    EXPECT_EQ(m.overdueTaskCount(), 1);
    EXPECT_EQ(m.dueTodayTaskCount(), 1);
    EXPECT_EQ(m.notDueTaskCount() + m.noDueDateTaskCount(), 3);
    EXPECT_EQ(m.hiddenCount(), 1);
    EXPECT_EQ(m.projectsSet().size(), 5);
    EXPECT_EQ(m.projectTaskCounts().value(QStringLiteral("+Home")), 3);
    EXPECT_EQ(m.projectTaskCounts().value(QStringLiteral("+home")), 1);
    EXPECT_EQ(m.contextTaskCounts().value(QStringLiteral("@work")), 2);
    EXPECT_EQ(m.priorityTaskCounts().value(QStringLiteral("A")), 2);
    EXPECT_EQ(m.prioritiesArray(), (QStringList{"A", "C"}));
    EXPECT_EQ(m.prioritiesCount(), 2);
    EXPECT_EQ(m.contextsArray(), (QStringList{"@phone", "@work"}));
    EXPECT_EQ(m.projectsCount(), 5);
    // +Alpha and +alpha (either order) before +beta; case-insensitive, not locale-aware.
    ASSERT_EQ(m.projectsArray().size(), 5);
    EXPECT_EQ(m.projectsArray()[0].toLower(), QStringLiteral("+alpha"));
    EXPECT_EQ(m.projectsArray()[1].toLower(), QStringLiteral("+alpha"));
    EXPECT_EQ(m.projectsArray()[2], QStringLiteral("+beta"));
    EXPECT_EQ(m.contexts(), QStringLiteral("@phone\n@work"));

    // An earlier list is kept by its holder; an empty array clears everything.
    const QStringList before = m.projectsArray();
    m.updateMetadataFromTaskArray(QList<QuoTaskPtr>());
    EXPECT_EQ(before.size(), 5);
    EXPECT_EQ(m.allTaskCount(), 0);
    EXPECT_TRUE(m.projectsSet().isEmpty());
    EXPECT_TRUE(m.priorityTaskCounts().isEmpty());
    EXPECT_EQ(m.projects(), QString());
}

TEST(QuoTasklistMetadata, SkippingAnUnchangedArrayStillSeesChangedLines)
{
    QList<QuoTaskPtr> tasks = tasksOf({"+a", "+b"});
    QuoTasklistMetadata m;
    m.updateMetadataFromTaskArrayIfChanged(tasks);
    EXPECT_EQ(m.projectsArray(), (QStringList{"+a", "+b"}));
    tasks[1]->setRawText(QStringLiteral("+c"));
    m.updateMetadataFromTaskArrayIfChanged(tasks);
    EXPECT_EQ(m.projectsArray(), (QStringList{"+a", "+c"}));
    tasks.removeFirst();
    m.updateMetadataFromTaskArrayIfChanged(tasks);
    EXPECT_EQ(m.projectsArray(), (QStringList{"+c"}));
}

// Counting through a word cache that is kept from one update to the next (lines edited in
// place, tasks added and removed so that positions shift, words renumbered once most cached
// ones are stale, and plain counts mixed in) must equal a fresh count of the same tasks.
TEST(QuoTasklistMetadata, CountingThroughAKeptWordCacheEqualsAFreshCount)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    QList<QuoTaskPtr> tasks = tasksOf(QuoTaskListGenerator::lines(300, 5));
    QuoTasklistMetadata::WordCache cache;
    QuoTasklistMetadata counted;
    quint32 seed = 7;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Even rounds tell the cache which positions changed and vouch for the others; odd
        // ones leave it to check every line.
        const bool told = round % 2 == 0;
        for (int e = 0; e < 60; ++e) {
            const qsizetype at = qsizetype(rnd(quint32(tasks.size())));
            QuoTask &t = *tasks[at];
            if (told)
                cache.forget(at);
            switch (rnd(4)) {
            case 0: t.setRawText(t.rawText() + QStringLiteral(" +p%1 @c%2").arg(rnd(400)).arg(rnd(50))); break;
            case 1: t.setRawText(t.rawText().section(u' ', 1)); break;
            case 2: t.setRawText(QStringLiteral("+Home +home +Home @x")); break;
            case 3: t.setRawText(QString()); break;
            }
        }
        // Tasks removed move the later ones to other positions; tasks appended take new ones.
        const bool moved = round % 10 == 3;
        if (moved)
            tasks.remove(qsizetype(rnd(quint32(tasks.size()))), 1 + qsizetype(rnd(20)));
        if (round % 10 == 6)
            tasks.append(tasksOf({QStringLiteral("new +Home @x"), QStringLiteral("(B) +q%1").arg(round)}));
        cache.prepare(tasks.size(), told && !moved);
        counted.beginUpdate();
        QList<QuoTaskPtr> subset;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            const quint32 how = rnd(8);
            if (how == 0)
                continue;
            subset.append(tasks[i]);
            if (how == 1)
                counted.addTaskToUpdate(*tasks[i]);
            else
                counted.addTaskToUpdate(*tasks[i], cache, i);
        }
        counted.finishUpdate();
        QuoTasklistMetadata fresh;
        fresh.updateMetadataFromTaskArray(subset);
        EXPECT_EQ(counted.allTaskCount(), fresh.allTaskCount());
        EXPECT_EQ(counted.projectTaskCounts(), fresh.projectTaskCounts());
        EXPECT_EQ(counted.contextTaskCounts(), fresh.contextTaskCounts());
        EXPECT_EQ(counted.priorityTaskCounts(), fresh.priorityTaskCounts());
        EXPECT_EQ(counted.projectsSet(), fresh.projectsSet());
        EXPECT_EQ(counted.contextsSet(), fresh.contextsSet());
        EXPECT_EQ(counted.projectsArray(), fresh.projectsArray());
        EXPECT_EQ(counted.contextsArray(), fresh.contextsArray());
        EXPECT_EQ(counted.projectsCount(), fresh.projectsCount());
        EXPECT_EQ(counted.contextsCount(), fresh.contextsCount());
        if (HasFailure())
            return;
    }
}

TEST(QuoDocumentStatusBarText, FillsTagsCaseInsensitivelyAndLeavesOthers)
{
    QTemporaryDir dir;
    QuoUserDefaults::resetForTesting(dir.path());
    QuoTestClock clock(QDate(2026, 3, 10));
    QStringList all;
    for (int i = 0; i < 25; ++i)
        all.append(i < 10 ? QStringLiteral("shown %1").arg(i) : QStringLiteral("x 2026-01-01 other %1").arg(i));
    all[0] = QStringLiteral("shown due:2026-03-10");
    all[1] = QStringLiteral("x 2026-01-01 shown done");
    all[2] = QStringLiteral("x 2026-01-01 shown done");
    all[3] = QStringLiteral("x 2026-01-01 shown done");
    const QList<QuoTaskPtr> tasks = tasksOf(all);
    QuoTasklistMetadata allMeta, shownMeta;
    allMeta.updateMetadataFromTaskArray(tasks);
    shownMeta.updateMetadataFromTaskArray(tasks.mid(0, 10));
    QuoStatusBarValues v{&allMeta, &shownMeta, 2, 1, 3};

    EXPECT_EQ(QuoDocumentStatusBarText(v, QuoDocumentStatusBarText::defaultFormat(), QuoUserDefaults::standard()).statusBarText(),
              QStringLiteral("Filter #: 2 | Sort: Priority | Tasks: 10 of 25 | Incomplete: 7 | Due Today: 1 | "
                             "Overdue: 0 | Hide Future Tasks: No"));
    const struct {
        const char *format;
        const char *expected;
    } cases[] = {
        {"{all tasks}/{ALL TASKS}", "25/25"},
        {"{Open Tasks} {Shown Tasks", "{Open Tasks} {Shown Tasks"},
        {"", ""},
        {"{Selected} selected, sort {Sort Preset}", "3 selected, sort 1"},
        {"{Hide Hidden Tasks}", "No"},
        {"{All Completed}+{All Incomplete}", "18+7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(QuoDocumentStatusBarText(v, QString::fromUtf8(c.format), QuoUserDefaults::standard()).statusBarText(), QString::fromUtf8(c.expected));
    }
    QuoUserDefaults::standard().setBool(true, QStringLiteral("hideHiddenTasks"));
    EXPECT_EQ(QuoDocumentStatusBarText(v, QStringLiteral("{hide hidden tasks}"), QuoUserDefaults::standard()).statusBarText(), QStringLiteral("Yes"));

    // Every tag has a value, and the values are in tag order.
    const auto map = QuoDocumentStatusBarText(v, QString(), QuoUserDefaults::standard()).documentMetadata();
    ASSERT_EQ(map.size(), 26);
    ASSERT_EQ(QuoDocumentStatusBarText::availableTags().size(), 26);
    for (qsizetype i = 0; i < map.size(); ++i)
        EXPECT_EQ(map[i].first, QuoDocumentStatusBarText::availableTags()[i]);
    EXPECT_EQ(map[22].second.toString(), QStringLiteral("Priority"));

    // {All Priorities} counts distinct letters.
    QuoTasklistMetadata pri;
    pri.updateMetadataFromTaskArray(tasksOf({"(A) a", "(A) b", "(C) c"}));
    QuoStatusBarValues pv{&pri, &pri, 0, 0, 0};
    EXPECT_EQ(QuoDocumentStatusBarText(pv, QStringLiteral("{All Priorities}"), QuoUserDefaults::standard()).statusBarText(), QStringLiteral("2"));
}

} // namespace

// SPDX-License-Identifier: MIT
#include "core/app/QuoUserDefaults.h"
#include "core/listviews/QuoCountsStage.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoFilterStage.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/model/QuoTaskList.h"

#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the counts and word lists taken from tasks, and the status bar text filled from them.
// Whole arrays go straight to QuoTasklistMetadata, while QuoCountsStage follows a QuoTaskList
// through its changed signal; the random test holds the second way against the first. On that way
// each batch is handed to apply() when it is signalled, and update() comes later with the filter's
// result for the list as it then stands. tasksOf() numbers its tasks from 0 in line order, and a
// fixed clock keeps due states independent of the day of the run.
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
    // The only due date before 10 March belongs to the completed task, so completion does not take
    // a task out of this count. One task is due today; the other three are the one due in April
    // and the two without a date, the empty line among them.
    EXPECT_EQ(m.overdueTaskCount(), 1);
    EXPECT_EQ(m.dueTodayTaskCount(), 1);
    EXPECT_EQ(m.notDueTaskCount() + m.noDueDateTaskCount(), 3);
    EXPECT_EQ(m.hiddenCount(), 1);
    EXPECT_EQ(m.projectsSet().size(), 5);
    // Counts occurrences, not tasks: one +Home in the second line and two in the third make 3.
    // Case matters, so +home has its own entry.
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

// The counts stage follows a task list: a changed line counts anew, a removed task no more.
TEST(QuoCountsStage, CountsFollowChangedAndRemovedTasks)
{
    QuoTaskList list;
    QuoCountsStage counts;
    QObject::connect(&list, &QuoTaskList::changed, [&counts](const QuoTaskListBatch &batch) { counts.apply(batch); });
    list.reset(tasksOf({"+a", "+b"}));
    // No filter stage runs in this test: the hand-written masks, one entry per task in list order,
    // and this default-madeFlips take the place of its output.
    const QuoFilterStage::Flips every;
    counts.update(list, {1, 1}, every);
    EXPECT_EQ(counts.all().projectsArray(), (QStringList{"+a", "+b"}));
    list.replace(1, std::make_shared<QuoTask>(QStringLiteral("+c"), 1));
    counts.update(list, {1, 1}, every);
    EXPECT_EQ(counts.all().projectsArray(), (QStringList{"+a", "+c"}));
    // Moves +c from slot 1 to slot 0, so its count must move along, and the next mask has one
    // entry.
    list.remove(0, 1);
    counts.update(list, {1}, every);
    EXPECT_EQ(counts.all().projectsArray(), (QStringList{"+c"}));
    EXPECT_EQ(counts.shown().projectsArray(), (QStringList{"+c"}));
}

// The counts kept from one update to the next (lines replaced, tasks added and removed so that
// slots shift, whole batches of changes, word numbers compacted once most are stale, the shown
// slots changing with them) must equal a fresh count of all tasks and of the shown ones.
TEST(QuoCountsStage, KeptCountsAfterRandomBatchesEqualAFreshCount)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    QuoTaskList list;
    QuoFilterStage filter;
    QuoCountsStage counts;
    QObject::connect(&list, &QuoTaskList::changed, [&](const QuoTaskListBatch &batch) {
        filter.apply(batch);
        counts.apply(batch);
    });
    list.reset(tasksOf(QuoTaskListGenerator::lines(300, 5)));
    const QuoPredicatePtr filters[] = {nullptr, QuoPredicate::parse(QStringLiteral("isCompleted == 0")).predicate,
                                       QuoPredicate::parse(QStringLiteral("rawText CONTAINS[c] 'home'")).predicate};
    quint32 seed = 7;
    // The fixed seed repeats the same edits on each run. The low eight bits are dropped because
    // the low bits of such a generator repeat after few steps. n must not be 0. The first call
    // turns 7 into 1025555898, shifted 4006077, and modulo 3 that is 0, so round 0 runs with the
    // null predicate, which shows all tasks.
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    auto expectSame = [](const QuoTasklistMetadata &counted, const QuoTasklistMetadata &fresh) {
        EXPECT_EQ(counted.allTaskCount(), fresh.allTaskCount());
        EXPECT_EQ(counted.completedTaskCount(), fresh.completedTaskCount());
        EXPECT_EQ(counted.incompleteTaskCount(), fresh.incompleteTaskCount());
        EXPECT_EQ(counted.dueTodayTaskCount(), fresh.dueTodayTaskCount());
        EXPECT_EQ(counted.overdueTaskCount(), fresh.overdueTaskCount());
        EXPECT_EQ(counted.notDueTaskCount(), fresh.notDueTaskCount());
        EXPECT_EQ(counted.noDueDateTaskCount(), fresh.noDueDateTaskCount());
        EXPECT_EQ(counted.hiddenCount(), fresh.hiddenCount());
        EXPECT_EQ(counted.projectTaskCounts(), fresh.projectTaskCounts());
        EXPECT_EQ(counted.contextTaskCounts(), fresh.contextTaskCounts());
        EXPECT_EQ(counted.priorityTaskCounts(), fresh.priorityTaskCounts());
        EXPECT_EQ(counted.projectsSet(), fresh.projectsSet());
        EXPECT_EQ(counted.contextsSet(), fresh.contextsSet());
        EXPECT_EQ(counted.prioritiesSet(), fresh.prioritiesSet());
        // Compared element by element, so words that differ only in case, such as +Home and +home,
        // must also come out in the same order both ways.
        EXPECT_EQ(counted.projectsArray(), fresh.projectsArray());
        EXPECT_EQ(counted.contextsArray(), fresh.contextsArray());
        EXPECT_EQ(counted.prioritiesArray(), fresh.prioritiesArray());
        EXPECT_EQ(counted.projectsCount(), fresh.projectsCount());
        EXPECT_EQ(counted.contextsCount(), fresh.contextsCount());
        EXPECT_EQ(counted.prioritiesCount(), fresh.prioritiesCount());
    };
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        if (round % 7 == 0)
            filter.setPredicate(filters[rnd(3)]);
        const bool batched = round % 2 == 0;
        if (batched)
            list.beginBatch();
        // The bound is drawn anew before each pass, so a round makes at least one edit and at most
        // 60.
        for (int e = 0; e < 1 + int(rnd(60)); ++e) {
            const qsizetype at = qsizetype(rnd(quint32(list.size())));
            // Refers to the task the list holds, so it is read before replace() puts another in
            // its place. The new task takes over the id.
            const QuoTask &t = *list.at(at);
            QString line;
            switch (rnd(5)) {
            case 0: line = t.rawText() + QStringLiteral(" +p%1 @c%2").arg(rnd(400)).arg(rnd(50)); break;
            // Drops the first word, so "x old" becomes "old" and counts as open again.
            case 1: line = t.rawText().section(u' ', 1); break;
            case 2: line = QStringLiteral("+Home +home +Home @x (B)"); break;
            case 3: line = QStringLiteral("x ") + t.rawText(); break;
            case 4: line = QString(); break;
            }
            list.replace(at, std::make_shared<QuoTask>(line, t.taskId()));
        }
        // Rounds 3, 13 and so on are odd, so removals go unbatched. The start lies below size - 20
        // and the count is at most 20, which keeps the range inside the list. The size must stay
        // above 20; the eight removals take 160 tasks at most.
        if (round % 10 == 3)
            list.remove(qsizetype(rnd(quint32(list.size() - 20))), 1 + qsizetype(rnd(20)));
        // Rounds 6, 16 and so on are even, so insertions are batched. tasksOf() starts from 0
        // again, so the ids 0 and 1 may already be in the list.
        if (round % 10 == 6)
            list.insert(qsizetype(rnd(quint32(list.size()))),
                        tasksOf({QStringLiteral("(A) new +Home @x"), QStringLiteral("(B) +q%1").arg(round)}));
        if (batched)
            list.endBatch();
        // Must come before counts.update(), which takes this stage's passes() and lastFlips(), and
        // after endBatch(), so that the batch is complete.
        filter.update(list);
        counts.update(list, filter.passes(), filter.lastFlips());
        QList<QuoTaskPtr> shown;
        // Works out the shown tasks without the filter stage, so a wrong mask is noticed as well
        // as a wrong count.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!filter.predicate() || filter.predicate()->evaluate(*list.at(i)))
                shown.append(list.at(i));
        }
        QuoTasklistMetadata freshAll, freshShown;
        freshAll.updateMetadataFromTaskArray(list.tasks());
        freshShown.updateMetadataFromTaskArray(shown);
        expectSame(counts.all(), freshAll);
        expectSame(counts.shown(), freshShown);
        // Kept counts carry an error into later rounds, so the test stops at the first bad one,
        // which the trace names.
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
    QuoStatusBarValues v{&allMeta, &shownMeta, 2, QuoSortType::Priority, 3};

    EXPECT_EQ(QuoDocumentStatusBarText(v, QuoDocumentStatusBarText::defaultFormat(), QuoUserDefaults::standard()).statusBarText(),
              QStringLiteral("Filter #: 2 | Sort: Priority | Tasks: 10 of 25 | Incomplete: 7 | Due Today: 1 | "
                             "Overdue: 0 | Hide Future Tasks: No"));
    // An unknown tag, and one without its closing brace, stay as written. {Sort Preset} gives the
    // number of the sort type, 1 for Priority, not its name.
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
    // The sort name sits at index 22; a tag put in before it shifts this index and changes both
    // sizes above.
    EXPECT_EQ(map[22].second.toString(), QStringLiteral("Priority"));

    // {All Priorities} counts distinct letters.
    QuoTasklistMetadata pri;
    pri.updateMetadataFromTaskArray(tasksOf({"(A) a", "(A) b", "(C) c"}));
    QuoStatusBarValues pv{&pri, &pri, 0, QuoSortType::File, 0};
    EXPECT_EQ(QuoDocumentStatusBarText(pv, QStringLiteral("{All Priorities}"), QuoUserDefaults::standard()).statusBarText(), QStringLiteral("2"));
}

} // namespace

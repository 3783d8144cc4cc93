// SPDX-License-Identifier: MIT
#include "core/listviews/QuoListViewEngine.h"

#include "core/listviews/QuoTaskSorting.h"
#include "core/model/QuoTaskList.h"

#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <gtest/gtest.h>

namespace {

QuoTaskPtr task(const QString &line, quint64 id)
{
    return std::make_shared<QuoTask>(line, id);
}

struct ListView {
    QuoTaskList list;
    QuoListViewEngine engine;
    ListView()
    {
        QObject::connect(&list, &QuoTaskList::changed, [this](const QuoTaskListBatch &batch) { engine.apply(batch); });
    }
};

QStringList linesOf(const QList<QuoTaskPtr> &tasks)
{
    QStringList out;
    for (const QuoTaskPtr &t : tasks)
        out.append(t->rawText());
    return out;
}

// One edit that keeps its row, one that moves its task, one that hides it, a task added, a
// filter changed: what each says about the rows.
TEST(QuoListViewEngine, ArrangedChangeSaysWhatHappenedToTheRows)
{
    ListView view;
    view.list.reset({task("(A) a", 0), task("(B) b", 1), task("(C) c", 2), task("d", 3)});
    view.engine.setPredicate(QuoPredicate::parse(QStringLiteral("isCompleted == 0")).predicate);
    view.engine.setSortType(QuoSortType::Priority);
    EXPECT_TRUE(view.engine.arrange(view.list).reset);
    EXPECT_EQ(linesOf(view.engine.arrangedTasks()), (QStringList{"(A) a", "(B) b", "(C) c", "d"}));

    view.list.replace(1, task("(B) b +more", 1));
    QuoArrangedChange c = view.engine.arrange(view.list);
    EXPECT_FALSE(c.reset);
    EXPECT_EQ(c.changed, QList<qsizetype>{1});
    EXPECT_TRUE(c.removed.isEmpty() && c.inserted.isEmpty() && !c.reordered);
    EXPECT_EQ(view.engine.arrangedTasks()[1], view.list.at(1));

    view.list.replace(0, task("(D) a", 0));   // moves after (C)
    c = view.engine.arrange(view.list);
    EXPECT_EQ(c.removed, QList<qsizetype>{0});
    EXPECT_EQ(c.inserted, QList<qsizetype>{2});
    EXPECT_TRUE(c.changed.isEmpty());
    EXPECT_EQ(linesOf(view.engine.arrangedTasks()), (QStringList{"(B) b +more", "(C) c", "(D) a", "d"}));

    view.list.replace(2, task("x 2026-01-02 c", 2));   // completed: hidden by the filter
    view.list.insert(4, {task("(A) new", 4)});
    c = view.engine.arrange(view.list);
    EXPECT_EQ(c.removed, QList<qsizetype>{1});
    EXPECT_EQ(c.inserted, QList<qsizetype>{0});
    EXPECT_EQ(linesOf(view.engine.arrangedTasks()), (QStringList{"(A) new", "(B) b +more", "(D) a", "d"}));

    EXPECT_TRUE(view.engine.arrange(view.list).isEmpty());
    view.engine.setPredicate(QuoPredicate::parse(QStringLiteral("isCompleted == 0")).predicate);   // the same again
    EXPECT_TRUE(view.engine.arrange(view.list).isEmpty());
    view.engine.setPredicate(nullptr);
    EXPECT_TRUE(view.engine.arrange(view.list).reset);
    view.engine.setSortType(QuoSortType(40));   // names no type: orders like File
    EXPECT_TRUE(view.engine.arrange(view.list).reset);
    EXPECT_EQ(linesOf(view.engine.arrangedTasks()), (QStringList{"(D) a", "(B) b +more", "x 2026-01-02 c", "d", "(A) new"}));
}

// Random batches of replaces, inserts and removals under a filter and a sort type: the change
// replayed on the rows shown before (removed rows taken out from the back, inserted ones put in
// front to back, changed ones replaced) gives the rows shown now, which are those a fresh
// arrangement gives; an edit never resets the rows, and the counts equal a fresh count.
TEST(QuoListViewEngine, ChangeReplayedOnTheOldRowsGivesTheNewRowsAfterRandomBatches)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList pool = QuoTaskListGenerator::lines(2000, 3);
    const QuoPredicatePtr filter = QuoPredicate::parse(QStringLiteral("isCompleted == 0 AND isHidden == 0")).predicate;
    quint32 seed = 99;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    for (const QuoSortType type : {QuoSortType::File, QuoSortType::Priority, QuoSortType::Project, QuoSortType::Alphabetical}) {
        SCOPED_TRACE(testing::Message() << "type " << QuoSortTypes::number(type));
        ListView view;
        QList<QuoTaskPtr> first;
        for (qsizetype i = 0; i < 600; ++i)
            first.append(task(pool[i], quint64(i)));
        view.list.reset(first);
        view.engine.setPredicate(filter);
        view.engine.setSortType(type);
        view.engine.arrange(view.list);
        QList<QuoTaskPtr> shown = view.engine.arrangedTasks();
        quint64 nextId = 600;
        for (int round = 0; round < 120; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            {
                const QuoTaskListBatchScope batch(view.list);
                for (int e = 0, edits = round % 15 == 14 ? 150 : 1 + int(rnd(5)); e < edits; ++e) {
                    const qsizetype at = qsizetype(rnd(quint32(view.list.size())));
                    const QuoTask &t = *view.list.at(at);
                    switch (rnd(6)) {
                    case 0: view.list.replace(at, task(QStringLiteral("x 2026-01-02 ") + t.rawText(), t.taskId())); break;
                    case 1: view.list.replace(at, task(pool[rnd(quint32(pool.size()))], t.taskId())); break;
                    case 2: view.list.replace(at, task(t.rawText(), t.taskId())); break;
                    case 3: view.list.insert(at, {task(pool[rnd(quint32(pool.size()))], nextId++)}); break;
                    case 4: view.list.remove(at, std::min<qsizetype>(1 + qsizetype(rnd(3)), view.list.size() - at)); break;
                    case 5: view.list.insert(view.list.size(), {task(pool[rnd(quint32(pool.size()))], nextId++)}); break;
                    }
                }
            }
            const QuoArrangedChange change = view.engine.arrange(view.list);
            ASSERT_FALSE(change.reset);
            EXPECT_FALSE(change.reordered);
            for (qsizetype k = change.removed.size(); k-- > 0;)
                shown.removeAt(change.removed[k]);
            for (const qsizetype j : change.inserted)
                shown.insert(j, view.engine.arrangedTasks().at(j));
            for (const qsizetype j : change.changed) {
                EXPECT_NE(shown[j], view.engine.arrangedTasks().at(j)) << "a changed row holds another task object";
                shown[j] = view.engine.arrangedTasks().at(j);
            }
            ASSERT_EQ(shown, view.engine.arrangedTasks());

            QList<QuoTaskPtr> fresh;
            for (const QuoTaskPtr &t : view.list.tasks()) {
                if (filter->evaluate(*t))
                    fresh.append(t);
            }
            QuoTaskSorter().sort(fresh, type);
            ASSERT_EQ(linesOf(view.engine.arrangedTasks()), linesOf(fresh));
            QuoTasklistMetadata all, counted;
            all.updateMetadataFromTaskArray(view.list.tasks());
            counted.updateMetadataFromTaskArray(fresh);
            EXPECT_EQ(view.engine.allMetadata().allTaskCount(), all.allTaskCount());
            EXPECT_EQ(view.engine.allMetadata().projectTaskCounts(), all.projectTaskCounts());
            EXPECT_EQ(view.engine.shownMetadata().incompleteTaskCount(), counted.incompleteTaskCount());
            EXPECT_EQ(view.engine.shownMetadata().contextsArray(), counted.contextsArray());
        }
    }
}

} // namespace

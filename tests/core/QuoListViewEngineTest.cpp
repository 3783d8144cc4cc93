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

// The engine fed each change as it is made (as the window's list view feeds it, so that an
// arrangement in the middle of a command sees the list as it is), with several batches, single
// changes and arrangements in the middle of a batch between two arrangements: the shown task
// objects are always those of a fresh arrangement, and every one of them is in the list.
TEST(QuoListViewEngine, FedChangeByChangeShowsTheSameTaskObjectsAsAFreshArrangement)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList pool = QuoTaskListGenerator::lines(500, 5);
    const QuoPredicatePtr filter = QuoPredicate::parse(QStringLiteral("isCompleted == 0")).predicate;
    quint32 seed = 7;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    for (const QuoSortType type : {QuoSortType::File, QuoSortType::Priority, QuoSortType::Alphabetical}) {
        SCOPED_TRACE(testing::Message() << "type " << QuoSortTypes::number(type));
        QuoTaskList list;
        QuoListViewEngine engine;
        QObject::connect(&list, &QuoTaskList::changeRecorded,
                         [&engine](const QuoTaskListChange &change) { engine.apply(QuoTaskListBatch{{change}}); });
        QList<QuoTaskPtr> first;
        engine.setPredicate(filter);
        engine.setSortType(type);
        engine.arrange(list);   // an empty file first
        list.insert(0, {task(pool[0], 0)});
        engine.arrange(list);
        for (qsizetype i = 1; i < 12; ++i)
            first.append(task(pool[i], quint64(i)));
        list.insert(1, first);
        quint64 nextId = 12;
        auto edit = [&] {
            const qsizetype at = list.isEmpty() ? 0 : qsizetype(rnd(quint32(list.size())));
            if (list.isEmpty() || (list.size() < 5 && rnd(2) == 0)) {
                list.insert(at, {task(pool[rnd(quint32(pool.size()))], nextId++)});
                return;
            }
            if (list.size() < 5 && rnd(3) == 0) {
                list.remove(0, list.size());   // every task goes (an undo of the first add, say)
                return;
            }
            const QuoTask &t = *list.at(at);
            switch (rnd(6)) {
            case 0: list.replace(at, task(QStringLiteral("x 2026-01-02 ") + t.rawText(), t.taskId())); break;
            case 1: list.replace(at, task(pool[rnd(quint32(pool.size()))], t.taskId())); break;
            case 2: list.replace(at, task(t.rawText(), t.taskId())); break;   // an equal copy
            case 3: list.insert(at, {task(pool[rnd(quint32(pool.size()))], nextId++)}); break;
            case 4: list.remove(at, std::min<qsizetype>(1 + qsizetype(rnd(3)), list.size() - at)); break;
            case 5: list.insert(list.size(), {task(pool[rnd(quint32(pool.size()))], nextId++)}); break;
            }
        };
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            for (int b = 0, batches = 1 + int(rnd(3)); b < batches; ++b) {
                if (rnd(3) == 0) {
                    edit();   // outside any batch
                    continue;
                }
                const QuoTaskListBatchScope batch(list);
                for (int e = 0, edits = 1 + int(rnd(4)); e < edits; ++e) {
                    edit();
                    if (rnd(4) == 0)
                        engine.arrange(list);   // a look at the shown tasks while a command is half done
                }
            }
            const QuoArrangedChange change = engine.arrange(list);
            ASSERT_FALSE(change.reset);
            QList<QuoTaskPtr> fresh;
            for (const QuoTaskPtr &t : list.tasks()) {
                if (filter->evaluate(*t))
                    fresh.append(t);
            }
            QuoTaskSorter().sort(fresh, type);
            ASSERT_EQ(linesOf(engine.arrangedTasks()), linesOf(fresh));
            for (const QuoTaskPtr &t : engine.arrangedTasks())
                ASSERT_GE(list.indexOf(t.get()), 0) << "shown but not in the list: " << t->rawText().toStdString();
            ASSERT_EQ(engine.arrangedTasks(), fresh);
        }
    }
}

// A few tasks replaced at a time (the common edit): the rows are patched where the changed
// tasks were and are. The engine that patches and one that walks all rows every time are fed
// the same changes, one at a time and with looks in the middle of a command; they tell the
// same rows, the same change, the same row of every slot between arrangements and the same
// counts. Long lines share long beginnings, so the order compares whole keys too.
TEST(QuoListViewEngine, PatchedRowsOfAFewReplacedTasksAreThoseOfTheWalkOverAllRows)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    QStringList pool = QuoTaskListGenerator::lines(400, 11);
    for (int i = 0; i < 60; ++i)
        pool.append(QStringLiteral("a long line that starts like many others do +proj @ctx %1").arg(i % 7));
    const QuoPredicatePtr filter = QuoPredicate::parse(QStringLiteral("isCompleted == 0 AND isHidden == 0")).predicate;
    quint32 seed = 4242;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    for (const QuoSortType type : {QuoSortType::File, QuoSortType::Priority, QuoSortType::Project,
                                   QuoSortType::Alphabetical, QuoSortType::DueDate}) {
        SCOPED_TRACE(testing::Message() << "type " << QuoSortTypes::number(type));
        QuoTaskList list;
        QuoListViewEngine patched;
        QuoListViewEngine walked;
        walked.setRowPatching(false);
        for (QuoListViewEngine *engine : {&patched, &walked}) {
            QObject::connect(&list, &QuoTaskList::changeRecorded,
                             [engine](const QuoTaskListChange &change) { engine->apply(QuoTaskListBatch{{change}}); });
            engine->setPredicate(filter);
            engine->setSortType(type);
        }
        QList<QuoTaskPtr> first;
        for (qsizetype i = 0; i < 300; ++i)
            first.append(task(pool[rnd(quint32(pool.size()))], quint64(i)));
        list.reset(first);
        patched.arrange(list);
        walked.arrange(list);
        auto expectSame = [&](const QuoArrangedChange &a, const QuoArrangedChange &b) {
            EXPECT_EQ(a.reset, b.reset);
            EXPECT_EQ(a.reordered, b.reordered);
            EXPECT_EQ(a.removed, b.removed);
            EXPECT_EQ(a.inserted, b.inserted);
            EXPECT_EQ(a.changed, b.changed);
            ASSERT_EQ(patched.arrangedSlots(), walked.arrangedSlots());
            ASSERT_EQ(patched.arrangedTasks(), walked.arrangedTasks());
        };
        for (int round = 0; round < 250; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            const QuoTaskListBatchScope batch(list);
            for (int e = 0, edits = round % 25 == 24 ? 80 : 1 + int(rnd(4)); e < edits; ++e) {
                const qsizetype at = qsizetype(rnd(quint32(list.size())));
                const QuoTask &t = *list.at(at);
                switch (rnd(5)) {
                case 0: list.replace(at, task(QStringLiteral("x 2026-01-02 ") + t.rawText(), t.taskId())); break;
                case 1: list.replace(at, task(pool[rnd(quint32(pool.size()))], t.taskId())); break;
                case 2: list.replace(at, task(t.rawText(), t.taskId())); break;   // an equal copy
                case 3: list.replace(at, task(t.rawText().startsWith(u"x ") ? t.rawText().mid(13) : t.rawText(), t.taskId())); break;
                case 4: list.replace(at, task(QStringLiteral("(A) ") + t.rawText(), t.taskId())); break;
                }
                for (qsizetype slot = 0; slot < list.size(); slot += 1 + qsizetype(rnd(40)))
                    ASSERT_EQ(patched.rowOfSlot(slot), walked.rowOfSlot(slot)) << "slot " << slot;
                if (rnd(5) == 0) {
                    const QuoArrangedChange a = patched.arrange(list);
                    expectSame(a, walked.arrange(list));   // a look while a command is half done
                }
            }
            const QuoArrangedChange a = patched.arrange(list);
            expectSame(a, walked.arrange(list));
            EXPECT_FALSE(a.reset);
            EXPECT_EQ(patched.allMetadata().projectTaskCounts(), walked.allMetadata().projectTaskCounts());
            EXPECT_EQ(patched.shownMetadata().contextTaskCounts(), walked.shownMetadata().contextTaskCounts());
            EXPECT_EQ(patched.shownMetadata().incompleteTaskCount(), walked.shownMetadata().incompleteTaskCount());
            EXPECT_EQ(patched.allMetadata().completedTaskCount(), walked.allMetadata().completedTaskCount());
        }
        QList<QuoTaskPtr> fresh;
        for (const QuoTaskPtr &t : list.tasks()) {
            if (filter->evaluate(*t))
                fresh.append(t);
        }
        QuoTaskSorter().sort(fresh, type);
        EXPECT_EQ(patched.arrangedTasks(), fresh);
    }
}

// The list handed back to takeArrangedTasks() gives its entries only to rows that show the
// same task object: one that holds other objects (a listener that is behind) changes nothing
// of what is shown, and the handed-back entries of the rows that stay are the very pointers.
TEST(QuoListViewEngine, TakenTasksAreTheRowsWhateverListIsHandedBack)
{
    ListView view;
    QList<QuoTaskPtr> tasks;
    for (int i = 0; i < 40; ++i)
        tasks.append(task(QStringLiteral("(%1) task %2 %3").arg(QChar(u'A' + i % 5)).arg(i).arg(i % 3 ? "cafe" : "tea"), quint64(i)));
    view.list.reset(tasks);
    view.engine.setSortType(QuoSortType::Priority);
    view.engine.arrange(view.list);
    const QList<QuoTaskPtr> all = view.engine.takeArrangedTasks();
    ASSERT_EQ(all.size(), 40);
    const auto search = [](const char *word) {
        return QuoPredicate::comparison(QStringLiteral("rawText"), QuoPredicateOperator::Contains,
                                        QuoPredicateConstant::text(QString::fromLatin1(word)), QuoPredicate::CaseInsensitive);
    };
    view.engine.setPredicate(search("cafe"));
    view.engine.arrange(view.list);
    // Others: copies of the tasks, one per row shown before.
    QList<QuoTaskPtr> others;
    for (const QuoTaskPtr &t : all)
        others.append(task(t->rawText(), t->taskId()));
    const QList<QuoTaskPtr> fromOthers = view.engine.takeArrangedTasks(std::move(others));
    QList<QuoTaskPtr> expected;
    for (const QuoTaskPtr &t : all) {
        if (t->rawText().contains(QStringLiteral("cafe")))
            expected.append(t);
    }
    EXPECT_EQ(fromOthers, expected);
    view.engine.setPredicate(search("e"));
    view.engine.arrange(view.list);
    view.engine.takeArrangedTasks();
    view.engine.setPredicate(search("cafe"));
    view.engine.arrange(view.list);
    QList<QuoTaskPtr> handed = all;
    handed.detach();
    const QuoTask *first = expected.first().get();
    const long before = expected.first().use_count();
    const QList<QuoTaskPtr> fromRows = view.engine.takeArrangedTasks(std::move(handed));
    EXPECT_EQ(fromRows, expected);
    EXPECT_EQ(fromRows.first().get(), first);
    EXPECT_EQ(expected.first().use_count(), before) << "the pointer was copied, not handed on";
}

} // namespace

// A listing made once shows what a kept list view shows of the same tasks: the positions of
// arrangeOnceRows() and the tasks of arrangeOnce(), under a filter and every sort type, on a
// list large enough to be filtered and sorted on several threads.
TEST(QuoListViewEngine, ListingMadeOnceShowsWhatAKeptViewShows)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList lines = QuoTaskListGenerator::lines(30000, 23);
    QList<QuoTaskPtr> tasks;
    for (qsizetype i = 0; i < lines.size(); ++i)
        tasks.append(task(lines[i], quint64(i)));
    const QuoPredicatePtr filter = QuoPredicate::parse(QStringLiteral("isCompleted == 0")).predicate;
    for (qint64 number = 0; number < 9; ++number) {
        const QuoSortType type = QuoSortType(number);
        SCOPED_TRACE(testing::Message() << "type " << number);
        ListView view;
        view.list.reset(tasks);
        view.engine.setPredicate(filter);
        view.engine.setSortType(type);
        view.engine.arrange(view.list);
        const QList<QuoTaskPtr> &kept = view.engine.arrangedTasks();
        ASSERT_LT(kept.size(), tasks.size());
        const std::vector<quint32> rows = QuoListViewEngine::arrangeOnceRows(tasks, filter, type);
        ASSERT_EQ(qsizetype(rows.size()), kept.size());
        bool same = true;
        for (size_t k = 0; k < rows.size() && same; ++k)
            same = tasks[rows[k]] == kept[qsizetype(k)];
        EXPECT_TRUE(same);
        EXPECT_EQ(QuoListViewEngine::arrangeOnce(tasks, filter, type), kept);
    }
}

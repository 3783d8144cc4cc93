// SPDX-License-Identifier: MIT
#include "core/document/QuoArrayController.h"
#include "core/model/QuoTaskList.h"

#include "QuoTestClock.h"
#include "TaskListGenerator.h"

#include <gtest/gtest.h>

namespace {

QuoTaskPtr task(const char *text, quint64 id)
{
    return std::make_shared<QuoTask>(QString::fromUtf8(text), id);
}

// Counts the emissions of one signal.
struct Spy {
    template <typename Signal>
    Spy(QuoArrayController *c, Signal signal)
    {
        QObject::connect(c, signal, c, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

QStringList texts(const QList<QuoTaskPtr> &tasks)
{
    QStringList out;
    for (const QuoTaskPtr &t : tasks)
        out.append(t->rawText());
    return out;
}

class ArrayControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        content = {task("(B) b", 0), task("c", 1), task("(A) a h:1", 2), task("d", 3)};
        controller.setContent(content);
    }
    QuoArrayController controller;
    QList<QuoTaskPtr> content;
};

TEST_F(ArrayControllerTest, ArrangesByFilterAndSortAndKeepsTheSelectionByObject)
{
    EXPECT_EQ(texts(controller.arrangedObjects()), (QStringList{"(B) b", "c", "(A) a h:1", "d"}));
    ASSERT_TRUE(controller.setSelectionIndexes({3, 1, 7, 1}));
    EXPECT_EQ(controller.selectionIndexes(), (QList<qsizetype>{1, 3}));
    EXPECT_FALSE(controller.setSelectionIndexes({1, 3}));   // unchanged: no signal

    Spy arranged(&controller, &QuoArrayController::arrangedObjectsChanged);
    Spy selection(&controller, &QuoArrayController::selectionChanged);
    controller.setSortType(QuoSortType::Priority);
    EXPECT_EQ(texts(controller.arrangedObjects()), (QStringList{"(A) a h:1", "(B) b", "c", "d"}));
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"c", "d"}));
    EXPECT_EQ(controller.selectionIndexes(), (QList<qsizetype>{2, 3}));
    controller.setFilterPredicate(QuoPredicate::parse(QStringLiteral("isHidden == 0 AND rawText != 'd'")).predicate);
    EXPECT_EQ(texts(controller.arrangedObjects()), (QStringList{"(B) b", "c"}));
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"c"}));
    EXPECT_EQ(arranged.count(), 2);
    EXPECT_GE(selection.count(), 2);
    controller.setFilterPredicate(nullptr);
    EXPECT_EQ(controller.arrangedObjects().size(), 4);
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"c"}));   // d was dropped while hidden
    controller.setSortType(QuoSortType(42));
    EXPECT_EQ(controller.sortType(), QuoSortType::File);
    EXPECT_TRUE(controller.setSelectedObjects({content[3], std::make_shared<QuoTask>(QStringLiteral("stranger"), 9)}));
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"d"}));
}

TEST_F(ArrayControllerTest, AddedTasksAreAppendedAndBecomeTheSelection)
{
    controller.setFilterPredicate(QuoPredicate::parse(QStringLiteral("rawText CONTAINS 'x'")).predicate);
    EXPECT_TRUE(controller.arrangedObjects().isEmpty());
    Spy contentSpy(&controller, &QuoArrayController::contentChanged);
    controller.addObjects({task("y1", 4), task("y2", 5)});
    // Shown until the next rearrangement, even though the filter would hide them.
    EXPECT_EQ(texts(controller.arrangedObjects()), (QStringList{"y1", "y2"}));
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"y1", "y2"}));
    EXPECT_EQ(controller.content().size(), 6);
    EXPECT_EQ(contentSpy.count(), 1);
    controller.addObject(task("x", 6));
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"x"}));
    controller.rearrangeObjects();
    EXPECT_EQ(texts(controller.arrangedObjects()), (QStringList{"x"}));
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"x"}));
}

TEST_F(ArrayControllerTest, RemovesByEqualityAndByArrangedIndex)
{
    content.append(task("c", 1));   // equal to content[1]
    content.append(task("c", 7));   // same text, other id: not equal
    controller.setContent(content);
    controller.setSelectionIndexes({1, 5});
    Spy selection(&controller, &QuoArrayController::selectionChanged);
    controller.removeObjects({QuoTask(QStringLiteral("c"), 1), QuoTask(QStringLiteral("nothing"), 0)});
    EXPECT_EQ(texts(controller.content()), (QStringList{"(B) b", "(A) a h:1", "d", "c"}));
    EXPECT_EQ(controller.content().back()->taskId(), 7u);
    EXPECT_EQ(controller.selectionIndexes(), (QList<qsizetype>{3}));
    EXPECT_EQ(selection.count(), 1);
    controller.setSortType(QuoSortType::Alphabetical);   // (A) a h:1, (B) b, c, d
    controller.removeObjectsAtArrangedObjectIndexes({0, 3, 99, -1});
    EXPECT_EQ(texts(controller.content()), (QStringList{"(B) b", "c"}));
    EXPECT_EQ(texts(controller.arrangedObjects()), (QStringList{"(B) b", "c"}));
    EXPECT_EQ(texts(controller.selectedObjects()), (QStringList{"c"}));
}

// The slots of the arranged objects name the very tasks shown, whatever arranged them; while a
// change is only patched in (the rows not arranged since), there are none.
TEST_F(ArrayControllerTest, ArrangedSlotsNameTheTasksShownOnlyWhileTheRowsAreArranged)
{
    auto slotsMatch = [this] {
        const std::vector<quint32> *rowSlots = controller.arrangedSlots();
        if (!rowSlots || rowSlots->size() != size_t(controller.arrangedObjects().size()))
            return false;
        // The marks name the same slots, in slot order.
        const std::vector<quint8> *marks = controller.arrangedSlotMarks();
        if (!marks || marks->size() != size_t(controller.taskList()->size()))
            return false;
        std::vector<quint8> marked(marks->size(), 0);
        for (size_t row = 0; row < rowSlots->size(); ++row) {
            if (controller.taskList()->at((*rowSlots)[row]) != controller.arrangedObjects().at(qsizetype(row)))
                return false;
            marked[(*rowSlots)[row]] = 1;
        }
        return marked == *marks;
    };
    EXPECT_TRUE(slotsMatch());
    controller.setSortType(QuoSortType::Priority);
    EXPECT_TRUE(slotsMatch());
    controller.setFilterPredicate(QuoPredicate::parse(QStringLiteral("rawText != 'c'")).predicate);
    EXPECT_TRUE(slotsMatch());
    controller.taskList()->replace(0, task("(C) b again", 0));
    controller.rearrangeObjects();
    EXPECT_TRUE(slotsMatch());
    // Added at the end, shown though not arranged: no slots until the next arrangement.
    controller.addObject(task("e", 8));
    EXPECT_EQ(controller.arrangedSlots(), nullptr);
    EXPECT_EQ(controller.arrangedSlotMarks(), nullptr);
    controller.rearrangeObjects();
    EXPECT_TRUE(slotsMatch());
    controller.taskList()->remove(1, 1);
    EXPECT_EQ(controller.arrangedSlots(), nullptr);
    controller.rearrangeObjects();
    EXPECT_TRUE(slotsMatch());
}

// Every announcement of the arranged objects, with the rows it names.
struct ChangeRecorder {
    explicit ChangeRecorder(QuoArrayController *c)
    {
        QObject::connect(c, &QuoArrayController::arrangedObjectsChanged, c,
                         [this](const QuoArrangedChange &change) { changes.append(change); });
    }
    QList<QuoArrangedChange> changes;
};

TEST_F(ArrayControllerTest, EachBatchIsAnnouncedOnceWithTheRowsItTouched)
{
    QuoTaskList &list = *controller.taskList();
    ChangeRecorder rec(&controller);
    controller.setSelectionIndexes({1});

    // An edit is a replace in place: one changed row, and the selection moves to the new task.
    const QuoTaskPtr edited = task("c +home", 1);
    list.replace(1, edited);
    ASSERT_EQ(rec.changes.size(), 1);
    EXPECT_FALSE(rec.changes[0].reset);
    EXPECT_EQ(rec.changes[0].changed, QList<qsizetype>{1});
    EXPECT_TRUE(rec.changes[0].removed.isEmpty() && rec.changes[0].inserted.isEmpty());
    EXPECT_EQ(controller.selectedObjects(), QList<QuoTaskPtr>{edited});

    // One batch, announced once when it ends, even with a re-arrangement in its middle: what
    // left and came is told by rows of the arrangement before and after.
    controller.setSortType(QuoSortType::Priority);   // (A) a h:1, (B) b, c +home, d
    rec.changes.clear();
    list.beginBatch();
    list.replace(3, task("(A) d", 3));   // d moves up under the order by priority
    list.remove(0, 1);                   // (B) b leaves
    list.insert(list.size(), {task("e", 4)});
    controller.rearrangeObjects();
    EXPECT_TRUE(rec.changes.isEmpty());
    list.endBatch();
    EXPECT_EQ(texts(controller.arrangedObjects()), (QStringList{"(A) a h:1", "(A) d", "c +home", "e"}));
    ASSERT_EQ(rec.changes.size(), 1);
    const QuoArrangedChange &moved = rec.changes[0];
    EXPECT_FALSE(moved.reset);
    EXPECT_EQ(moved.removed, (QList<qsizetype>{1, 3}));   // (B) b, and d from its old row
    EXPECT_EQ(moved.inserted, (QList<qsizetype>{1, 3}));  // (A) d at its new row, e
    EXPECT_TRUE(moved.changed.isEmpty());

    // Another filter is a reset; a batch that changes nothing says nothing.
    controller.setFilterPredicate(QuoPredicate::parse(QStringLiteral("rawText CONTAINS 'a'")).predicate);
    ASSERT_EQ(rec.changes.size(), 2);
    EXPECT_TRUE(rec.changes[1].reset);
    list.beginBatch();
    list.endBatch();
    EXPECT_EQ(rec.changes.size(), 2);
}

// Two list views of one task list, one patching the rows of a few replaced tasks and one
// comparing all rows every time, through random commands: replaces of selected and other
// tasks (also twice, and with equal copies), now and then a task added or removed, arranged
// not at all, once, or also in the middle of the command, and changes outside any command.
// Both announce the same rows, the same selections and the same arranged objects.
TEST(ArrayControllerPatching, AFewReplacedTasksAreAnnouncedAsTheWalkOverAllRowsAnnouncesThem)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList pool = QuoTaskListGenerator::lines(300, 17);
    quint32 seed = 2026;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    for (const QuoSortType type : {QuoSortType::File, QuoSortType::Priority, QuoSortType::Alphabetical}) {
        SCOPED_TRACE(testing::Message() << "type " << QuoSortTypes::number(type));
        QuoTaskList list;
        QuoArrayController patched;
        QuoArrayController walked;
        walked.setRowPatching(false);
        struct Heard {
            QList<QuoArrangedChange> changes;
            int selections = 0;
        } heard[2];
        int v = 0;
        for (QuoArrayController *c : {&patched, &walked}) {
            Heard *h = &heard[v++];
            QObject::connect(c, &QuoArrayController::arrangedObjectsChanged,
                             [h](const QuoArrangedChange &change) { h->changes.append(change); });
            QObject::connect(c, &QuoArrayController::selectionChanged, [h] { ++h->selections; });
            c->setTaskList(&list);
            c->setFilterPredicateAndSortType(
                QuoPredicate::parse(QStringLiteral("isCompleted == 0 AND isHidden == 0")).predicate, type);
        }
        QList<QuoTaskPtr> first;
        for (qsizetype i = 0; i < 150; ++i)
            first.append(std::make_shared<QuoTask>(pool[rnd(quint32(pool.size()))], quint64(i)));
        list.reset(first);
        quint64 nextId = 150;
        auto replace = [&](qsizetype at) {
            const QuoTask &t = *list.at(at);
            QString line;
            switch (rnd(4)) {
            case 0: line = QStringLiteral("x 2026-01-02 ") + t.rawText(); break;
            case 1: line = pool[rnd(quint32(pool.size()))]; break;
            case 2: line = t.rawText(); break;   // an equal copy
            case 3: line = QStringLiteral("(B) ") + t.rawText(); break;
            }
            list.replace(at, std::make_shared<QuoTask>(line, t.taskId()));
        };
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            const qsizetype shown = patched.arrangedObjects().size();
            if (shown > 0) {
                QList<qsizetype> rows;
                for (int k = 0, n = int(rnd(3)); k < n; ++k)
                    rows.append(qsizetype(rnd(quint32(shown))));
                patched.setSelectionIndexes(rows);
                walked.setSelectionIndexes(rows);
            }
            if (rnd(6) == 0) {
                replace(qsizetype(rnd(quint32(list.size()))));   // outside any command
            } else {
                const QuoTaskListBatchScope batch(list);
                for (int e = 0, edits = 1 + int(rnd(3)); e < edits; ++e) {
                    const QList<QuoTaskPtr> selected = patched.selectedObjects();
                    qsizetype at = qsizetype(rnd(quint32(list.size())));
                    if (!selected.isEmpty() && rnd(2) == 0)
                        at = list.indexOf(selected[qsizetype(rnd(quint32(selected.size())))].get());
                    switch (rnd(12)) {
                    case 0: list.insert(list.size(), {std::make_shared<QuoTask>(pool[rnd(quint32(pool.size()))], nextId++)}); break;
                    case 1: list.remove(at, 1); break;
                    case 2:
                        patched.rearrangeObjects();   // a look while the command is half done
                        walked.rearrangeObjects();
                        break;
                    default: replace(at); break;
                    }
                }
                for (int a = 0, arrangements = int(rnd(3)); a < arrangements; ++a) {
                    patched.rearrangeObjects();
                    walked.rearrangeObjects();
                }
            }
            ASSERT_EQ(heard[0].changes.size(), heard[1].changes.size());
            for (qsizetype k = 0; k < heard[0].changes.size(); ++k) {
                const QuoArrangedChange &a = heard[0].changes[k];
                const QuoArrangedChange &b = heard[1].changes[k];
                EXPECT_EQ(a.reset, b.reset);
                EXPECT_EQ(a.reordered, b.reordered);
                EXPECT_EQ(a.removed, b.removed);
                EXPECT_EQ(a.inserted, b.inserted);
                EXPECT_EQ(a.changed, b.changed);
            }
            EXPECT_EQ(heard[0].selections, heard[1].selections);
            ASSERT_EQ(patched.arrangedObjects(), walked.arrangedObjects());
            ASSERT_EQ(patched.selectionIndexes(), walked.selectionIndexes());
            heard[0].changes.clear();
            heard[1].changes.clear();
        }
    }
}

// The rows of a new filter or order are the engine's until the list of them is needed. Two list
// views of one list, one patching rows and one comparing all of them, go through random filters,
// replaces (in and outside commands), inserts, removals, rearrangements and selections, read
// row by row (which makes no list) and only now and then as the whole list. Row by row and as a
// list they show the same tasks; right after each arrangement these are the tasks a fresh
// arrangement of the list shows; both views announce the same changes and selections.
TEST(ArrayControllerRows, RowsReadOneByOneFollowEveryChangeAsTheWholeListDoes)
{
    QuoTestClock clock(QDate(2026, 1, 15));
    const QStringList pool = QuoTaskListGenerator::lines(300, 23);
    const QList<QuoPredicatePtr> filters = {
        QuoPredicate::parse(QStringLiteral("isCompleted == 0 AND isHidden == 0")).predicate,
        QuoPredicate::parse(QStringLiteral("rawText CONTAINS 'a'")).predicate,
        QuoPredicate::parse(QStringLiteral("rawText CONTAINS 'e'")).predicate,
        nullptr,
    };
    const QuoSortType types[] = {QuoSortType::Priority, QuoSortType::File, QuoSortType::Alphabetical};
    quint32 seed = 77;
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    QuoTaskList list;
    QuoArrayController patched;
    QuoArrayController walked;
    walked.setRowPatching(false);
    QList<QuoArrangedChange> heard[2];
    int selections[2] = {0, 0};
    int v = 0;
    for (QuoArrayController *c : {&patched, &walked}) {
        const int k = v++;
        QObject::connect(c, &QuoArrayController::arrangedObjectsChanged,
                         [&heard, k](const QuoArrangedChange &change) { heard[k].append(change); });
        QObject::connect(c, &QuoArrayController::selectionChanged, [&selections, k] { ++selections[k]; });
        c->setTaskList(&list);
    }
    QList<QuoTaskPtr> first;
    for (qsizetype i = 0; i < 120; ++i)
        first.append(std::make_shared<QuoTask>(pool[rnd(quint32(pool.size()))], quint64(i)));
    list.reset(first);
    quint64 nextId = 120;
    QuoPredicatePtr filter;
    QuoSortType type = QuoSortType::File;
    auto rowsOf = [](const QuoArrayController &c) {
        QList<QuoTaskPtr> rows;
        for (qsizetype i = 0; i < c.arrangedObjectCount(); ++i)
            rows.append(c.arrangedObjectAt(i));
        return rows;
    };
    auto replace = [&](qsizetype at) {
        const QuoTask &t = *list.at(at);
        const QString line = rnd(2) ? pool[rnd(quint32(pool.size()))] : QStringLiteral("(C) ") + t.rawText();
        list.replace(at, std::make_shared<QuoTask>(line, t.taskId()));
    };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        bool arranged = false;
        const QList<QuoTaskPtr> selectedBefore = patched.selectedObjects();
        switch (rnd(8)) {
        case 0:
        case 1:
            filter = filters[qsizetype(rnd(quint32(filters.size())))];
            type = types[rnd(3)];
            patched.setFilterPredicateAndSortType(filter, type);
            walked.setFilterPredicateAndSortType(filter, type);
            arranged = true;
            break;
        case 2:
            replace(qsizetype(rnd(quint32(list.size()))));   // outside any command
            break;
        case 3: {
            const QuoTaskListBatchScope batch(list);
            for (int e = 0, edits = 1 + int(rnd(3)); e < edits; ++e) {
                const QList<QuoTaskPtr> selected = patched.selectedObjects();
                const qsizetype at = !selected.isEmpty() && rnd(2) ? list.indexOf(selected.first().get())
                                                                   : qsizetype(rnd(quint32(list.size())));
                replace(at);
            }
            break;
        }
        case 4:
            if (rnd(2))
                list.insert(qsizetype(rnd(quint32(list.size() + 1))),
                            {std::make_shared<QuoTask>(pool[rnd(quint32(pool.size()))], nextId++)});
            else if (list.size() > 20)
                list.remove(qsizetype(rnd(quint32(list.size()))), 1 + qsizetype(rnd(2)));
            break;
        case 5:
            patched.rearrangeObjects();
            walked.rearrangeObjects();
            arranged = true;
            break;
        default: {
            const qsizetype shown = patched.arrangedObjectCount();
            QList<qsizetype> rows;
            for (int k = 0, n = shown > 0 ? int(rnd(3)) : 0; k < n; ++k)
                rows.append(qsizetype(rnd(quint32(shown))));
            patched.setSelectionIndexes(rows);
            walked.setSelectionIndexes(rows);
            break;
        }
        }
        const QList<QuoTaskPtr> rows = rowsOf(patched);
        ASSERT_EQ(rows, rowsOf(walked));
        if (arranged) {
            ASSERT_EQ(rows, QuoListViewEngine::arrangeOnce(list.tasks(), filter, type));
            // The selection keeps the selected tasks still shown, in their new rows.
            QList<QuoTaskPtr> kept;
            for (const QuoTaskPtr &t : rows) {
                if (selectedBefore.contains(t))
                    kept.append(t);
            }
            ASSERT_EQ(patched.selectedObjects(), kept);
        }
        ASSERT_EQ(patched.selectionIndexes(), walked.selectionIndexes());
        ASSERT_EQ(patched.selectedObjects(), walked.selectedObjects());
        ASSERT_EQ(selections[0], selections[1]);
        ASSERT_EQ(heard[0].size(), heard[1].size());
        for (qsizetype k = 0; k < heard[0].size(); ++k) {
            EXPECT_EQ(heard[0][k].reset, heard[1][k].reset);
            EXPECT_EQ(heard[0][k].removed, heard[1][k].removed);
            EXPECT_EQ(heard[0][k].inserted, heard[1][k].inserted);
            EXPECT_EQ(heard[0][k].changed, heard[1][k].changed);
        }
        heard[0].clear();
        heard[1].clear();
        if (rnd(4) == 0) {
            ASSERT_EQ(patched.arrangedObjects(), rows);
            ASSERT_EQ(walked.arrangedObjects(), rows);
        }
    }
}

} // namespace

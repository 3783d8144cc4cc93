// SPDX-License-Identifier: MIT
#include "core/model/QuoTaskList.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using Kind = QuoTaskListChange::Kind;

QuoTaskPtr task(const QString &line)
{
    return std::make_shared<QuoTask>(line);
}

QStringList lines(const QuoTaskList &list)
{
    QStringList out;
    for (const QuoTaskPtr &t : list.tasks())
        out << t->rawText();
    return out;
}

// Kind, first slot and count of a change, and the lines of the tasks it took out.
struct Shape {
    Kind kind;
    qsizetype first;
    qsizetype count;
    QStringList before;
    friend bool operator==(const Shape &, const Shape &) = default;
    friend std::ostream &operator<<(std::ostream &os, const Shape &s)
    {
        return os << int(s.kind) << '@' << s.first << '+' << s.count << ' '
                  << s.before.join(u'|').toStdString();
    }
};

QList<Shape> shapes(const QuoTaskListBatch &batch)
{
    QList<Shape> out;
    for (const QuoTaskListChange &c : batch.changes) {
        QStringList before;
        for (const QuoTaskPtr &t : c.before)
            before << t->rawText();
        out.append({c.kind, c.first, c.count, before});
    }
    return out;
}

// Records every batch the list emits.
struct BatchRecorder {
    explicit BatchRecorder(QuoTaskList &list)
    {
        QObject::connect(&list, &QuoTaskList::changed, [this](const QuoTaskListBatch &b) { batches << b; });
        QObject::connect(&list, &QuoTaskList::changeRecorded, [this](const QuoTaskListChange &c) {
            recorded << c;
            batchesWhenRecorded << batches.size();
        });
    }
    QList<QuoTaskListBatch> batches;
    QList<QuoTaskListChange> recorded;
    QList<qsizetype> batchesWhenRecorded;   // how many batches had been emitted at each change
};

}  // namespace

TEST(QuoTaskList, ChangesOutsideABatchAreEmittedOneByOne)
{
    QuoTaskList list;
    BatchRecorder rec(list);
    list.insert(0, {task("a"), task("c")});
    list.insert(1, {task("b")});
    list.replace(2, task("C"));
    list.remove(0, 1);
    list.reset({task("x")});
    EXPECT_EQ(lines(list), (QStringList{"x"}));
    ASSERT_EQ(rec.batches.size(), 5);
    const QList<Shape> expected{{Kind::Inserted, 0, 2, {}}, {Kind::Inserted, 1, 1, {}},
                                {Kind::Changed, 2, 1, {"c"}}, {Kind::Removed, 0, 1, {"a"}},
                                {Kind::Reset, 0, 1, {}}};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(shapes(rec.batches[i]), QList<Shape>{expected[i]}) << i;
}

TEST(QuoTaskList, NestedBatchesEmitOnceWhenTheOutermostEndsWithEveryChangeInOrder)
{
    QuoTaskList list;
    list.reset({task("a"), task("b"), task("c"), task("d")});
    BatchRecorder rec(list);
    list.beginBatch();
    list.replace(1, task("B"));
    list.beginBatch();
    list.remove(3, 1);
    list.insert(0, {task("z")});
    list.endBatch();
    EXPECT_TRUE(rec.batches.isEmpty()) << "an inner batch's end must not emit";
    // Views read the list while applying the batch: it is in its final state by then.
    list.replace(2, task("BB"));
    list.replace(3, task("C"));    // next to the previous replace: one range
    list.replace(2, task("BBB"));  // the same slot again: it keeps what it had at first
    list.endBatch();
    ASSERT_EQ(rec.batches.size(), 1);
    const QList<Shape> expected{{Kind::Changed, 1, 1, {"b"}}, {Kind::Removed, 3, 1, {"d"}},
                                {Kind::Inserted, 0, 1, {}}, {Kind::Changed, 2, 2, {"B", "c"}}};
    EXPECT_EQ(shapes(rec.batches[0]), expected);
    EXPECT_EQ(lines(list), (QStringList{"z", "a", "BBB", "C"}));
    // Each change was also told at once, unfolded, while the batch was open.
    EXPECT_EQ(rec.recorded.size(), 6);
    EXPECT_EQ(rec.batchesWhenRecorded, QList<qsizetype>(6, 0));

    // A batch that changes nothing says nothing.
    list.beginBatch();
    list.endBatch();
    EXPECT_EQ(rec.batches.size(), 1);
}

TEST(QuoTaskList, RevisionsAreNeverReusedAndTrackEverySlotChange)
{
    QuoTaskList list;
    QSet<quint64> seen;
    quint64 listRevision = list.revision();
    auto expectFresh = [&](qsizetype position) {
        const quint64 r = list.revisionAt(position);
        EXPECT_FALSE(seen.contains(r)) << "revision " << r << " reused at " << position;
        seen.insert(r);
    };
    auto expectListBumped = [&] {
        EXPECT_GT(list.revision(), listRevision);
        listRevision = list.revision();
    };

    list.reset({task("a"), task("b")});
    expectListBumped();
    expectFresh(0);
    expectFresh(1);
    const quint64 bRevision = list.revisionAt(1);

    list.insert(1, {task("new")});
    expectListBumped();
    expectFresh(1);
    EXPECT_EQ(list.revisionAt(2), bRevision) << "a slot that only moved keeps its revision";

    // Removing a slot and inserting the same task object again is still a new revision.
    const QuoTaskPtr moved = list.at(1);
    list.remove(1, 1);
    expectListBumped();
    list.insert(1, {moved});
    expectListBumped();
    expectFresh(1);

    list.replace(0, list.at(0));
    expectListBumped();
    expectFresh(0);

    list.reset({task("a"), task("b")});
    expectListBumped();
    expectFresh(0);
    expectFresh(1);
    list.reset({});
    expectListBumped();
}

TEST(QuoTaskList, ReplaceKeepsThePositionOfTheSlot)
{
    QuoTaskList list;
    list.reset({task("a"), task("b"), task("c")});
    const QuoTaskPtr before = list.at(1);
    const QuoTaskPtr edited = task("x b");
    list.replace(1, edited);
    EXPECT_EQ(lines(list), (QStringList{"a", "x b", "c"}));
    EXPECT_EQ(list.at(1), edited);
    EXPECT_EQ(list.indexOf(edited.get()), 1);
    EXPECT_EQ(list.indexOf(before.get()), -1);
    // Undoing is replacing back: the line stands where it stood.
    list.replace(1, before);
    EXPECT_EQ(lines(list), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(list.at(1), before);
}

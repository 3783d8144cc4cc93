// SPDX-License-Identifier: MIT
#include "core/model/QuoSlotMemo.h"
#include "core/model/QuoTaskList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QList<QuoTaskPtr> tasks(int count)
{
    QList<QuoTaskPtr> out;
    for (int i = 0; i < count; ++i)
        out.append(std::make_shared<QuoTask>(QStringLiteral("task %1").arg(i), quint64(i)));
    return out;
}

// The value of every slot as the memo and its reader give it (-1: none); both must agree.
std::vector<qint32> values(const QuoSlotMemo &memo, const QuoTaskList &list)
{
    std::vector<qint32> out;
    const std::optional<QuoSlotMemo::Reader> reader = memo.reader();
    for (qsizetype slot = 0; slot < list.size(); ++slot) {
        const qint32 value = memo.value(slot).value_or(-1);
        EXPECT_EQ(reader ? reader->valueOr(slot, -1) : -1, value) << "slot " << slot;
        out.push_back(value);
    }
    return out;
}

TEST(QuoSlotMemo, AValueComesBackOnlyWhileItsSlotHoldsTheSameTask)
{
    QuoTaskList list;
    list.reset(tasks(5));
    QuoSlotMemo memo;
    memo.setList(&list);
    for (qsizetype slot = 0; slot < 5; ++slot)
        memo.set(slot, qint32(10 * slot));
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{0, 10, 20, 30, 40}));

    // A replaced slot has none; the others keep theirs.
    list.replace(2, std::make_shared<QuoTask>(QStringLiteral("other"), 2));
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{0, 10, -1, 30, 40}));
    // An insert moves the tasks after it to other slots: no slot gives the value of the task
    // that was in it before.
    list.insert(1, tasks(1));
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{0, -1, -1, -1, -1, -1}));
    // A removal before them brings tasks back to the slots they were measured in: those give
    // their values again, the moved one (measured at slot 4) does not.
    memo.set(4, 7);
    list.remove(0, 1);
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{-1, 10, -1, 30, -1}));
    // The last slot removed leaves the rest as it was.
    memo.set(1, 11);
    list.remove(4, 1);
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{-1, 11, -1, 30}));
    // A reset has other tasks everywhere, also in a list of the same size.
    memo.set(0, 1);
    list.reset(tasks(4));
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{-1, -1, -1, -1}));
}

TEST(QuoSlotMemo, ValuesOutOfRangeAndOtherListsGiveNothing)
{
    QuoTaskList list;
    list.reset(tasks(3));
    QuoSlotMemo memo;
    EXPECT_FALSE(memo.reader());
    memo.set(0, 5);   // no list yet
    memo.setList(&list);
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{-1, -1, -1}));
    memo.set(-1, 1);
    memo.set(3, 1);
    memo.set(0, -1);
    memo.set(1, QuoSlotMemo::maxValue + 1);
    memo.set(2, QuoSlotMemo::maxValue);
    EXPECT_EQ(values(memo, list), (std::vector<qint32>{-1, -1, QuoSlotMemo::maxValue}));
    EXPECT_FALSE(memo.value(3));
    EXPECT_FALSE(memo.value(-1));

    QuoTaskList other;
    other.reset(tasks(3));
    memo.setList(&other);
    EXPECT_EQ(values(memo, other), (std::vector<qint32>{-1, -1, -1}));
    memo.set(1, 9);
    memo.setList(&other);   // the same list keeps its values
    EXPECT_EQ(memo.value(1), 9);
    memo.clear();
    EXPECT_FALSE(memo.value(1));
    {
        auto gone = std::make_unique<QuoTaskList>();
        gone->reset(tasks(2));
        memo.setList(gone.get());
        memo.set(0, 4);
    }
    EXPECT_EQ(memo.list(), nullptr);   // the list was deleted
    EXPECT_FALSE(memo.value(0));
}

} // namespace

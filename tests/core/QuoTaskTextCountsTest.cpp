// SPDX-License-Identifier: MIT
#include "core/document/QuoTaskTextCounts.h"

#include "core/model/QuoTaskList.h"

#include <gtest/gtest.h>

namespace {

QuoTaskPtr task(const char *text, quint64 id)
{
    return std::make_shared<QuoTask>(QString::fromUtf8(text), id);
}

// The counts follow every kind of change once made, and start afresh after a reset; many
// changes of one text (more than the table's slots) keep the count right.
TEST(QuoTaskTextCounts, FollowsTheListThroughEveryKindOfChange)
{
    QuoTaskList list;
    QuoTaskTextCounts counts(&list);
    list.reset({task("a", 0), task("b", 1), task("b", 2)});
    EXPECT_TRUE(counts.isOnlyOne(QStringLiteral("a")));
    EXPECT_FALSE(counts.isOnlyOne(QStringLiteral("b")));
    EXPECT_FALSE(counts.isOnlyOne(QStringLiteral("c")));   // none

    list.replace(2, task("c", 2));   // b once, c once
    EXPECT_TRUE(counts.isOnlyOne(QStringLiteral("b")));
    EXPECT_TRUE(counts.isOnlyOne(QStringLiteral("c")));
    list.insert(0, {task("c", 3)});
    EXPECT_FALSE(counts.isOnlyOne(QStringLiteral("c")));
    list.remove(0, 2);   // c and a go
    EXPECT_FALSE(counts.isOnlyOne(QStringLiteral("a")));
    EXPECT_TRUE(counts.isOnlyOne(QStringLiteral("c")));

    for (int i = 0; i < 500; ++i)
        list.replace(1, task(i % 2 ? "d" : "c", 2));   // ends as d
    EXPECT_FALSE(counts.isOnlyOne(QStringLiteral("c")));
    EXPECT_TRUE(counts.isOnlyOne(QStringLiteral("d")));
    EXPECT_TRUE(counts.isOnlyOne(QStringLiteral("b")));

    list.reset({task("b", 0), task("b", 1)});
    EXPECT_FALSE(counts.isOnlyOne(QStringLiteral("b")));
    EXPECT_FALSE(counts.isOnlyOne(QStringLiteral("d")));
}

} // namespace

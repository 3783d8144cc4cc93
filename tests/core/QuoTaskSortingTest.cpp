#include "listviews/QuoTaskSorting.h"

#include "QuoTestClock.h"

#include <gtest/gtest.h>

namespace {

QList<QuoTaskPtr> tasksOf(const QStringList &lines)
{
    QList<QuoTaskPtr> tasks;
    for (qsizetype i = 0; i < lines.size(); ++i)
        tasks.append(std::make_shared<QuoTask>(lines[i], quint64(i)));
    return tasks;
}

QStringList sortedLines(const QStringList &lines, quint64 type)
{
    QList<QuoTaskPtr> tasks = tasksOf(lines);
    QuoTaskSorter sorter;
    sorter.sort(tasks, type);
    QStringList out;
    for (const QuoTaskPtr &t : tasks)
        out.append(t->rawText());
    return out;
}

// Each case lists the lines in the expected order; the input is that list reversed (and the ids
// follow the input), so only the keys can produce the order.
TEST(QuoTaskSorting, EachSortTypeOrdersByItsKeys)
{
    QuoTestClock clock(QDate(2026, 3, 10));
    const struct {
        const char *name;
        quint64 type;
        QStringList expected;
    } cases[] = {
        {"priority: letters, then completion, due state, due date, threshold", 1,
         {"(A) overdue due:2026-03-01", "(A) due today due:2026-03-10", "(A) later due:2026-04-01",
          "(A) later still t:2026-01-01 due:2026-05-01", "(A) no due", "(B) b", "(Z) z",
          "plain task", "x 2026-03-01 (A) done (not prioritized)"}},
        {"project: tasks with projects first, case ignored, then priority", 2,
         {"(A) +Alpha first", "(B) +alpha second", "+alpha +beta", "(A) +beta", "(A) no project"}},
        {"context: contexts first, then prioritized first", 3,
         {"(C) @home", "@home no priority", "@phone", "(A) no context"}},
        {"due date: dated first, completion no key", 4,
         {"x 2026-03-01 done due:2026-03-01", "(A) open due:2026-03-02", "open due:2026-03-02", "(A) undated"}},
        {"creation date", 5, {"2026-01-01 early", "2026-02-01 later", "no creation date"}},
        {"completion date: undated last", 6, {"x 2026-03-01 2026-01-01 a", "x 2026-03-05 b", "open c"}},
        {"threshold date: undated first", 7, {"(B) no threshold", "t:2026-01-01 early", "(A) t:2026-02-01", "t:2026-02-01"}},
        {"alphabetical: case ignored", 8, {"apple", "Banana", "cherry"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList input = c.expected;
        std::reverse(input.begin(), input.end());
        EXPECT_EQ(sortedLines(input, c.type).join(u'|').toStdString(), c.expected.join(u'|').toStdString());
    }
}

TEST(QuoTaskSorting, FileOrderTiesAndOutOfRangeTypes)
{
    const QStringList lines = {"c", "a", "b"};
    EXPECT_EQ(sortedLines(lines, 0), lines);
    EXPECT_EQ(sortedLines(lines, 12), lines);   // above 8 orders like "File"
    // Equal keys keep their input order (stable), also under "Alphabetical".
    EXPECT_EQ(sortedLines({"Same", "same", "SAME"}, 8), (QStringList{"Same", "same", "SAME"}));
    // Under "Priority", equal keys fall back to the task id.
    QList<QuoTaskPtr> tasks = {std::make_shared<QuoTask>(QStringLiteral("(A) x"), 5),
                               std::make_shared<QuoTask>(QStringLiteral("(A) x"), 2)};
    QuoTaskSorter sorter;
    sorter.sort(tasks, 1);
    EXPECT_EQ(tasks[0]->taskId(), 2u);
    // A blank task has no dates and comes first under the date sorts.
    EXPECT_EQ(sortedLines({"due:2026-01-01", ""}, 4).front(), QString());
    EXPECT_EQ(sortedLines({"2026-01-01 created", ""}, 5).front(), QString());

    EXPECT_EQ(QuoTaskSorting::sortTypeName(4), QStringLiteral("Due Date"));
    EXPECT_EQ(QuoTaskSorting::sortTypeName(99), QStringLiteral("File"));
    EXPECT_EQ(QuoTaskSorting::sortTypeFromText(QStringLiteral("duedate")), 4u);
    EXPECT_EQ(QuoTaskSorting::sortTypeFromText(QStringLiteral("Completion Date")), 6u);
    EXPECT_EQ(QuoTaskSorting::sortTypeFromText(QStringLiteral(" 8 ")), 8u);
    EXPECT_FALSE(QuoTaskSorting::sortTypeFromText(QStringLiteral("9")).has_value());
    EXPECT_FALSE(QuoTaskSorting::sortTypeFromText(QStringLiteral("size")).has_value());
}

TEST(QuoTaskSorting, ChangedTaskRecomputesOnlyItsOwnCollationKey)
{
    QList<QuoTaskPtr> tasks = tasksOf({"delta", "alpha", "charlie", "bravo"});
    QuoTaskSorter sorter;
    sorter.sort(tasks, 8);
    EXPECT_EQ(sorter.collationKeysComputed(), 4);
    sorter.sort(tasks, 8);
    EXPECT_EQ(sorter.collationKeysComputed(), 4);
    tasks[0]->setRawText(QStringLiteral("zulu"));   // "alpha" -> "zulu"
    sorter.sort(tasks, 8);
    EXPECT_EQ(sorter.collationKeysComputed(), 5);
    EXPECT_EQ(tasks.back()->rawText(), QStringLiteral("zulu"));
    EXPECT_LT(sorter.compare(*tasks[0], *tasks[1], 8), 0);
}

} // namespace

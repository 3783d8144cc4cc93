// SPDX-License-Identifier: MIT
#include "core/document/QuoLineMerge.h"

#include <gtest/gtest.h>

// Readable failure output: lines, not UTF-16 code units.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Each literal is decoded as UTF-8 and becomes one line of the list. L({}) yields a list with no
// lines, which the tables use for an empty file or an edit that inserts nothing.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// Numbers run from 0 to n - 1, so no two lines are equal and each line's number is its index.
// Lists built with prefixes such as "mine " and "theirs " therefore share no line.
QStringList numbered(int n, const QString &prefix = QStringLiteral("task "))
{
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << prefix + QString::number(i);
    return out;
}

} // namespace

// A changed line counts as a removal plus an insertion at the same place. With base a b c, mine a
// B1 c and theirs a B2 c, b is gone on both sides and the two insertions meet in one gap, theirs
// first: a B2 B1 c. An insertion both sides made alike appears once, and a removal by either side
// wins over an untouched line.
TEST(QuoLineMerge, KeepsBothSidesChanges)
{
    struct Case {
        const char *name;
        // Rows are filled by position, so mine and theirs must not be swapped: the expected order
        // puts theirs first where both insert in one gap.
        QStringList base, mine, theirs, expected;
    } cases[] = {
        {"only theirs added", L({"a", "b"}), L({"a", "b"}), L({"a", "b", "c"}), L({"a", "b", "c"})},
        {"only mine changed", L({"a", "b"}), L({"a", "B"}), L({"a", "b"}), L({"a", "B"})},
        {"both appended", L({"a"}), L({"a", "m"}), L({"a", "t"}), L({"a", "t", "m"})},
        {"they removed, I changed another", L({"a", "b", "c"}), L({"a", "b", "C"}), L({"a", "c"}), L({"a", "C"})},
        {"both changed the same line", L({"a", "b", "c"}), L({"a", "B1", "c"}), L({"a", "B2", "c"}),
         L({"a", "B2", "B1", "c"})},
        {"same change on both sides is kept once", L({"a", "b", "c"}), L({"a", "B", "c", "m"}), L({"a", "B", "c"}),
         L({"a", "B", "c", "m"})},
        {"they removed the line I changed", L({"a", "b", "c"}), L({"a", "B", "c"}), L({"a", "c"}), L({"a", "B", "c"})},
        {"I removed the line they changed", L({"a", "b", "c"}), L({"a", "c"}), L({"a", "B", "c"}), L({"a", "B", "c"})},
        {"I removed, they appended", L({"a", "b", "c", "d"}), L({"a", "c", "d"}), L({"a", "b", "c", "d", "e"}),
         L({"a", "c", "d", "e"})},
        {"both removed the same line", L({"a", "b", "c"}), L({"a", "c"}), L({"a", "c", "t"}), L({"a", "c", "t"})},
        {"empty base", L({}), L({"m"}), L({"t"}), L({"t", "m"})},
        {"they emptied the file", L({"a", "b"}), L({"a", "b", "m"}), L({}), L({"m"})},
        {"repeated lines", L({"x", "x", "x"}), L({"x", "x", "x", "m"}), L({"x", "x"}), L({"x", "x", "m"})},
        {"they moved a line up", L({"a", "b", "c"}), L({"a", "b", "c", "m"}), L({"c", "a", "b"}),
         L({"c", "a", "b", "m"})},
        {"both edited at the start", L({"a", "b"}), L({"m", "a", "b"}), L({"t", "a", "b"}), L({"t", "m", "a", "b"})},
        {"lines differing only in trailing space are different", L({"a", "b"}), L({"a", "b "}), L({"a", "b", "c"}),
         L({"a", "b ", "c"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoLineMerge::merge(c.base, c.mine, c.theirs), c.expected);
    }
}

TEST(QuoLineMerge, ChangesNameKeptLinesAndInsertionGaps)
{
    // Three base lines leave four gaps: gap i lies before base line i, and the last one follows
    // the final line. X replaces b, so kept[1] is false and X sits in gap 1, while d lands in gap
    // 3.
    const QuoLineMerge::Changes c = QuoLineMerge::changes(L({"a", "b", "c"}), L({"a", "X", "c", "d"}));
    EXPECT_EQ(c.kept, (QList<bool>{true, false, true}));
    // Asserted, not just expected, because the lines below index up to 3.
    ASSERT_EQ(c.inserted.size(), 4);
    EXPECT_EQ(c.inserted[1], L({"X"}));
    EXPECT_EQ(c.inserted[3], L({"d"}));
    EXPECT_TRUE(c.inserted[0].isEmpty() && c.inserted[2].isEmpty());
}

TEST(QuoLineMerge, DisjointEditsAnywhereInALongListBothApply)
{
    // Edits far apart in a long list with repeated lines: the merge must equal applying both.
    QStringList base = numbered(100000);
    for (int i = 0; i < base.size(); i += 97)
        base[i] = QStringLiteral("(B) repeated line");
    // The list is taken by value, so base stays intact for the next case. Removing repeatedly at
    // the same index works because later lines move down into it.
    const auto edit = [](QStringList lines, int at, int removeCount, const QStringList &insert) {
        for (int i = 0; i < removeCount; ++i)
            lines.removeAt(at);
        for (int i = 0; i < insert.size(); ++i)
            lines.insert(at + i, insert[i]);
        return lines;
    };
    // Both positions count in the unedited base, and the two edits of a row must not touch.
    struct Case {
        int mineAt, mineRemove;
        QStringList mineInsert;
        int theirsAt, theirsRemove;
        QStringList theirsInsert;
    } cases[] = {
        {5, 1, L({"mine changed 5"}), 99990, 0, L({"theirs added"})},
        {0, 3, L({}), 50000, 2, L({"theirs x", "theirs y", "(B) repeated line"})},
        {99999, 1, L({"mine last"}), 0, 0, L({"theirs first"})},
        {40000, 0, numbered(500, QStringLiteral("mine ")), 60000, 500, L({})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mineAt);
        const QStringList mine = edit(base, c.mineAt, c.mineRemove, c.mineInsert);
        const QStringList theirs = edit(base, c.theirsAt, c.theirsRemove, c.theirsInsert);
        // Apply the later edit first so the earlier position stays valid.
        QStringList expected;
        // In the third row, inserting theirs at 0 first would push the last line to 100000, and
        // mine's removal at 99999 would hit its neighbour.
        if (c.mineAt > c.theirsAt)
            expected = edit(edit(base, c.mineAt, c.mineRemove, c.mineInsert), c.theirsAt, c.theirsRemove, c.theirsInsert);
        else
            expected = edit(edit(base, c.theirsAt, c.theirsRemove, c.theirsInsert), c.mineAt, c.mineRemove, c.mineInsert);
        EXPECT_EQ(QuoLineMerge::merge(base, mine, theirs), expected);
    }
}

TEST(QuoLineMerge, EntirelyDifferentSidesLoseNoLine)
{
    // Nothing in common: every line of both sides survives, theirs first.
    const QStringList base = numbered(3000, QStringLiteral("base "));
    const QStringList mine = numbered(3000, QStringLiteral("mine "));
    const QStringList theirs = numbered(3000, QStringLiteral("theirs "));
    // Both sides dropped every base line, so none of them may reappear among the 6000 results.
    EXPECT_EQ(QuoLineMerge::merge(base, mine, theirs), theirs + mine);
}

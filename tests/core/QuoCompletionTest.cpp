// SPDX-License-Identifier: MIT
#include "core/listviews/QuoCompletion.h"

#include <gtest/gtest.h>

namespace {

// Walks word completion from the keystroke to the finished text, using plain strings, ranges and a
// cursor position. A key press decides whether completion starts, the word before the cursor gives
// a range, the text of that range selects candidates from the project or context list, and the
// picked entry replaces the range. Most checks are tables of cases, traced by their input so that
// a failure names its row.
struct RangeCase {
    const char *text;
    qsizetype insertionPoint;   // -1: end of the text
    const char *expected;
    qsizetype expectedLocation;
};

// The range runs back from the insertion point to the nearest + or @, even inside a word: in "x
// @home+gar" the + at 7 wins over the @ at 2. A word without a marker is still returned, and a
// hyphen does not end a marked word. After a trailing space the range is that space itself, and an
// empty text gives an empty range at 0.
TEST(QuoCompletionTest, RangeForUserCompletionTakesMarkedWordAtCursor)
{
    const RangeCase cases[] = {
        {"buy +gro", -1, "+gro", 4},
        {"buy +", -1, "+", 4},
        {"+gro", -1, "+gro", 0},
        {"+", -1, "+", 0},
        {"buy @ho", -1, "@ho", 4},
        {"a+gro", -1, "+gro", 1},
        {"buy mil", -1, "mil", 4},
        {"buy ", -1, " ", 3},
        {"", -1, "", 0},
        {"buy +groceries now", 8, "+gro", 4},   // the part before the cursor only
        {"+my-proj", -1, "+my-proj", 0},
        {"x @home+gar", -1, "+gar", 7},
    };
    for (const RangeCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        // Cutting at the insertion point matters for "buy +groceries now": with 8 the range covers
        // 4 to 8, which is "+gro", and the rest of the word stays out.
        const qsizetype point = c.insertionPoint < 0 ? text.size() : c.insertionPoint;
        const QuoTextRange range = QuoCompletion::rangeForUserCompletion(text, point);
        EXPECT_EQ(QuoCompletion::textOfRange(text, range).toStdString(), c.expected);
        EXPECT_EQ(range.location, c.expectedLocation);
    }
}

TEST(QuoCompletionTest, LeadingCharacterAtStartIsTheRangeItself)
{
    // Nothing lies to the left of location 0, so the result falls back to the text of the range.
    // In the next case the range starts at 2, and the character before it is the + at 1.
    EXPECT_EQ(QuoCompletion::leadingCharacterToLeftOfRange("+gro", {0, 4}), "+gro");
    EXPECT_EQ(QuoCompletion::leadingCharacterToLeftOfRange("a+gro", {2, 3}), "+");
    // Out-of-range ranges are clamped rather than read past the text.
    EXPECT_EQ(QuoCompletion::leadingCharacterToLeftOfRange("ab", {7, 3}), "b");
    // The negative start moves up to 0 and the end is cut at the text's length of 2.
    EXPECT_EQ(QuoCompletion::textOfRange("ab", {-4, 10}), "ab");
}

TEST(QuoCompletionTest, CandidatesMatchCaseInsensitivelyWithTheMarker)
{
    const QuoCompletionLists lists{{"+Garden", "+groceries", "+Work"}, {"@home", "@phone"}};
    EXPECT_EQ(QuoCompletion::completionsForPartialWord("+g", lists),
              QStringList({"+Garden", "+groceries"}));
    // The case typed by the user has no effect on the matches, and candidates keep the order and
    // spelling of the source list.
    EXPECT_EQ(QuoCompletion::completionsForPartialWord("+G", lists),
              QStringList({"+Garden", "+groceries"}));
    EXPECT_EQ(QuoCompletion::completionsForPartialWord("+", lists), lists.projects);
    EXPECT_EQ(QuoCompletion::completionsForPartialWord("@", lists), lists.contexts);
    EXPECT_EQ(QuoCompletion::completionsForPartialWord("@P", lists), QStringList({"@phone"}));
    // The marker takes part: a context never offers projects and the reverse.
    EXPECT_TRUE(QuoCompletion::completionsForPartialWord("@g", lists).isEmpty());
    // Without a marker there is no list to choose from, so a plain word gets no candidates even
    // though "+groceries" contains it.
    EXPECT_TRUE(QuoCompletion::completionsForPartialWord("gro", lists).isEmpty());
    EXPECT_TRUE(QuoCompletion::completionsForPartialWord("@", QuoCompletionLists{}).isEmpty());

    // A missing source array gives no result at all, which differs from the empty list returned
    // for lists without entries.
    EXPECT_FALSE(QuoCompletion::partialCompletionsFromSourceArray(std::nullopt, "+g"));
    EXPECT_EQ(QuoCompletion::partialCompletionsFromSourceArray(QStringList{"+a", "+b"}, "+B"),
              QStringList({"+b"}));
}

// The text already contains the typed key and the cursor stands at its end. The four "buy +gr"
// rows end in a marked word, so only the key code can turn them down; the rows after them fail
// because no marked word ends at the cursor.
TEST(QuoCompletionTest, CompletionStartsInMarkedWordsExceptForDeletionAndEnterKeys)
{
    struct Case {
        const char *text;
        char16_t key;
        bool starts;
    } cases[] = {
        {"buy +g", u'g', true},
        {"buy +", u'+', true},
        {"buy @h", u'h', true},
        {"a+gro", u'o', true},
        {"buy +gr", 8, false},     // Backspace
        {"buy +gr", 127, false},   // Delete
        {"buy +gr", 13, false},    // Return
        {"buy +gr", 3, false},     // Enter
        {"buy gr", u'r', false},
        {"buy +gr ", u' ', false},
        {"", u'a', false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(QuoCompletion::shouldStartCompletion(text, text.size(), c.key), c.starts);
    }
    EXPECT_TRUE(QuoCompletion::keyCharIsADeletionKey(8));
    EXPECT_TRUE(QuoCompletion::keyCharIsEnterKey(3));
    // Line feed (10) does not count as an enter key; of the control codes tried in the table, 13
    // and 3 do.
    EXPECT_FALSE(QuoCompletion::keyCharIsEnterKey(10));
}

TEST(QuoCompletionTest, ReplacingRangePutsCursorAfterTheEntry)
{
    qsizetype cursor = -1;
    EXPECT_EQ(QuoCompletion::replacingRange("buy +gro now", {4, 4}, "+groceries", &cursor),
              "buy +groceries now");
    // The entry starts at 4 and is 10 characters long, so the cursor lands at 14, before the space
    // that precedes "now".
    EXPECT_EQ(cursor, 14);
    EXPECT_EQ(QuoCompletion::replacingRange("+", {0, 1}, "+Work", &cursor), "+Work");
    EXPECT_EQ(cursor, 5);
}

} // namespace

// The highlighted entry is the one to pick, and a sole candidate stands in when nothing is
// highlighted. If the result equals the typed word exactly, there is nothing to pick. The
// comparison with the word is case sensitive, unlike the matching of candidates, so "+Home" still
// becomes "+home".
TEST(QuoCompletionTest, ReturnPicksOnlyWhenPickingChangesTheWord)
{
    const struct {
        const char *word;
        const char *highlighted;
        QStringList candidates;
        std::optional<QString> expected;
    } cases[] = {
        {"+home", "", {"+home"}, std::nullopt},                    // the only one, typed in full
        {"+home", "+home", {"+home", "+homework"}, std::nullopt},  // the highlighted one, typed in full
        {"+ho", "+home", {"+home", "+homework"}, QStringLiteral("+home")},
        {"+ho", "", {"+home"}, QStringLiteral("+home")},
        {"+Home", "+home", {"+home"}, QStringLiteral("+home")},    // case differs: the text changes
        {"+ho", "", {"+home", "+homework"}, std::nullopt},         // nothing highlighted of several
        {"+zzz", "", {}, std::nullopt},                            // nothing to offer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " / " + c.highlighted);
        EXPECT_EQ(QuoCompletion::entryToPick(QString::fromLatin1(c.word), QString::fromLatin1(c.highlighted),
                                             c.candidates),
                  c.expected);
    }
}

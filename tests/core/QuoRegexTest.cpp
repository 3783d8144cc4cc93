// SPDX-License-Identifier: MIT
#include "core/model/QuoRegex.h"

#include <gtest/gtest.h>

// Exercises the regex wrapper used on task text: searching, collecting, replacing and whole-text
// matching. Each test builds a pattern and runs it over short strings whose expected results
// expose one rule, such as literal replacement text or where ^ and $ may match. Patterns that fail
// to compile or run out of time are covered too; both must behave as patterns that match nothing.
TEST(QuoRegex, FourOperationsOverTheWholeText)
{
    // The inner brackets form a nested set, so the class means anything but a space. In the line
    // below b+c is skipped because its plus follows a letter, and the tab does not end a match,
    // which makes +d, tab, +e a single hit.
    const QuoRegex project(QStringLiteral(R"((?<=^|[ ])(\+[^[ ]]+))"));
    const QString line = QStringLiteral("+a b+c +d\t+e");
    EXPECT_TRUE(project.matches(line));
    EXPECT_EQ(project.firstMatch(line), QStringLiteral("+a"));
    EXPECT_EQ(project.allMatches(line), (QStringList{QStringLiteral("+a"), QStringLiteral("+d\t+e")}));
    // The replacement is inserted literally: neither $0 nor the backslash has a special meaning.
    EXPECT_EQ(project.replaceAll(line, QStringLiteral("$0\\")), QStringLiteral("$0\\ b+c $0\\"));
    EXPECT_FALSE(project.matches(QStringLiteral("a+b")));
    EXPECT_FALSE(project.firstMatch(QStringLiteral("a+b")).has_value());
    EXPECT_TRUE(project.allMatches(QString()).isEmpty());

    // The second alternative matches the empty end of the text, so replacing it with nothing
    // leaves a line without a leading due tag unchanged. The optional space goes away together
    // with the tag.
    const QuoRegex leadingDue(QStringLiteral(R"(^due:((\d{4})-(\d{2})-(\d{2}))[ ]?|$)"));
    EXPECT_EQ(leadingDue.replaceAll(QStringLiteral("due:2020-01-05 Task"), QString()), QStringLiteral("Task"));
    EXPECT_EQ(leadingDue.replaceAll(QStringLiteral("Task"), QString()), QStringLiteral("Task"));
}

TEST(QuoRegex, EndOfTextIsTheOnlyEnd)
{
    const QuoRegex hidden(QStringLiteral(R"((?<=^|[ ])(h:1)(?=[ ]|$))"));
    EXPECT_TRUE(hidden.matches(QStringLiteral("a h:1")));
    // A trailing line separator is an ordinary character here, so h:1 is followed by neither a
    // space nor the end.
    EXPECT_FALSE(hidden.matches(QString::fromUtf16(u"a h:1\u2028")));
    EXPECT_FALSE(hidden.matches(QString::fromUtf16(u"a h:1\u0085")));
    const QuoRegex start(QStringLiteral("^b"));
    EXPECT_FALSE(start.matches(QString::fromUtf16(u"a\u2028b")));
}

TEST(QuoRegex, APatternThatDoesNotCompileMatchesNothing)
{
    const QuoRegex broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.matches(QStringLiteral("unclosed")));
    EXPECT_EQ(broken.replaceAll(QStringLiteral("(unclosed"), QStringLiteral("x")), QStringLiteral("(unclosed"));
}

// Patterns come from the user's filters: one that never finishes (an empty loop) or backtracks
// exponentially must end, count as not matching, and stop being tried, while a sound pattern
// beside it keeps working.
TEST(QuoRegex, APatternThatRunsOutOfTimeMatchesNothingFromThenOn)
{
    const QString longLine = QString(40, QLatin1Char('a')) + QLatin1Char('!');
    for (const char *source : {"^*?", "(a+)+$", "(a|aa)*b"}) {
        SCOPED_TRACE(source);
        const QuoRegex pathological(QString::fromLatin1(source));
        // Proves that the pattern compiles, so the failures below come from running it and not
        // from a syntax error.
        ASSERT_TRUE(pathological.isValid());
        EXPECT_FALSE(pathological.matchesWhole(longLine));
        EXPECT_FALSE(pathological.matches(longLine));
        // The state belongs to this one object; the separate pattern after the loop still works on
        // the same long line.
        EXPECT_TRUE(pathological.hasTimedOut());
        // Once out of time it is not tried again, even on text it would match at once.
        EXPECT_FALSE(pathological.matches(QStringLiteral("b")));
        EXPECT_TRUE(pathological.allMatches(longLine).isEmpty());
    }
    const QuoRegex sound(QStringLiteral("a+!"), QuoRegex::NoFlags);
    EXPECT_TRUE(sound.matchesWhole(longLine));
    EXPECT_FALSE(sound.hasTimedOut());
}

TEST(QuoRegex, WholeTextMatchAndCaseFlag)
{
    // matchesWhole needs the pattern to cover the entire text, while matches accepts a hit
    // anywhere, as the last two lines show.
    const QuoRegex word(QStringLiteral("call .*"), QuoRegex::CaseInsensitive);
    EXPECT_TRUE(word.matchesWhole(u"Call Mom"));
    EXPECT_FALSE(word.matchesWhole(u"please call Mom"));
    EXPECT_TRUE(word.matches(QStringLiteral("please call Mom")));
}

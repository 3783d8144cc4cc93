// SPDX-License-Identifier: MIT
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"

#include "core/model/QuoDisplayText.h"

#include <gtest/gtest.h>

namespace {

// Checks how a task line becomes display text: displayText() returns the text plus styled runs,
// describe() flattens these into one string, and each case compares that with a literal. The
// colours are markers, not real shades: every red component is a distinct number from 1 to 9,
// which colorName() turns back into a role name. The test clock is set before a task is built,
// because its due state depends on the current day.
const QuoDisplayColors kColors{
    {1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}, {5, 0, 0, 255},
    {6, 0, 0, 255}, {7, 0, 0, 255}, {8, 0, 0, 255}, {9, 0, 0, 255},
};

const char *colorName(const QuoColor &c)
{
    // Indexed by the red component, so the order must match the one in which kColors fills
    // QuoDisplayColors: red 5 gives "context". Entry 0 stands for a value kColors never uses.
    static const char *names[] = {"?",       "completed", "dueToday", "overdue",  "project",
                                  "context", "tag",       "due",      "threshold", "creation"};
    // A red of 10 or more would index past the ten names, so it becomes "?" and shows up as a
    // mismatch in the compared string.
    return c.red < 10 ? names[c.red] : "?";
}

// The runs as "text!attributes" joined by "|", after checking that they cover
// the text consecutively and that neighbours differ.
std::string describe(const QuoDisplayText &t)
{
    std::string out;
    // Where the next run has to start; a gap or an overlap between runs fails the check in the
    // loop.
    int pos = 0;
    for (qsizetype i = 0; i < t.runs.size(); ++i) {
        const QuoTextRun &r = t.runs[i];
        EXPECT_EQ(r.start, pos);
        EXPECT_GT(r.length, 0);
        if (i > 0) {
            const QuoTextRun &p = t.runs[i - 1];
            // Neighbours with the same four attributes should have been one run, so a needless
            // split fails here even if it would look the same on screen.
            EXPECT_FALSE(p.bold == r.bold && p.strikethrough == r.strikethrough && p.color == r.color
                         && p.link == r.link);
        }
        pos = r.start + r.length;
        if (!out.empty())
            out += '|';
        out += t.text.mid(r.start, r.length).toStdString();
        if (r.bold)
            out += "!b";
        if (r.strikethrough)
            out += "!s";
        if (r.color)
            out += std::string("!") + colorName(*r.color);
        if (r.link)
            out += "!link";
    }
    // Catches text left over behind the last run. Empty text passes with no runs at all: 0 equals
    // 0.
    EXPECT_EQ(pos, t.text.size());
    return out;
}

} // namespace

TEST(QuoDisplayText, StylesOfLines)
{
    QuoTestClock clock(QDate(2020, 1, 15));
    // In `styled`, "|" separates runs and each "!" names an attribute of the run it follows. The
    // space before a date belongs to the date's run; at the start of a line, the space after it
    // does. The due state colours only the plain text, while projects, contexts and tags keep
    // their own colours.
    struct Case {
        const char *line;
        bool selected;
        bool highlight;
        const char *styled;
    } cases[] = {
        {"x 2020-01-01 Call mom +family", false, true, "x 2020-01-01 Call mom +family!s!completed"},
        {"x 2020-01-01 Call mom +family", true, false, "x 2020-01-01 Call mom +family!s!completed"},
        {"(A) Call mom", true, true, "(A)!b| Call mom"},
        {"(A) Call mom", false, false, "(A)!b| Call mom"},
        {"(A) Call +mom due:2019-01-01", false, false, "(A)!b| Call +mom due:2019-01-01"},
        {"Call +family @phone due:2020-02-05", false, true,
         "Call |+family!project| |@phone!context| due:2020-02-05!due"},
        {"Call +family due:2019-01-01", false, true, "Call !overdue|+family!project| due:2019-01-01!due"},
        {"Pay due:2020-01-15", false, true, "Pay!dueToday| due:2020-01-15!due"},
        {"due:2020-02-05 Call", false, true, "due:2020-02-05 !due|Call"},
        {"Call +proj:x", false, true, "Call |+proj:x!tag"},
        {"Call rec:1w h:1", false, true, "Call |rec:1w!tag| |h:1!tag"},
        {"Call t:2020-01-01", false, true, "Call| t:2020-01-01!threshold"},
        {"t:2020-01-01 Call", false, true, "t:2020-01-01 !threshold|Call"},
        {"2020-01-01 Call", false, true, "2020-01-01!creation| Call"},
        {"foo (B) 2020-01-01 bar", false, true, "foo (B) |2020-01-01!creation| bar"},
        {"(A) 2020-01-01 +p", false, true, "(A)!b| |2020-01-01!creation| |+p!project"},
        {"Call due:2020-02-05x", false, true, "Call |due:2020-02-05x!tag"},
        {"a:b\tc:d", false, true, "a:b!tag|\tc:d"},
        {"Read https://a.org/+x now", false, true, "Read |https://a.org/+x!tag!link| now"},
        {"x 2020-01-01 https://a.org", false, true, "x 2020-01-01 !s!completed|https://a.org!s!completed!link"},
        {"", false, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QuoTask task(QString::fromUtf8(c.line));
        const QuoDisplayText text = task.displayText(c.selected, c.highlight, kColors);
        // Styling must not add, drop or change a character of the line.
        EXPECT_EQ(text.text, task.rawText());
        EXPECT_EQ(describe(text), c.styled);
    }
}

TEST(QuoDisplayText, DueColoursFollowTheStoredState)
{
    QuoTestClock clock(QDate(2020, 1, 15));
    const QuoTask task(QStringLiteral("Pay due:2020-01-15"));
    // Five days later the task would count as overdue, but the state was stored when the task was
    // built on its due day, and displayText() does not work it out again.
    clock.set(QDate(2020, 1, 20));
    EXPECT_EQ(describe(task.displayText(false, true, kColors)), "Pay!dueToday| due:2020-01-15!due");
}

TEST(QuoDisplayText, ARowShowsABoundedPrefixOfAHugeLineWhileTheTaskKeepsItWhole)
{
    QuoTestClock clock(QDate(2020, 1, 15));
    // 50 MB on one line: colouring and drawing look at the first quoDisplayPrefixLimit units.
    const QString tail(50 << 20, u'w');
    // " +late" sits behind 50 << 20 = 52,428,800 filler characters, far beyond the prefix, so only
    // code that reads the whole line can find it.
    const QString line = QStringLiteral("(A) Call +family @phone due:2020-02-05 ") + tail + QStringLiteral(" +late");
    const QuoTask task(line);
    EXPECT_EQ(task.rawText(), line);
    EXPECT_EQ(task.projects(), QStringLiteral("+family, +late"));   // parsed from the whole line

    const QuoDisplayText text = task.displayText(false, true, kColors);
    ASSERT_EQ(text.text.size(), quoDisplayPrefixLimit);
    EXPECT_EQ(text.text, line.left(quoDisplayPrefixLimit));
    const std::string styled = describe(text);   // also checks that the runs cover the prefix
    const std::string head = "(A)!b| Call |+family!project| |@phone!context| due:2020-02-05!due| wwwww";
    // Only the start is compared, since the last run goes on with filler up to the limit.
    EXPECT_EQ(styled.substr(0, head.size()), head);
    // "(A)", " Call ", "+family", " ", "@phone", " due:2020-02-05" and the filler; "+late" gets no
    // run.
    EXPECT_EQ(text.runs.size(), 7);
    EXPECT_EQ(task.displayText(false, false, kColors).text.size(), quoDisplayPrefixLimit);

    // The cut never splits a surrogate pair, and short lines are shown whole.
    const QString emoji = QString(quoDisplayPrefixLimit - 1, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + u'b';
    // The emoji takes two UTF-16 units, at indexes limit - 1 and limit. A cut at the limit would
    // keep only its first half, so the prefix ends one unit earlier.
    EXPECT_EQ(quoDisplayPrefixLength(emoji), quoDisplayPrefixLimit - 1);
    EXPECT_EQ(QuoTask(emoji).displayText(false, true, kColors).text, emoji.left(quoDisplayPrefixLimit - 1));
    const QString exact(quoDisplayPrefixLimit, u'a');
    EXPECT_EQ(quoDisplayPrefixLength(exact), quoDisplayPrefixLimit);
    EXPECT_EQ(quoDisplayPrefixLength(QStringLiteral("short")), 5);
}

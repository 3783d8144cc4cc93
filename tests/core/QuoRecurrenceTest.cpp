// SPDX-License-Identifier: MIT
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"

#include <gtest/gtest.h>

namespace {

// Checks how a task line with a rec: tag yields the next task of its series. The first test fixes
// today's date with a test clock, builds a task from text and compares the raw text of the
// follow-up with an expected line. The others feed in lines without a usable pattern, read back a
// pattern's strictness, unit and count, and set the threshold date from its distance to the due
// date.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

TEST(QuoRecurrence, NextTaskOfTheSeries)
{
    // A plain pattern counts from today and a + pattern from the due date: with today 12 January
    // and due 10 January, 1w gives the 19th and +1w the 17th. A month or year step that lands on a
    // missing day falls back to the last day of that month. Business days skip weekends, so 3b
    // from Friday the 10th gives Wednesday the 15th, but 0b stays on Sunday the 12th. The
    // threshold keeps its distance: 10 minus 7 is 3 days, so due 17 gives t 14.
    struct Case {
        const char *line;
        QDate today;
        const char *next;
    } cases[] = {
        {"Water plants due:2020-01-10 rec:1w", d(2020, 1, 12), "Water plants due:2020-01-19 rec:1w"},
        {"Water plants due:2020-01-10 rec:+1w", d(2020, 1, 12), "Water plants due:2020-01-17 rec:+1w"},
        {"Pay rent rec:+1m due:2020-01-31", d(2020, 2, 3), "Pay rent rec:+1m due:2020-02-29"},
        {"Renew rec:1y", d(2020, 2, 29), "Renew rec:1y due:2021-02-28"},
        {"Report rec:3b", d(2020, 1, 10), "Report rec:3b due:2020-01-15"},
        {"Report rec:1b", d(2020, 1, 11), "Report rec:1b due:2020-01-13"},
        {"Report rec:5B", d(2020, 1, 12), "Report rec:5B due:2020-01-17"},
        {"Check rec:0d", d(2020, 1, 12), "Check rec:0d due:2020-01-12"},
        {"Check rec:0b", d(2020, 1, 12), "Check rec:0b due:2020-01-12"},
        {"Plan due:2020-01-10 t:2020-01-07 rec:+1w", d(2020, 1, 12), "Plan due:2020-01-17 t:2020-01-14 rec:+1w"},
        {"Plan due:2020-01-10 t:2020-01-12 rec:+1w", d(2020, 1, 12), "Plan due:2020-01-17 t:2020-01-17 rec:+1w"},
        {"Plan t:2020-01-09 rec:1w", d(2020, 1, 12), "Plan t:2020-01-16 rec:1w due:2020-01-19"},
        {"(A) 2020-01-01 Call rec:2D", d(2020, 1, 12), "(A) 2020-01-01 Call rec:2D due:2020-01-14"},
        // Strict and non-strict agree without a due date; a due date that is
        // no real date counts as none.
        {"Sweep rec:+3d", d(2020, 1, 12), "Sweep rec:+3d due:2020-01-15"},
        {"Sweep rec:+3d due:2021-02-29", d(2020, 1, 12), "Sweep rec:+3d due:2020-01-15"},
        // Every date-form due tag gets the new date.
        {"Two due:2020-01-01 due:2020-02-01 rec:+1d", d(2020, 1, 12), "Two due:2020-01-02 due:2020-01-02 rec:+1d"},
        // A step beyond the representable dates leaves the due date as it was.
        {"Far due:2020-01-01 rec:+99999999999999999999y", d(2020, 1, 12),
         "Far due:2020-01-01 rec:+99999999999999999999y"},
        {"Far rec:9223372036854775807b", d(2020, 1, 12), "Far rec:9223372036854775807b"},
        {"Far t:2020-01-09 rec:+99999999999999999999y", d(2020, 1, 12), "Far t:2020-01-09 rec:+99999999999999999999y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        QuoTestClock clock(c.today);
        const QuoTask task(QString::fromLatin1(c.line), 9);
        const std::optional<QuoTask> next = task.newRecurringTask();
        // Must come before next is dereferenced, and a failure here ends the whole test, not just
        // this case.
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->rawText(), QString::fromLatin1(c.next));
        EXPECT_EQ(next->taskId(), 9u);
        EXPECT_FALSE(next->isCompleted());
        EXPECT_EQ(task.rawText(), QString::fromLatin1(c.line));   // the source is untouched
    }
}

TEST(QuoRecurrence, NotRecurringGivesNothing)
{
    QuoTestClock clock(d(2020, 1, 12));
    // A pattern needs both a digit and a unit letter, and the rec key must be lower case, although
    // the unit letter may be upper case as in rec:2D.
    for (const char *line : {"Task", "Task rec:2", "Task rec:x", "Task REC:2d", "", "Task rec:+d"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(QuoTask(QString::fromLatin1(line)).newRecurringTask().has_value());
    }
}

TEST(QuoRecurrence, PatternParts)
{
    // Leading zeros are dropped, so 007 counts as 7. A count too large for qint64 is held at its
    // maximum instead of wrapping, and a task without a pattern reports unit None with count 0.
    struct Case {
        const char *line;
        bool strict;
        QuoCalendarUnit unit;
        qint64 count;
    } cases[] = {
        {"a rec:+12w", true, QuoCalendarUnit::Week, 12},
        {"a rec:3M", false, QuoCalendarUnit::Month, 3},
        {"a rec:007y", false, QuoCalendarUnit::Year, 7},
        {"a rec:1b", false, QuoCalendarUnit::BusinessDay, 1},
        {"a rec:99999999999999999999d", false, QuoCalendarUnit::Day, std::numeric_limits<qint64>::max()},
        {"a", false, QuoCalendarUnit::None, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QuoTask task(QString::fromLatin1(c.line));
        EXPECT_EQ(task.recurrencePatternIsStrict(), c.strict);
        EXPECT_EQ(task.calendarUnitFromRecurrencePattern(), c.unit);
        EXPECT_EQ(task.numberOfCalendarUnitsFromRecurrencePattern(), c.count);
    }
    // Digits of other scripts count as \d does (Arabic-Indic 1 and 2).
    const QuoTask arabic(QString::fromUtf8("a rec:\xd9\xa1\xd9\xa2" "d"));
    // The text literal is split before its final d because d is a hex digit and would otherwise be
    // read as part of the \xa2 escape.
    EXPECT_TRUE(arabic.isRecurring());
    EXPECT_EQ(arabic.numberOfCalendarUnitsFromRecurrencePattern(), 12);
}

TEST(QuoRecurrence, ThresholdKeepsItsDistanceBeforeTheDueDate)
{
    QuoTask task(QStringLiteral("Plan due:2020-01-20"));
    // Three days before 20 January is the 17th, and the missing t: tag is appended.
    task.setThresholdDateBasedDaysBetweenThresholdDateAndDueDate(3);
    EXPECT_EQ(task.rawText(), QStringLiteral("Plan due:2020-01-20 t:2020-01-17"));
    // A negative distance would put the threshold after the due date, so it is treated as zero.
    // The existing t: tag is rewritten, not joined by a second one.
    task.setThresholdDateBasedDaysBetweenThresholdDateAndDueDate(-2);
    EXPECT_EQ(task.rawText(), QStringLiteral("Plan due:2020-01-20 t:2020-01-20"));
}

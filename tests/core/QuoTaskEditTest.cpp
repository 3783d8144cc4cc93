// SPDX-License-Identifier: MIT
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"

#include "core/model/QuoDateUtility.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Edit = std::function<void(QuoTask &)>;

// One row of an edit table: the edit is applied to a task made from the before text and must give
// exactly the after text, spaces included. The tests build their edits as small lambdas and hand
// the rows to runCases, which also compares the edited task with a newly parsed one. Edits that
// depend on today need a test clock that outlives the runCases call. Refused dates have a table of
// their own, because there the result of the edit counts too.
struct Case {
    const char *name;
    Edit edit;
    const char *before;
    const char *after;
};

// Years outside 1 to 9999 pass through as valid dates, which the refusal rows rely on; QDate
// itself accepts 10000 and -1.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Each row gets a new task, so rows cannot affect each other, and the id must survive the edit.
void runCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on \"" + c.before + "\"");
        QuoTask task(QString::fromUtf8(c.before), 4);
        c.edit(task);
        EXPECT_EQ(task.rawText(), QString::fromUtf8(c.after));
        EXPECT_EQ(task.taskId(), 4u);
        // The derived fields agree with the new line.
        const QuoTask fresh(task.rawText(), 4);
        // An edit that changed the text but left its parsed fields stale would pass the text check
        // above and fail here.
        EXPECT_EQ(task.isCompleted(), fresh.isCompleted());
        EXPECT_EQ(task.dueDateText(), fresh.dueDateText());
        EXPECT_EQ(task.priority(), fresh.priority());
        EXPECT_EQ(task.creationDateText(), fresh.creationDateText());
    }
}

} // namespace

TEST(QuoTaskEdit, TextOperations)
{
    // The lambdas keep just the pointers, which is enough because the string literals live as long
    // as the program.
    auto append = [](const char *t) { return [t](QuoTask &task) { task.appendText(QString::fromUtf8(t)); }; };
    auto prepend = [](const char *t) { return [t](QuoTask &task) { task.prependText(QString::fromUtf8(t)); }; };
    auto replace = [](const char *f, const char *r) {
        return [f, r](QuoTask &task) { task.replaceText(QString::fromUtf8(f), QString::fromUtf8(r)); };
    };
    // Append adds its space even for empty text, but not on an empty line. Prepend goes behind a
    // leading completion mark, priority and dates; in "foo (B) 2020-01-01 bar" these are not at
    // the start, so the text goes to the very front. Replace is case-sensitive and runs left to
    // right without overlap: in "aaa" the first "aa" becomes "b" and the single "a" stays, giving
    // "ba". An empty search text changes nothing, and "$1\" is inserted literally, not as a
    // pattern reference.
    runCases({
        {"append", append("+home"), "Call mom", "Call mom +home"},
        {"append", append("+home"), "", "+home"},
        {"append", append(""), "Call mom", "Call mom "},
        {"append", append("more"), "x 2020-01-01 done", "x 2020-01-01 done more"},
        {"prepend", prepend("Call"), "(A) 2020-01-01 mom", "(A) 2020-01-01 Call mom"},
        {"prepend", prepend("Call"), "x 2020-02-01 2020-01-01 mom", "x 2020-02-01 2020-01-01 Call mom"},
        {"prepend", prepend("Call"), "x 2020-02-01 mom", "x 2020-02-01 Call mom"},
        {"prepend", prepend("Call"), "(B) mom", "(B) Call mom"},
        {"prepend", prepend("Call"), "2020-01-01 mom", "2020-01-01 Call mom"},
        {"prepend", prepend("Call"), "mom", "Call mom"},
        {"prepend", prepend("Call"), "2020-01-01", "2020-01-01 Call "},
        {"prepend", prepend("Call"), "x 2020-02-01 2020-01-01", "x 2020-02-01 2020-01-01 Call "},
        {"prepend", prepend("Call"), "foo (B) 2020-01-01 bar", "Call foo (B) 2020-01-01 bar"},
        {"prepend", prepend("Call"), "", "Call"},
        {"replace", replace("mom", "dad"), "Call mom about mom", "Call dad about dad"},
        {"replace", replace("Mom", "dad"), "Call mom", "Call mom"},
        {"replace", replace("aa", "b"), "aaa", "ba"},
        {"replace", replace("", "dad"), "Call mom", "Call mom"},
        {"replace", replace("mom", "$1\\"), "Call mom", "Call $1\\"},
        {"replace", replace("x", "y"), "", ""},
    });
}

TEST(QuoTaskEdit, PriorityOperations)
{
    auto setPriority = [](char16_t p) { return [p](QuoTask &t) { t.setPriority(p); }; };
    Edit increase = [](QuoTask &t) { t.increasePriority(); };
    Edit decrease = [](QuoTask &t) { t.decreasePriority(); };
    Edit remove = [](QuoTask &t) { t.removePriority(); };
    // Completed and empty lines keep their text, and so does a priority outside A to Z, lowercase
    // included. Without a priority, both increase and decrease start at A; at the ends A and Z
    // stay put instead of wrapping or vanishing. Remove takes only a priority that opens the line,
    // so "(A)" later in the text is kept.
    runCases({
        {"set B", setPriority(u'B'), "Task", "(B) Task"},
        {"set B", setPriority(u'B'), "(A) Task", "(B) Task"},
        {"set B", setPriority(u'B'), "x 2020-01-01 Task", "x 2020-01-01 Task"},
        {"set B", setPriority(u'B'), "", ""},
        {"set b", setPriority(u'b'), "Task", "Task"},
        {"set ~", setPriority(u'~'), "(A) Task", "(A) Task"},
        {"increase", increase, "Task", "(A) Task"},
        {"increase", increase, "(A) Task", "(A) Task"},
        {"increase", increase, "(C) Task", "(B) Task"},
        {"increase", increase, "x 2020-01-01 Task", "x 2020-01-01 Task"},
        {"decrease", decrease, "Task", "(A) Task"},
        {"decrease", decrease, "(A) Task", "(B) Task"},
        {"decrease", decrease, "(Z) Task", "(Z) Task"},
        {"decrease", decrease, "", ""},
        {"remove", remove, "(A) 2020-01-01 Task", "2020-01-01 Task"},
        {"remove", remove, "Task (A) here", "Task (A) here"},
        {"remove", remove, "x 2020-01-01 (A) Task", "x 2020-01-01 (A) Task"},
    });
}

TEST(QuoTaskEdit, DueAndThresholdOperations)
{
    // Today is the base for shifting a line without a due date: the 10th plus 3 gives the 13th.
    QuoTestClock clock(d(2020, 1, 10));
    auto setDue = [](std::optional<QDate> date) { return [date](QuoTask &t) { t.setDueDate(date); }; };
    auto setThreshold = [](std::optional<QDate> date) { return [date](QuoTask &t) { t.setThresholdDate(date); }; };
    auto postpone = [](qint64 n) { return [n](QuoTask &t) { t.postponeTask(n); }; };
    auto incThreshold = [](qint64 n) { return [n](QuoTask &t) { t.incrementThresholdDate(n); }; };
    Edit removeDue = [](QuoTask &t) { t.removeDueDate(); };
    Edit removeThreshold = [](QuoTask &t) { t.removeThresholdDate(); };
    // Setting a date rewrites every due tag, also one with an impossible date such as 2021-02-29,
    // and adds a tag only if there is none. Removing a tag takes one neighbouring space with it,
    // so no double space remains; "due:2020-01-05x" is not a tag. An unreadable due date is
    // postponed from today, but an unreadable threshold date counts from 1900-01-01, hence
    // 1900-01-02 after one day. Postpone skips completed tasks, while setting a due date or
    // shifting the threshold does not.
    runCases({
        {"set due", setDue(d(2020, 1, 5)), "Task", "Task due:2020-01-05"},
        {"set due", setDue(d(2020, 1, 5)), "Task due:2019-01-01 now", "Task due:2020-01-05 now"},
        {"set due", setDue(d(2020, 1, 5)), "Task due:2021-02-29", "Task due:2020-01-05"},
        {"set due", setDue(d(2020, 1, 5)), "due:2019-01-01 a due:2019-02-02", "due:2020-01-05 a due:2020-01-05"},
        {"set due", setDue(d(2020, 1, 5)), "x 2020-01-01 Task", "x 2020-01-01 Task due:2020-01-05"},
        {"set due", setDue(d(2020, 1, 5)), "", ""},
        {"set due", setDue(std::nullopt), "Task", "Task"},
        {"set due", setDue(QDate()), "Task", "Task"},
        {"remove due", removeDue, "due:2020-01-05 Task", "Task"},
        {"remove due", removeDue, "Task due:2020-01-05 now", "Task now"},
        {"remove due", removeDue, "Task due:2020-01-05", "Task"},
        {"remove due", removeDue, "a due:2020-01-05 b due:2021-02-29", "a b"},
        {"remove due", removeDue, "Task due:2020-01-05x", "Task due:2020-01-05x"},
        {"postpone 3", postpone(3), "Task due:2020-01-30", "Task due:2020-02-02"},
        {"postpone 3", postpone(3), "x 2020-01-01 Task due:2020-01-30", "x 2020-01-01 Task due:2020-01-30"},
        {"postpone 3", postpone(3), "Task due:2021-02-29", "Task due:2020-01-13"},
        {"postpone 3", postpone(3), "Task", "Task due:2020-01-13"},
        {"postpone -3", postpone(-3), "Task due:2020-03-01", "Task due:2020-02-27"},
        {"postpone 0", postpone(0), "Task", "Task"},
        {"postpone 3", postpone(3), "", ""},
        {"increment due", [](QuoTask &t) { t.incrementDueDate(1); }, "Task due:2020-02-28", "Task due:2020-02-29"},
        {"decrement due", [](QuoTask &t) { t.decrementDueDate(1); }, "Task due:2020-03-01", "Task due:2020-02-29"},
        {"set threshold", setThreshold(d(2020, 1, 5)), "Task", "Task t:2020-01-05"},
        {"set threshold", setThreshold(d(2020, 1, 5)), "Task t:2019-01-01 now", "Task t:2020-01-05 now"},
        {"set threshold", setThreshold(d(2020, 1, 5)), "", ""},
        {"remove threshold", removeThreshold, "t:2020-01-05 Task", "Task"},
        {"remove threshold", removeThreshold, "Task t:2020-01-05 now", "Task now"},
        {"inc threshold 1", incThreshold(1), "x 2020-01-01 Task t:2020-01-30", "x 2020-01-01 Task t:2020-01-31"},
        {"inc threshold 1", incThreshold(1), "Task", "Task t:2020-01-11"},
        {"inc threshold 1", incThreshold(1), "Task t:2021-02-29", "Task t:1900-01-02"},
        {"dec threshold 1", [](QuoTask &t) { t.decrementThresholdDate(1); }, "Task t:2020-03-01",
         "Task t:2020-02-29"},
    });
}

TEST(QuoTaskEdit, CompletionAndCreationDate)
{
    QuoTestClock clock(d(2020, 3, 1));
    Edit complete = [](QuoTask &t) { t.markComplete(); };
    Edit incomplete = [](QuoTask &t) { t.markIncomplete(); };
    // Toggling twice does not restore the line: "(B) Task" loses its priority on completion, and a
    // completed task comes back with today as its completion date.
    Edit toggleTwice = [](QuoTask &t) {
        t.toggleCompletionStatus();
        t.toggleCompletionStatus();
    };
    Edit removeCreation = [](QuoTask &t) { t.removeCreationDate(); };
    // Completing drops the priority but keeps the creation date behind the new completion date. A
    // task already completed keeps its old date; "x 2021-02-29 Task" does not count as completed,
    // as that day does not exist, so it gets a whole new prefix. On a completed line the creation
    // date is the second date, and the first must stay.
    runCases({
        {"complete", complete, "(A) 2020-01-01 Task", "x 2020-03-01 2020-01-01 Task"},
        {"complete", complete, "Task", "x 2020-03-01 Task"},
        {"complete", complete, "x 2020-01-01 Task", "x 2020-01-01 Task"},
        {"complete", complete, "", ""},
        {"complete", complete, "x 2021-02-29 Task", "x 2020-03-01 x 2021-02-29 Task"},
        {"incomplete", incomplete, "x 2020-03-01 2020-01-01 Task", "2020-01-01 Task"},
        {"incomplete", incomplete, "Task", "Task"},
        {"toggle twice", toggleTwice, "(B) Task", "Task"},
        {"toggle twice", toggleTwice, "x 2020-01-01 Task", "x 2020-03-01 Task"},
        {"remove creation", removeCreation, "(A) 2020-01-01 Task", "(A) Task"},
        {"remove creation", removeCreation, "x 2020-02-01 2020-01-01 Task", "x 2020-02-01 Task"},
        {"remove creation", removeCreation, "x 2020-02-01 2020-01-01", "x 2020-02-01 "},
        {"remove creation", removeCreation, "2020-01-01 Task", "Task"},
        {"remove creation", removeCreation, "2020-01-01", ""},
        {"remove creation", removeCreation, "foo (B) 2020-01-01 bar", "foo (B) bar"},
        {"remove creation", removeCreation, "Task 2020-01-01", "Task 2020-01-01"},
    });
}

TEST(QuoTaskEdit, AnEditGivingTheSameLineKeepsTheFields)
{
    QuoTestClock clock(d(2020, 1, 10));
    QuoTask task(QStringLiteral("(A) Pay due:2020-01-10"));
    ASSERT_EQ(task.dueState(), DueState::DueToday);
    // The day moves on without the task noticing. A new parse would no longer find the 10th due
    // today, so the state stays DueToday only if the three edits below skip parsing.
    clock.set(d(2020, 1, 11));
    task.increasePriority();                      // already A: same line
    task.setDueDate(d(2020, 1, 10));              // same date: same line
    task.replaceText(QStringLiteral("zzz"), QStringLiteral("y"));
    EXPECT_EQ(task.dueState(), DueState::DueToday);
    // A changed line is parsed again, now against the 11th, so the 12th is not yet due.
    task.setDueDate(d(2020, 1, 12));
    EXPECT_EQ(task.dueState(), DueState::NotDue);
}

TEST(QuoTaskEdit, DateEditsBeyondTheYearsATaskLineHoldsAreRefused)
{
    // A line with due:10000-01-01 would read as no due date, and the next due-up would add a
    // second due tag: every date edit, recurrence included, refuses such a date.
    struct Refusal {
        const char *name;
        // False means refused, and the line must then be unchanged.
        std::function<bool(QuoTask &)> edit;
        const char *line;
        QDate today;
    };
    const QDate normalDay = d(2020, 1, 10);
    // The largest counts test the arithmetic as well as the year limit: the smallest qint64 has no
    // positive counterpart, so a decrement cannot simply negate it, and the 20-digit recurrence
    // count does not fit in a qint64 at all. Three million days are over 8000 years, which takes
    // 2020 past 9999. "rec:1d" counts from the completion day, so its row sets today to the last
    // day; "rec:+1d" counts from the due date, so an ordinary today will do.
    const Refusal cases[] = {
        {"due up", [](QuoTask &t) { return t.incrementDueDate(1); }, "a due:9999-12-31", normalDay},
        {"due down", [](QuoTask &t) { return t.decrementDueDate(1); }, "a due:0001-01-01", normalDay},
        {"due down by the smallest qint64", [](QuoTask &t) { return t.decrementDueDate(std::numeric_limits<qint64>::min()); },
         "a due:2020-01-01", normalDay},
        {"postpone 3000000", [](QuoTask &t) { return t.postponeTask(3000000); }, "a due:2020-01-01", normalDay},
        {"postpone max", [](QuoTask &t) { return t.postponeTask(std::numeric_limits<qint64>::max()); }, "a", normalDay},
        {"set due 10000", [](QuoTask &t) { return t.setDueDate(d(10000, 1, 1)); }, "a due:2020-01-01", normalDay},
        {"set due -1", [](QuoTask &t) { return t.setDueDate(d(-1, 12, 31)); }, "a", normalDay},
        {"threshold up", [](QuoTask &t) { return t.incrementThresholdDate(1); }, "a t:9999-12-31", normalDay},
        {"threshold down", [](QuoTask &t) { return t.decrementThresholdDate(1); }, "a t:0001-01-01", normalDay},
        {"set threshold 10000", [](QuoTask &t) { return t.setThresholdDate(d(10000, 1, 1)); }, "a", normalDay},
        {"recurrence rec:1d completed on 9999-12-31",
         [](QuoTask &t) { return t.advanceDueDateBasedOnReccurencePattern(QuoDateUtility::today()); }, "a rec:1d",
         d(9999, 12, 31)},
        {"strict recurrence from due:9999-12-31",
         [](QuoTask &t) { return t.advanceDueDateBasedOnReccurencePattern(QuoDateUtility::today()); },
         "a due:9999-12-31 rec:+1d", normalDay},
        {"recurrence beyond any calendar",
         [](QuoTask &t) { return t.advanceDueDateBasedOnReccurencePattern(QuoDateUtility::today()); },
         "a rec:99999999999999999999y", normalDay},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        QuoTestClock clock(c.today);
        QuoTask task(QString::fromLatin1(c.line));
        EXPECT_FALSE(c.edit(task));
        EXPECT_EQ(task.rawText(), QString::fromLatin1(c.line));
    }

    // The edge days themselves are written, and edits that do not apply are no refusal.
    QuoTestClock clock(normalDay);
    QuoTask last(QStringLiteral("a due:9999-12-30"));
    EXPECT_TRUE(last.incrementDueDate(1));
    EXPECT_EQ(last.rawText(), QStringLiteral("a due:9999-12-31"));
    QuoTask first(QStringLiteral("a t:0001-01-02"));
    EXPECT_TRUE(first.decrementThresholdDate(1));
    EXPECT_EQ(first.rawText(), QStringLiteral("a t:0001-01-01"));
    // True does not mean that the line changed: postponing skips a completed task, and that is no
    // refusal.
    QuoTask done(QStringLiteral("x 2020-01-01 a due:9999-12-31"));
    EXPECT_TRUE(done.postponeTask(1));
    EXPECT_EQ(done.rawText(), QStringLiteral("x 2020-01-01 a due:9999-12-31"));

    // Completing on the last day: the next occurrence is flagged, and left as it was.
    QuoTestClock lastDay(d(9999, 12, 31));
    bool outside = false;
    // A task is returned even when its date could not advance, so a caller has to look at the
    // flag, not just at the optional.
    const std::optional<QuoTask> next = QuoTask(QStringLiteral("a rec:1d")).newRecurringTask(&outside);
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(outside);
    EXPECT_EQ(next->rawText(), QStringLiteral("a rec:1d"));
    QuoTask(QStringLiteral("a rec:1w")).newRecurringTask(&outside);
    EXPECT_TRUE(outside);
    QuoTestClock ordinary(normalDay);
    // The flag is still true from the calls before, so this shows that a successful call clears
    // it.
    QuoTask(QStringLiteral("a rec:1w")).newRecurringTask(&outside);
    EXPECT_FALSE(outside);
}

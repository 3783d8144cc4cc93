// SPDX-License-Identifier: MIT
// The commands on selected tasks: their change, undo step name, input rules, and whether
// they save at once.

#include "QuoDocumentTestSupport.h"

#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"

// Runs the document's commands against small lists and checks what each does to the task texts,
// the undo stack, the selection and the file. A test opens lines through the fixture, selects
// tasks by their text, then calls the command on the shared m_doc, so open comes before select and
// both before the command. Two tests skip the document and check the input parsers and the prompt
// table directly. The expected dates rest on a today of 2020-03-04.
class QuoDocumentCommands : public QuoDocumentFixture {};

namespace {

// Takes its list by value, so sorting leaves the caller's list alone. Used after undo and redo,
// where the content must match but the order is not being tested.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST_F(QuoDocumentCommands, EachCommandChangesTheSelectionAsOneNamedUndoStep)
{
    // One list serves as both the file and the selection, so the commands here act on each line
    // given in before.
    struct Case {
        const char *name;           // the undo step name
        QStringList before;         // the file; every task is selected
        std::function<void(QuoDocument &)> run;
        QStringList after;          // the tasks afterwards, in list order
    };
    // Some rows pin edge cases. Raising a task without priority gives A, and A stays A; lowering
    // stops at Z. Set Priority passes over completed tasks, while the threshold commands change
    // them too. Postpone without a due date counts from today: 2020-03-04 plus 3 days is
    // 2020-03-07. Months and years clamp to the last valid day: 2020-01-31 plus 1M is 2020-02-29.
    // Business days skip the weekend: Friday 2020-01-31 plus 2b is Tuesday 2020-02-04.
    const Case cases[] = {
        {"Toggle Completion", {"(A) task", "x 2020-01-01 done"}, [](QuoDocument &d) { d.toggleTaskCompletion(); },
         {"x 2020-03-04 task", "done"}},
        {"Append Text", {"Call mom", "x 2020-01-01 done"}, [](QuoDocument &d) { d.appendText(QStringLiteral("+home")); },
         {"Call mom +home", "x 2020-01-01 done +home"}},
        {"Prepend Text", {"(B) mom", "x 2020-02-01 2020-01-01 mom"}, [](QuoDocument &d) { d.prependText(QStringLiteral("Call")); },
         {"(B) Call mom", "x 2020-02-01 2020-01-01 Call mom"}},
        {"Replace Text", {"Call mom about mom"}, [](QuoDocument &d) { d.replaceText(QStringLiteral("mom"), QStringLiteral("dad")); },
         {"Call dad about dad"}},
        {"Replace Text", {"foo bar foo"}, [](QuoDocument &d) { d.replaceText(QStringLiteral("foo"), QString()); },
         {" bar "}},
        {"Set Priority", {"Task", "(A) Task", "x 2020-01-01 Task"}, [](QuoDocument &d) { d.setPriority(QStringLiteral("b")); },
         {"(B) Task", "(B) Task", "x 2020-01-01 Task"}},
        {"Set Priority", {"Task"}, [](QuoDocument &d) { d.setPriority(QStringLiteral(" c ")); }, {"(C) Task"}},
        {"Increase Priority", {"(C) Task", "Task", "(A) Task"}, [](QuoDocument &d) { d.increasePriority(); },
         {"(B) Task", "(A) Task", "(A) Task"}},
        {"Decrease Priority", {"(A) Task", "Task", "(Z) Task"}, [](QuoDocument &d) { d.decreasePriority(); },
         {"(B) Task", "(A) Task", "(Z) Task"}},
        {"Remove Priority", {"(A) 2020-01-01 Task"}, [](QuoDocument &d) { d.removePriority(); }, {"2020-01-01 Task"}},
        {"Set Due Date", {"Task", "Task due:2019-01-01 now"}, [](QuoDocument &d) { d.setDueDate(QDate(2020, 1, 5)); },
         {"Task due:2020-01-05", "Task due:2020-01-05 now"}},
        {"Increase Due Date", {"Task due:2020-02-28"}, [](QuoDocument &d) { d.increaseDueDateByOneDay(); },
         {"Task due:2020-02-29"}},
        {"Decrease Due Date", {"Task due:2020-03-01"}, [](QuoDocument &d) { d.decreaseDueDateByOneDay(); },
         {"Task due:2020-02-29"}},
        {"Remove Due Date", {"Task due:2020-01-05 now", "due:2020-01-05 Task"}, [](QuoDocument &d) { d.removeDueDate(); },
         {"Task now", "Task"}},
        {"Postpone", {"Task due:2020-01-30", "Task"}, [](QuoDocument &d) { d.postpone(QStringLiteral("3")); },
         {"Task due:2020-02-02", "Task due:2020-03-07"}},
        {"Postpone", {"Task due:2020-01-30"}, [](QuoDocument &d) { d.postpone(QStringLiteral(" -2d")); },
         {"Task due:2020-01-28"}},
        {"Postpone", {"Task due:2020-01-30", "Task"}, [](QuoDocument &d) { d.postpone(QStringLiteral("1w")); },
         {"Task due:2020-02-06", "Task due:2020-03-11"}},
        {"Postpone", {"Task due:2020-01-31"}, [](QuoDocument &d) { d.postpone(QStringLiteral("1M")); },
         {"Task due:2020-02-29"}},
        {"Postpone", {"Task due:2020-02-29"}, [](QuoDocument &d) { d.postpone(QStringLiteral("-1y")); },
         {"Task due:2019-02-28"}},
        {"Postpone", {"Task due:2020-01-31"}, [](QuoDocument &d) { d.postpone(QStringLiteral("2b")); },
         {"Task due:2020-02-04"}},
        {"Set Threshold Date", {"Task"}, [](QuoDocument &d) { d.setThresholdDate(QDate(2020, 4, 1)); },
         {"Task t:2020-04-01"}},
        {"Increase Threshold Date", {"x 2020-01-01 Task t:2020-01-30"}, [](QuoDocument &d) { d.increaseThresholdDateByOneDay(); },
         {"x 2020-01-01 Task t:2020-01-31"}},
        {"Decrease Threshold Date", {"Task t:2020-01-30"}, [](QuoDocument &d) { d.decreaseThresholdDateByOneDay(); },
         {"Task t:2020-01-29"}},
        {"Remove Threshold Date", {"t:2020-01-05 Task"}, [](QuoDocument &d) { d.removeThresholdDate(); }, {"Task"}},
        {"Delete Tasks", {"a", "b"}, [](QuoDocument &d) { d.deleteSelectedTasks(); }, {}},
    };
    // The document is opened anew for each row, and the expected step count of 1 depends on that
    // giving an empty undo stack.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.before);
        select(c.before);
        c.run(*m_doc);
        // Compared in list order, so a command that changed the right tasks but moved them would
        // fail here.
        EXPECT_EQ(texts(), c.after);
        EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
        EXPECT_EQ(m_doc->undoManager()->undoActionName(), QString::fromLatin1(c.name));
        // The save is scheduled, not written at once; when it has run the file holds the tasks.
        EXPECT_EQ(fileLinesNow(), c.before);
        // The order of these checks matters. fileLinesNow reads the file as it stands, so the
        // document still counts as edited; fileLines lets the scheduled save run first, after
        // which the flag is cleared.
        EXPECT_TRUE(m_doc->isDocumentEdited());
        EXPECT_EQ(fileLines(), c.after);
        EXPECT_FALSE(m_doc->isDocumentEdited());
        // The selection is kept (by its new texts), except for the deleted tasks.
        EXPECT_EQ(selectedTexts().size(), c.after.size());

        // Undo puts the tasks from before back (at the end of the list, selected) and saves.
        m_doc->undoManager()->undo();
        EXPECT_EQ(sorted(fileLines()), sorted(c.before));
        EXPECT_EQ(sorted(selectedTexts()), sorted(c.before));
        m_doc->undoManager()->redo();
        // For Delete Tasks the expected list is empty, so redo has to remove the two tasks that
        // undo brought back.
        EXPECT_EQ(sorted(fileLines()), sorted(c.after));
    }
}

TEST_F(QuoDocumentCommands, InputThatTheRuleRefusesChangesNothing)
{
    // The task has a due date and is selected, so a refusal can only come from the input and not
    // from having nothing to work on.
    open({"Task due:2020-01-30"});
    select({"Task due:2020-01-30"});
    EXPECT_FALSE(m_doc->appendText(QString()));
    EXPECT_FALSE(m_doc->prependText(QString()));
    // Only an empty search text is refused. An empty replacement is allowed and deletes the
    // matches, as the "foo bar foo" row above shows.
    EXPECT_FALSE(m_doc->replaceText(QString(), QStringLiteral("x")));
    // One letter from A to Z is needed. The non-ASCII entry is a single character once fromUtf8
    // has read it, so checking the length alone would let it through.
    for (const char *bad : {"", "9", "-", "AA", "c9", "\xC3\xA9", "(A)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m_doc->setPriority(QString::fromUtf8(bad)));
    }
    // The sign must touch the digits, the unit must be one known letter directly after them, and
    // zero is refused. "-2b" fails although "-2d" is accepted: business days only count forward.
    for (const char *bad : {"", "0", "abc", "- 3", " +0 days", "x3", "3 days", "1x", "1wd", "2.5", "-2b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m_doc->postpone(QString::fromUtf8(bad)));
    }
    // Checked once after all the refusals: a single accepted value would have left an undo step
    // behind.
    EXPECT_FALSE(m_doc->undoManager()->canUndo());
    EXPECT_FALSE(m_doc->isDocumentEdited());
    EXPECT_EQ(texts(), QStringList{"Task due:2020-01-30"});
}

TEST_F(QuoDocumentCommands, InputRules)
{
    // An empty optional means that the input is refused.
    struct PriorityCase {
        const char *text;
        std::optional<char16_t> priority;
    };
    // Surrounding white space, tabs included, is trimmed before the length counts, and lower case
    // is raised: " b\t" becomes B.
    const PriorityCase priorities[] = {{"a", u'A'}, {"b", u'B'}, {"Z", u'Z'}, {" b\t", u'B'},
                                       {"c9", std::nullopt}, {"AA", std::nullopt}, {"\xC3\xA9", std::nullopt},
                                       {"9", std::nullopt}, {"", std::nullopt}};
    for (const PriorityCase &c : priorities) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuoDocument::priorityFromInput(QString::fromUtf8(c.text)), c.priority);
    }
    struct StepCase {
        const char *text;
        std::optional<QuoPostponeStep> step;
    };
    using U = QuoCalendarUnit;
    // A bare number means days, and unit letters work in either case. White space around the whole
    // input is dropped, but not inside it, so "1 w" fails. A number too large for qint64 is not
    // refused but capped at the largest value.
    const StepCase steps[] = {{"3", QuoPostponeStep{3, U::Day}}, {"-2", QuoPostponeStep{-2, U::Day}},
                              {"  +7 ", QuoPostponeStep{7, U::Day}}, {"1w", QuoPostponeStep{1, U::Week}},
                              {"2W", QuoPostponeStep{2, U::Week}}, {"3d", QuoPostponeStep{3, U::Day}},
                              {"-1m", QuoPostponeStep{-1, U::Month}}, {"1y", QuoPostponeStep{1, U::Year}},
                              {"5b", QuoPostponeStep{5, U::BusinessDay}}, {"3 days", std::nullopt},
                              {"2.5", std::nullopt}, {"1 w", std::nullopt}, {"0w", std::nullopt},
                              {"99999999999999999999999", QuoPostponeStep{std::numeric_limits<qint64>::max(), U::Day}},
                              {"abc", std::nullopt}, {"", std::nullopt},
                              {"- 3", std::nullopt}, {"-1b", std::nullopt}};
    for (const StepCase &c : steps) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuoDocument::postponeStepFromInput(QString::fromUtf8(c.text)), c.step);
        // The days-only parser accepts a subset: "3d" gives 3, while "1w" gives nothing instead of
        // being turned into 7.
        EXPECT_EQ(QuoDocument::postponeDaysFromInput(QString::fromUtf8(c.text)),
                  c.step && c.step->unit == U::Day ? std::optional<qint64>(c.step->count) : std::nullopt);
    }
}

TEST_F(QuoDocumentCommands, NothingSelectedStillRecordsAStepThatChangesNothing)
{
    // Task "(B) a" would become "(A) a" if an empty selection were taken to mean the whole list.
    open({"(B) a", "b"});
    m_doc->increasePriority();
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Increase Priority"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(texts(), (QStringList{"(B) a", "b"}));
    EXPECT_EQ(fileLines(), (QStringList{"(B) a", "b"}));
}

TEST_F(QuoDocumentCommands, TogglingARecurringTaskAddsTheNextOccurrence)
{
    // Set before the toggle, because the creation date is put on the new occurrence while the
    // toggle runs.
    setSetting(QStringLiteral("prependDateOnNewTasks"), true);
    open({"2020-01-01 water plants due:2020-03-01 rec:+1w", "x 2020-03-01 old rec:1d"});
    select({"2020-01-01 water plants due:2020-03-01 rec:+1w", "x 2020-03-01 old rec:1d"});
    // With the plus in rec:+1w the next date counts from the old due date: 2020-03-01 plus 7 days
    // is 2020-03-08, not a week from today.
    m_doc->toggleTaskCompletion();
    // The completed one is toggled back and makes no occurrence; the occurrence of the other
    // gets today as its creation date.
    EXPECT_EQ(texts(), (QStringList{"x 2020-03-04 2020-01-01 water plants due:2020-03-01 rec:+1w", "old rec:1d",
                                    "2020-03-04 water plants due:2020-03-08 rec:+1w"}));
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Add Recurring Tasks"));
    // Completing, reopening and adding the occurrence share one step, so a single undo has to take
    // back all three.
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
    // Saved first, so that the file holds the new occurrence and the undo below must remove it
    // from there too.
    ASSERT_TRUE(m_doc->saveToFile());
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(fileLines()), sorted({"2020-01-01 water plants due:2020-03-01 rec:+1w", "x 2020-03-01 old rec:1d"}));
}

TEST_F(QuoDocumentCommands, CompleteOnlyCompletesAndReopenOnlyReopens)
{
    // One open and one completed task: a plain toggle would flip both, so each command has one
    // line it must leave alone.
    const QStringList before{"(A) task rec:1d", "x 2020-01-01 done"};
    open(before);
    select(before);
    // Without a due date the next occurrence counts from today, giving 2020-03-05. It keeps
    // priority (A), which the completed line loses.
    m_doc->completeSelectedTasks();
    // The done task stays done; the open one is completed with its next occurrence.
    EXPECT_EQ(texts(), (QStringList{"x 2020-03-04 task rec:1d", "x 2020-01-01 done", "(A) task rec:1d due:2020-03-05"}));
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(fileLines()), sorted(before));

    // Opened again so that reopening starts from the original lines and an empty undo stack.
    open(before);
    select(before);
    // The open recurring task is left as it is and makes no new occurrence.
    m_doc->reopenSelectedTasks();
    EXPECT_EQ(texts(), (QStringList{"(A) task rec:1d", "done"}));
    EXPECT_EQ(fileLines(), texts());
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(fileLines()), sorted(before));
}

TEST_F(QuoDocumentCommands, PromptTextsAndEntries)
{
    using C = QuoCommandTexts::Command;
    // The prompt is an optional that is dereferenced without a check, so a command listed here
    // must have one.
    EXPECT_EQ(QuoCommandTexts::prompt(C::DeleteTasks)->informativeText,
              QStringLiteral("Are you sure you want to delete all selected tasks?"));
    EXPECT_EQ(QuoCommandTexts::prompt(C::SetDueDate)->title, QStringLiteral("Due date"));
    EXPECT_EQ(QuoCommandTexts::prompt(C::Postpone)->informativeText, QStringLiteral("Days to postpone task:"));
    EXPECT_EQ(QuoCommandTexts::entry(C::ReplaceText), QuoCommandTexts::Entry::FindAndReplace);
    EXPECT_EQ(QuoCommandTexts::entry(C::SetThresholdDate), QuoCommandTexts::Entry::DatePicker);
    // A command without a prompt returns an empty optional, which callers must test for before
    // reading a title or text.
    EXPECT_FALSE(QuoCommandTexts::prompt(C::ToggleCompletion).has_value());
    // Deleting has a prompt but no entry: it asks for confirmation and takes no input.
    EXPECT_EQ(QuoCommandTexts::entry(C::DeleteTasks), QuoCommandTexts::Entry::None);
}

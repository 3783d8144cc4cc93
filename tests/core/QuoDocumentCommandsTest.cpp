// The commands on selected tasks: their change, undo step name, input rules, and whether
// they save at once.

#include "QuoDocumentTestSupport.h"

#include "document/QuoArrayController.h"
#include "document/QuoCommandTexts.h"

class QuoDocumentCommands : public QuoDocumentFixture {};

namespace {

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST_F(QuoDocumentCommands, EachCommandChangesTheSelectionAsOneNamedUndoStep)
{
    struct Case {
        const char *name;           // the undo step name
        QStringList before;         // the file; every task is selected
        std::function<void(QuoDocument &)> run;
        QStringList after;          // the tasks afterwards, in list order
        bool saves;                 // written at once
    };
    const Case cases[] = {
        {"Toggle Completion", {"(A) task", "x 2020-01-01 done"}, [](QuoDocument &d) { d.toggleTaskCompletion(); },
         {"x 2020-03-04 task", "done"}, true},
        {"Append Text", {"Call mom", "x 2020-01-01 done"}, [](QuoDocument &d) { d.appendText(QStringLiteral("+home")); },
         {"Call mom +home", "x 2020-01-01 done +home"}, false},
        {"Prepend Text", {"(B) mom", "x 2020-02-01 2020-01-01 mom"}, [](QuoDocument &d) { d.prependText(QStringLiteral("Call")); },
         {"(B) Call mom", "x 2020-02-01 2020-01-01 Call mom"}, false},
        {"Replace Text", {"Call mom about mom"}, [](QuoDocument &d) { d.replaceText(QStringLiteral("mom"), QStringLiteral("dad")); },
         {"Call dad about dad"}, false},
        {"Replace Text", {"foo bar foo"}, [](QuoDocument &d) { d.replaceText(QStringLiteral("foo"), QString()); },
         {" bar "}, false},
        {"Set Priority", {"Task", "(A) Task", "x 2020-01-01 Task"}, [](QuoDocument &d) { d.setPriority(QStringLiteral("b")); },
         {"(B) Task", "(B) Task", "x 2020-01-01 Task"}, true},
        {"Set Priority", {"Task"}, [](QuoDocument &d) { d.setPriority(QStringLiteral("c9")); }, {"(C) Task"}, true},
        {"Increase Priority", {"(C) Task", "Task", "(A) Task"}, [](QuoDocument &d) { d.increasePriority(); },
         {"(B) Task", "(A) Task", "(A) Task"}, true},
        {"Decrease Priority", {"(A) Task", "Task", "(Z) Task"}, [](QuoDocument &d) { d.decreasePriority(); },
         {"(B) Task", "(A) Task", "(Z) Task"}, true},
        {"Remove Priority", {"(A) 2020-01-01 Task"}, [](QuoDocument &d) { d.removePriority(); }, {"2020-01-01 Task"}, true},
        {"Set Due Date", {"Task", "Task due:2019-01-01 now"}, [](QuoDocument &d) { d.setDueDate(QDate(2020, 1, 5)); },
         {"Task due:2020-01-05", "Task due:2020-01-05 now"}, true},
        {"Increase Due Date", {"Task due:2020-02-28"}, [](QuoDocument &d) { d.increaseDueDateByOneDay(); },
         {"Task due:2020-02-29"}, true},
        {"Decrease Due Date", {"Task due:2020-03-01"}, [](QuoDocument &d) { d.decreaseDueDateByOneDay(); },
         {"Task due:2020-02-29"}, true},
        {"Remove Due Date", {"Task due:2020-01-05 now", "due:2020-01-05 Task"}, [](QuoDocument &d) { d.removeDueDate(); },
         {"Task now", "Task"}, true},
        {"Postpone", {"Task due:2020-01-30", "Task"}, [](QuoDocument &d) { d.postpone(QStringLiteral("3 days")); },
         {"Task due:2020-02-02", "Task due:2020-03-07"}, true},
        {"Postpone", {"Task due:2020-01-30"}, [](QuoDocument &d) { d.postpone(QStringLiteral(" -2.5")); },
         {"Task due:2020-01-28"}, true},
        {"Set Threshold Date", {"Task"}, [](QuoDocument &d) { d.setThresholdDate(QDate(2020, 4, 1)); },
         {"Task t:2020-04-01"}, true},
        {"Increase Threshold Date", {"x 2020-01-01 Task t:2020-01-30"}, [](QuoDocument &d) { d.increaseThresholdDateByOneDay(); },
         {"x 2020-01-01 Task t:2020-01-31"}, true},
        {"Decrease Threshold Date", {"Task t:2020-01-30"}, [](QuoDocument &d) { d.decreaseThresholdDateByOneDay(); },
         {"Task t:2020-01-29"}, true},
        {"Remove Threshold Date", {"t:2020-01-05 Task"}, [](QuoDocument &d) { d.removeThresholdDate(); }, {"Task"}, true},
        {"Delete Tasks", {"a", "b"}, [](QuoDocument &d) { d.deleteSelectedTasks(); }, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.before);
        select(c.before);
        c.run(*m_doc);
        EXPECT_EQ(texts(), c.after);
        EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
        EXPECT_EQ(m_doc->undoManager()->undoActionName(), QString::fromLatin1(c.name));
        EXPECT_EQ(fileLines(), c.saves ? c.after : c.before);
        EXPECT_EQ(m_doc->isDocumentEdited(), !c.saves);
        // The selection is kept (by its new texts), except for the deleted tasks.
        EXPECT_EQ(selectedTexts().size(), c.after.size());

        // Undo puts the tasks from before back (at the end of the list, selected) and saves.
        m_doc->undoManager()->undo();
        EXPECT_EQ(sorted(fileLines()), sorted(c.before));
        EXPECT_EQ(sorted(selectedTexts()), sorted(c.before));
        m_doc->undoManager()->redo();
        EXPECT_EQ(sorted(fileLines()), sorted(c.after));
    }
}

TEST_F(QuoDocumentCommands, InputThatTheRuleRefusesChangesNothing)
{
    open({"Task due:2020-01-30"});
    select({"Task due:2020-01-30"});
    EXPECT_FALSE(m_doc->appendText(QString()));
    EXPECT_FALSE(m_doc->prependText(QString()));
    EXPECT_FALSE(m_doc->replaceText(QString(), QStringLiteral("x")));
    for (const char *bad : {"", "9", " a", "-"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m_doc->setPriority(QString::fromUtf8(bad)));
    }
    for (const char *bad : {"", "0", "abc", "- 3", " +0 days", "x3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m_doc->postpone(QString::fromUtf8(bad)));
    }
    EXPECT_FALSE(m_doc->undoManager()->canUndo());
    EXPECT_FALSE(m_doc->isDocumentEdited());
    EXPECT_EQ(texts(), QStringList{"Task due:2020-01-30"});
}

TEST_F(QuoDocumentCommands, InputRules)
{
    struct PriorityCase {
        const char *text;
        std::optional<char16_t> priority;
    };
    const PriorityCase priorities[] = {{"a", u'A'}, {"b", u'B'}, {"c9", u'C'}, {"Z", u'Z'}, {"\xC3\xA9", u'\u00C9'},
                                       {"9", std::nullopt}, {" b", std::nullopt}, {"", std::nullopt}};
    for (const PriorityCase &c : priorities) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuoDocument::priorityFromInput(QString::fromUtf8(c.text)), c.priority);
    }
    struct DaysCase {
        const char *text;
        std::optional<qint64> days;
    };
    const DaysCase days[] = {{"3 days", 3}, {"-2", -2}, {"2.5", 2}, {"  +7", 7}, {"\t4", 4},
                             {"99999999999999999999999", std::numeric_limits<qint64>::max()},
                             {"0", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"- 3", std::nullopt}};
    for (const DaysCase &c : days) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuoDocument::postponeDaysFromInput(QString::fromUtf8(c.text)), c.days);
    }
}

TEST_F(QuoDocumentCommands, NothingSelectedStillRecordsAStepThatChangesNothing)
{
    open({"(B) a", "b"});
    m_doc->increasePriority();
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Increase Priority"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(texts(), (QStringList{"(B) a", "b"}));
    EXPECT_EQ(fileLines(), (QStringList{"(B) a", "b"}));
}

TEST_F(QuoDocumentCommands, TogglingARecurringTaskAddsTheNextOccurrence)
{
    setSetting(QStringLiteral("prependDateOnNewTasks"), true);
    open({"2020-01-01 water plants due:2020-03-01 rec:+1w", "x 2020-03-01 old rec:1d"});
    select({"2020-01-01 water plants due:2020-03-01 rec:+1w", "x 2020-03-01 old rec:1d"});
    m_doc->toggleTaskCompletion();
    // The completed one is toggled back and makes no occurrence; the occurrence of the other
    // gets today as its creation date.
    EXPECT_EQ(texts(), (QStringList{"x 2020-03-04 2020-01-01 water plants due:2020-03-01 rec:+1w", "old rec:1d",
                                    "2020-03-04 water plants due:2020-03-08 rec:+1w"}));
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Add Recurring Tasks"));
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
    ASSERT_TRUE(m_doc->saveToFile());
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(fileLines()), sorted({"2020-01-01 water plants due:2020-03-01 rec:+1w", "x 2020-03-01 old rec:1d"}));
}

TEST_F(QuoDocumentCommands, PromptTextsAndEntries)
{
    using C = QuoCommandTexts::Command;
    EXPECT_EQ(QuoCommandTexts::prompt(C::DeleteTasks)->informativeText,
              QStringLiteral("Are you sure you want to delete all selected tasks?"));
    EXPECT_EQ(QuoCommandTexts::prompt(C::SetDueDate)->title, QStringLiteral("Due date"));
    EXPECT_EQ(QuoCommandTexts::prompt(C::Postpone)->informativeText, QStringLiteral("Days to postpone task:"));
    EXPECT_EQ(QuoCommandTexts::entry(C::ReplaceText), QuoCommandTexts::Entry::FindAndReplace);
    EXPECT_EQ(QuoCommandTexts::entry(C::SetThresholdDate), QuoCommandTexts::Entry::DatePicker);
    EXPECT_FALSE(QuoCommandTexts::prompt(C::ToggleCompletion).has_value());
    EXPECT_EQ(QuoCommandTexts::entry(C::DeleteTasks), QuoCommandTexts::Entry::None);
}

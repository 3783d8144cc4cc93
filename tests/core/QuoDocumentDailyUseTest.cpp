// SPDX-License-Identifier: MIT
// Daily use of a list kept in the file's own order: undo and redo give every line back at
// its place, deleting and archiving leave a task selected, recurring tasks get their next
// occurrence at once, date words after "t:", and the hint an empty list shows.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/filters/QuoPredicate.h"

#include <QDate>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

// The tests select by text, so the lines must stay distinct. Positions count as well: removeTasks
// below picks indexes 3 and 7, which are "buy milk" and "fix bike", and inserting a line above
// them would change what is cut. The two completed lines sit apart, at indexes 2 and 13, so
// undoing an archive has to fill two separate places.
const QStringList kList{
    "(B) 2020-01-01 pay rent +home",
    "call mom @phone",
    "x 2020-02-01 done already",
    "buy milk due:2020-03-10",
    "water plants due:2020-03-01 rec:1w",
    "read book t:2020-03-08",
    "plan trip +travel",
    "fix bike",
    "(A) file taxes due:2020-04-15",
    "email boss @work",
    "clean garage",
    "tidy desk",   // line 12
    "walk dog",
    "x 2020-02-02 old thing",
};

} // namespace

// Fixture for a list shown in the order of its file. It stores the sort type and the archive path
// before a test opens anything, and a test may store another sort type afterwards, as the due date
// test does. Stored view settings reach the document only through applyStoredListViewSettings,
// which is why tests that depend on the shown order call it after open.
class QuoDocumentDailyUse : public QuoDocumentFixture {
protected:
    // The base set-up runs first, since the settings and paths used below belong to that fixture.
    void SetUp() override
    {
        QuoDocumentFixture::SetUp();
        // "File" order: the shown order is the file's.
        setSetting(QStringLiteral("taskListSortType"), 0);
        // Archiving needs a target file; this one lies among the fixture's own files and is
        // removed between the cases that may write it.
        setSetting(QStringLiteral("archiveFilePath"), path(QStringLiteral("done.txt")));
    }
    // The sort type is applied after opening, and then the filter is removed so that every line is
    // shown and can be selected.
    void openList()
    {
        open(kList);
        m_doc->applyStoredListViewSettings();
        m_doc->removeTaskListFilter();
    }
    // Returns raw bytes and not split lines, so a changed line ending or a lost final newline
    // counts as a difference. It does not save, so callers must save first.
    QByteArray fileBytes() const { return readAll(path()); }
};

TEST_F(QuoDocumentDailyUse, UndoingAnyOneCommandLeavesTheFileByteIdentical)
{
    // An empty selection marks the commands that choose their tasks themselves or add new ones.
    struct Case {
        const char *name;
        QStringList selection;
        std::function<void(QuoDocument &)> command;
    };
    // Rows with several tasks, such as "delete several apart", check that each line returns to its
    // own index. Recurring completion, archive and paste touch more than one line but must still
    // make one undo step.
    const Case cases[] = {
        {"set priority on line 12", {"tidy desk"}, [](QuoDocument &d) { d.setPriority(QStringLiteral("c")); }},
        {"increase priority", {"(B) 2020-01-01 pay rent +home"}, [](QuoDocument &d) { d.increasePriority(); }},
        {"decrease priority", {"(A) file taxes due:2020-04-15"}, [](QuoDocument &d) { d.decreasePriority(); }},
        {"remove priority", {"(B) 2020-01-01 pay rent +home"}, [](QuoDocument &d) { d.removePriority(); }},
        {"toggle completion", {"fix bike"}, [](QuoDocument &d) { d.toggleTaskCompletion(); }},
        {"toggle completed back", {"x 2020-02-01 done already"}, [](QuoDocument &d) { d.toggleTaskCompletion(); }},
        {"complete a recurring task", {"water plants due:2020-03-01 rec:1w"},
         [](QuoDocument &d) { d.toggleTaskCompletion(); }},
        {"append", {"call mom @phone", "clean garage"}, [](QuoDocument &d) { d.appendText(QStringLiteral("soon")); }},
        {"prepend", {"tidy desk"}, [](QuoDocument &d) { d.prependText(QStringLiteral("first")); }},
        {"replace", {"plan trip +travel"}, [](QuoDocument &d) { d.replaceText(QStringLiteral("trip"), QStringLiteral("tour")); }},
        {"set due date", {"fix bike"}, [](QuoDocument &d) { d.setDueDate(QDate(2020, 5, 1)); }},
        {"due date later", {"buy milk due:2020-03-10"}, [](QuoDocument &d) { d.increaseDueDateByOneDay(); }},
        {"due date earlier", {"buy milk due:2020-03-10"}, [](QuoDocument &d) { d.decreaseDueDateByOneDay(); }},
        {"remove due date", {"(A) file taxes due:2020-04-15"}, [](QuoDocument &d) { d.removeDueDate(); }},
        {"postpone", {"buy milk due:2020-03-10", "tidy desk"}, [](QuoDocument &d) { d.postpone(QStringLiteral("3")); }},
        {"set threshold date", {"walk dog"}, [](QuoDocument &d) { d.setThresholdDate(QDate(2020, 3, 9)); }},
        {"threshold later", {"read book t:2020-03-08"}, [](QuoDocument &d) { d.increaseThresholdDateByOneDay(); }},
        {"threshold earlier", {"read book t:2020-03-08"}, [](QuoDocument &d) { d.decreaseThresholdDateByOneDay(); }},
        {"remove threshold", {"read book t:2020-03-08"}, [](QuoDocument &d) { d.removeThresholdDate(); }},
        {"delete one", {"tidy desk"}, [](QuoDocument &d) { d.deleteSelectedTasks(); }},
        {"delete several apart", {"call mom @phone", "fix bike", "walk dog"},
         [](QuoDocument &d) { d.deleteSelectedTasks(); }},
        {"remove (cut)", {}, [](QuoDocument &d) {
             // Takes two tasks that are not neighbours and are not selected, so undo cannot rely
             // on the selection or put them back as one block.
             d.removeTasks({*d.taskList().at(3), *d.taskList().at(7)});
         }},
        {"in-place edit", {"email boss @work"}, [](QuoDocument &d) {
             // The text is set directly on the task between these two calls, without a command, so
             // the pair has to turn the edit into a single undo step.
             d.initializeUpdateSelectedTask();
             d.getTaskListSelections().first()->setRawText(QStringLiteral("email boss @work today"));
             d.finalizeUpdateSelectedTask();
         }},
        {"archive", {}, [](QuoDocument &d) { d.archiveCompletedTasks(); }},
        {"add new task", {}, [](QuoDocument &d) { d.addNewTask(QStringLiteral("new one")); }},
        {"paste", {}, [](QuoDocument &d) { d.addNewTasksFromPasteBoard(QStringLiteral("p1\np2")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case archived, so that each case starts without an archive file.
        // When there is none, the call just returns false.
        QFile::remove(path(QStringLiteral("done.txt")));
        openList();
        // Read after opening, so the comparison is with the file as the document found it and not
        // with the list in memory.
        const QByteArray before = fileBytes();
        select(c.selection);
        c.command(*m_doc);
        // saveToFile may return false, which is accepted as long as the document has no unsaved
        // change. Only a failed save that leaves changes behind stops the test.
        ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
        const QByteArray after = fileBytes();
        // Guards the rest of the case: with a command that changed nothing, the undo check below
        // would pass without proving anything.
        ASSERT_NE(after, before);
        ASSERT_EQ(m_doc->undoManager()->undoStepCount(), 1);

        m_doc->undoManager()->undo();
        ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
        EXPECT_EQ(fileBytes(), before);
        // Redo must give the same bytes as the first run, which includes the places of added or
        // removed lines.
        m_doc->undoManager()->redo();
        ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
        EXPECT_EQ(fileBytes(), after);
        // A second undo after the redo shows that the step still knows its places once it has been
        // applied again.
        m_doc->undoManager()->undo();
        ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
        EXPECT_EQ(fileBytes(), before);
    }
}

TEST_F(QuoDocumentDailyUse, UndoPlacesAreTakenWhenTheStepIsUndone)
{
    // Lines removed since the delete: the deleted task goes back at its old index,
    // clamped to the end of the shorter list.
    open({"a", "b", "c", "d", "e"});
    // Task e is deleted from index 4 of five. The next delete leaves only d, so index 4 then lies
    // far beyond the end of the list.
    select({"e"});
    m_doc->deleteSelectedTasks();
    select({"a", "b", "c"});
    m_doc->deleteSelectedTasks();
    EXPECT_EQ(fileLines(), QStringList{"d"});
    // Undo the later step first, then the earlier one.
    m_doc->undoManager()->undo();
    // The tasks a, b and c return to indexes 0 to 2, which pushes d from 0 to 3.
    EXPECT_EQ(fileLines(), (QStringList{"a", "b", "c", "d"}));
    m_doc->undoManager()->undo();
    // The list has four tasks again, so the old index 4 is exactly its end and e needs no
    // clamping.
    EXPECT_EQ(fileLines(), (QStringList{"a", "b", "c", "d", "e"}));

    // A replaced task that moved (a line inserted above it) is replaced where it now stands.
    open({"one", "two", "three"});
    select({"two"});
    m_doc->setPriority(QStringLiteral("a"));
    m_doc->addNewTasksFromPasteBoard(QStringLiteral("zero"));
    ASSERT_EQ(fileLines(), (QStringList{"one", "(A) two", "three", "zero"}));
    // The newest step goes first: this undo takes out "zero", and the next one turns "(A) two"
    // back into "two".
    m_doc->undoManager()->undo();
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), (QStringList{"one", "two", "three"}));
}

TEST_F(QuoDocumentDailyUse, AfterDeleteOrArchiveTheFollowingTaskIsSelected)
{
    // The rule behind the rows: the task after the last removed one is selected, or, if none
    // follows, the nearest remaining one before it. Removing b and d from a to e selects e;
    // removing b and c from a to c selects a.
    struct Case {
        const char *name;
        QStringList lines;
        QStringList selection;
        bool archive;
        QStringList selectedAfter;
    } cases[] = {
        {"one in the middle", {"a", "b", "c"}, {"b"}, false, {"c"}},
        {"several apart: after the last", {"a", "b", "c", "d", "e"}, {"b", "d"}, false, {"e"}},
        {"the last one: the one before", {"a", "b", "c"}, {"c"}, false, {"b"}},
        {"a run at the end: before the run", {"a", "b", "c"}, {"b", "c"}, false, {"a"}},
        {"all of them", {"a", "b"}, {"a", "b"}, false, {}},
        {"archive the selected completed one", {"a", "x 2020-01-01 b", "c"}, {"x 2020-01-01 b"}, true, {"c"}},
        {"archive keeps a selection that stays", {"a", "x 2020-01-01 b", "c"}, {"a"}, true, {"a"}},
        {"archive the last ones", {"a", "x 2020-01-01 b", "x 2020-01-01 c"}, {"x 2020-01-01 c"}, true, {"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.lines);
        // Following and preceding are meant in the shown order, so the file order is applied and
        // the filter removed before selecting.
        m_doc->applyStoredListViewSettings();
        m_doc->removeTaskListFilter();
        select(c.selection);
        // Archiving takes every completed task, selected or not. In the last row b goes along with
        // the selected c, so the selection has to skip back past both to a.
        if (c.archive)
            ASSERT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
        else
            m_doc->deleteSelectedTasks();
        EXPECT_EQ(selectedTexts(), c.selectedAfter);
    }
}

TEST_F(QuoDocumentDailyUse, NextOccurrenceIsSortedInAtOnceAndSavedWithTheCompletion)
{
    // Sorted by due date: the next occurrence takes its place among the others, above the
    // completed tasks, and the one save after the toggle wrote both lines.
    setSetting(QStringLiteral("taskListSortType"), 4);
    open({"water plants due:2020-03-01 rec:1w", "pay bills due:2020-03-09", "trip due:2020-03-20",
          "x 2020-01-01 old"});
    m_doc->applyStoredListViewSettings();
    m_doc->removeTaskListFilter();
    // Confirms that the stored 4 means sorting by due date; under another order the positions
    // checked below would mean nothing.
    ASSERT_EQ(m_doc->activeSortType(), QuoSortType::DueDate);
    select({"water plants due:2020-03-01 rec:1w"});
    // Connected after opening, so only saves from here on are counted.
    int saves = 0;
    QObject::connect(m_doc.get(), &QuoDocument::saved, m_doc.get(), [&saves] { ++saves; });
    // Without a plus, rec:1w counts from the day of completion: 2020-03-04 plus 7 days is
    // 2020-03-11, which falls between the bills on 2020-03-09 and the trip on 2020-03-20.
    m_doc->toggleTaskCompletion();
    const QStringList shown = shownTexts();
    const qsizetype next = shown.indexOf(QStringLiteral("water plants due:2020-03-11 rec:1w"));
    // Needed before the comparisons: indexOf gives -1 for a missing text, and that would pass the
    // check against the trip. The message prints the shown list on failure.
    ASSERT_GE(next, 0) << shown.join(u'|').toStdString();
    EXPECT_EQ(next, shown.indexOf(QStringLiteral("pay bills due:2020-03-09")) + 1);
    EXPECT_LT(next, shown.indexOf(QStringLiteral("trip due:2020-03-20")));
    // Saved in one save, with nothing left for later.
    ASSERT_TRUE(waitForSave());
    // The completed line and its next occurrence must go out together. A second save would mean
    // that the occurrence was added after the first write.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(m_doc->isDocumentEdited());
    EXPECT_TRUE(fileLines().contains(QStringLiteral("water plants due:2020-03-11 rec:1w")));
    EXPECT_TRUE(fileLines().contains(QStringLiteral("x 2020-03-04 water plants due:2020-03-01 rec:1w")));
    // The completed task stays selected.
    EXPECT_EQ(selectedTexts(), QStringList{"x 2020-03-04 water plants due:2020-03-01 rec:1w"});
}

TEST_F(QuoDocumentDailyUse, ThresholdTakesTheSameDateWordsAsDue)
{
    // Wednesday 2020-03-04 is today.
    struct Case {
        // Weekday names mean the coming one: from Wednesday, friday is 2020-03-06 and monday is
        // 2020-03-09. An unknown word such as someday stays as typed, and so does a full date.
        const char *typed;
        const char *expected;
    } cases[] = {
        {"read t:tomorrow", "read t:2020-03-05"},
        {"read t:friday due:monday", "read t:2020-03-06 due:2020-03-09"},
        {"t:today read", "t:2020-03-04 read"},
        {"read t:2020-01-01", "read t:2020-01-01"},
        {"read t:someday", "read t:someday"},
        {"start:tomorrow stays", "start:tomorrow stays"},   // t: only as a word of its own
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(QuoDocument::textWithDateWords(QString::fromLatin1(c.typed)), QString::fromLatin1(c.expected));
    }
    // Everywhere typed text becomes a task or joins one.
    open({"base"});
    // The calls from here on take the typed words and must store the dates, so the conversion has
    // to happen inside each command and not in its caller.
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("new t:tomorrow")));
    EXPECT_EQ(texts().last(), QStringLiteral("new t:2020-03-05"));
    m_doc->addNewTasksFromPasteBoard(QStringLiteral("pasted t:friday"));
    EXPECT_EQ(texts().last(), QStringLiteral("pasted t:2020-03-06"));
    select({"base"});
    ASSERT_TRUE(m_doc->appendText(QStringLiteral("t:tomorrow")));
    // The selection follows the task to its new text, which lets the prepend below work on the
    // same task without selecting it again.
    EXPECT_EQ(selectedTexts(), QStringList{"base t:2020-03-05"});
    ASSERT_TRUE(m_doc->prependText(QStringLiteral("due:today")));
    EXPECT_EQ(selectedTexts(), QStringList{"due:2020-03-04 base t:2020-03-05"});
}

TEST_F(QuoDocumentDailyUse, EmptyListSaysWhy)
{
    // With no tasks at all the hint explains how to add one and mentions no filter or search.
    open({});
    EXPECT_EQ(m_doc->emptyListHint(), QStringLiteral("No tasks yet. Type one in the field above and press Return."));
    open({"call mom", "buy milk"});
    m_doc->applyStoredListViewSettings();
    m_doc->removeTaskListFilter();
    EXPECT_TRUE(m_doc->emptyListHint().isEmpty());

    // A preset left at its default matches nothing, and says so.
    m_doc->changeActiveFilterPredicateToPreset(3);
    // The hint describes an empty view, so the test first makes sure that nothing is shown.
    ASSERT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(m_doc->emptyListHint(),
              QStringLiteral("Filter Preset 3 has no rules yet. Filter ▸ Edit Filters… sets them."));

    // A preset with rules that hide everything; the search; both.
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(
        QuoPredicate::parse(QStringLiteral("rawText contains 'zzz'")).predicate, 4);
    // The rules are stored under number 4 before that preset is made active. They look for a text
    // that neither task contains, so this time rules and not their absence empty the list.
    m_doc->changeActiveFilterPredicateToPreset(4);
    ASSERT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(m_doc->emptyListHint(), QStringLiteral("All 2 tasks are hidden by the filter."));
    m_doc->setSearchText(QStringLiteral("qqq"));
    // Setting the search text is followed by applying the filter again, so that the shown list
    // takes the new text into account before the hint is read.
    m_doc->reapplyActiveFilterPredicate();
    EXPECT_EQ(m_doc->emptyListHint(), QStringLiteral("All 2 tasks are hidden by the filter or the search."));
    // Preset 0 filters nothing out, so only the search still hides the tasks and the hint must
    // stop naming the filter.
    m_doc->changeActiveFilterPredicateToPreset(0);
    ASSERT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(m_doc->emptyListHint(), QStringLiteral("All 2 tasks are hidden by the search."));
    m_doc->setSearchText(QString());
    m_doc->reapplyActiveFilterPredicate();
    // With the search cleared as well, both tasks are shown again and the hint must be gone.
    EXPECT_TRUE(m_doc->emptyListHint().isEmpty());
}

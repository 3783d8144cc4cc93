// SPDX-License-Identifier: MIT
// Adding, removing and replacing tasks with undo; the refresh, the selection by text, and
// the in-place edit protocol.

#include "QuoDocumentTestSupport.h"

#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"

// Drives a document through the calls a window makes and compares several views of the result: the
// whole list, the shown and selected tasks, the undo stack and the lines in the file. A test opens
// a small list, acts on it, and in many cases undoes and redoes the action to see the earlier
// lines return. Expected dates count from 2020-03-04, a Wednesday, so "tomorrow" is 2020-03-05. An
// in-place edit has a fixed order of calls: initializeUpdateSelectedTask(), then setRawText() on
// the selected task, then finalizeUpdateSelectedTask().
class QuoDocumentEditing : public QuoDocumentFixture {};

TEST_F(QuoDocumentEditing, PasteAddsOneWorkingTaskPerLineAsOneStep)
{
    open({"t0", "t1", "t2", "t3", "t4"});
    // The empty line between the two tasks is dropped and not counted, so three lines give a
    // result of 2.
    EXPECT_EQ(m_doc->addNewTasksFromPasteBoard(QStringLiteral("a\n\nb due:tomorrow")), 2);
    ASSERT_EQ(m_doc->taskList().size(), 7);
    EXPECT_EQ(m_doc->taskList().at(5)->rawText(), QStringLiteral("a"));
    // Ids go on from the five loaded tasks, which hold 0 to 4.
    EXPECT_EQ(m_doc->taskList().at(5)->taskId(), 5u);
    EXPECT_EQ(m_doc->taskList().at(6)->rawText(), QStringLiteral("b due:2020-03-05"));
    EXPECT_EQ(m_doc->taskList().at(6)->taskId(), 6u);
    EXPECT_EQ(fileLines(), texts());
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Paste"));
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), (QStringList{"t0", "t1", "t2", "t3", "t4"}));

    // Every character of the newline set cuts; CR LF leaves no empty task.
    const QString separators[] = {"\r\n", "\r", "\x0B", "\x0C", QString(QChar(0x85)), QString(QChar(0x2028)),
                                  QString(QChar(0x2029))};
    for (const QString &sep : separators) {
        // The separators are invisible when printed, so a failure names them by their UTF-8 bytes
        // in hex.
        SCOPED_TRACE(sep.toUtf8().toHex().toStdString());
        open({"t0"});
        // The text also ends with the separator, which must not add a third, empty task.
        EXPECT_EQ(m_doc->addNewTasksFromPasteBoard(u'x' + sep + u'y' + sep), 2);
        EXPECT_EQ(fileLines(), (QStringList{"t0", "x", "y"}));
    }
    // Nothing to paste: no step.
    EXPECT_EQ(m_doc->addNewTasksFromPasteBoard(QString()), 0);
    EXPECT_EQ(m_doc->addNewTasksFromPasteBoard(QStringLiteral("\n\n")), 0);
    // The last round of the loop left one paste on the stack. If an empty paste had added a step,
    // this undo would take that one back and x and y would remain.
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), QStringList{"t0"});

    // A drop is a paste and ends up named "Paste".
    EXPECT_EQ(m_doc->addNewTasksFromDragAndDrop(QStringLiteral("dropped")), 1);
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Paste"));
}

TEST_F(QuoDocumentEditing, NewTaskConvertsDateWordAndPrependsTodayWhenSet)
{
    open({"first"});
    EXPECT_FALSE(m_doc->addNewTask(QString()));
    // A refused task must leave no empty step behind, or the user's next undo would seem to do
    // nothing.
    EXPECT_FALSE(m_doc->undoManager()->canUndo());

    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("buy milk due:tomorrow")));
    EXPECT_EQ(texts(), (QStringList{"first", "buy milk due:2020-03-05"}));
    EXPECT_EQ(selectedTexts(), QStringList{"buy milk due:2020-03-05"});
    setSetting(QStringLiteral("prependDateOnNewTasks"), true);
    // Today's date goes behind the priority, since "(B)" counts as a priority only at the start of
    // the line. FRI is the Friday after Wednesday 2020-03-04, so 2020-03-06.
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("(B) call due:FRI due:x")));
    // Every due: value takes the date of the first one's word.
    EXPECT_EQ(texts().last(), QStringLiteral("(B) 2020-03-04 call due:2020-03-06 due:2020-03-06"));
    // The setting is still on, but a text that starts with a date keeps that one and gets no
    // second. A due value that is already a date stays as typed.
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("2019-01-01 dated due:2020-01-01")));
    EXPECT_EQ(texts().last(), QStringLiteral("2019-01-01 dated due:2020-01-01"));
    EXPECT_EQ(fileLines(), texts());

    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Add New Task"));
    m_doc->undoManager()->undo();
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), (QStringList{"first", "buy milk due:2020-03-05"}));
    // Redo brings back the converted line, with the creation date and both due dates, not the
    // words as typed.
    m_doc->undoManager()->redo();
    EXPECT_EQ(fileLines(), (QStringList{"first", "buy milk due:2020-03-05", "(B) 2020-03-04 call due:2020-03-06 due:2020-03-06"}));
}

TEST_F(QuoDocumentEditing, NewTaskHiddenBySearchIsSavedButNotSelectedAndKeepsFocus)
{
    open({"milk", "bread"});
    setSetting(QStringLiteral("moveToTaskListAfterTaskCreation"), true);
    int focusMoves = 0;
    // The window moves the focus (the setting is on) when the new task is shown.
    QObject::connect(m_doc.get(), &QuoDocument::newTaskAdded, [&](bool shown) { focusMoves += shown ? 1 : 0; });
    m_doc->setSearchText(QStringLiteral("milk"));
    m_doc->reapplyActiveFilterPredicate();
    ASSERT_EQ(shownTexts(), QStringList{"milk"});

    // "call mom" does not match the search, so the list and the file grow to three tasks while one
    // is shown.
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("call mom")));
    EXPECT_EQ(fileLines(), (QStringList{"milk", "bread", "call mom"}));
    EXPECT_TRUE(selectedTexts().isEmpty());
    EXPECT_EQ(focusMoves, 0);
    // Ids count the shown tasks, not all tasks.
    EXPECT_EQ(m_doc->taskList().last()->taskId(), 1u);

    // This one matches the search, so it is selected and the signal reports it as shown, which
    // raises the count from 0 to 1.
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("more milk")));
    EXPECT_EQ(selectedTexts(), QStringList{"more milk"});
    EXPECT_EQ(focusMoves, 1);
}

TEST_F(QuoDocumentEditing, RefreshRestoresTheSelectionByText)
{
    open({"same", "other", "same", "last"});
    // Both equal texts selected: both stay selected.
    select({"same", "same"});
    // The argument asks for a refresh without saving; nothing in the tasks has changed here.
    m_doc->refreshTaskListWithSave(false);
    EXPECT_EQ(selectedTexts(), (QStringList{"same", "same"}));
    // Only the second of two equal texts selected: afterwards the first in shown order is.
    m_doc->arrayController()->setSelectionIndexes({2});
    m_doc->refreshTaskListWithSave(false);
    EXPECT_EQ(m_doc->arrayController()->selectionIndexes(), QList<qsizetype>{0});
    // Re-read objects are matched by their text.
    select({"other", "last"});
    // Holding the old tasks keeps their memory in use through the reload. A new task therefore
    // cannot land at an old address, and the pointer comparison below is reliable.
    const QList<QuoTaskPtr> saved = m_doc->getTaskListSelections();
    m_doc->reloadFile();
    EXPECT_EQ(selectedTexts(), (QStringList{"other", "last"}));
    EXPECT_NE(m_doc->getTaskListSelections().first().get(), saved.first().get());
    // No value means "leave the selection alone", while an empty list, as below, clears it.
    m_doc->setTaskListSelections(std::nullopt);
    EXPECT_EQ(selectedTexts(), (QStringList{"other", "last"}));
    m_doc->setTaskListSelections(QList<QuoTaskPtr>{});
    EXPECT_TRUE(selectedTexts().isEmpty());
}

TEST_F(QuoDocumentEditing, LineBreaksTypedIntoTheFieldsBecomeSpaces)
{
    open({"first"});
    // The new-task field: one task, its words kept apart.
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("eat apples\neat oranges due:tomorrow\r\n\r\n")));
    // The breaks at the end leave no spaces behind, and the date word just before them is still
    // converted.
    EXPECT_EQ(fileLines(), (QStringList{"first", "eat apples eat oranges due:2020-03-05"}));
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Add New Task"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), QStringList{"first"});
    // A text of nothing but breaks is refused like an empty one and adds no step.
    EXPECT_FALSE(m_doc->addNewTask(QStringLiteral("\n\r\n")));
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 0);

    // A break typed into the cell's field keeps the words apart.
    select({"first"});
    // The state before the edit has to be recorded first, because setRawText() changes the very
    // task object that the list holds.
    m_doc->initializeUpdateSelectedTask();
    m_doc->getTaskListSelections().first()->setRawText(QStringLiteral("call\nmom\r+family"));
    m_doc->finalizeUpdateSelectedTask();
    EXPECT_EQ(fileLines(), QStringList{"call mom +family"});
}

TEST_F(QuoDocumentEditing, InPlaceEditIsOneStepUndoneAndRedone)
{
    open({"call mom", "x 2020-01-01 done"});
    select({"call mom"});
    m_doc->initializeUpdateSelectedTask();
    // The table writes the new text into the task, then finalizes.
    m_doc->getTaskListSelections().first()->setRawText(QStringLiteral("call dad"));
    m_doc->finalizeUpdateSelectedTask();
    EXPECT_EQ(fileLines(), (QStringList{"call dad", "x 2020-01-01 done"}));
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Edit Task"));
    // Recording and finalizing together count as one step, so one undo takes back the whole edit.
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
    m_doc->undoManager()->undo();
    // The task from before the edit comes back on its own line, selected.
    EXPECT_EQ(fileLines(), (QStringList{"call mom", "x 2020-01-01 done"}));
    EXPECT_EQ(selectedTexts(), QStringList{"call mom"});
    m_doc->undoManager()->redo();
    EXPECT_EQ(fileLines(), (QStringList{"call dad", "x 2020-01-01 done"}));
}

TEST_F(QuoDocumentEditing, EditCompletingARecurringTaskAddsItsNextOccurrence)
{
    open({"water plants due:2020-03-01 rec:1w"});
    select({"water plants due:2020-03-01 rec:1w"});
    // The edit types the completion mark by hand instead of calling toggleTaskCompletion(), and
    // must still lead to the next occurrence.
    m_doc->initializeUpdateSelectedTask();
    m_doc->getTaskListSelections().first()->setRawText(QStringLiteral("x 2020-03-04 water plants due:2020-03-01 rec:1w"));
    m_doc->finalizeUpdateSelectedTask();
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts().at(0), QStringLiteral("x 2020-03-04 water plants due:2020-03-01 rec:1w"));
    // The week counts from the completion date: 2020-03-04 plus 7 days is 2020-03-11. Counted from
    // the old due date it would be 2020-03-08.
    EXPECT_TRUE(texts().at(1).startsWith(QStringLiteral("water plants due:2020-03-11 rec:1w"))) << texts().at(1).toStdString();
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Add Recurring Task"));
    // The occurrence reached the file in the same save as the completion.
    ASSERT_TRUE(waitForSave());
    EXPECT_FALSE(m_doc->isDocumentEdited());
    EXPECT_EQ(fileLines(), texts());
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), QStringList{"water plants due:2020-03-01 rec:1w"});
    // The edit and the added occurrence form a single step, so one undo empties the stack.
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 0);
}

TEST_F(QuoDocumentEditing, UndoThenRedoReturnsTheExactLinesOfEveryStep)
{
    open({"(A) one +p", "two due:2020-03-10", "three"});
    // The first entry is the file before any action, so states[i] is the file after i steps.
    std::vector<QStringList> states{fileLines()};
    // A failed assertion here leaves just the lambda, before the lines are recorded. The list of
    // states then comes out short, and the comparison with the undo count below notices it.
    auto step = [&](const std::function<void()> &action) {
        action();
        // The change may already have been saved, so either a successful save or a document with
        // nothing left to save will do.
        ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
        states.push_back(fileLines());
    };
    step([&] { m_doc->addNewTask(QStringLiteral("four")); });
    step([&] { select({"two due:2020-03-10"}); m_doc->increaseDueDateByOneDay(); });
    // Two tasks completed together are one step, as are the two lines pasted further down.
    step([&] { select({"(A) one +p", "three"}); m_doc->toggleTaskCompletion(); });
    step([&] { select({"four"}); m_doc->appendText(QStringLiteral("@home")); });
    step([&] { m_doc->addNewTasksFromPasteBoard(QStringLiteral("five\nsix")); });
    step([&] { select({"five"}); m_doc->deleteSelectedTasks(); });
    step([&] { select({"six"}); m_doc->setPriority(QStringLiteral("c")); });
    const int steps = int(states.size()) - 1;
    // Each of the seven actions must have made exactly one step, otherwise the indexes in the
    // loops below would not match the undo stack.
    ASSERT_EQ(m_doc->undoManager()->undoStepCount(), steps);

    // Undo and redo put every line back at its place: the file order is that of each step.
    for (int i = steps; i > 0; --i) {
        SCOPED_TRACE(i);
        m_doc->undoManager()->undo();
        ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
        // Undoing step i returns to the lines recorded before it, at i - 1.
        EXPECT_EQ(fileLines(), states[size_t(i - 1)]);
    }
    for (int i = 1; i <= steps; ++i) {
        SCOPED_TRACE(i);
        m_doc->undoManager()->redo();
        ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
        // Redoing step i leads to the lines recorded after it, at i.
        EXPECT_EQ(fileLines(), states[size_t(i)]);
    }
}

TEST_F(QuoDocumentEditing, ReplaceAllTasksIncludesHiddenOnesAndUndoBringsThemBack)
{
    open({"milk", "bread", "eggs"});
    m_doc->setSearchText(QStringLiteral("milk"));
    m_doc->reapplyActiveFilterPredicate();
    ASSERT_EQ(shownTexts(), QStringList{"milk"});
    QList<QuoTask> replacement{QuoTask(QStringLiteral("new milk"), 0)};
    // Called while the search hides "bread" and "eggs", so those two must go as well.
    m_doc->replaceAllTasks(replacement);
    EXPECT_EQ(texts(), QStringList{"new milk"});
    EXPECT_EQ(shownTexts(), QStringList{"new milk"});   // the filter is in force again
    m_doc->undoManager()->undo();
    // The undo has to restore the hidden tasks too, in their old places, not just the one that was
    // shown.
    EXPECT_EQ(texts(), (QStringList{"milk", "bread", "eggs"}));
    m_doc->undoManager()->redo();
    EXPECT_EQ(texts(), QStringList{"new milk"});
}

TEST_F(QuoDocumentEditing, UndoLevelsFollowTheSettingAtOnce)
{
    setSetting(QStringLiteral("levelsOfUndo"), 2);
    open({"a"});
    for (const char *t : {"b", "c", "d"})
        ASSERT_TRUE(m_doc->addNewTask(QString::fromLatin1(t)));
    // Three tasks were added, and with a depth of 2 the oldest step was dropped.
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 2);
    // Lowering the depth trims the stack right away, without waiting for the next change.
    setSetting(QStringLiteral("levelsOfUndo"), 1);
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
    setSetting(QStringLiteral("levelsOfUndo"), 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("more %1").arg(i)));
    // Zero means no limit: the one step left from before plus the five new ones make 6.
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 6);
}

TEST_F(QuoDocumentEditing, WithPrioritySortTheChangedTaskMovesAndStaysSelected)
{
    open({"(B) bread", "(C) milk", "eggs"});
    m_doc->applyStoredListViewSettings();   // the stored sort type: priority
    m_doc->startObservingListViews();
    // A task without a priority sorts behind those that have one, so "eggs" starts out last.
    ASSERT_EQ(shownTexts(), (QStringList{"(B) bread", "(C) milk", "eggs"}));
    select({"eggs"});
    ASSERT_TRUE(m_doc->setPriority(QStringLiteral("a")));
    EXPECT_EQ(shownTexts(), (QStringList{"(A) eggs", "(B) bread", "(C) milk"}));
    EXPECT_EQ(selectedTexts(), QStringList{"(A) eggs"});
    // Sorting affects the shown order alone. In the file the changed task keeps its third line.
    EXPECT_EQ(fileLines(), (QStringList{"(B) bread", "(C) milk", "(A) eggs"}));
    m_doc->undoManager()->undo();
    EXPECT_EQ(shownTexts(), (QStringList{"(B) bread", "(C) milk", "eggs"}));
    EXPECT_EQ(selectedTexts(), QStringList{"eggs"});
}

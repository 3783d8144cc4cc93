// SPDX-License-Identifier: MIT
#include "QuoGuiTestApp.h"

#include "TestSupport.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoTestPause.h"
#include "gui/document/QuoDocumentWindow.h"
#include "gui/document/QuoPromptSheet.h"
#include "gui/document/QuoTasklistMetadataSheet.h"
#include "core/model/QuoDateUtility.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace QuoGuiTest;

namespace {

// Shows one document window on a real file in a temporary folder and checks what its user sees and
// what reaches the disk. open() writes the bytes, reads them into a new document and puts a window
// on it; the tests send keys or trigger actions, let processEvents() deliver the effects, and read
// back through doc(), table(), shownTexts() and fileBytes(). Settings are shared through
// QuoUserDefaults, so SetUp() creates the SettingsScope before it writes one, and TearDown()
// destroys the window before that scope. For large lists openLargeListWhileItIsArranged() holds
// the background worker, and finishArrangement() has to follow to let it go.
class DocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets and event processing need the application object, so this comes before anything
        // else.
        ensureApp();
        m_settings = std::make_unique<SettingsScope>();
        // File order, so rows follow the file's lines.
        QuoUserDefaults::standard().setInteger(0, QStringLiteral("taskListSortType"));
        m_path = m_dir.filePath(QStringLiteral("todo.txt"));
    }
    void TearDown() override
    {
        m_window.reset();
        // Runs what closing the window left in the event queue while the settings scope still
        // exists.
        processEvents();
        m_settings.reset();
    }

    QuoDocumentWindow *open(const QByteArray &bytes)
    {
        EXPECT_TRUE(QuoTestSupport::writeAll(m_path, bytes));
        auto *document = new QuoDocument(QuoUserDefaults::standard());
        // Saves run at the next turn of the event loop instead of a second later.
        document->setAutosaveDelay(0);
        QString error;
        EXPECT_TRUE(document->readFromFile(m_path, &error)) << error.toStdString();
        // A window from an earlier open() lives until this assignment, when the new document has
        // already read the same path. Tests that open twice therefore reset m_window first.
        m_window = std::make_unique<QuoDocumentWindow>(document, nullptr);
        m_window->show();
        m_window->activateWindow();
        processEvents();
        return m_window.get();
    }

    QuoDocument *doc() const { return m_window->document(); }
    QuoTaskTableView *table() const { return m_window->tableView(); }
    // The texts in the order of the arranged list, after sorting and filtering. They come from the
    // array controller and not from the table, so tests that care about the table check its model
    // as well.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const QuoTaskPtr &task : doc()->arrayController()->arrangedObjects())
            texts << task->rawText();
        return texts;
    }
    // The file once the document's scheduled save has run.
    QByteArray fileBytes() const
    {
        EXPECT_TRUE(QuoGuiTest::waitForSave(doc()));
        return QuoTestSupport::readAll(m_path);
    }
    QStringList selectedTexts() const
    {
        QStringList texts;
        for (const QuoTaskPtr &task : doc()->arrayController()->selectedObjects())
            texts << task->rawText();
        return texts;
    }
    // Rows count in the arranged order, not in the lines of the file. An empty list clears the
    // selection.
    void select(const QList<qsizetype> &rows) { doc()->arrayController()->setSelectionIndexes(rows); }
    // Moves the focus to the table first, because a letter pressed in a text field is typed there
    // and runs no command. Tests that want to know where the focus is must not use it for that
    // key.
    void pressInTable(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        table()->setFocus();
        QTest::keyClick(table(), Qt::Key(key), modifiers);
        processEvents();
    }
    // A character such as 'n' or '5' chooses this overload, while Qt::Key values take the one
    // above, which also accepts modifiers.
    void pressInTable(char ch)
    {
        table()->setFocus();
        QTest::keyClick(table(), ch);
        processEvents();
    }

    // Opens a list sorted alphabetically, `firstLine` then "task 2999" down to "task 0000",
    // large enough for the background arrangement, whose worker is held at its start until
    // finishArrangement().
    void openLargeListWhileItIsArranged(const QByteArray &firstLine, QSize windowSize = QSize())
    {
        // Replaces the file order from SetUp(), and has to be set before the document is built on
        // these defaults and reads the file.
        QuoUserDefaults::standard().setInteger(8, QStringLiteral("taskListSortType"));   // alphabetical
        QByteArray bytes = firstLine;
        // Four padded digits make the alphabetical order equal to the numeric one: "task 0002"
        // comes before "task 0010", while "task 10" would come before "task 2". Written downwards,
        // the file is in the reverse of the order it will be arranged in.
        for (int i = 2999; i >= 0; --i)
            bytes += QStringLiteral("task %1\n").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
        ASSERT_TRUE(QuoTestSupport::writeAll(m_path, bytes));
        // Installed before readFromFile(), which starts the arrangement. Other pause points run
        // straight through.
        QuoTestPause::setHandler([this](const char *point) {
            if (qstrcmp(point, "BACKGROUND_ARRANGEMENT") == 0)
                m_arrangementMayStart.acquire();
        });
        auto *document = new QuoDocument(QuoUserDefaults::standard());
        document->setAutosaveDelay(0);
        // The list has at least 3000 lines, so a threshold of 1000 sends it to the background.
        document->arrayController()->setBackgroundArrangementThreshold(1000);
        ASSERT_TRUE(document->readFromFile(m_path, nullptr));
        m_window = std::make_unique<QuoDocumentWindow>(document, nullptr);
        // The default QSize() is invalid and keeps the window's own size. A given size is set
        // before show(), so the window appears with it.
        if (windowSize.isValid())
            m_window->resize(windowSize);
        m_window->show();
        processEvents();
    }
    // Lets the held worker go and waits until the arrangement has landed and the column is fitted.
    void finishArrangement()
    {
        m_arrangementMayStart.release();
        QElapsedTimer waited;
        waited.start();
        // The worker's result reaches the window through the event loop, so events are processed
        // instead of sleeping. Both conditions count, since the column may still be measured when
        // the rows have landed. After 30 seconds the loop gives up rather than hang, so callers
        // check isArranging() themselves.
        while ((doc()->isArranging() || table()->isFittingColumn()) && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Removed once the wait is over. The handler captures this fixture and would hold the
        // worker of a later document too.
        QuoTestPause::setHandler({});
    }

    // Starts without permits, so the worker blocks in acquire() until finishArrangement() releases
    // one.
    QSemaphore m_arrangementMayStart;
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SettingsScope> m_settings;
    std::unique_ptr<QuoDocumentWindow> m_window;
};

// A list large enough for the background arrangement: the rows come first in file order with
// "Counting…", typing and adding a task work meanwhile, and the window then shows the rows
// arranged, the counts, and the column fitted.
TEST_F(DocumentWindowTest, ALargeListShowsItsRowsFirstAndIsArrangedAndCountedAfter)
{
    openLargeListWhileItIsArranged(QByteArray());

    EXPECT_TRUE(doc()->isArranging());
    EXPECT_EQ(m_window->statusBarTextField()->text(), QStringLiteral("Counting…"));
    EXPECT_EQ(table()->model()->rowCount(), 3000);
    // The first line of the file is in front, which shows that the rows are not sorted yet.
    EXPECT_EQ(shownTexts().front(), QStringLiteral("task 2999"));
    m_window->textField()->setFocus();
    QTest::keyClicks(m_window->textField(), QStringLiteral("task 1500a"));
    QTest::keyClick(m_window->textField(), Qt::Key_Return);
    processEvents();
    // While the list is unarranged, the new task stands at the end, where it also goes in the
    // file.
    EXPECT_EQ(shownTexts().back(), QStringLiteral("task 1500a"));
    EXPECT_TRUE(doc()->isArranging());

    finishArrangement();
    ASSERT_FALSE(doc()->isArranging());
    EXPECT_FALSE(table()->isFittingColumn());
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 3001);
    EXPECT_EQ(shown.front(), QStringLiteral("task 0000"));
    // "task 1500" is at index 1500, and the added "task 1500a" sorts directly after it, so it
    // lands at 1501.
    EXPECT_EQ(shown.at(1501), QStringLiteral("task 1500a"));
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("task 1500a")});
    EXPECT_NE(m_window->statusBarTextField()->text(), QStringLiteral("Counting…"));
    EXPECT_EQ(m_window->statusBarTextField()->text(), doc()->statusBarText());
    // The column fills the viewport when the tasks are short and grows to the widest task
    // otherwise.
    EXPECT_EQ(table()->columnWidth(0), std::max(table()->viewport()->width(), table()->tableViewContentWidth()));
    // Sorting changes just what is shown: the file still ends with its old last line, followed by
    // the added task.
    EXPECT_TRUE(fileBytes().endsWith("task 0000\ntask 1500a\n"));
}

// A task selected while a large list is still in file order stays selected when the arranged
// rows arrive, and is shown whole, though it moved and the fitted column brought a scroll bar.
TEST_F(DocumentWindowTest, ATaskSelectedBeforeTheArrangementIsShownAfterIt)
{
    // This line sorts behind the others and is far wider than a 640 pixel window, so fitting the
    // column brings the horizontal scroll bar. Being the first line, it also shifts the rest by
    // one: row r holds task 3000 − r, which makes row 1000 "task 2000".
    openLargeListWhileItIsArranged("task 9999 " + QByteArray(400, 'x') + "\n", QSize(640, 480));

    ASSERT_TRUE(doc()->isArranging());
    const QModelIndex fileOrderRow = table()->model()->index(1000, 0);   // "task 2000"
    // Scrolled into view first, since the click below needs a position inside the viewport.
    table()->scrollTo(fileOrderRow, QAbstractItemView::PositionAtTop);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(fileOrderRow).center());
    processEvents();
    ASSERT_EQ(selectedTexts(), QStringList{QStringLiteral("task 2000")});

    finishArrangement();
    ASSERT_FALSE(doc()->isArranging());
    processEvents();

    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("task 2000")});
    // The arranged list begins with "task 0000" at index 0, so the selected task has moved from
    // row 1000 to row 2000.
    EXPECT_EQ(shownTexts().at(2000), QStringLiteral("task 2000"));
    EXPECT_TRUE(table()->horizontalScrollBar()->isVisible());
    // The scroll bar takes height from the viewport, so a row brought to the bottom edge before it
    // appeared would now be cut off. The whole rectangle has to lie inside the remaining height.
    const QRect shown = table()->visualRect(table()->selectionModel()->currentIndex());
    EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < table()->viewport()->height())
        << "row at " << shown.top() << ".." << shown.bottom() << " of a viewport "
        << table()->viewport()->height() << " high";
}

} // namespace

TEST_F(DocumentWindowTest, ReturnInTheNewTaskFieldAddsTheTaskSavesItAndEmptiesTheField)
{
    open("first\n");
    QLineEdit *field = m_window->textField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("call mom +family"));
    QTest::keyClick(field, Qt::Key_Return);
    processEvents();
    EXPECT_TRUE(field->text().isEmpty());
    // With the sort type set to file order in SetUp(), an added task is shown last.
    EXPECT_EQ(shownTexts(), (QStringList{"first", "call mom +family"}));
    EXPECT_EQ(fileBytes(), QByteArray("first\ncall mom +family\n"));
    EXPECT_EQ(doc()->undoManager()->undoActionName(), QStringLiteral("Add New Task"));
    // Return on an empty field adds nothing.
    QTest::keyClick(field, Qt::Key_Return);
    processEvents();
    EXPECT_EQ(shownTexts().size(), 2);
}

// Runs a table of keys, with a new window for each case. A command either acts at once, or it
// opens a prompt, which is cancelled here.
TEST_F(DocumentWindowTest, SingleKeysInTheTableReachTheirCommands)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString expectedPrompt;   // empty: a command without prompt
        QString expectedText;     // the selected task's text afterwards (no prompt)
    };
    // The task starts at priority B and on 2026-01-10, so both directions have room to move: to A
    // or C, and to the 9th or 11th. The first case leaves both expectations empty and is checked
    // by isCompleted() instead.
    const Case cases[] = {
        {"x toggles completion", Qt::Key_X, Qt::NoModifier, {}, {}},
        {"Ctrl+Up raises the priority", Qt::Key_Up, Qt::ControlModifier, {}, "(A) task due:2026-01-10"},
        {"Ctrl+Down lowers the priority", Qt::Key_Down, Qt::ControlModifier, {}, "(C) task due:2026-01-10"},
        {"Ctrl+Right moves the due date later", Qt::Key_Right, Qt::ControlModifier, {}, "(B) task due:2026-01-11"},
        {"Ctrl+Left moves the due date earlier", Qt::Key_Left, Qt::ControlModifier, {}, "(B) task due:2026-01-09"},
        {"d asks for the due date", Qt::Key_D, Qt::NoModifier, "Due date", {}},
        {"t asks for the threshold date", Qt::Key_T, Qt::NoModifier, "Threshold Date", {}},
        {"p asks for days to postpone", Qt::Key_P, Qt::NoModifier, "Postpone", {}},
        {"s asks for the priority", Qt::Key_S, Qt::NoModifier, "Set Priority", {}},
        {"a asks for text to append", Qt::Key_A, Qt::NoModifier, "Append Text", {}},
        {"i asks for text to prepend", Qt::Key_I, Qt::NoModifier, "Prepend Text", {}},
        {"r asks for find and replace", Qt::Key_R, Qt::NoModifier, "Replace Text", {}},
        {"Backspace asks to delete", Qt::Key_Backspace, Qt::NoModifier, "Delete", {}},
        {"Delete asks to delete", Qt::Key_Delete, Qt::NoModifier, "Delete", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written again for each case, so that a change made by one key does not reach
        // the next.
        open("(B) task due:2026-01-10\nother\n");
        select({0});
        // Must exist before the key is pressed. It rejects whatever prompt comes up, so after a
        // prompt the task has to be unchanged.
        DialogAnswerer answerer([](QDialog *dialog) { dialog->reject(); });
        pressInTable(c.key, c.modifiers);
        if (c.expectedPrompt.isEmpty() && c.expectedText.isEmpty()) {
            EXPECT_EQ(answerer.count(), 0);
            EXPECT_TRUE(doc()->taskList().first()->isCompleted());
        } else if (c.expectedPrompt.isEmpty()) {
            // No dialog may appear for a command that acts directly.
            EXPECT_EQ(answerer.count(), 0);
            EXPECT_EQ(doc()->taskList().first()->rawText(), c.expectedText);
        } else {
            EXPECT_EQ(answerer.count(), 1);
            EXPECT_EQ(answerer.lastTitle(), c.expectedPrompt);
            EXPECT_EQ(doc()->taskList().first()->rawText(), QStringLiteral("(B) task due:2026-01-10"));
        }
        // Destroyed before the next open() writes to the same path, so that this document does not
        // take part in it.
        m_window.reset();
        processEvents();
    }
}

TEST_F(DocumentWindowTest, FocusKeysAndCopyToNewTask)
{
    open("(A) alpha +p\nbeta\n");
    select({0});
    pressInTable('n');
    EXPECT_TRUE(m_window->textField()->hasFocus());
    pressInTable('c');
    // The whole line is copied, including priority and project, and the focus moves on to the
    // field for editing.
    EXPECT_EQ(m_window->textField()->text(), QStringLiteral("(A) alpha +p"));
    EXPECT_TRUE(m_window->textField()->hasFocus());
    // Qt has separate codes for the main Return key and for Enter on the keypad, so both are tried
    // besides u.
    for (int key : {int(Qt::Key_U), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        SCOPED_TRACE(key);
        select({1});
        pressInTable(key);
        EXPECT_TRUE(table()->isEditingTask());
        table()->setFocus();   // ends the edit unchanged
        processEvents();
        EXPECT_FALSE(table()->isEditingTask());
    }
    // Copying to the field and three edits ended without a change leave nothing to undo.
    EXPECT_EQ(doc()->undoManager()->undoStepCount(), 0);
    // Tab goes from the new-task field to the table and back, past the search field.
    m_window->textField()->setFocus();
    // The search field takes the focus on request but is not a stop for Tab, so one press reaches
    // the table.
    QTest::keyClick(m_window->textField(), Qt::Key_Tab);
    processEvents();
    EXPECT_TRUE(table()->hasFocus());
    QTest::keyClick(table(), Qt::Key_Tab);
    processEvents();
    EXPECT_TRUE(m_window->textField()->hasFocus());
    pressInTable('f');
    EXPECT_TRUE(m_window->searchField()->hasFocus());
    // Typing a letter into a field types it; it runs no command.
    QTest::keyClick(m_window->searchField(), 'x');
    processEvents();
    EXPECT_EQ(m_window->searchField()->text(), QStringLiteral("x"));
    // The first task has not been completed by the x, which would have happened in the table.
    EXPECT_EQ(doc()->taskList().first()->rawText(), QStringLiteral("(A) alpha +p"));
    // Word moves in a field stay with the field instead of changing dates.
    m_window->searchField()->clear();
    QLineEdit *field = m_window->textField();
    field->setFocus();
    field->setText(QStringLiteral("one two due:2026-01-01"));
    // Puts the cursor behind the last character without selecting, so that a word move to the left
    // is visible as a smaller position.
    field->end(false);
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    processEvents();
    EXPECT_LT(field->cursorPosition(), int(field->text().size()));
    // In the table, Ctrl+Left moves a due date; pressed in the field it must not reach that
    // command, so there is still no undo step.
    EXPECT_EQ(doc()->undoManager()->undoStepCount(), 0);
}

TEST_F(DocumentWindowTest, PromptAnsweredWithOkChangesTasksAndCancelChangesNothing)
{
    open("one\ntwo\n");
    select({0, 1});
    // The answerer hands over the prompt while it is open, so its texts and buttons are checked
    // here. A failed ASSERT leaves just this lambda, not the test.
    DialogAnswerer answerer([](QDialog *dialog) {
        auto *sheet = qobject_cast<QuoPromptSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->message(), QStringLiteral("Append Text"));
        EXPECT_EQ(sheet->informativeText(), QStringLiteral("Text to append to each selected task:"));
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(sheet->okButton()->isDefault());
        EXPECT_EQ(sheet->okButton()->text(), QStringLiteral("OK"));
        EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("Cancel"));
        // Typed without a leading space; the command puts the space between the task and the added
        // text, which gives "one +home".
        sheet->textField()->setText(QStringLiteral("+home"));
        sheet->okButton()->click();
    });
    m_window->action(QStringLiteral("actionAppendText"))->trigger();
    processEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"one +home", "two +home"}));
    EXPECT_EQ(doc()->undoManager()->undoActionName(), QStringLiteral("Append Text"));
    // Kept to show that the cancelled prompt adds no undo step to those already there.
    const int steps = doc()->undoManager()->undoStepCount();

    // Replaces the answer for the next prompt. The count goes on, so it reaches 2 at the end.
    answerer.setAnswer([](QDialog *dialog) {
        auto *sheet = qobject_cast<QuoPromptSheet *>(dialog);
        // A text is entered before cancelling, so the test shows that it is thrown away and not
        // merely that an empty prompt does nothing.
        sheet->textField()->setText(QStringLiteral("ignored"));
        sheet->cancelButton()->click();
    });
    m_window->action(QStringLiteral("actionAppendText"))->trigger();
    processEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"one +home", "two +home"}));
    EXPECT_EQ(doc()->undoManager()->undoStepCount(), steps);
    EXPECT_EQ(answerer.count(), 2);
}

TEST_F(DocumentWindowTest, DatePromptStartsAtTodayAndFindReplaceUsesBothFields)
{
    open("buy foo bar\n");
    select({0});
    // Filled in while the prompt is open and compared after it has closed, together with the
    // changed task.
    QDate shownDate;
    DialogAnswerer answerer([&shownDate](QDialog *dialog) {
        auto *sheet = qobject_cast<QuoPromptSheet *>(dialog);
        ASSERT_NE(sheet->datePicker(), nullptr);
        shownDate = sheet->datePicker()->date();
        sheet->datePicker()->setDate(QDate(2027, 3, 4));
        sheet->accept();
    });
    m_window->action(QStringLiteral("actionSetDueDate"))->trigger();
    processEvents();
    EXPECT_EQ(shownDate, QuoDateUtility::today());
    EXPECT_EQ(shownTexts(), QStringList{"buy foo bar due:2027-03-04"});

    answerer.setAnswer([](QDialog *dialog) {
        auto *sheet = qobject_cast<QuoPromptSheet *>(dialog);
        ASSERT_NE(sheet->replaceField(), nullptr);
        // The search text includes the space behind the word. Replaced by nothing, "buy foo bar"
        // becomes "buy bar" with a single space left.
        sheet->textField()->setText(QStringLiteral("foo "));
        sheet->replaceField()->setText(QString());
        sheet->accept();
    });
    m_window->action(QStringLiteral("actionReplaceText"))->trigger();
    processEvents();
    EXPECT_EQ(shownTexts(), QStringList{"buy bar due:2027-03-04"});
}

TEST_F(DocumentWindowTest, DeleteAsksFirstAndUndoRedoRunThroughTheMenu)
{
    open("keep\ndrop\n");
    select({1});
    DialogAnswerer answerer([](QDialog *dialog) {
        auto *sheet = qobject_cast<QuoPromptSheet *>(dialog);
        EXPECT_EQ(sheet->informativeText(), QStringLiteral("Are you sure you want to delete all selected tasks?"));
        sheet->accept();
    });
    // The prompt is answered while the key is being handled, so the task is gone when this
    // returns.
    pressInTable(Qt::Key_Backspace);
    EXPECT_EQ(shownTexts(), QStringList{"keep"});
    EXPECT_EQ(fileBytes(), QByteArray("keep\n"));

    QAction *undo = m_window->action(QStringLiteral("actionUndo"));
    QAction *redo = m_window->action(QStringLiteral("actionRedo"));
    // Texts and enabled states are brought up to date by validation, so it is called before they
    // are read. The Undo text then carries the name of the command it would undo.
    m_window->validateAllMenuItems();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Delete Tasks"));
    EXPECT_FALSE(redo->isEnabled());
    table()->setFocus();
    undo->trigger();
    processEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"keep", "drop"}));
    // Undo is saved to the file as any other change is, and the task returns to its old line.
    EXPECT_EQ(fileBytes(), QByteArray("keep\ndrop\n"));
    m_window->validateAllMenuItems();
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    processEvents();
    EXPECT_EQ(shownTexts(), QStringList{"keep"});
}

TEST_F(DocumentWindowTest, CopyCutAndPasteGoThroughTheClipboard)
{
    // The alphabetical order differs from the file, whose first line is "b task", so the test can
    // tell shown order from file order.
    QuoUserDefaults::standard().setInteger(8, QStringLiteral("taskListSortType"));
    open("b task\na task\nc task\nd task\n");
    m_window->document()->sortTaskList(QuoSortType::Alphabetical);
    EXPECT_EQ(shownTexts(), (QStringList{"a task", "b task", "c task", "d task"}));
    select({0, 1, 2});
    table()->setFocus();
    m_window->copy();
    // The clipboard follows the shown order, one task to a line, without a line break at the end.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a task\nb task\nc task"));

    // Ctrl+C pressed in the table is the same copy.
    QGuiApplication::clipboard()->clear();
    select({1});
    pressInTable(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b task"));

    // Two rows that are not neighbours: the first and the last are cut, and the two between them
    // stay.
    select({0, 3});
    m_window->cut();
    processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a task\nd task"));
    EXPECT_EQ(shownTexts(), (QStringList{"b task", "c task"}));
    EXPECT_EQ(fileBytes(), QByteArray("b task\nc task\n"));
    EXPECT_EQ(doc()->undoManager()->undoActionName(), QStringLiteral("Cut"));
    // One undo brings both tasks back, since the cut is a single step.
    doc()->undoManager()->undo();
    processEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"a task", "b task", "c task", "d task"}));

    // Mixed line ends and a blank line, as text from elsewhere may have. The blank line makes no
    // task, so four tasks become six, and the file gets plain line feeds.
    QGuiApplication::clipboard()->setText(QStringLiteral("e task\r\n\r\nf task\n"));
    m_window->paste();
    processEvents();
    EXPECT_EQ(shownTexts().size(), 6);
    EXPECT_TRUE(fileBytes().endsWith("e task\nf task\n"));
    EXPECT_EQ(doc()->undoManager()->undoActionName(), QStringLiteral("Paste"));

    // With a text field focused, copy copies the field's selection instead.
    m_window->textField()->setText(QStringLiteral("typed"));
    m_window->textField()->setFocus();
    m_window->textField()->selectAll();
    m_window->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("typed"));
}

TEST_F(DocumentWindowTest, StatusBarShowsTheDocumentLineAndItsVisibilityIsRemembered)
{
    open("(A) one\ntwo\nx 2026-12-01 done\n");
    QLabel *line = m_window->statusBarTextField();
    // The label shows the document's own text, so the counts are worked out in one place. Of the
    // three tasks one begins with x, which leaves two incomplete.
    EXPECT_EQ(line->text(), doc()->statusBarText());
    EXPECT_TRUE(line->text().contains(QStringLiteral("Tasks: 3 of 3"))) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QStringLiteral("Incomplete: 2"))) << line->text().toStdString();
    EXPECT_EQ(m_window->statusBar()->height(), 22);

    QAction *toggle = m_window->action(QStringLiteral("actionToggleStatusBar"));
    // The item's text is set by validation and names what the next click would do, so it is
    // validated again after the toggle.
    m_window->validateMenuItem(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide Status Bar"));
    toggle->trigger();
    EXPECT_FALSE(m_window->statusBarVisable());
    EXPECT_FALSE(m_window->statusBar()->isVisible());
    // The choice is written to the settings, where the next window finds it.
    EXPECT_FALSE(QuoUserDefaults::standard().boolForKey(QStringLiteral("showStatusBar")));
    m_window->validateMenuItem(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show Status Bar"));

    // The next window opens without it.
    m_window.reset();
    // SetUp() has not run again, so the settings changed above still hold for this window.
    open("one\n");
    EXPECT_FALSE(m_window->statusBarVisable());
    EXPECT_FALSE(m_window->statusBar()->isVisible());

    // Selecting rows updates the line at once.
    QuoUserDefaults::standard().setObject(QStringLiteral("{Selected} of {All Tasks}"), QStringLiteral("statusBarFormat"));
    // The bar is still hidden from above, but its text is kept up to date all the same.
    select({0});
    EXPECT_EQ(m_window->statusBarTextField()->text(), QStringLiteral("1 of 1"));
    select({});
    EXPECT_EQ(m_window->statusBarTextField()->text(), QStringLiteral("0 of 1"));
    // An empty QVariant takes the custom format away, so the default text with "Tasks:" is back
    // for the check below.
    QuoUserDefaults::standard().setObject(QVariant(), QStringLiteral("statusBarFormat"));

    // Searching updates the counts at once.
    m_window->setStatusBarVisable(true);
    m_window->searchField()->setText(QStringLiteral("nothing matches this"));
    processEvents();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(m_window->statusBarTextField()->text().contains(QStringLiteral("Tasks: 0 of 1")))
        << m_window->statusBarTextField()->text().toStdString();
}

// A new status line is drawn where the old one was, across the status bar, without laying out
// the status bar or the window again (which a search keystroke in a large list would pay for).
TEST_F(DocumentWindowTest, ANewStatusLineLaysOutNothingAgain)
{
    open("buy milk\ncall mom\nbuy bread\n");
    // Lets the layout requests from opening the window finish before the counter is installed, so
    // that they are not counted.
    processEvents();
    QLabel *line = m_window->statusBarTextField();
    ASSERT_TRUE(line->isVisible());
    // Counts layout requests and returns false, so the events still reach their widgets. The
    // counter lives on the stack and goes before the window; Qt drops a destroyed event filter by
    // itself.
    struct LayoutCounter : QObject {
        int requests = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            requests += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } counter;
    m_window->installEventFilter(&counter);
    m_window->statusBar()->installEventFilter(&counter);
    const QString before = line->text();
    m_window->searchField()->setText(QStringLiteral("buy"));
    processEvents();
    // Without a changed text, a count of zero would prove nothing.
    EXPECT_NE(line->text(), before);
    EXPECT_EQ(line->text(), doc()->statusBarText());
    EXPECT_EQ(counter.requests, 0);
    // The label spans the status bar and shows its whole text.
    const QRect span(line->mapTo(m_window->statusBar(), QPoint(0, 0)), line->size());
    // Sixteen pixels are left for margins on both sides together.
    EXPECT_GE(span.width(), m_window->statusBar()->width() - 16);
    EXPECT_TRUE(m_window->statusBar()->rect().contains(span));
    // sizeHint() includes the label's margins and contentsRect() does not, so the margins are
    // taken off before the two widths are compared.
    EXPECT_GE(line->contentsRect().width(), line->sizeHint().width() - line->contentsMargins().left() - line->contentsMargins().right());
}

TEST_F(DocumentWindowTest, SearchFiltersAsTheUserTypes)
{
    open("buy milk +shop\ncall mom\nbuy bread +shop\n");
    QLineEdit *search = m_window->searchField();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("buy"));
    processEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"buy milk +shop", "buy bread +shop"}));
    EXPECT_EQ(table()->model()->rowCount(), 2);
    // Added to the "buy" already in the field, so the search is now for "buy br" and leaves one of
    // the two tasks.
    QTest::keyClicks(search, QStringLiteral(" br"));
    processEvents();
    EXPECT_EQ(shownTexts(), QStringList{"buy bread +shop"});
    search->clear();
    processEvents();
    EXPECT_EQ(shownTexts().size(), 3);
}

// What a keystroke in the search field leaves as the user sees it: the selected task stays
// selected (and current) in its new row, the view stays scrolled where it was as far as the
// rows allow, the column fits the rows shown, and no task is taken for another.
TEST_F(DocumentWindowTest, SearchKeystrokesKeepTheSelectionTheScrollPositionAndTheFit)
{
    QByteArray bytes;
    // Each third line is a "buy" line, from 0 to 2999, so there are 1000 of them and 2000 "call"
    // lines. The long line added after the loop makes 2001 and 3001 in all.
    for (int i = 0; i < 3000; ++i)
        bytes += (i % 3 == 0 ? "buy item " : "call item ") + QByteArray::number(i) + '\n';
    bytes += "call a very long line " + QByteArray("and more words ").repeated(30) + '\n';
    open(bytes);
    QTableView *view = table();
    QScrollBar *scroll = view->verticalScrollBar();
    QLineEdit *search = m_window->searchField();
    // 1500 is divisible by 3, so this is a "buy" line. Among these it stands at 1500 / 3 = 500,
    // which is the row expected after the search.
    const QString selected = QStringLiteral("buy item 1500");
    // Selected as an object and not by row. The list is in file order, so its row is 1500 for now.
    doc()->arrayController()->setSelectedObjects({doc()->taskList().at(1500)});
    processEvents();
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    ASSERT_GT(scrolled, 0);
    // The width set by the long line. It has to exceed the viewport, or the column could not be
    // seen to shrink when that line is hidden.
    const int wide = view->columnWidth(0);
    ASSERT_GT(wide, view->viewport()->width());
    // Gives the selected row as the table sees it, or -1 unless exactly one row is selected.
    // Compared with selectedTexts(), it shows whether table and array controller agree.
    auto rowShown = [&] {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    };
    // True when the row is visible in its full height; a row cut off at an edge does not count.
    auto rowInView = [&](int row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        return rect.top() >= 0 && rect.bottom() < view->viewport()->height();
    };
    search->setFocus();
    // Narrowed to a third of the rows (the long line leaves): fewer rows, still scrollable.
    QTest::keyClicks(search, QStringLiteral("buy"));
    processEvents();
    ASSERT_EQ(view->model()->rowCount(), 1000);
    EXPECT_EQ(selectedTexts(), QStringList{selected});
    ASSERT_EQ(rowShown(), 500);
    // The current index is separate from the selection in Qt, and keyboard moves start from it, so
    // it has to follow the task too.
    EXPECT_EQ(view->selectionModel()->currentIndex().row(), 500);
    EXPECT_EQ(view->model()->data(view->model()->index(500, 0)).toString(), selected);
    // The selected task, having moved, is brought into view.
    EXPECT_NE(scroll->value(), 0);
    EXPECT_TRUE(rowInView(500));
    EXPECT_LT(view->columnWidth(0), wide);
    EXPECT_EQ(view->columnWidth(0), std::max(view->viewport()->width(), table()->tableViewContentWidth()));
    // Widened again by Backspace: every row, the selected one back in its place.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(search, Qt::Key_Backspace);
    // Three presses for the three letters of "buy", so the search is empty again and hides
    // nothing.
    processEvents();
    ASSERT_EQ(view->model()->rowCount(), 3001);
    EXPECT_EQ(selectedTexts(), QStringList{selected});
    EXPECT_EQ(rowShown(), 1500);
    // The first 22 characters are enough to recognise the long line, which must be back in the
    // last row.
    EXPECT_EQ(view->model()->data(view->model()->index(3000, 0)).toString().left(22), QStringLiteral("call a very long line "));
    EXPECT_EQ(view->columnWidth(0), wide);
    // A search that hides the selected task: nothing selected, nothing current, the view stays
    // where it was as far as the rows allow.
    scroll->setValue(scrolled);
    QTest::keyClicks(search, QStringLiteral("call"));
    processEvents();
    // The 2000 short "call" lines and the long one.
    EXPECT_EQ(view->model()->rowCount(), 2001);
    EXPECT_TRUE(selectedTexts().isEmpty());
    EXPECT_EQ(rowShown(), -1);
    EXPECT_FALSE(view->selectionModel()->currentIndex().isValid());
    // With fewer rows the largest scroll value may be smaller than the old position. Then the end
    // of the list is as close as the view can stay.
    EXPECT_EQ(scroll->value(), std::min(scrolled, scroll->maximum()));
    // The long line also begins with "call", so it is still shown and the column keeps its full
    // width.
    EXPECT_EQ(view->columnWidth(0), wide);
}

// Finding opens a short period in which the search box accepts the keyboard focus, and the period
// has to end by itself without taking the focus away.
TEST_F(DocumentWindowTest, SearchFieldTakesKeyboardFocusOnlyRightAfterFind)
{
    open("one\n");
    EXPECT_FALSE(m_window->searchBoxAcceptsKeyboardFocus());
    m_window->moveFocusToSearchBox();
    EXPECT_TRUE(m_window->searchField()->hasFocus());
    EXPECT_TRUE(m_window->searchBoxAcceptsKeyboardFocus());
    QElapsedTimer clock;
    clock.start();
    // Polls with the event loop running. The limit of three seconds lets a period that does not
    // end fail below instead of hanging the test.
    while (m_window->searchBoxAcceptsKeyboardFocus() && clock.elapsed() < 3000)
        QTest::qWait(20);
    EXPECT_FALSE(m_window->searchBoxAcceptsKeyboardFocus());
    // The clock starts after the focus has moved, so it can show slightly less than the real
    // period. The lower bound makes sure that acceptance does not end at once.
    EXPECT_GE(clock.elapsed(), 450);
    // It keeps the focus it has.
    EXPECT_TRUE(m_window->searchField()->hasFocus());
}

TEST_F(DocumentWindowTest, SortAndFilterMenusTickTheWindowsChoice)
{
    open("b\na\n");
    QMenu *sort = m_window->menu(QStringLiteral("menuSort"));
    QMenu *filter = m_window->menu(QStringLiteral("menuFilter"));
    ASSERT_NE(sort, nullptr);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(sort->property("quoTag").toInt(), 4000);
    EXPECT_EQ(filter->property("quoTag").toInt(), 5000);

    // Collects the ticked items by object name, so that a comparison with a list of one also
    // proves that no second item is ticked.
    const auto ticked = [](QMenu *menu) {
        QStringList names;
        for (QAction *item : menu->actions())
            if (item->isChecked())
                names << item->objectName();
        return names;
    };
    m_window->action(QStringLiteral("sortType8"))->trigger();
    m_window->validateAllMenuItems();
    EXPECT_EQ(ticked(sort), QStringList{"sortType8"});
    EXPECT_EQ(shownTexts(), (QStringList{"a", "b"}));
    // The choice goes to the settings as its number, the same 8 that is in the item's name.
    EXPECT_EQ(QuoUserDefaults::standard().integerForKey(QStringLiteral("taskListSortType")), 8);
    EXPECT_EQ(ticked(filter), QStringList{"filterPreset0"});

    // A damaged setting ticks nothing until the user picks a sort.
    doc()->sortTaskList(QuoSortType(12));
    m_window->validateAllMenuItems();
    EXPECT_TRUE(ticked(sort).isEmpty());

    // A digit pressed in the table picks the filter preset with that number, and 0 goes back to
    // the preset a new window starts with.
    pressInTable('3');
    m_window->validateAllMenuItems();
    EXPECT_EQ(doc()->activeFilterPredicateNumber(), 3u);
    EXPECT_EQ(ticked(filter), QStringList{"filterPreset3"});
    pressInTable('0');
    m_window->validateAllMenuItems();
    EXPECT_EQ(ticked(filter), QStringList{"filterPreset0"});
}

TEST_F(DocumentWindowTest, MenuValidationFollowsSelectionAndInPlaceEditing)
{
    open("one\ntwo\nthree\n");
    QAction *edit = m_window->action(QStringLiteral("actionEditTask"));
    QAction *copyToNew = m_window->action(QStringLiteral("actionCopyTaskToNewTask"));
    QAction *toggle = m_window->action(QStringLiteral("actionToggleCompletion"));
    EXPECT_EQ(edit->property("quoTag").toInt(), 7000);
    EXPECT_EQ(m_window->menu(QStringLiteral("menuTasks"))->property("quoTag").toInt(), 3000);

    struct Case {
        QList<qsizetype> rows;
        bool singleEnabled;
    };
    // No row, one row and two rows. Editing and copying to the new-task field need exactly one,
    // while toggling completion stays enabled in all three cases.
    for (const Case &c : {Case{{}, false}, Case{{1}, true}, Case{{0, 2}, false}}) {
        SCOPED_TRACE(c.rows.size());
        select(c.rows);
        EXPECT_EQ(m_window->validateMenuItem(edit), c.singleEnabled);
        EXPECT_EQ(m_window->validateMenuItem(copyToNew), c.singleEnabled);
        EXPECT_TRUE(m_window->validateMenuItem(toggle));
    }

    select({1});
    // Required before the menu is checked, since the expectations below hold just while the edit
    // is open.
    ASSERT_TRUE(table()->editSelectedTask());
    processEvents();
    ASSERT_TRUE(table()->isEditingTask());
    for (QAction *item : m_window->menu(QStringLiteral("menuTasks"))->actions()) {
        if (item->isSeparator())
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        // Edit Task has the tag 7000, so the tag gives the expected answer: during an edit an item
        // so tagged is enabled, and the rest of the Tasks menu is not.
        EXPECT_EQ(m_window->validateMenuItem(item), item->property("quoTag").toInt() == 7000);
    }
    // Other menus stay usable during the edit.
    EXPECT_TRUE(m_window->validateMenuItem(m_window->action(QStringLiteral("sortType1"))));
}

TEST_F(DocumentWindowTest, WindowTitleNamesTheFileAndMarksUnsavedChanges)
{
    open("one\n");
    // [*] is Qt's placeholder for the mark of unsaved changes. windowTitle() returns it as
    // written, whether or not the mark is shown.
    EXPECT_TRUE(m_window->windowTitle().startsWith(QStringLiteral("todo.txt[*]")));
    EXPECT_FALSE(m_window->isWindowModified());

    // Without a file, the added task has nowhere to be saved, so the window stays marked as
    // modified after the events have run.
    auto *untitled = new QuoDocument(QuoUserDefaults::standard());
    QuoDocumentWindow window(untitled, nullptr);
    untitled->addNewTask(QStringLiteral("not saved anywhere"));
    processEvents();
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Untitled")));
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(DocumentWindowTest, ReloadAfterAnotherProgramChangedTheFileUpdatesTableAndCounts)
{
    open("one\ntwo\n");
    select({1});
    // Written directly to the disk, past the document, as another program would do it.
    ASSERT_TRUE(QuoTestSupport::writeAll(m_path, "one\ntwo\nthree from elsewhere\n"));
    // The change is noticed at some later time, so this waits up to 100 times 20 ms, about two
    // seconds, and stops as soon as the third task is there.
    for (int i = 0; i < 100 && shownTexts().size() != 3; ++i)
        QTest::qWait(20);
    EXPECT_EQ(shownTexts(), (QStringList{"one", "two", "three from elsewhere"}));
    EXPECT_EQ(table()->model()->rowCount(), 3);
    EXPECT_TRUE(m_window->statusBarTextField()->text().contains(QStringLiteral("Tasks: 3 of 3")));
    // The selection stays on the same line.
    ASSERT_EQ(doc()->arrayController()->selectedObjects().size(), 1);
    EXPECT_EQ(doc()->arrayController()->selectedObjects().first()->rawText(), QStringLiteral("two"));
    // Reading it back did not write the file.
    EXPECT_EQ(fileBytes(), QByteArray("one\ntwo\nthree from elsewhere\n"));

    // The '.' key reloads on demand.
    pressInTable('.');
    // The reload can be undone, and it counts as a command even though the file has not changed
    // since the last reading.
    EXPECT_EQ(doc()->undoManager()->undoActionName(), QStringLiteral("Reload File"));
}

TEST_F(DocumentWindowTest, FailedSaveIsShownInTheWindowUntilASaveSucceeds)
{
    QTemporaryDir folder;
    const QString sub = folder.filePath(QStringLiteral("list"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // open() uses m_path, so it is changed before the call. The file lies in a folder of its own
    // that can be removed and made again.
    m_path = sub + QStringLiteral("/todo.txt");
    open("one\n");
    EXPECT_TRUE(m_window->saveProblemText().isEmpty());

    // The folder disappears: the next save cannot write.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    m_window->textField()->setText(QStringLiteral("two"));
    QTest::keyClick(m_window->textField(), Qt::Key_Return);
    // Waits for the attempt to be over and is true even though the save fails; the outcome is read
    // from the window.
    ASSERT_TRUE(QuoGuiTest::waitForSave(doc()));
    EXPECT_FALSE(m_window->saveProblemText().isEmpty());
    // isHidden() tells whether the bar itself has been hidden, independent of the state of its
    // parents.
    EXPECT_FALSE(m_window->saveProblemBar()->isHidden());
    // A failed save loses nothing in memory: the task stays in the list, and the window stays
    // marked as modified.
    EXPECT_EQ(shownTexts(), (QStringList{"one", "two"}));
    EXPECT_TRUE(m_window->isWindowModified());

    // The folder comes back: the next save succeeds and the message goes.
    ASSERT_TRUE(QDir().mkpath(sub));
    m_window->textField()->setText(QStringLiteral("three"));
    QTest::keyClick(m_window->textField(), Qt::Key_Return);
    ASSERT_TRUE(QuoGuiTest::waitForSave(doc()));
    EXPECT_TRUE(m_window->saveProblemText().isEmpty());
    EXPECT_TRUE(m_window->saveProblemBar()->isHidden());
    // The save writes the whole list, so "two", which could not be written earlier, reaches the
    // file together with "three".
    EXPECT_EQ(QuoTestSupport::readAll(m_path), QByteArray("one\ntwo\nthree\n"));
}

TEST_F(DocumentWindowTest, MetadataSheetShowsCountsOfAllAndShownTasks)
{
    open("(A) one +home @phone\n(A) two +home\nx 2026-12-01 three +work\n");
    // Narrows the list to the two +home tasks, so that the counts for all tasks and for the shown
    // ones differ.
    m_window->searchField()->setText(QStringLiteral("+home"));
    processEvents();
    // Left without an answer, so the sheet stays open and can be examined after the action has
    // returned.
    DialogAnswerer answerer;
    m_window->action(QStringLiteral("actionShowTasklistMetadata"))->trigger();
    processEvents();
    QuoTasklistMetadataSheet *sheet = m_window->tasklistMetadataSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_TRUE(sheet->isVisible());
    // Column 0 counts all tasks and column 1 the shown ones: three against two here.
    EXPECT_EQ(sheet->countText(QStringLiteral("Tasks"), 0), QStringLiteral("3"));
    EXPECT_EQ(sheet->countText(QStringLiteral("Tasks"), 1), QStringLiteral("2"));
    EXPECT_EQ(sheet->countText(QStringLiteral("Completed"), 0), QStringLiteral("1"));
    // Different projects are counted, not their uses: +home appears twice and +work once, which
    // makes 2. The list below gives the uses of +home in its second column.
    EXPECT_EQ(sheet->countText(QStringLiteral("Projects"), 0), QStringLiteral("2"));
    EXPECT_EQ(sheet->projectsList()->topLevelItemCount(), 2);
    EXPECT_EQ(sheet->projectsList()->topLevelItem(0)->text(0), QStringLiteral("+home"));
    EXPECT_EQ(sheet->projectsList()->topLevelItem(0)->text(1), QStringLiteral("2"));
    EXPECT_EQ(sheet->prioritiesList()->topLevelItem(0)->text(0), QStringLiteral("A"));

    sheet->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    processEvents();
    // The window forgets the closed sheet, so the pointer taken above must not be used from here
    // on.
    EXPECT_EQ(m_window->tasklistMetadataSheet(), nullptr);
}

TEST_F(DocumentWindowTest, NoArchiveFileAlertHasItsTextsAndDismiss)
{
    open("x done\n");
    QString text, informative, button;
    DialogAnswerer answerer([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        // value(0) gives a null pointer when the box has no buttons, so a missing button ends in
        // an empty text and a failed comparison.
        button = box->buttons().value(0) ? box->buttons().value(0)->text() : QString();
        box->accept();
    });
    m_window->action(QStringLiteral("actionArchiveCompletedTasks"))->trigger();
    processEvents();
    EXPECT_EQ(text, QStringLiteral("No archive file set"));
    EXPECT_EQ(informative, QStringLiteral("No archive file is set. Assign an archive file in Preferences and try again."));
    EXPECT_EQ(button, QStringLiteral("Dismiss"));
    // Without an archive file the completed task has to stay where it is.
    EXPECT_EQ(shownTexts(), QStringList{"x done"});
}

TEST_F(DocumentWindowTest, AfterDeleteAndArchiveTheNextTaskIsSelectedAndTheTableKeepsTheKeys)
{
    QuoUserDefaults::standard().setInteger(0, QStringLiteral("taskListSortType"));
    // Set so that archiving really moves the task; without a path it would end in the alert of the
    // test above.
    QuoUserDefaults::standard().setObject(m_dir.filePath(QStringLiteral("done.txt")), QStringLiteral("archiveFilePath"));
    open("a\nb\nc\nx 2020-01-01 d\ne\n");
    doc()->sortTaskList(QuoSortType::File);
    DialogAnswerer answerer([](QDialog *dialog) { dialog->accept(); });
    select({1});
    pressInTable(Qt::Key_Backspace);
    EXPECT_EQ(shownTexts(), (QStringList{"a", "c", "x 2020-01-01 d", "e"}));
    // "c" has moved up into the row of the deleted "b" and takes over the selection.
    EXPECT_EQ(selectedTexts(), QStringList{"c"});
    // The next key goes to whatever widget has the focus and not through pressInTable(), which
    // would move the focus to the table and so hide its loss.
    EXPECT_TRUE(table()->hasFocus());
    // The keyboard goes on from there: the next Backspace deletes "c".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    processEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"a", "x 2020-01-01 d", "e"}));
    EXPECT_EQ(selectedTexts(), QStringList{"x 2020-01-01 d"});

    m_window->action(QStringLiteral("actionArchiveCompletedTasks"))->trigger();
    processEvents();
    EXPECT_EQ(shownTexts(), (QStringList{"a", "e"}));
    // Archiving follows the same rule: the completed task was selected and leaves, and "e", which
    // moves into its row, is selected.
    EXPECT_EQ(selectedTexts(), QStringList{"e"});
    EXPECT_TRUE(table()->hasFocus());
}

TEST_F(DocumentWindowTest, MenuItemsShowSingleKeysAsTypedAndOneShortcutEach)
{
    open("a\n");
    // An empty tool tip in a case means that it is not compared, while an empty shortcut has to be
    // empty on the item too.
    struct Case {
        const char *action;
        const char *text;      // as the menu shows it (the part after a tab is its key column)
        const char *toolTip;
        const char *shortcut;
    } cases[] = {
        {"actionNewTask", "&New Task\tn", "n in the task list", ""},
        {"actionEditTask", "&Edit Task\tu", "u or Return in the task list", ""},
        {"actionToggleCompletion", "Toggle &Completion\tx", "x in the task list", ""},
        {"actionSetThresholdDate", "Set &Threshold Date…\tt", "t in the task list", ""},
        {"actionReloadFile", "Re&load File\t.", ". in the task list", ""},
        {"filterPreset3", "Filter Preset 3\t3", "3 in the task list", ""},
        {"actionFind", "&Find", "Ctrl+F, or f in the task list", "Ctrl+F"},
        {"actionUndo", "&Undo", "", "Ctrl+Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        QAction *item = m_window->action(QString::fromLatin1(c.action));
        ASSERT_NE(item, nullptr);
        // Validation adds the name of the last command to the Undo text, so for this item just the
        // shortcut is compared.
        if (QString::fromLatin1(c.action) != QStringLiteral("actionUndo")) {
            EXPECT_EQ(item->text(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(item->shortcut().toString(QKeySequence::NativeText), QString::fromLatin1(c.shortcut));
        if (*c.toolTip) {
            EXPECT_EQ(item->toolTip(), QString::fromLatin1(c.toolTip));
        }
    }
    // No item anywhere shows two keys, or an upper-case single key that reads as Shift+key.
    for (QMenu *menu : m_window->findChildren<QMenu *>()) {
        for (QAction *item : menu->actions()) {
            // The part after the first tab, or an empty string when the label has none.
            const QString column = item->text().section(u'\t', 1);
            SCOPED_TRACE(item->text().toStdString());
            // A comma would separate two keys.
            EXPECT_FALSE(column.contains(u','));
            if (column.size() == 1) {
                EXPECT_EQ(column, column.toLower());
            }
            // Qt shows a shortcut in the same column as the text after the tab, so an item with a
            // typed key must not have a shortcut as well.
            if (!column.isEmpty()) {
                EXPECT_TRUE(item->shortcut().isEmpty());
            }
        }
    }
}

TEST_F(DocumentWindowTest, AnEmptyTableSaysWhyInItsMiddle)
{
    open("call mom\nbuy milk\n");
    EXPECT_TRUE(table()->emptyListHint().isEmpty());
    pressInTable('5');
    // A requirement for what follows: with rows in the table, the hint would not be wanted and the
    // pixels would prove nothing.
    ASSERT_EQ(table()->model()->rowCount(), 0);
    EXPECT_EQ(table()->emptyListHint(),
              QStringLiteral("Filter Preset 5 has no rules yet. Filter ▸ Edit Filters… sets them."));
    // The menu the hint names is there.
    QAction *edit = m_window->action(QStringLiteral("actionEditFilters"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Edit Filters…"));
    // The hint sends the user to the Filter menu, so the item has to belong to that menu and not
    // merely exist.
    EXPECT_EQ(edit->parent(), m_window->menu(QStringLiteral("menuFilter")));

    // The hint is drawn: the middle of the table is no longer blank.
    const QImage image = table()->viewport()->grab().toImage();
    // A band 20 pixels high around the middle, half as wide as the table. For an image of 800 by
    // 400 it covers 200 to 599 across and 190 to 209 down.
    const QRect middle(image.width() / 4, image.height() / 2 - 10, image.width() / 2, 20);
    // The table has no rows here, so a pixel near the corner shows the plain background.
    const QRgb background = image.pixel(2, 2);
    bool drawn = false;
    // Stops at the first pixel that differs, since one is enough to show that something is drawn.
    for (int y = middle.top(); y <= middle.bottom() && !drawn; ++y)
        for (int x = middle.left(); x <= middle.right() && !drawn; ++x)
            drawn = image.pixel(x, y) != background;
    EXPECT_TRUE(drawn);

    // Back to preset 0, which lets both tasks through, so that the search alone empties the list
    // and the hint has to name it as the reason.
    pressInTable('0');
    m_window->searchField()->setText(QStringLiteral("nothing like it"));
    processEvents();
    EXPECT_EQ(table()->emptyListHint(), QStringLiteral("All 2 tasks are hidden by the search."));
}

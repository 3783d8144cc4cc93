// SPDX-License-Identifier: MIT
#include "QuoGuiTableTestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/model/QuoTask.h"
#include "gui/ui/QuoFieldEditor.h"
#include "gui/ui/QuoTaskCellDelegate.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class QuoTaskTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuoGuiTableTest::resetSettings();
        ASSERT_TRUE(document.readFromData("alpha\nbravo +home\ncharlie @work\n"));
        auto *layout = new QVBoxLayout(&window);
        table = new QuoTaskTableView;
        nextField = new QLineEdit;
        nextField->setObjectName("nextField");
        layout->addWidget(table);
        layout->addWidget(nextField);
        window.resize(600, 400);
        table->setParentDocument(&document);
        ASSERT_TRUE(QuoGuiTableTest::showAndActivate(&window));
        table->setFocus();
        ASSERT_TRUE(table->hasFocus());
    }

    QuoArrayController *controller() { return document.arrayController(); }

    // Pastes "task 0" ... "task <count - 1>" after the three tasks of the fixture, and lets the
    // table follow.
    void pasteNumberedTasks(int count)
    {
        QStringList many;
        for (int i = 0; i < count; ++i)
            many << QString("task %1").arg(i);
        document.addNewTasksFromPasteBoard(many.join('\n'));
        QCoreApplication::processEvents();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const QuoTaskPtr &task : document.taskList())
            result.append(task->rawText());
        return result;
    }

    // The open cell editor (closed ones are hidden until they are deleted).
    QLineEdit *cellEditor() const
    {
        for (QLineEdit *editor : table->findChildren<QLineEdit *>("taskCellEditor")) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    // Return in the editor ends the edit at the next turn of the event loop.
    bool waitForEditEnd() const
    {
        return QTest::qWaitFor([this] { return !table->isEditingTask() && !cellEditor(); }, 2000);
    }

    QApplication *app = QuoGuiTableTest::ensureApp();   // before any widget member
    QuoDocument document{QuoUserDefaults::standard()};
    QWidget window;
    QuoTaskTableView *table = nullptr;
    QLineEdit *nextField = nullptr;
};

TEST_F(QuoTaskTableViewTest, SingleKeysAreResentAsCommands)
{
    using C = QuoTableCommand;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<C> command;
        const char *name;
    } cases[] = {
        {Qt::Key_N, Qt::NoModifier, C::NewTask, "n"},
        {Qt::Key_U, Qt::NoModifier, C::EditTask, "u"},
        {Qt::Key_Return, Qt::NoModifier, C::EditTask, "Return"},
        {Qt::Key_Enter, Qt::KeypadModifier, C::EditTask, "Enter"},
        {Qt::Key_X, Qt::NoModifier, C::ToggleCompletion, "x"},
        {Qt::Key_Backspace, Qt::NoModifier, C::DeleteTasks, "Backspace"},
        {Qt::Key_Delete, Qt::NoModifier, C::DeleteTasks, "Delete"},
        {Qt::Key_D, Qt::NoModifier, C::SetDueDate, "d"},
        {Qt::Key_T, Qt::NoModifier, C::SetThresholdDate, "t"},
        {Qt::Key_P, Qt::NoModifier, C::Postpone, "p"},
        {Qt::Key_S, Qt::NoModifier, C::SetPriority, "s"},
        {Qt::Key_A, Qt::NoModifier, C::Append, "a"},
        {Qt::Key_I, Qt::NoModifier, C::Prepend, "i"},
        {Qt::Key_R, Qt::NoModifier, C::Replace, "r"},
        {Qt::Key_C, Qt::NoModifier, C::CopyToNewTask, "c"},
        {Qt::Key_F, Qt::NoModifier, C::Find, "f"},
        {Qt::Key_Period, Qt::NoModifier, C::Reload, "."},
        {Qt::Key_0, Qt::NoModifier, C::Preset0, "0"},
        {Qt::Key_4, Qt::NoModifier, C::Preset4, "4"},
        {Qt::Key_9, Qt::NoModifier, C::Preset9, "9"},
        {Qt::Key_Up, Qt::ControlModifier, C::IncreasePriority, "Ctrl+Up"},
        {Qt::Key_Down, Qt::ControlModifier, C::DecreasePriority, "Ctrl+Down"},
        {Qt::Key_Right, Qt::ControlModifier, C::IncreaseDueDate, "Ctrl+Right"},
        {Qt::Key_Left, Qt::ControlModifier, C::DecreaseDueDate, "Ctrl+Left"},
        {Qt::Key_Right, Qt::AltModifier, C::IncreaseThresholdDate, "Alt+Right"},
        {Qt::Key_Left, Qt::AltModifier, C::DecreaseThresholdDate, "Alt+Left"},
        {Qt::Key_C, Qt::ControlModifier, C::Copy, "Ctrl+C"},
        // Not commands: capitals, Control/Meta chords, other Alt keys, other letters.
        {Qt::Key_N, Qt::ShiftModifier, std::nullopt, "Shift+N"},
        {Qt::Key_U, Qt::ShiftModifier, std::nullopt, "Shift+U"},
        {Qt::Key_X, Qt::ControlModifier, std::nullopt, "Ctrl+X"},
        {Qt::Key_X, Qt::AltModifier, std::nullopt, "Alt+X"},
        {Qt::Key_X, Qt::MetaModifier, std::nullopt, "Meta+X"},
        {Qt::Key_D, Qt::ControlModifier, std::nullopt, "Ctrl+D"},
        {Qt::Key_Q, Qt::NoModifier, std::nullopt, "q"},
        {Qt::Key_B, Qt::NoModifier, std::nullopt, "b"},
        {Qt::Key_Up, Qt::NoModifier, std::nullopt, "Up"},
    };
    QSignalSpy commands(table, &QuoTaskTableView::commandRequested);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        QTest::keyClick(table, c.key, c.modifiers);
        if (c.command) {
            ASSERT_EQ(commands.count(), 1);
            EXPECT_EQ(commands.at(0).at(0).value<QuoTableCommand>(), *c.command);
        } else {
            EXPECT_EQ(commands.count(), 0);
        }
        EXPECT_FALSE(table->isEditingTask());
    }
}

// Records the key presses that reach a widget (also those passed on by a child).
class KeyRecorder : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // QTest also presses the modifier keys themselves; only chords count.
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt
            && key != Qt::Key_Meta)
            keys.append(key);
        return false;
    }
};

TEST_F(QuoTaskTableViewTest, OtherAltAndControlKeypadKeysArePassedOnToTheWindow)
{
    KeyRecorder recorder;
    window.installEventFilter(&recorder);
    QTest::keyClick(table, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(table, Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(recorder.keys, QList<int>({Qt::Key_X, Qt::Key_5}));
    // Commands and the table's own keys stay with the table.
    recorder.keys.clear();
    QTest::keyClick(table, Qt::Key_N);
    QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_J);
    EXPECT_TRUE(recorder.keys.isEmpty());
}

TEST_F(QuoTaskTableViewTest, JAndKMoveTheSelectionAndStopAtTheEnds)
{
    controller()->setSelectionIndexes({0});
    EXPECT_TRUE(table->selectionModel()->isRowSelected(0, {}));

    QTest::keyClick(table, Qt::Key_J);
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({1}));
    QTest::keyClick(table, Qt::Key_J);
    QTest::keyClick(table, Qt::Key_J);
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({2}));
    QTest::keyClick(table, Qt::Key_K);
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({1}));
    // Shift+J is no command and no movement.
    QTest::keyClick(table, Qt::Key_J, Qt::ShiftModifier);
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({1}));
}

TEST_F(QuoTaskTableViewTest, SelectionFollowsClicksAndTheController)
{
    const QRect row2 = table->visualRect(table->model()->index(2, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({2}));

    controller()->setSelectionIndexes({0, 1});
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {}));

    // A reload keeps the controller's selection on screen.
    table->taskModel()->reload();
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 2);
}

TEST_F(QuoTaskTableViewTest, TabMovesFocusToTheNextControl)
{
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_TRUE(nextField->hasFocus());
}

TEST_F(QuoTaskTableViewTest, ChangedInPlaceEditIsOneEditTaskStep)
{
    controller()->setSelectionIndexes({1});
    QSignalSpy committed(table, &QuoTaskTableView::taskEditCommitted);
    ASSERT_TRUE(table->editSelectedTask());
    ASSERT_TRUE(table->isEditingTask());
    EXPECT_EQ(table->selectedRawText(), std::optional<QString>("bravo +home"));
    // During the edit the column spans the visible table.
    EXPECT_EQ(table->columnWidth(0), table->viewport()->width());

    QLineEdit *editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), "bravo +home");
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, " @phone");
    QTest::keyClick(editor, Qt::Key_Return);

    ASSERT_TRUE(waitForEditEnd());
    ASSERT_EQ(committed.count(), 1);
    EXPECT_TRUE(texts().contains("bravo +home @phone"));
    QuoUndoManager *undo = document.undoManager();
    EXPECT_EQ(undo->undoStepCount(), 1);
    EXPECT_EQ(undo->undoActionName(), "Edit Task");

    undo->undo();
    EXPECT_TRUE(texts().contains("bravo +home"));
    EXPECT_FALSE(texts().contains("bravo +home @phone"));
}

TEST_F(QuoTaskTableViewTest, UnchangedEditMakesNoStepAndRefitsTheColumn)
{
    controller()->setSelectionIndexes({0});
    const int fitted = table->columnWidth(0);
    QSignalSpy unchanged(table, &QuoTaskTableView::taskEditUnchanged);
    QSignalSpy committed(table, &QuoTaskTableView::taskEditCommitted);
    ASSERT_TRUE(table->editSelectedTask());
    QTest::keyClick(cellEditor(), Qt::Key_Return);
    ASSERT_TRUE(waitForEditEnd());

    EXPECT_EQ(unchanged.count(), 1);
    EXPECT_EQ(committed.count(), 0);
    EXPECT_EQ(document.undoManager()->undoStepCount(), 0);
    EXPECT_EQ(table->columnWidth(0), fitted);
    EXPECT_FALSE(table->selectedRawText());
}

TEST_F(QuoTaskTableViewTest, EscapeCancelsTheEditAndTabEndsIt)
{
    document.addNewTask("delta");
    ASSERT_EQ(document.undoManager()->undoStepCount(), 1);
    // Escape cancels the edit whatever the field setting says: the row keeps its
    // text and no step is made.
    for (bool cancelsAllTextChanges : {false, true}) {
        SCOPED_TRACE(cancelsAllTextChanges);
        QuoUserDefaults::standard().setBool(cancelsAllTextChanges, "escapeKeyCancelsAllTextChanges");
        controller()->setSelectionIndexes({0});
        ASSERT_TRUE(table->editSelectedTask());
        QLineEdit *editor = cellEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, " more");
        QTest::keyClick(editor, Qt::Key_Escape);
        ASSERT_TRUE(waitForEditEnd());
        EXPECT_EQ(texts().first(), "alpha");
        EXPECT_EQ(document.undoManager()->undoStepCount(), 1);
        EXPECT_TRUE(table->hasFocus());
    }

    // Tab ends the edit without opening an editor on the next row.
    controller()->setSelectionIndexes({0});
    ASSERT_TRUE(table->editSelectedTask());
    QTest::keyClick(cellEditor(), Qt::Key_End);
    QTest::keyClicks(cellEditor(), "!");
    QTest::keyClick(cellEditor(), Qt::Key_Tab);
    EXPECT_FALSE(table->isEditingTask());
    ASSERT_TRUE(waitForEditEnd());
    EXPECT_TRUE(texts().contains("alpha!"));
    EXPECT_EQ(document.undoManager()->undoActionName(), "Edit Task");
    EXPECT_EQ(document.undoManager()->undoStepCount(), 2);
}

TEST_F(QuoTaskTableViewTest, EscapeClosesTheCompletionListBeforeCancellingTheEdit)
{
    table->setCompletionListsProvider([] { return QuoCompletionLists{{"+garden", "+home"}, {"@work"}}; });
    controller()->setSelectionIndexes({0});
    ASSERT_TRUE(table->editSelectedTask());
    QLineEdit *editor = cellEditor();
    QuoFieldEditor *fieldEditor = QuoFieldEditor::of(editor);
    ASSERT_NE(fieldEditor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, " +g");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fieldEditor->isCompletionListVisible(); }, 2000));
    QTest::keyClick(fieldEditor->completer()->popup(), Qt::Key_Escape);
    EXPECT_FALSE(fieldEditor->isCompletionListVisible());
    EXPECT_TRUE(table->isEditingTask());
    EXPECT_EQ(editor->text(), "alpha +g");
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(waitForEditEnd());
    EXPECT_EQ(texts().first(), "alpha");
}

TEST_F(QuoTaskTableViewTest, CompletionInTheCellEditorKeepsTheEditOpen)
{
    table->setCompletionListsProvider([] { return QuoCompletionLists{{"+garden", "+home"}, {"@work"}}; });
    controller()->setSelectionIndexes({0});
    ASSERT_TRUE(table->editSelectedTask());
    QLineEdit *editor = cellEditor();
    ASSERT_NE(editor, nullptr);
    QuoFieldEditor *fieldEditor = QuoFieldEditor::of(editor);
    ASSERT_NE(fieldEditor, nullptr);
    EXPECT_EQ(table->activeFieldEditor(), fieldEditor);

    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, " +h");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fieldEditor->isCompletionListVisible(); }, 2000));
    EXPECT_EQ(fieldEditor->completionListEntries(), QStringList({"+home"}));
    QTest::keyClick(fieldEditor->completer()->popup(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(table->isEditingTask());
    EXPECT_EQ(editor->text(), "alpha +home");

    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitForEditEnd());
    EXPECT_TRUE(texts().contains("alpha +home"));

    // A word typed in full: the first Return on the list ends the edit. (The offscreen
    // platform does not activate the window again after the list closed.)
    ASSERT_TRUE(QuoGuiTableTest::showAndActivate(&window));
    controller()->setSelectionIndexes({2});
    ASSERT_TRUE(table->editSelectedTask());
    editor = cellEditor();
    fieldEditor = QuoFieldEditor::of(editor);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, " +garden");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fieldEditor->isCompletionListVisible(); }, 2000));
    QTest::keyClick(fieldEditor->completer()->popup(), Qt::Key_Return);
    ASSERT_TRUE(waitForEditEnd());
    EXPECT_TRUE(texts().contains("charlie @work +garden"));
}

TEST_F(QuoTaskTableViewTest, FocusLeavingEndsTheEdit)
{
    controller()->setSelectionIndexes({2});
    ASSERT_TRUE(table->editSelectedTask());
    QTest::keyClick(cellEditor(), Qt::Key_End);
    QTest::keyClicks(cellEditor(), " now");
    nextField->setFocus();
    ASSERT_TRUE(waitForEditEnd());
    EXPECT_TRUE(texts().contains("charlie @work now"));
    EXPECT_EQ(document.undoManager()->undoStepCount(), 1);
}

TEST_F(QuoTaskTableViewTest, AReloadDuringAnEditKeepsTheEditorAndTheTypedText)
{
    // The list is read again under a running edit (another program changed the
    // file): the editor stays open on the task, with the typed text and cursor,
    // and the commit applies to the task as it now is.
    struct Case {
        const char *name;
        QByteArray reloadedFile;
        QStringList expected;
    } cases[] = {
        {"line added at the top", "zulu\nalpha\nbravo +home\ncharlie @work\n",
         {"zulu", "alpha", "bravo +home my careful edit", "charlie @work"}},
        {"line appended", "alpha\nbravo +home\ncharlie @work\nyankee\n",
         {"alpha", "bravo +home my careful edit", "charlie @work", "yankee"}},
        {"edited task gone", "alpha\ncharlie @work\n",
         {"alpha", "charlie @work", "bravo +home my careful edit"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(document.readFromData("alpha\nbravo +home\ncharlie @work\n"));
        document.undoManager()->removeAllActions();
        controller()->setSelectionIndexes({1});
        ASSERT_TRUE(table->editSelectedTask());
        QTest::keyClick(cellEditor(), Qt::Key_End);
        QTest::keyClicks(cellEditor(), " my careful");
        QSignalSpy editing(table, &QuoTaskTableView::editingChanged);

        ASSERT_TRUE(document.readFromData(c.reloadedFile));
        // (Whether the task is gone is decided once the reading is over.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return table->isEditingTask() && cellEditor(); }, 2000));
        QLineEdit *editor = cellEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "bravo +home my careful");
        EXPECT_EQ(editor->cursorPosition(), editor->text().size());
        EXPECT_TRUE(editor->hasFocus());
        // Typing goes on in the same editor.
        QTest::keyClicks(editor, " edit");
        EXPECT_TRUE(editing.isEmpty() || editing.last().at(0).toBool());
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(waitForEditEnd());
        EXPECT_EQ(texts(), c.expected);
        EXPECT_EQ(document.undoManager()->undoActionName(), "Edit Task");
        EXPECT_EQ(document.undoManager()->undoStepCount(), 1);
        table->setFocus();
    }

    // Escape after a reload cancels: the row keeps the text it now has.
    ASSERT_TRUE(document.readFromData("alpha\nbravo +home\n"));
    document.undoManager()->removeAllActions();
    controller()->setSelectionIndexes({0});
    ASSERT_TRUE(table->editSelectedTask());
    QTest::keyClicks(cellEditor(), "typed");
    ASSERT_TRUE(document.readFromData("alpha\nbravo +home\nnew\n"));
    ASSERT_TRUE(table->isEditingTask());
    QTest::keyClick(cellEditor(), Qt::Key_Escape);
    ASSERT_TRUE(waitForEditEnd());
    EXPECT_EQ(texts(), QStringList({"alpha", "bravo +home", "new"}));
    EXPECT_EQ(document.undoManager()->undoStepCount(), 0);
}

TEST_F(QuoTaskTableViewTest, ColumnFollowsTheViewportWithoutNeedlessScrolling)
{
    pasteNumberedTasks(200);
    EXPECT_TRUE(table->verticalScrollBar()->isVisible());
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_EQ(table->columnWidth(0), table->viewport()->width());

    window.resize(900, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->columnWidth(0), table->viewport()->width());
    window.resize(300, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->columnWidth(0), std::max(table->viewport()->width(), table->tableViewContentWidth()));
}

// The table places its rows itself, all at one height: where each row is drawn, which row a
// point is on, the scroll bar's range, the keys that move by pages and to the ends, and how all
// of it follows a search that shows fewer rows and then more again.
TEST_F(QuoTaskTableViewTest, RowsArePlacedAtOneHeightAsTheRowsComeAndGo)
{
    pasteNumberedTasks(200);
    ASSERT_EQ(table->model()->rowCount(), 203);
    const int h = table->rowHeight(0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(table->rowHeight(203), 0);
    QScrollBar *scroll = table->verticalScrollBar();
    const int viewportHeight = table->viewport()->height();
    EXPECT_EQ(scroll->maximum(), 203 * h - viewportHeight);
    EXPECT_EQ(scroll->pageStep(), viewportHeight);

    scroll->setValue(5 * h + 3);
    QCoreApplication::processEvents();
    const QModelIndex row10 = table->model()->index(10, 0);
    EXPECT_EQ(table->visualRect(row10), QRect(0, 5 * h - 3, table->columnWidth(0), h));
    EXPECT_EQ(table->indexAt(table->visualRect(row10).center()), row10);
    EXPECT_EQ(table->indexAt(QPoint(1, 0)).row(), 5);
    EXPECT_EQ(table->rowAt(-5 * h - 3), 0);
    EXPECT_EQ(table->rowAt(-5 * h - 4), -1);

    // The rows are drawn where visualRect says: the selected one in the selection's colour,
    // its neighbours not.
    controller()->setSelectionIndexes({10});
    QCoreApplication::processEvents();
    const QImage image = table->viewport()->grab().toImage();
    const QColor highlight = table->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect rect = table->visualRect(row10);
    const qreal ratio = image.devicePixelRatio();
    auto pixel = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_EQ(pixel(rect.right() - 2, rect.top() + 1), highlight);
    EXPECT_EQ(pixel(rect.right() - 2, rect.bottom() - 1), highlight);
    EXPECT_NE(pixel(rect.right() - 2, rect.top() - 2), highlight);
    EXPECT_NE(pixel(rect.right() - 2, rect.bottom() + 2), highlight);

    // Keys: a page down and up, the ends with Ctrl, and Down stops at the last row.
    table->selectionModel()->setCurrentIndex(row10, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_PageDown);
    const int pageDown = table->currentIndex().row();
    EXPECT_GT(pageDown, 10 + viewportHeight / h - 2);
    EXPECT_LE(pageDown, 10 + viewportHeight / h + 1);
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(table->currentIndex())));
    QTest::keyClick(table, Qt::Key_PageUp);
    EXPECT_LE(std::abs(table->currentIndex().row() - 10), 1);
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table->currentIndex().row(), 202);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 202);
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(table->currentIndex().row(), 0);
    EXPECT_EQ(scroll->value(), 0);

    // A search that shows fewer rows than fill the view: no range, nothing scrolled, no row
    // below the last one; the scroll bar knows at once, before the event loop turns.
    document.startObservingListViews();
    scroll->setValue(scroll->maximum());
    document.setSearchText(QStringLiteral("task 19"));   // 19, 119, 190 to 199
    ASSERT_EQ(table->model()->rowCount(), 12);
    ASSERT_LT(12 * h, viewportHeight);
    EXPECT_EQ(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_EQ(table->visualRect(table->model()->index(11, 0)).top(), 11 * h);
    EXPECT_FALSE(table->visualRect(table->model()->index(12, 0)).isValid());
    EXPECT_EQ(table->rowAt(12 * h), -1);
    // All of them again: the range is back.
    document.setSearchText(QString());
    EXPECT_EQ(table->model()->rowCount(), 203);
    EXPECT_EQ(scroll->maximum(), 203 * h - viewportHeight);
}

// Rows whose tasks change while their number stays (another order; a change of several rows
// next to each other) are painted again, not left showing the tasks from before.
TEST_F(QuoTaskTableViewTest, RowsThatChangeInPlaceArePaintedAgain)
{
    pasteNumberedTasks(100);
    struct PaintRegion : QObject {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } paints;
    table->viewport()->installEventFilter(&paints);
    const QRect firstRows(0, 0, table->viewport()->width(), 3 * table->rowHeight(0));

    // Three rows next to each other change.
    paints.painted = QRegion();
    emit table->model()->dataChanged(table->model()->index(0, 0), table->model()->index(2, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.painted.contains(firstRows)) << paints.painted.boundingRect().height();

    // Another order: the same number of rows, other tasks in them.
    paints.painted = QRegion();
    const int rows = table->model()->rowCount();
    document.sortTaskList(QuoSortType::Alphabetical);
    ASSERT_EQ(table->model()->rowCount(), rows);
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.painted.contains(firstRows)) << paints.painted.boundingRect().height();
    table->viewport()->removeEventFilter(&paints);
}

// Without headers there is nothing at the corner between them: the table's first row is not
// covered by a corner button.
TEST_F(QuoTaskTableViewTest, NoCornerButtonCoversTheFirstRow)
{
    QCoreApplication::processEvents();
    for (QWidget *child : table->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child == table->viewport() || !child->isVisible() || child->inherits("QScrollBar"))
            continue;
        EXPECT_FALSE(child->geometry().intersects(table->viewport()->geometry()))
            << child->metaObject()->className();
    }
}

TEST_F(QuoTaskTableViewTest, EditOnlyWithExactlyOneSelectedRow)
{
    controller()->setSelectionIndexes({});
    EXPECT_FALSE(table->editSelectedTask());
    controller()->setSelectionIndexes({0, 2});
    EXPECT_FALSE(table->editSelectedTask());
    EXPECT_FALSE(table->isEditingTask());

    // F2 on the current row of a larger selection edits that row alone.
    table->selectionModel()->setCurrentIndex(table->model()->index(2, 0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(table, Qt::Key_F2);
    ASSERT_TRUE(table->isEditingTask());
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({2}));
    QTest::keyClick(cellEditor(), Qt::Key_End);
    QTest::keyClicks(cellEditor(), "!");
    QTest::keyClick(cellEditor(), Qt::Key_Return);
    ASSERT_TRUE(waitForEditEnd());
    EXPECT_EQ(texts(), QStringList({"alpha", "bravo +home", "charlie @work!"}));
}

TEST_F(QuoTaskTableViewTest, DroppedTextBecomesTasksAtTheEnd)
{
    QMimeData mime;
    mime.setText("delta\n\necho due:2030-01-01\r\nfoxtrot");
    const QPoint pos = table->visualRect(table->model()->index(0, 0)).center();
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    QSignalSpy dropped(table, &QuoTaskTableView::textDropped);
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(dropped.count(), 1);

    const QStringList all = texts();
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all.mid(3), QStringList({"delta", "echo due:2030-01-01", "foxtrot"}));
    EXPECT_EQ(table->model()->rowCount(), 6);

    // A drag without text is refused.
    QMimeData image;
    image.setData("image/png", QByteArray("\x89PNG", 4));
    QDragEnterEvent refused(pos, Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(QuoTaskTableViewTest, SelectedRowsDragOutAsTheirTextsLikeCopy)
{
    QAbstractItemModel *model = table->model();
    EXPECT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model->mimeTypes(), QStringList({"text/plain"}));
    EXPECT_EQ(model->supportedDragActions(), Qt::CopyAction);
    EXPECT_TRUE(table->dragEnabled());

    // Click and Ctrl-click still select with dragging on; the view hands the
    // selection over in the order it was made.
    const QRect row2 = table->visualRect(model->index(2, 0));
    const QRect row0 = table->visualRect(model->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row2.center());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, row0.center());
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({0, 2}));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, row2.center());
    EXPECT_EQ(controller()->selectionIndexes(), QList<qsizetype>({0, 1, 2}));
    controller()->setSelectionIndexes({2, 0});

    std::unique_ptr<QMimeData> mime(model->mimeData(table->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), "alpha\ncharlie @work");
    // Each row once, whatever the order of the indexes.
    mime.reset(model->mimeData({model->index(1, 0), model->index(0, 0), model->index(1, 0)}));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), "alpha\nbravo +home");
    EXPECT_EQ(model->mimeData({}), nullptr);
}

TEST_F(QuoTaskTableViewTest, RowsDroppedBackOnTheirOwnTableAddNothing)
{
    QSignalSpy dropped(table, &QuoTaskTableView::textDropped);
    auto *drag = new QDrag(table);
    drag->setMimeData(table->model()->mimeData({table->model()->index(0, 0)}));
    bool enterAccepted = true;
    bool dropAccepted = true;
    bool ran = false;
    // While the drag runs, the table is offered its own rows and let go of
    // them; Escape then ends the drag.
    QTimer::singleShot(0, table, [&] {
        ran = true;
        const QPoint pos = table->visualRect(table->model()->index(1, 0)).center();
        QDragEnterEvent enter(pos, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        enterAccepted = enter.isAccepted();
        QDropEvent drop(pos, Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &drop);
        dropAccepted = drop.isAccepted();
        QTest::keyClick(table, Qt::Key_Escape);
    });
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (!ran) {
        // The offscreen platform ends every drag at once, without a drag
        // session; run this binary on a display (QT_QPA_PLATFORM=xcb) to cover it.
        GTEST_SKIP() << "the platform " << qPrintable(QGuiApplication::platformName())
                     << " runs no drag session";
    }
    EXPECT_FALSE(enterAccepted);
    EXPECT_FALSE(dropAccepted);
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(texts(), QStringList({"alpha", "bravo +home", "charlie @work"}));
}

TEST_F(QuoTaskTableViewTest, RowHeightFollowsTheUserFont)
{
    QFont large = table->font();
    large.setPointSize(28);
    table->setTaskFont(large, true);
    EXPECT_EQ(table->rowHeight(0), QuoTaskTableView::defaultLineHeightForFont(large));
    table->setTaskFont(large, false);
    EXPECT_GT(table->rowHeight(0), QuoTaskTableView::defaultLineHeightForFont(large));
    QFont small = large;
    small.setPointSize(9);
    table->setTaskFont(small, true);
    EXPECT_LT(table->rowHeight(0), QuoTaskTableView::defaultLineHeightForFont(large));
}

TEST_F(QuoTaskTableViewTest, ColumnFitsItsWidestRowMeasuringOnlyNewTexts)
{
    const int narrow = table->tableViewContentWidth();
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(table->columnWidth(0), std::max(narrow, table->viewport()->width()));
    const qint64 measured = table->measuredTextCount();

    const QString longText = QString("a long task ").repeated(20);
    document.addNewTask(longText);
    const int wide = table->tableViewContentWidth();
    EXPECT_GT(wide, narrow);
    EXPECT_GT(wide, table->viewport()->width());
    EXPECT_EQ(table->columnWidth(0), wide);
    // Only the new line was measured, however often the list was refreshed.
    EXPECT_EQ(table->measuredTextCount(), measured + 1);

    // The same font applied again (every visual refresh does) keeps the widths.
    table->setTaskFont(table->taskFont(), table->usingUserFont());
    EXPECT_EQ(table->measuredTextCount(), measured + 1);

    // A new font measures again.
    QFont bigger = table->font();
    bigger.setPointSize(bigger.pointSize() + 6);
    table->setTaskFont(bigger, true);
    EXPECT_GT(table->tableViewContentWidth(), wide);

    // The widest row leaving narrows the column again; the rows that stay are not measured
    // again.
    const int widest = table->tableViewContentWidth();
    const qint64 before = table->measuredTextCount();
    ASSERT_EQ(document.taskList().last()->rawText(), longText);
    document.removeTasks({*document.taskList().last()});
    EXPECT_LT(table->tableViewContentWidth(), widest);
    EXPECT_EQ(table->columnWidth(0), std::max(table->tableViewContentWidth(), table->viewport()->width()));
    EXPECT_EQ(table->measuredTextCount(), before);
}

// The column fits the widest row shown after every search, as a measure of the rows shown would
// find it, whether the search shows fewer rows or more, whether the widest row stays or leaves,
// and after the list changed in between.
TEST_F(QuoTaskTableViewTest, ColumnFitsTheWidestRowShownAfterEverySearch)
{
    // Items 7, 57, 107, ... are wide, each wider than the one before.
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << QString("item %1").arg(i) + (i % 50 == 7 ? QString(" long words").repeated(i / 10 + 1) : QString());
    document.addNewTasksFromPasteBoard(lines.join('\n'));
    document.startObservingListViews();
    QCoreApplication::processEvents();
    auto widestShown = [&] {
        int widest = 0;
        for (const QuoTaskPtr &task : controller()->arrangedObjects())
            widest = std::max(widest, QuoTaskCellDelegate::textWidth(*task, table->taskFont()));
        return widest;
    };
    const struct {
        const char *search;
        const char *change;   // done to the list before the search
    } steps[] = {
        {"item 15", nullptr},     // fewer rows; the widest of all (957) leaves, 157 is widest
        {"item 150", nullptr},    // fewer; 157 leaves
        {"item 15", nullptr},     // a few more, 157 among them
        {"item 157", nullptr},    // fewer; 157 stays
        {"item 15", nullptr},     // a few more, none wider
        {"", nullptr},            // all of them
        {"item 9", nullptr},      // fewer; 957 stays
        {"item 9", "remove"},     // 957 is removed: the list changed
        {"item 95", nullptr},
        {"item 9", "add"},        // a wider one comes, hidden by the search at first
        {"", nullptr},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.search) + (step.change ? std::string(" after ") + step.change : std::string()));
        if (step.change && std::string(step.change) == "remove") {
            for (const QuoTaskPtr &task : document.taskList()) {
                if (task->rawText().startsWith(QStringLiteral("item 957 "))) {
                    document.removeTasks({*task});
                    break;
                }
            }
        } else if (step.change) {
            document.addNewTask(QStringLiteral("item 1000") + QString(" wider words").repeated(120));
        }
        document.setSearchText(QString::fromUtf8(step.search));
        QCoreApplication::processEvents();
        ASSERT_GT(table->model()->rowCount(), 0);
        EXPECT_EQ(table->tableViewContentWidth(), widestShown());
        EXPECT_EQ(table->columnWidth(0), std::max(widestShown(), table->viewport()->width()));
    }
}

TEST_F(QuoTaskTableViewTest, ReloadOfTheSameRowsKeepsTheirWidthsAndFitsAtOnce)
{
    // More rows than a fit measures at once, the widest last: a fit that started afresh would
    // see only the first few thousand and leave the rest for later turns of the event loop.
    QByteArray bytes;
    for (int i = 0; i < 9000; ++i)
        bytes += "task " + QByteArray::number(i) + '\n';
    const QString longText = QString("a long task ").repeated(40);
    bytes += longText.toUtf8() + '\n';
    ASSERT_TRUE(document.readFromData(bytes));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !table->isFittingColumn(); }, 5000));
    const int wide = table->columnWidth(0);
    ASSERT_GT(wide, table->viewport()->width());
    const qint64 measured = table->measuredTextCount();

    // The same tasks in the same rows: nothing is measured, the column stays as wide.
    table->taskModel()->reload();
    table->setTableWidthToWidthOfContents();
    EXPECT_EQ(table->columnWidth(0), wide);
    EXPECT_EQ(table->measuredTextCount(), measured);

    // One task in the middle replaced by a longer line: only its row is measured, and the
    // column is as wide as that line at once, also after a reload.
    const QuoTask middle = *document.taskList().at(5000);
    document.replaceTasks({middle}, {QuoTask(longText + "and then some more words")});
    table->taskModel()->reload();
    table->setTableWidthToWidthOfContents();
    EXPECT_GT(table->columnWidth(0), wide);
    EXPECT_EQ(table->measuredTextCount(), measured + 1);
    const int wider = table->columnWidth(0);

    // Other rows (another order, a search) take the widths their tasks had in any row before:
    // nothing is measured again, the column fits the rows shown at once, and it is as wide as
    // a table that measures them all afresh makes it.
    auto search = [this](const QString &text) {
        document.setSearchText(text);
        document.reapplyActiveFilterPredicate();
    };
    document.sortTaskList(QuoSortType::Alphabetical);
    EXPECT_EQ(table->columnWidth(0), wider);
    search(QStringLiteral("task 12"));
    ASSERT_GT(table->model()->rowCount(), 0);
    ASSERT_LT(table->model()->rowCount(), 1000);
    EXPECT_EQ(table->columnWidth(0), table->viewport()->width());
    const int searched = table->tableViewContentWidth();
    EXPECT_GT(searched, 0);
    EXPECT_LT(searched, wide);
    QuoTaskTableView fresh;
    fresh.setParentDocument(&document);
    EXPECT_EQ(fresh.tableViewContentWidth(), searched);
    search(QStringLiteral("long task"));
    EXPECT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->columnWidth(0), wider);
    search(QString());
    EXPECT_EQ(table->columnWidth(0), wider);
    EXPECT_EQ(table->measuredTextCount(), measured + 1);
    // The font changed: every width is measured again.
    QFont bigger = table->font();
    bigger.setPointSize(bigger.pointSize() + 4);
    table->setTaskFont(bigger, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !table->isFittingColumn(); }, 5000));
    EXPECT_GT(table->columnWidth(0), wider);
    EXPECT_EQ(table->measuredTextCount(), qint64(document.taskList().size()));
}

} // namespace

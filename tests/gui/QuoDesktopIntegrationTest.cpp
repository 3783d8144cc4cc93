// SPDX-License-Identifier: MIT
#include "QuoAppControllerFixture.h"
#include "QuoGuiTestApp.h"

#include "TestSupport.h"
#include "gui/app/QuoAppController.h"
#include "core/app/QuoDesktopRecentFiles.h"
#include "core/document/QuoArrayController.h"
#include "core/app/QuoVersion.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoDocumentWindow.h"
#include "core/model/QuoDateUtility.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace QuoGuiTest;

namespace {

// Runs the application through its controller and checks what the desktop and its user meet: the
// row menu, the About box, the accessible names, remembered window places, the recent files list
// and the two auxiliary windows. The tests get their windows from open(), which goes through
// m_controller, so the controller's own bookkeeping takes part. A test then sends an event or
// triggers an action, calls processEvents() so that queued work runs, and reads the result from
// the widgets. The null check in open() cannot end the test, because a function that returns a
// value cannot use ASSERT, so callers repeat it with ASSERT_NE before they use the window.
class DesktopIntegrationTest : public AppControllerFixture {
protected:
    QuoDocumentWindow *open(const QString &path)
    {
        QuoDocumentWindow *window = m_controller->openDocumentFromFilePath(path);
        EXPECT_NE(window, nullptr);
        processEvents();
        return window;
    }
};

TEST_F(DesktopIntegrationTest, RowContextMenuOffersTheTaskCommandsWithTheirKeys)
{
    QuoDocumentWindow *window = open(write("todo.txt", "Call mom\nPay rent\n"));
    ASSERT_NE(window, nullptr);
    QuoTaskTableView *table = window->tableView();
    // Row 0 is selected first, so that finding exactly row 1 selected later shows that the click
    // replaced the selection and did not add to it.
    table->selectRow(0);
    processEvents();

    // A right click on the second row selects it and opens the menu there.
    const QPoint where = table->visualRect(table->model()->index(1, 0)).center();
    // visualRect() answers in viewport coordinates, so the event is sent to the viewport and not
    // to the table. The global position is the second one a context menu event carries.
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, table->viewport()->mapToGlobal(where));
    QApplication::sendEvent(table->viewport(), &event);
    processEvents();
    QMenu *menu = window->menu("menuTaskContext");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(window->document()->arrayController()->selectionIndexes(), QList<qsizetype>{1});

    QStringList names;
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            names << item->objectName();
    for (const char *wanted : {"actionToggleCompletion", "actionSetPriority", "actionSetDueDate",
                               "actionEditTask", "actionDeleteTasks", "actionCopy"})
        EXPECT_TRUE(names.contains(wanted)) << wanted;
    // The same items as the menu bar's: the keys are shown and they are enabled.
    EXPECT_TRUE(window->action("actionToggleCompletion")->text().endsWith("\tx"));
    // Copy has a real shortcut, while the x of Toggle Completion is just text after the tab in the
    // label, so the two are checked in different ways.
    EXPECT_FALSE(window->action("actionCopy")->shortcut().isEmpty());
    EXPECT_TRUE(window->action("actionToggleCompletion")->isEnabled());

    // Triggered while the menu is still open; it acts on the row that the right click selected,
    // which is "Pay rent".
    window->action("actionToggleCompletion")->trigger();
    menu->hide();
    processEvents();
    // contains() on a QStringList compares whole entries. Completing the task changes its line, so
    // "Pay rent" is no longer an entry, while the untouched "Call mom" still is.
    const QStringList lines = window->document()->taskLines();
    EXPECT_TRUE(lines.contains("Call mom")) << lines.join(" | ").toStdString();
    EXPECT_FALSE(lines.contains("Pay rent"));
}

TEST_F(DesktopIntegrationTest, AboutBoxShowsIconNameVersionAndLicence)
{
    QuoDocumentWindow *window = open(write("todo.txt", "a\n"));
    ASSERT_NE(window, nullptr);
    // Must exist before the action is triggered, or the box is not counted. Without an answer
    // function it leaves the box open, so the labels can be read before reject() closes it.
    DialogAnswerer answerer;
    window->action("actionAbout")->trigger();
    ASSERT_EQ(answerer.count(), 1);
    QDialog *box = answerer.last();
    // A missing label gives an empty string, so the expectations below fail with a message instead
    // of reading through a null pointer.
    auto text = [box](const char *name) {
        const QLabel *label = box->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text("aboutName"), "Quo");
    EXPECT_TRUE(text("aboutVersion").contains(QUO_VERSION_STRING)) << text("aboutVersion").toStdString();
    EXPECT_TRUE(text("aboutDescription").contains("todo.txt"));
    EXPECT_TRUE(text("aboutLicence").contains("MIT"));
    const QLabel *icon = box->findChild<QLabel *>("aboutIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    box->reject();
    processEvents();
}

TEST_F(DesktopIntegrationTest, ScreenReadersHearTheTableTheRowStatesAndTheFieldButtons)
{
    // "Due today" depends on the clock, so that date is taken at run time. The overdue task can
    // have a fixed date, because 2000-01-01 stays in the past.
    const QString today = QuoDateUtility::todayAsString();
    QuoDocumentWindow *window = open(write("todo.txt", "x 2020-01-01 Call mom\nPay rent due:" + today.toUtf8()
                                                           + "\nFile taxes due:2000-01-01\nPlain task\n"));
    ASSERT_NE(window, nullptr);
    window->document()->sortTaskList(QuoSortType::File);   // file order
    processEvents();

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(window->tableView());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->text(QAccessible::Name), "Tasks");
    QAccessibleTableInterface *cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->rowCount(), 4);
    // Whole entries are compared below, so finding "Plain task" also proves that a row without a
    // state gets nothing appended to its text.
    QStringList spoken;
    for (int row = 0; row < 4; ++row)
        spoken << cells->cellAt(row, 0)->text(QAccessible::Name);
    EXPECT_TRUE(spoken.contains("x 2020-01-01 Call mom, completed")) << spoken.join(" | ").toStdString();
    EXPECT_TRUE(spoken.contains("Pay rent due:" + today + ", due today"));
    EXPECT_TRUE(spoken.contains("File taxes due:2000-01-01, overdue"));
    EXPECT_TRUE(spoken.contains("Plain task"));

    // Every button inside the fields says what it is.
    window->searchField()->setText("rent");   // the clear button shows
    processEvents();
    const QList<QToolButton *> buttons = window->findChildren<QToolButton *>();
    // Counted so that the loop cannot pass by finding no button at all.
    int fieldButtons = 0;
    for (QToolButton *button : buttons) {
        // A button belongs to a field when its direct parent is a QLineEdit; the window's other
        // tool buttons are left out.
        if (!qobject_cast<QLineEdit *>(button->parentWidget()))
            continue;
        ++fieldButtons;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
    }
    EXPECT_GE(fieldButtons, 2);

    // The rule editor's + and − buttons are named by what they do.
    m_controller->showFilters();
    processEvents();
    const QList<QToolButton *> ruleButtons = m_controller->filtersWindow()->findChildren<QToolButton *>();
    int named = 0;
    for (QToolButton *button : ruleButtons) {
        if (button->objectName() != "addRowButton" && button->objectName() != "removeRowButton")
            continue;
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        // More than three characters rules out a bare "+" or "−" as the spoken name.
        EXPECT_GT(name.size(), 3) << name.toStdString();
        ++named;
    }
    EXPECT_GE(named, 2);
}

TEST_F(DesktopIntegrationTest, AFileOpensWhereItsWindowWasAndIsOnTheDesktopRecentList)
{
    const QString path = write("todo.txt", "a\n");
    QuoDocumentWindow *window = open(path);
    ASSERT_NE(window, nullptr);
    window->setGeometry(QRect(130, 140, 640, 420));
    processEvents();
    // Read back after the events have run, because a window system may adjust the requested
    // rectangle. The reopened window is compared with the place the first one really had.
    const QRect where = window->geometry();
    window->close();
    processEvents();

    QuoDocumentWindow *again = open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->geometry(), where);
    // Another file does not take that place.
    QuoDocumentWindow *other = open(write("other.txt", "b\n"));
    ASSERT_NE(other, nullptr);
    // Just the corner is compared, since a window of equal size at another place is fine.
    EXPECT_NE(other->geometry().topLeft(), where.topLeft());

    QFile xbel(QuoDesktopRecentFiles::defaultFilePath());
    ASSERT_TRUE(xbel.open(QIODevice::ReadOnly)) << xbel.fileName().toStdString();
    const QByteArray content = xbel.readAll();
    // The list holds file URLs, so the path is looked for in its encoded form, where a space for
    // example is written as %20.
    EXPECT_TRUE(content.contains(QUrl::fromLocalFile(path).toEncoded()));
    EXPECT_TRUE(content.contains("text/x-todo-txt"));
}

TEST_F(DesktopIntegrationTest, FiltersAndPreferencesOpenCentredOnTheirWindowAndOnScreen)
{
    QuoDocumentWindow *window = open(write("todo.txt", "a\n"));
    ASSERT_NE(window, nullptr);
    const QRect available = window->screen()->availableGeometry();
    // The second place starts 300 pixels before the right edge and is 600 wide, so about half of
    // it lies off the screen. Its centre is close to that edge, and a window centred there would
    // stick out, so it has to be moved back.
    for (const QRect place : {QRect(200, 150, 700, 500), QRect(available.right() - 300, 30, 600, 400)}) {
        window->setGeometry(place);
        processEvents();
        m_controller->showFilters();
        m_controller->showPreferences();
        processEvents();
        for (QWidget *shown : {m_controller->filtersWindow(), m_controller->preferencesWindow()}) {
            SCOPED_TRACE(shown->objectName().toStdString());
            const QRect frame = shown->frameGeometry();
            EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in " << available.width() << "x" << available.height();
            // Shifts the frame to the exactly centred place and asks whether it would fit there.
            // If not, being on the screen is all that is required. The two pixels of tolerance
            // cover rounding, since QRect::center() gives whole pixels on both axes.
            if (available.contains(QRect(frame.topLeft() + (window->frameGeometry().center() - frame.center()),
                                         frame.size()))) {
                // Room enough: centred on the window.
                EXPECT_LE((frame.center() - window->frameGeometry().center()).manhattanLength(), 2);
            }
            // Hidden so that the next pass shows both windows anew for the other place.
            shown->hide();
        }
    }
}

} // namespace

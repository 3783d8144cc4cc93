// SPDX-License-Identifier: MIT
#include "QuoAppControllerFixture.h"
#include "QuoGuiTestApp.h"

#include "TestSupport.h"
#include "gui/app/QuoAppController.h"
#include "gui/app/QuoAppDelegate.h"
#include "gui/app/QuoHelp.h"
#include "gui/app/QuoStartWindow.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoDocumentWindow.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace QuoGuiTest;

namespace {

// Runs an app controller with real document windows through start-up, opening, saving, closing,
// quitting and drops, and checks the windows, recent files, settings and files on disk that
// result. The fixture gives each test its own controller, settings and folder. Tests act on the
// controller or a window, then usually call processEvents() so that queued work is done before
// they look. Where a modal dialog is expected, a DialogAnswerer has to exist before the call that
// opens it, since that call waits for the answer.
class AppControllerTest : public AppControllerFixture {
protected:
    QStringList openPaths() const
    {
        QStringList paths;
        // The names follow the order of documentWindows(), so comparing the list checks the order
        // of the windows too. Only the file name is kept because the temporary folder differs from
        // run to run.
        for (QuoDocumentWindow *window : m_controller->documentWindows())
            paths << (window->document()->filePath().isEmpty() ? QStringLiteral("<untitled>")
                                                               : QFileInfo(window->document()->filePath()).fileName());
        return paths;
    }
};

} // namespace

TEST_F(AppControllerTest, StartUpOpensCommandLineFileThenDefaultFileOrOneUntitledDocument)
{
    const QString cli = write(QStringLiteral("cli.txt"), "from the command line\n");
    const QString def = write(QStringLiteral("default.txt"), "the default\n");
    const QString configDir = m_settings->path();
    struct Case {
        const char *name;
        QStringList arguments;
        bool openDefault;
        QStringList expectedWindows;
        bool expectStartWindow;
        int expectedProblems;
    };
    // The start window is expected only where no document window opens at all. With one good file
    // among the arguments, the same problem is reported on that file's window instead.
    const Case cases[] = {
        {"nothing: one untitled document", {}, false, {"<untitled>"}, false, 0},
        {"-todo-file only", {"-todo-file", cli}, false, {"cli.txt"}, false, 0},
        {"--todo-file, default on: both, command line first", {"--todo-file", cli}, true,
         {"cli.txt", "default.txt"}, false, 0},
        {"plain path argument", {cli}, false, {"cli.txt"}, false, 0},
        {"default only", {}, true, {"default.txt"}, false, 0},
        {"missing file: start window says why", {"-todo-file", m_dir.filePath("missing.txt")}, false, {}, true, 1},
        {"missing file next to a good one: reported on the open window",
         {m_dir.filePath("missing.txt"), cli}, false, {"cli.txt"}, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from emptied settings in the same folder. They are filled before the
        // controller and delegate are made, so that the launch sees the values of its own case.
        QuoUserDefaults::resetForTesting(configDir);
        QuoUserDefaults::standard().setBool(c.openDefault, QStringLiteral("openDefaultTodoFileOnStartup"));
        // The default path is stored in every case, even with the switch off, so the cases without
        // default.txt show that the switch decides and not the mere presence of a path.
        QuoUserDefaults::standard().setObject(def, QStringLiteral("defaultTodoFilePath"));
        m_controller = std::make_unique<QuoAppController>(QuoUserDefaults::standard());
        // In place before the launch because the case with a missing and a good file raises an
        // alert during it; nobody else would dismiss that dialog.
        DialogAnswerer alerts([](QDialog *dialog) { dialog->accept(); });
        QuoAppDelegate delegate(m_controller.get());
        delegate.applicationDidFinishLaunching(c.arguments);
        processEvents();
        EXPECT_EQ(openPaths(), c.expectedWindows);
        EXPECT_EQ(m_controller->isStartWindowVisible(), c.expectStartWindow);
        EXPECT_EQ(delegate.startupProblems().size(), c.expectedProblems);
        if (c.expectedProblems > 0) {
            EXPECT_TRUE(delegate.startupProblems().first().contains(QStringLiteral("missing.txt")));
            if (c.expectStartWindow) {
                const QStringList shown = m_controller->startWindow()->problems();
                ASSERT_EQ(shown.size(), 1);
                EXPECT_TRUE(shown.first().contains(QStringLiteral("missing.txt")));
            } else {
                // With a window open the problem goes into one alert, and the start window stays
                // hidden.
                EXPECT_EQ(alerts.count(), 1);
            }
        }
        // The controller goes before the next round resets the settings, and its pending events
        // are run so that none of them reach into that round. After the last round TearDown()
        // finds an empty pointer, which it can reset again.
        m_controller.reset();
        processEvents();
    }
}

TEST_F(AppControllerTest, LaunchArgumentsBecomeSettingsForThisRunOnly)
{
    QuoAppDelegate delegate(m_controller.get());
    // Arguments come in pairs of a setting's name with a dash and its value, where NO reads as
    // false. None of them is a file, so one untitled document opens, and its empty list turns
    // "{All Tasks} tasks" into "0 tasks".
    delegate.applicationDidFinishLaunching({"-statusBarFormat", "{All Tasks} tasks", "-showStatusBar", "NO"});
    processEvents();
    ASSERT_EQ(m_controller->documentWindows().size(), 1);
    QuoDocumentWindow *window = m_controller->documentWindows().first();
    EXPECT_EQ(window->statusBarTextField()->text(), QStringLiteral("0 tasks"));
    EXPECT_FALSE(window->statusBarVisable());
    // Opening a window with them stores neither.
    EXPECT_FALSE(QuoUserDefaults::standard().hasStoredValue(QStringLiteral("statusBarFormat")));
    EXPECT_FALSE(QuoUserDefaults::standard().hasStoredValue(QStringLiteral("showStatusBar")));
    EXPECT_TRUE(delegate.applicationShouldOpenUntitledFile());
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppControllerTest, UnreadableFilesOpenNoWindowAndSayWhy)
{
    // The bytes FF and FE never occur in UTF-8. The first line is valid, so this also checks that
    // a file is refused as a whole and not opened up to the damage.
    const QString bad = write(QStringLiteral("bad.txt"), QByteArray("ok line\n\xff\xfe broken\n"));
    struct Case {
        const char *name;
        QString path;
    };
    const Case cases[] = {
        {"missing", m_dir.filePath(QStringLiteral("nope.txt"))},
        {"not UTF-8", bad},
        {"a folder", m_dir.path()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        EXPECT_EQ(m_controller->openDocumentFromFilePath(c.path, &message), nullptr);
        EXPECT_TRUE(m_controller->documentWindows().isEmpty());
        EXPECT_TRUE(message.contains(QFileInfo(c.path).fileName())) << message.toStdString();
        // The message has to be more than ten characters longer than the path, so that naming the
        // file without a reason does not pass.
        EXPECT_GT(message.size(), QFileInfo(c.path).filePath().size() + 10) << message.toStdString();
    }
    // Through the start window, the reason is listed there.
    m_controller->openDocumentReportingFailure(bad, nullptr);
    EXPECT_TRUE(m_controller->isStartWindowVisible());
    // One entry, not four: the failures in the loop above were handed back through the message
    // argument and not listed in the start window.
    EXPECT_EQ(m_controller->startWindow()->problems().size(), 1);
}

TEST_F(AppControllerTest, OpeningAnOpenFileRaisesItsWindowAndRecentFilesRemember)
{
    const QString a = write(QStringLiteral("a.txt"), "a\n");
    const QString b = write(QStringLiteral("b.txt"), "b\n");
    QuoDocumentWindow *first = m_controller->openDocumentFromFilePath(a);
    ASSERT_NE(first, nullptr);
    // A different spelling of the same path must lead to the same window, so the path is cleaned
    // before it is compared with the open documents.
    EXPECT_EQ(m_controller->openDocumentFromFilePath(m_dir.path() + QStringLiteral("/./a.txt")), first);
    EXPECT_EQ(m_controller->documentWindows().size(), 1);
    m_controller->openDocumentFromFilePath(b);
    // The newest file comes first, and opening a.txt twice has left a single entry for it.
    EXPECT_EQ(m_controller->recentFiles(), (QStringList{QFileInfo(b).absoluteFilePath(), QFileInfo(a).absoluteFilePath()}));

    // A recent file that went away leaves the list when chosen.
    ASSERT_TRUE(QFile::remove(b));
    // With its window closed, b.txt can't simply be raised, so choosing it has to go to the
    // missing file.
    m_controller->closeAllWindows();
    processEvents();
    m_controller->openRecentFile(b, nullptr);
    EXPECT_EQ(m_controller->recentFiles(), QStringList{QFileInfo(a).absoluteFilePath()});
}

TEST_F(AppControllerTest, ClosingTheLastWindowShowsTheStartWindowOrQuitsAsTheSettingSays)
{
    const QString a = write(QStringLiteral("a.txt"), "a\n");
    QuoDocumentWindow *window = m_controller->openDocumentFromFilePath(a);
    ASSERT_NE(window, nullptr);
    window->close();
    processEvents();
    EXPECT_TRUE(m_controller->documentWindows().isEmpty());
    EXPECT_TRUE(m_controller->isStartWindowVisible());
    // The start window lists the file just closed.
    QListWidget *recent = m_controller->startWindow()->findChild<QListWidget *>(QStringLiteral("recentFilesList"));
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->item(0)->data(Qt::UserRole).toString(), QFileInfo(a).absoluteFilePath());

    // New from the start window opens a document and hides it.
    m_controller->newDocument();
    EXPECT_FALSE(m_controller->isStartWindowVisible());

    // Set while the controller is already running: the setting has to be looked up when the last
    // window closes, not once at start. Note that the value comes before the key.
    QuoUserDefaults::standard().setBool(true, QStringLiteral("closingLastWindowClosesApplication"));
    bool quitAsked = false;
    // The controller only emits a signal when it wants to quit, so the test can record the request
    // while the test process goes on.
    QObject::connect(m_controller.get(), &QuoAppController::quitRequested, [&quitAsked]() { quitAsked = true; });
    m_controller->documentWindows().first()->close();
    processEvents();
    EXPECT_TRUE(quitAsked);
    EXPECT_FALSE(m_controller->isStartWindowVisible());
}

TEST_F(AppControllerTest, UnsavedUntitledDocumentAsksBeforeClosing)
{
    QuoDocumentWindow *window = m_controller->newDocument();
    window->document()->addNewTask(QStringLiteral("typed but never saved"));
    processEvents();
    // Rejecting the dialog stands for Cancel: close() must return false and the window must stay
    // in the controller's list.
    DialogAnswerer answerer([](QDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(window->close());
    processEvents();
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_EQ(m_controller->documentWindows().size(), 1);
    // "Don't Save" closes it.
    answerer.setAnswer([](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        // A failed ASSERT leaves only this lambda, not the test. It guards the call on the next
        // line against a dialog of another kind.
        ASSERT_NE(box, nullptr);
        // The button is looked up by object name, so the test doesn't depend on the wording of its
        // label.
        box->findChild<QAbstractButton *>(QStringLiteral("discardButton"))->click();
    });
    window->close();
    processEvents();
    EXPECT_TRUE(m_controller->documentWindows().isEmpty());
}

TEST_F(AppControllerTest, ReloadAllAndRefreshAllReachEveryDocument)
{
    m_controller->reloadAll();   // no document: nothing happens
    m_controller->visualRefreshAll();
    const QString a = write(QStringLiteral("a.txt"), "a\n");
    const QString b = write(QStringLiteral("b.txt"), "b\n");
    QuoDocumentWindow *wa = m_controller->openDocumentFromFilePath(a);
    QuoDocumentWindow *wb = m_controller->openDocumentFromFilePath(b);
    m_controller->reloadAll();
    processEvents();
    // The files have not changed on disk, so the text can't show that a reload took place. The
    // name of the undo step it leaves behind can, and it is checked in both documents.
    EXPECT_EQ(wa->document()->undoManager()->undoActionName(), QStringLiteral("Reload File"));
    EXPECT_EQ(wb->document()->undoManager()->undoActionName(), QStringLiteral("Reload File"));

    QuoUserDefaults::standard().setObject(QStringLiteral("{All Tasks} here"), QStringLiteral("statusBarFormat"));
    m_controller->visualRefreshAll();
    processEvents();
    // Each file holds one line, so the new format gives "1 here" in both windows.
    EXPECT_EQ(wa->statusBarTextField()->text(), QStringLiteral("1 here"));
    EXPECT_EQ(wb->statusBarTextField()->text(), QStringLiteral("1 here"));
}

TEST_F(AppControllerTest, PreferencesAndFiltersAreOneWindowEachAndHelpOpensItsPages)
{
    m_controller->showPreferences();
    QWidget *prefs = m_controller->preferencesWindow();
    ASSERT_NE(prefs, nullptr);
    m_controller->showPreferences();
    EXPECT_EQ(m_controller->preferencesWindow(), prefs);
    m_controller->showFilters();
    QWidget *filters = m_controller->filtersWindow();
    ASSERT_NE(filters, nullptr);
    // Closing must only hide this window: the pointer is used again below, and showing the filters
    // has to bring back the same object.
    filters->close();
    m_controller->showFilters();
    EXPECT_EQ(m_controller->filtersWindow(), filters);
    EXPECT_TRUE(filters->isVisible());

    QList<QUrl> opened;
    // Replaces the function that opens addresses, so no browser starts and the addresses can be
    // inspected. It refers to a local list, which is why TearDown() puts in one that does nothing.
    QuoAppController::urlOpener() = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    m_controller->openWebSite();
    m_controller->openGuideWebSite();
    m_controller->openTipsWebSite();
    ASSERT_EQ(opened.size(), 3);
    ASSERT_FALSE(QuoHelp::guidePath().isEmpty());
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(QFileInfo::exists(opened[0].toLocalFile()));
    EXPECT_EQ(opened[1].fragment(), QStringLiteral("using"));
    EXPECT_EQ(opened[2], QUrl(QStringLiteral("https://github.com/todotxt/todo.txt")));
}

TEST_F(AppControllerTest, SaveAsGivesAnUntitledDocumentItsFileAndOpenDialogOpensFiles)
{
    QuoDocumentWindow *window = m_controller->newDocument();
    window->document()->addNewTask(QStringLiteral("first task"));
    processEvents();
    const QString target = m_dir.filePath(QStringLiteral("saved.txt"));
    DialogAnswerer answerer([&target](QDialog *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(target);
        // accept() is protected in QFileDialog but public in QDialog. Calling it through the base
        // class still runs the file dialog's own version, since it is virtual.
        static_cast<QDialog *>(chooser)->accept();
    });
    // Save on an untitled document asks where.
    window->save();
    processEvents();
    EXPECT_EQ(answerer.count(), 1);
    EXPECT_EQ(QuoTestSupport::readAll(target), QByteArray("first task\n"));
    EXPECT_EQ(window->document()->filePath(), QFileInfo(target).absoluteFilePath());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("saved.txt")));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(m_controller->recentFiles().value(0), QFileInfo(target).absoluteFilePath());

    // Later changes go to that file by themselves.
    window->document()->addNewTask(QStringLiteral("second task"));
    // Adding a task does not write the file at once, so the test waits for the save before it
    // reads the bytes.
    ASSERT_TRUE(QuoGuiTest::waitForSave(window->document()));
    EXPECT_EQ(QuoTestSupport::readAll(target), QByteArray("first task\nsecond task\n"));

    // Open… with two files opens both (the one already open is raised, not doubled).
    const QString other = write(QStringLiteral("other.txt"), "other\n");
    answerer.setAnswer([&](QDialog *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(chooser, nullptr);
        // The folder is set first because the names selected next are relative to it. Several
        // names in one string have to be quoted each, as a user would type them into the dialog.
        chooser->setDirectory(m_dir.path());
        chooser->selectFile(QStringLiteral("\"saved.txt\" \"other.txt\""));
        static_cast<QDialog *>(chooser)->accept();
    });
    m_controller->openDocumentWithDialog(window);
    processEvents();
    EXPECT_EQ(openPaths(), (QStringList{"saved.txt", "other.txt"}));
}

TEST_F(AppControllerTest, QuitWaitsForTheAnswerAboutUnsavedChanges)
{
    bool quitAsked = false;
    QObject::connect(m_controller.get(), &QuoAppController::quitRequested, [&quitAsked]() { quitAsked = true; });
    QuoDocumentWindow *window = m_controller->newDocument();
    window->document()->addNewTask(QStringLiteral("unsaved"));
    processEvents();

    // Cancel keeps the window and drops the quit.
    DialogAnswerer answerer([](QDialog *dialog) { dialog->reject(); });
    m_controller->quit();
    processEvents();
    EXPECT_FALSE(quitAsked);
    EXPECT_EQ(m_controller->documentWindows().size(), 1);

    // "Don't Save" closes the window and the quit goes on (no start window).
    answerer.setAnswer([](QDialog *dialog) {
        dialog->findChild<QAbstractButton *>(QStringLiteral("discardButton"))->click();
    });
    // The cancelled attempt must leave nothing behind, so this quit asks about the document again.
    m_controller->quit();
    processEvents();
    EXPECT_TRUE(m_controller->documentWindows().isEmpty());
    EXPECT_TRUE(quitAsked);
    EXPECT_FALSE(m_controller->isStartWindowVisible());
}

TEST_F(AppControllerTest, UntitledWindowsAreNumbered)
{
    QuoDocumentWindow *first = m_controller->newDocument();
    QuoDocumentWindow *second = m_controller->newDocument();
    EXPECT_EQ(first->displayName(), QStringLiteral("Untitled"));
    // The first untitled document carries no number, and the second starts at 2.
    EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
    EXPECT_TRUE(second->windowTitle().startsWith(QStringLiteral("Untitled 2")));
    first->close();
    // Lets the closing finish before the next document picks its name. "Untitled 2" is still open
    // then, so the lowest free name is plain "Untitled".
    processEvents();
    // The freed number is used again.
    EXPECT_EQ(m_controller->newDocument()->displayName(), QStringLiteral("Untitled"));
}

TEST_F(AppControllerTest, DroppedFilesOpenAsDocumentsAndDroppedTextStillAddsTasks)
{
    const QString first = write(QStringLiteral("first.txt"), "one\n");
    const QString second = write(QStringLiteral("second.txt"), "two\n");
    // E9 is é in Latin-1, but in UTF-8 it begins a sequence of three bytes. A line break follows
    // instead, so the file can't be read.
    const QString bad = write(QStringLiteral("bad.txt"), "caf\xE9\n");
    QuoDocumentWindow *window = m_controller->openDocumentFromFilePath(first);
    ASSERT_NE(window, nullptr);
    window->show();
    processEvents();
    QuoTaskTableView *table = window->tableView();

    // Plays both halves of a drag on the table's viewport, where Qt delivers them, and tells
    // whether the drop was taken. A refused enter event ends it, as no drop would follow. The
    // position is the middle of the first row, so the list must hold at least one task.
    auto drop = [&](QMimeData *data) {
        const QPoint pos = table->visualRect(table->model()->index(0, 0)).center();
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &event);
        processEvents();
        return event.isAccepted();
    };
    // A file manager's drag: URLs, and the same URLs as text.
    QStringList alerts;
    DialogAnswerer answer([&](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            alerts << box->text();
        dialog->accept();
    });
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(second), QUrl::fromLocalFile(bad)});
    // The text form matters: if the table looked at it before the URLs, the two addresses would be
    // added as tasks.
    files.setText(QUrl::fromLocalFile(second).toString() + u'\n' + QUrl::fromLocalFile(bad).toString());
    EXPECT_TRUE(drop(&files));
    EXPECT_EQ(openPaths(), (QStringList{"first.txt", "second.txt"}));
    // Exactly one alert, for bad.txt. The unreadable file must not keep second.txt from opening.
    EXPECT_EQ(alerts, QStringList{"The file could not be opened"});
    // No task was added to the window the files were dropped on.
    EXPECT_EQ(QuoTestSupport::readAll(first), QByteArray("one\n"));
    // The list is checked as well as the file, since an added task would reach the disk only with
    // a later save.
    EXPECT_EQ(window->document()->taskList().size(), 1);

    // Plain text is added as tasks, as before.
    QMimeData text;
    text.setText(QStringLiteral("dropped task"));
    EXPECT_TRUE(drop(&text));
    EXPECT_EQ(window->document()->taskList().size(), 2);
    EXPECT_EQ(window->document()->taskList().last()->rawText(), QStringLiteral("dropped task"));
}

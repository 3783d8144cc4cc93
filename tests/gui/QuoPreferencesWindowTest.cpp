// SPDX-License-Identifier: MIT
// The preferences window with two document windows open: each control stores
// into its setting as it changes, and the display changes (colour, font, hide
// options, status bar format) reach every open window.

#include "QuoGuiTestApp.h"

#include "TestSupport.h"
#include "gui/app/QuoAppController.h"
#include "gui/app/QuoPreferencesWindow.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoDocumentWindow.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace QuoGuiTest;

namespace {

// Drives the preferences window with clicks, typed keys and answered dialogs, then checks both the
// stored setting and what two open document windows make of it. All sides share the one
// QuoUserDefaults object returned here, so a value written by a test reaches the controls, and a
// control's change can be read back at once. The fixture builds settings, controller, documents
// and preferences window in that order and takes them down from the other end. Dialogs are
// answered through the global hook, so a DialogAnswerer must be alive before the click that opens
// one.
QuoUserDefaults &defaults() { return QuoUserDefaults::standard(); }

// Gives each test two windows on separate files with the same three lines, so that a change
// reaching just one window shows up as a difference.
class PreferencesWindowTest : public ::testing::Test {
protected:
    // The settings scope comes first because everything after it reads the defaults. A failed
    // ASSERT here leaves SetUp early, and GoogleTest then skips the test body.
    void SetUp() override
    {
        ensureApp();
        m_settings = std::make_unique<SettingsScope>();
        // Sort type 0 is "File" in the combo box. It is set before the windows open so that rows
        // keep the file's order and the +garden line stays in the first row, where the colour test
        // looks for it.
        defaults().setInteger(0, QStringLiteral("taskListSortType"));
        m_app = std::make_unique<QuoAppController>(QuoUserDefaults::standard());
        for (const char *name : {"one.txt", "two.txt"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            // Each line has a use: +garden is the word drawn in the project colour, h:1 marks the
            // task that the hide option filters out, and the total of three feeds the status bar
            // checks.
            ASSERT_TRUE(QuoTestSupport::writeAll(path, "plan +garden trip\nsecret plan h:1\ncall mom @phone\n"));
            QuoDocumentWindow *window = m_app->openDocumentFromFilePath(path);
            ASSERT_NE(window, nullptr);
            m_windows.append(window);
        }
        // The callback is the preferences window's way to have the document windows redrawn. It
        // uses m_app, so the controller has to outlive this window.
        m_prefs = std::make_unique<QuoPreferencesWindow>([this] { m_app->visualRefreshAll(); });
        m_prefs->show();
        processEvents();
    }
    void TearDown() override
    {
        // The preferences window goes before the controller its callback uses. Events run before
        // the settings scope ends, so deferred deletes are carried out while the temporary
        // settings folder still exists.
        m_prefs.reset();
        m_app.reset();
        processEvents();
        m_settings.reset();
    }

    // Looks a control up by object name. ASSERT macros need a function returning void, so a
    // missing control is recorded with EXPECT and null is returned; a caller that must stop checks
    // the result itself.
    template <typename T>
    T *find(const char *name) const
    {
        T *widget = m_prefs->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Reads the arranged objects, that is the list after filtering and sorting, not the document's
    // full task list, so a hidden task is absent here.
    static QStringList shown(QuoDocumentWindow *window)
    {
        QStringList texts;
        for (const QuoTaskPtr &task : window->document()->arrayController()->arrangedObjects())
            texts << task->rawText();
        return texts;
    }
    // Clicks the button of a message box with this text.
    static std::function<void(QDialog *)> clickButton(const QString &text)
    {
        // The text is captured by value because the returned function runs later, when the
        // caller's string may be gone. It has to equal the button's text exactly.
        return [text](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton *button : box->buttons())
                if (button->text() == text) {
                    button->click();
                    return;
                }
            ADD_FAILURE() << "no button " << text.toStdString();
        };
    }

    // Declared first, so it is destroyed last and the task files outlive every other member.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsScope> m_settings;
    std::unique_ptr<QuoAppController> m_app;
    // Plain pointers to windows opened by m_app; this list never deletes them, and they are not to
    // be used once m_app is reset.
    QList<QuoDocumentWindow *> m_windows;
    std::unique_ptr<QuoPreferencesWindow> m_prefs;
};

// Goes through the plain controls first, then through the full reset, which is answered once with
// Cancel and once with Reset so that both outcomes start from the same changed values.
TEST_F(PreferencesWindowTest, CheckBoxesAndFieldsStoreAtOnceAndFollowTheirSettings)
{
    // Each string serves as both the check box's object name and its settings key, so renaming one
    // side alone makes the lookup or the comparison fail.
    const char *switches[] = {"prependDateOnNewTasks", "moveToTaskListAfterTaskCreation",
                              "escapeKeyCancelsAllTextChanges", "closingLastWindowClosesApplication",
                              "openDefaultTodoFileOnStartup", "archiveTasksUponCompletion",
                              "allowUndoOfArchiveCommand", "useUserFont", "useHighlightColorsInTaskList",
                              "useCustomColorForProjects", "hideFutureTasks", "hideHiddenTasks",
                              "showStatusBar"};
    for (const char *key : switches) {
        SCOPED_TRACE(key);
        auto *box = find<QCheckBox>(key);
        ASSERT_NE(box, nullptr);
        const QString k = QString::fromLatin1(key);
        // Checks both directions. A box that starts off is clicked on and stores true; writing
        // false to the setting then has to switch it off again. Each switch thus ends with its
        // starting value and leaves the later steps unaffected.
        EXPECT_EQ(box->isChecked(), defaults().boolForKey(k));
        box->click();
        EXPECT_EQ(defaults().boolForKey(k), box->isChecked());
        defaults().setBool(!box->isChecked(), k);   // changed elsewhere: the box follows
        EXPECT_EQ(box->isChecked(), defaults().boolForKey(k));
    }

    auto *sort = find<QComboBox>("taskListSortType");
    EXPECT_EQ(sort->currentText(), QStringLiteral("File"));
    sort->setCurrentIndex(4);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends the signal itself.
    emit sort->activated(4);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("taskListSortType")), 4);
    EXPECT_EQ(sort->currentText(), QStringLiteral("Due Date"));

    auto *undo = find<QSpinBox>("levelsOfUndo");
    undo->setValue(25);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("levelsOfUndo")), 25);

    auto *archive = find<QLineEdit>("archiveFilePath");
    archive->setFocus();
    QTest::keyClicks(archive, QStringLiteral("/tmp/done.txt"));
    // Read while the field still has the focus and no Enter was pressed, so the path has to be
    // stored as it is typed.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("archiveFilePath")), QStringLiteral("/tmp/done.txt"));

    // Reset all asks first; Cancel keeps every preference.
    defaults().setObject(QStringLiteral("Shown {Shown Tasks}"), QStringLiteral("statusBarFormat"));
    QString question;
    QStringList buttons;
    // The lambda writes to question and buttons by reference, so both are declared before the
    // answerer and outlive it.
    DialogAnswerer answer([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        question = box->text();
        buttons.clear();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        clickButton(QStringLiteral("Cancel"))(dialog);
    });
    QTest::mouseClick(find<QPushButton>("resetAllPreferencesButton"), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(question, QStringLiteral("Reset all preferences to their defaults?"));
    EXPECT_EQ(buttons, QStringList({"Reset", "Cancel"}));
    EXPECT_EQ(archive->text(), QStringLiteral("/tmp/done.txt"));
    EXPECT_EQ(undo->value(), 25);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("statusBarFormat")), QStringLiteral("Shown {Shown Tasks}"));

    // Reset: every control shows the default again.
    answer.setAnswer(clickButton(QStringLiteral("Reset")));
    QTest::mouseClick(find<QPushButton>("resetAllPreferencesButton"), Qt::LeftButton);
    processEvents();
    // The count runs on when the answer is replaced: one dialog for Cancel and one for Reset.
    EXPECT_EQ(answer.count(), 2);
    EXPECT_TRUE(archive->text().isEmpty());
    EXPECT_EQ(undo->value(), 0);
    // The spin box shows a word in place of its lowest value: 25 went back to 0, which reads
    // "Unlimited".
    EXPECT_EQ(undo->text(), QStringLiteral("Unlimited"));
    // The default order is by priority; "File" at the start of the test came from SetUp's
    // override, which the reset removes as well.
    EXPECT_EQ(sort->currentText(), QStringLiteral("Priority"));
    EXPECT_TRUE(find<QCheckBox>("showStatusBar")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("allowUndoOfArchiveCommand")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("hideHiddenTasks")->isChecked());
    EXPECT_EQ(m_prefs->statusBarFormat()->text(), QuoDocumentStatusBarText::defaultFormat());
}

// Follows the count of visible tasks from 3 to 2 and back to 3. No events are processed between
// click and check, so the new filter has to be applied within the click itself.
TEST_F(PreferencesWindowTest, HideOptionsFilterEveryWindowAtOnce)
{
    for (QuoDocumentWindow *window : m_windows)
        EXPECT_EQ(shown(window).size(), 3);
    find<QCheckBox>("hideHiddenTasks")->click();
    for (QuoDocumentWindow *window : m_windows)
        EXPECT_EQ(shown(window), (QStringList{"plan +garden trip", "call mom @phone"}));
    find<QCheckBox>("hideHiddenTasks")->click();
    for (QuoDocumentWindow *window : m_windows)
        EXPECT_EQ(shown(window).size(), 3);
}

// Follows a colour from the chooser to the stored setting and on to the pixels of both windows,
// then checks that a cancelled choice leaves it alone.
TEST_F(PreferencesWindowTest, AChosenColourIsStoredAndDrawnInEveryWindow)
{
    const QColor green(0, 200, 0);
    auto *button = find<QToolButton>("projectColor");
    // The custom colour has to be off at this point; otherwise finding it on after the choice
    // would prove nothing.
    ASSERT_FALSE(find<QCheckBox>("useCustomColorForProjects")->isChecked());
    DialogAnswerer answer([&](QDialog *dialog) {
        auto *chooser = qobject_cast<QColorDialog *>(dialog);
        ASSERT_NE(chooser, nullptr);
        chooser->setCurrentColor(green);
        chooser->accept();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(answer.count(), 1);
    const std::optional<QuoColor> stored = defaults().colorForKey(QStringLiteral("projectColor"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (QuoColor{0, 200, 0, 255}));
    // Choosing a colour puts it to use.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("useCustomColorForProjects")));
    EXPECT_TRUE(find<QCheckBox>("useCustomColorForProjects")->isChecked());

    // The project word of every window's first row is drawn in the new colour.
    for (QuoDocumentWindow *window : m_windows) {
        QuoTaskTableView *table = window->tableView();
        // A selected row may be painted in the highlight's colours, which would hide the project
        // colour.
        table->clearSelection();
        const QImage image = table->viewport()->grab().toImage();
        bool found = false;
        // Searches the top 40 pixel rows, or fewer if the image is lower, and both loops end at
        // the first match.
        for (int y = 0; y < qMin(image.height(), 40) && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limits leave room for smoothed glyph edges. A full pixel of (0, 200, 0)
                // passes, while an edge blended half with white, about (127, 227, 127), does not,
                // so one solid pixel of the word is enough.
                found = c.green() > 150 && c.red() < 60 && c.blue() < 60;
            }
        EXPECT_TRUE(found);
    }

    // Cancel changes nothing.
    answer.setAnswer([](QDialog *dialog) {
        // Blue is set before rejecting so that a cancelled choice that was stored anyway would
        // differ from the green checked below.
        static_cast<QColorDialog *>(dialog)->setCurrentColor(Qt::blue);
        dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(*defaults().colorForKey(QStringLiteral("projectColor")), (QuoColor{0, 200, 0, 255}));
}

// The font has to arrive in three places: the stored setting, the label in the preferences window
// and each document window.
TEST_F(PreferencesWindowTest, AChosenFontBecomesTheUserFontOfEveryWindow)
{
    find<QCheckBox>("useUserFont")->click();
    // Takes the first installed family, or the application's own font if the list is empty, so the
    // test does not depend on a certain font being installed.
    const QString family = QFontDatabase::families().value(0, QApplication::font().family());
    DialogAnswerer answer([&](QDialog *dialog) {
        auto *chooser = qobject_cast<QFontDialog *>(dialog);
        ASSERT_NE(chooser, nullptr);
        QFont font(family);
        font.setPointSizeF(17);
        chooser->setCurrentFont(font);
        chooser->accept();
    });
    QTest::mouseClick(find<QPushButton>("chooseFontButton"), Qt::LeftButton);
    processEvents();
    ASSERT_EQ(answer.count(), 1);
    const std::optional<QuoUserFont> font = defaults().userFont();
    ASSERT_TRUE(font);
    EXPECT_DOUBLE_EQ(font->pointSize, 17);
    // The label is the family followed by the size, and a size of 17.0 is written without
    // decimals. The checks use the stored family instead of the requested one, so they hold even
    // if the dialog settles on another.
    EXPECT_EQ(find<QLineEdit>("fontNameLabel")->text(), font->family + QStringLiteral(" 17"));
    for (QuoDocumentWindow *window : m_windows) {
        EXPECT_TRUE(window->usingUserFont());
        EXPECT_DOUBLE_EQ(window->userFont().pointSizeF(), 17);
        EXPECT_EQ(window->userFont().family(), font->family);
    }
}

// Types, breaks, completes and extends one format string, and checks after each stage that both
// documents work out their status text from the latest version.
TEST_F(PreferencesWindowTest, TheStatusBarFormatFollowsTypingInEveryWindow)
{
    QLineEdit *format = m_prefs->statusBarFormat();
    format->setFocus();
    // With everything selected, the first typed key replaces the current format instead of adding
    // to it.
    format->selectAll();
    QTest::keyClicks(format, QStringLiteral("Shown {Shown Tasks}"));
    processEvents();
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("statusBarFormat")), QStringLiteral("Shown {Shown Tasks}"));
    for (QuoDocumentWindow *window : m_windows)
        EXPECT_EQ(window->document()->statusBarText(), QStringLiteral("Shown 3"));
    // While typing: a half-typed tag shows as typed.
    QTest::keyClick(format, Qt::Key_Backspace);
    for (QuoDocumentWindow *window : m_windows)
        EXPECT_EQ(window->document()->statusBarText(), QStringLiteral("Shown {Shown Tasks"));
    // Closes the tag again and leaves the cursor at the end, after "of ", which is where the next
    // tag has to land even though the button is clicked in between.
    QTest::keyClicks(format, QStringLiteral("} of "));

    // A tag from the list goes in at the cursor.
    QListWidget *tags = m_prefs->statusBarTags();
    // The number is fixed, so adding or removing a tag means changing it here too.
    EXPECT_EQ(tags->count(), 26);
    EXPECT_EQ(m_prefs->availableStatusBarTags(), QuoDocumentStatusBarText::availableTags());
    tags->setCurrentRow(0);   // {All Tasks}
    QTest::mouseClick(find<QPushButton>("insertTagButton"), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(format->text(), QStringLiteral("Shown {Shown Tasks} of {All Tasks}"));
    for (QuoDocumentWindow *window : m_windows)
        EXPECT_EQ(window->document()->statusBarText(), QStringLiteral("Shown 3 of 3"));

    // Inserting replaces a selection.
    format->setFocus();
    format->setSelection(0, 5);   // "Shown"
    // The row is looked up by the tag's text, so this step does not depend on the order of the
    // list; the earlier one relies on {All Tasks} being first.
    tags->setCurrentRow(int(QuoDocumentStatusBarText::availableTags().indexOf(QStringLiteral("{Filter Preset}"))));
    m_prefs->insertTagIntoStatusBarFormat();
    EXPECT_EQ(format->text(), QStringLiteral("{Filter Preset} {Shown Tasks} of {All Tasks}"));
}

// Asks twice, once through the button with Cancel and once through the method with OK, so the
// custom format has to survive the first and be gone after the second.
TEST_F(PreferencesWindowTest, ResettingTheStatusBarFormatAsksFirst)
{
    defaults().setObject(QStringLiteral("mine"), QStringLiteral("statusBarFormat"));
    QString text, informative;
    DialogAnswerer answer([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        ASSERT_EQ(box->buttons().size(), 2);
        clickButton(QStringLiteral("Cancel"))(dialog);
    });
    QTest::mouseClick(find<QPushButton>("resetStatusBarFormatButton"), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(text, QStringLiteral("Reset status bar format to default?"));
    EXPECT_EQ(informative, QStringLiteral("Are you sure you want to do this? You will lose all status bar customizations."));
    EXPECT_EQ(m_prefs->statusBarFormat()->text(), QStringLiteral("mine"));

    answer.setAnswer(clickButton(QStringLiteral("OK")));
    m_prefs->resetStatusBarFormatToDefault();
    processEvents();
    EXPECT_EQ(answer.count(), 2);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("statusBarFormat")), QuoDocumentStatusBarText::defaultFormat());
    EXPECT_EQ(m_prefs->statusBarFormat()->text(), QuoDocumentStatusBarText::defaultFormat());
    // Only the beginning is compared, since the rest of the default text depends on the tasks and
    // the filter.
    for (QuoDocumentWindow *window : m_windows)
        EXPECT_TRUE(window->document()->statusBarText().startsWith(QStringLiteral("Filter #: ")));
}

// Covers the archive file first, with an existing file, a cancel, a new name and two refused
// names, and then the default task list, whose chooser is answered in a different way.
TEST_F(PreferencesWindowTest, FileChoosersStoreTheChosenPathAndKeepItOnCancel)
{
    const QString archive = m_dir.filePath(QStringLiteral("done.txt"));
    ASSERT_TRUE(QuoTestSupport::writeAll(archive, ""));
    QString title, acceptLabel;
    DialogAnswerer answer([&](QDialog *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(chooser, nullptr);
        title = chooser->windowTitle();
        acceptLabel = chooser->labelText(QFileDialog::Accept);
        // Save-style: the archive may be a new file.
        EXPECT_EQ(chooser->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
        // The filter says what the list shows.
        EXPECT_EQ(chooser->nameFilters(), QStringList{"Task lists (.txt, .todo or no extension) (*)"});
        chooser->selectFile(archive);
        // QFileDialog declares accept() protected, while it is public in QDialog. Calling it
        // through the base pointer still runs the file dialog's own version, because the method is
        // virtual.
        static_cast<QDialog *>(chooser)->accept();
    });
    QTest::mouseClick(find<QPushButton>("chooseArchiveFileButton"), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(title, QStringLiteral("Choose Archive File"));
    EXPECT_EQ(acceptLabel, QStringLiteral("Choose Archive File"));
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("archiveFilePath")), archive);
    EXPECT_EQ(find<QLineEdit>("archiveFilePath")->text(), archive);

    answer.setAnswer([](QDialog *dialog) { dialog->reject(); });
    m_prefs->chooseArchiveFile();
    processEvents();
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("archiveFilePath")), archive);

    // A name that does not exist yet is taken; a folder that does not exist is refused
    // with a message, and so is a name that is no task list's.
    const struct {
        QString path;
        bool taken;
        const char *message;
    } typed[] = {
        {m_dir.filePath(QStringLiteral("new-done.txt")), true, ""},
        {m_dir.filePath(QStringLiteral("no-such-folder/done.txt")), false, "does not exist"},
        {m_dir.filePath(QStringLiteral("done.md")), false, "is not a task list name"},
    };
    for (const auto &c : typed) {
        SCOPED_TRACE(c.path.toStdString());
        // Every case starts from the known archive path, so a refused name shows as that path
        // being unchanged, whatever the case before it stored.
        defaults().setObject(archive, QStringLiteral("archiveFilePath"));
        QString alert;
        answer.setAnswer([&](QDialog *dialog) {
            // The file chooser and the message about a refused name both come through the same
            // hook, so the answer tells them apart by type. The message's text is kept for the
            // checks below.
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                alert = box->text();
                box->close();
                return;
            }
            auto *chooser = static_cast<QFileDialog *>(dialog);
            chooser->selectFile(c.path);
            static_cast<QDialog *>(chooser)->accept();
        });
        m_prefs->chooseArchiveFile();
        processEvents();
        // Choosing a path stores it without creating the file.
        EXPECT_FALSE(QFileInfo::exists(c.path));
        EXPECT_EQ(defaults().stringForKey(QStringLiteral("archiveFilePath")), c.taken ? c.path : archive);
        EXPECT_TRUE(alert.contains(QLatin1String(c.message))) << alert.toStdString();
        // An alert has to appear for a refused name and must not appear for one that is taken.
        EXPECT_EQ(alert.isEmpty(), c.taken);
    }

    // The default task list: a name without extension is allowed, a .md file is not.
    const QString bare = m_dir.filePath(QStringLiteral("todo"));
    const QString markdown = m_dir.filePath(QStringLiteral("notes.md"));
    ASSERT_TRUE(QuoTestSupport::writeAll(bare, ""));
    ASSERT_TRUE(QuoTestSupport::writeAll(markdown, ""));
    // The bare name comes last, so the title and the stored path checked after the loop are the
    // ones from its pass.
    for (const QString &path : {markdown, bare}) {
        answer.setAnswer([&](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                box->close();   // the .md name is refused with a message
                return;
            }
            auto *chooser = static_cast<QFileDialog *>(dialog);
            title = chooser->windowTitle();
            // Emitting the signal hands the path straight to the connected code, without the
            // dialog's own accept step; reject() then just closes the chooser.
            emit chooser->fileSelected(path);
            chooser->reject();
        });
        QTest::mouseClick(find<QPushButton>("chooseDefaultTodoFileButton"), Qt::LeftButton);
        processEvents();
    }
    EXPECT_EQ(title, QStringLiteral("Choose todo.txt File"));
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("defaultTodoFilePath")), bare);
}

// Works on the controller's own preferences window, which is separate from the fixture's m_prefs.
TEST_F(PreferencesWindowTest, ThePreferencesCommandShowsTheOneWindow)
{
    m_app->showPreferences();
    QWidget *first = m_app->preferencesWindow();
    ASSERT_NE(qobject_cast<QuoPreferencesWindow *>(first), nullptr);
    first->close();
    m_app->showPreferences();
    // The same object has to come back after closing, so the window must survive close() and be
    // shown again instead of being built anew.
    EXPECT_EQ(m_app->preferencesWindow(), first);
    EXPECT_TRUE(first->isVisible());
}

} // namespace

// SPDX-License-Identifier: MIT
// What one key press costs: `x` on a selected task in a window is one change of one row, one
// save scheduled, one menu validation and one status bar update, and never a model reset.
#include "QuoGuiTestApp.h"

#include "TestSupport.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoTaskFile.h"
#include "gui/document/QuoDocumentWindow.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace QuoGuiTest;

namespace {

// Counts what the window, its table model and the document announce.
struct Probe {
    int resets = 0;
    int layoutChanges = 0;
    int rowsInserted = 0;
    int rowsRemoved = 0;
    QList<std::pair<int, int>> repaintedRows;   // (first, last) of each dataChanged
    int savesScheduled = 0;
    int savesWritten = 0;
    int menuValidations = 0;
    int statusBarUpdates = 0;
    int editedChanges = 0;
    int undoStackChanges = 0;

    void watch(QuoDocumentWindow *window)
    {
        QAbstractItemModel *model = window->tableView()->model();
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { ++layoutChanges; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this] { ++rowsInserted; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this] { ++rowsRemoved; });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             repaintedRows.append({from.row(), to.row()});
                         });
        QuoDocument *doc = window->document();
        QObject::connect(doc->taskFile(), &QuoTaskFile::saveScheduled, [this] { ++savesScheduled; });
        QObject::connect(doc->taskFile(), &QuoTaskFile::saved, [this] { ++savesWritten; });
        QObject::connect(window, &QuoDocumentWindow::menusValidated, [this] { ++menuValidations; });
        QObject::connect(window, &QuoDocumentWindow::statusBarUpdated, [this] { ++statusBarUpdates; });
        QObject::connect(doc, &QuoDocument::documentEditedChanged, [this] { ++editedChanges; });
        QObject::connect(doc->undoManager(), &QuoUndoManager::stacksChanged, [this] { ++undoStackChanges; });
    }
};

class KeyPressProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        m_settings = std::make_unique<SettingsScope>();
        QuoUserDefaults::standard().setInteger(0, QStringLiteral("taskListSortType"));
        m_path = m_dir.filePath(QStringLiteral("todo.txt"));
        ASSERT_TRUE(QuoTestSupport::writeAll(m_path, "call mom\n(B) pay rent due:2020-01-01\nwater plants\n"));
        auto *document = new QuoDocument(QuoUserDefaults::standard());
        ASSERT_TRUE(document->readFromFile(m_path));
        m_window = std::make_unique<QuoDocumentWindow>(document, nullptr);
        m_window->show();
        m_window->activateWindow();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_window.reset();
        QCoreApplication::processEvents();
        m_settings.reset();
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SettingsScope> m_settings;
    std::unique_ptr<QuoDocumentWindow> m_window;
};

TEST_F(KeyPressProbeTest, OneXPressIsOneRowOneSaveOneValidationOneStatusBarUpdate)
{
    QuoDocument *doc = m_window->document();
    QuoTaskTableView *table = m_window->tableView();
    doc->arrayController()->setSelectionIndexes({1});
    table->setFocus();
    QCoreApplication::processEvents();
    const QString statusBefore = doc->statusBarText();

    Probe probe;
    probe.watch(m_window.get());
    QTest::keyClick(table, Qt::Key_X);

    ASSERT_TRUE(doc->taskList().at(1)->isCompleted()) << doc->taskList().at(1)->rawText().toStdString();
    EXPECT_EQ(probe.resets, 0);
    EXPECT_EQ(probe.layoutChanges, 0);
    EXPECT_EQ(probe.rowsInserted, 0);
    EXPECT_EQ(probe.rowsRemoved, 0);
    EXPECT_EQ(probe.repaintedRows, (QList<std::pair<int, int>>{{1, 1}}));
    // One save, scheduled on the automatic-save timer; nothing is written during the press.
    EXPECT_EQ(probe.savesScheduled, 1);
    EXPECT_EQ(probe.savesWritten, 0);
    EXPECT_EQ(probe.menuValidations, 1);
    EXPECT_EQ(probe.statusBarUpdates, 1);
    EXPECT_NE(doc->statusBarText(), statusBefore);   // one incomplete task fewer
    // Edited (until the scheduled save), announced once.
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(probe.editedChanges, 1);
    EXPECT_EQ(probe.undoStackChanges, 1);
    // The completed task is still the selected row, and the step undoes to the line in place.
    EXPECT_EQ(doc->arrayController()->selectionIndexes(), QList<qsizetype>{1});
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {}));

    Probe undo;
    undo.watch(m_window.get());
    doc->undoManager()->undo();
    EXPECT_EQ(doc->taskList().at(1)->rawText(), QStringLiteral("(B) pay rent due:2020-01-01"));
    EXPECT_EQ(undo.resets, 0);
    EXPECT_EQ(undo.repaintedRows, (QList<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(undo.menuValidations, 1);
}

} // namespace

// SPDX-License-Identifier: MIT
// File ▸ History…: the window lists the kept versions newest first, shows the selected one's
// difference to the list with added and removed lines told apart, and restores it as one
// undo step.

#include "QuoGuiTestApp.h"
#include "TestSupport.h"

#include "core/document/QuoDocument.h"
#include "core/document/QuoUndoManager.h"
#include "core/history/QuoHistory.h"
#include "gui/document/QuoHistoryWindow.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

// Builds a history of two versions from a real file, lets the window compare them, then restores
// through its button and undoes the restore. The file on disk, read back after each step, is the
// final proof, so the document has to be saved before every look at it.
TEST(QuoHistoryWindow, ShowsTheDifferenceAndRestoresAsOneUndoStep)
{
    QuoGuiTest::SettingsScope settings;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QuoHistory::setRecording(true);
    const QString path = dir.filePath(QStringLiteral("todo.txt"));
    ASSERT_TRUE(writeAll(path, "a\nb\n"));
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    ASSERT_TRUE(doc.readFromFile(path));
    ASSERT_TRUE(doc.addNewTask(QStringLiteral("c")));
    ASSERT_TRUE(doc.saveToFile());

    QuoHistoryWindow window(&doc);
    auto *versions = window.findChild<QTreeWidget *>(QStringLiteral("historyVersions"));
    auto *diff = window.findChild<QTextEdit *>(QStringLiteral("historyDiff"));
    auto *restore = window.findChild<QPushButton *>(QStringLiteral("historyRestore"));
    ASSERT_TRUE(versions && diff && restore);
    // One version is the text as read from disk, "a b"; the other is the save that added "c". Row
    // 0 is the newer.
    ASSERT_EQ(versions->topLevelItemCount(), 2);
    EXPECT_EQ(versions->topLevelItem(0)->text(1), QStringLiteral("Quo"));
    EXPECT_EQ(versions->topLevelItem(1)->text(1), QStringLiteral("changed outside"));
    // The version before the newest is selected: restoring it takes "c" away.
    EXPECT_EQ(versions->currentItem(), versions->topLevelItem(1));
    QStringList lines;
    QList<QColor> backgrounds;
    // Each text block is one diff line with a two-character prefix: two spaces for a kept line,
    // U+2212 and a space for a removed one.
    for (QTextBlock b = diff->document()->begin(); b.isValid(); b = b.next()) {
        lines << b.text();
        backgrounds << b.blockFormat().background().color();
    }
    ASSERT_EQ(lines, (QStringList{QStringLiteral("  a"), QStringLiteral("  b"), QStringLiteral("\u2212 c")}));
    EXPECT_NE(backgrounds[2], backgrounds[0]) << "removed lines stand out";
    // Compares channels instead of an exact shade, so the colour may change as long as it stays
    // reddish.
    EXPECT_GT(backgrounds[2].red(), backgrounds[2].green());

    ASSERT_TRUE(restore->isEnabled());
    restore->click();
    EXPECT_EQ(readAll(path), QByteArray("a\nb\n"));
    EXPECT_EQ(doc.undoManager()->undoActionName(), QStringLiteral("Restore Version"));
    // Restoring adds a version of its own instead of dropping the newer one, so 2 becomes 3.
    EXPECT_EQ(versions->topLevelItemCount(), 3);
    doc.undoManager()->undo();
    // Undo changes the list in memory; the save is needed only if the document still counts as
    // edited.
    if (doc.isDocumentEdited()) {
        ASSERT_TRUE(doc.saveToFile());
    }
    EXPECT_EQ(readAll(path), QByteArray("a\nb\nc\n"));
    QuoHistory::setRecording(false);
}

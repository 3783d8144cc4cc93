// SPDX-License-Identifier: MIT
// Archiving completed tasks: the archive file's format, undo and redo, and what happens
// when the archive or the task list cannot be written.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoCommandTexts.h"

#include <QDir>
#include <QFile>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

// Archives completed tasks, by command or by toggling completion with archiving switched on, and
// compares the archive and the task list on disk with the expected contents. Most tests then undo
// and check that the tasks return and the archive loses just the lines added for them. The failure
// cases make one of the two files unwritable or unreadable and check that no task disappears.
// Alerts reach m_alerts through a signal, so a test can check what the user is told.
struct Alert {
    QString message, informative, button;
};

// For comparisons after an undo, where the tests require the same tasks but not the same order. It
// sorts its own copy.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// Points the archive setting at done.txt before each test; a test that needs no archive, or an
// unusable one, overrides the setting in its body.
class QuoDocumentArchive : public QuoDocumentFixture {
protected:
    void SetUp() override
    {
        QuoDocumentFixture::SetUp();
        m_archive = path(QStringLiteral("done.txt"));
        setSetting(QStringLiteral("archiveFilePath"), m_archive);
    }
    // Call it after the document is opened: the connection belongs to the document m_doc holds at
    // that moment, and alerts of a later one would not arrive.
    void watchAlerts()
    {
        QObject::connect(m_doc.get(), &QuoDocument::alertRequested,
                         [this](const QString &m, const QString &i, const QString &b) { m_alerts.push_back({m, i, b}); });
    }
    QString m_archive;
    std::vector<Alert> m_alerts;
};

TEST_F(QuoDocumentArchive, WithoutArchiveFileTheAlertIsShownAndNothingChanges)
{
    setSetting(QStringLiteral("archiveFilePath"), QString());
    open({"x 2020-01-01 done", "open"});
    watchAlerts();
    EXPECT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::NoArchiveFile);
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("No archive file set"));
    EXPECT_EQ(m_alerts[0].informative,
              QStringLiteral("No archive file is set. Assign an archive file in Preferences and try again."));
    EXPECT_EQ(m_alerts[0].button, QStringLiteral("Dismiss"));
    EXPECT_EQ(texts(), (QStringList{"x 2020-01-01 done", "open"}));
    // A refused command must not leave an empty undo step behind.
    EXPECT_FALSE(m_doc->undoManager()->canUndo());
}

TEST_F(QuoDocumentArchive, MovesOnlyShownCompletedTasksIntoANewFileEachLineEnded)
{
    open({"x 2020-01-01 a +work", "open +work", "x 2020-01-02 b +work", "x 2020-01-03 hidden"});
    // The search hides "x 2020-01-03 hidden". It is completed too, but must stay in the list, as
    // archiving takes only what is shown.
    m_doc->setSearchText(QStringLiteral("+work"));
    m_doc->reapplyActiveFilterPredicate();
    EXPECT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    EXPECT_EQ(readAll(m_archive), QByteArray("x 2020-01-01 a +work\nx 2020-01-02 b +work\n"));
    EXPECT_EQ(fileLines(), (QStringList{"open +work", "x 2020-01-03 hidden"}));
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Archive Tasks"));

    // Nothing completed is shown: nothing happens at all.
    const QByteArray archived = readAll(m_archive);
    EXPECT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::NothingToArchive);
    EXPECT_EQ(readAll(m_archive), archived);
    // Still the one step from the first archiving; the call that found nothing added none.
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 1);
}

TEST_F(QuoDocumentArchive, UsesTheTaskListsLineEndingAndNeverGluesOntoALastLine)
{
    // Written as raw bytes because the document detects its line ending while reading, here CR LF.
    ASSERT_TRUE(writeAll(path(), "x 2020-01-01 a\r\nopen\r\n"));
    m_doc = std::make_unique<QuoDocument>(QuoUserDefaults::standard());
    ASSERT_TRUE(m_doc->readFromFile(path()));
    ASSERT_TRUE(writeAll(m_archive, "old line without terminator"));
    EXPECT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    // The archive has no line break to take a style from, so both the break put after the old line
    // and the one ending the new line are the list's CR LF.
    EXPECT_EQ(readAll(m_archive), QByteArray("old line without terminator\r\nx 2020-01-01 a\r\n"));
    EXPECT_EQ(readAll(path()), QByteArray("open\r\n"));
}

TEST_F(QuoDocumentArchive, UndoPutsTasksBackAndRemovesExactlyTheirLinesFromTheEnd)
{
    // The archive already holds a line equal to a task about to be archived. Undo has to remove
    // the copy at the end and leave this earlier one alone.
    ASSERT_TRUE(writeAll(m_archive, "\nx 2020-01-01 a\nolder"));
    open({"x 2020-01-01 a", "open", "x 2020-01-02 b"});
    ASSERT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    EXPECT_EQ(readAll(m_archive), QByteArray("\nx 2020-01-01 a\nolder\nx 2020-01-01 a\nx 2020-01-02 b\n"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), (QStringList{"x 2020-01-01 a", "open", "x 2020-01-02 b"}));
    // The break that archiving put after "older" is gone as well.
    EXPECT_EQ(readAll(m_archive), QByteArray("\nx 2020-01-01 a\nolder"));
    EXPECT_EQ(m_doc->undoManager()->redoActionName(), QStringLiteral("Remove Tasks From Archive"));

    // Redo archives again; undoing that redo puts each task back once.
    m_doc->undoManager()->redo();
    EXPECT_EQ(fileLines(), QStringList{"open"});
    EXPECT_EQ(readAll(m_archive), QByteArray("\nx 2020-01-01 a\nolder\nx 2020-01-01 a\nx 2020-01-02 b\n"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), (QStringList{"x 2020-01-01 a", "open", "x 2020-01-02 b"}));
    EXPECT_EQ(readAll(m_archive), QByteArray("\nx 2020-01-01 a\nolder"));
}

TEST_F(QuoDocumentArchive, AnotherToolAppendingAfterArchivingStartsItsOwnLineAndUndoKeepsIt)
{
    // Written the way a shell's ">>" or another todo.txt tool appends: whole lines.
    auto appendRaw = [this](const QByteArray &bytes) {
        QFile f(m_archive);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    ASSERT_TRUE(writeAll(m_archive, "x 2019-12-01 old without break"));
    open({"x 2020-01-01 a +work", "open", "x 2020-01-02 b"});
    ASSERT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    EXPECT_EQ(readAll(m_archive), QByteArray("x 2019-12-01 old without break\nx 2020-01-01 a +work\nx 2020-01-02 b\n"));
    appendRaw("x 2020-01-03 Email SoAndSo\n");
    // The last element is empty because the file ends with a line break.
    EXPECT_EQ(readAll(m_archive).split('\n'),
              (QList<QByteArray>{"x 2019-12-01 old without break", "x 2020-01-01 a +work", "x 2020-01-02 b",
                                 "x 2020-01-03 Email SoAndSo", ""}));

    // Undo takes out exactly its own two lines; the other tool's line stays whole.
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(fileLines()), sorted({"x 2020-01-01 a +work", "open", "x 2020-01-02 b"}));
    // The break added after the old line stays this time: without it, that line and the other
    // tool's line would run together.
    EXPECT_EQ(readAll(m_archive), QByteArray("x 2019-12-01 old without break\nx 2020-01-03 Email SoAndSo\n"));

    // Nobody else wrote in between: undo gives the archive back its bytes, missing break and all.
    ASSERT_TRUE(writeAll(m_archive, "x 2019-12-01 old without break"));
    open({"x 2020-01-01 a", "open"});
    ASSERT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    m_doc->undoManager()->undo();
    EXPECT_EQ(readAll(m_archive), QByteArray("x 2019-12-01 old without break"));
}

TEST_F(QuoDocumentArchive, ToggleArchivesAddsOccurrenceAndOneUndoRestoresEverything)
{
    setSetting(QStringLiteral("archiveTasksUponCompletion"), true);
    open({"water plants due:2020-03-01 rec:1w", "other"});
    select({"water plants due:2020-03-01 rec:1w"});
    m_doc->toggleTaskCompletion();
    EXPECT_EQ(readAll(m_archive), QByteArray("x 2020-03-04 water plants due:2020-03-01 rec:1w\n"));
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts().at(0), QStringLiteral("other"));
    // The new due date counts from the completion day, not from the old due date: 2020-03-04 plus
    // one week is 2020-03-11, where the old date would have given 2020-03-08.
    EXPECT_EQ(texts().at(1), QStringLiteral("water plants due:2020-03-11 rec:1w"));
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Add Recurring Tasks"));
    // Puts the new occurrence on disk, so the undo has to take it out of the file too.
    ASSERT_TRUE(m_doc->saveToFile());
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(fileLines()), sorted({"water plants due:2020-03-01 rec:1w", "other"}));
    // A missing file reads as empty too, so this checks that no line is left, not whether the file
    // still exists.
    EXPECT_EQ(readAll(m_archive), QByteArray(""));
    // Toggle, archiving and new occurrence were a single step, so nothing remains to undo.
    EXPECT_FALSE(m_doc->undoManager()->canUndo());

    // Toggling back to incomplete with archiving on: nothing to archive, the toggle is saved.
    open({"x 2020-03-01 finished"});
    select({"x 2020-03-01 finished"});
    m_doc->toggleTaskCompletion();
    EXPECT_EQ(fileLines(), QStringList{"finished"});
}

TEST_F(QuoDocumentArchive, WithoutUndoOfArchivingTheEditStillUndoesButLinesStay)
{
    setSetting(QStringLiteral("archiveTasksUponCompletion"), true);
    setSetting(QStringLiteral("allowUndoOfArchiveCommand"), false);
    open({"task", "x 2020-01-01 done"});
    EXPECT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    // With the setting off, the archive command registers no undo step, so its task cannot be
    // brought back this way.
    EXPECT_FALSE(m_doc->undoManager()->canUndo());
    select({"task"});
    m_doc->toggleTaskCompletion();
    EXPECT_TRUE(texts().isEmpty());
    // The step is named after the toggle, since archiving adds nothing to it here.
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Toggle Completion"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(texts(), QStringList{"task"});
    // The completed line stays in the archive although "task" is open in the list again: undo
    // reverts the edit, not the archiving.
    EXPECT_EQ(readAll(m_archive), QByteArray("x 2020-01-01 done\nx 2020-03-04 task\n"));
}

TEST_F(QuoDocumentArchive, ArchiveThatCannotBeWrittenKeepsEveryTaskAndUndoAddsNothing)
{
    // The folder "gone" does not exist, so the archive file cannot be created there.
    setSetting(QStringLiteral("archiveFilePath"), path(QStringLiteral("gone/done.txt")));
    setSetting(QStringLiteral("archiveTasksUponCompletion"), true);
    open({"task", "x 2020-01-01 done"});
    watchAlerts();
    select({"task"});
    m_doc->toggleTaskCompletion();
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].message, QuoCommandTexts::archiveFailedMessage());
    EXPECT_FALSE(m_alerts[0].informative.isEmpty());
    EXPECT_EQ(texts(), (QStringList{"x 2020-03-04 task", "x 2020-01-01 done"}));
    // No task left the list: the saved file keeps every one (the completion saved as any change).
    EXPECT_EQ(fileLines(), (QStringList{"x 2020-03-04 task", "x 2020-01-01 done"}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gone/done.txt"))));
    // The toggle is the only thing to undo, as the failed archiving moved nothing.
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Toggle Completion"));
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(texts()), sorted({"task", "x 2020-01-01 done"}));
    EXPECT_EQ(sorted(fileLines()), sorted({"task", "x 2020-01-01 done"}));
}

TEST_F(QuoDocumentArchive, ArchiveUnreadableAtUndoIsNotRewritten)
{
    open({"x 2020-01-01 done", "open"});
    watchAlerts();
    ASSERT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    // The bytes FF and FE never occur in valid UTF-8, so the archive can no longer be decoded when
    // undo reads it.
    const QByteArray damaged = readAll(m_archive) + "\n\xFF\xFE broken";
    ASSERT_TRUE(writeAll(m_archive, damaged));
    m_doc->undoManager()->undo();
    EXPECT_EQ(sorted(fileLines()), sorted({"x 2020-01-01 done", "open"}));
    // The tasks are back in the list while their lines also stay in the archive: a duplicate is
    // accepted where rewriting could destroy content that was not understood.
    EXPECT_EQ(readAll(m_archive), damaged);
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_TRUE(m_alerts[0].informative.contains(QStringLiteral("UTF-8"))) << m_alerts[0].informative.toStdString();
}

TEST_F(QuoDocumentArchive, ArchiveIsWrittenBeforeTheTaskListSoNoTaskIsEverLost)
{
    // The list gets a folder of its own, so removing it breaks only the list's save; the archive
    // lies outside and stays writable.
    const QString sub = path(QStringLiteral("sub"));
    QDir().mkpath(sub);
    ASSERT_TRUE(writeAll(sub + QStringLiteral("/todo.txt"), "x 2020-01-01 done\nopen\n"));
    m_doc = std::make_unique<QuoDocument>(QuoUserDefaults::standard());
    ASSERT_TRUE(m_doc->readFromFile(sub + QStringLiteral("/todo.txt")));
    QStringList failures;
    QObject::connect(m_doc.get(), &QuoDocument::saveFailed, [&](const QString &m) { failures << m; });
    // The task list's folder goes away: its save fails after the archive was written.
    QDir(sub).removeRecursively();
    // The outcome tells about the archive, which was written; the failed save of the list is
    // reported separately through saveFailed.
    EXPECT_EQ(m_doc->archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    EXPECT_EQ(readAll(m_archive), QByteArray("x 2020-01-01 done\n"));
    EXPECT_EQ(failures.size(), 1);
    // Still marked as edited, so the removal of the task is not taken for saved and the later
    // saveToFile() writes it out.
    EXPECT_TRUE(m_doc->isDocumentEdited());
    QDir().mkpath(sub);
    ASSERT_TRUE(m_doc->saveToFile());
    EXPECT_EQ(readAll(sub + QStringLiteral("/todo.txt")), QByteArray("open\n"));
}

// SPDX-License-Identifier: MIT
// Changes made to the open file by other programs: read back when the file settles, never
// mistaken for the document's own saves, and never overwritten by a save.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/document/QuoTaskFile.h"

#include <QFile>
#include <QProcess>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

class QuoDocumentOutsideChanges : public QuoDocumentFixture {
protected:
    // Runs a shell command in another process, with FILE set to the task list's path.
    void shell(const QString &script)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FILE"), path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        ASSERT_TRUE(process.waitForFinished(5000));
        ASSERT_EQ(process.exitCode(), 0);
    }
    void countReloads()
    {
        QObject::connect(m_doc.get(), &QuoDocument::fileReloaded, [this] { ++m_reloads; });
    }
    int m_reloads = 0;
};

TEST_F(QuoDocumentOutsideChanges, AnotherProgramsAppendIsReadBackAsAnUndoableReload)
{
    open({"first", "second"});
    countReloads();
    select({"second"});
    shell(QStringLiteral("printf 'third\\n' >> \"$FILE\""));
    ASSERT_TRUE(waitFor([&] { return m_reloads > 0; }));
    EXPECT_EQ(texts(), (QStringList{"first", "second", "third"}));
    EXPECT_EQ(selectedTexts(), QStringList{"second"});
    EXPECT_EQ(readAll(path()), QByteArray("first\nsecond\nthird\n"));   // the reload wrote nothing
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Reload File"));
    EXPECT_FALSE(m_doc->isDocumentEdited());
    m_doc->undoManager()->undo();
    EXPECT_EQ(texts(), (QStringList{"first", "second"}));
}

TEST_F(QuoDocumentOutsideChanges, DirectReloadIsAStepEvenWhenNothingChanged)
{
    open({"a", "b"});
    m_doc->reloadFile();
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Reload File"));
    EXPECT_EQ(texts(), (QStringList{"a", "b"}));
    EXPECT_FALSE(m_doc->isDocumentEdited());
    // A reload that cannot read the file keeps the tasks; its step stays.
    ASSERT_TRUE(QFile::remove(path()));
    m_doc->reloadFile();
    EXPECT_EQ(texts(), (QStringList{"a", "b"}));
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 2);
}

TEST_F(QuoDocumentOutsideChanges, OwnSavesAreNotTakenForOutsideChanges)
{
    open({"first"});
    countReloads();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("task %1").arg(i)));
    ASSERT_TRUE(waitForSave());
    spin(600);   // the notices of our own save arrive and settle: no reload follows
    EXPECT_EQ(m_reloads, 0);
    EXPECT_EQ(m_doc->undoManager()->undoActionName(), QStringLiteral("Add New Task"));
    EXPECT_EQ(m_doc->undoManager()->undoStepCount(), 3);

    // A rewrite of the same size right after our save, within the same second, is seen.
    shell(QStringLiteral("printf 'FIRST\\ntask 0\\ntask 1\\ntask 2\\n' > \"$FILE\""));
    ASSERT_TRUE(waitFor([&] { return m_reloads > 0; }));
    EXPECT_EQ(texts(), (QStringList{"FIRST", "task 0", "task 1", "task 2"}));
}

TEST_F(QuoDocumentOutsideChanges, FileMadeInvalidIsNeitherLoadedNorOverwritten)
{
    open({"keep"});
    QStringList failures;
    QObject::connect(m_doc.get(), &QuoDocument::saveFailed, [&](const QString &m) { failures << m; });
    int announced = 0;
    QObject::connect(m_doc->taskFile(), &QuoTaskFile::changedOnDisk, [&] { ++announced; });
    shell(QStringLiteral("printf 'caf\\351\\n' > \"$FILE\""));
    // The watcher announces the change and the document looks at it.
    ASSERT_TRUE(waitFor([&] { return announced > 0; }, 20000));
    EXPECT_EQ(texts(), QStringList{"keep"});
    // Our next change does not replace the other program's bytes.
    EXPECT_TRUE(m_doc->addNewTask(QStringLiteral("mine")));
    ASSERT_TRUE(waitForSave());
    EXPECT_EQ(readAll(path()), QByteArray("caf\xE9\n"));
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_TRUE(failures.last().contains(QStringLiteral("UTF-8"))) << failures.last().toStdString();
    EXPECT_EQ(texts(), (QStringList{"keep", "mine"}));
}

TEST_F(QuoDocumentOutsideChanges, DeletedFileKeepsTheTasksAndIsWrittenAgain)
{
    open({"keep"});
    countReloads();
    ASSERT_TRUE(QFile::remove(path()));
    spin(400);
    EXPECT_EQ(m_reloads, 0);
    EXPECT_EQ(texts(), QStringList{"keep"});
    EXPECT_TRUE(m_doc->addNewTask(QStringLiteral("more")));
    EXPECT_EQ(fileLines(), (QStringList{"keep", "more"}));
}

TEST_F(QuoDocumentOutsideChanges, ChangeNotYetReadIsMergedIntoTheNextSave)
{
    open({"one", "two", "three"});
    countReloads();
    // The other program changes a line and adds one; no event runs, so the document has not
    // read it when it saves its own change.
    shell(QStringLiteral("printf 'one\\nTWO\\nthree\\nfour\\n' > \"$FILE\""));
    select({"three"});
    m_doc->toggleTaskCompletion();
    EXPECT_EQ(fileLines(), (QStringList{"one", "TWO", "x 2020-03-04 three", "four"}));
    EXPECT_EQ(texts(), fileLines());
    EXPECT_EQ(selectedTexts(), QStringList{"x 2020-03-04 three"});
    EXPECT_GE(m_reloads, 1);
    // Undo of our own step still works on the merged list and keeps their lines.
    m_doc->undoManager()->undo();
    EXPECT_EQ(fileLines(), (QStringList{"one", "TWO", "three", "four"}));
    spin(400);
    EXPECT_EQ(fileLines(), (QStringList{"one", "TWO", "three", "four"}));
}

TEST_F(QuoDocumentOutsideChanges, UnsavedChangesAreMergedWhenTheFileChanges)
{
    open({"call mom", "other"});
    select({"call mom"});
    ASSERT_TRUE(m_doc->appendText(QStringLiteral("+family")));   // not saved by itself
    ASSERT_TRUE(m_doc->isDocumentEdited());
    shell(QStringLiteral("printf 'new from phone\\n' >> \"$FILE\""));
    ASSERT_TRUE(waitFor([&] { return fileLines().size() == 3 && !m_doc->isDocumentEdited(); }));
    EXPECT_EQ(fileLines(), (QStringList{"call mom +family", "other", "new from phone"}));
    EXPECT_EQ(texts(), fileLines());
}

TEST_F(QuoDocumentOutsideChanges, WriterThreadAndEditsLoseNoLine)
{
    open({"start"});
    m_doc->setAutosaveDelay(-1);
    std::mutex mutex;
    std::condition_variable cv;
    int turn = 0;   // odd: the writer's turn
    const int rounds = 20;
    const QString file = path();
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i) {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return turn % 2 == 1; });
            QFile f(file);
            if (f.open(QIODevice::Append))
                f.write(QStringLiteral("outside %1\n").arg(i).toUtf8());
            f.close();
            ++turn;
            cv.notify_all();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        {
            std::unique_lock lock(mutex);
            ++turn;
            cv.notify_all();
            cv.wait(lock, [&] { return turn % 2 == 0; });
        }
        ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("inside %1").arg(i)));
        if (i % 3 == 0)
            spin(200);   // let some changes arrive through the watcher as well
    }
    writer.join();
    spin(400);
    ASSERT_TRUE(m_doc->saveToFile() || !m_doc->isDocumentEdited());
    QStringList lines = fileLines();
    EXPECT_EQ(lines.size(), 1 + 2 * rounds);
    for (int i = 0; i < rounds; ++i) {
        EXPECT_TRUE(lines.contains(QStringLiteral("outside %1").arg(i))) << i;
        EXPECT_TRUE(lines.contains(QStringLiteral("inside %1").arg(i))) << i;
    }
    EXPECT_EQ(texts(), lines);
}

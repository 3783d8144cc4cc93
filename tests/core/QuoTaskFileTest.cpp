// SPDX-License-Identifier: MIT
// Saves of the editor's document: a burst of changes is one save on the automatic-save timer,
// written by a worker thread on a snapshot; edits made while it runs are saved next; closing
// and explicit saves write what is pending; without automatic saving a change is written at once.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/document/QuoDocument.h"
#include "core/document/QuoTaskFile.h"
#include "core/document/QuoTestPause.h"

#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <atomic>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

class QuoTaskFileSaves : public QuoDocumentFixture {
protected:
    void TearDown() override
    {
        QuoTestPause::setHandler({});
        QuoDocumentFixture::TearDown();
    }
    void count()
    {
        QObject::connect(m_doc->taskFile(), &QuoTaskFile::saveScheduled, m_doc.get(), [this] { ++m_scheduled; });
        QObject::connect(m_doc.get(), &QuoDocument::saved, m_doc.get(), [this] { ++m_saved; });
        QObject::connect(m_doc.get(), &QuoDocument::saveFailed, m_doc.get(), [this](const QString &m) { m_failures << m; });
    }
    int m_scheduled = 0;
    int m_saved = 0;
    QStringList m_failures;
};

TEST_F(QuoTaskFileSaves, BurstOfChangesIsOneScheduledSaveWrittenOnTheTimer)
{
    open({"a"});
    m_doc->setAutosaveDelay(60000);   // the timer does not fire by itself within this test
    count();
    select({"a"});
    m_doc->toggleTaskCompletion();
    EXPECT_EQ(m_scheduled, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("task %1").arg(i)));
    // Nothing written yet, and only the one save pending.
    EXPECT_EQ(m_scheduled, 1);
    EXPECT_EQ(m_saved, 0);
    EXPECT_EQ(fileLinesNow(), QStringList{"a"});
    EXPECT_TRUE(m_doc->isDocumentEdited());
    EXPECT_TRUE(m_doc->taskFile()->hasPendingSave());

    // Save (and closing, which uses it) writes the pending save at once, in one save.
    EXPECT_TRUE(m_doc->saveToFile());
    EXPECT_EQ(m_saved, 1);
    EXPECT_FALSE(m_doc->taskFile()->hasPendingSave());
    EXPECT_FALSE(m_doc->isDocumentEdited());
    EXPECT_EQ(fileLinesNow(), texts());

    // The timer at work: one save for the next burst too.
    m_doc->setAutosaveDelay(0);
    for (int i = 5; i < 8; ++i)
        ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("task %1").arg(i)));
    EXPECT_EQ(m_scheduled, 2);
    ASSERT_TRUE(waitForSave());
    EXPECT_EQ(m_saved, 2);
    EXPECT_EQ(fileLinesNow(), texts());
    EXPECT_TRUE(m_failures.isEmpty());
}

TEST_F(QuoTaskFileSaves, EditsMadeWhileTheWorkerWritesAreKeptAndSavedNext)
{
    open({"base"});
    count();
    // The worker stops right before its rename until the test lets it go on.
    QSemaphore reached;
    QSemaphore goOn;
    std::atomic<Qt::HANDLE> writer{nullptr};
    std::atomic<int> stops{0};
    QuoTestPause::setHandler([&](const char *point) {
        if (qstrcmp(point, "BEFORE_RENAME") != 0 || stops.fetch_add(1) != 0)
            return;
        writer = QThread::currentThreadId();
        reached.release();
        goOn.acquire();
    });
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("first")));
    ASSERT_TRUE(waitFor([&] { return reached.available() > 0; }, 10000));
    reached.acquire();
    // The window goes on while the worker writes: its thread is not this one.
    EXPECT_NE(writer.load(), QThread::currentThreadId());
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("second")));
    select({"base"});
    m_doc->toggleTaskCompletion();
    // Another program appends while our save is under way: merged too.
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write("from elsewhere\n"), 15);
    }
    goOn.release();

    ASSERT_TRUE(waitForSave());
    // Their line and ours were added at the same place: theirs first, as every merge does.
    const QStringList expected{"x 2020-03-04 base", "from elsewhere", "first", "second"};
    EXPECT_EQ(texts(), expected);
    EXPECT_EQ(fileLinesNow(), expected);
    EXPECT_FALSE(m_doc->isDocumentEdited());
    EXPECT_TRUE(m_failures.isEmpty()) << m_failures.join(u'\n').toStdString();
}

TEST_F(QuoTaskFileSaves, ClosingWritesTheScheduledSave)
{
    open({"a"});
    m_doc->setAutosaveDelay(60000);
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("typed just before quitting")));
    EXPECT_EQ(fileLinesNow(), QStringList{"a"});
    m_doc.reset();
    EXPECT_EQ(fileLinesNow(), (QStringList{"a", "typed just before quitting"}));
}

TEST_F(QuoTaskFileSaves, WithoutAutomaticSavingEachChangeIsWrittenAtOnce)
{
    open({"a"});
    m_doc->setAutosaveDelay(-1);
    count();
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("b")));
    // No event loop ran.
    EXPECT_EQ(fileLinesNow(), (QStringList{"a", "b"}));
    EXPECT_EQ(m_saved, 1);
    EXPECT_EQ(m_scheduled, 0);
    EXPECT_FALSE(m_doc->taskFile()->hasPendingSave());
    EXPECT_FALSE(m_doc->isDocumentEdited());
}

// SPDX-License-Identifier: MIT
#include "core/document/QuoFileWatcher.h"

#include "core/document/QuoFileIO.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <unistd.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct FileWatcherTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "QuoFileWatcherTest";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }

    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("todo.txt"));
        ASSERT_TRUE(writeAll(path, "start\n"));
        // Quiet time passes only when the test says so: a loaded machine that stalls a writer
        // between two writes cannot make the watcher announce a half-written file.
        watcher.setClock([this] { return fakeNow.load(); });
        watcher.setPath(path);
        QObject::connect(&watcher, &QuoFileWatcher::changed, [this] {
            // What a reload would read at this moment.
            seen.append(readAll(path));
        });
    }

    // Delivers the file notices already queued: a write's notice is queued by the kernel before
    // the write returns, and one pass of the event loop reads every queued one.
    static void deliverNotices()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Lets `ms` of the watcher's time pass, with every settle that falls due on the way.
    void letTimePass(qint64 ms)
    {
        const qint64 target = fakeNow + ms;
        for (;;) {
            deliverNotices();
            const qint64 due = watcher.settleDueAt();
            if (due < 0 || due > target)
                break;
            fakeNow = std::max(fakeNow.load(), due);
            watcher.settleIfDue();
        }
        fakeNow = target;
    }

    // Runs `writer` on another thread while this thread delivers notices (no time passes
    // meanwhile), then lets time pass until the watcher is quiet. Returns the number of
    // changed() signals.
    qsizetype runWriter(const std::function<void()> &writer)
    {
        const qsizetype before = seen.size();
        std::atomic<bool> done = false;
        std::thread thread([&] {
            writer();
            done = true;
        });
        while (!done) {
            deliverNotices();
            sleepMs(2);
        }
        thread.join();
        letTimePass(10000);
        EXPECT_FALSE(watcher.hasPendingChange());
        return seen.size() - before;
    }

    QTemporaryDir dir;
    QString path;
    QuoFileWatcher watcher;
    std::atomic<qint64> fakeNow = 0;
    QList<QByteArray> seen;
};

} // namespace

TEST_F(FileWatcherTest, EveryKindOfWriteIsAnnouncedOnceSettledAndTheWatchSurvives)
{
    const QString temp = dir.filePath(QStringLiteral("other-editor.tmp"));
    struct Case {
        const char *name;
        std::function<void(const QString &path, const QByteArray &content)> write;
        int maxSignals;
    } cases[] = {
        {"append",
         [](const QString &p, const QByteArray &c) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(c.mid(readAll(p).size()));
         },
         1},
        {"rewrite in place", [](const QString &p, const QByteArray &c) { writeAll(p, c); }, 1},
        {"rename over",
         [&](const QString &p, const QByteArray &c) {
             writeAll(temp, c);
             ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(p).constData());
         },
         1},
        {"our own atomic save",
         [](const QString &p, const QByteArray &c) { ASSERT_TRUE(QuoFileIO::writeFileAtomically(p, c).ok); }, 1},
        {"delete, then create again",
         [](const QString &p, const QByteArray &c) {
             QFile::remove(p);
             sleepMs(40);
             writeAll(p, c);
         },
         2},
        {"truncate, then write slowly",
         [](const QString &p, const QByteArray &c) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             for (qsizetype i = 0; i < c.size(); i += c.size() / 8 + 1) {
                 f.write(c.mid(i, c.size() / 8 + 1));
                 f.flush();
                 sleepMs(30);
             }
         },
         1},
        {"50 writes in 200 ms",
         [&](const QString &p, const QByteArray &c) {
             for (int i = 0; i < 50; ++i) {
                 const QByteArray bytes = i == 49 ? c : c.left(i * 7 % (c.size() + 1));
                 if (i % 2) {
                     writeAll(p, bytes);
                 } else {
                     writeAll(temp, bytes);
                     ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(p).constData());
                 }
                 sleepMs(4);
             }
         },
         2},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round adds lines to what is there, so appending makes sense too.
        QByteArray content = readAll(path);
        for (int i = 0; i <= round; ++i)
            content += "(A) task " + QByteArray::number(i) + " of round " + QByteArray::number(round) + "\n";
        ++round;
        const qsizetype announced = runWriter([&] { c.write(path, content); });
        EXPECT_GE(announced, 1);
        EXPECT_LE(announced, c.maxSignals);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last(), content);  // complete at the moment it was announced
    }
}

TEST_F(FileWatcherTest, OtherFilesInTheFolderAndSuspensionsHoldBackTheSignal)
{
    EXPECT_EQ(runWriter([&] {
                  writeAll(dir.filePath(QStringLiteral("other.txt")), "x\n");
                  QFile::remove(dir.filePath(QStringLiteral("other.txt")));
              }),
              0);

    {
        QuoFileWatcher::Suspension guard(&watcher);
        EXPECT_TRUE(watcher.isSuspended());
        ASSERT_TRUE(QuoFileIO::writeFileAtomically(path, "saved while suspended\n").ok);
        letTimePass(10000);
        EXPECT_TRUE(seen.isEmpty());
    }
    EXPECT_FALSE(watcher.isSuspended());
    letTimePass(10000);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.last(), "saved while suspended\n");
    // Still watching the file that replaced the old one.
    EXPECT_EQ(runWriter([&] { writeAll(path, "after\n"); }), 1);

    // Deleted for good: announced, and announced again when it comes back later.
    EXPECT_EQ(runWriter([&] { QFile::remove(path); }), 1);
    EXPECT_EQ(seen.last(), QByteArray());
    EXPECT_EQ(runWriter([&] { writeAll(path, "back\n"); }), 1);
    EXPECT_EQ(seen.last(), "back\n");

    watcher.setPath(QString());
    EXPECT_TRUE(watcher.path().isEmpty());
    const qsizetype before = seen.size();
    writeAll(path, "unwatched\n");
    letTimePass(10000);
    EXPECT_EQ(seen.size(), before);
}

TEST_F(FileWatcherTest, ALinkedFileIsFollowedIntoItsOwnFolder)
{
    // The watched path is a link in one folder to a file in another: the file is replaced there,
    // deleted there and created there again.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("real-todo.txt"));
    ASSERT_TRUE(writeAll(target, "real\n"));
    const QString link = dir.filePath(QStringLiteral("linked.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    path = link;
    watcher.setPath(link);
    EXPECT_EQ(runWriter([&] { ASSERT_TRUE(QuoFileIO::writeFileAtomically(link, "saved\n").ok); }), 1);
    EXPECT_EQ(seen.last(), "saved\n");
    EXPECT_EQ(runWriter([&] { QFile::remove(target); }), 1);
    EXPECT_EQ(runWriter([&] { writeAll(target, "created again\n"); }), 1);
    EXPECT_EQ(seen.last(), "created again\n");
    EXPECT_EQ(runWriter([&] { writeAll(target, "and edited\n"); }), 1);
    EXPECT_EQ(seen.last(), "and edited\n");
}

TEST_F(FileWatcherTest, AProgramThatNeverStopsWritingIsAnnouncedAfterTwoSeconds)
{
    // A write every 100 ms never leaves the settle interval quiet; the burst is announced once
    // it has gone on for two seconds, and again after the writer stops.
    qsizetype announcedWhileWriting = 0;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(writeAll(path, "write " + QByteArray::number(i) + "\n"));
        deliverNotices();
        letTimePass(100);
        if (fakeNow < 1900)
            EXPECT_TRUE(seen.isEmpty()) << "announced after " << fakeNow << " ms";
        announcedWhileWriting = seen.size();
    }
    EXPECT_GE(announcedWhileWriting, 1);
    letTimePass(10000);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), "write 29\n");
}

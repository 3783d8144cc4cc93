// SPDX-License-Identifier: MIT
// A process killed (SIGKILL) in the middle of writing a version leaves the history store
// readable, with every version committed before.

#include "core/history/QuoHistoryStore.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QuoHistoryKill, KillDuringAWriteLeavesTheStoreReadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString list = dir.filePath(QStringLiteral("todo.txt"));

    QProcess writer;
    writer.start(QStringLiteral(QUO_HISTORY_WRITER_PATH), {list, QStringLiteral("5")});
    ASSERT_TRUE(writer.waitForStarted());
    // The child says "writing" from inside the transaction; kill it right there.
    QByteArray said;
    while (!said.contains("writing\n") && writer.state() == QProcess::Running)
        if (writer.waitForReadyRead(30000))
            said += writer.readAllStandardOutput();
    ASSERT_TRUE(said.contains("writing\n")) << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished());
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

    QuoHistoryStore store(list);
    const QList<QuoHistoryVersion> versions = store.versions();
    ASSERT_EQ(versions.size(), 5);
    QByteArray bytes;
    for (int i = 0; i < 5; ++i) {
        bytes += "version " + QByteArray::number(i) + " +home\n";
        EXPECT_EQ(store.bytesOf(versions[i].number), bytes) << i;
    }
    EXPECT_TRUE(store.record(bytes + "after the kill\n", QuoHistorySource::Quo));
    EXPECT_EQ(store.versions().size(), 6);
    EXPECT_TRUE(store.takeProblem().isEmpty()) << store.takeProblem().toStdString();
    qputenv("XDG_DATA_HOME", savedDataHome);
}

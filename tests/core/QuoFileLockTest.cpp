// SPDX-License-Identifier: MIT
// The lock Quo processes take around a read-merge-write: where its files live, that it keeps
// out another holder (another thread stands for another process: flock locks belong to open
// files, not to processes), that it nests within a thread, and that a wait ends with a message.

#include "TestSupport.h"

#include "core/document/QuoFileLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

class QuoFileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("runtime"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("runtime"))));
    }
    void TearDown() override
    {
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QTemporaryDir m_dir;
    QByteArray m_oldRuntime;
    bool m_hadRuntime = false;
};

TEST_F(QuoFileLockTest, OneHolderAtATimeNestedWithinAThreadAndKeyedByTheRealFile)
{
    EXPECT_EQ(QuoFileLock::lockFolder(), m_dir.filePath(QStringLiteral("runtime/quo")));
    const QString file = m_dir.filePath(QStringLiteral("todo.txt"));
    const QString link = m_dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QuoTestSupport::writeAll(file, "a\n"));
    ASSERT_TRUE(QFile::link(file, link));

    QuoFileLock held(file);
    ASSERT_TRUE(held.isLocked()) << held.errorMessage().toStdString();
    {
        QuoFileLock nested(link, 0);  // the same file under another name, same thread
        EXPECT_TRUE(nested.isLocked());
    }
    bool otherGotIt = true;
    QString message;
    std::thread other([&] {
        QuoFileLock attempt(link, 0);
        otherGotIt = attempt.isLocked();
        message = attempt.errorMessage();
    });
    other.join();
    EXPECT_FALSE(otherGotIt) << "the nested holder let go of the lock";
    EXPECT_TRUE(message.contains(QStringLiteral("link.txt")) && message.contains(QStringLiteral("Nothing was changed")))
            << message.toStdString();
    // No lock file beside the task list, where a sync tool would carry it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"link.txt", "todo.txt"}));
}

TEST_F(QuoFileLockTest, AFolderThatIsNoFolderIsNotUsed)
{
    // XDG_RUNTIME_DIR naming a file: the lock goes elsewhere and still works.
    const QString notAFolder = m_dir.filePath(QStringLiteral("plain-file"));
    ASSERT_TRUE(QuoTestSupport::writeAll(notAFolder, ""));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(notAFolder));
    const QString folder = QuoFileLock::lockFolder();
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(folder.startsWith(notAFolder));
    QuoFileLock lock(m_dir.filePath(QStringLiteral("todo.txt")));
    EXPECT_TRUE(lock.isLocked()) << lock.errorMessage().toStdString();
}

} // namespace

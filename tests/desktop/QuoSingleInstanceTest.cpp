// SPDX-License-Identifier: MIT
// Runs the editor as separate processes on a private session bus (the test is
// started under dbus-run-session) and checks that a second start hands its
// files to the first and exits, and that without a bus every start stays a
// process of its own. The editors write the desktop's recently-used list when
// they open a file, which is what the test waits for.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuoSingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("config");
        QDir(m_dir.path()).mkpath("data");
        QDir(m_dir.path()).mkpath("elsewhere");
    }
    void TearDown() override
    {
        for (auto &process : m_processes) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    QString write(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a task\n");
        return path;
    }

    QProcess *startQuo(const QStringList &arguments, const QProcessEnvironment &extra = {},
                       const QString &workingDirectory = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingDirectory.isEmpty())
            process->setWorkingDirectory(workingDirectory);
        process->start(QUO_GUI_PATH, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Waits until some editor has put `path` on the recently-used list.
    bool waitUntilRecent(const QString &path)
    {
        const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QFile xbel(m_dir.filePath("data/recently-used.xbel"));
            if (xbel.open(QIODevice::ReadOnly) && xbel.readAll().contains(url))
                return true;
            QThread::msleep(20);   // polling a file for a condition, within the deadline
        }
        return false;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(QuoSingleInstanceTest, SecondStartHandsItsFilesToTheRunningEditor)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    const QString first = write("first.txt");
    const QString second = write("second.txt");
    write("third.txt");
    QProcess *running = startQuo({first});
    ASSERT_TRUE(waitUntilRecent(first));

    QProcess *again = startQuo({second});
    ASSERT_TRUE(again->waitForFinished(30000));
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_TRUE(waitUntilRecent(second));

    // A relative name is taken from the folder of the start that named it.
    QFile::rename(m_dir.filePath("third.txt"), m_dir.filePath("elsewhere/third.txt"));
    QProcess *relative = startQuo({"third.txt"}, {}, m_dir.filePath("elsewhere"));
    ASSERT_TRUE(relative->waitForFinished(30000));
    EXPECT_EQ(relative->exitCode(), 0);
    EXPECT_TRUE(waitUntilRecent(m_dir.filePath("elsewhere/third.txt")));

    EXPECT_EQ(running->state(), QProcess::Running);

    // A start with settings of its own is a run of its own.
    const QString fourth = write("fourth.txt");
    QProcess *own = startQuo({"-showStatusBar", "NO", fourth});
    ASSERT_TRUE(waitUntilRecent(fourth));
    EXPECT_EQ(own->state(), QProcess::Running);
}

TEST_F(QuoSingleInstanceTest, WithoutASessionBusEachStartIsItsOwnProcess)
{
    QProcessEnvironment noBus;
    noBus.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no-bus-here"));
    const QString first = write("first.txt");
    const QString second = write("second.txt");
    QProcess *one = startQuo({first}, noBus);
    ASSERT_TRUE(waitUntilRecent(first));
    QProcess *two = startQuo({second}, noBus);
    ASSERT_TRUE(waitUntilRecent(second));
    EXPECT_EQ(one->state(), QProcess::Running);
    EXPECT_EQ(two->state(), QProcess::Running);
}

} // namespace

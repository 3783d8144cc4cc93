// SPDX-License-Identifier: MIT
// quo-cli writes a hard-linked task list in place (replacing it would split the links) and is
// killed at each system call of that save, with strace's fault injection. After the next
// command opens the file, it holds the old or the new bytes (never a mix), both names still
// show the same file, no recovery copy is left, and a save that was finished says so.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

struct ProcessRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString err;
};

class InPlaceSaveKilled : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (m_strace.isEmpty())
            GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
    }
    // A fresh folder with todo.txt holding `bytes` and a second name link.txt for it.
    QString setUp(const QByteArray &bytes)
    {
        // Names of one length, so that every run makes the same system calls.
        const QString folder = m_dir.filePath(QString::number(m_round++).rightJustified(4, u'0'));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/todo.txt");
        EXPECT_TRUE(writeAll(file, bytes));
        EXPECT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + QStringLiteral("/link.txt")).constData()), 0);
        return file;
    }
    ProcessRun run(const QString &program, const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        p.setProcessEnvironment(env);
        p.start(program, args);
        // Generous: only a guard against a hang, not a timing check.
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus(), p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    QStringList cli(const QString &file, const QStringList &command) const
    {
        return QStringList{QStringLiteral("--file"), file} + command;
    }
    // The system calls of the in-place save, from opening the file for writing to the end of
    // the process: each with the number strace's `when=` gives its occurrence.
    QList<std::pair<QString, int>> saveCalls(const QString &file, const QStringList &command)
    {
        const QString trace = m_dir.filePath(QStringLiteral("trace-%1").arg(m_round));
        const ProcessRun traced = run(m_strace, QStringList{QStringLiteral("-qq"), QStringLiteral("-o"), trace,
                                                     QStringLiteral(QUO_CLI_PATH)} + cli(file, command));
        EXPECT_EQ(traced.exitCode, 0) << traced.err.toStdString();
        const QStringList lines = QString::fromUtf8(readAll(trace)).split(u'\n', Qt::SkipEmptyParts);
        static const QRegularExpression call(QStringLiteral("^(\\w+)\\("));
        QHash<QString, int> seen;
        QList<std::pair<QString, int>> calls;
        bool inSave = false;
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = call.match(line);
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(1);
            const int n = ++seen[name];
            inSave = inSave || (name == u"openat" && line.contains(u"todo.txt\", O_RDWR"));
            // Calls that touch no file and whose count varies from run to run are left out:
            // getrandom (temporary names), and the memory and thread bookkeeping of the C
            // library and the thread pool (brk, mmap, …: how often depends on which thread
            // freed what first). A kill at one of them is a kill at the next call, which
            // changes nothing on disk either.
            static const QSet<QString> varying{QStringLiteral("getrandom"), QStringLiteral("brk"),
                                               QStringLiteral("mmap"),      QStringLiteral("munmap"),
                                               QStringLiteral("mprotect"),  QStringLiteral("madvise"),
                                               QStringLiteral("mremap"),    QStringLiteral("futex"),
                                               QStringLiteral("sched_yield")};
            if (inSave && name != u"exit_group" && !varying.contains(name))
                calls.append({name, n});
        }
        return calls;
    }

    QTemporaryDir m_dir;
    QString m_strace;
    int m_round = 0;
};

TEST_F(InPlaceSaveKilled, AtEachSystemCallTheFileIsOldOrNewAfterTheNextOpen)
{
    const QByteArray old("(A) a long first task that the shrinking save removes +project @context\n"
                         "second task\nthird task due:2030-01-01\n");
    struct Case {
        const char *name;
        QStringList command;
    } cases[] = {
        {"the file shrinks", {"rm", "1"}},
        {"the file grows", {"add", "a new task with a text longer than the others, so the file grows"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString reference = setUp(old);
        const QList<std::pair<QString, int>> calls = saveCalls(reference, c.command);
        const QByteArray fresh = readAll(reference);
        ASSERT_NE(fresh, old);
        // The save writes in place, through a recovery copy.
        QStringList names;
        for (const auto &[name, n] : calls)
            names << name;
        ASSERT_TRUE(names.contains(QStringLiteral("pwrite64")) && names.contains(QStringLiteral("ftruncate"))
                    && names.contains(QStringLiteral("unlink")))
                << names.join(u' ').toStdString();

        int finished = 0;
        for (const auto &[name, n] : calls) {
            SCOPED_TRACE(QStringLiteral("killed at %1 #%2").arg(name).arg(n).toStdString());
            const QString file = setUp(old);
            const QString folder = QFileInfo(file).absolutePath();
            const ProcessRun killed = run(m_strace, QStringList{QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                         QStringLiteral("-e"),
                                                         QStringLiteral("inject=%1:signal=KILL:when=%2").arg(name).arg(n),
                                                         QStringLiteral(QUO_CLI_PATH)} + cli(file, c.command));
            // strace reports the tracee's death by the signal as its own.
            EXPECT_TRUE(killed.status == QProcess::CrashExit || killed.exitCode != 0) << "not killed";
            const bool copyLeft = QFileInfo::exists(folder + QStringLiteral("/.todo.txt.quo-recovery"));
            const QByteArray atKill = readAll(file);

            const ProcessRun next = run(QStringLiteral(QUO_CLI_PATH), cli(file, {"ls"}));
            EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
            const QByteArray now = readAll(file);
            EXPECT_TRUE(now == old || now == fresh) << now.toStdString();
            EXPECT_EQ(readAll(folder + QStringLiteral("/link.txt")), now) << "the links were split";
            struct stat st{};
            EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_EQ(st.st_nlink, 2u);
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.todo.txt.quo-recovery")));
            // A kill while the copy itself was written leaves its unfinished temporary file,
            // which the next save removes.
            bool temporaryLeft = false;
            for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                const bool temporary = entry.startsWith(u"..todo.txt.quo-recovery.quo-save-");
                temporaryLeft = temporaryLeft || temporary;
                EXPECT_TRUE(entry == u"todo.txt" || entry == u"link.txt" || entry.startsWith(u"todo.txt.damaged-") || temporary)
                        << entry.toStdString();
            }
            if (temporaryLeft) {
                EXPECT_EQ(run(QStringLiteral(QUO_CLI_PATH), cli(file, {"add", "one more"})).exitCode, 0);
                EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("..todo.txt.quo-recovery.quo-save-*")}, QDir::Files | QDir::Hidden).isEmpty());
            }
            if (copyLeft) {
                EXPECT_EQ(now, fresh);
                // Only a file that did not hold the new bytes yet had a save to finish, and its
                // bytes are kept aside.
                const bool unfinished = atKill != fresh;
                finished += unfinished;
                EXPECT_EQ(next.err.contains(QStringLiteral("was interrupted")), unfinished) << next.err.toStdString();
                const QStringList aside = QDir(folder).entryList({QStringLiteral("todo.txt.damaged-*")}, QDir::Files);
                EXPECT_EQ(aside.size(), unfinished ? 1 : 0);
                if (unfinished && aside.size() == 1) {
                    EXPECT_EQ(readAll(folder + u'/' + aside.first()), atKill);
                }
            } else {
                EXPECT_TRUE(next.err.isEmpty()) << next.err.toStdString();
            }
        }
        // Some kills fell between the recovery copy and the end of the write.
        EXPECT_GE(finished, 3);
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// quo-cli next to todo.sh (Debian's todotxt-cli) on the same task list and archive: the lines
// each writes survive the other's appends and saves byte for byte.

#include "QuoCliRunner.h"
#include "TestSupport.h"

#include <QDate>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class QuoCliTodoSh : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_todoSh = QStandardPaths::findExecutable(QStringLiteral("todo.sh"));
        if (m_todoSh.isEmpty())
            m_todoSh = QStandardPaths::findExecutable(QStringLiteral("todo-txt"));
        if (m_todoSh.isEmpty())
            GTEST_SKIP() << "todo.sh is not installed (Debian package todotxt-cli, installed by scripts/install-deps.sh)";
        ASSERT_TRUE(m_dir.isValid());
        // todo.sh reads its files from the config it is given; quo-cli finds the same ones
        // through $TODO_DIR (todo.txt, and done.txt beside it).
        ASSERT_TRUE(writeAll(m_dir.filePath(QStringLiteral("config")),
                             "export TODO_FILE=\"$TODO_DIR/todo.txt\"\n"
                             "export DONE_FILE=\"$TODO_DIR/done.txt\"\n"
                             "export REPORT_FILE=\"$TODO_DIR/report.txt\"\n"));
    }

    Outcome start(const QString &program, const QStringList &args)
    {
        QuoTestSupport::CliOptions options;
        options.workingDirectory = m_dir.path();
        options.program = program;
        options.set = {{QStringLiteral("TODO_DIR"), m_dir.path()},
                       {QStringLiteral("HOME"), m_dir.path()},
                       {QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("xdg"))}};
        options.unset = {QStringLiteral("TODO_FILE"), QStringLiteral("DONE_FILE"), QStringLiteral("NO_COLOR"),
                         QStringLiteral("TODOTXT_CFG_FILE")};
        const QuoTestSupport::CliResult r = QuoTestSupport::runCli(args, options);
        return {r.exitCode, r.out, r.err};
    }
    // todo.sh without questions (-f), colour (-p) or archiving on completion (-a).
    Outcome todoSh(const QStringList &args)
    {
        const Outcome r = start(m_todoSh, QStringList{"-d", m_dir.filePath(QStringLiteral("config")), "-f", "-p", "-a"} + args);
        EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString() << ": " << r.out.toStdString() << r.err.toStdString();
        return r;
    }
    Outcome quo(const QStringList &args)
    {
        const Outcome r = start(QStringLiteral(QUO_CLI_PATH), args);
        EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
        return r;
    }
    QByteArray todo() const { return readAll(m_dir.filePath(QStringLiteral("todo.txt"))); }
    QByteArray done() const { return readAll(m_dir.filePath(QStringLiteral("done.txt"))); }

    QString m_todoSh;
    QTemporaryDir m_dir;
};

TEST_F(QuoCliTodoSh, BothArchiveOntoOneDoneFileAndEveryLineSurvivesWhole)
{
    const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toUtf8();
    ASSERT_TRUE(writeAll(m_dir.filePath(QStringLiteral("todo.txt")), "x 2026-12-19 Finish report +work\nopen task\n"));

    // Quo archives first, then todo.sh appends its archive to the same done.txt.
    quo({"archive"});
    todoSh({"add", "Email SoAndSo @phone"});
    todoSh({"do", "2"});
    todoSh({"archive"});
    QList<QByteArray> expected{"x 2026-12-19 Finish report +work", "x " + today + " Email SoAndSo @phone"};
    EXPECT_EQ(done(), expected.join('\n') + '\n');

    // And the other way round: todo.sh's archive first, Quo's after it, then todo.sh's again.
    quo({"add", "Call back +work"});
    quo({"do", "2"});
    quo({"archive"});
    todoSh({"add", "Water plants"});
    todoSh({"do", "2"});
    todoSh({"archive"});
    expected << "x " + today + " Call back +work" << "x " + today + " Water plants";
    EXPECT_EQ(done(), expected.join('\n') + '\n');
    EXPECT_EQ(todo(), QByteArray("open task\n"));

    // todo.sh reads Quo's archive as four done tasks.
    const Outcome listed = todoSh({"listfile", "done.txt"});
    EXPECT_TRUE(listed.out.contains("DONE: 4 of 4 tasks shown")) << listed.out.toStdString();
}

TEST_F(QuoCliTodoSh, FileWrittenByTodoShKeepsItsUntouchedLinesWhenQuoChangesIt)
{
    todoSh({"-t", "add", "call mom @phone +family"});
    todoSh({"add", "pay rent due:2026-12-31"});
    todoSh({"pri", "2", "B"});
    todoSh({"add", "caf\xC3\xA9 +\xC3\xBCnicode   two  spaces"});
    todoSh({"add", "water plants rec:1w t:2026-12-01"});
    todoSh({"do", "4"});
    const QList<QByteArray> before = todo().split('\n');
    ASSERT_EQ(before.size(), 5);   // four lines, each ended

    quo({"pri", "1", "a"});
    quo({"append", "2", "@home"});
    quo({"add", "from quo"});
    const QList<QByteArray> after = todo().split('\n');
    ASSERT_EQ(after.size(), 6) << todo().toStdString();
    EXPECT_EQ(after.at(0), "(A) " + before.at(0));
    EXPECT_EQ(after.at(1), before.at(1) + " @home");
    for (int untouched : {2, 3})
        EXPECT_EQ(after.at(untouched), before.at(untouched));
    EXPECT_EQ(after.at(4), QByteArray("from quo"));
    EXPECT_EQ(after.at(5), QByteArray());

    // todo.sh goes on with the file Quo wrote.
    const Outcome listed = todoSh({"ls"});
    EXPECT_TRUE(listed.out.contains("TODO: 5 of 5 tasks shown")) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("5 from quo")) << listed.out.toStdString();
}

// SPDX-License-Identifier: MIT
// Input quo-cli must refuse, run as separate processes: each row sets up the folder, runs one
// command and checks its exit code and message, and that the files it names are byte for byte
// (and mode for mode) as before.

#include "QuoCliRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

struct CliRun {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

struct Fixture {
    QString dir;    // the current folder of the run
    QString list;   // list/todo.txt, the task list the rows work on
    QString conf;   // the settings file

    QString path(const QString &relative) const { return QDir(dir).filePath(relative); }
};

struct Case {
    const char *name;
    QByteArray taskList;
    std::function<void(const Fixture &)> setUp;   // may be empty
    QStringList args;                             // "LIST" stands for the task list's path
    int exitCode;
    QString errContains;
    QStringList untouched;   // further paths (relative to the folder) that must stay as they were
    QString out = QString();   // standard output, for a row that succeeds
};

mode_t modeOf(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

class QuoCliRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_fixture.dir = m_dir.path();
        m_fixture.list = m_dir.filePath(QStringLiteral("list/todo.txt"));
        m_fixture.conf = m_dir.filePath(QStringLiteral("config/quo/quo.conf"));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("list"))));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("config/quo"))));
    }

    CliRun run(const QStringList &args, const QString &todoFile)
    {
        QuoTestSupport::CliOptions options;
        options.workingDirectory = m_dir.path();
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))},
                       {QStringLiteral("TODO_FILE"), todoFile}};
        const QuoTestSupport::CliResult r = QuoTestSupport::runCli(args, options);
        return {r.exitCode, r.finished, r.outText(), r.errText()};
    }

    QTemporaryDir m_dir;
    Fixture m_fixture;
};

TEST_F(QuoCliRefusal, EachRefusedInputSaysWhyAndLeavesEveryFileAsItWas)
{
    const QStringList listArgs = {QStringLiteral("--file"), QStringLiteral("LIST")};
    auto withList = [&](const QStringList &args) { return listArgs + args; };
    auto chmodList = [](mode_t mode) {
        return [mode](const Fixture &f) { ASSERT_EQ(::chmod(QFile::encodeName(f.list).constData(), mode), 0); };
    };
    const QString noTaskLineDate = QStringLiteral("before 0001-01-01 or after 9999-12-31");
    const QString archiveIsList = QStringLiteral("is this task list itself");
    const QString unreadableList = ::geteuid() == 0 ? QStringLiteral("read-only") : QStringLiteral("could not be opened");
    const QString settingsUnread = QStringLiteral("cannot read the settings file");
    const QString settingsUnsaved = QStringLiteral("could not save the settings");

    const Case cases[] = {
        // An empty --file once fell back to $TODO_FILE (here other.txt) and deleted its task.
        {"empty --file", "a\nb\n",
         [](const Fixture &f) { ASSERT_TRUE(writeAll(f.path(QStringLiteral("other.txt")), "other 1\nother 2\n")); },
         {"--file", "", "rm", "1"}, 2, QStringLiteral("--file needs a file name"), {"other.txt"}},
        {"empty --file=", "a\nb\n",
         [](const Fixture &f) { ASSERT_TRUE(writeAll(f.path(QStringLiteral("other.txt")), "other 1\nother 2\n")); },
         {"--file=", "rm", "1"}, 2, QStringLiteral("--file needs a file name"), {"other.txt"}},

        // Settings that are no regular file: defaults, one warning, never a hang; never replaced.
        {"settings file is a pipe: ls", "a\n",
         [](const Fixture &f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f.conf).constData(), 0600), 0); },
         withList({"ls"}), 0, settingsUnread, {"config/quo/quo.conf"}, QStringLiteral("1 a\n")},
        {"settings file is a pipe: config", "a\n",
         [](const Fixture &f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f.conf).constData(), 0600), 0); },
         withList({"config", "taskListSortType", "3"}), 3, settingsUnsaved, {"config/quo/quo.conf"}},
        {"settings file is /dev/zero: ls", "a\n",
         [](const Fixture &f) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), f.conf)); },
         withList({"ls"}), 0, settingsUnread, {"config/quo/quo.conf"}, QStringLiteral("1 a\n")},
        {"settings file is /dev/zero: config", "a\n",
         [](const Fixture &f) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), f.conf)); },
         withList({"config", "taskListSortType", "3"}), 3, settingsUnsaved, {"config/quo/quo.conf"}},
        {"settings file is a folder: preset", "a\n",
         [](const Fixture &f) { ASSERT_TRUE(QDir().mkpath(f.conf)); },
         withList({"preset", "1", "completed == 1"}), 3, settingsUnsaved, {"config/quo/quo.conf"}},
        {"settings file of 17 MB: config", "a\n",
         [](const Fixture &f) {
             ASSERT_TRUE(writeAll(f.conf, "[General]\n" + QByteArray(17 << 20, ';') + "\ntaskListSortType=2\n"));
         },
         withList({"config", "taskListSortType", "3"}), 3,
         QStringLiteral("larger than 16 MB, far more than settings take. Remove it"), {"config/quo/quo.conf"}},

        // A read-only task list is not replaced, also when root may write anywhere (exit 3: a
        // file that cannot be written).
        {"task list mode 444: add", "a\n", chmodList(0444), withList({"add", "b"}), 3, QStringLiteral("read-only"), {}},
        {"task list mode 444: do", "a\n", chmodList(0444), withList({"do", "1"}), 3, QStringLiteral("read-only"), {}},
        // Root reads a 000 file and is refused the save; anyone else cannot open it.
        {"task list mode 000: rm", "a\nb\n", chmodList(0000), withList({"rm", "1"}), 3, unreadableList, {}},
        {"task list mode 000: add", "a\n", chmodList(0000), withList({"add", "b"}), 3, unreadableList, {}},

        {"archive file mode 444", "x 2020-01-01 done\nopen\n",
         [](const Fixture &f) {
             const QString archive = f.path(QStringLiteral("list/done.txt"));
             ASSERT_TRUE(writeAll(archive, "x 2019-01-01 old\n"));
             ASSERT_EQ(::chmod(QFile::encodeName(archive).constData(), 0444), 0);
         },
         withList({"-archiveFilePath", "done.txt", "archive"}), 3, QStringLiteral("Could not archive the completed tasks"),
         {"list/done.txt"}},

        // Dates a task line cannot hold are refused, not written as due:10000-01-01.
        {"due-up past 9999-12-31", "a due:9999-12-31\n", {}, withList({"due-up", "1"}), 1, noTaskLineDate, {}},
        {"due-down before 0001-01-01", "a due:0001-01-01\n", {}, withList({"due-down", "1"}), 1, noTaskLineDate, {}},
        {"t-up past 9999-12-31", "a t:9999-12-31\n", {}, withList({"t-up", "1"}), 1, noTaskLineDate, {}},
        {"t-down before 0001-01-01", "a t:0001-01-01\n", {}, withList({"t-down", "1"}), 1, noTaskLineDate, {}},
        {"due with a five-digit year", "a\n", {}, withList({"due", "1", "10000-01-01"}), 1, noTaskLineDate, {}},
        {"postpone 3000000 days", "a due:2020-01-01\n", {}, withList({"postpone", "1", "3000000"}), 1, noTaskLineDate, {}},
        {"postpone by the largest qint64", "a due:2020-01-01\n", {}, withList({"postpone", "1", "9223372036854775807"}),
         1, noTaskLineDate, {}},
        {"postpone a second task too far", "a due:2020-01-01\nb due:9999-12-30\n", {},
         withList({"postpone", "1-2", "2"}), 1, noTaskLineDate, {}},
        {"completing rec:+1d on 9999-12-31", "a due:9999-12-31 rec:+1d\n", {}, withList({"do", "1"}), 1,
         QStringLiteral("next occurrence"), {}},
        {"edit that completes rec:+1d on 9999-12-31", "a due:9999-12-31 rec:+1d\n", {},
         withList({"edit", "1", "x 2020-01-01 a due:9999-12-31 rec:+1d"}), 1, QStringLiteral("next occurrence"), {}},

        // An archive setting that names the task list itself, by any name.
        {"archive: relative name, taken from the list's folder", "x 2020-01-01 done\nopen\n",
         [](const Fixture &f) { ASSERT_TRUE(writeAll(f.path(QStringLiteral("todo.txt")), "x 2020-01-01 other\n")); },
         withList({"-archiveFilePath", "todo.txt", "archive"}), 1, archiveIsList, {"todo.txt"}},
        {"archive: through ../", "x 2020-01-01 done\nopen\n", {},
         withList({"-archiveFilePath", "../list/todo.txt", "archive"}), 1, archiveIsList, {}},
        {"archive: through a symlink", "x 2020-01-01 done\nopen\n",
         [](const Fixture &f) { ASSERT_TRUE(QFile::link(f.list, f.path(QStringLiteral("link.txt")))); },
         withList({"-archiveFilePath", "../link.txt", "archive"}), 1, archiveIsList, {"link.txt"}},
        {"archive: through a hard link", "x 2020-01-01 done\nopen\n",
         [](const Fixture &f) {
             ASSERT_EQ(::link(QFile::encodeName(f.list).constData(),
                              QFile::encodeName(f.path(QStringLiteral("hard.txt"))).constData()), 0);
         },
         withList({"-archiveFilePath", "../hard.txt", "archive"}), 1, archiveIsList, {"hard.txt"}},
        {"archive on completion into the list", "open\n", {},
         withList({"-archiveFilePath", "todo.txt", "-archiveTasksUponCompletion", "1", "do", "1"}), 1, archiveIsList, {}},

        // Task numbers are ASCII digits without a sign; an empty edit is no way to delete.
        {"edit to empty text", "a\n", {}, withList({"edit", "1", ""}), 2, QStringLiteral("use rm"), {}},
        {"edit to blanks", "a\n", {}, withList({"edit", "1", "  "}), 2, QStringLiteral("use rm"), {}},
        {"edit +1", "a\n", {}, withList({"edit", "+1", "b"}), 2, QStringLiteral("+1 is no task number"), {}},
        {"edit with Arabic-Indic one", "a\n", {}, withList({"edit", QString::fromUtf8("\xd9\xa1"), "b"}), 2,
         QStringLiteral("is no task number"), {}},
        {"edit with a space", "a\n", {}, withList({"edit", " 1", "b"}), 2, QStringLiteral("is no task number"), {}},
        {"do +1", "a\n", {}, withList({"do", "+1"}), 2, QStringLiteral("no task number"), {}},
        {"rm -1", "a\n", {}, withList({"rm", "-1"}), 2, QStringLiteral("no task number"), {}},
        {"pri with Arabic-Indic one", "a\n", {}, withList({"pri", QString::fromUtf8("\xd9\xa1"), "A"}), 2,
         QStringLiteral("no task number"), {}},
        {"preset +1", "a\n", {}, withList({"preset", "+1", "completed == 1"}), 2, QString(), {}},
        {"ls --preset +1", "a\n", {}, withList({"ls", "--preset", "+1"}), 2, QString(), {}},

        // A failure is reported once, as a sentence, without a leftover "Exception:".
        {"archive into a missing folder", "x 2020-01-01 done\nopen\n", {},
         withList({"-archiveFilePath", "/nonexistent-quo-folder/done.txt", "archive"}), 3,
         QStringLiteral("Could not archive the completed tasks"), {}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for every row.
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("list"))));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("config/quo"))));
        ASSERT_TRUE(writeAll(m_fixture.list, c.taskList));
        // $TODO_FILE names another list, which an empty --file must not fall back to.
        const QString other = m_fixture.path(QStringLiteral("other.txt"));
        if (c.setUp)
            c.setUp(m_fixture);

        QStringList watched = {m_fixture.list};
        for (const QString &relative : c.untouched)
            watched.append(m_fixture.path(relative));
        // The task list's bytes are known (it may be unreadable now); the others are read.
        QList<QByteArray> before;
        QList<mode_t> modesBefore;
        for (const QString &path : watched) {
            before.append(path == m_fixture.list ? c.taskList : QFileInfo(path).isFile() ? readAll(path) : QByteArray());
            modesBefore.append(modeOf(path));
        }
        const QStringList listEntries = QDir(m_fixture.path(QStringLiteral("list"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QStringList args = c.args;
        args.replaceInStrings(QRegularExpression(QStringLiteral("^LIST$")), m_fixture.list);
        const CliRun r = run(args, other);

        ASSERT_TRUE(r.finished) << "quo-cli did not finish";
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.errContains)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Exception"))) << r.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("quo-cli: "))) << r.err.toStdString();
        }
        // Said once: not again by a retry on the way out.
        if (!c.errContains.isEmpty()) {
            EXPECT_EQ(r.err.count(c.errContains), 1) << r.err.toStdString();
        }
        if (!c.out.isEmpty()) {
            EXPECT_EQ(r.out, c.out);
        } else {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        for (qsizetype i = 0; i < watched.size(); ++i) {
            SCOPED_TRACE(watched.at(i).toStdString());
            EXPECT_EQ(modeOf(watched.at(i)), modesBefore.at(i));
            if (QFileInfo(watched.at(i)).isFile()) {
                if ((modesBefore.at(i) & 0444) == 0)
                    ::chmod(QFile::encodeName(watched.at(i)).constData(), 0600);   // readable without root
                EXPECT_EQ(readAll(watched.at(i)), before.at(i));
            }
        }
        EXPECT_EQ(QDir(m_fixture.path(QStringLiteral("list"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  listEntries);
    }
}

TEST_F(QuoCliRefusal, ARelativeArchiveNameIsTakenFromTheTaskListsFolder)
{
    ASSERT_TRUE(writeAll(m_fixture.list, "x 2020-01-01 done\nopen\n"));
    const CliRun r = run({QStringLiteral("--file"), m_fixture.list, QStringLiteral("-archiveFilePath"),
                          QStringLiteral("done.txt"), QStringLiteral("archive")},
                         QString());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(m_fixture.list), QByteArray("open\n"));
    EXPECT_EQ(readAll(m_fixture.path(QStringLiteral("list/done.txt"))), QByteArray("x 2020-01-01 done\n"));
    EXPECT_FALSE(QFileInfo::exists(m_fixture.path(QStringLiteral("done.txt"))));
}

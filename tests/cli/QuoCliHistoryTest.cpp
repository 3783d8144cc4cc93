// SPDX-License-Identifier: MIT
// quo-cli history as a separate process: the list of versions, the difference of one, restoring
// one byte for byte, and a damaged store that changes nothing of the commands' work.

#include "QuoCliRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

using CliRun = QuoTestSupport::CliTextRun;

// Drives quo-cli history through separate processes that share nothing but one temporary folder,
// which holds the task file, the settings and the history store. A test writes the file directly
// to act as another program, or calls cli to act as Quo, and then reads the recorded versions back
// through versions(). What is recorded depends on the order of these steps, since an outside
// change is noticed only by the next command that runs.
class QuoCliHistory : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with an empty
    // path.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("todo.txt"));
    }
    CliRun cli(const QStringList &args)
    {
        QuoTestSupport::CliOptions options;
        // The same folders are given on every call, which lets one command find the history left
        // by the one before. The fixed time zone keeps times independent of the machine.
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))},
                       {QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data"))},
                       {QStringLiteral("TZ"), QStringLiteral("UTC")}};
        return QuoTestSupport::runCliText(QStringList{QStringLiteral("--file"), m_file} + args, options);
    }
    // Returns the versions oldest first, one JSON object per line of output. This runs a real
    // history command, which itself records a file it has not seen yet, so calling it is not a
    // pure look at the store.
    QList<QJsonObject> versions()
    {
        const CliRun r = cli({QStringLiteral("history"), QStringLiteral("--json")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QList<QJsonObject> list;
        // A line that is not JSON becomes an empty object and is still counted; it shows up in the
        // callers' checks of the fields.
        for (const QString &line : r.out.split(u'\n', Qt::SkipEmptyParts))
            list.append(QJsonDocument::fromJson(line.toUtf8()).object());
        return list;
    }
    // Has to match the XDG_DATA_HOME given in cli().
    QString historyFolder() const { return m_dir.filePath(QStringLiteral("data/quo/history")); }

    QTemporaryDir m_dir;
    QString m_file;
};

} // namespace

// Two commands lead to four versions, because each first keeps the file as it found it. Version 1
// is the two lines written by hand, 2 the added task, 3 the line from the phone. Version 4
// completes "buy milk", which rewrites its line and so counts as one added and one removed.
TEST_F(QuoCliHistory, ListsEveryVersionWithWhoWroteIt)
{
    ASSERT_TRUE(writeAll(m_file, "(A) call mom\nbuy milk\n"));
    EXPECT_EQ(cli({QStringLiteral("add"), QStringLiteral("fix the sink")}).exitCode, 0);
    ASSERT_TRUE(writeAll(m_file, readAll(m_file) + "from a phone\n"));   // another program
    EXPECT_EQ(cli({QStringLiteral("do"), QStringLiteral("2")}).exitCode, 0);

    const QList<QJsonObject> list = versions();
    ASSERT_EQ(list.size(), 4);
    // The three arrays run in parallel; index i describes version i + 1.
    const char *sources[] = {"outside", "quo", "outside", "quo"};
    const int added[] = {2, 1, 1, 1};
    const int removed[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i][QStringLiteral("number")].toInt(), i + 1);
        EXPECT_EQ(list[i][QStringLiteral("source")].toString(), QLatin1String(sources[i]));
        EXPECT_EQ(list[i][QStringLiteral("added")].toInt(), added[i]);
        EXPECT_EQ(list[i][QStringLiteral("removed")].toInt(), removed[i]);
        EXPECT_TRUE(QDateTime::fromString(list[i][QStringLiteral("time")].toString(), Qt::ISODateWithMs).isValid());
    }
    const CliRun text = cli({QStringLiteral("history")});
    EXPECT_EQ(text.exitCode, 0);
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    // Fatal, because lines[0] and lines[3] are read next.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("changed outside")) && lines[0].contains(QStringLiteral("+2 / \u22120")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("Quo")) && lines[3].contains(QStringLiteral("+1 / \u22121")));
}

// The first ls finds no history and must not begin one. After add there are two versions, the file
// as found and the added task, and the next ls keeps the phone's line as the third.
TEST_F(QuoCliHistory, ListingKeepsAnOutsideChangeButStartsNoHistory)
{
    ASSERT_TRUE(writeAll(m_file, "a\n"));
    EXPECT_EQ(cli({QStringLiteral("ls")}).exitCode, 0);
    // Passes when the folder is missing and also when it exists but is empty.
    EXPECT_FALSE(QDir(historyFolder()).exists() && !QDir(historyFolder()).isEmpty());
    EXPECT_EQ(cli({QStringLiteral("add"), QStringLiteral("b")}).exitCode, 0);
    ASSERT_TRUE(writeAll(m_file, "a\nb\nfrom a phone\n"));
    EXPECT_EQ(cli({QStringLiteral("ls")}).exitCode, 0);
    // Repeated on purpose: the outside change is already kept, so the count below must stay at 3.
    EXPECT_EQ(cli({QStringLiteral("ls")}).exitCode, 0);
    const QList<QJsonObject> list = versions();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2][QStringLiteral("source")].toString(), QStringLiteral("outside"));
    EXPECT_EQ(list[2][QStringLiteral("added")].toInt(), 1);
}

// The difference runs from the current file to the old version, so the removed line "b" appears
// with a plus. The header "-1,2 +1,3" says two lines now, three after a restore.
TEST_F(QuoCliHistory, ShowPrintsWhatRestoringWouldChange)
{
    ASSERT_TRUE(writeAll(m_file, "a\nb\nc\n"));
    EXPECT_EQ(cli({QStringLiteral("rm"), QStringLiteral("2")}).exitCode, 0);
    const CliRun r = cli({QStringLiteral("history"), QStringLiteral("show"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("--- current\n+++ version 1\n@@ -1,2 +1,3 @@\n a\n+b\n c\n"));
    // The newest version is the file itself: nothing to show.
    const CliRun same = cli({QStringLiteral("history"), QStringLiteral("show"), QStringLiteral("2")});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, QString());
}

TEST_F(QuoCliHistory, RestoreGivesTheVersionBackByteForByteAsANewVersion)
{
    // A byte-order mark, CR LF, an empty line and no final line break: the editor's save would
    // write none of them back this way, a restore does.
    const QByteArray original = "\xEF\xBB\xBF" "(A) call mom\r\n\r\nbuy milk";
    ASSERT_TRUE(writeAll(m_file, original));
    EXPECT_EQ(cli({QStringLiteral("add"), QStringLiteral("fix the sink")}).exitCode, 0);
    // Makes sure the file really differs by now; otherwise the restore would prove nothing.
    ASSERT_NE(readAll(m_file), original);
    const CliRun r = cli({QStringLiteral("history"), QStringLiteral("restore"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(m_file), original);
    const QList<QJsonObject> list = versions();
    // The original, the added task and the restore. Restoring adds a version at the end and drops
    // none, so it can itself be undone.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2][QStringLiteral("source")].toString(), QStringLiteral("quo"));
    EXPECT_EQ(list[2][QStringLiteral("removed")].toInt(), 2);
    // Restoring what the file already is changes nothing.
    EXPECT_EQ(cli({QStringLiteral("history"), QStringLiteral("restore"), QStringLiteral("3")}).exitCode, 1);
    EXPECT_EQ(readAll(m_file), original);
}

// Exit code 2 stands for a malformed request: no number, a word, 0 or an unknown action. Exit code
// 1 is for a proper number that no version has, here 9.
TEST_F(QuoCliHistory, BadArgumentsChangeNothing)
{
    ASSERT_TRUE(writeAll(m_file, "a\n"));
    struct Case {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("history"), QStringLiteral("show")}, 2},
        {{QStringLiteral("history"), QStringLiteral("show"), QStringLiteral("x")}, 2},
        {{QStringLiteral("history"), QStringLiteral("restore"), QStringLiteral("0")}, 2},
        {{QStringLiteral("history"), QStringLiteral("forget"), QStringLiteral("1")}, 2},
        {{QStringLiteral("history"), QStringLiteral("restore"), QStringLiteral("9")}, 1},
        {{QStringLiteral("history"), QStringLiteral("show"), QStringLiteral("9")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        // Checked after every row, since all of them share the one file.
        EXPECT_EQ(readAll(m_file), QByteArray("a\n"));
    }
}

TEST_F(QuoCliHistory, DamagedStoreIsReportedOnceAndTheCommandStillWorks)
{
    ASSERT_TRUE(writeAll(m_file, "a\n"));
    // Run only to create the store that is damaged next.
    EXPECT_EQ(cli({QStringLiteral("history")}).exitCode, 0);
    const QStringList stores = QDir(historyFolder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files);
    ASSERT_EQ(stores.size(), 1);
    // Overwrites the whole store with text that lacks the SQLite file header, so it cannot be
    // opened as a database.
    ASSERT_TRUE(writeAll(QDir(historyFolder()).filePath(stores[0]), QByteArray(5000, '#')));

    const CliRun first = cli({QStringLiteral("add"), QStringLiteral("b")});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(readAll(m_file), QByteArray("a\nb\n"));
    EXPECT_TRUE(first.err.contains(QStringLiteral("new history"))) << first.err.toStdString();
    // The second command must be silent, as the first has already replaced the store.
    const CliRun second = cli({QStringLiteral("add"), QStringLiteral("c")});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, QString());
    // The damaged store is kept under another name, and only once.
    EXPECT_EQ(QDir(historyFolder()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).size(), 1);
    // The new store began with the file as read after the damage.
    const QList<QJsonObject> list = versions();
    // The file holding "a", then the two added tasks; the history from before the damage is not
    // carried over.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0][QStringLiteral("source")].toString(), QStringLiteral("outside"));
}

// SPDX-License-Identifier: MIT
// quo-cli run as a real process on input that is not what it writes itself: task lists that
// are not UTF-8, have other line endings, NUL bytes, a very long line or a million lines, an
// archive file that cannot be written or is a link, and a damaged settings file. Each run must
// end normally, say what went wrong on stderr, and leave the files as the cases state.

#include "QuoCliRunner.h"
#include "TaskListGenerator.h"
#include "TestSupport.h"

#include "core/document/QuoFileFingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

struct CliRun {
    bool normalExit = false;
    int exitCode = -1;
    QByteArray out;
    QString err;
};

class QuoCliReliability : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("todo.txt"));
    }
    CliRun cli(const QStringList &args, const QByteArray &input = QByteArray())
    {
        QuoTestSupport::CliOptions options;
        options.workingDirectory = m_dir.path();
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))}};
        options.unset = {QStringLiteral("TODO_FILE")};
        options.input = input;
        // Generous: only a guard against a hang, not a timing check.
        options.timeoutMs = 120000;
        const QuoTestSupport::CliResult r =
            QuoTestSupport::runCli(QStringList{QStringLiteral("--file"), m_file} + args, options);
        return {r.normalExit, r.exitCode, r.out, r.errText()};
    }
    QString conf() const { return m_dir.filePath(QStringLiteral("config/quo/quo.conf")); }
    QStringList damagedCopies() const
    {
        return QDir(m_dir.filePath(QStringLiteral("config/quo"))).entryList({QStringLiteral("quo.conf.damaged-*")}, QDir::Files);
    }

    QTemporaryDir m_dir;
    QString m_file;
};

TEST_F(QuoCliReliability, InvalidUtf8IsRefusedByEveryCommandAndTheFileIsNotTouched)
{
    const QByteArray bad("(A) caf\xE9\nx 2020-01-01 done\n");
    ASSERT_TRUE(writeAll(m_file, bad));
    const QuoFileFingerprint before = QuoFileFingerprint::statusOf(m_file);
    const QStringList commands[] = {{"ls"}, {"add", "new"}, {"do", "1"}, {"rm", "2"}, {"archive"}, {"paste"}};
    for (const QStringList &args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const QStringList launch{"-archiveFilePath", m_dir.filePath(QStringLiteral("done.txt"))};
        const CliRun r = cli(launch + args, "pasted\n");
        EXPECT_TRUE(r.normalExit);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.err.contains(QStringLiteral("not valid UTF-8 text at byte 8 (offset 7)"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(readAll(m_file), bad);
        EXPECT_EQ(QuoFileFingerprint::statusOf(m_file), before);
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("done.txt"))));
}

TEST_F(QuoCliReliability, CommandsThatChangeNoLineLeaveTheFileAloneAndOthersNormaliseIt)
{
    const QByteArray mixed("a\r\nb\nno final\rnewline");
    ASSERT_TRUE(writeAll(m_file, mixed));
    const QuoFileFingerprint before = QuoFileFingerprint::statusOf(m_file);
    for (const QStringList &args : {QStringList{"ls"}, QStringList{"depri", "1-3"}, QStringList{"undue", "2"},
                                    QStringList{"replace", "1", "zzz", "y"}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun r = cli(args);
        // ls reads only; the others have nothing to change and say so.
        EXPECT_EQ(r.exitCode, args.size() == 1 ? 0 : 1) << r.err.toStdString();
        EXPECT_EQ(readAll(m_file), mixed);
        EXPECT_EQ(QuoFileFingerprint::statusOf(m_file), before) << "the file was rewritten";
    }
    EXPECT_EQ(cli({"ls"}).out, QByteArray("1 a\n2 b\n3 no finalnewline\n"));
    const CliRun r = cli({"pri", "2", "A"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(m_file), QByteArray("a\r\n(A) b\r\nno finalnewline\r\n"));
}

TEST_F(QuoCliReliability, NulBytesAndATenMegabyteLineArePrintedAndKeptWhole)
{
    QByteArray big;
    while (big.size() < 10 * 1024 * 1024)
        big += "a long line +project @context with:tag ";
    const QByteArray nul("call\0mom", 8);
    ASSERT_TRUE(writeAll(m_file, nul + '\n' + big + '\n'));
    CliRun r = cli({"ls"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1 " + nul + "\n2 " + big + '\n');
    r = cli({"ls", "--json"});
    EXPECT_TRUE(r.out.contains("\"rawText\":\"call\\u0000mom\"")) << r.out.left(200).toStdString();
    r = cli({"append", "1", "+family"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(m_file), nul + " +family\n" + big + '\n');
    r = cli({"do", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(m_file), nul + " +family\nx " + QDate::currentDate().toString(Qt::ISODate).toUtf8() + ' ' + big + '\n');
}

TEST_F(QuoCliReliability, MillionLineFileIsListedAndEditedWithEveryLineKept)
{
    const QByteArray bytes = QuoTaskListGenerator::fileBytes(1000000);
    ASSERT_TRUE(writeAll(m_file, bytes));
    CliRun r = cli({"ls", "--sort", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count('\n'), 1000000);
    const QList<QByteArray> lines = bytes.first(bytes.size() - 1).split('\n');
    EXPECT_TRUE(r.out.startsWith("      1 " + lines.first() + '\n'));
    EXPECT_TRUE(r.out.endsWith("1000000 " + lines.last() + '\n'));
    r = cli({"add", "one more"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("1000001 one more\n"));
    EXPECT_EQ(readAll(m_file), bytes + "one more\n");
}

// The JSON listing goes out through one buffer written in blocks: every line of a listing
// many blocks long is one whole JSON object, in order, with the task's text as the file has it.
TEST_F(QuoCliReliability, JsonListingOfManyBlocksHasEveryTaskWhole)
{
    QByteArray bytes = QuoTaskListGenerator::fileBytes(40000, 11);
    bytes += "tab\there \x01 \"quoted\" back\\slash caf\xC3\xA9 \xF0\x9F\x98\x80 +p @c\n";
    ASSERT_TRUE(writeAll(m_file, bytes));
    const QList<QByteArray> lines = bytes.first(bytes.size() - 1).split('\n');
    for (const char *version : {"--json", "--json=v0"}) {
        SCOPED_TRACE(version);
        const CliRun r = cli({"ls", "--sort", "0", version});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QByteArray> objects = r.out.first(r.out.size() - 1).split('\n');
        ASSERT_EQ(objects.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QJsonParseError error;
            const QJsonDocument json = QJsonDocument::fromJson(objects.at(i), &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << objects.at(i).toStdString();
            ASSERT_EQ(json.object().value(QStringLiteral("rawText")).toString(), QString::fromUtf8(lines.at(i)));
        }
        EXPECT_TRUE(objects.last().contains(R"("rawText":"tab\there \u0001 \"quoted\" back\\slash café 😀 +p @c")"))
            << objects.last().toStdString();
    }
}

// Reading, arranging and writing run on as many threads as QUO_THREADS allows: the listings
// are the same bytes for one thread and for several, over more than one window of output.
TEST_F(QuoCliReliability, ListingsAreTheSameBytesForAnyThreadCount)
{
    ASSERT_TRUE(writeAll(m_file, QuoTaskListGenerator::fileBytes(150000, 13)));
    for (const QStringList &args : {QStringList{"ls", "--sort", "priority"}, QStringList{"lsp"},
                                    QStringList{"ls", "--json", "--sort", "due date"}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QByteArray one;
        for (const char *threads : {"1", "2", "5"}) {
            QuoTestSupport::CliOptions options;
            options.workingDirectory = m_dir.path();
            options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))},
                           {QStringLiteral("QUO_THREADS"), QString::fromLatin1(threads)}};
            options.timeoutMs = 120000;
            const QuoTestSupport::CliResult r = QuoTestSupport::runCli(QStringList{"--file", m_file} + args, options);
            ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
            ASSERT_GT(r.out.count('\n'), 10000);
            if (one.isEmpty())
                one = r.out;
            else
                EXPECT_TRUE(r.out == one) << threads << " threads";
        }
    }
}

// A listing that cannot be written whole (here a full disk) is no success: the reason on
// stderr, exit status 3.
TEST_F(QuoCliReliability, ListingThatCannotBeWrittenSaysSoAndFails)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    ASSERT_TRUE(writeAll(m_file, QuoTaskListGenerator::fileBytes(2000, 12)));
    for (const QString &command : {QStringLiteral("ls"), QStringLiteral("ls --json"), QStringLiteral("lsp"),
                                   QStringLiteral("lsa")}) {
        SCOPED_TRACE(command.toStdString());
        QuoTestSupport::CliOptions options;
        options.workingDirectory = m_dir.path();
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))}};
        options.program = QStringLiteral("/bin/sh");
        const QuoTestSupport::CliResult r = QuoTestSupport::runCli(
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --file todo.txt %1 > /dev/full").arg(command),
             QuoTestSupport::cliPath()},
            options);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(r.errText().contains(QStringLiteral("cannot write the output: No space left on device")))
            << r.errText().toStdString();
    }
}

TEST_F(QuoCliReliability, ArchiveThatCannotBeWrittenKeepsTheTasksAndALinkStaysALink)
{
    const QByteArray list("x 2020-01-01 done\nopen\n");
    ASSERT_TRUE(writeAll(m_file, list));
    CliRun r = cli({"-archiveFilePath", m_dir.filePath(QStringLiteral("gone/done.txt")), "archive"});
    EXPECT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("does not exist"))) << r.err.toStdString();
    EXPECT_EQ(readAll(m_file), list);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("gone"))));

    ASSERT_TRUE(writeAll(m_dir.filePath(QStringLiteral("target.txt")), "x 2019-01-01 old"));
    ASSERT_TRUE(QFile::link(QStringLiteral("target.txt"), m_dir.filePath(QStringLiteral("done.txt"))));
    r = cli({"-archiveFilePath", m_dir.filePath(QStringLiteral("done.txt")), "archive"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(m_file), QByteArray("open\n"));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("done.txt"))).isSymLink());
    EXPECT_EQ(readAll(m_dir.filePath(QStringLiteral("target.txt"))), QByteArray("x 2019-01-01 old\nx 2020-01-01 done\n"));
}

TEST_F(QuoCliReliability, DamagedSettingsStartWithDefaultsSaySoOnceAndKeepACopy)
{
    ASSERT_TRUE(writeAll(m_file, "(A) task\nsecret h:1\n"));
    struct Case {
        const char *name;
        QByteArray conf;
        bool fileDamaged;        // the whole file is damaged: a copy is kept, every run says so
        const char *warning;     // what stderr says, once per run
        int readsKey;            // otherwise: the run below that reads the broken key
    };
    const Case cases[] = {
        {"empty", QByteArray(), true, "is damaged", -1},
        {"zero-filled", QByteArray(8192, '\0'), true, "is damaged", -1},
        {"garbage", QByteArray("\xff\xfe\x01\x02 no settings \x80\x81\n[[[\n=\n"), true, "is damaged", -1},
        {"unterminated quotes", QByteArray("[General]\nshowStatusBar=\"unterminated\ntaskListSortType=\\\"\\\\\n"), true,
         "is damaged", -1},
        {"one 3 MB line", QByteArray(3 * 1024 * 1024, 'a'), true, "is damaged", -1},
        {"colour that does not decode", QByteArray("[General]\ndueTodayColor=\"#12345\"\n"), false, "\"dueTodayColor\"", 0},
        {"predicate that does not decode", QByteArray("[General]\nfilterPredicate2=\"rawText CONTAINS\"\n"), false,
         "\"filterPredicate2\"", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively();
        QDir().mkpath(m_dir.filePath(QStringLiteral("config/quo")));
        ASSERT_TRUE(writeAll(conf(), c.conf));

        const QStringList runs[] = {{"config", "dueTodayColor"}, {"preset", "2"}, {"ls", "--preset", "2"},
                                    {"status", "--preset", "2"}};
        // The default preset shows no task (its condition is "contains the empty text").
        const QByteArray expected[] = {"#ff0000\n", "AND (rawText CONTAINS \"\")\n", "", "Filter #: 2 | "};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(runs[i].join(u' ').toStdString());
            const CliRun r = cli(runs[i]);
            EXPECT_TRUE(r.normalExit);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            if (i < 3) {
                EXPECT_EQ(r.out, expected[i]);
            } else {
                EXPECT_TRUE(r.out.startsWith(expected[i])) << r.out.toStdString();
            }
            const qsizetype said = r.err.count(QString::fromLatin1(c.warning));
            if (c.fileDamaged || c.readsKey == i) {
                EXPECT_EQ(said, 1) << r.err.toStdString();
            } else {
                EXPECT_LE(said, 1) << r.err.toStdString();
            }
        }
        if (c.fileDamaged) {
            const QStringList copies = damagedCopies();
            ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
            EXPECT_EQ(readAll(m_dir.filePath(QStringLiteral("config/quo/") + copies[0])), c.conf);
        } else {
            EXPECT_TRUE(damagedCopies().isEmpty());
            EXPECT_EQ(readAll(conf()), c.conf);   // reading a setting never rewrites the file
        }
        // A change of a setting writes a sound file: the next run reads it without complaint.
        CliRun r = cli({"config", "taskListSortType", "4"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = cli({"config", "taskListSortType"});
        EXPECT_EQ(r.out, QByteArray("4\n"));
        if (c.fileDamaged) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
        EXPECT_EQ(readAll(m_file), QByteArray("(A) task\nsecret h:1\n"));
    }
}

TEST_F(QuoCliReliability, SettingsPathThatIsAFolderReadsDefaultsAndRefusesToSaveWithAReason)
{
    ASSERT_TRUE(writeAll(m_file, "(A) task\n"));
    ASSERT_TRUE(QDir().mkpath(conf()));
    CliRun r = cli({"config", "showStatusBar"});
    EXPECT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QByteArray("true\n"));
    EXPECT_EQ(r.err.count(QStringLiteral("cannot read the settings file")), 1) << r.err.toStdString();
    r = cli({"config", "taskListSortType", "3"});
    EXPECT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("could not save the settings"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(conf()).isDir());
    r = cli({"add", "more"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(m_file), QByteArray("(A) task\nmore\n"));
}

TEST_F(QuoCliReliability, EveryRunOnTheSameDamagedFileNamesTheOneCopy)
{
    ASSERT_TRUE(writeAll(m_file, "task\n"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("config/quo")));
    ASSERT_TRUE(writeAll(conf(), QByteArray(64, '\0')));
    const CliRun first = cli({"ls"});
    QStringList copies = damagedCopies();
    ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString();
    EXPECT_TRUE(first.err.contains(copies[0])) << first.err.toStdString();
    // Copies are named by the second: the copy is given a name no later run can make, as if it
    // had been made long ago, so the next run finds it by its bytes or makes a second one.
    const QDir config(m_dir.filePath(QStringLiteral("config/quo")));
    const QString earlier = QStringLiteral("quo.conf.damaged-20000101-000000");
    ASSERT_TRUE(QFile::rename(config.filePath(copies[0]), config.filePath(earlier)));
    const CliRun second = cli({"ls"});
    copies = damagedCopies();
    ASSERT_EQ(copies, QStringList{earlier});
    EXPECT_TRUE(second.err.contains(earlier)) << second.err.toStdString();
    EXPECT_EQ(second.out, QByteArray("1 task\n"));
}

} // namespace

// SPDX-License-Identifier: MIT
// quo-cli's list views and settings commands, run as the real binary with its own settings folder.

#include "QuoCliRunner.h"
#include "TaskListGenerator.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/listviews/QuoTaskFiltering.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

class CliListViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QuoTestSupport::writeAll(m_dir.filePath(QStringLiteral("todo.txt")),
                                             "z plain\n"
                                             "(B) call mom +family due:2020-01-02\n"
                                             "(A) pay rent due:2020-01-05\n"
                                             "secret h:1\n"
                                             "later t:2999-01-01\n"
                                             "x 2020-01-01 done +family\n"));
    }

    CliRun run(const QStringList &args)
    {
        QuoTestSupport::CliOptions options;
        options.workingDirectory = m_dir.path();
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))}};
        options.unset = {QStringLiteral("TODO_FILE")};
        options.timeoutMs = 30000;
        const QuoTestSupport::CliResult r = QuoTestSupport::runCli(args, options);
        return {r.exitCode, r.outText(), r.errText()};
    }
    QString conf() const { return m_dir.filePath(QStringLiteral("config/quo/quo.conf")); }

    QTemporaryDir m_dir;
};

TEST_F(CliListViewsTest, LsShowsWhatAWindowShows)
{
    const struct {
        QStringList args;
        const char *out;
    } cases[] = {
        // Default: the stored sort type (priority on a fresh installation), preset 0.
        {{"ls"}, "3 (A) pay rent due:2020-01-05\n2 (B) call mom +family due:2020-01-02\n1 z plain\n4 secret h:1\n"
                 "5 later t:2999-01-01\n6 x 2020-01-01 done +family\n"},
        {{"ls", "--sort", "file", "--search", "FAMILY"}, "2 (B) call mom +family due:2020-01-02\n6 x 2020-01-01 done +family\n"},
        {{"ls", "--sort", "Due Date", "--search", "due:"}, "2 (B) call mom +family due:2020-01-02\n3 (A) pay rent due:2020-01-05\n"},
        {{"ls", "--sort", "8", "--search", "a e"},
         "3 (A) pay rent due:2020-01-05\n2 (B) call mom +family due:2020-01-02\n5 later t:2999-01-01\n"
         "6 x 2020-01-01 done +family\n"},
        {{"-hideFutureTasks", "1", "-hideHiddenTasks", "true", "ls", "--sort", "0"},
         "1 z plain\n2 (B) call mom +family due:2020-01-02\n3 (A) pay rent due:2020-01-05\n6 x 2020-01-01 done +family\n"},
        {{"ls", "--preset", "4"}, ""},   // a preset at its default shows nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.out);
    }
    // Listing writes no setting.
    EXPECT_FALSE(QFile::exists(conf()));

    for (const QStringList &bad : {QStringList{"ls", "--sort", "size"}, QStringList{"ls", "--preset", "10"},
                                   QStringList{"ls", "--search"}}) {
        SCOPED_TRACE(bad.join(u' ').toStdString());
        const CliRun r = run(bad);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("quo-cli: ls: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QStringLiteral("\nTry 'quo-cli --help'.\n"))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 2) << r.err.toStdString();   // one line and the hint
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(CliListViewsTest, LsListsInTheOrderOfTheDocumentsListView)
{
    // A generated list with ties (repeated lines), blank lines and a CR inside a line, listed
    // by every sort type with and without a search, against the order the document's list
    // view (what a window shows) arranges in this process.
    QByteArray bytes = QuoTaskListGenerator::fileBytes(3000, 7);
    bytes += "(B) same line\n\n(B) same line\nx 2020-01-01 same line\n\n(A) cr\rinside +p @c\n";
    bytes += QuoTaskListGenerator::fileBytes(200, 7);
    const QString path = m_dir.filePath(QStringLiteral("big.txt"));
    ASSERT_TRUE(QuoTestSupport::writeAll(path, bytes));
    QuoDocument document(QuoUserDefaults::standard());
    ASSERT_TRUE(document.readFromData(bytes));

    for (const QString &search : {QString(), QStringLiteral("e"), QStringLiteral("+")}) {
        for (int sortType = 0; sortType <= 8; ++sortType) {
            SCOPED_TRACE(QStringLiteral("sort %1, search \"%2\"").arg(sortType).arg(search).toStdString());
            document.arrayController()->setFilterPredicateAndSortType(QuoTaskFiltering::searchPredicate(search),
                                                                      QuoSortType(sortType));
            const QList<QuoTaskPtr> shown = document.arrayController()->arrangedObjects();
            ASSERT_FALSE(shown.isEmpty());
            quint64 largest = 0;
            for (const QuoTaskPtr &t : shown)
                largest = std::max(largest, t->taskId() + 1);
            const int width = int(QString::number(largest).size());
            QString expected;
            for (const QuoTaskPtr &t : shown)
                expected += QStringLiteral("%1 %2\n").arg(t->taskId() + 1, width).arg(t->rawText());

            QStringList args{QStringLiteral("--file"), path, QStringLiteral("ls"), QStringLiteral("--sort"),
                             QString::number(sortType)};
            if (!search.isEmpty())
                args << QStringLiteral("--search") << search;
            const CliRun r = run(args);
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, expected);
        }
    }
}

TEST_F(CliListViewsTest, PresetsAreStoredParsedAndReset)
{
    CliRun r = run({"preset", "3"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("AND (rawText CONTAINS \"\")\n"));
    r = run({"preset", "3", "rawText contains[cd] 'MOM' or completed == 1"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("rawText CONTAINS[cd] \"MOM\" OR completed == 1\n"));
    r = run({"ls", "--preset", "3", "--sort", "0"});
    EXPECT_EQ(r.out, QStringLiteral("2 (B) call mom +family due:2020-01-02\n6 x 2020-01-01 done +family\n"));

    const QByteArray before = QuoTestSupport::readAll(conf());
    r = run({"preset", "3", "dueState == "});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("at character 13"))) << r.err.toStdString();
    EXPECT_EQ(QuoTestSupport::readAll(conf()), before);   // nothing changed

    for (const QStringList &bad : {QStringList{"preset"}, QStringList{"preset", "0"}, QStringList{"preset", "10"},
                                   QStringList{"preset", "x"}}) {
        SCOPED_TRACE(bad.join(u' ').toStdString());
        EXPECT_EQ(run(bad).code, 2);
    }
    EXPECT_EQ(run({"preset", "--reset"}).code, 0);
    EXPECT_EQ(run({"preset", "3"}).out, QStringLiteral("AND (rawText CONTAINS \"\")\n"));
}

TEST_F(CliListViewsTest, StatusAndConfig)
{
    CliRun r = run({"status"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("Filter #: 0 | Sort: Priority | Tasks: 6 of 6 | Incomplete: 5 | Due Today: 0 | "
                                    "Overdue: 2 | Hide Future Tasks: No\n"));
    r = run({"-hideFutureTasks", "1", "status", "--search", "a", "--sort", "duedate", "--format",
             "{shown tasks}/{All Tasks} {Sort Name} {Selected} {Hide Future Tasks} {Nope}"});
    EXPECT_EQ(r.out, QStringLiteral("4/6 Due Date 0 Yes {Nope}\n"));

    EXPECT_EQ(run({"config", "showStatusBar"}).out, QStringLiteral("true\n"));
    EXPECT_EQ(run({"config", "showStatusBar", "off"}).code, 0);
    EXPECT_EQ(run({"config", "showStatusBar"}).out, QStringLiteral("false\n"));
    EXPECT_EQ(run({"config", "taskListSortType", "8"}).code, 0);
    EXPECT_EQ(run({"ls"}).out.section(u'\n', 0, 0), QStringLiteral("3 (A) pay rent due:2020-01-05"));
    EXPECT_EQ(run({"config", "statusBarFormat", "{All Tasks} tasks"}).code, 0);
    EXPECT_EQ(run({"status"}).out, QStringLiteral("6 tasks\n"));
    EXPECT_EQ(run({"config", "dueTodayColor", "#00FF00"}).code, 0);
    EXPECT_EQ(run({"config", "dueTodayColor"}).out, QStringLiteral("#00ff00\n"));
    EXPECT_EQ(run({"preset", "2", "isHidden == 1"}).code, 0);

    const QByteArray before = QuoTestSupport::readAll(conf());
    for (const QStringList &bad : {QStringList{"config", "noSuchKey"}, QStringList{"config", "levelsOfUndo", "many"},
                                   QStringList{"config", "hideFutureTasks", "maybe"},
                                   QStringList{"config", "tagColor", "blue"},
                                   QStringList{"config", "filterPredicate1", "rawText =="}}) {
        SCOPED_TRACE(bad.join(u' ').toStdString());
        r = run(bad);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("quo-cli: "))) << r.err.toStdString();
    }
    EXPECT_EQ(QuoTestSupport::readAll(conf()), before);

    EXPECT_EQ(run({"config", "--reset"}).code, 0);
    EXPECT_EQ(run({"config", "showStatusBar"}).out, QStringLiteral("true\n"));
    EXPECT_EQ(run({"config", "taskListSortType"}).out, QStringLiteral("1\n"));
    EXPECT_EQ(run({"config", "dueTodayColor"}).out, QStringLiteral("#ff0000\n"));
    EXPECT_EQ(run({"preset", "2"}).out, QStringLiteral("isHidden == 1\n"));   // presets survive the reset
}

TEST_F(CliListViewsTest, DamagedSettingsFileFallsBackToDefaultsAndSaysSo)
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("config/quo")));
    ASSERT_TRUE(QuoTestSupport::writeAll(conf(), QByteArray(512, '\0')));
    const CliRun r = run({"ls", "--sort", "0", "--search", "plain"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("1 z plain\n"));
    EXPECT_EQ(r.err.count(QStringLiteral("is damaged")), 1) << r.err.toStdString();
    const QStringList copies =
        QDir(m_dir.filePath(QStringLiteral("config/quo"))).entryList({QStringLiteral("quo.conf.damaged-*")});
    EXPECT_EQ(copies.size(), 1);
}

} // namespace

// A stored filter whose regular expression never finishes (an empty loop) lists nothing and
// says why once, instead of hanging every command that applies it.
TEST_F(CliListViewsTest, ARunawayPatternInAPresetListsNothingWithOneWarning)
{
    CliRun r = run({"preset", "1", "rawText MATCHES '^*?' OR rawText CONTAINS 'mom'"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = run({"ls", "--preset", "1", "--sort", "0"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2 (B) call mom +family due:2020-01-02\n"));
    EXPECT_EQ(r.err.count(QStringLiteral("takes too long to match")), 1) << r.err.toStdString();
}

// SPDX-License-Identifier: MIT
// quo-cli stats: the statistics window's numbers as text and as JSON, the archive it reads,
// the day the weeks are counted to, and its usage errors.

#include "QuoCliRunner.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuoTestSupport::writeAll;

namespace {

using CliRun = QuoTestSupport::CliTextRun;

// The dates sit in the week of Monday 2026-12-14, so a run with --today 2026-12-20, its Sunday,
// finds the first task one day overdue and the second due that day. The tidy task has neither
// priority nor creation date. The h:1 task is left out of the open tasks and of the +home count,
// yet it still adds to the tasks without a creation date.
const QByteArray kList = "(A) 2026-12-14 call mom +family @phone due:2026-12-19\n"
                         "(B) plan +home @computer due:2026-12-20\n"
                         "+home @phone tidy\n"
                         "x 2026-12-16 2026-12-14 done +home\n"
                         "placeholder +home h:1\n";
// The completions on 2026-12-15 and 2026-12-08 fall in two different Monday weeks, and the
// creation date 2026-12-01 in a third, the week of 2026-11-30. The second task has no creation
// date.
const QByteArray kArchive = "x 2026-12-15 2026-12-01 archived +home\nx 2026-12-08 older\n";

// GoogleTest builds a new fixture for each test, so both files start fresh and a test may delete
// or add files in m_dir. run() starts the process and returns its text; json() goes through run()
// and parses the output.
class QuoCliStats : public ::testing::Test {
protected:
    // A failed ASSERT here keeps GoogleTest from running the test body, so no test counts tasks in
    // a half-made folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(writeAll(m_dir.filePath("todo.txt"), kList));
        ASSERT_TRUE(writeAll(m_dir.filePath("done.txt"), kArchive));
    }

    CliRun run(const QStringList &args, const QString &locale = QStringLiteral("C.UTF-8"))
    {
        QuoTestSupport::CliOptions options;
        options.workingDirectory = m_dir.path();
        // Settings are looked for inside the temporary folder, so the user's own cannot change the
        // numbers. LC_ALL outranks LANG and the other LC_ variables; LANGUAGE is emptied because
        // its list of preferred languages could otherwise choose the translation.
        options.set = {{QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config"))},
                       {QStringLiteral("LC_ALL"), locale},
                       {QStringLiteral("LANGUAGE"), QString()}};
        // With these gone, the list and the archive come from the working directory, where SetUp()
        // put them, unless a test passes --file or --archive.
        options.unset = {QStringLiteral("TODO_FILE"), QStringLiteral("DONE_FILE"), QStringLiteral("TODO_DIR")};
        return QuoTestSupport::runCliText(args, options);
    }
    // Uses EXPECT because a failed ASSERT returns without a value, which does not compile in a
    // function that returns QJsonObject. If the parse fails, the caller goes on with an empty
    // object.
    QJsonObject json(const QStringList &args, const QString &locale = QStringLiteral("C.UTF-8"))
    {
        const CliRun r = run(args, locale);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.endsWith(u'\n'));
        EXPECT_EQ(r.out.count(u'\n'), 1) << "one JSON object on one line";
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document.object();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(QuoCliStats, PrintsTheNumbersAsText)
{
    const CliRun r = run({"stats", "--today", "2026-12-20"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    QString weeks;
    // The 26 weeks run from 2026-06-22 to 2026-12-14. The first 23, up to 2026-11-23 (22 times 7
    // is 154 days on), hold no date from either file, so their rows are generated; the last three
    // are written out below.
    for (int w = 0; w < 23; ++w)
        weeks += QDate(2026, 6, 22).addDays(7 * w).toString(Qt::ISODate) + "          0        0\n";
    // Week of 2026-12-14: completions on the 15th (archive) and the 16th (list) make 2, and two
    // list tasks created on the 14th make 2. The 4 without a creation date are plan, tidy,
    // placeholder and older, so 3 created plus 4 accounts for the seven tasks in both files.
    const QString expected = "Statistics of todo.txt on 2026-12-20 (weeks start on Monday)\n"
                             "\n"
                             "week of     completed  created\n"
                             + weeks
                             + "2026-11-30          0        1\n"
                               "2026-12-07          1        0\n"
                               "2026-12-14          2        2\n"
                               "26 weeks            3        3\n"
                               "tasks without creation date, not counted as created: 4\n"
                               "\n"
                               "  3 open tasks\n"
                               "  1 overdue\n"
                               "  1 due today\n"
                               "\n"
                               "open tasks by project (2 of 2):\n"
                               "  2 +home\n"
                               "  1 +family\n"
                               "\n"
                               "open tasks by context (2 of 2):\n"
                               "  2 @phone\n"
                               "  1 @computer\n"
                               "\n"
                               "open tasks by priority:\n"
                               "  1 (A)\n"
                               "  1 (B)\n"
                               "  1 (no priority)\n";
    EXPECT_EQ(r.out.toStdString(), expected.toStdString());
}

TEST_F(QuoCliStats, JsonHoldsTheSameNumbers)
{
    const QJsonObject o = json({"stats", "--json", "--today", "2026-12-20"});
    EXPECT_EQ(o["today"].toString(), "2026-12-20");
    EXPECT_EQ(o["firstDayOfWeek"].toString(), "monday");
    const QJsonArray weeks = o["weeks"].toArray();
    // The test stops here on a wrong size, because indexes 0, 24 and 25 mean the oldest, the
    // previous and the current week only in a list of 26.
    ASSERT_EQ(weeks.size(), 26);
    EXPECT_EQ(weeks[0].toObject()["weekStart"].toString(), "2026-06-22");
    // Whole objects are compared, so an additional key would fail too. The outer parentheses keep
    // the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(weeks[25].toObject(), (QJsonObject{{"weekStart", "2026-12-14"}, {"completed", 2}, {"created", 2}}));
    EXPECT_EQ(weeks[24].toObject(), (QJsonObject{{"weekStart", "2026-12-07"}, {"completed", 1}, {"created", 0}}));
    EXPECT_EQ(o["completedInWeeks"].toInt(), 3);
    EXPECT_EQ(o["createdInWeeks"].toInt(), 3);
    EXPECT_EQ(o["withoutCreationDate"].toInt(), 4);
    EXPECT_EQ(o["openTasks"].toInt(), 3);
    EXPECT_EQ(o["overdue"].toInt(), 1);
    EXPECT_EQ(o["dueToday"].toInt(), 1);
    // Array order counts in this comparison: +home comes first with the larger count, although
    // +family is first by name.
    EXPECT_EQ(o["projects"].toArray(), (QJsonArray{QJsonObject{{"name", "+home"}, {"count", 2}},
                                                   QJsonObject{{"name", "+family"}, {"count", 1}}}));
    EXPECT_EQ(o["projectCount"].toInt(), 2);
    EXPECT_EQ(o["openWithoutProject"].toInt(), 0);
    EXPECT_EQ(o["contexts"].toArray().size(), 2);
    // The group without a priority comes last and carries a JSON null, where the text form prints
    // (no priority).
    EXPECT_EQ(o["priorities"].toArray(), (QJsonArray{QJsonObject{{"priority", "A"}, {"count", 1}},
                                                     QJsonObject{{"priority", "B"}, {"count", 1}},
                                                     QJsonObject{{"priority", QJsonValue()}, {"count", 1}}}));
    const QJsonObject archive = o["archive"].toObject();
    EXPECT_EQ(archive["path"].toString(), m_dir.filePath("done.txt"));
    EXPECT_TRUE(archive["read"].toBool());
    EXPECT_EQ(archive["tasks"].toInt(), 2);
    // The key has to be present with a null value: a missing key would give an undefined value,
    // for which isNull() is false.
    EXPECT_TRUE(archive["note"].isNull());
}

// The weeks follow the locale's first day of the week and the day given (a date word too).
TEST_F(QuoCliStats, WeeksStartOnTheLocalesFirstDay)
{
    // 2026-12-20 is a Sunday, so here it opens a new week instead of closing the one begun on the
    // 14th. Index 24 is then 2026-12-13 to 2026-12-19, with the completions of the 15th and 16th.
    const QJsonObject us = json({"stats", "--json", "--today", "2026-12-20"}, "en_US.UTF-8");
    EXPECT_EQ(us["firstDayOfWeek"].toString(), "sunday");
    EXPECT_EQ(us["weeks"].toArray()[25].toObject()["weekStart"].toString(), "2026-12-20");
    // The Sunday week holds nothing yet; the week before holds Monday to Saturday.
    EXPECT_EQ(us["weeks"].toArray()[25].toObject()["completed"].toInt(), 0);
    EXPECT_EQ(us["weeks"].toArray()[24].toObject()["completed"].toInt(), 2);

    // 2027-01-04 is a Monday, so the last week starts on the day given. Both due dates, 2026-12-19
    // and 2026-12-20, are now past, which raises overdue from 1 to 2.
    const QJsonObject later = json({"stats", "--json", "--today", "2027-01-04"});
    EXPECT_EQ(later["weeks"].toArray()[25].toObject()["weekStart"].toString(), "2027-01-04");
    EXPECT_EQ(later["overdue"].toInt(), 2);
}

TEST_F(QuoCliStats, AMissingOrDamagedArchiveCountsTheListAloneWithANote)
{
    ASSERT_TRUE(QFile::remove(m_dir.filePath("done.txt")));
    CliRun r = run({"stats", "--today", "2026-12-20"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "quo-cli: There is no archive " + m_dir.filePath("done.txt")
                         + " yet: completed tasks are counted from the task list alone.\n");
    // Without the archive this week keeps just the completion of 2026-12-16; both creation dates
    // come from the list, so created stays 2.
    EXPECT_TRUE(r.out.contains("2026-12-14          1        2\n")) << r.out.toStdString();

    // In UTF-8 the byte E9 opens a three-byte sequence, which the newline after it breaks off, so
    // the file cannot be decoded.
    ASSERT_TRUE(writeAll(m_dir.filePath("other.txt"), "x 2026-12-15 caf\xe9\n"));
    const QJsonObject o = json({"stats", "--json", "--today", "2026-12-20", "--archive", "other.txt"});
    EXPECT_FALSE(o["archive"].toObject()["read"].toBool());
    // In JSON the note sits in the archive object, without the "quo-cli: " prefix of the text
    // form, and names the relative other.txt by its full path.
    EXPECT_EQ(o["archive"].toObject()["note"].toString(),
              "The archive " + m_dir.filePath("other.txt")
                  + " could not be read (it is not UTF-8 text): completed tasks are counted from the task list alone.");
    EXPECT_EQ(o["completedInWeeks"].toInt(), 1);
}

TEST_F(QuoCliStats, UsageAndFileErrors)
{
    // Exit code 2 stands for a refused command line, 3 for a file that cannot be read. The err
    // text is compared as a prefix, so what follows it, such as the reason for missing.txt, may
    // vary.
    struct Case {
        QStringList args;
        int exitCode;
        const char *err;
    } cases[] = {
        {{"stats", "extra"}, 2, "quo-cli: stats takes no arguments\n"},
        {{"stats", "--today", "someday"}, 2, "quo-cli: stats: --today someday: not a date"},
        {{"stats", "--json=v0"}, 2, "quo-cli: stats: --json=v0: its JSON has version v1 only\n"},
        {{"stats", "--sort", "1"}, 2, "quo-cli: stats: Unknown option 'sort'."},
        {{"--file", "missing.txt", "stats"}, 3, "quo-cli: missing.txt: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(QuoCliStats, SpeaksGerman)
{
    // This locale changes the wording while the dates stay in ISO form. Its week also starts on
    // Monday, so the counts equal those of the English text.
    const CliRun r = run({"stats", "--today", "2026-12-20"}, "de_DE.UTF-8");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Statistik von todo.txt am 2026-12-20 (Wochen beginnen am Montag)\n\n"
                                 "Woche ab    erledigt  erstellt\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\n  3 offene Aufgaben\n  1 überfällig\n  1 heute fällig\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("  1 (keine Priorität)\n")) << r.out.toStdString();
}

// SPDX-License-Identifier: MIT
// The history of versions: line changes and their round trip, the store (recording, giving
// versions back, thinning, its size limit), damaged stores, and the document's use of it.

#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoUndoManager.h"
#include "core/history/QuoHistory.h"
#include "core/history/QuoHistoryStore.h"
#include "core/history/QuoLineDiff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

// Checks that versions of a text file come back byte for byte, from single line changes up to the
// document that records them. The line-change tests work on plain bytes; the store tests use a
// fixture that points XDG_DATA_HOME into a temporary folder and gives the store a clock the test
// moves; the document tests build on that fixture and switch recording on. Several store tests
// keep their own copy of what they recorded, by position or version number, and compare the store
// with it. The data home must be set before a store path is asked for, because the path depends on
// it.
QByteArray numberedLines(int count, const QByteArray &prefix = "task ")
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += prefix + QByteArray::number(i) + " +home @phone due:2026-12-24\n";
    return bytes;
}

// Runs with its own data home, so that stores never land in the user's folder.
class QuoHistoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Read before the variable is overwritten, so that TearDown() can put the old value back.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        m_file = m_dir.filePath(QStringLiteral("todo.txt"));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedDataHome); }

    // A clock the test moves.
    QuoHistoryStore::Clock clock()
    {
        // Reads m_now at each call, so a store made earlier sees every later move of the clock. It
        // captures the fixture, which therefore has to outlive the store.
        return [this] { return m_now; };
    }

    QTemporaryDir m_dir;
    QByteArray m_savedDataHome;
    QString m_file;
    // A fixed moment in UTC, so that the day and week sums below do not depend on the machine's
    // time zone or on daylight saving.
    QDateTime m_now = QDateTime(QDate(2026, 12, 20), QTime(12, 0), QTimeZone::utc());
};

} // namespace

// ----- Line changes ---------------------------------------------------------------------------

TEST(QuoLineDiff, ChangesGiveTheNewBytesBackWithTheirLineCounts)
{
    const QByteArray big = numberedLines(2000);
    QByteArray bigChanged = big;
    // The space after the number keeps the match to the one line numbered 1000, which is why the
    // last case expects one line added and one removed.
    bigChanged.replace("task 1000 ", "x 2026-12-20 task 1000 ");
    struct Case {
        const char *name;
        QByteArray before;
        QByteArray after;
        // The expected counts take the line ending as part of the line. From "a\nb" to "a\nb\n"
        // the last line changes, so 1 added and 1 removed; from CR LF to LF both lines change, so
        // 2 and 2.
        qsizetype added;
        qsizetype removed;
    } cases[] = {
        {"same", "a\nb\n", "a\nb\n", 0, 0},
        {"from nothing", "", "a\nb\n", 2, 0},
        {"to nothing", "a\nb\n", "", 0, 2},
        {"appended", "a\nb\n", "a\nb\nc\n", 1, 0},
        {"inserted first", "a\nb\n", "z\na\nb\n", 1, 0},
        {"removed middle", "a\nb\nc\n", "a\nc\n", 0, 1},
        {"one line changed", "a\nb\nc\n", "a\nB\nc\n", 1, 1},
        {"last line without line feed gets one", "a\nb", "a\nb\n", 1, 1},
        {"last line loses its line feed", "a\nb\n", "a\nb", 1, 1},
        {"CR LF to LF", "a\r\nb\r\n", "a\nb\n", 2, 2},
        {"byte-order mark added", "a\nb\n", "\xEF\xBB\xBF" "a\nb\n", 1, 1},
        {"repeated lines", "a\na\na\n", "a\na\n", 0, 1},
        {"moved line", "a\nb\nc\nd\n", "b\nc\nd\na\n", 1, 1},
        {"change only at the end, no final line feed", "a\nbx", "a\nby", 1, 1},
        {"one change in 2000 lines", big, bigChanged, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QuoLineDiff::Change> changes = QuoLineDiff::diff(c.before, c.after);
        EXPECT_EQ(QuoLineDiff::apply(c.before, changes), c.after);
        // A chain of one list has to give the same bytes as applying that list directly.
        EXPECT_EQ(QuoLineDiff::applyChain(c.before, {changes}), c.after);
        EXPECT_EQ(QuoLineDiff::countsOf(changes).added, c.added);
        EXPECT_EQ(QuoLineDiff::countsOf(changes).removed, c.removed);
        EXPECT_EQ(QuoLineDiff::deserialize(QuoLineDiff::serialize(changes)), changes);
    }
}

TEST(QuoLineDiff, AChainOfChangesGivesTheLastVersion)
{
    // Random edits (insert, remove, replace, a last line without line feed) one after another.
    QRandomGenerator random(11);
    QList<QByteArray> lines;
    for (int i = 0; i < 50; ++i)
        lines << "line " + QByteArray::number(i) + '\n';
    const QByteArray first = lines.join();
    QByteArray before = first;
    QList<QList<QuoLineDiff::Change>> chain;
    for (int step = 0; step < 300; ++step) {
        // The upper bound is exclusive, so the added 1 lets the position equal the list's size. An
        // insert there appends, while a removal or replacement does nothing and leaves a step
        // without an edit. It also keeps the bound above 0 when the list is empty.
        const qsizetype at = qsizetype(random.bounded(int(lines.size()) + 1));
        switch (random.bounded(3)) {
        case 0:
            lines.insert(at, "new " + QByteArray::number(step) + '\n');
            break;
        case 1:
            if (at < lines.size())
                lines.removeAt(at);
            break;
        default:
            // Every seventh step number gives the line CR LF, so the chain also meets mixed line
            // endings.
            if (at < lines.size())
                lines[at] = "changed " + QByteArray::number(step) + (step % 7 ? "\n" : "\r\n");
        }
        QByteArray after = lines.join();
        // True at steps 49, 99 and so on up to 299. Only the joined copy is shortened, not the
        // list, so the line feed is back in the next step and that change has to be found too.
        if (step % 50 == 49)
            after.chop(1);   // now and then no final line feed
        chain.append(QuoLineDiff::diff(before, after));
        // The whole chain is applied again from the first version at each step, so a failure names
        // the step that brought it in. The test stops there, as the following steps would carry
        // the same error.
        ASSERT_EQ(QuoLineDiff::applyChain(first, chain), after) << step;
        before = after;
    }
    QuoLineDiff::Change beyond;
    // The smallest offset that lies outside the text: the chain must be refused, not moved back to
    // the end.
    beyond.offset = first.size() + 1;
    EXPECT_FALSE(QuoLineDiff::applyChain(first, {{beyond}}));
}

TEST(QuoLineDiff, ManyDifferencesBecomeOneExactChange)
{
    const QByteArray before = numberedLines(300, "a ");
    QByteArray after;
    // Odd lines stay as they were and even lines get another prefix, so 150 of the 300 lines
    // differ, each between two equal ones.
    for (int i = 1; i <= 300; ++i)
        after += (i % 2 ? "a " : "b ") + QByteArray::number(i) + " +home @phone due:2026-12-24\n";
    // With a limit of 10 against 150 separate differences, the search gives way to a single
    // change. It may be larger than needed but must still give the exact bytes, which the next
    // check proves; without the limit, the 150 lines are counted one by one.
    const QList<QuoLineDiff::Change> limited = QuoLineDiff::diff(before, after, 10);
    ASSERT_EQ(limited.size(), 1);
    EXPECT_EQ(QuoLineDiff::apply(before, limited), after);
    EXPECT_EQ(QuoLineDiff::countsOf(QuoLineDiff::diff(before, after)).added, 150);
}

TEST(QuoLineDiff, BrokenChangesAreRefused)
{
    EXPECT_FALSE(QuoLineDiff::deserialize("garbage"));
    // Empty bytes do not stand for an empty list of changes; they are refused like garbage.
    EXPECT_FALSE(QuoLineDiff::deserialize(QByteArray()));
    QuoLineDiff::Change beyond;
    // The text has 6 bytes, so both the start and the 5 bytes to remove lie beyond its end.
    beyond.offset = 10;
    beyond.removedLength = 5;
    EXPECT_FALSE(QuoLineDiff::apply("short\n", {beyond}));
}

TEST(QuoLineDiff, RowsShowChangesWithContextAndGaps)
{
    const QByteArray before = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
    const QByteArray after = "1\n2\n3\n4\n5\n6\n7\n8\nnine\n10\n";
    using K = QuoLineDiff::Row::Kind;
    const QList<QuoLineDiff::Row> rows = QuoLineDiff::rows(before, after, 2);
    QStringList shown;
    for (const QuoLineDiff::Row &r : rows)
        shown << (r.kind == K::Gap ? QStringLiteral("...")
                                   : QString(r.kind == K::Added ? u'+' : r.kind == K::Removed ? u'-' : u' ') + r.text);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("..."), QStringLiteral(" 7"), QStringLiteral(" 8"), QStringLiteral("-9"),
                                  QStringLiteral("+nine"), QStringLiteral(" 10")}));
    // Line numbers count from 1. Row 0 is the gap and rows 1 and 2 are context, so row 3 is the
    // removed line and row 4 the added one, both ninth in their own text.
    EXPECT_EQ(rows[3].oldLine, 9);
    EXPECT_EQ(rows[4].newLine, 9);
    EXPECT_EQ(QuoLineDiff::unified(before, after, QStringLiteral("a"), QStringLiteral("b"), 1),
              QStringLiteral("--- a\n+++ b\n@@ -8,3 +8,3 @@\n 8\n-9\n+nine\n 10\n"));
    EXPECT_TRUE(QuoLineDiff::rows(before, before).isEmpty());
}

// ----- The store ------------------------------------------------------------------------------

TEST_F(QuoHistoryFixture, EveryRecordedVersionComesBackByteForByte)
{
    QuoHistoryLimits limits;
    limits.fullCopyInterval = 4;   // several full copies among the versions
    QuoHistoryStore store(m_file, limits, clock());
    QList<QByteArray> kept;
    // A byte-order mark, CR LF endings and a last line without a break would all be lost if the
    // store treated the text as anything but raw bytes.
    QByteArray bytes = "\xEF\xBB\xBF" "first\r\nsecond\r\nno final line break";
    for (int i = 0; i < 11; ++i) {
        // Every third version, starting with the first, counts as written from outside; the checks
        // of versions 0 and 1 below rely on that.
        ASSERT_TRUE(store.record(bytes, i % 3 ? QuoHistorySource::Quo : QuoHistorySource::Outside)) << i;
        kept.append(bytes);
        EXPECT_FALSE(store.record(bytes, QuoHistorySource::Quo)) << "the same bytes are no new version";
        // Each round puts one more line before "second", so every version after the first has one
        // line added and none removed.
        bytes.insert(bytes.indexOf("second"), "line " + QByteArray::number(i) + "\r\n");
        m_now = m_now.addSecs(60);
    }
    const QList<QuoHistoryVersion> versions = store.versions();
    ASSERT_EQ(versions.size(), kept.size());
    EXPECT_EQ(versions[0].addedLines, 3);
    EXPECT_EQ(versions[0].source, QuoHistorySource::Outside);
    EXPECT_EQ(versions[1].source, QuoHistorySource::Quo);
    EXPECT_EQ(versions[1].addedLines, 1);
    EXPECT_EQ(versions[1].removedLines, 0);
    EXPECT_EQ(versions[1].time, versions[0].time.addSecs(60));
    // A fresh store object (another process) reads the same.
    QuoHistoryStore again(m_file, limits, clock());
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(again.bytesOf(versions[i].number), kept[i]) << i;
    // Asking for a number that does not exist gives no bytes, and the last check shows that it is
    // not reported as a problem either.
    EXPECT_FALSE(again.bytesOf(999));
    EXPECT_TRUE(store.takeProblem().isEmpty());
    EXPECT_TRUE(again.takeProblem().isEmpty());
}

TEST_F(QuoHistoryFixture, TwoWritersTakeEachVersionAgainstTheNewestInTheStore)
{
    // The editor and quo-cli on one list: each records against what the other stored last.
    QuoHistoryStore editor(m_file, {}, clock());
    QuoHistoryStore cli(m_file, {}, clock());
    ASSERT_TRUE(editor.record("a\n", QuoHistorySource::Outside));
    ASSERT_TRUE(cli.record("a\nb\n", QuoHistorySource::Quo));
    ASSERT_TRUE(editor.record("a\nb\nc\n", QuoHistorySource::Quo));
    ASSERT_TRUE(cli.record("b\nc\n", QuoHistorySource::Quo));
    const QList<QuoHistoryVersion> versions = editor.versions();
    ASSERT_EQ(versions.size(), 4);
    // The editor's own last record was "a\n", against which this version would add 2 lines. The
    // count of 1 shows that it was compared with what the other store object had written in
    // between.
    EXPECT_EQ(versions[2].addedLines, 1);
    EXPECT_EQ(versions[2].removedLines, 0);
    EXPECT_EQ(cli.bytesOf(versions[2].number), QByteArray("a\nb\nc\n"));
    EXPECT_EQ(editor.bytesOf(versions[3].number), QByteArray("b\nc\n"));
}

TEST_F(QuoHistoryFixture, StoreIsPrivateAndKeyedByTheRealPath)
{
    ASSERT_TRUE(writeAll(m_file, "a\n"));
    const QString link = m_dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(m_file, link));
    // Both names must lead to one store, or a list opened through a symbolic link would get a
    // second history.
    EXPECT_EQ(QuoHistoryStore::storePathFor(link), QuoHistoryStore::storePathFor(m_file));
    EXPECT_NE(QuoHistoryStore::storePathFor(m_dir.filePath(QStringLiteral("other.txt"))),
              QuoHistoryStore::storePathFor(m_file));
    QuoHistoryStore store(link, {}, clock());
    ASSERT_TRUE(store.record("a\n", QuoHistorySource::Outside));
    EXPECT_TRUE(store.storePath().startsWith(m_dir.filePath(QStringLiteral("data/quo/history/"))));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QuoHistoryStore::directory()).constData(), &st), 0);
    // The mask takes in the set-id and sticky bits too, so none of them may be set on the folder.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Looks at every file in the folder, hidden ones included, so that a file lying next to the
    // database is held to the same mode.
    for (const QFileInfo &f : QDir(QuoHistoryStore::directory()).entryInfoList(QDir::Files | QDir::Hidden)) {
        ASSERT_EQ(::stat(QFile::encodeName(f.filePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.fileName().toStdString();
    }
}

TEST_F(QuoHistoryFixture, ThinningKeepsOnePerDayThenOnePerWeekAndNeverTheNewest)
{
    QuoHistoryLimits limits;
    limits.keepNewest = 5;
    limits.keepDays = 90;
    limits.fullCopyInterval = 7;
    const QDateTime start = m_now;
    QuoHistoryStore store(m_file, limits, clock());
    QHash<qint64, QByteArray> kept;   // version number -> bytes
    QByteArray bytes;
    // Four versions a day, every day for 120 days, then 8 within the last hour.
    for (int day = 0; day < 120; ++day) {
        for (int n = 0; n < 4; ++n) {
            // The start is noon, so the four versions fall at 12:00, 13:00, 14:00 and 15:00 of one
            // date and thinning has something to drop on each day.
            m_now = start.addDays(day).addSecs(n * 3600);
            bytes += "day " + QByteArray::number(day) + " n " + QByteArray::number(n) + "\n";
            ASSERT_TRUE(store.record(bytes, QuoHistorySource::Quo));
            kept.insert(store.versions().last().number, bytes);
        }
    }
    const QDateTime end = start.addDays(120);
    for (int n = 0; n < 8; ++n) {
        m_now = end.addSecs(n * 60);
        bytes += "late " + QByteArray::number(n) + "\n";
        ASSERT_TRUE(store.record(bytes, QuoHistorySource::Quo));
        kept.insert(store.versions().last().number, bytes);
    }
    store.thin();
    const QList<QuoHistoryVersion> versions = store.versions();
    QHash<qint64, int> perDay;
    QHash<int, int> perWeek;
    for (const QuoHistoryVersion &v : versions) {
        // Counts changes of date, not spans of 24 hours, against the clock's last position, seven
        // minutes past noon on day 120.
        const qint64 ageDays = v.time.daysTo(m_now);
        EXPECT_LE(ageDays, 90);
        if (ageDays > 1 && ageDays <= 30) {
            // A missing entry starts at 0, so the first version of a date gives 1 and a second one
            // kept for that date gives 2 and fails.
            EXPECT_EQ(++perDay[v.time.date().toJulianDay()], 1) << v.time.toString().toStdString();
        }
        // Age 31 is checked by neither branch, which leaves open which rule holds on the border
        // day. The week number carries no year, but the kept versions span at most 90 days, so no
        // number can come round twice.
        if (ageDays > 31) {
            EXPECT_EQ(++perWeek[v.time.date().weekNumber()], 1) << v.time.toString().toStdString();
        }
        // Every kept version still comes back as it was recorded.
        EXPECT_EQ(store.bytesOf(v.number), kept.value(v.number)) << v.number;
    }
    // The newest ones stay, all of them.
    ASSERT_GE(versions.size(), 8);
    // All eight late versions are expected although keepNewest is 5, so recent versions must stay
    // beyond that count. With i = 1 the time is 12:07, with i = 8 it is 12:00.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(versions[versions.size() - i].time, end.addSecs((8 - i) * 60));
    EXPECT_LT(versions.size(), 480 / 4);
    // The line counts of a version whose predecessor went are against the version now before it.
    for (qsizetype i = 1; i < versions.size(); ++i) {
        // The counts are worked out afresh from the test's own copies. The loop starts at 1
        // because the first kept version has no predecessor to compare with.
        const QuoLineDiff::Counts counts = QuoLineDiff::countsOf(
            QuoLineDiff::diff(kept.value(versions[i - 1].number), kept.value(versions[i].number)));
        EXPECT_EQ(versions[i].addedLines, counts.added) << i;
    }
}

TEST_F(QuoHistoryFixture, SizeLimitDropsTheOldestButNotTheNewest)
{
    QuoHistoryLimits limits;
    limits.keepNewest = 3;
    limits.maxBytes = 600 * 1024;
    QuoHistoryStore store(m_file, limits, clock());
    QRandomGenerator random(7);
    QHash<qint64, QByteArray> kept;
    for (int i = 0; i < 12; ++i) {
        // Incompressible lines: each version costs about 100 kB.
        QByteArray bytes;
        // Each line holds ten random 64-bit numbers, so a version carries about 64000 bytes that
        // no compression can save. Twelve of them make 768000, above the limit of 614400, so some
        // versions have to go.
        for (int line = 0; line < 800; ++line) {
            for (int word = 0; word < 10; ++word)
                bytes += QByteArray::number(random.generate64(), 36);
            bytes += '\n';
        }
        m_now = m_now.addSecs(1);
        ASSERT_TRUE(store.record(bytes, QuoHistorySource::Outside));
        kept.insert(store.versions().last().number, bytes);
    }
    // Nothing here calls thin(), so record() itself has to keep the store within the limit.
    EXPECT_LE(store.storedBytes(), limits.maxBytes);
    const QList<QuoHistoryVersion> versions = store.versions();
    ASSERT_GE(versions.size(), 3);
    // Numbers start at 1 and stay with their version: dropping older ones does not renumber the
    // rest.
    EXPECT_EQ(versions.last().number, 12);
    for (const QuoHistoryVersion &v : versions)
        EXPECT_EQ(store.bytesOf(v.number), kept.value(v.number)) << v.number;
}

// ----- Faults --------------------------------------------------------------------------------

TEST_F(QuoHistoryFixture, DamagedStoreIsKeptAsideAndANewOneStarted)
{
    const QString storePath = QuoHistoryStore::storePathFor(m_file);
    struct Case {
        const char *name;
        // Returns nothing, as the ASSERT macros inside need. A failed one leaves only the
        // function, not the test around it.
        std::function<void()> damage;
    } cases[] = {
        {"not a database", [&] { ASSERT_TRUE(writeAll(storePath, QByteArray(8192, 'z'))); }},
        {"cut off in the middle",
         [&] {
             QByteArray bytes = readAll(storePath);
             bytes.truncate(bytes.size() / 2);
             // Bytes 100 to 299 are overwritten while the first 100, the SQLite file header, stay
             // as they were. The file still looks like a database at its start, and the damage
             // shows only further in.
             bytes.replace(100, 200, QByteArray(200, '\xff'));
             ASSERT_TRUE(writeAll(storePath, bytes));
         }},
        {"another program's database",
         [&] {
             QFile::remove(storePath);
             {
                 // A sound SQLite file without the store's own tables must be set aside too. The
                 // inner block ends the handle's life before removeDatabase(), which Qt requires.
                 QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                 db.setDatabaseName(storePath);
                 ASSERT_TRUE(db.open());
                 QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
                 db.close();
             }
             QSqlDatabase::removeDatabase(QStringLiteral("other"));
         }},
        {"a folder in its place",
         [&] {
             QFile::remove(storePath);
             ASSERT_TRUE(QDir().mkpath(storePath));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copies set aside by the case before, which would otherwise satisfy the last
        // check of this one.
        QDir(QuoHistoryStore::directory()).removeRecursively();
        {
            // Lives in its own block, so that the store object is gone before its file is changed
            // underneath it.
            QuoHistoryStore first(m_file, {}, clock());
            ASSERT_TRUE(first.record(numberedLines(400), QuoHistorySource::Outside));
        }
        c.damage();
        const QStringList before = QDir(QuoHistoryStore::directory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QuoHistoryStore store(m_file, {}, clock());
        EXPECT_TRUE(store.record("new\n", QuoHistorySource::Quo));
        const QString problem = store.takeProblem();
        EXPECT_TRUE(problem.contains(QStringLiteral("new history"))) << problem.toStdString();
        EXPECT_TRUE(store.record("new\nnewer\n", QuoHistorySource::Quo));
        // takeProblem() hands the message over and clears it, and a later successful record must
        // not raise it again.
        EXPECT_TRUE(store.takeProblem().isEmpty()) << "reported once";
        ASSERT_EQ(store.versions().size(), 2);
        EXPECT_EQ(store.bytesOf(store.versions().first().number), QByteArray("new\n"));
        // Matches folders as well as files, since in the last case it is a folder that gets moved
        // aside.
        const QStringList aside = QDir(QuoHistoryStore::directory()).entryList({QStringLiteral("*.damaged-*")}, QDir::AllEntries);
        EXPECT_FALSE(aside.isEmpty()) << before.join(u' ').toStdString();
    }
}

TEST_F(QuoHistoryFixture, StoreThatCannotBeMadeIsReportedOnceAndNothingFails)
{
    // The data home is a file: no folder can be made below it.
    ASSERT_TRUE(writeAll(m_dir.filePath(QStringLiteral("data")), "not a folder"));
    QuoHistoryStore store(m_file, {}, clock());
    EXPECT_FALSE(store.record("a\n", QuoHistorySource::Outside));
    EXPECT_FALSE(store.takeProblem().isEmpty());
    // The second attempt fails as well but stays silent, so a user is not told the same thing at
    // every save.
    EXPECT_FALSE(store.record("a\nb\n", QuoHistorySource::Quo));
    EXPECT_TRUE(store.takeProblem().isEmpty());
    EXPECT_TRUE(store.versions().isEmpty());
}

// ----- The document ---------------------------------------------------------------------------

class QuoHistoryDocument : public QuoHistoryFixture {
protected:
    void SetUp() override
    {
        // Goes first, because the settings folder and the recording need the temporary folder and
        // data home it prepares.
        QuoHistoryFixture::SetUp();
        QuoUserDefaults::resetForTesting(m_dir.filePath(QStringLiteral("config")));
        QuoHistory::setRecording(true);
    }
    void TearDown() override
    {
        // Recording is a static switch that outlasts the test. It goes off before the old data
        // home returns, so that later documents do not write into the user's real history.
        QuoHistory::setRecording(false);
        QuoHistoryFixture::TearDown();
    }
    // Opens a new store object at each call, so the tests see what is on disk and not what the
    // document holds in memory.
    QList<QuoHistoryVersion> versions() { return QuoHistoryStore(m_file).versions(); }
};

TEST_F(QuoHistoryDocument, ReadsAndSavesAreKeptWithWhoWroteThem)
{
    ASSERT_TRUE(writeAll(m_file, "a\nb\n"));
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    ASSERT_TRUE(doc.readFromFile(m_file));
    ASSERT_TRUE(doc.addNewTask(QStringLiteral("c")));
    ASSERT_TRUE(doc.saveToFile());
    // Another program appends; the document reads it back.
    ASSERT_TRUE(writeAll(m_file, readAll(m_file) + "d\n"));
    // Called directly, so the test does not have to wait for a notice of the file's change.
    doc.presentedItemDidChange();
    QList<QuoHistoryVersion> kept = versions();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].source, QuoHistorySource::Outside);
    EXPECT_EQ(kept[0].addedLines, 2);
    EXPECT_EQ(kept[1].source, QuoHistorySource::Quo);
    EXPECT_EQ(kept[1].addedLines, 1);
    EXPECT_EQ(kept[2].source, QuoHistorySource::Outside);
    EXPECT_EQ(QuoHistoryStore(m_file).bytesOf(kept[2].number), readAll(m_file));

    // Opening it again with nothing changed keeps no new version.
    QuoDocument other(QuoUserDefaults::standard());
    ASSERT_TRUE(other.readFromFile(m_file));
    EXPECT_EQ(versions().size(), 3);
}

TEST_F(QuoHistoryDocument, RestoreIsOneUndoableChangeThatIsSaved)
{
    ASSERT_TRUE(writeAll(m_file, "a\nb\n"));
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    ASSERT_TRUE(doc.readFromFile(m_file));
    ASSERT_TRUE(doc.addNewTask(QStringLiteral("c")));
    ASSERT_TRUE(doc.saveToFile());
    const qint64 first = versions().first().number;
    const std::optional<QByteArray> old = doc.history()->bytesOf(first);
    ASSERT_TRUE(old);
    ASSERT_TRUE(doc.restoreVersion(*old));
    EXPECT_EQ(doc.undoManager()->undoActionName(), QStringLiteral("Restore Version"));
    // Leaves open whether restoring has already saved the file; only the bytes on disk afterwards
    // are fixed.
    if (doc.isDocumentEdited()) {
        ASSERT_TRUE(doc.saveToFile());
    }
    EXPECT_EQ(readAll(m_file), QByteArray("a\nb\n"));
    // The restored bytes equal those of the first version but not of the newest, so they count as
    // a third version and the history only grows.
    EXPECT_EQ(versions().size(), 3);
    doc.undoManager()->undo();
    if (doc.isDocumentEdited()) {
        ASSERT_TRUE(doc.saveToFile());
    }
    EXPECT_EQ(readAll(m_file), QByteArray("a\nb\nc\n"));
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, so the restore is refused.
    EXPECT_FALSE(doc.restoreVersion("\xff\xfe not text"));
}

TEST_F(QuoHistoryDocument, DamagedStoreNeverStopsOpeningOrSaving)
{
    ASSERT_TRUE(writeAll(m_file, "a\n"));
    const QString storePath = QuoHistoryStore::storePathFor(m_file);
    ASSERT_TRUE(QDir().mkpath(QuoHistoryStore::directory()));
    ASSERT_TRUE(writeAll(storePath, QByteArray(4096, 'z')));
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    QStringList problems;
    // Connected before the file is read, since the damaged store may be met at that first read.
    QObject::connect(&doc, &QuoDocument::historyProblem, [&](const QString &m) { problems << m; });
    ASSERT_TRUE(doc.readFromFile(m_file));
    ASSERT_TRUE(doc.addNewTask(QStringLiteral("b")));
    ASSERT_TRUE(doc.saveToFile());
    EXPECT_EQ(readAll(m_file), QByteArray("a\nb\n"));
    // One message for the read and the save together; both versions then land in the new store.
    EXPECT_EQ(problems.size(), 1);
    EXPECT_EQ(versions().size(), 2);
}

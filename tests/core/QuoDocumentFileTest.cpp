// SPDX-License-Identifier: MIT
// Reading task-list bytes into a document, writing them back, and saving to disk.

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoTaskFile.h"
#include "core/model/QuoDateUtility.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

// Feeds byte strings and files to documents and checks the tasks, the flags and the bytes that
// come back out. readFromData() sets the tasks, the line ending and the byte order mark together,
// and dataOfType() builds the output from them, so a reading that fails must leave all of them
// alone. The save tests go on to the disk: a change triggers a save, which ends in the saved or
// the saveFailed signal and decides whether the document still counts as edited.
QStringList textsOf(const QuoDocument &doc)
{
    QStringList out;
    for (const QuoTaskPtr &t : doc.taskList())
        out << t->rawText();
    return out;
}

// The ids in list order, to be compared as a whole, so that a gap or a swap shows up as well as a
// wrong number.
QList<quint64> ids(const QuoDocument &doc)
{
    QList<quint64> out;
    for (const QuoTaskPtr &t : doc.taskList())
        out << t->taskId();
    return out;
}

} // namespace

class QuoDocumentFile : public QuoDocumentFixture {};

TEST_F(QuoDocumentFile, ReadsLinesAndWritesThemBackWithTheDetectedLineEnding)
{
    // One input with what it must become. The crlf field gives both the expected flag and the
    // expected line ending, and out differs from in where reading and writing normalize the text.
    struct Case {
        const char *name;
        QByteArray in;
        QStringList tasks;
        bool crlf;
        QByteArray out;
    };
    // One CR LF is enough to make the whole output CR LF, as in the mixed case. A last line
    // without a terminator gains one, and empty lines are dropped, though a line of spaces is
    // kept.
    const Case cases[] = {
        {"empty file", "", {}, false, ""},
        {"only empty lines", "\n\n\n", {}, false, ""},
        {"crlf without final terminator", "a\r\nb", {"a", "b"}, true, "a\r\nb\r\n"},
        {"empty line uses no id", "a\n\nb", {"a", "b"}, false, "a\nb\n"},
        {"mixed endings become crlf", "a\r\nb\nc", {"a", "b", "c"}, true, "a\r\nb\r\nc\r\n"},
        {"lone cr separates nothing", "a\rb\n", {"ab"}, false, "ab\n"},
        {"spaces are a task", "   \n", {"   "}, false, "   \n"},
        {"non-ascii text", "caf\xC3\xA9 \xE2\x98\x95 +\xC3\x9Cn\n", {QString::fromUtf8("caf\xC3\xA9 \xE2\x98\x95 +\xC3\x9Cn")}, false,
         "caf\xC3\xA9 \xE2\x98\x95 +\xC3\x9Cn\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so that no flag or task of the case before can hide a
        // mistake.
        QuoDocument doc(QuoUserDefaults::standard());
        ASSERT_TRUE(doc.readFromData(c.in));
        EXPECT_EQ(textsOf(doc), c.tasks);
        // Ids run 0, 1, 2 and so on over the tasks that were kept. For "a\n\nb" they are 0 and 1,
        // not 0 and 2.
        QList<quint64> expectedIds;
        for (qsizetype i = 0; i < c.tasks.size(); ++i)
            expectedIds << quint64(i);
        EXPECT_EQ(ids(doc), expectedIds);
        EXPECT_EQ(doc.usesWindowsLineEndings(), c.crlf);
        EXPECT_EQ(doc.preferredLineEnding(), c.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        EXPECT_EQ(doc.dataOfType(), c.out);
        // Reading is not an edit, even where the output would differ from the input, as with a
        // missing last terminator.
        EXPECT_FALSE(doc.isDocumentEdited());
        EXPECT_FALSE(doc.undoManager()->canUndo());
    }
}

TEST_F(QuoDocumentFile, EveryTaskOfOneReadingIsJudgedAgainstTheSameDay)
{
    // A clock that moves on by a day each time it is read, and twenty tasks due and starting
    // ten days on: read with a clock reading per task, the days would pass that date halfway
    // through the list. The tasks of one reading share one day, so they share their states.
    int reads = 0;
    // The first call gives 2020-03-04, the second 2020-03-05, and so on. The lambda holds a
    // reference to the local counter, so it must be removed before this test returns.
    QuoDateUtility::setClockForTesting([&reads] { return QDateTime(QDate(2020, 3, 4).addDays(reads++), QTime(12, 0)); });
    QByteArray bytes;
    for (int i = 0; i < 20; ++i)
        bytes += "task due:2020-03-14 t:2020-03-14\n";
    QuoDocument doc(QuoUserDefaults::standard());
    // The result is kept and asserted after the clock is reset. An assertion here would return on
    // failure and leave a clock that refers to a dead variable.
    const bool ok = doc.readFromData(bytes);
    QuoDateUtility::setClockForTesting(nullptr);
    ASSERT_TRUE(ok);
    ASSERT_EQ(doc.taskList().size(), 20);
    for (const QuoTaskPtr &t : doc.taskList()) {
        SCOPED_TRACE(t->taskId());
        EXPECT_EQ(t->dueState(), doc.taskList().first()->dueState());
        EXPECT_EQ(t->thresholdState(), doc.taskList().first()->thresholdState());
    }
}

TEST_F(QuoDocumentFile, ATaskHeldOutlivesTheReadingAndTheDocumentItCameFrom)
{
    QuoTaskPtr held;
    QuoTaskPtr edited;
    {
        // The inner block destroys the document at its end, so the checks after it work on tasks
        // that are held by these two pointers alone.
        QuoDocument doc(QuoUserDefaults::standard());
        ASSERT_TRUE(doc.readFromData("first +a\nsecond due:2020-03-05\nthird @c\n"));
        held = doc.taskList().at(1);
        edited = doc.taskList().at(2);
        // Changed before the second reading, to show that a held task keeps its own edit as well
        // as the text it was read with.
        edited->setRawText(QStringLiteral("third, changed"));
        ASSERT_TRUE(doc.readFromData("other\n"));   // every task of the first reading replaced
        EXPECT_EQ(textsOf(doc), QStringList{QStringLiteral("other")});
    }
    EXPECT_EQ(held->rawText(), QStringLiteral("second due:2020-03-05"));
    EXPECT_EQ(held->taskId(), 1u);
    EXPECT_EQ(held->dueDate(), QDate(2020, 3, 5));
    EXPECT_EQ(edited->rawText(), QStringLiteral("third, changed"));
    // A held task can still be changed: the new text is parsed, and the added project is found.
    held->appendText(QStringLiteral("+more"));
    EXPECT_EQ(held->projectsArray(), QStringList{QStringLiteral("+more")});
}

TEST_F(QuoDocumentFile, ByteOrderMarkIsNotTextAndIsWrittenBack)
{
    QuoDocument doc(QuoUserDefaults::standard());
    ASSERT_TRUE(doc.readFromData("\xEF\xBB\xBF(A) Task\r\nsecond\r\n"));
    ASSERT_EQ(doc.taskList().size(), 2);
    EXPECT_EQ(doc.taskList().first()->rawText(), QStringLiteral("(A) Task"));
    // A mark left in the text would stand before "(A)", and the task would then have no priority.
    EXPECT_TRUE(doc.taskList().first()->isPrioritized());
    EXPECT_TRUE(doc.hasByteOrderMark());
    EXPECT_EQ(doc.dataOfType(), QByteArray("\xEF\xBB\xBF(A) Task\r\nsecond\r\n"));

    // A second mark is text of the first task, kept as it was.
    ASSERT_TRUE(doc.readFromData("\xEF\xBB\xBF\xEF\xBB\xBFx\n"));
    EXPECT_EQ(doc.taskList().first()->rawText(), QString(QChar(0xFEFF)) + u'x');
    EXPECT_EQ(doc.dataOfType(), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\n"));

    // U+FEFF that starts a later line moves to the front when the empty lines before it are
    // dropped; a mark is written in front so it still reads back as text.
    ASSERT_TRUE(doc.readFromData("\n\xEF\xBB\xBF\n+\n"));
    ASSERT_EQ(doc.taskList().size(), 2);
    // Three bytes of mark, then the three bytes of the first task. With one set alone, the next
    // reading would take it for the mark, find an empty line behind it and lose the task.
    EXPECT_EQ(doc.dataOfType(), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\n+\n"));
    ASSERT_TRUE(doc.readFromData(doc.dataOfType()));
    ASSERT_EQ(doc.taskList().size(), 2);
    EXPECT_EQ(doc.taskList().first()->rawText(), QString(QChar(0xFEFF)));

    // The same document read a file with a mark just before, so this shows that the flag follows
    // the latest reading.
    ASSERT_TRUE(doc.readFromData("plain\n"));
    EXPECT_FALSE(doc.hasByteOrderMark());
    EXPECT_EQ(doc.dataOfType(), QByteArray("plain\n"));
}

TEST_F(QuoDocumentFile, InvalidUtf8IsRefusedWithAReasonAndChangesNothing)
{
    open({"keep me", "x 2020-01-01 me too"});
    // In order: a byte that UTF-8 does not use, a sequence cut off at the end, an overlong form, a
    // surrogate, a value above U+10FFFF, and a bad byte behind a valid mark.
    const QByteArray bad[] = {"\xFF", "ok\n\xC3", "\xC0\x80", "\xED\xA0\x80", "a\n\xF4\x90\x80\x80\n", "\xEF\xBB\xBF\xFE"};
    for (const QByteArray &bytes : bad) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        QString error;
        EXPECT_FALSE(m_doc->readFromData(bytes, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("UTF-8"))) << error.toStdString();
        EXPECT_EQ(texts(), (QStringList{"keep me", "x 2020-01-01 me too"}));
        // Matters for the last input, where the mark is seen before the bad byte: the flag must
        // not be set by a reading that fails.
        EXPECT_FALSE(m_doc->hasByteOrderMark());
    }
    // Opening such a file fails too and keeps the document on its old file.
    ASSERT_TRUE(writeAll(path("bad.txt"), "caf\xE9\n"));
    QString error;
    // The three letters take offsets 0 to 2, so the bad byte is at offset 3, the fourth byte
    // counted from 1.
    EXPECT_FALSE(m_doc->readFromFile(path("bad.txt"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("at byte 4 (offset 3)"))) << error.toStdString();
    EXPECT_EQ(m_doc->filePath(), path());
    EXPECT_EQ(texts(), (QStringList{"keep me", "x 2020-01-01 me too"}));
}

TEST_F(QuoDocumentFile, EditedToNothingIsWrittenAsEmptyLineAndDroppedAtNextRead)
{
    open({"a", "b"});
    m_doc->taskList().first()->setRawText(QString());
    // The emptied task still holds its line while the document is open. It disappears when the
    // file is read again.
    EXPECT_EQ(m_doc->dataOfType(), QByteArray("\nb\n"));
    ASSERT_TRUE(m_doc->saveToFile());
    QuoDocument again(QuoUserDefaults::standard());
    ASSERT_TRUE(again.readFromFile(path()));
    EXPECT_EQ(textsOf(again), QStringList{"b"});
}

TEST_F(QuoDocumentFile, SaveWritesAtOnceAndClearsTheChangedMark)
{
    open({"a"});
    int saved = 0;
    QObject::connect(m_doc.get(), &QuoDocument::saved, [&] { ++saved; });
    ASSERT_TRUE(m_doc->addNewTask(QStringLiteral("b")));
    EXPECT_EQ(fileLines(), (QStringList{"a", "b"}));
    EXPECT_FALSE(m_doc->isDocumentEdited());
    // One change leads to one save, not to a second one for the same content.
    EXPECT_EQ(saved, 1);
    // A new document without a file cannot save and says nothing.
    QuoDocument untitled(QuoUserDefaults::standard());
    int failed = 0;
    QObject::connect(&untitled, &QuoDocument::saveFailed, [&] { ++failed; });
    EXPECT_FALSE(untitled.saveToFile());
    EXPECT_EQ(failed, 0);
}

// A save that fails keeps every task, stays marked as changed, says why, leaves the file
// as it was, and is tried again by the next change.
TEST_F(QuoDocumentFile, FailedSaveKeepsTasksReportsAndRetries)
{
    // A way to make saving fail and the way to end it. Each pair must restore the disk fully,
    // because the faults run one after another in the same folder and process.
    struct Fault {
        const char *name;
        std::function<void(QuoDocumentFixture &)> make;
        std::function<void(QuoDocumentFixture &)> undo;
    };
    const QString sub = path(QStringLiteral("sub"));
    // The file's folder disappears.
    auto removeFolder = [sub](QuoDocumentFixture &) { QDir(sub).removeRecursively(); };
    // Brings back the folder but not the file, so the save after this fault has to create the file
    // anew.
    auto restoreFolder = [sub](QuoDocumentFixture &) { QDir().mkpath(sub); };
    // The disk is full: no file may grow beyond a few bytes (also for root).
    auto fillDisk = [](QuoDocumentFixture &) {
        // By default this signal ends the process when a write passes the size limit. Ignored, it
        // lets the write fail with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Eight bytes is less than the 33 of the list, so no complete copy can be written. The
        // hard limit stays unlimited, since a process without privileges could not raise it again
        // afterwards.
        rlimit limit{8, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    auto emptyDisk = [](QuoDocumentFixture &) {
        rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    std::vector<Fault> faults = {{"folder gone", removeFolder, restoreFolder}, {"disk full", fillDisk, emptyDisk}};
    // Root may write despite these permissions, so the save would succeed and the fault would not
    // occur.
    if (::geteuid() != 0) {
        faults.push_back({"folder and file read-only",
                          [sub](QuoDocumentFixture &) {
                              QFile::setPermissions(sub + QStringLiteral("/todo.txt"), QFile::ReadOwner);
                              // The folder keeps its execute permission, so the file in it can
                              // still be reached. Without write permission no new file can be put
                              // beside or in place of the old one.
                              QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
                          },
                          [sub](QuoDocumentFixture &) {
                              QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                              QFile::setPermissions(sub + QStringLiteral("/todo.txt"), QFile::ReadOwner | QFile::WriteOwner);
                          }});
    }
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each round starts from the same folder and file, whatever the fault before it left
        // there.
        QDir().mkpath(sub);
        const QByteArray before = "first task line\nsecond task line\n";
        ASSERT_TRUE(writeAll(sub + QStringLiteral("/todo.txt"), before));
        QuoDocument doc(QuoUserDefaults::standard());
        ASSERT_TRUE(doc.readFromFile(sub + QStringLiteral("/todo.txt")));
        doc.setAutosaveDelay(0);
        // Tells that the save has been tried, not that it worked. The signals counted below tell
        // which it was.
        const auto saveRan = [&doc] { return waitFor([&doc] { return !doc.taskFile()->hasPendingSave(); }); };
        QStringList failed;
        int saved = 0;
        QObject::connect(&doc, &QuoDocument::saveFailed, [&](const QString &m) { failed << m; });
        QObject::connect(&doc, &QuoDocument::saved, [&] { ++saved; });

        fault.make(*this);
        // The task is accepted even though its save is about to fail, since the result of adding
        // does not depend on the disk.
        EXPECT_TRUE(doc.addNewTask(QStringLiteral("third task line")));
        ASSERT_TRUE(saveRan());
        fault.undo(*this);   // restore first, so that the checks below can read the disk

        // One report for one failed save. More would mean that it was tried again without a new
        // change.
        EXPECT_EQ(failed.size(), 1);
        EXPECT_EQ(saved, 0);
        EXPECT_TRUE(doc.isDocumentEdited());
        EXPECT_FALSE(doc.lastErrorMessage().isEmpty());
        if (!failed.isEmpty()) {
            EXPECT_FALSE(failed.first().isEmpty());
        }
        EXPECT_EQ(textsOf(doc), (QStringList{"first task line", "second task line", "third task line"}));
        // In that case the file was deleted along with its folder, so there is nothing to compare.
        if (QString(fault.name) != QLatin1String("folder gone")) {
            EXPECT_EQ(readAll(sub + QStringLiteral("/todo.txt")), before);
        }

        // The next change saves everything.
        EXPECT_TRUE(doc.addNewTask(QStringLiteral("fourth")));
        ASSERT_TRUE(saveRan());
        // The count was 0 after the failure, so this is the save for the fourth task, and the file
        // below shows that it carried the third one too.
        EXPECT_EQ(saved, 1);
        EXPECT_FALSE(doc.isDocumentEdited());
        EXPECT_EQ(readAll(sub + QStringLiteral("/todo.txt")),
                  QByteArray("first task line\nsecond task line\nthird task line\nfourth\n"));
    }
}

// SPDX-License-Identifier: MIT
// Several writers change the same task list, or the settings, at the same moment: quo-cli
// processes, a shell appending with `>>`, the editor's document, two archive runs, preset
// writers. Pause points stop a writer right before (or after) it replaces the file, so that the
// other writer certainly comes in between; the rows without pauses add the many-process load.
// Every row checks the same: each line some writer added is in the file exactly once, no line
// that was archived stays, and every writer exits 0 (Quo writers wait for each other, so none
// may refuse, and none may report success for a change that is not in the file).

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/document/QuoFileLock.h"
#include "core/document/QuoTestPause.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

// The texts are looked up as substrings of lines, so one token must not be contained in another.
// That is why numbered tokens end in a dot or stay at one digit.
struct Expectation {
    QString file;
    QStringList once;     // a line containing each of these, exactly one
    QStringList absent;   // no line containing any of these
};

// What a row hands to the checking loop. The files are read after the row has returned, so a row
// has to wait for its writers to end before it returns; their exit codes are collected on the way.
struct Outcome {
    QList<Expectation> files;
    QList<std::pair<QString, int>> exits;  // writer, exit code
};

// One environment entry that makes a child process stop at `point` until the pipe's write end is
// closed. For example, env("LOCK_BUSY", busyB) sets QUO_TEST_PAUSE_LOCK_BUSY to the path of busyB.
QMap<QString, QString> env(const char *point, const QString &fifo)
{
    return {{QStringLiteral("QUO_TEST_PAUSE_") + QLatin1String(point), fifo}};
}

} // namespace

// Two ways of pausing are used here. A child process is held by a named pipe: fifo() makes it,
// start() passes it on through env(), reach() waits until the child is there, release() lets it
// go, and finish() collects the exit code. The document lives in the test process itself, so it is
// stopped by a QuoTestPause handler that runs in the middle of its save.
class ConcurrentWriters : public QuoDocumentFixture {
protected:
    void SetUp() override
    {
        QuoDocumentFixture::SetUp();
        m_file = path();
        m_archive = path(QStringLiteral("done.txt"));
    }
    void TearDown() override
    {
        // The rows' handlers capture local variables by reference, so none may stay installed once
        // its row is over.
        QuoTestPause::setHandler({});
        QuoDocumentFixture::TearDown();
    }

    // Makes a pipe under a new name on each call (pause-0, pause-1, …), because mkfifo() fails on
    // a name that exists and the rows run one after another within one test.
    QString fifo()
    {
        const QString name = path(QStringLiteral("pause-%1").arg(m_fifos++));
        EXPECT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        return name;
    }
    // quo-cli on the task list, with the settings of this test and `extra` in its environment.
    std::unique_ptr<QProcess> start(const QStringList &args, const QMap<QString, QString> &extra = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("cli-config")));
        e.remove(QStringLiteral("TODO_FILE"));
        // Inserted last, so an entry in `extra` wins over the inherited environment and the
        // settings above.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            e.insert(it.key(), it.value());
        p->setProcessEnvironment(e);
        p->start(QStringLiteral(QUO_CLI_PATH),
                 QStringList{QStringLiteral("--file"), m_file, QStringLiteral("-archiveFilePath"), m_archive} + args);
        // Waits for the start, not for the end, so that a row can have many of these running at
        // once.
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // The script gets its paths through $FILE and $CLI, so they need no escaping in its text. It
    // takes no Quo lock of its own: a plain `>>` really is a writer that knows nothing of the
    // lock.
    std::unique_ptr<QProcess> shell(const QString &script)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("FILE"), m_file);
        e.insert(QStringLiteral("CLI"), QStringLiteral(QUO_CLI_PATH));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("cli-config")));
        p->setProcessEnvironment(e);
        p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // Returns the exit code, or -1 for a hang or a crash. Call it once per process:
    // waitForFinished() also returns false for a QProcess that is already known to have finished,
    // and that would come out as -1.
    static int finish(QProcess &p)
    {
        // Generous: only a guard against a hang, not a timing check.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        if (p.exitCode() != 0)
            ADD_FAILURE() << p.readAllStandardError().toStdString();
        return p.exitCode();
    }
    // Waits until `p` stops at the pause point whose pipe is `fifo`; returns the pipe's write
    // end, which lets it go on when closed. -1 (and a failure) when it ends before getting there.
    static int reach(const QString &fifo, QProcess *p)
    {
        for (;;) {
            // Opening a pipe for writing with O_NONBLOCK fails with ENXIO until some process has
            // it open for reading, so success means that the writer has arrived at its pause
            // point. O_CLOEXEC keeps the descriptor out of processes started later; a copy of the
            // write end in one of them would keep the paused writer waiting after release().
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                return fd;
            // ENXIO means that nobody reads the pipe yet, so the loop tries again. Waiting cures
            // no other error.
            if (errno != ENXIO) {
                ADD_FAILURE() << "cannot open " << fifo.toStdString();
                return -1;
            }
            if (p && p->state() == QProcess::NotRunning) {
                ADD_FAILURE() << "the writer ended before its pause point: "
                              << p->readAllStandardError().toStdString();
                return -1;
            }
            if (p)
                p->waitForFinished(1);  // lets a writer that is gone be noticed
        }
    }
    // Closing the last write end gives the paused reader its end of file. The -1 of a failed
    // reach() is accepted, which is what allows release(reach(...)) without a check in between.
    static void release(int fd)
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Only describes what the list must hold and reads nothing, so a row may call it while its
    // writers are still running. The exit codes are left for the row to fill in.
    Outcome listHas(const QStringList &once, const QStringList &absent = {}) const
    {
        return {{{m_file, once, absent}}, {}};
    }

    QString m_file;
    QString m_archive;
    int m_fifos = 0;
};

// Each row is a function that brings its writers into conflict and returns what must hold
// afterwards; the loop at the end does the shared checks. The rows share one folder and one list
// path, so a row that uses the list first gives it its starting content.
TEST_F(ConcurrentWriters, EveryLineOnceAndNoWriterRefused)
{
    struct Row {
        const char *name;
        std::function<Outcome()> run;
    };
    const QList<Row> rows = {
        {"a quo-cli add comes while another is paused before its rename",
         [&] {
             writeAll(m_file, "base\n");
             const QString pauseA = fifo(), busyB = fifo();
             auto a = start({"add", "from A"}, env("BEFORE_RENAME", pauseA));
             const int holdA = reach(pauseA, a.get());
             // B gets a pipe for the busy point as well, because that proves the overlap. If A
             // were released without waiting for it, B might start after A had ended and the row
             // would pass without any conflict.
             auto b = start({"add", "from B"}, env("LOCK_BUSY", busyB));
             release(reach(busyB, b.get()));  // B is waiting for A's lock
             release(holdA);
             Outcome o = listHas({"base", "from A", "from B"});
             o.exits = {{"A", finish(*a)}, {"B", finish(*b)}};
             return o;
         }},
        {"24 quo-cli adds at once",
         [&] {
             writeAll(m_file, "");
             std::vector<std::unique_ptr<QProcess>> writers;
             QStringList tokens;
             for (int i = 0; i < 24; ++i) {
                 // The dot keeps the tokens apart: without it, a search for tok1 would also find
                 // tok10 to tok19.
                 tokens << QStringLiteral("tok%1.").arg(i);
                 writers.push_back(start({"add", tokens.last()}));
             }
             Outcome o = listHas(tokens);
             // The waiting begins after all 24 have been started; finishing each one inside the
             // loop above would run them one by one.
             for (size_t i = 0; i < writers.size(); ++i)
                 o.exits.append({tokens.at(qsizetype(i)), finish(*writers[i])});
             return o;
         }},
        {"do, edit and add at once on different tasks",
         [&] {
             QByteArray lines;
             for (int i = 1; i <= 8; ++i)
                 lines += "task" + QByteArray::number(i) + ".\n";
             writeAll(m_file, lines);
             std::vector<std::unique_ptr<QProcess>> writers;
             QStringList once, absent, names;
             for (int i = 1; i <= 8; ++i) {
                 // Odd tasks are edited and even ones completed: task3. must give way to edited3.,
                 // while task4. stays in its line and is looked for there. The commands address
                 // tasks by number, so this relies on edit and do leaving lines in place and on
                 // add not shifting them.
                 if (i % 2) {
                     writers.push_back(start({"edit", QString::number(i), QStringLiteral("edited%1.").arg(i)}));
                     once << QStringLiteral("edited%1.").arg(i);
                     absent << QStringLiteral("task%1.").arg(i);
                 } else {
                     writers.push_back(start({"do", QString::number(i)}));
                     once << QStringLiteral("task%1.").arg(i);
                 }
                 // Names are appended in the same order as the writers, so one index serves both
                 // lists below.
                 names << QStringLiteral("task %1").arg(i);
                 writers.push_back(start({"add", QStringLiteral("added%1.").arg(i)}));
                 once << QStringLiteral("added%1.").arg(i);
                 names << QStringLiteral("add %1").arg(i);
             }
             Outcome o = listHas(once, absent);
             for (size_t i = 0; i < writers.size(); ++i)
                 o.exits.append({names.at(qsizetype(i)), finish(*writers[i])});
             // Every `do` took effect: the even tasks are completed.
             const QStringList file = QString::fromUtf8(readAll(m_file)).split(u'\n', Qt::SkipEmptyParts);
             // The shared check counts lines containing task4. and would accept it still open.
             // This pattern also asks for the leading x, as in "x … task4.".
             for (int i = 2; i <= 8; i += 2)
                 EXPECT_TRUE(file.filter(QRegularExpression(QStringLiteral("^x .*task%1\\.$").arg(i))).size() == 1)
                         << file.join(u'|').toStdString();
             return o;
         }},
        {"a shell >> while quo-cli is paused before its rename",
         [&] {
             writeAll(m_file, "base\n");
             const QString pause = fifo();
             auto a = start({"add", "from quo"}, env("BEFORE_RENAME", pause));
             const int hold = reach(pause, a.get());
             auto sh = shell(QStringLiteral("echo 'from the shell' >> \"$FILE\""));
             Outcome o = listHas({"base", "from quo", "from the shell"});
             // The shell is waited for before quo-cli is released, so its line is certainly in the
             // old file when the rename replaces that file.
             o.exits.append({"shell", finish(*sh)});
             release(hold);
             o.exits.append({"quo-cli", finish(*a)});
             return o;
         }},
        {"a writer that opened the file before the rename writes after it",
         [&] {
             writeAll(m_file, "base\n");
             const QString before = fifo(), after = fifo(), busy = fifo();
             // One process stops at three points in turn, each with its own pipe; insert() with a
             // map merges the entries.
             QMap<QString, QString> e = env("BEFORE_RENAME", before);
             e.insert(env("AFTER_RENAME", after));
             e.insert(env("REPLACED_FILE_BUSY", busy));
             auto a = start({"add", "from quo"}, e);
             const int holdBefore = reach(before, a.get());
             // This descriptor stays tied to the file that was opened, not to its name. After the
             // rename, what is written through it goes to the replaced file, where a reader of the
             // path no longer sees it, so quo-cli has to carry those lines over.
             const int late = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
             EXPECT_GE(late, 0);
             release(holdBefore);
             const int holdAfter = reach(after, a.get());  // the old file is replaced now
             EXPECT_EQ(::write(late, "written late\n", 13), 13);
             release(holdAfter);
             // quo-cli sees the file still open for writing and looks at it only once it is closed.
             release(reach(busy, a.get()));
             // The second write comes after quo-cli has found the old file busy, so the row also
             // covers bytes that arrive during that wait. The descriptor must be closed before
             // finish(), as quo-cli is waiting for just that.
             EXPECT_EQ(::write(late, "and later\n", 10), 10);
             ::close(late);
             Outcome o = listHas({"base", "from quo", "written late", "and later"});
             o.exits.append({"quo-cli", finish(*a)});
             return o;
         }},
        {"a shell >> loop racing four quo-cli add loops",
         [&] {
             writeAll(m_file, "");
             auto sh = shell(QStringLiteral("for i in $(seq 1 60); do echo \"shell$i.\" >> \"$FILE\"; done"));
             std::vector<std::unique_ptr<QProcess>> loops;
             QStringList tokens;
             for (int w = 0; w < 4; ++w) {
                 // The `|| exit 1` passes on a failed add; otherwise the loop's exit code would be
                 // that of its last add alone. %1 is filled in here and $i by the shell, giving
                 // w0-1. to w3-6.
                 loops.push_back(shell(QStringLiteral("for i in 1 2 3 4 5 6; do \"$CLI\" --file \"$FILE\" add \"w%1-$i.\" "
                                                   ">/dev/null || exit 1; done").arg(w)));
                 for (int i = 1; i <= 6; ++i)
                     tokens << QStringLiteral("w%1-%2.").arg(w).arg(i);
             }
             // With the 4 × 6 tokens of the loops, this makes 84 lines that must each be there
             // once.
             for (int i = 1; i <= 60; ++i)
                 tokens << QStringLiteral("shell%1.").arg(i);
             Outcome o = listHas(tokens);
             o.exits.append({"shell", finish(*sh)});
             for (size_t w = 0; w < loops.size(); ++w)
                 o.exits.append({QStringLiteral("loop %1").arg(w), finish(*loops[w])});
             return o;
         }},
        {"the editor's document saves while quo-cli is paused before its rename",
         [&] {
             open({"base"});
             m_doc->setAutosaveDelay(-1);
             EXPECT_TRUE(m_doc->addNewTask(QStringLiteral("from the editor")));
             const QString pause = fifo();
             auto cli = start({"add", "from quo-cli"}, env("BEFORE_RENAME", pause));
             int hold = reach(pause, cli.get());
             // The document finds the lock taken and lets quo-cli finish, then merges.
             QuoTestPause::setHandler([&](const char *point) {
                 if (qstrcmp(point, "LOCK_BUSY") == 0) {
                     // The save runs in the test's own thread, so the pipe can only be released
                     // from inside it, here. Setting `hold` to -1 keeps a second busy call from
                     // closing a descriptor number that may be in use again by then.
                     release(hold);
                     hold = -1;
                 }
             });
             EXPECT_TRUE(m_doc->saveToFile()) << m_doc->lastErrorMessage().toStdString();
             QuoTestPause::setHandler({});
             Outcome o = listHas({"base", "from the editor", "from quo-cli"});
             o.exits.append({"quo-cli", finish(*cli)});
             return o;
         }},
        {"quo-cli adds while the editor's document is paused before its rename",
         [&] {
             open({"base"});
             m_doc->setAutosaveDelay(-1);
             std::unique_ptr<QProcess> cli;
             QuoTestPause::setHandler([&](const char *point) {
                 // A save may come to this point more than once; the check of `cli` starts a
                 // single process.
                 if (qstrcmp(point, "BEFORE_RENAME") == 0 && !cli) {
                     const QString busy = fifo();
                     cli = start({"add", "from quo-cli"}, env("LOCK_BUSY", busy));
                     // Waits until quo-cli has met the document's lock, but not until it ends: it
                     // cannot get the lock before this handler returns and the save goes on.
                     release(reach(busy, cli.get()));
                 }
             });
             // Adding a task saves it at once.
             EXPECT_TRUE(m_doc->addNewTask(QStringLiteral("from the editor")));
             EXPECT_TRUE(m_doc->saveToFile()) << m_doc->lastErrorMessage().toStdString();
             QuoTestPause::setHandler({});
             Outcome o = listHas({"base", "from the editor", "from quo-cli"});
             // `cli` is still null if the pause point was never reached, and the -1 then fails the
             // row.
             o.exits.append({"quo-cli", cli ? finish(*cli) : -1});
             // The document sees the line on its next look at the file, and keeps it.
             m_doc->presentedItemDidChange();
             EXPECT_TRUE(m_doc->taskLines().contains(QStringLiteral("from quo-cli")));
             return o;
         }},
        {"a shell >> while the editor's document is paused before its rename",
         [&] {
             open({"base"});
             m_doc->setAutosaveDelay(-1);
             // Marks that the shell has not run yet and is its exit code later. If the handler is
             // never called, the -1 remains and fails the row.
             int appended = -1;
             QuoTestPause::setHandler([&](const char *point) {
                 if (qstrcmp(point, "BEFORE_RENAME") == 0 && appended < 0) {
                     auto sh = shell(QStringLiteral("echo 'from the shell' >> \"$FILE\""));
                     // Unlike quo-cli in the row above, the shell can be waited for here, because
                     // it does not need the lock that the document holds.
                     appended = finish(*sh);
                 }
             });
             EXPECT_TRUE(m_doc->addNewTask(QStringLiteral("from the editor")));
             EXPECT_TRUE(m_doc->saveToFile()) << m_doc->lastErrorMessage().toStdString();
             QuoTestPause::setHandler({});
             // There is no presentedItemDidChange() before this: the save itself must have taken
             // the shell's line into the document.
             EXPECT_TRUE(m_doc->taskLines().contains(QStringLiteral("from the shell")));
             Outcome o = listHas({"base", "from the editor", "from the shell"});
             o.exits.append({"shell", appended});
             return o;
         }},
        {"two archive runs at once",
         [&] {
             writeAll(m_file, "x 2020-01-01 done one\nopen task\nx 2020-01-02 done two\n");
             writeAll(m_archive, "x 2019-12-31 archived before\n");
             const QString pause = fifo(), busy = fifo();
             // A has appended to the archive and is about to save the list when B starts.
             auto a = start({"archive"}, env("BEFORE_RENAME", pause));
             const int hold = reach(pause, a.get());
             auto b = start({"archive"}, env("LOCK_BUSY", busy));
             // B is known to be waiting before A saves the list. Had B worked from the list as it
             // was before that save, "done one" and "done two" would end up in the archive twice.
             release(reach(busy, b.get()));
             release(hold);
             Outcome o{{{m_file, {"open task"}, {"done one", "done two"}},
                        {m_archive, {"archived before", "done one", "done two"}, {"open task"}}},
                       {}};
             o.exits = {{"A", finish(*a)}, {"B", finish(*b)}};
             return o;
         }},
        {"four archive runs at once, five rounds",
         [&] {
             QByteArray list;
             QStringList archived;
             for (int i = 0; i < 5; ++i) {
                 list += "x 2020-01-01 round" + QByteArray::number(i) + ".\n";
                 archived << QStringLiteral("round%1.").arg(i);
             }
             writeAll(m_file, "kept\n");
             writeAll(m_archive, "");
             // Stated once for all five rounds and checked after the last: a line archived twice
             // in any round is still there twice at the end.
             Outcome o{{{m_file, {"kept"}, archived}, {m_archive, archived, {"kept"}}}, {}};
             for (int round = 0; round < 5; ++round) {
                 const QByteArray now = readAll(m_file);
                 // A plain read and rewrite without the lock is possible here because the runs of
                 // the round before have all been waited for.
                 writeAll(m_file, now + "x 2020-01-01 round" + QByteArray::number(round) + ".\n");
                 std::vector<std::unique_ptr<QProcess>> runs;
                 for (int i = 0; i < 4; ++i)
                     runs.push_back(start({"archive"}));
                 for (size_t i = 0; i < runs.size(); ++i)
                     o.exits.append({QStringLiteral("round %1 run %2").arg(round).arg(i), finish(*runs[i])});
             }
             return o;
         }},
        {"preset writers: one paused before its rename, then nine at once",
         [&] {
             // Lies below the XDG_CONFIG_HOME that start() gives to the child processes.
             const QString conf = path(QStringLiteral("cli-config/quo/quo.conf"));
             Outcome o{{}, {}};
             const QString pause = fifo(), busy = fifo();
             auto a = start({"preset", "1", "rawText contains[cd] 'first1'"}, env("BEFORE_RENAME", pause));
             // The same play as with the list, now on the settings file: the second writer must
             // wait and then keep the first one's preset.
             const int hold = reach(pause, a.get());
             auto b = start({"preset", "2", "rawText contains[cd] 'first2'"}, env("LOCK_BUSY", busy));
             release(reach(busy, b.get()));
             release(hold);
             o.exits = {{"preset 1", finish(*a)}, {"preset 2", finish(*b)}};
             // Read now, because the nine writers below replace presets 1 and 2; at the end first1
             // and first2 must be gone.
             const QString first = QString::fromUtf8(readAll(conf));
             EXPECT_TRUE(first.contains(QStringLiteral("first1")) && first.contains(QStringLiteral("first2")))
                     << first.toStdString();
             std::vector<std::unique_ptr<QProcess>> writers;
             QStringList once;
             for (int n = 1; n <= 9; ++n) {
                 writers.push_back(start({"preset", QString::number(n), QStringLiteral("rawText contains[cd] 'nine%1'").arg(n)}));
                 once << QStringLiteral("nine%1").arg(n);
             }
             for (size_t n = 0; n < writers.size(); ++n)
                 o.exits.append({QStringLiteral("preset %1").arg(n + 1), finish(*writers[n])});
             o.files.append({conf, once, {"first1", "first2"}});
             return o;
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = row.run();
        for (const auto &[writer, code] : outcome.exits)
            EXPECT_EQ(code, 0) << writer.toStdString();
        for (const Expectation &e : outcome.files) {
            const QStringList lines = QString::fromUtf8(readAll(e.file)).split(u'\n', Qt::SkipEmptyParts);
            // Exactly one line: 0 would be a lost change and 2 a change written twice.
            for (const QString &text : e.once)
                EXPECT_EQ(lines.filter(text).size(), 1) << text.toStdString() << " in " << lines.join(u'|').toStdString();
            for (const QString &text : e.absent)
                EXPECT_EQ(lines.filter(text).size(), 0) << text.toStdString() << " in " << lines.join(u'|').toStdString();
        }
        // Drops the document a row may have opened, so that it is not alive while the next row
        // rewrites the same file.
        m_doc.reset();
    }
}

TEST_F(ConcurrentWriters, AWriterThatCannotGetTheLockChangesNothingAndSaysWhy)
{
    writeAll(m_file, "base\n");
    // This process holds the list's lock; quo-cli may wait 0 ms for it.
    QuoFileLock held(m_file);
    ASSERT_TRUE(held.isLocked()) << held.errorMessage().toStdString();
    // With a limit of 0 ms quo-cli gives up at once; `held` is not released before the end of the
    // test, so a longer wait could not succeed either.
    auto cli = start({"add", "refused"}, {{QStringLiteral("QUO_LOCK_TIMEOUT_MS"), QStringLiteral("0")}});
    // Not finish(), which adds a failure for any exit code other than 0, while here 1 is expected.
    ASSERT_TRUE(cli->waitForFinished(120000));
    EXPECT_EQ(cli->exitCode(), 1);
    const QString err = QString::fromUtf8(cli->readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("is being changed by another Quo program"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Nothing was changed"))) << err.toStdString();
    EXPECT_EQ(readAll(m_file), QByteArray("base\n"));

    // The same file through a symbolic link is the same lock; the lock of this thread nests.
    const QString link = path(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(m_file, link));
    EXPECT_EQ(QuoFileLock::keyPath(link), QuoFileLock::keyPath(m_file));
    // `held` is still in scope, so this asks for a lock that the thread already has, by way of the
    // other name.
    QuoFileLock again(link, 0);
    EXPECT_TRUE(again.isLocked());
}

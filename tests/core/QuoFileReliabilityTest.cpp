// SPDX-License-Identifier: MIT
// What happens to the user's file when things go wrong during a save: a full disk, the process
// killed in the middle of a save, missing permissions. Some cases need root (a private mount
// namespace with a tiny file system, another user's files) and are skipped otherwise.
//
// The test binary doubles as its own helper process: with QUO_RELIABILITY_CHILD set it does one
// job (below) instead of running the tests.

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoTestPause.h"

#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/document/QuoDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

// The conventional number of the "nobody" account on Linux. The setpriv arguments below spell out
// the same number, so the two must change together.
constexpr uid_t nobodyUid = 65534;

// Contents that depend on nothing but the arguments, so a parent and a child process can build the
// same bytes separately. A line is 41 bytes plus the digits of its number; the reserve of 40 is an
// estimate, and the array grows when needed.
QByteArray linesOf(char letter, int count)
{
    QByteArray out;
    out.reserve(count * 40);
    for (int i = 0; i < count; ++i)
        out += QByteArray(1, letter) + " task " + QByteArray::number(i) + " +project @context due:2025-01-01\n";
    return out;
}

// The two contents the save-loop child alternates between (different sizes on purpose).
QByteArray contentA() { return linesOf('a', 20000); }
QByteArray contentB() { return linesOf('b', 27000); }

// Does the child's job and returns its exit code: 0 when an operation was carried out, even if its
// result was a failure, and 2 for an unknown mode or operation. The save loop does not return; the
// parent kills it.
int runChild(const QByteArray &mode)
{
    // The switch is a setting inside one process, so the parent's choice has to reach the child
    // through the environment.
    if (qEnvironmentVariableIsSet("QUO_CHILD_NAMED_TEMP"))
        QuoFileIO::setUnnamedTemporaryFilesEnabled(false);
    const QString path = QString::fromLocal8Bit(qgetenv("QUO_CHILD_PATH"));
    if (mode == "save-loop") {
        const QByteArray a = contentA();
        const QByteArray b = contentB();
        for (unsigned i = 0;; ++i) {
            // Starts with b because the parent put a there: the first save already changes the
            // file. The counter is unsigned, so wrapping around is well defined.
            QuoFileIO::writeFileAtomically(path, i % 2 ? a : b);
            // Tells the parent that one save is complete. Output to a pipe is buffered, so without
            // the flush the parent would wait in vain.
            if (i == 0) {
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
            }
        }
    }
    if (mode == "op") {
        const QByteArray op = qgetenv("QUO_CHILD_OP");
        // Hex, because an environment variable cannot carry a zero byte.
        const QByteArray bytes = QByteArray::fromHex(qgetenv("QUO_CHILD_BYTES"));
        QByteArray read;
        QuoFileResult r;
        if (op == "read")
            r = QuoFileIO::readFile(path, &read);
        else if (op == "save")
            r = QuoFileIO::writeFileAtomically(path, bytes);
        else if (op == "append")
            r = QuoFileIO::appendToFile(path, bytes);
        else
            return 2;
        // The reply that runUnprivileged parses: three flags on the first line, then the message.
        // The message comes last so that it may contain newlines itself.
        std::printf("%d %d %d\n%s", int(r.ok), int(r.writtenInPlace), int(r.savedInPlace), r.message.toUtf8().constData());
        std::fflush(stdout);
        return 0;
    }
    return 2;
}

// Runs before main(): a child does its job and never reaches the tests.
const bool childDispatched = [] {
    // An initializer of a namespace-scope variable, which is why it runs before GoogleTest starts.
    // The parent has to set the variable for its child alone; set for the whole run, it would keep
    // the tests from running at all.
    const QByteArray mode = qgetenv("QUO_RELIABILITY_CHILD");
    // _Exit skips destructors, exit handlers and the flushing of stdio, so runChild must flush
    // whatever it prints.
    if (!mode.isEmpty())
        std::_Exit(runChild(mode));
    return false;
}();

QString selfPath()
{
    // The kernel's link to the running executable, so the helper is this same binary whatever the
    // current folder or the way it was started.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool chmodPath(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

struct stat statOf(const QString &path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    // A failed call is not reported here; the caller gets a zeroed struct.
    return st;
}

// The parts of a QuoFileResult that the child can print. The defaults describe a failure, so a
// child that gave no usable answer is not taken for a success.
struct OpResult {
    bool ok = false;
    bool writtenInPlace = false;
    bool savedInPlace = false;
    QString message;
};

// Runs one file operation as an unprivileged user: as "nobody" through setpriv when this
// process is root, else in this process (which is unprivileged already).
OpResult runUnprivileged(const char *op, const QString &path, const QByteArray &bytes = QByteArray())
{
    OpResult out;
    // Root passes permission checks that bind other users, so the real operation has to run in
    // another process when the tests run as root.
    if (::geteuid() != 0) {
        QByteArray read;
        QuoFileResult r;
        if (qstrcmp(op, "read") == 0)
            r = QuoFileIO::readFile(path, &read);
        else if (qstrcmp(op, "save") == 0)
            r = QuoFileIO::writeFileAtomically(path, bytes);
        else
            r = QuoFileIO::appendToFile(path, bytes);
        return {r.ok, r.writtenInPlace, r.savedInPlace, r.message};
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUO_RELIABILITY_CHILD"), QStringLiteral("op"));
    env.insert(QStringLiteral("QUO_CHILD_OP"), QString::fromLatin1(op));
    env.insert(QStringLiteral("QUO_CHILD_PATH"), path);
    env.insert(QStringLiteral("QUO_CHILD_BYTES"), QString::fromLatin1(bytes.toHex()));
    child.setProcessEnvironment(env);
    // setpriv changes the user and group and then runs this binary, which finds the variables set
    // above and does the operation instead of the tests. The supplementary groups are cleared
    // because root's groups could still open doors that "nobody" does not have.
    child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), selfPath()});
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QByteArray output = child.readAllStandardOutput();
    const qsizetype newline = output.indexOf('\n');
    const QList<QByteArray> flags = output.left(newline).split(' ');
    // A child that crashed or printed something else gives a different number of fields. The raw
    // output is then reported, rather than flags being read out of it.
    if (flags.size() != 3) {
        ADD_FAILURE() << "child printed: " << output.toStdString();
        return out;
    }
    out.ok = flags[0] == "1";
    out.writtenInPlace = flags[1] == "1";
    out.savedInPlace = flags[2] == "1";
    // Taken from the first newline to the end, so a message of several lines arrives whole.
    out.message = QString::fromUtf8(output.mid(newline + 1));
    return out;
}

// Fills the file system of `filler` with it, leaving `keepFree` bytes or a little less.
void fillDisk(const QString &filler, qint64 keepFree)
{
    QFile f(filler);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // QFile buffers its writes, so a full disk may show up in flush and not in write; both have to
    // succeed for the loop to go on.
    while (f.write(block) == block.size() && f.flush()) {
    }
    f.close();
    // Gives back keepFree bytes from the end of the filler. The result is held at zero or above,
    // in case the filler itself came out smaller than that.
    ASSERT_TRUE(f.resize(std::max<qint64>(f.size() - keepFree, 0)));
}

bool haveSetpriv()
{
    return !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

} // namespace

// ---- Full disk ------------------------------------------------------------------------------

// Runs inside a private mount namespace with a 256 KiB tmpfs at QUO_FULLDISK_DIR (started by
// FullDisk.SavesAndAppendsThatDoNotFitFailAndKeepTheFile below).
TEST(FullDiskInside, SaveAndAppend)
{
    // The variable is set by the FullDisk test for its child, so in a plain run of the binary this
    // test skips itself and does not fill a real disk.
    const QString folder = QString::fromLocal8Bit(qgetenv("QUO_FULLDISK_DIR"));
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only inside the private file system set up by FullDisk.*";
    const QString todo = folder + QStringLiteral("/todo.txt");
    const QString done = folder + QStringLiteral("/done.txt");
    const QString filler = folder + QStringLiteral("/filler");
    const QByteArray old = linesOf('o', 1500);  // ~70 KiB
    ASSERT_TRUE(QuoFileIO::writeFileAtomically(todo, old).ok);
    ASSERT_TRUE(QuoFileIO::appendToFile(done, linesOf('d', 100)).ok);
    const QByteArray oldDone = readAll(done);

    // Fill the disk, keeping a few KiB free.
    fillDisk(filler, 8192);
    // About 109 KiB against at most 8 KiB free, so it cannot fit beside the old file, nor by
    // growing the old file of about 65 KiB in place.
    const QByteArray larger = linesOf('n', 2500);
    const auto noTemporaryFiles = [&] {
        for (const QString &e : entriesOf(folder))
            EXPECT_FALSE(e.contains(QStringLiteral("quo-save"))) << e.toStdString();
    };

    QuoFileResult r;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        // The switch affects the whole process, so it is set back right after the save, before the
        // checks.
        QuoFileIO::setUnnamedTemporaryFilesEnabled(!named);
        r = QuoFileIO::writeFileAtomically(todo, larger);
        QuoFileIO::setUnnamedTemporaryFilesEnabled(true);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("not enough space"))) << r.message.toStdString();
        EXPECT_EQ(readAll(todo), old);
        noTemporaryFiles();
    }

    // In place (a file with two names): refused before any byte changes.
    const QString second = folder + QStringLiteral("/todo-link.txt");
    // A second name makes the save write into the existing file, where a failure halfway would
    // damage the one copy there is. Removing the name afterwards makes later saves replace the
    // file again.
    ASSERT_EQ(::link(QFile::encodeName(todo).constData(), QFile::encodeName(second).constData()), 0);
    r = QuoFileIO::writeFileAtomically(todo, larger);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("not enough space"))) << r.message.toStdString();
    EXPECT_EQ(readAll(todo), old);
    ASSERT_TRUE(QFile::remove(second));

    // 400 lines are about 17 KiB, more than is free. Part of them might fit, so the equality below
    // also demands that a partly written tail is cut off again.
    r = QuoFileIO::appendToFile(done, linesOf('x', 400));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("not enough space"))) << r.message.toStdString();
    EXPECT_EQ(readAll(done), oldDone);
    r = QuoFileIO::appendToFile(folder + QStringLiteral("/new-archive.txt"), linesOf('x', 400));
    EXPECT_FALSE(r.ok);
    // The append would have had to create this file, so on failure the file must go too, and not
    // stay behind empty or half written.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/new-archive.txt")));
    noTemporaryFiles();

    // Space freed: the next save and append go through.
    ASSERT_TRUE(QFile::remove(filler));
    // With the filler gone the tmpfs has room for the old 65 KiB and the new 109 KiB together,
    // which a replacement needs until the rename.
    r = QuoFileIO::writeFileAtomically(todo, larger);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(readAll(todo), larger);
    r = QuoFileIO::appendToFile(done, "\nx 2025-01-01 archived");
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(readAll(done), oldDone + "\nx 2025-01-01 archived");
    noTemporaryFiles();
}

// The document on a full disk: saving and archiving fail with a message, the tasks stay in the
// window and the files stay as they were; once there is space, the next save writes everything.
class FullDiskDocumentInside : public QuoDocumentFixture {};

TEST_F(FullDiskDocumentInside, SaveAndArchive)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("QUO_FULLDISK_DIR"));
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only inside the private file system set up by FullDisk.*";
    const QString todo = folder + QStringLiteral("/doc-todo.txt");
    const QString archive = folder + QStringLiteral("/doc-done.txt");
    const QString filler = folder + QStringLiteral("/doc-filler");
    // The completed line is longer than a page, so archiving it needs a new block of the disk.
    const QByteArray completed = "x 2020-03-01 paid the rent " + QByteArray(5000, 'r');
    const QByteArray before = completed + "\n(A) call the bank\n" + linesOf('o', 300);
    ASSERT_TRUE(writeAll(todo, before));
    ASSERT_TRUE(writeAll(archive, "x 2020-01-01 older\n"));
    setSetting(QStringLiteral("archiveFilePath"), archive);
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    QString error;
    ASSERT_TRUE(doc.readFromFile(todo, &error)) << error.toStdString();
    QStringList failures;
    QObject::connect(&doc, &QuoDocument::saveFailed, [&](const QString &m) { failures << m; });

    // Leaves no reserve at all, so even the small temporary file of a document save finds no room.
    fillDisk(filler, 0);
    // Adding a task changes the list in memory and succeeds without the disk. The 3000 extra
    // characters make the new contents clearly longer than the file.
    EXPECT_TRUE(doc.addNewTask(QStringLiteral("a task typed while the disk is full ") + QString(3000, u'z')));
    EXPECT_FALSE(doc.saveToFile());
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_TRUE(failures.last().contains(QStringLiteral("not enough space"))) << failures.last().toStdString();
    // The document must stay marked as edited, or it could be closed without the unsaved task
    // being noticed.
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(readAll(todo), before);
    // Taken after the failed save, so it counts the new task. The comparison below shows that
    // archiving drops nothing from the list when the completed line did not reach the archive.
    const qsizetype tasksBefore = doc.taskList().size();
    EXPECT_EQ(doc.archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Failed);
    EXPECT_EQ(doc.taskList().size(), tasksBefore);  // nothing left the list
    EXPECT_EQ(readAll(archive), "x 2020-01-01 older\n");
    EXPECT_EQ(readAll(todo), before);

    ASSERT_TRUE(QFile::remove(filler));
    // No step is needed to recover from the failure: the same call writes the whole list,
    // including the task typed meanwhile.
    EXPECT_TRUE(doc.saveToFile());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_TRUE(readAll(todo).contains("a task typed while the disk is full"));
    EXPECT_EQ(doc.archiveCompletedTasks(), QuoDocument::ArchiveOutcome::Archived);
    EXPECT_EQ(readAll(archive), "x 2020-01-01 older\n" + completed + "\n");
    // Archiving also rewrote the task file; no separate save was called in between.
    EXPECT_FALSE(readAll(todo).contains("paid the rent"));
}

TEST(FullDisk, SavesAndAppendsThatDoNotFitFailAndKeepTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a private mount namespace with a small tmpfs";
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "unshare (util-linux) is not installed";
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Names the folder for the inner tests; without it they would skip themselves.
    env.insert(QStringLiteral("QUO_FULLDISK_DIR"), mountPoint.path());
    child.setProcessEnvironment(env);
    // Error output is merged in, because the text "unshare failed" is looked for below and would
    // otherwise be missed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // After sh -c the next arguments become $0, the mount point, and $1, this binary. exec hands
    // the shell's place to the tests, so their exit code comes back, and 77 is kept for a mount
    // that failed. The filter matches both Inside suites but not FullDisk itself, so the child
    // does not start another child.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$0\" || exit 77; "
                                "exec \"$1\" --gtest_filter=FullDisk*Inside.*"),
                 mountPoint.path(), selfPath()});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() == 77 || output.contains(QStringLiteral("unshare failed")))
        GTEST_SKIP() << "cannot mount a private tmpfs here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not proof enough: a run whose tests were all skipped, or whose filter matched
    // nothing, ends with it too. A new Inside test means changing the number here.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
    EXPECT_TRUE(entriesOf(mountPoint.path()).isEmpty());  // the tmpfs was private to the child
}

// ---- Killed during a save -------------------------------------------------------------------

// Run with unnamed temporary files (the default) and with named ones (file systems without
// O_TMPFILE), where a kill leaves a named file behind that the next save must remove.
class KilledDuringSave : public ::testing::TestWithParam<bool> {};

TEST_P(KilledDuringSave, FileIsAlwaysTheOldOrTheNewContentsAndTheNextSaveLeavesNoTemporaryFile)
{
    const bool named = GetParam();
    // This sets the mode for the saves in this process; the children are told through their
    // environment further down.
    QuoFileIO::setUnnamedTemporaryFilesEnabled(!named);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("todo.txt"));
    // Built here for comparison. The child builds the same two contents itself, and as their
    // letters and lengths differ, a cut-off or mixed file equals neither.
    const QByteArray a = contentA();
    const QByteArray b = contentB();
    ASSERT_TRUE(QuoFileIO::writeFileAtomically(path, a).ok);
    int leftBehind = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUO_RELIABILITY_CHILD"), QStringLiteral("save-loop"));
        env.insert(QStringLiteral("QUO_CHILD_PATH"), path);
        if (named)
            env.insert(QStringLiteral("QUO_CHILD_NAMED_TEMP"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(selfPath(), QStringList());
        ASSERT_TRUE(child.waitForStarted(10000));
        // Kill at different points: before the first save is through, and at spread-out moments
        // in the loop of saves after it.
        if (round % 5 != 0) {
            ASSERT_TRUE(child.waitForReadyRead(20000));
        }
        // Spreads the delays over 0 to 30 ms without random numbers: round 1 waits 7919
        // microseconds, and round 4 waits 31676 % 30000 = 1676.
        std::this_thread::sleep_for(std::chrono::microseconds((round * 7919) % 30000));
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        // Nothing is repaired between rounds: the next child starts with whatever this one left,
        // as after a real crash.
        const QByteArray now = readAll(path);
        EXPECT_TRUE(now == a || now == b) << "size " << now.size();
        // Counted after each kill, so a file that outlives two rounds is counted twice.
        for (const QString &e : entriesOf(dir.path())) {
            if (QuoFileIO::isTemporaryFileNameFor(e, QStringLiteral("todo.txt")))
                ++leftBehind;
        }
    }
    // Reported but not checked: how many kills hit the short time in which a temporary file exists
    // depends on the machine.
    RecordProperty("temporaryFilesLeftByKills", leftBehind);
    std::printf("temporary files left behind by killed saves: %d\n", leftBehind);
    const QuoFileResult r = QuoFileIO::writeFileAtomically(path, "after\n");
    // Set back before the assertion, which would leave the function on failure and carry the
    // setting into later tests.
    QuoFileIO::setUnnamedTemporaryFilesEnabled(true);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("todo.txt")});
    EXPECT_EQ(readAll(path), "after\n");
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, KilledDuringSave, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Turns the parameter into a readable test name, since false and true
                             // would say nothing in a report or a filter.
                             return std::string(info.param ? "Named" : "Unnamed");
                         });

// ---- Permissions ----------------------------------------------------------------------------

TEST(Permissions, UnprivilegedSavesGetAClearMessageAndLoseNothing)
{
    if (::geteuid() == 0 && !haveSetpriv())
        GTEST_SKIP() << "running as root without setpriv: cannot act as an unprivileged user";
    QTemporaryDir root;
    // QTemporaryDir makes its folder accessible to its owner alone. The unprivileged child has to
    // pass through it to reach the cases below.
    ASSERT_TRUE(chmodPath(root.path(), 0755));
    const QByteArray old("(A) old task\n");
    const QByteArray fresh("(B) new task\n");
    struct Case {
        const char *name;
        mode_t folderMode;
        mode_t fileMode;
        bool needsRoot;  // the file belongs to root, the actor is nobody
        const char *op;
        bool expectOk;
        // Compared with savedInPlace: the folder did not allow a replacement file, so the bytes
        // went into the old one and the user should hear about it.
        bool expectInPlaceWarning;
        QStringList expectedInMessage;  // one of them
    } cases[] = {
        {"read-only file in a writable folder", 0777, 0444, false, "save", false, false,
         {QStringLiteral("read-only")}},
        {"writable file in a read-only folder", 0555, 0666, false, "save", true, true,
         {QStringLiteral("not writable")}},
        {"append to a read-only file", 0777, 0444, false, "append", false, false,
         {QStringLiteral("permission denied")}},
        {"unreadable file", 0755, 0200, false, "read", false, false, {QStringLiteral("permission denied")}},
        {"root's file, read-only for others", 0755, 0644, true, "save", false, false,
         {QStringLiteral("read-only")}},
        {"root's file, folder closed to others", 0700, 0666, true, "save", false, false,
         {QStringLiteral("permission denied")}},
        {"root's writable file in a folder writable by all", 0777, 0666, true, "save", true, false, {}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool asRoot = ::geteuid() == 0;
        // These cases need a file that belongs to someone other than the actor, which cannot be
        // set up without root.
        if (c.needsRoot && !asRoot)
            continue;
        // The index moves on for cases that are really run, and each gets a folder of its own, so
        // the modes of one case cannot disturb the next.
        const QString folder = root.filePath(QString::number(index++));
        const QString file = folder + QStringLiteral("/todo.txt");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeAll(file, old));
        if (asRoot && !c.needsRoot) {
            // The unprivileged user owns what it works on.
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobodyUid, nobodyUid), 0);
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobodyUid, nobodyUid), 0);
        }
        // Modes come last: a read-only folder or file would have kept an unprivileged run from
        // creating the file above.
        ASSERT_TRUE(chmodPath(file, c.fileMode));
        ASSERT_TRUE(chmodPath(folder, c.folderMode));
        // Taken after the owner and mode are set, so the later comparison shows what the operation
        // itself changed.
        const struct stat before = statOf(file);

        const OpResult r = runUnprivileged(c.op, file, fresh);
        EXPECT_EQ(r.ok, c.expectOk) << r.message.toStdString();
        EXPECT_EQ(r.savedInPlace, c.expectInPlaceWarning);
        bool mentioned = c.expectedInMessage.isEmpty() == r.message.isEmpty();
        for (const QString &word : c.expectedInMessage)
            mentioned = mentioned || r.message.contains(word);
        EXPECT_TRUE(mentioned) << r.message.toStdString();
        if (!c.expectOk) {
            EXPECT_TRUE(r.message.contains(QStringLiteral("todo.txt"))) << r.message.toStdString();
        }

        // Opens the folder again, so that its contents can be examined and QTemporaryDir can
        // delete them at the end.
        ASSERT_TRUE(chmodPath(folder, 0755));
        // Must come before the file's mode is changed for reading below, or the mode check would
        // see 0644 instead of what the save left.
        const struct stat after = statOf(file);
        // Matters most for root's writable file: "nobody" cannot create a file owned by root, so
        // the owner survives there because the bytes go into the existing file.
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        // One case leaves the file with mode 0200, which its owner could not read back.
        ASSERT_TRUE(chmodPath(file, 0644));
        const bool wrote = c.expectOk && qstrcmp(c.op, "read") != 0;
        EXPECT_EQ(readAll(file), wrote ? fresh : old);
        if (wrote && r.writtenInPlace) {
            // A write reported as in place must have kept the inode; a new number would mean that
            // the file was replaced after all.
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("todo.txt")});
    }
}

TEST(Permissions, MissingFolderIsNamedAndNothingIsCreated)
{
    QTemporaryDir root;
    const QString missing = root.filePath(QStringLiteral("moved-away/todo.txt"));
    for (const char *op : {"save", "append"}) {
        SCOPED_TRACE(op);
        const QuoFileResult r = qstrcmp(op, "save") == 0 ? QuoFileIO::writeFileAtomically(missing, "x\n")
                                                        : QuoFileIO::appendToFile(missing, "x\n");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("moved-away"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("does not exist"))) << r.message.toStdString();
        // Neither operation may create the missing folder: it may have been moved or be on a drive
        // that is not mounted, and a new one would hide that.
        EXPECT_TRUE(entriesOf(root.path()).isEmpty());
    }
}

// ---- Several saves of one file at once ------------------------------------------------------

class ConcurrentSaves : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentSaves, EverySaveSucceedsAndTheFileIsOneOfThemWithNoTemporaryFileLeft)
{
    QuoFileIO::setUnnamedTemporaryFilesEnabled(!GetParam());
    // Each save also sweeps stale temporary files of the same file: it must never take the one
    // another save is still writing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("todo.txt"));
    constexpr int threads = 4;
    constexpr int savesEach = 60;
    std::vector<QByteArray> contents;
    // Each thread gets its own letter and length, 200, 250, 300 and 350 lines, so a file mixed
    // from two saves matches none of them.
    for (int t = 0; t < threads; ++t)
        contents.push_back(linesOf(char('a' + t), 200 + 50 * t));
    std::atomic<int> failures = 0;
    std::mutex firstFailureMutex;
    QString firstFailure;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, because the loop changes it while the threads are already
        // running.
        workers.emplace_back([&, t] {
            for (int i = 0; i < savesEach; ++i) {
                const QuoFileResult r = QuoFileIO::writeFileAtomically(path, contents[size_t(t)]);
                // failures++ returns the old value, so exactly one thread sees 0 and stores its
                // message. The main thread reads the message after the joins, when nobody can
                // still be writing it.
                if (!r.ok && failures++ == 0) {
                    const std::lock_guard<std::mutex> lock(firstFailureMutex);
                    firstFailure = r.message;
                }
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    // Follows the joins because the setting is shared by all threads; earlier, some of the saves
    // would run in the other mode.
    QuoFileIO::setUnnamedTemporaryFilesEnabled(true);
    EXPECT_EQ(failures.load(), 0) << firstFailure.toStdString();
    const QByteArray now = readAll(path);
    EXPECT_TRUE(std::find(contents.begin(), contents.end(), now) != contents.end());
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("todo.txt")});
}

// A save kept waiting between making its named temporary file and locking it finds the file
// taken by another save's cleanup of stale temporary files, several times in a row: it makes a
// new one each time and still succeeds, and the file holds its bytes.
TEST(TemporaryFileTakenByAnotherSave, TheSaveStartsOverWithANewOneAndSucceeds)
{
    // An unnamed temporary file has no directory entry that a cleanup could find, so this
    // situation needs named ones.
    QuoFileIO::setUnnamedTemporaryFilesEnabled(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("todo.txt"));
    ASSERT_TRUE(writeAll(path, "old\n"));
    int taken = 0;
    bool inner = false;
    // Runs inside the save whenever it reaches a pause point. The inner flag is needed because the
    // nested save passes the same point and would otherwise call itself without end. After 5
    // losses the handler does nothing, so the outer save can finish.
    QuoTestPause::setHandler([&](const char *point) {
        if (qstrcmp(point, "TEMPORARY_CREATED") != 0 || inner || taken == 5)
            return;
        // Another save of the same file runs now: its cleanup sees the fresh, unlocked file.
        inner = true;
        // Runs to its end while the outer save is held between creating and locking its file, so
        // "other\n" is on disk before the outer save goes on.
        EXPECT_TRUE(QuoFileIO::writeFileAtomically(path, "other\n").ok);
        inner = false;
        ++taken;
    });
    const QuoFileResult r = QuoFileIO::writeFileAtomically(path, "mine\n");
    // The handler refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    QuoTestPause::setHandler({});
    QuoFileIO::setUnnamedTemporaryFilesEnabled(true);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    // Proves that the pause point was reached again after each loss, so the outer save really made
    // a new file each time.
    EXPECT_EQ(taken, 5);
    // The outer save started first but finishes last, so its bytes are the ones that stay.
    EXPECT_EQ(readAll(path), QByteArray("mine\n"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("todo.txt")});
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, ConcurrentSaves, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Named" : "Unnamed");
                         });

// ---- A file size limit (ulimit -f) ----------------------------------------------------------

TEST(FileSizeLimit, WritesBeyondTheLimitFailAndLeaveEveryFileAsItWas)
{
    // Unlike a full disk this needs no privileges, and it also stops writes into blocks that are
    // already reserved, so the in-place path has to write the old bytes back.
    QTemporaryDir dir;
    const QString todo = dir.filePath(QStringLiteral("todo.txt"));
    const QString linked = dir.filePath(QStringLiteral("linked.txt"));
    const QString second = dir.filePath(QStringLiteral("second-name.txt"));
    const QString done = dir.filePath(QStringLiteral("done.txt"));
    const QByteArray old = linesOf('o', 200);
    for (const QString &p : {todo, linked, done})
        ASSERT_TRUE(writeAll(p, old));
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(second).constData()), 0);
    // 50 more lines are 2140 bytes, well beyond the 100 bytes of slack in the limit below.
    const QByteArray larger = old + linesOf('n', 50);

    // By default this signal ends the process. Ignored, it lets the write fail with an error code
    // that the save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Lowers the soft limit and keeps the hard one, because an unprivileged process may raise its
    // soft limit again but not a lowered hard limit.
    rlimit limit{rlim_t(old.size() + 100), saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The four operations run without checks in between: the limit holds for the whole process,
    // including a test report written to a file, and an assertion that returned early would leave
    // it in force.
    const QuoFileResult atomic = QuoFileIO::writeFileAtomically(todo, larger);
    const QuoFileResult inPlace = QuoFileIO::writeFileAtomically(linked, larger);
    const QuoFileResult appended = QuoFileIO::appendToFile(done, linesOf('x', 10));
    // The counter-check: 10 bytes less than the old contents stay under the limit, so the failures
    // above come from the size and not from a limit that stops all writing.
    const QuoFileResult fits = QuoFileIO::writeFileAtomically(todo, old.left(old.size() - 10));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    for (const QuoFileResult &r : {atomic, inPlace, appended}) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("too large"))) << r.message.toStdString();
    }
    EXPECT_TRUE(fits.ok) << fits.message.toStdString();
    EXPECT_EQ(readAll(todo), old.left(old.size() - 10));
    // The in-place write could store up to 100 bytes past the old length before it failed, so
    // equality here needs both the old bytes and the old length back.
    EXPECT_EQ(readAll(linked), old);
    EXPECT_EQ(readAll(second), old);
    EXPECT_EQ(readAll(done), old);
    const QStringList expected = {QStringLiteral("done.txt"), QStringLiteral("linked.txt"),
                                  QStringLiteral("second-name.txt"), QStringLiteral("todo.txt")};
    // No extra names: the failed replacement removed its temporary file although it could not
    // finish it.
    EXPECT_EQ(entriesOf(dir.path()), expected);
}

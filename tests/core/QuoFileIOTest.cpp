// SPDX-License-Identifier: MIT
#include "core/document/QuoFileIO.h"

#include "core/document/QuoFileFingerprint.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using QuoTestSupport::readAll;
using QuoTestSupport::writeAll;

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with an empty folder of its own,
// which QTemporaryDir deletes at the end.
struct FileIOTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Hidden and System matter here: the temporary files of a save start with a dot, and pipes or
    // dangling links would otherwise be left out. Sorting by name lets tests compare whole lists.
    QStringList entries(const QString &sub = QString()) const
    {
        return QDir(sub.isEmpty() ? dir.path() : dir.filePath(sub))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// With followLinks false the link itself is examined, which is how tests see that a save kept it.
// A failing call is recorded as a test failure and the zeroed struct is returned.
struct stat statOf(const QString &p, bool followLinks = true)
{
    struct stat st{};
    const QByteArray e = QFile::encodeName(p);
    const int rc = followLinks ? ::stat(e.constData(), &st) : ::lstat(e.constData(), &st);
    EXPECT_EQ(rc, 0) << p.toStdString();
    return st;
}

mode_t umaskNow()
{
    // The umask can be read through this call by setting it, so a temporary value goes in and the
    // old one is put straight back. It belongs to the whole process: a file another thread creates
    // in between would get 022.
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

QByteArray sampleBytes(int lines)
{
    QByteArray b;
    for (int i = 0; i < lines; ++i)
        b += "(A) 2024-01-0" + QByteArray::number(i % 9 + 1) + " task " + QByteArray::number(i) + " +proj @ctx\n";
    return b;
}

} // namespace

TEST_F(FileIOTest, ReadFileReturnsEveryByte)
{
    const QByteArray odd("a\r\nb\0c\xff\xfe\n", 11);
    const QByteArray big = sampleBytes(100000);
    for (const QByteArray &content : {QByteArray(), odd, big}) {
        SCOPED_TRACE(content.size());
        ASSERT_TRUE(writeAll(path("t.txt"), content));
        // Filled beforehand so that the comparison also proves the buffer is replaced and not
        // appended to, even when the file is empty.
        QByteArray bytes("junk");
        const QuoFileResult r = QuoFileIO::readFile(path("t.txt"), &bytes);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(bytes, content);
        // The bytes of a document's file are kept as long as it is open: no room to spare.
        EXPECT_LE(bytes.capacity(), content.size() + 64 * 1024);
    }
}

TEST_F(FileIOTest, ReadFileFailuresExplainThemselvesAndLoadNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Ten digits and a newline make 11 bytes: one too many for the limit of 10 in the table, and
    // just right for the 11 tried at the end.
    ASSERT_TRUE(writeAll(path("eleven.txt"), "0123456789\n"));
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test. The read has to come back with a refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0644), 0);
    ASSERT_TRUE(writeAll(path("secret.txt"), "hidden\n"));
    // Mode 0 takes away even the owner's read permission, but root is not bound by it, hence
    // needsUnprivileged in the table.
    ASSERT_EQ(::chmod(QFile::encodeName(path("secret.txt")).constData(), 0), 0);
    struct Case {
        const char *name;
        qint64 maxBytes;
        const char *expected;
        bool needsUnprivileged;
    } cases[] = {
        {"missing.txt", QuoFileIO::defaultMaxBytes, "it does not exist", false},
        {"folder", QuoFileIO::defaultMaxBytes, "is a folder", false},
        {"pipe", QuoFileIO::defaultMaxBytes, "not a regular file", false},
        {"eleven.txt", 10, "too large", false},
        {"secret.txt", QuoFileIO::defaultMaxBytes, "permission denied", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivileged && ::geteuid() == 0)
            continue;  // root reads anything; covered by the unprivileged run of the battery
        QByteArray bytes("junk");
        const QuoFileResult r = QuoFileIO::readFile(path(QString::fromLatin1(c.name)), &bytes, c.maxBytes);
        EXPECT_FALSE(r.ok);
        // A failed read must also clear what the caller's buffer held, so that old bytes cannot be
        // taken for the file's contents.
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.expected))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.name))) << r.message.toStdString();
    }
    QByteArray bytes;
    EXPECT_TRUE(QuoFileIO::readFile(path("eleven.txt"), &bytes, 11).ok);  // the limit is inclusive
    EXPECT_EQ(bytes.size(), 11);
}

TEST_F(FileIOTest, WriteCreatesOrReplacesAndKeepsPermissionBits)
{
    const QString p = path("todo.txt");
    QuoFileResult r = QuoFileIO::writeFileAtomically(p, "a\n");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(readAll(p), "a\n");
    // A new file gets the mode an ordinary program would give it: with a umask of 022 that is
    // 0644. The mask 07777 drops the file type bits from st_mode.
    EXPECT_EQ(statOf(p).st_mode & 07777, 0666 & ~umaskNow());

    for (const mode_t mode : {mode_t(0640), mode_t(0755), mode_t(0600)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
        // A replacement is made while the old file still exists, so its inode number cannot be a
        // reused one and the comparison below is reliable.
        const ino_t before = statOf(p).st_ino;
        // The mode doubles as a line count: 0640 is 416 lines, 0755 is 493 and 0600 is 384. The
        // contents therefore differ in each round, and a save that wrote nothing would be noticed.
        const QByteArray content = sampleBytes(int(mode));
        r = QuoFileIO::writeFileAtomically(p, content);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_FALSE(r.writtenInPlace);
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(readAll(p), content);
        EXPECT_EQ(statOf(p).st_mode & 07777, mode);
        EXPECT_NE(statOf(p).st_ino, before);  // replaced, not overwritten
    }
    // Empty contents are a valid save and must leave an empty file, neither a refusal nor a
    // deletion.
    r = QuoFileIO::writeFileAtomically(p, QByteArray());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(QFileInfo(p).size(), 0);
    // The listing includes hidden entries, so this also shows that the saves left no temporary
    // file.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("todo.txt")});
}

TEST_F(FileIOTest, WriteThroughSymlinksReplacesTheFinalTargetAndKeepsTheLinks)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("links")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data/deep")));
    const QString target = path("data/deep/todo.txt");
    struct Case {
        const char *name;
        // link path (relative to dir) -> link text, created in order
        std::vector<std::pair<const char *, QString>> links;
        bool targetExists;
    } cases[] = {
        {"relative into another folder", {{"links/todo.txt", QStringLiteral("../data/deep/todo.txt")}}, true},
        {"absolute", {{"links/todo.txt", target}}, true},
        {"chain", {{"links/step2", QStringLiteral("../data/deep/todo.txt")},
                   {"links/step1", QStringLiteral("step2")},
                   {"links/todo.txt", QStringLiteral("step1")}}, true},
        {"same folder", {{"data/deep/alias.txt", QStringLiteral("todo.txt")}}, true},
        {"dangling", {{"links/todo.txt", QStringLiteral("../data/deep/todo.txt")}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder. What an earlier case left has to go first, because symlink
        // fails when the name is taken; removing a link does not touch the file it points to.
        QFile::remove(target);
        for (const auto &l : c.links)
            QFile::remove(path(QString::fromLatin1(l.first)));
        if (c.targetExists) {
            ASSERT_TRUE(writeAll(target, "old\n"));
            // A usual umask would not produce 0604 for a new file, so finding it again after the
            // save shows that the mode was carried over from the old target.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
        }
        for (const auto &l : c.links)
            ASSERT_EQ(::symlink(QFile::encodeName(l.second).constData(),
                                QFile::encodeName(path(QString::fromLatin1(l.first))).constData()), 0);
        // The links are listed innermost first, so the last one is the entrance to the chain.
        const QString linkPath = path(QString::fromLatin1(c.links.back().first));
        EXPECT_EQ(QDir::cleanPath(QuoFileIO::resolvedTargetPath(linkPath)), target);
        const QuoFileResult r = QuoFileIO::writeFileAtomically(linkPath, "new\n");
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        for (const auto &l : c.links) {
            const QString lp = path(QString::fromLatin1(l.first));
            // Uses lstat: following the link would report the target's type, and a link replaced
            // by a regular file would go unnoticed.
            EXPECT_TRUE(S_ISLNK(statOf(lp, false).st_mode)) << l.first;
            EXPECT_EQ(QFile::symLinkTarget(lp).isEmpty(), false);
        }
        EXPECT_EQ(readAll(target), "new\n");
        EXPECT_EQ(readAll(linkPath), "new\n");
        if (c.targetExists) {
            EXPECT_EQ(statOf(target).st_mode & 07777, 0604);
        }
        // Both folders are searched, because a temporary file could have been left beside the link
        // as well as beside the target.
        const QStringList deep = entries(QStringLiteral("data/deep"));
        for (const QString &e : deep)
            EXPECT_FALSE(e.contains(QStringLiteral("quo-save"))) << e.toStdString();
        for (const QString &e : entries(QStringLiteral("links")))
            EXPECT_FALSE(e.contains(QStringLiteral("quo-save"))) << e.toStdString();
    }
}

TEST_F(FileIOTest, WriteFailuresSayWhyAndChangeNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Two links that point at each other, so following them never arrives at a file. Creating
    // loop1 before loop2 works because symlink does not check its target.
    ASSERT_EQ(::symlink("loop2", QFile::encodeName(path("loop1")).constData()), 0);
    ASSERT_EQ(::symlink("loop1", QFile::encodeName(path("loop2")).constData()), 0);
    const QStringList before = entries();
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"gone/todo.txt", "the folder"},
        {"folder", "is a folder"},
        {"loop1", "loop"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QuoFileResult r = QuoFileIO::writeFileAtomically(path(QString::fromLatin1(c.name)), "x\n");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.expected))) << r.message.toStdString();
        EXPECT_EQ(entries(), before);
        // A temporary file made inside the folder itself would not show up in the outer listing,
        // so the folder is checked too.
        EXPECT_TRUE(entries(QStringLiteral("folder")).isEmpty());
    }
    // An empty path is answered with a failed result like other bad targets.
    EXPECT_FALSE(QuoFileIO::writeFileAtomically(QString(), "x").ok);
}

// Replacing the file by a rename would leave b.txt attached to the old inode with the old
// contents. Writing into the existing inode keeps both names on one file, at the price of not
// being atomic.
TEST_F(FileIOTest, FileWithSeveralHardLinksIsWrittenInPlaceSoAllNamesSeeTheNewContents)
{
    const QString a = path("a.txt");
    const QString b = path("b.txt");
    ASSERT_TRUE(writeAll(a, sampleBytes(50)));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    const ino_t inode = statOf(a).st_ino;
    // The file first grows from 50 to 200 lines, then shrinks to one line and then to nothing, so
    // a write that forgot to cut off the old tail would fail here.
    for (const QByteArray &content : {sampleBytes(200), QByteArray("short\n"), QByteArray()}) {
        SCOPED_TRACE(content.size());
        const QuoFileResult r = QuoFileIO::writeFileAtomically(a, content);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(r.writtenInPlace);
        EXPECT_FALSE(r.savedInPlace);  // by policy: nothing to warn about
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(readAll(b), content);
        EXPECT_EQ(statOf(a).st_ino, inode);
        // Still two links: neither name was detached from the inode.
        EXPECT_EQ(statOf(b).st_nlink, nlink_t(2));
    }
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(FileIOTest, OwnerAndGroupOfAnotherUsersFileSurviveASave)
{
    // Giving a file to another user takes privileges that an ordinary account does not have.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    const QString p = path("todo.txt");
    ASSERT_TRUE(writeAll(p, "old\n"));
    // The save runs as root, so a replacement file starts out owned by root. The old owner and
    // group have to be applied to it, or the other user would lose the file.
    ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0640), 0);
    const QuoFileResult r = QuoFileIO::writeFileAtomically(p, "new\n");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const struct stat st = statOf(p);
    EXPECT_EQ(st.st_uid, uid_t(65534));
    EXPECT_EQ(st.st_gid, gid_t(65534));
    EXPECT_EQ(st.st_mode & 07777, 0640);
    EXPECT_EQ(readAll(p), "new\n");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("todo.txt")});
}

TEST_F(FileIOTest, StaleTemporaryFilesOfThisFileGoAndNothingElse)
{
    const QString p = path("todo.txt");
    ASSERT_TRUE(writeAll(p, "old\n"));
    // Near misses that the cleanup must leave alone: a suffix of five characters, a temporary file
    // of another target, an ordinary backup, a name without the leading dot, and a proper
    // temporary name that is locked.
    const QStringList keep = {
        QStringLiteral(".todo.txt.quo-save-short"), QStringLiteral(".other.txt.quo-save-Ab12Cd"),
        QStringLiteral("todo.txt.backup"), QStringLiteral("todo.txt.quo-save-Ab12Cd"),
        QStringLiteral(".todo.txt.quo-save-InUse1"),
    };
    for (const QString &name : keep)
        ASSERT_TRUE(writeAll(path(name), "keep\n"));
    // The one name that should go: a dot, the target's full name, ".quo-save-" and six letters or
    // digits, with no lock held on it.
    ASSERT_TRUE(writeAll(path(".todo.txt.quo-save-Ab12Cd"), "stale, partly writ"));
    // A save in progress in another process holds the lock on its temporary file.
    const int busy = ::open(QFile::encodeName(path(".todo.txt.quo-save-InUse1")).constData(), O_RDWR);
    ASSERT_GE(busy, 0);
    // A flock lock belongs to the open file, not to the process, so this descriptor keeps the save
    // below out although both run in the same process.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    const QuoFileResult r = QuoFileIO::writeFileAtomically(p, "new\n");
    ::close(busy);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    QStringList expected = keep;
    expected << QStringLiteral("todo.txt");
    // Sorted because the folder listing comes back in name order.
    expected.sort();
    EXPECT_EQ(entries(), expected);
    for (const QString &name : keep)
        EXPECT_EQ(readAll(path(name)), "keep\n") << name.toStdString();

    struct Case {
        const char *name;
        const char *target;
        bool matches;
    } cases[] = {
        {".todo.txt.quo-save-Ab12Cd", "todo.txt", true},
        {".todo.txt.quo-save-ab12c", "todo.txt", false},
        {".todo.txt.quo-save-ab12c-", "todo.txt", false},
        {"todo.txt.quo-save-Ab12Cd", "todo.txt", false},
        {".todo.txt.quo-save-Ab12Cd", "todo", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuoFileIO::isTemporaryFileNameFor(QString::fromLatin1(c.name), QString::fromLatin1(c.target)),
                  c.matches)
                << c.name;
}

TEST_F(FileIOTest, AppendAddsExactlyTheBytesAndCreatesAMissingFile)
{
    const QString p = path("done.txt");
    // No value means there is no last byte, which holds for a missing file and, at the end of this
    // test, for an empty one. A caller cannot tell the two apart from this result.
    EXPECT_FALSE(QuoFileIO::lastByteOfFile(p).has_value());
    // Separators are the caller's job: the leading newline is part of the given bytes and is
    // written even though the file is new.
    QuoFileResult r = QuoFileIO::appendToFile(p, "\nx 2024-01-02 a");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(readAll(p), "\nx 2024-01-02 a");
    EXPECT_EQ(QuoFileIO::lastByteOfFile(p), std::optional<char>('a'));
    r = QuoFileIO::appendToFile(p, "\r\nx 2024-01-03 b\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(readAll(p), "\nx 2024-01-02 a\r\nx 2024-01-03 b\n");
    EXPECT_EQ(QuoFileIO::lastByteOfFile(p), std::optional<char>('\n'));
    // Appending nothing succeeds and adds no newline.
    ASSERT_TRUE(QuoFileIO::appendToFile(p, QByteArray()).ok);
    EXPECT_EQ(readAll(p), "\nx 2024-01-02 a\r\nx 2024-01-03 b\n");
    EXPECT_EQ(statOf(p).st_mode & 07777, 0666 & ~umaskNow());

    // Through a link: the target grows, the link stays.
    ASSERT_EQ(::symlink("done.txt", QFile::encodeName(path("alias")).constData()), 0);
    ASSERT_TRUE(QuoFileIO::appendToFile(path("alias"), "\nc").ok);
    // The file already ended in a newline and the appended text starts with one, hence the empty
    // line before "c".
    EXPECT_TRUE(readAll(p).endsWith("b\n\nc"));
    EXPECT_TRUE(S_ISLNK(statOf(path("alias"), false).st_mode));
    ASSERT_TRUE(writeAll(path("empty.txt"), QByteArray()));
    EXPECT_FALSE(QuoFileIO::lastByteOfFile(path("empty.txt")).has_value());
}

TEST_F(FileIOTest, AppendFailuresSayWhyAndChangeNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QStringList before = entries();
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"gone/done.txt", "the folder"},
        {"folder", "is a folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QuoFileResult r = QuoFileIO::appendToFile(path(QString::fromLatin1(c.name)), "x\n");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.expected))) << r.message.toStdString();
        // For the missing folder this shows that append creates the last part of a path at most,
        // never the folders above it.
        EXPECT_EQ(entries(), before);
    }
}

TEST_F(FileIOTest, ConditionalSaveNeverOverwritesAnotherProgramsChange)
{
    const QString p = path("todo.txt");
    ASSERT_TRUE(QuoFileIO::writeFileAtomically(p, "mine\n").ok);
    // The fingerprint stands for what this program believes is on disk. It is made from the bytes
    // just saved and has to be renewed after each successful save, or the next one would be
    // compared with outdated contents.
    QuoFileFingerprint known = QuoFileFingerprint::ofBytes(p, "mine\n");

    QuoFileResult r = QuoFileIO::writeFileAtomicallyIfUnchanged(p, "second\n", known);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(r.changedOnDisk);
    known = QuoFileFingerprint::ofBytes(p, "second\n");

    // Rewritten with the same bytes by a rename: nothing to lose, the save goes through.
    ASSERT_TRUE(writeAll(path("copy"), "second\n"));
    // The rename gives the path another inode, so the full fingerprints differ; the save must fall
    // back on comparing contents.
    ASSERT_TRUE(QFile::remove(p) && QFile::rename(path("copy"), p));
    r = QuoFileIO::writeFileAtomicallyIfUnchanged(p, "third\n", known);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    known = QuoFileFingerprint::ofBytes(p, "third\n");

    // Another program appends: refused, and its line stays.
    {
        // The inner scope closes the file, which flushes the line to disk before the save looks at
        // it.
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("theirs\n");
    }
    r = QuoFileIO::writeFileAtomicallyIfUnchanged(p, "fourth\n", known);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.changedOnDisk);
    EXPECT_TRUE(r.message.contains(QStringLiteral("changed by another program"))) << r.message.toStdString();
    EXPECT_EQ(readAll(p), "third\ntheirs\n");
    // The refused save must not leave its unused temporary file behind either.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("todo.txt")});

    // A file that must not exist yet, and a file that was deleted meanwhile.
    const QuoFileFingerprint absent = QuoFileFingerprint::of(path("new.txt"));
    EXPECT_TRUE(QuoFileIO::writeFileAtomicallyIfUnchanged(path("new.txt"), "n\n", absent).ok);
    EXPECT_TRUE(QuoFileIO::writeFileAtomicallyIfUnchanged(path("new.txt"), "n2\n", absent).changedOnDisk);
    EXPECT_EQ(readAll(path("new.txt")), "n\n");
    const QuoFileFingerprint before = QuoFileFingerprint::of(path("new.txt"));
    ASSERT_TRUE(QFile::remove(path("new.txt")));
    // A deletion counts as a change: the save is refused and does not bring the file back.
    EXPECT_TRUE(QuoFileIO::writeFileAtomicallyIfUnchanged(path("new.txt"), "n3\n", before).changedOnDisk);
    EXPECT_FALSE(QFileInfo::exists(path("new.txt")));

    // In place (two names): refused before a byte changes.
    ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(path("second-name")).constData()), 0);
    // known still describes "third\n" while the disk holds the appended line as well. The second
    // name sends the save down the in-place path, where a check made after the first write would
    // come too late.
    r = QuoFileIO::writeFileAtomicallyIfUnchanged(p, "fifth\n", known);
    EXPECT_TRUE(r.changedOnDisk);
    EXPECT_EQ(readAll(path("second-name")), "third\ntheirs\n");
}

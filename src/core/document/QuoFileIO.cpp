// SPDX-License-Identifier: MIT
#include "core/document/QuoFileIO.h"

#include "core/document/QuoFileFingerprint.h"
#include "core/document/QuoFileLock.h"
#include "core/document/QuoTestPause.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <atomic>

#include <cerrno>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The context of this file's messages, as lupdate files them.
struct QuoFileIOText {
    Q_DECLARE_TR_FUNCTIONS(QuoFileIO)
};

QString displayName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor on every path out of a function.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

enum class Action { Open, Save, Append };

// Why an operation failed and what the person can do about it, from the errno value.
QString reasonAndAdvice(int err, Action action)
{
    switch (err) {
    case ENOENT:
        return action == Action::Open
                ? QuoFileIOText::tr("it does not exist. Check that the file has not been moved, renamed or deleted.")
                : QuoFileIOText::tr("the file or its folder no longer exists. Check that the folder has not been "
                     "moved or deleted, then try again.");
    case EACCES:
    case EPERM:
        return action == Action::Open
                ? QuoFileIOText::tr("permission denied. Check the file's permissions.")
                : QuoFileIOText::tr("permission denied. Check the permissions of the file and its folder.");
    case ENOSPC:
        return QuoFileIOText::tr("there is not enough space on the disk. Free some space and try again.");
    case EDQUOT:
        return QuoFileIOText::tr("your disk quota is exceeded. Free some space and try again.");
    case EROFS:
        return QuoFileIOText::tr("the disk is read-only. Save the file to another place.");
    case EISDIR:
        return QuoFileIOText::tr("it is a folder, not a file. Choose a file.");
    case ENOTDIR:
        return QuoFileIOText::tr("a part of its path is not a folder. Check the path.");
    case ELOOP:
        return QuoFileIOText::tr("its symbolic links form a loop. Fix or remove the link.");
    case ENAMETOOLONG:
        return QuoFileIOText::tr("its name is too long. Choose a shorter name.");
    case EIO:
        return QuoFileIOText::tr("a read or write error occurred on the disk. Check the disk and try again.");
    case ETXTBSY:
    case EBUSY:
        return QuoFileIOText::tr("it is in use by another program. Close that program and try again.");
    case ENOMEM:
        return QuoFileIOText::tr("there is not enough memory. Close other programs and try again.");
    case EFBIG:
        return QuoFileIOText::tr("the file would become too large for the disk. Save it to another place.");
    default:
        return QuoFileIOText::tr("%1. Try again.").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

QString openFailure(const QString &path, int err)
{
    return QuoFileIOText::tr("The file “%1” could not be opened: %2").arg(displayName(path), reasonAndAdvice(err, Action::Open));
}

QString saveFailure(const QString &path, int err)
{
    return QuoFileIOText::tr("The file “%1” could not be saved: %2").arg(displayName(path), reasonAndAdvice(err, Action::Save));
}

QString appendFailure(const QString &path, int err)
{
    return QuoFileIOText::tr("The text could not be added to the file “%1”: %2")
            .arg(displayName(path), reasonAndAdvice(err, Action::Append));
}

QString missingFolderMessage(const QString &path, const QString &folder, bool append)
{
    const QString what = append ? QuoFileIOText::tr("The text could not be added to the file “%1”: ")
                                : QuoFileIOText::tr("The file “%1” could not be saved: ");
    return what.arg(displayName(path))
            + QuoFileIOText::tr("the folder “%1” does not exist. Check that the folder has not been moved or "
                 "deleted, or choose another place.")
                      .arg(displayName(folder));
}

QString notRegularMessage(const QString &path, bool isFolder)
{
    return isFolder ? QuoFileIOText::tr("“%1” is a folder, not a file. Choose a file.").arg(displayName(path))
                    : QuoFileIOText::tr("“%1” is not a regular file (it may be a device or a pipe). Choose a "
                         "regular file.")
                              .arg(displayName(path));
}

// Writes all of `data` at the descriptor's position (or at `offset` when it is >= 0), going on
// after partial writes; false with errno set when the full count could not be written. A write
// that returns 0 is treated as a full disk: nothing more is going to fit.
bool writeAll(int fd, const char *data, qint64 size, qint64 offset = -1)
{
    qint64 done = 0;
    while (done < size) {
        const size_t chunk = size_t(std::min<qint64>(size - done, qint64(1) << 30));
        const ssize_t n = offset >= 0 ? ::pwrite(fd, data + done, chunk, off_t(offset + done))
                                      : ::write(fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool syncFd(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void syncFolder(const QString &folder)
{
    // Makes a rename or a new directory entry durable; a failure here cannot be acted on (the
    // file's bytes are already on disk), so it is not reported.
    Fd dfd(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.valid())
        ::fsync(dfd.get());
}

// Reads the whole descriptor from offset 0. False with errno set on failure.
bool readAllFd(int fd, QByteArray *out, qint64 expected, qint64 maxBytes, bool *tooLarge)
{
    *tooLarge = false;
    out->clear();
    try {
        out->resize(qsizetype(std::max<qint64>(expected, 0)));
        qint64 done = 0;
        for (;;) {
            if (done == out->size()) {
                // The file may have grown since it was measured: a small read tells whether
                // there is more before the buffer grows, so that a file read at the size
                // measured (nearly always) keeps a buffer of its own size, not half again.
                char probe[16 * 1024];
                const qint64 room = maxBytes - done;
                const size_t wanted = size_t(std::min<qint64>(qint64(sizeof probe), std::max<qint64>(room, 0) + 1));
                const ssize_t n = ::pread(fd, probe, wanted, off_t(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return false;
                if (n == 0)
                    break;
                if (n > room) {
                    *tooLarge = true;
                    return false;
                }
                const qint64 grow = std::max<qint64>(out->size() / 2, 64 * 1024);
                out->resize(qsizetype(std::max<qint64>(done + n, std::min<qint64>(out->size() + grow, maxBytes))));
                std::memcpy(out->data() + done, probe, size_t(n));
                done += n;
                continue;
            }
            const ssize_t n = ::pread(fd, out->data() + done, size_t(out->size() - done), off_t(done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0)
                break;
            done += n;
        }
        out->resize(qsizetype(done));
        // A file that grew or shrank while it was read leaves room that the bytes, which are
        // kept as long as the document, need not hold on to.
        if (out->capacity() - done > done / 16 + 64 * 1024)
            out->squeeze();
        return true;
    } catch (const std::bad_alloc &) {
        out->clear();
        errno = ENOMEM;
        return false;
    }
}

mode_t currentUmask()
{
    // umask() can only be read by setting it, which races with other threads creating files;
    // the kernel shows it in /proc/self/status.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(value);
            }
        }
    }
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

constexpr char tempMarker[] = ".quo-save-";
constexpr char tempAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
std::atomic<bool> unnamedTemporaryFiles = true;
constexpr int tempRandomLength = 6;  // mkstemp's XXXXXX
constexpr int maxNameBytesInTemp = 200;  // keeps the temporary name below NAME_MAX

QByteArray tempPrefixFor(const QByteArray &targetName)
{
    return '.' + targetName.left(maxNameBytesInTemp) + tempMarker;
}

bool isTempNameFor(const QByteArray &name, const QByteArray &targetName)
{
    const QByteArray prefix = tempPrefixFor(targetName);
    if (name.size() != prefix.size() + tempRandomLength || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes temporary files of earlier saves of `targetName` whose process is gone: a live save
// holds an exclusive lock on its temporary file, which the kernel drops when the process dies.
void removeStaleTemporaryFiles(const QString &folder, const QByteArray &targetName)
{
    const QByteArray folderBytes = encoded(folder);
    DIR *dir = ::opendir(folderBytes.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTempNameFor(name, targetName))
            continue;
        Fd fd(::openat(dirFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid())
            continue;
        struct stat byFd{};
        struct stat byName{};
        if (::fstat(fd.get(), &byFd) != 0 || !S_ISREG(byFd.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;  // a save in progress
        // Unlink only the file that was locked, not one that took its name meanwhile.
        if (::fstatat(dirFd, entry->d_name, &byName, AT_SYMLINK_NOFOLLOW) == 0
            && byName.st_ino == byFd.st_ino && byName.st_dev == byFd.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}


constexpr char recoveryMarker[] = ".quo-recovery";

QByteArray recoveryNameFor(const QByteArray &targetName)
{
    return '.' + targetName.left(maxNameBytesInTemp) + recoveryMarker;
}

bool folderWritable(const QByteArray &folder)
{
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

// $XDG_STATE_HOME/quo/recovery (~/.local/state/quo/recovery): side files of files whose folder
// cannot hold them. Persistent, unlike the runtime folder, because they must survive a crash.
QString stateRecoveryFolder()
{
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (!QFileInfo(state).isAbsolute())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quo/recovery");
}

QByteArray stateNameFor(const QString &target)
{
    return QCryptographicHash::hash(encoded(QuoFileLock::keyPath(target)), QCryptographicHash::Sha256).toHex().left(40);
}

// Writes a complete, synced file `name` in `folder` (mode 0600): the bytes go to a locked
// temporary file first, which takes the name only once it is complete, so a crash never leaves
// a partial file under that name. An existing file of that name is replaced. False with errno.
bool writeSideFile(const QByteArray &folder, const QByteArray &name, const QByteArray &bytes)
{
    removeStaleTemporaryFiles(QFile::decodeName(folder), name);
    QByteArray temp = folder + '/' + tempPrefixFor(name) + "XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    const QByteArray final = folder + '/' + name;
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()) || !syncFd(fd.get())
        || ::rename(temp.constData(), final.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        errno = err;
        return false;
    }
    fd.reset();
    syncFolder(QFile::decodeName(folder));
    return true;
}

// The folders that may hold side files of `target`, in the order they are tried: its own, the
// state folder, and the private folder of lock files (kept in memory only, but it survives a
// killed process, and it is there for a user without a home folder).
QList<QByteArray> sideFolderCandidates(const QString &target)
{
    return {encoded(QFileInfo(target).absolutePath()), encoded(stateRecoveryFolder()),
            encoded(QuoFileLock::lockFolder())};
}

// The folder for side files of `target`: the first candidate that is writable (the state folder
// is created when needed). *beside tells whether it is the file's own folder.
QByteArray sideFolderFor(const QString &target, bool *beside)
{
    const QList<QByteArray> candidates = sideFolderCandidates(target);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QByteArray &folder = candidates.at(i);
        if (folder.isEmpty())
            continue;
        if (i == 1 && QDir().mkpath(QFile::decodeName(folder)))
            ::chmod(folder.constData(), 0700);
        if (folderWritable(folder)) {
            *beside = i == 0;
            return folder;
        }
    }
    *beside = true;
    return candidates.first();  // fails with the folder's own reason
}

QByteArray recoveryCopyName(const QString &target, bool beside)
{
    return beside ? recoveryNameFor(encoded(QFileInfo(target).fileName())) : stateNameFor(target) + recoveryMarker;
}

// Puts the bytes an in-place write is about to write into the recovery copy; *copyPath gets its
// path. False with errno when it cannot be written (then the file must not be touched).
bool writeRecoveryCopy(const QString &target, const QByteArray &bytes, QByteArray *copyPath)
{
    bool beside = true;
    const QByteArray folder = sideFolderFor(target, &beside);
    const QByteArray name = recoveryCopyName(target, beside);
    if (!writeSideFile(folder, name, bytes))
        return false;
    *copyPath = folder + '/' + name;
    return true;
}

void removeRecoveryCopy(const QByteArray &copyPath)
{
    if (copyPath.isEmpty())
        return;
    ::unlink(copyPath.constData());
    syncFolder(QFileInfo(QFile::decodeName(copyPath)).absolutePath());
}

// Waits until no process holds the file open for writing, so that whatever a writer that
// opened it before it was replaced writes is in it when it is looked at. The kernel grants a
// read lease only while nobody has the file open for writing; where leases are not available
// (another user's file without the right, some network file systems) the caller looks at once.
// A writer that keeps the file open for longer than the bound is not waited for.
void waitForWritersOf(int fd)
{
    int pauseMs = 1;
    for (int waited = 0; waited < 3000; waited += pauseMs) {
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            return;
        }
        if (errno != EAGAIN && errno != EINTR)
            return;
        if (waited == 0)
            QuoTestPause::at("REPLACED_FILE_BUSY");
        ::usleep(useconds_t(pauseMs) * 1000);
        pauseMs = std::min(pauseMs * 2, 16);
    }
}

struct InPlaceOutcome {
    bool ok = false;
    int err = 0;
    bool restored = true;  // on failure: the old bytes are back
};

// Overwrites the file's bytes in place: reserve, write, cut to size, sync. On a failed write the
// old bytes are written back, so the file stays as it was.
InPlaceOutcome writeInPlace(const QString &target, const QByteArray &bytes)
{
    InPlaceOutcome outcome;
    Fd fd(::open(encoded(target).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        outcome.err = errno;
        return outcome;
    }
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) {
        outcome.err = errno;
        return outcome;
    }
    QByteArray old;
    bool tooLarge = false;
    if (!readAllFd(fd.get(), &old, st.st_size, std::numeric_limits<qint64>::max(), &tooLarge)) {
        outcome.err = errno;
        return outcome;
    }
    const qint64 oldSize = old.size();
    const qint64 newSize = bytes.size();
    if (newSize > oldSize) {
        // Reserving the blocks first turns a full disk into a clean failure before any byte of
        // the file changes. File systems without fallocate go on and rely on the restore below.
        if (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, off_t(oldSize), off_t(newSize - oldSize)) != 0
            && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
            outcome.err = errno;
            return outcome;
        }
    }
    // From the moment the first byte of the file changes until it is synced, a crash would
    // leave a mix of old and new bytes: the recovery copy lets the next open finish the save.
    QByteArray copyPath;
    if (!writeRecoveryCopy(target, bytes, &copyPath)) {
        outcome.err = errno;
        return outcome;
    }
    auto restore = [&]() {
        const bool back = writeAll(fd.get(), old.constData(), oldSize, 0)
                && ::ftruncate(fd.get(), off_t(oldSize)) == 0 && syncFd(fd.get());
        outcome.restored = back;
        // A file that could not be brought back keeps its copy, so the next open finishes it.
        if (back)
            removeRecoveryCopy(copyPath);
    };
    if (!writeAll(fd.get(), bytes.constData(), newSize, 0)) {
        outcome.err = errno;
        restore();
        return outcome;
    }
    if (::ftruncate(fd.get(), off_t(newSize)) != 0) {
        outcome.err = errno;
        restore();
        return outcome;
    }
    if (!syncFd(fd.get())) {
        outcome.err = errno;
        restore();
        return outcome;
    }
    removeRecoveryCopy(copyPath);
    outcome.ok = true;
    return outcome;
}

QString inPlaceFailureMessage(const QString &path, const InPlaceOutcome &outcome)
{
    QString message = saveFailure(path, outcome.err);
    if (!outcome.restored)
        message += QLatin1Char(' ')
                + QuoFileIOText::tr("The file's old contents could not be fully written back either; it may be "
                     "damaged. Save again once the problem is solved.");
    return message;
}

} // namespace

QuoFileResult QuoFileIO::readFile(const QString &path, QByteArray *bytes, qint64 maxBytes)
{
    Q_ASSERT(bytes);
    if (!bytes)
        return QuoFileResult::failure(QuoFileIOText::tr("No place to hold the file's contents was given."));
    bytes->clear();
    if (path.isEmpty())
        return QuoFileResult::failure(QuoFileIOText::tr("No file name was given. Choose a file."));
    // O_NONBLOCK: opening a named pipe must not hang; it is refused below.
    Fd fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return QuoFileResult::failure(openFailure(path, errno));
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0)
        return QuoFileResult::failure(openFailure(path, errno));
    if (!S_ISREG(st.st_mode))
        return QuoFileResult::failure(notRegularMessage(path, S_ISDIR(st.st_mode)));
    const auto tooLargeMessage = [&](qint64 size) {
        const QLocale locale;
        return QuoFileIOText::tr("The file “%1” could not be opened: it is too large (%2; at most %3 can be "
                  "opened). Split it into smaller files.")
                .arg(displayName(path), locale.formattedDataSize(size), locale.formattedDataSize(maxBytes));
    };
    if (st.st_size > maxBytes)
        return QuoFileResult::failure(tooLargeMessage(st.st_size));
    bool tooLarge = false;
    if (!readAllFd(fd.get(), bytes, st.st_size, maxBytes, &tooLarge)) {
        const int err = errno;
        bytes->clear();
        if (tooLarge)
            return QuoFileResult::failure(tooLargeMessage(maxBytes + 1));
        return QuoFileResult::failure(QuoFileIOText::tr("The file “%1” could not be read: %2")
                                              .arg(displayName(path), reasonAndAdvice(err, Action::Open)));
    }
    return QuoFileResult::success();
}

QString QuoFileIO::resolvedTargetPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray enc = encoded(current);
        struct stat st{};
        if (::lstat(enc.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(qsizetype(std::max<off_t>(st.st_size, 0)) + 256, Qt::Uninitialized);
        const ssize_t n = ::readlink(enc.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return current;
        target.truncate(qsizetype(n));
        const QString link = QFile::decodeName(target);
        current = QFileInfo(link).isAbsolute() ? link : QFileInfo(current).absolutePath() + QLatin1Char('/') + link;
    }
    return QString();
}

bool QuoFileIO::isTemporaryFileNameFor(const QString &fileName, const QString &targetFileName)
{
    return isTempNameFor(encoded(fileName), encoded(targetFileName));
}

QuoFileResult QuoFileIO::writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    return save(path, bytes, nullptr);
}

QuoFileResult QuoFileIO::writeFileAtomicallyIfUnchanged(const QString &path, const QByteArray &bytes,
                                                        const QuoFileFingerprint &expected)
{
    return save(path, bytes, &expected);
}

bool QuoFileIO::isReadOnlyFile(const QString &path, const struct stat &st)
{
    // No write bit at all is read-only for everyone, root too: access() lets root write to
    // any file, so it alone would replace a file its owner made read-only (444 or 000).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(AT_FDCWD, encoded(path).constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

QuoFileResult QuoFileIO::save(const QString &path, const QByteArray &bytes, const QuoFileFingerprint *expected)
{
    if (path.isEmpty())
        return QuoFileResult::failure(QuoFileIOText::tr("No file name was given. Choose where to save the file."));
    const QString target = resolvedTargetPath(path);
    if (target.isEmpty())
        return QuoFileResult::failure(saveFailure(path, ELOOP));
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QByteArray targetName = encoded(targetInfo.fileName());

    struct stat old{};
    bool exists = ::stat(encoded(target).constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return QuoFileResult::failure(saveFailure(path, errno));
    if (exists && !S_ISREG(old.st_mode))
        return QuoFileResult::failure(notRegularMessage(path, S_ISDIR(old.st_mode)));
    if (!exists) {
        struct stat dirStat{};
        if (::stat(encoded(folder).constData(), &dirStat) != 0) {
            if (errno == ENOENT)
                return QuoFileResult::failure(missingFolderMessage(path, folder, false));
            return QuoFileResult::failure(saveFailure(path, errno));
        }
        if (!S_ISDIR(dirStat.st_mode))
            return QuoFileResult::failure(saveFailure(path, ENOTDIR));
    }

    // Whether the file is still the one the caller last read or wrote; checked as late as
    // possible, right before the bytes replace it.
    const auto unchanged = [&]() {
        if (!expected)
            return true;
        const QuoFileFingerprint now = QuoFileFingerprint::statusOf(target);
        if (now.exists != expected->exists)
            return false;
        if (!now.exists)
            return true;
        if (now.size == expected->size && now.modificationTimeNs == expected->modificationTimeNs
            && now.inode == expected->inode && now.device == expected->device)
            return true;
        // Rewritten with the same bytes (touched, copied back): nothing would be lost.
        return !expected->contentHash.isEmpty() && QuoFileFingerprint::of(target).hasSameContent(*expected);
    };
    const auto changedMessage = [&]() {
        QuoFileResult result = QuoFileResult::failure(
                QuoFileIOText::tr("The file “%1” was changed by another program while it was being saved, so it was "
                   "not overwritten.")
                        .arg(displayName(path)));
        result.changedOnDisk = true;
        return result;
    };
    if (!unchanged())
        return changedMessage();

    const auto inPlace = [&](bool warn) {
        if (!unchanged())
            return changedMessage();
        const InPlaceOutcome outcome = writeInPlace(target, bytes);
        if (!outcome.ok)
            return QuoFileResult::failure(inPlaceFailureMessage(path, outcome));
        QuoFileResult result = QuoFileResult::success();
        result.writtenInPlace = true;
        if (warn) {
            result.savedInPlace = true;
            result.message = QuoFileIOText::tr("The file “%1” was saved, but not atomically: its folder “%2” is not "
                                "writable, so the file was overwritten in place. A copy of the new "
                                "contents was kept elsewhere until the save was complete, so an "
                                "interrupted save is finished when the file is opened again. Allow "
                                "writing to the folder to make saves atomic again.")
                                     .arg(displayName(path), displayName(folder));
        }
        return result;
    };

    // A file its owner made read-only is not replaced behind their back, although the folder
    // would allow it.
    if (exists && isReadOnlyFile(target, old))
        return QuoFileResult::failure(QuoFileIOText::tr("The file “%1” could not be saved: it is read-only. Make it writable "
                                         "or save it under another name.")
                                              .arg(displayName(path)));

    // Replacing a file with several names would leave the other names with the old contents.
    if (exists && old.st_nlink > 1)
        return inPlace(false);

    removeStaleTemporaryFiles(folder, targetName);

    const QByteArray folderBytes = encoded(folder);
    const QByteArray tempPrefix = folderBytes + '/' + tempPrefixFor(targetName);
    // While it is written the temporary file has no name (O_TMPFILE), so a crash or a kill
    // leaves nothing behind; it is named right before the rename. File systems without unnamed
    // files get a named one. Either is locked from creation until after the rename.
    QByteArray tempPath;  // empty while the file has no name
    Fd fd;
    if (unnamedTemporaryFiles.load() && ::access("/proc/self/fd", X_OK) == 0) {
        fd.reset(::open(folderBytes.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd.valid())
            ::flock(fd.get(), LOCK_EX | LOCK_NB);
    }
    const bool unnamed = fd.valid();
    for (int attempt = 0; attempt < 3 && !fd.valid(); ++attempt) {
        tempPath = tempPrefix + "XXXXXX";
        fd.reset(::mkostemp(tempPath.data(), O_CLOEXEC));
        if (!fd.valid())
            break;
        // Between creating and locking, another save's cleanup may have taken the file for a
        // stale one and removed it: then start over with a new one. A file system without
        // locks (ENOLCK) is used without this protection.
        struct stat mine{};
        const bool takenByCleaner = ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (takenByCleaner || (::fstat(fd.get(), &mine) == 0 && mine.st_nlink == 0)) {
            fd.reset();
            errno = EBUSY;
        }
    }
    if (!fd.valid()) {
        const int err = errno;
        tempPath.clear();
        if (exists && (err == EACCES || err == EPERM))  // the file itself is writable (checked above)
            return inPlace(true);
        if (err == ENOENT)
            return QuoFileResult::failure(missingFolderMessage(path, folder, false));
        return QuoFileResult::failure(saveFailure(path, err));
    }
    // From here on a named temporary file must go on every failure.
    bool renamed = false;
    struct TempRemover {
        const QByteArray &path;
        const bool &renamed;
        ~TempRemover()
        {
            if (!renamed && !path.isEmpty())
                ::unlink(path.constData());
        }
    } remover{tempPath, renamed};

    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    if (exists) {
        struct stat mine{};
        if (::fstat(fd.get(), &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)
            && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
            // The owner cannot be kept on a new file: write into the existing one instead.
            fd.reset();
            if (!tempPath.isEmpty())
                ::unlink(tempPath.constData());
            renamed = true;  // nothing left to remove
            return inPlace(false);
        }
    }
    // After fchown, which may clear set-user-ID bits. File systems without Unix permissions
    // (FAT on a USB stick) refuse the call; their files all have the same bits anyway.
    if (::fchmod(fd.get(), mode) != 0 && errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return QuoFileResult::failure(saveFailure(path, errno));
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()))
        return QuoFileResult::failure(saveFailure(path, errno));
    if (!syncFd(fd.get()))
        return QuoFileResult::failure(saveFailure(path, errno));
    if (unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
        int err = EEXIST;
        for (int attempt = 0; attempt < 20 && tempPath.isEmpty(); ++attempt) {
            QByteArray candidate = tempPrefix;
            for (int i = 0; i < tempRandomLength; ++i)
                candidate += tempAlphabet[QRandomGenerator::global()->bounded(int(sizeof tempAlphabet - 1))];
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                tempPath = candidate;
            else if ((err = errno) != EEXIST)
                break;
        }
        if (tempPath.isEmpty())
            return QuoFileResult::failure(saveFailure(path, err));
    }
    // The file about to be replaced stays open: a program that writes into it from now on (a
    // shell `>>` that opened it before the rename) writes into a file that is no longer the
    // task list, and what it wrote is found there afterwards.
    Fd replaced;
    struct stat seen{};
    if (expected && expected->exists) {
        replaced.reset(::open(encoded(target).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (replaced.valid() && ::fstat(replaced.get(), &seen) != 0)
            replaced.reset();
    }
    if (!unchanged())
        return changedMessage();
    QuoTestPause::at("BEFORE_RENAME");
    if (::rename(tempPath.constData(), encoded(target).constData()) != 0) {
        const int err = errno;
        if (err == ENOENT && ::access(folderBytes.constData(), F_OK) != 0)
            return QuoFileResult::failure(missingFolderMessage(path, folder, false));
        return QuoFileResult::failure(saveFailure(path, err));
    }
    renamed = true;
    fd.reset();
    syncFolder(folder);
    QuoTestPause::at("AFTER_RENAME");
    QuoFileResult result = QuoFileResult::success();
    if (replaced.valid())
        waitForWritersOf(replaced.get());
    struct stat now{};
    if (replaced.valid() && ::fstat(replaced.get(), &now) == 0
        && (now.st_size != seen.st_size || now.st_mtim.tv_sec != seen.st_mtim.tv_sec
            || now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec)) {
        QByteArray bytesNow;
        bool tooLarge = false;
        if (readAllFd(replaced.get(), &bytesNow, now.st_size, std::numeric_limits<qint64>::max(), &tooLarge)
            && (expected->contentHash.isEmpty() || QuoFileFingerprint::hashOf(bytesNow) != expected->contentHash)) {
            result.replacedFileChanged = true;
            result.replacedBytes = bytesNow;
        }
    }
    return result;
}

void QuoFileIO::setUnnamedTemporaryFilesEnabled(bool enabled)
{
    unnamedTemporaryFiles.store(enabled);
}

QuoFileResult QuoFileIO::appendToFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return QuoFileResult::failure(QuoFileIOText::tr("No file name was given. Choose a file."));
    const QString target = resolvedTargetPath(path);
    if (target.isEmpty())
        return QuoFileResult::failure(appendFailure(path, ELOOP));
    const QByteArray enc = encoded(target);
    const QString folder = QFileInfo(target).absolutePath();

    bool created = false;
    Fd fd(::open(enc.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid() && errno == ENOENT) {
        fd.reset(::open(enc.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        created = fd.valid();
        if (!fd.valid() && errno == EEXIST)  // created by someone else meanwhile
            fd.reset(::open(enc.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    }
    if (!fd.valid()) {
        const int err = errno;
        if (err == ENOENT)
            return QuoFileResult::failure(missingFolderMessage(path, folder, true));
        if (err == EISDIR)
            return QuoFileResult::failure(notRegularMessage(path, true));
        return QuoFileResult::failure(appendFailure(path, err));
    }
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0)
        return QuoFileResult::failure(appendFailure(path, errno));
    if (!S_ISREG(st.st_mode))
        return QuoFileResult::failure(notRegularMessage(path, S_ISDIR(st.st_mode)));
    // Root may open any file for writing; one its owner made read-only is still left alone.
    if (!created && isReadOnlyFile(target, st))
        return QuoFileResult::failure(appendFailure(path, EACCES));
    const off_t oldSize = st.st_size;

    const auto undo = [&](int err) {
        if (created) {
            fd.reset();
            ::unlink(enc.constData());
        } else {
            // Best effort: the append's own failure is what gets reported.
            [[maybe_unused]] const int truncated = ::ftruncate(fd.get(), oldSize);
            syncFd(fd.get());
        }
        return QuoFileResult::failure(appendFailure(path, err));
    };
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()))
        return undo(errno);
    if (!syncFd(fd.get()))
        return undo(errno);
    fd.reset();
    if (created)
        syncFolder(folder);
    return QuoFileResult::success();
}

std::optional<char> QuoFileIO::lastByteOfFile(const QString &path)
{
    Fd fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return std::nullopt;
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return std::nullopt;
    char c = 0;
    for (;;) {
        const ssize_t n = ::pread(fd.get(), &c, 1, st.st_size - 1);
        if (n == 1)
            return c;
        if (n < 0 && errno == EINTR)
            continue;
        return std::nullopt;
    }
}

QStringList QuoFileIO::recoveryCopyPathsFor(const QString &path)
{
    const QString target = resolvedTargetPath(path);
    if (target.isEmpty())
        return {};
    QStringList paths;
    const QList<QByteArray> folders = sideFolderCandidates(target);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (!folders.at(i).isEmpty())
            paths.append(QFile::decodeName(folders.at(i) + '/' + recoveryCopyName(target, i == 0)));
    }
    return paths;
}

QuoFileResult QuoFileIO::finishInterruptedSave(const QString &path)
{
    const QString target = resolvedTargetPath(path);
    if (target.isEmpty())
        return QuoFileResult::success();
    for (const QString &copy : recoveryCopyPathsFor(target)) {
        struct stat st{};
        if (::lstat(encoded(copy).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        QByteArray intended;
        const QuoFileResult readCopy = readFile(copy, &intended);
        if (!readCopy.ok)
            return QuoFileResult::failure(
                    QuoFileIOText::tr("The last save of “%1” was interrupted, and the copy it kept, “%2”, cannot be read: %3 "
                       "The file may be damaged; nothing was changed.")
                            .arg(displayName(path), displayName(copy), readCopy.message));
        QByteArray current;
        const bool exists = QFileInfo::exists(target);
        if (exists && !readFile(target, &current).ok)
            return QuoFileResult::failure(
                    QuoFileIOText::tr("The last save of “%1” was interrupted, and the file cannot be read to finish it. "
                       "The bytes that were being saved are kept in “%2”.")
                            .arg(displayName(path), displayName(copy)));
        if (exists && current == intended) {
            // Only the copy's removal was interrupted.
            removeRecoveryCopy(encoded(copy));
            continue;
        }
        QString aside;
        if (exists) {
            bool beside = true;
            const QByteArray folder = sideFolderFor(target, &beside);
            const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            const QByteArray name = encoded(QFileInfo(target).fileName() + QStringLiteral(".damaged-") + stamp);
            if (!writeSideFile(folder, name, current))
                return QuoFileResult::failure(
                        QuoFileIOText::tr("The last save of “%1” was interrupted, and the file's damaged bytes could not be "
                           "kept aside (%2), so it was not finished. The bytes that were being saved are kept in “%3”.")
                                .arg(displayName(path), reasonAndAdvice(errno, Action::Save), displayName(copy)));
            aside = QFile::decodeName(folder + '/' + name);
        }
        const QuoFileResult written = writeFileAtomically(target, intended);
        if (!written.ok)
            return QuoFileResult::failure(
                    QuoFileIOText::tr("The last save of “%1” was interrupted and could not be finished: %2 The bytes that "
                       "were being saved are kept in “%3”.")
                            .arg(displayName(path), written.message, displayName(copy)));
        removeRecoveryCopy(encoded(copy));
        QuoFileResult result = QuoFileResult::success();
        result.message = aside.isEmpty()
                ? QuoFileIOText::tr("The last save of “%1” was interrupted; it has been finished from the copy that was kept.")
                          .arg(displayName(path))
                : QuoFileIOText::tr("The last save of “%1” was interrupted; it has been finished from the copy that was kept. "
                     "What the file held before is kept as “%2”.")
                          .arg(displayName(path), displayName(aside));
        return result;
    }
    return QuoFileResult::success();
}

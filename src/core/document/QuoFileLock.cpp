// SPDX-License-Identifier: MIT
#include "core/document/QuoFileLock.h"

#include "core/document/QuoFileIO.h"
#include "core/document/QuoTestPause.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QThread>

#include <atomic>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The context of this file's messages, as lupdate files them.
struct QuoFileLockText {
    Q_DECLARE_TR_FUNCTIONS(QuoFileLock)
};

int initialTimeout()
{
    const char *env = std::getenv("QUO_LOCK_TIMEOUT_MS");
    if (env && *env) {
        char *end = nullptr;
        const long value = std::strtol(env, &end, 10);
        if (end && !*end && value >= 0 && value <= 24L * 3600 * 1000)
            return int(value);
    }
    return 10000;
}

std::atomic<int> timeoutMs = initialTimeout();

struct Held {
    int fd = -1;
    int count = 0;
};

// The locks this thread holds, by key path. flock() locks belong to an open file description,
// so a second open of the same lock file in this thread would wait for the first forever.
// Never destroyed: a lock may be let go by a static object at exit, after thread-local objects
// are gone.
QHash<QString, Held> &heldLocks()
{
    thread_local QHash<QString, Held> *held = new QHash<QString, Held>;
    return *held;
}

// A folder we may keep lock files in: a real folder (no link), writable and searchable.
bool usableFolder(const QByteArray &path, bool mustBeOurs)
{
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (mustBeOurs && (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0))
        return false;
    return ::access(path.constData(), W_OK | X_OK) == 0;
}

bool makeFolder(const QByteArray &path, bool mustBeOurs)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return usableFolder(path, mustBeOurs);
}

} // namespace

QString QuoFileLock::keyPath(const QString &path)
{
    const QString target = QuoFileIO::resolvedTargetPath(path);
    if (target.isEmpty())
        return target;
    const QFileInfo info(target);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

QString QuoFileLock::lockFolder(QString *error)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && usableFolder(runtime, false)) {
        const QByteArray folder = runtime + "/quo";
        if (makeFolder(folder, false))
            return QFile::decodeName(folder);
    }
    // A cron job or a service has no XDG_RUNTIME_DIR while the user's session (and its editor)
    // has /run/user/<uid>: both must meet at the same lock files.
    const QByteArray session = "/run/user/" + QByteArray::number(::geteuid());
    if (usableFolder(session, true)) {
        const QByteArray folder = session + "/quo";
        if (makeFolder(folder, false))
            return QFile::decodeName(folder);
    }
    // No runtime folder (a cron job, su, a container): a private folder in the temporary
    // folder. One that another user made for us is not used: they could hold or remove locks.
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/quo-" + QByteArray::number(::geteuid());
    if (makeFolder(folder, true))
        return QFile::decodeName(folder);
    if (error)
        *error = QuoFileLockText::tr("no private folder for lock files could be had (“%1” is missing, not a folder, "
                    "not writable, or belongs to another user). Set XDG_RUNTIME_DIR to a private "
                    "folder, or remove “%1”.")
                         .arg(QDir::toNativeSeparators(QFile::decodeName(folder)));
    return QString();
}

QuoFileLock::QuoFileLock(const QString &path, int wait)
{
    const QString display = QDir::toNativeSeparators(path);
    m_key = keyPath(path);
    if (m_key.isEmpty()) {
        m_error = QuoFileLockText::tr("The file “%1” could not be locked against other Quo programs: its symbolic "
                     "links form a loop. Fix or remove the link.")
                          .arg(display);
        return;
    }
    QHash<QString, Held> &held = heldLocks();
    auto it = held.find(m_key);
    if (it != held.end()) {
        ++it->count;
        m_locked = true;
        return;
    }
    QString why;
    const QString folder = lockFolder(&why);
    if (folder.isEmpty()) {
        m_error = QuoFileLockText::tr("The file “%1” could not be locked against other Quo programs: %2").arg(display, why);
        m_key.clear();
        return;
    }
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(m_key), QCryptographicHash::Sha256).toHex().left(40);
    const QByteArray lockPath = QFile::encodeName(folder) + '/' + hash + ".lock";
    // Read-only is enough for flock, and lets another user (root for a user's file) share it.
    int fd = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        m_error = QuoFileLockText::tr("The file “%1” could not be locked against other Quo programs: the lock file "
                     "“%2” cannot be opened (%3). Check the permissions of its folder.")
                          .arg(display, QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
        m_key.clear();
        return;
    }
    const int limit = wait < 0 ? defaultTimeout() : wait;
    QDeadlineTimer deadline(limit);
    int pauseMs = 1;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            m_error = QuoFileLockText::tr("The file “%1” could not be locked against other Quo programs: %2. Try again.")
                              .arg(display, QString::fromLocal8Bit(std::strerror(err)));
            m_key.clear();
            return;
        }
        if (pauseMs == 1)
            QuoTestPause::at("LOCK_BUSY");
        if (deadline.hasExpired()) {
            ::close(fd);
            m_error = QuoFileLockText::tr("The file “%1” is being changed by another Quo program, which did not finish "
                         "within %2 seconds. Nothing was changed. Try again when it is done.")
                              .arg(display, QLocale().toString((limit + 999) / 1000));
            m_key.clear();
            return;
        }
        // Another Quo process holds the file for a few milliseconds per change.
        QThread::msleep(ulong(std::min<qint64>(pauseMs, std::max<qint64>(deadline.remainingTime(), 1))));
        pauseMs = std::min(pauseMs * 2, 16);
    }
    held.insert(m_key, Held{fd, 1});
    m_locked = true;
    QuoTestPause::at("LOCKED");
}

QuoFileLock::~QuoFileLock()
{
    if (!m_locked)
        return;
    QHash<QString, Held> &held = heldLocks();
    auto it = held.find(m_key);
    if (it == held.end())
        return;
    if (--it->count == 0) {
        ::close(it->fd);  // drops the lock
        held.erase(it);
    }
}

void QuoFileLock::setDefaultTimeout(int ms)
{
    timeoutMs.store(ms);
}

int QuoFileLock::defaultTimeout()
{
    return timeoutMs.load();
}

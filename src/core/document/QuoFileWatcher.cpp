// SPDX-License-Identifier: MIT
#include "core/document/QuoFileWatcher.h"

#include "core/document/QuoFileIO.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {
constexpr int maxBurstMs = 2000;       // a longer burst is announced without waiting for quiet
constexpr int maxUnstableRounds = 20;  // settle rounds spent waiting for size/mtime to hold still
}

QuoFileWatcher::QuoFileWatcher(QObject *parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this))
{
    m_realTime.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QuoFileWatcher::settle);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &changedPath) {
        if (changedPath == m_path)
            onFileNotice();
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &changedPath) {
        if (changedPath == m_folder || changedPath == m_targetFolder)
            onFolderNotice();
    });
}

QuoFileWatcher::~QuoFileWatcher() = default;

void QuoFileWatcher::setPath(const QString &path)
{
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    m_timer.stop();
    m_dueAt = -1;
    m_pending = false;
    m_unstableRounds = 0;
    m_watchedInode = 0;
    m_targetFolder.clear();
    if (path.isEmpty()) {
        m_path.clear();
        m_folder.clear();
        m_knownStatus = m_lastStatus = {};
        return;
    }
    const QFileInfo info(path);
    m_path = info.absoluteFilePath();
    m_folder = info.absolutePath();
    m_knownStatus = m_lastStatus = QuoFileFingerprint::statusOf(m_path);
    rearm();
}

void QuoFileWatcher::setSettleInterval(int ms)
{
    m_settleMs = std::max(ms, 1);
}

void QuoFileWatcher::suspend()
{
    ++m_suspendCount;
}

void QuoFileWatcher::resume()
{
    Q_ASSERT(m_suspendCount > 0);
    if (m_suspendCount == 0 || --m_suspendCount > 0)
        return;
    // The save that suspended us may have replaced the file: watch the new one.
    rearm();
    if (m_pending)
        startSettleTimer();
}

void QuoFileWatcher::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_timer.stop();
    m_dueAt = -1;
    if (m_pending)
        startSettleTimer();
}

qint64 QuoFileWatcher::clockMs() const
{
    return m_clock ? m_clock() : m_realTime.elapsed();
}

void QuoFileWatcher::startSettleTimer()
{
    if (m_clock)
        m_dueAt = clockMs() + m_settleMs;
    else
        m_timer.start(m_settleMs);
}

bool QuoFileWatcher::settleTimerActive() const
{
    return m_clock ? m_dueAt >= 0 : m_timer.isActive();
}

bool QuoFileWatcher::settleIfDue()
{
    if (!m_clock || m_dueAt < 0 || clockMs() < m_dueAt)
        return false;
    m_dueAt = -1;
    settle();
    return true;
}

void QuoFileWatcher::rearm()
{
    if (m_path.isEmpty())
        return;
    // A file replaced by a rename keeps its old inode watched as long as someone holds it open,
    // and inotify drops the watch of a deleted inode: compare inodes rather than trusting files().
    const QuoFileFingerprint now = QuoFileFingerprint::statusOf(m_path);
    const bool watching = m_watcher->files().contains(m_path);
    if (watching && (!now.exists || now.inode != m_watchedInode)) {
        m_watcher->removePath(m_path);
        m_watchedInode = 0;
    }
    if (now.exists && !m_watcher->files().contains(m_path) && m_watcher->addPath(m_path))
        m_watchedInode = now.inode;
    if (!m_watcher->directories().contains(m_folder) && QFileInfo(m_folder).isDir())
        m_watcher->addPath(m_folder);
    // The file a link points to is replaced or created again in its own folder.
    const QString resolved = QuoFileIO::resolvedTargetPath(m_path);
    const QString targetFolder = resolved.isEmpty() ? QString() : QFileInfo(resolved).absolutePath();
    if (targetFolder != m_targetFolder) {
        if (!m_targetFolder.isEmpty() && m_targetFolder != m_folder)
            m_watcher->removePath(m_targetFolder);
        m_targetFolder = targetFolder == m_folder ? QString() : targetFolder;
    }
    if (!m_targetFolder.isEmpty() && !m_watcher->directories().contains(m_targetFolder)
        && QFileInfo(m_targetFolder).isDir())
        m_watcher->addPath(m_targetFolder);
}

void QuoFileWatcher::onFileNotice()
{
    rearm();
    noteChange();
}

void QuoFileWatcher::onFolderNotice()
{
    rearm();
    // The folder reports every file created, removed or renamed in it; only a change of our
    // file's status counts.
    const QuoFileFingerprint now = QuoFileFingerprint::statusOf(m_path);
    if (now != (m_pending ? m_lastStatus : m_knownStatus))
        noteChange();
}

void QuoFileWatcher::noteChange()
{
    if (!m_pending) {
        m_pending = true;
        m_unstableRounds = 0;
        m_burstStart = clockMs();
    }
    m_lastStatus = QuoFileFingerprint::statusOf(m_path);
    if (!settleTimerActive() || clockMs() - m_burstStart < maxBurstMs)
        startSettleTimer();
}

void QuoFileWatcher::settle()
{
    if (!m_pending || isSuspended())
        return;  // resume() restarts the timer
    const QuoFileFingerprint now = QuoFileFingerprint::statusOf(m_path);
    if (now != m_lastStatus && m_unstableRounds < maxUnstableRounds) {
        // Still being written without a notice reaching us (or between notices): wait for quiet.
        m_lastStatus = now;
        ++m_unstableRounds;
        startSettleTimer();
        return;
    }
    m_pending = false;
    m_unstableRounds = 0;
    m_knownStatus = now;
    rearm();
    emit changed();
}

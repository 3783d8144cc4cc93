// SPDX-License-Identifier: MIT
#pragma once
// Watches one file for changes made by any program and announces them once they have settled.

#include "core/document/QuoFileFingerprint.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QFileSystemWatcher;

// Lives on the thread that created it and needs that thread's event loop. Watches the file and
// its folder (for a symbolic link also the folder of the file it points to), so it keeps
// watching after the file was replaced by a rename (as saves by other editors and by QuoFileIO
// do), and after it was deleted and created again.
// Notices arriving in a burst are collected: changed() is emitted once no notice has arrived for
// settleInterval() ms and the file's size and modification time have stayed the same meanwhile.
// A burst that goes on for longer than two seconds (a program writing continuously) is announced
// anyway, so a change is never held back for good.
// changed() only says that the file may differ: it also follows the document's own saves (their
// notices arrive after the save), so the receiver compares fingerprints or contents.
class QuoFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit QuoFileWatcher(QObject *parent = nullptr);
    ~QuoFileWatcher() override;

    // Starts watching `path` (an empty path stops watching). The file need not exist yet.
    void setPath(const QString &path);
    QString path() const { return m_path; }

    // Quiet time in ms before changed() is emitted (default 150).
    void setSettleInterval(int ms);
    int settleInterval() const { return m_settleMs; }

    // While suspended (calls nest), changed() is not emitted; notices are remembered and settled
    // after the last resume(). The document suspends the watcher during its own saves, so that a
    // reload never runs in the middle of one.
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspendCount > 0; }

    // Suspends for the lifetime of the guard.
    class Suspension {
    public:
        explicit Suspension(QuoFileWatcher *watcher) : m_watcher(watcher)
        {
            if (m_watcher)
                m_watcher->suspend();
        }
        ~Suspension()
        {
            if (m_watcher)
                m_watcher->resume();
        }
        Suspension(const Suspension &) = delete;
        Suspension &operator=(const Suspension &) = delete;

    private:
        QuoFileWatcher *m_watcher;
    };

    // True while a notice waits to be settled.
    bool hasPendingChange() const { return m_pending; }

    // The watcher's sense of time, for tests: `clock` gives monotonic milliseconds (the burst
    // limit is measured with it). With a clock set, no timer runs: the settle that is due at
    // clock() >= settleDueAt() happens when settleIfDue() is called, so a test decides exactly
    // when quiet time has passed, whatever the machine's load. An empty clock goes back to real
    // time and the timer.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    // The clock time at which the pending settle is due; -1 when none is waiting.
    qint64 settleDueAt() const { return m_pending && m_dueAt >= 0 ? m_dueAt : -1; }
    // Runs the pending settle when it is due; returns whether it ran.
    bool settleIfDue();

signals:
    void changed();

private:
    void onFileNotice();
    void onFolderNotice();
    void noteChange();
    void settle();
    void rearm();
    qint64 clockMs() const;
    void startSettleTimer();
    bool settleTimerActive() const;

    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_timer;
    QString m_path;
    QString m_folder;
    QString m_targetFolder;            // folder of the file a symbolic link at m_path points to
    int m_settleMs = 150;
    int m_suspendCount = 0;
    bool m_pending = false;
    int m_unstableRounds = 0;
    quint64 m_watchedInode = 0;        // inode of the file the watch was added on
    QElapsedTimer m_realTime;
    Clock m_clock;                     // set by tests; empty: real time
    qint64 m_burstStart = 0;           // clock time of the first notice of the pending burst
    qint64 m_dueAt = -1;               // clock time of the pending settle (with a clock set)
    QuoFileFingerprint m_lastStatus;   // status when the last notice arrived
    QuoFileFingerprint m_knownStatus;  // status when changed() was last emitted / setPath
};

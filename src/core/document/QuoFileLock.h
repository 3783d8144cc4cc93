// SPDX-License-Identifier: MIT
#pragma once
// Mutual exclusion between Quo processes (the editor, quo-cli in scripts and cron jobs) that
// read, merge and write the same file.
//
// The lock is an flock() on a small lock file named after a hash of the file's real path
// (symbolic links of the file and of its folders followed), so every name of the same file
// shares one lock. Lock files live in a private folder of the user, never beside the file where
// a sync tool would carry them to other machines:
//   $XDG_RUNTIME_DIR/quo/            when that folder is set and usable, else
//   /run/user/<uid>/quo/             when the user's session folder exists (a cron job or a
//                                    service run while the user is logged in), else
//   <temporary folder>/quo-<uid>/    created with mode 0700 and used only when it is ours.
// Lock files are never removed (a removed lock file would let two processes lock different
// files under one name); they are empty and the runtime folder goes at logout.
//
// Locks nest within a thread: taking the lock of a file this thread already holds succeeds at
// once, and the file stays locked until the outermost holder lets go. Other threads and other
// processes wait. The wait is bounded (10 s by default; QUO_LOCK_TIMEOUT_MS overrides it for
// the whole process): a lock that is not had by then fails with a message, and the caller
// changes nothing.

#include <QString>

#include <memory>

class QuoFileLock {
public:
    // Takes the lock of `path`'s file (which need not exist yet); waits at most timeoutMs
    // (negative: the process default). Check isLocked().
    explicit QuoFileLock(const QString &path, int timeoutMs = -1);
    ~QuoFileLock();
    QuoFileLock(const QuoFileLock &) = delete;
    QuoFileLock &operator=(const QuoFileLock &) = delete;

    bool isLocked() const { return m_locked; }
    // Why the lock is not held: for a person, naming the file and what to do.
    QString errorMessage() const { return m_error; }

    // The real path the lock is keyed by: the final target of symbolic links, in a folder with
    // its links resolved. Empty when the links loop.
    static QString keyPath(const QString &path);
    // The folder holding the lock files (created when needed); empty with *error set when no
    // usable folder could be had.
    static QString lockFolder(QString *error = nullptr);

    // The wait of locks taken with the default timeout, in milliseconds (10000 unless
    // QUO_LOCK_TIMEOUT_MS is set). For tests.
    static void setDefaultTimeout(int ms);
    static int defaultTimeout();

private:
    QString m_key;
    bool m_locked = false;
    QString m_error;
};

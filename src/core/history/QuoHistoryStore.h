// SPDX-License-Identifier: MIT
#pragma once
// The kept versions of one task-list file, in an SQLite database (through Qt SQL) under
// $XDG_DATA_HOME/quo/history/ (~/.local/share when unset), one database per file, named after
// a hash of the file's real path. The folder is private to the user (0700), the files too (0600).
//
// Each version is a row: when it was kept, whether Quo wrote it or another program did (then
// Quo read it back), its added and removed line counts against the version before, its size
// and a hash of its bytes, and its bytes: a compressed full copy, or (most rows) the line
// changes against the row before it. A full copy is kept at the first version and again after
// `fullCopyInterval` versions, or once the changes since the last one outweigh it, so that a
// version is never more than that many changes away from a full copy and the changes never
// take more room than the copies.
//
// Recording a version is one transaction; a process killed during it leaves the database as
// it was before (SQLite's write-ahead log). Several processes may record into the same store:
// each version is taken against the newest row in the database, not against what this
// process last saw.
//
// A store that cannot be read or written as a history store (damaged, not a database,
// unreadable) never stops the caller: it is renamed to "<name>.damaged-<time>" and a new one
// is started in its place; the problem is reported once through takeProblem(). When not even a
// new store can be made, the store stays off for this object, again reported once.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

enum class QuoHistorySource : quint8 {
    Quo = 0,       // this program saved it
    Outside = 1,   // another program wrote it; Quo read it back
};

struct QuoHistoryVersion {
    qint64 number = 0;           // stable within a store, ascending with time
    QDateTime time;              // UTC
    QuoHistorySource source = QuoHistorySource::Quo;
    qint64 addedLines = 0;       // against the version before (the first: all its lines)
    qint64 removedLines = 0;
    qint64 size = 0;             // bytes of the version
};

struct QuoHistoryLimits {
    int keepDays = 90;                        // older versions go (but never the newest ones)
    qint64 maxBytes = 100LL * 1024 * 1024;    // stored bytes per list
    int keepNewest = 50;                      // never thinned out or dropped
    // A full copy after so many versions of changes, or sooner when the changes since the last
    // full copy take more room than it does.
    int fullCopyInterval = 1000;
};

class QuoHistoryStore {
public:
    using Clock = std::function<QDateTime()>;

    // $XDG_DATA_HOME/quo/history (or ~/.local/share/quo/history).
    static QString directory();
    // The database of the task-list file at `filePath` (its real path: symlinks resolved).
    static QString storePathFor(const QString &filePath);

    // Opens (or creates on first use) the store of `filePath`. Nothing fails here; problems
    // show at the first use. `clock` gives the current time (the system clock when empty).
    explicit QuoHistoryStore(const QString &filePath, QuoHistoryLimits limits = {}, Clock clock = {});
    ~QuoHistoryStore();
    QuoHistoryStore(const QuoHistoryStore &) = delete;
    QuoHistoryStore &operator=(const QuoHistoryStore &) = delete;

    QString filePath() const;
    QString storePath() const;
    void setLimits(const QuoHistoryLimits &limits);

    // Keeps `bytes` as a new version unless they are the newest kept version already. Returns
    // whether a version was added. Thins the store out at most once a day, and whenever it
    // has grown beyond its size limit.
    bool record(const QByteArray &bytes, QuoHistorySource source);

    // Every kept version, oldest first.
    QList<QuoHistoryVersion> versions();
    // The bytes of a version; nothing for a number that is not kept (or a store problem).
    std::optional<QByteArray> bytesOf(qint64 number);
    std::optional<QuoHistoryVersion> newest();

    // Drops versions beyond the limits now: older than keepDays; one per day for versions
    // older than a day, one per week for those older than 30 days; the oldest ones while the
    // store is larger than maxBytes. The newest keepNewest versions always stay.
    void thin();
    // Bytes the versions take in the store (their stored data).
    qint64 storedBytes();

    // A problem met since the last call (a damaged store set aside, a store that cannot be
    // made), for the caller to report once; empty when there was none.
    QString takeProblem();

    // Called inside the transaction that records a version, right before it is committed
    // (for tests that stop a writer there); empty switches it off.
    static void setWriteHookForTesting(std::function<void()> hook);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

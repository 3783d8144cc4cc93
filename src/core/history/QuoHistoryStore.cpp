// SPDX-License-Identifier: MIT
#include "core/history/QuoHistoryStore.h"

#include "core/history/QuoLineDiff.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

// Written to the meta table when a store is created and compared each time one is opened.
// openStore() treats a different value as damage, so raising this number without a migration gets
// existing stores set aside and replaced by empty ones.
constexpr int kFormat = 1;
// 86,400,000 ms. The 64-bit type matters for products built on it: 30 * kDayMs is 2,592,000,000,
// which does not fit a 32-bit int.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// What kind of failure an SQLite error is: the store is broken (or not ours to read), or the
// moment is (disk full, input/output error, busy beyond the timeout).
bool meansDamaged(const QSqlError &error)
{
    bool ok = false;
    // SQLite may report an extended code, which keeps the primary code in its low byte: 267 is 11
    // + 256, and the mask turns it back into 11 (SQLITE_CORRUPT). Without a numeric code, only a
    // connection error counts as damage.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return error.type() == QSqlError::ConnectionError;
    switch (code) {
    case 3:    // SQLITE_PERM
    case 8:    // SQLITE_READONLY
    case 11:   // SQLITE_CORRUPT
    case 14:   // SQLITE_CANTOPEN
    case 23:   // SQLITE_AUTH
    case 26:   // SQLITE_NOTADB
        return true;
    default:
        return false;
    }
}

// One hook for the whole process, shared by all store objects.
std::function<void()> &writeHook()
{
    static std::function<void()> hook;
    return hook;
}

// The seed is fixed at 0 instead of the per-process seed that QHash uses, because the result is
// stored in the `hash` column and compared again in later runs.
size_t hashOf(const QByteArray &bytes)
{
    return qHash(QByteArrayView(bytes), size_t(0));
}

// What thinning needs to decide about a version. The data stays in the database until dropAllBut()
// reads it row by row, so listing a large history does not load its contents.
struct Row {
    qint64 number = 0;
    qint64 timeMs = 0;
    bool full = false;
};

// A failure inside one operation; carries the error that decides what happens to the store.
struct Failure {
    QSqlError error;
    bool damaged = false;   // the store's contents make no sense (also without an SQL error)
};

} // namespace

// The public methods that read or write versions go through guarded(), which opens the store on
// demand, runs the work and turns a thrown Failure into a fallback value or a fresh store. query()
// and exec() throw on an SQL error, so the code between them needs no checks of its own, but it
// has to run under a handler for Failure.
struct QuoHistoryStore::Private {
    QString filePath;
    QString storePath;
    QuoHistoryLimits limits;
    Clock clock;
    QString connectionName;
    std::optional<QSqlDatabase> db;
    // Set when the folder cannot be prepared, or when a damaged store cannot be set aside or
    // replaced. Nothing sets it back, so later calls return their fallback without trying again.
    bool off = false;
    QString problem;
    // The newest version as this object last recorded or read it.
    qint64 cachedNumber = 0;
    // Meaningful only together with cachedNumber, where 0 stands for "nothing cached", since
    // AUTOINCREMENT numbers start at 1. It spares recordNow() rebuilding the newest version when
    // this object also recorded that one.
    QByteArray cachedBytes;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTimeUtc(); }

    // Binds `values` to the ? marks in order. The Failure is thrown with damaged = false; whether
    // the store is broken is then decided from the SQLite code in meansDamaged().
    QSqlQuery query(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(*db);
        if (!q.prepare(sql))
            throw Failure{q.lastError(), false};
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw Failure{q.lastError(), false};
        return q;
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(*db);
        if (!q.exec(sql))
            throw Failure{q.lastError(), false};
    }

    void close()
    {
        if (db) {
            db->close();
            // The handle has to go before removeDatabase(), because Qt expects no live
            // QSqlDatabase on a connection that is being removed.
            db.reset();
            QSqlDatabase::removeDatabase(connectionName);
        }
        // Version numbers belong to one database. After setAside() the next store counts from 1
        // again, and an old entry would answer for a different version.
        cachedNumber = 0;
        cachedBytes.clear();
    }

    // mkpath() also makes missing parent folders and succeeds when the folder exists, but only the
    // last folder gets mode 0700. On failure `reason` holds the part that ready() puts into its
    // message.
    bool makePrivateFolder(QString *reason)
    {
        const QString folder = QFileInfo(storePath).absolutePath();
        if (!QDir().mkpath(folder)) {
            *reason = QCoreApplication::translate("QuoHistoryStore", "the folder %1 cannot be made").arg(folder);
            return false;
        }
        // Only the user may look into the history of their lists.
        if (::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0) {
            *reason = QCoreApplication::translate("QuoHistoryStore", "the folder %1 cannot be made private").arg(folder);
            return false;
        }
        return true;
    }

    // Opens the database and checks that it is a history store; throws on failure.
    void openStore()
    {
        // To SQLite an empty file is a valid empty database, so a file newly made by O_CREAT shows
        // up below as one without tables and is filled in there.
        const QByteArray encoded = QFile::encodeName(storePath);
        // Created by us with 0600, so that SQLite's own files (the log) get the same mode.
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            throw Failure{QSqlError(QString(), QString::fromLocal8Bit(strerror(errno)), QSqlError::ConnectionError), true};
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
        // Qt keeps connections in a process-wide table by name, so each opening takes a new one;
        // the atomic counter keeps two threads from drawing the same name.
        static std::atomic<int> counter{0};
        connectionName = QStringLiteral("quo-history-%1").arg(++counter);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db->setDatabaseName(storePath);
        db->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        // SQLite reads the file only when it needs to, so a file that is no database usually
        // passes here and fails in the query below with code 26, which meansDamaged() recognizes.
        if (!db->open())
            throw Failure{db->lastError(), true};
        QSqlQuery tables = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QSet<QString> names;
        while (tables.next())
            names.insert(tables.value(0).toString());
        if (names.isEmpty()) {
            // Freed pages are given back by the incremental vacuum after thinning.
            exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
            // The journal mode cannot be switched inside a transaction, and auto_vacuum has to be
            // set before the first table exists, so both come before BEGIN.
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            // Two processes may both find the new file empty. The write lock makes the second one
            // wait; IF NOT EXISTS and OR IGNORE then leave the tables and rows of the first in
            // place.
            exec(QStringLiteral("BEGIN IMMEDIATE"));
            exec(QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
            exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS versions (number INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL, "
                "source INTEGER NOT NULL, added INTEGER NOT NULL, removed INTEGER NOT NULL, size INTEGER NOT NULL, "
                "hash INTEGER NOT NULL, full INTEGER NOT NULL, data BLOB NOT NULL)"));
            // `thinned` starts at the current time, so a new store is first due for thinning after
            // a day, unless it outgrows its size limit sooner.
            query(QStringLiteral("INSERT OR IGNORE INTO meta (key, value) VALUES ('format', ?), ('path', ?), ('thinned', ?)"),
                  {QString::number(kFormat), filePath, QString::number(now().toMSecsSinceEpoch())});
            exec(QStringLiteral("COMMIT"));
        } else if (!names.contains(QStringLiteral("meta")) || !names.contains(QStringLiteral("versions"))) {
            throw Failure{QSqlError(), true};   // a database, but not a history store
        } else {
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        // A process killed mid-write loses at most its own transaction; the log is synced at
        // checkpoints only, which is enough for a history (a power cut may lose the last
        // versions, never the store).
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // The log is cut back to this after each checkpoint (it would keep its largest size).
        exec(QStringLiteral("PRAGMA journal_size_limit = 1048576"));
        QSqlQuery format = query(QStringLiteral("SELECT value FROM meta WHERE key = 'format'"));
        if (!format.next() || format.value(0).toInt() != kFormat)
            throw Failure{QSqlError(), true};
    }

    // Moves the store (and its log) aside as "<name>.damaged-<time>".
    QString setAside()
    {
        // SQLite must be done with the files before they are renamed. Closing the last connection
        // normally removes the log as well, which is why the side files are checked for existence
        // below.
        close();
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = storePath + QStringLiteral(".damaged-") + stamp;
        // When the same path is set aside again within one second, the second name ends in -2 and
        // the third in -3.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = storePath + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
        if (::rename(QFile::encodeName(storePath).constData(), QFile::encodeName(aside).constData()) != 0)
            return QString();
        // SQLite finds the log by the database's name plus the suffix. It moves along so that
        // versions still only in the log stay with the old store, and so that the new store does
        // not meet a foreign log at its path.
        for (const char *suffix : {"-wal", "-shm"}) {
            const QString side = storePath + QLatin1String(suffix);
            if (QFileInfo::exists(side))
                ::rename(QFile::encodeName(side).constData(), QFile::encodeName(aside + QLatin1String(suffix)).constData());
        }
        return aside;
    }

    // The first message stays until takeProblem() collects it, so a follow-up failure does not
    // hide its cause.
    void report(const QString &message)
    {
        if (problem.isEmpty())
            problem = message;
    }

    // Whether the store is open for use; opens it, or starts a new one beside a damaged one.
    bool ready()
    {
        if (db)
            return true;
        if (off)
            return false;
        QString reason;
        if (!makePrivateFolder(&reason)) {
            off = true;
            report(QCoreApplication::translate("QuoHistoryStore", "The history of %1 is not kept: %2.").arg(QFileInfo(filePath).fileName(), reason));
            return false;
        }
        try {
            openStore();
            return true;
        } catch (const Failure &failure) {
            return startAgain(failure);
        }
    }

    // After a failure: a damaged store is set aside and a new one started; anything else is
    // reported and this use skipped.
    bool startAgain(const Failure &failure)
    {
        const QString name = QFileInfo(filePath).fileName();
        // A Failure thrown because the rows make no sense carries no SQL error, so a fixed text
        // fills its place in the message.
        const QString detail = failure.error.isValid() && !failure.error.text().isEmpty()
            ? failure.error.text()
            : QCoreApplication::translate("QuoHistoryStore", "it is no history store");
        if (!failure.damaged && !meansDamaged(failure.error)) {
            report(QCoreApplication::translate("QuoHistoryStore", "A version of %1 could not be kept in its history (%2).").arg(name, detail));
            return false;
        }
        const QString aside = setAside();
        if (aside.isEmpty()) {
            off = true;
            report(QCoreApplication::translate("QuoHistoryStore", "The history of %1 cannot be read (%2), and cannot be set aside; no versions are kept.")
                       .arg(name, detail));
            return false;
        }
        try {
            openStore();
        } catch (const Failure &again) {
            close();
            off = true;
            report(QCoreApplication::translate("QuoHistoryStore", "The history of %1 cannot be read (%2); it was kept as %3, but a new one cannot be started (%4). "
                      "No versions are kept.")
                       .arg(name, detail, aside, again.error.text()));
            return false;
        }
        report(QCoreApplication::translate("QuoHistoryStore", "The history of %1 could not be read (%2). It was kept as %3, and a new history was started.")
                   .arg(name, detail, aside));
        return true;
    }

    // Runs `work` on a ready store; a failure sets a damaged store aside and (once) runs it
    // again on the new one.
    template <typename Work>
    auto guarded(Work work, decltype(work()) fallback) -> decltype(work())
    {
        // The second round is for the new store that startAgain() opened. `work` starts over from
        // its beginning, so it must not leave half-done effects outside the database. A passing
        // failure such as a full disk gets no second round: startAgain() returns false and the
        // caller gets the fallback.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ready())
                return fallback;
            try {
                return work();
            } catch (const Failure &failure) {
                // The throw may come from between BEGIN and COMMIT; a transaction left open would
                // keep the write lock and make the next BEGIN fail. The result is ignored because
                // a failure outside a transaction leaves nothing to roll back.
                if (db && db->isOpen())
                    QSqlQuery(*db).exec(QStringLiteral("ROLLBACK"));
                if (!startAgain(failure))
                    return fallback;
            }
        }
        return fallback;
    }

    // The bytes of version `number`, from the full copy at or before it; throws when the rows
    // do not give them back.
    QByteArray reconstruct(qint64 number)
    {
        // Thinning may change how a kept version is stored, but not its bytes, so the cached copy
        // stays right for its number.
        if (number == cachedNumber && cachedNumber != 0)
            return cachedBytes;
        // With full copies at 1 and 40, version 43 starts from 40 and applies the changes of rows
        // 41 to 43. max() over no rows still returns one row, holding NULL, hence the isNull()
        // test.
        QSqlQuery base = query(QStringLiteral("SELECT max(number) FROM versions WHERE full = 1 AND number <= ?"), {number});
        if (!base.next() || base.value(0).isNull())
            throw Failure{QSqlError(), true};
        QSqlQuery q = query(QStringLiteral("SELECT number, full, data, size FROM versions WHERE number >= ? AND number <= ? "
                                           "ORDER BY number"),
                            {base.value(0), number});
        QByteArray full;
        QList<QList<QuoLineDiff::Change>> chain;
        qint64 last = 0;
        qint64 size = -1;
        while (q.next()) {
            last = q.value(0).toLongLong();
            const QByteArray data = qUncompress(q.value(2).toByteArray());
            if (q.value(1).toBool()) {
                full = data;
                chain.clear();
            } else {
                std::optional<QList<QuoLineDiff::Change>> changes = QuoLineDiff::deserialize(data);
                if (!changes)
                    throw Failure{QSqlError(), true};
                chain.append(std::move(*changes));
            }
            size = q.value(3).toLongLong();
        }
        std::optional<QByteArray> bytes = QuoLineDiff::applyChain(full, chain);
        // The rows disagree when the last one read is not the one asked for, when a change does
        // not fit the bytes before it, or when the length differs from the stored size. The size
        // test also catches a full copy that qUncompress() returned empty because its data was
        // bad.
        if (last != number || !bytes || size != bytes->size())
            throw Failure{QSqlError(), true};
        return *bytes;
    }

    // What goes into a row: `data` is the compressed version itself when `full` is set, otherwise
    // the compressed list of changes against the row before.
    struct Encoded {
        bool full = false;
        QByteArray data;
        qint64 added = 0;
        qint64 removed = 0;
    };

    static qsizetype lineCount(const QByteArray &bytes)
    {
        // A last line without a line feed counts too: "a\nb" has one feed but two lines, "a\n" has
        // one line, and an empty array has none.
        return bytes.count('\n') + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
    }

    static Encoded fullCopy(const QByteArray &bytes)
    {
        // Level 1 favours speed over size. The counts fit a version with nothing before it;
        // recordNow() replaces them when a later version is stored in full.
        return {true, qCompress(bytes, 1), lineCount(bytes), 0};
    }

    // `before` must be exactly the version of the row that will precede this one, because
    // reconstruct() applies the changes to those bytes.
    static Encoded changesFrom(const QByteArray &before, const QByteArray &bytes)
    {
        const QList<QuoLineDiff::Change> changes = QuoLineDiff::diff(before, bytes);
        const QuoLineDiff::Counts counts = QuoLineDiff::countsOf(changes);
        return {false, qCompress(QuoLineDiff::serialize(changes)), counts.added, counts.removed};
    }

    // `newest` is the last row already stored, and the + 1 below stands for the row about to be
    // written. With an interval of 1000, a full copy at 1 and no gaps, newest = 1000 finds 999
    // rows of changes; 999 + 1 >= 1000 holds, so version 1001 becomes a full copy.
    bool needsFullCopy(qint64 newest)
    {
        QSqlQuery full = query(QStringLiteral("SELECT number, length(data) FROM versions WHERE full = 1 ORDER BY number DESC LIMIT 1"));
        if (!full.next())
            return true;
        // total() gives 0.0 when no row follows the full copy, where sum() would give NULL. Both
        // lengths compared are compressed ones.
        QSqlQuery since = query(QStringLiteral("SELECT count(*), total(length(data)) FROM versions WHERE number > ? AND number <= ?"),
                                {full.value(0), newest});
        since.next();
        // Every so many versions, or when the changes since the last full copy outweigh it.
        return since.value(0).toLongLong() + 1 >= limits.fullCopyInterval
            || since.value(1).toDouble() > full.value(1).toDouble();
    }

    bool recordNow(const QByteArray &bytes, QuoHistorySource source)
    {
        // Takes the write lock before the newest row is read. With a plain BEGIN, another process
        // could add a row between the read and the insert, and the changes would then follow a row
        // they were not taken against.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSqlQuery newest = query(QStringLiteral("SELECT number, size, hash FROM versions ORDER BY number DESC LIMIT 1"));
        Encoded encoded;
        const size_t hash = hashOf(bytes);
        if (!newest.next()) {
            encoded = fullCopy(bytes);
        } else {
            const qint64 number = newest.value(0).toLongLong();
            // An unchanged list ends here without a rebuild of the newest version. The column is
            // signed, so a hash above the signed range is stored as a negative number, and
            // toULongLong() wraps it back.
            if (newest.value(1).toLongLong() == bytes.size() && newest.value(2).toULongLong() == quint64(hash)) {
                exec(QStringLiteral("COMMIT"));
                cachedNumber = number;
                cachedBytes = bytes;
                return false;
            }
            const QByteArray before = reconstruct(number);
            // A different hash does not prove different bytes, for example when another build
            // computed the stored one; this comparison keeps such a case from adding a duplicate.
            if (before == bytes) {
                exec(QStringLiteral("COMMIT"));
                cachedNumber = number;
                cachedBytes = bytes;
                return false;
            }
            encoded = needsFullCopy(number) ? fullCopy(bytes) : changesFrom(before, bytes);
            // A full copy also reports its counts against the version before it, so the numbers
            // shown do not depend on how a row is stored.
            if (encoded.full) {
                const QuoLineDiff::Counts counts = QuoLineDiff::countsOf(QuoLineDiff::diff(before, bytes));
                encoded.added = counts.added;
                encoded.removed = counts.removed;
            }
        }
        QSqlQuery insert = query(QStringLiteral("INSERT INTO versions (time, source, added, removed, size, hash, full, data) "
                                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {now().toMSecsSinceEpoch(), int(source), encoded.added, encoded.removed,
                                  qint64(bytes.size()), qint64(hash), encoded.full ? 1 : 0, encoded.data});
        const qint64 number = insert.lastInsertId().toLongLong();
        // Runs while the write lock is held and the new row is still invisible to other
        // connections.
        if (writeHook())
            writeHook()();
        exec(QStringLiteral("COMMIT"));
        // Set only after COMMIT: when that fails, the rollback takes the row back, and a cache
        // filled earlier would hold bytes for a version that does not exist.
        cachedNumber = number;
        cachedBytes = bytes;
        return true;
    }

    qint64 storedBytesNow()
    {
        QSqlQuery pages = query(QStringLiteral("SELECT page_count * page_size - freelist_count * page_size "
                                               "FROM pragma_page_count, pragma_page_size, pragma_freelist_count"));
        return pages.next() ? pages.value(0).toLongLong() : 0;
    }

    QList<Row> rowsNow()
    {
        QList<Row> rows;
        // thinNow() counts the newest rows from the end, and dropAllBut() rebuilds each version
        // from the rows before it; both rely on this order.
        QSqlQuery q = query(QStringLiteral("SELECT number, time, full FROM versions ORDER BY number"));
        while (q.next())
            rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toBool()});
        return rows;
    }

    // A version as a full copy and the changes after it, written out only when its bytes are
    // needed: walking a store row by row then costs a copy per rewritten row, not per row.
    struct Lazy {
        QByteArray full;
        QList<QList<QuoLineDiff::Change>> chain;
        QByteArray bytes() const
        {
            std::optional<QByteArray> out = QuoLineDiff::applyChain(full, chain);
            if (!out)
                throw Failure{QSqlError(), true};
            return *out;
        }
    };

    // Deletes the rows not in `keep` and rewrites each kept row whose row before it went, so
    // that every row of changes still follows the row it was taken against.
    void dropAllBut(const QList<Row> &rows, const QSet<qint64> &keep)
    {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        // `current` stands for the version of the row at hand, `previousKept` for the last one
        // that stays. With rows 1 (full), 2, 3 and 4, and 1 and 4 kept, rows 2 and 3 are deleted
        // and 4 is rewritten as the changes from 1 to 4. With 3 and 4 kept, 3 becomes a full copy
        // and 4 stays as it is, because its changes were taken against 3.
        Lazy current;
        Lazy previousKept;
        bool havePreviousKept = false;
        bool previousRowKept = false;
        for (const Row &row : rows) {
            QSqlQuery q = query(QStringLiteral("SELECT full, data FROM versions WHERE number = ?"), {row.number});
            if (!q.next())
                throw Failure{QSqlError(), true};
            const QByteArray data = qUncompress(q.value(1).toByteArray());
            // A full copy starts the chain over. The changes of deleted rows join the chain as
            // well, since the rows after them were taken against them.
            if (q.value(0).toBool()) {
                current = {data, {}};
            } else {
                std::optional<QList<QuoLineDiff::Change>> changes = QuoLineDiff::deserialize(data);
                if (!changes)
                    throw Failure{QSqlError(), true};
                current.chain.append(std::move(*changes));
            }
            const bool kept = keep.contains(row.number);
            if (!kept) {
                query(QStringLiteral("DELETE FROM versions WHERE number = ?"), {row.number});
            } else if (!previousRowKept) {
                // The first kept row comes through here too, as previousRowKept starts out false.
                // With no version kept before it, its added count becomes all its lines.
                const QByteArray bytes = current.bytes();
                const QByteArray before = havePreviousKept ? previousKept.bytes() : QByteArray();
                if (!row.full) {
                    const Encoded encoded = havePreviousKept ? changesFrom(before, bytes) : fullCopy(bytes);
                    query(QStringLiteral("UPDATE versions SET full = ?, data = ?, added = ?, removed = ? WHERE number = ?"),
                          {encoded.full ? 1 : 0, encoded.data, encoded.added, encoded.removed, row.number});
                } else {
                    // A full copy stays one; its line counts are now against the version kept before it.
                    const QuoLineDiff::Counts counts = havePreviousKept ? QuoLineDiff::countsOf(QuoLineDiff::diff(before, bytes))
                                                                        : QuoLineDiff::Counts{lineCount(bytes), 0};
                    query(QStringLiteral("UPDATE versions SET added = ?, removed = ? WHERE number = ?"),
                          {qint64(counts.added), qint64(counts.removed), row.number});
                }
                // The bytes are written out by now, so holding them as a plain copy spares later
                // rows replaying the chain up to here.
                current = {bytes, {}};
            }
            if (kept) {
                previousKept = current;
                havePreviousKept = true;
            }
            previousRowKept = kept;
        }
        exec(QStringLiteral("COMMIT"));
        // The cached version may be among the deleted ones.
        cachedNumber = 0;
        cachedBytes.clear();
        exec(QStringLiteral("PRAGMA incremental_vacuum"));
    }

    void thinNow()
    {
        const qint64 nowMs = now().toMSecsSinceEpoch();
        QList<Row> rows = rowsNow();
        QSet<qint64> keep;
        QSet<qint64> daysSeen;
        QSet<qint64> weeksSeen;
        // From newest to oldest, so the first row met of a day or week is its last version.
        // `rows.size() - i` is the rank from the end: with 60 rows and keepNewest = 50, i = 59 has
        // rank 1 and i = 10 has rank 50, the last one kept by rank alone.
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            const Row &row = rows[i];
            // Negative when the clock was set back since; such a row counts as younger than a day
            // and stays.
            const qint64 age = nowMs - row.timeMs;
            const QDate day = QDateTime::fromMSecsSinceEpoch(row.timeMs, QTimeZone::utc()).date();
            // The ISO week's year can differ from the calendar year around New Year, so the key
            // uses weekYear: week 53 of 2020 becomes 202053.
            int weekYear = 0;
            const int week = day.weekNumber(&weekYear);
            bool kept = false;
            if (rows.size() - i <= limits.keepNewest || age <= kDayMs)
                kept = true;
            else if (age > qint64(limits.keepDays) * kDayMs)
                kept = false;
            else if (age <= 30 * kDayMs)
                kept = !daysSeen.contains(day.toJulianDay());   // the last of its day
            else
                kept = !weeksSeen.contains(weekYear * 100 + week);   // the last of its week
            // Noted for kept and dropped rows alike. A day whose last version stays by rank or age
            // is already served, and a week that has a row younger than 30 days keeps no second
            // one for its older part.
            daysSeen.insert(day.toJulianDay());
            weeksSeen.insert(weekYear * 100 + week);
            if (kept)
                keep.insert(row.number);
        }
        if (keep.size() < rows.size())
            dropAllBut(rows, keep);
        // Still too large: the oldest versions go, a few at a time.
        for (int round = 0; round < 64 && storedBytesNow() > limits.maxBytes; ++round) {
            rows = rowsNow();
            // When only the newest keepNewest rows are left, the loop ends even if the store is
            // still above maxBytes.
            const qsizetype droppable = rows.size() - limits.keepNewest;
            if (droppable <= 0)
                break;
            // With 450 rows and keepNewest = 50, 400 are droppable and 50 go in this round. The
            // oldest row left must be a full copy, which may take more room than its changes did,
            // so the size is measured again after each step.
            const qsizetype drop = std::max<qsizetype>(1, droppable / 8);
            keep.clear();
            for (qsizetype i = drop; i < rows.size(); ++i)
                keep.insert(rows[i].number);
            dropAllBut(rows, keep);
        }
        // Written last, so a pass that failed earlier is due again after the next recorded
        // version.
        query(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('thinned', ?)"), {QString::number(nowMs)});
    }

    bool thinningDue()
    {
        QSqlQuery q = query(QStringLiteral("SELECT value FROM meta WHERE key = 'thinned'"));
        const qint64 last = q.next() ? q.value(0).toLongLong() : 0;
        const qint64 nowMs = now().toMSecsSinceEpoch();
        // A time before the last thinning means the clock was set back; without that test,
        // thinning by age would wait until the clock had caught up.
        return nowMs - last >= kDayMs || nowMs < last || storedBytesNow() > limits.maxBytes;
    }
};

QString QuoHistoryStore::directory()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    // A relative path is treated as unset, because the location of the stores would otherwise
    // depend on the working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/quo/history");
}

QString QuoHistoryStore::storePathFor(const QString &filePath)
{
    const QFileInfo info(filePath);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        // Not there yet (a new list before its first save): its folder's real path.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        real = (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
    }
    // 32 hex digits are the first 128 bits of the hash. The name depends on the real path alone,
    // so links to one file share a store, while a renamed or moved list gets another one.
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256).toHex().left(32);
    return directory() + u'/' + QString::fromLatin1(key) + QStringLiteral(".sqlite");
}

QuoHistoryStore::QuoHistoryStore(const QString &filePath, QuoHistoryLimits limits, Clock clock)
    : d(std::make_unique<Private>())
{
    d->filePath = filePath;
    // Worked out once, so this object stays with the same store even if a link in the path changes
    // later.
    d->storePath = storePathFor(filePath);
    d->limits = limits;
    d->clock = std::move(clock);
}

QuoHistoryStore::~QuoHistoryStore()
{
    // Private has no destructor of its own; without this call the connection would stay registered
    // with Qt.
    d->close();
}

QString QuoHistoryStore::filePath() const
{
    return d->filePath;
}

QString QuoHistoryStore::storePath() const
{
    return d->storePath;
}

void QuoHistoryStore::setLimits(const QuoHistoryLimits &limits)
{
    // Nothing is dropped here; the new values count from the next thinning or the next choice
    // between a full copy and changes.
    d->limits = limits;
}

bool QuoHistoryStore::record(const QByteArray &bytes, QuoHistorySource source)
{
    // Recording and thinning are two separate guarded runs. By the time thinning starts the
    // version is committed, so a failure there neither changes the result nor makes guarded()
    // record the version a second time.
    const bool added = d->guarded([&] { return d->recordNow(bytes, source); }, false);
    if (added)
        d->guarded([&] {
            if (d->thinningDue())
                d->thinNow();
            return true;
        }, false);
    return added;
}

QList<QuoHistoryVersion> QuoHistoryStore::versions()
{
    return d->guarded([&] {
        QList<QuoHistoryVersion> list;
        QSqlQuery q = d->query(QStringLiteral("SELECT number, time, source, added, removed, size FROM versions ORDER BY number"));
        while (q.next())
            list.append({q.value(0).toLongLong(), QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong(), QTimeZone::utc()),
                         q.value(2).toInt() == 1 ? QuoHistorySource::Outside : QuoHistorySource::Quo,
                         q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5).toLongLong()});
        return list;
    }, QList<QuoHistoryVersion>());
}

std::optional<QByteArray> QuoHistoryStore::bytesOf(qint64 number)
{
    return d->guarded([&]() -> std::optional<QByteArray> {
        // A number that was thinned out is a normal case, but reconstruct() would throw on it as
        // damage and get a sound store set aside, so its presence is checked first.
        QSqlQuery q = d->query(QStringLiteral("SELECT count(*) FROM versions WHERE number = ?"), {number});
        if (!q.next() || q.value(0).toLongLong() == 0)
            return std::nullopt;
        return d->reconstruct(number);
    }, std::nullopt);
}

std::optional<QuoHistoryVersion> QuoHistoryStore::newest()
{
    const QList<QuoHistoryVersion> all = versions();
    if (all.isEmpty())
        return std::nullopt;
    return all.last();
}

void QuoHistoryStore::thin()
{
    d->guarded([&] {
        d->thinNow();
        return true;
    }, false);
}

qint64 QuoHistoryStore::storedBytes()
{
    return d->guarded([&] { return d->storedBytesNow(); }, qint64(0));
}

void QuoHistoryStore::setWriteHookForTesting(std::function<void()> hook)
{
    writeHook() = std::move(hook);
}

QString QuoHistoryStore::takeProblem()
{
    // The exchange empties the field, which hands the problem out once and lets report() accept
    // the next one.
    return std::exchange(d->problem, QString());
}

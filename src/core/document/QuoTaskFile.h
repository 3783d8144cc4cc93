// SPDX-License-Identifier: MIT
#pragma once
// One task-list file as a document holds it: reading it, its form (line endings, byte-order
// mark), the fingerprint of what this program last read or wrote, the watch for changes by
// other programs, the merge of such changes, and saving with its automatic-save policy.
//
// The tasks themselves belong to the document; the file sees them through a small Content
// interface (their texts, and what to do with tasks read or merged).
//
// Saving. A change schedules a save on the automatic-save timer (saveScheduled() tells that
// one was scheduled; further changes before it runs join it). When the timer fires, the texts
// of the tasks are taken as they are (a snapshot) and written by a worker thread: the file's
// lock, the check against the fingerprint, the merge of another program's change, the atomic
// write with its sync and the look at the replaced file all happen there, so the window never
// waits for the disk. Edits made meanwhile are kept and saved by the next save. save() writes
// at once and returns when the file holds the tasks (or why it does not): a save already under
// way is finished first. Closing and quitting use it, so no change waits for a timer that will
// never fire. Without automatic saving (a negative delay, as the command-line tool sets it)
// every save is written at once on the calling thread.
//
// Failures never lose tasks in memory and are reported with a message a person can act on.

#include "core/document/QuoFileFingerprint.h"
#include "core/document/QuoFileWatcher.h"
#include "core/history/QuoHistoryStore.h"
#include "core/model/QuoTask.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThread;

class QuoTaskFile : public QObject {
    Q_OBJECT
public:
    // What the file needs of the tasks it holds.
    struct Content {
        // The tasks' texts in file order.
        std::function<QList<QuoTaskLine>()> lines;
        // Optional: called on this thread, gives a reading of the tasks as they are now (a
        // snapshot of the task objects, which are replaced, never written, while a save may
        // read them) that the save's worker thread calls to have their texts, so that
        // copying a large list's texts stays off this thread. Without it, `lines` is called.
        std::function<std::function<QList<QuoTaskLine>()>()> linesLater;
        // A reading: every task is replaced by one per non-empty piece, in order.
        std::function<void(const QList<QuoTaskLine> &pieces)> replaceWithPieces;
        // A merge: the tasks become these lines; the task objects of lines that stayed are kept.
        std::function<void(const QStringList &lines)> replaceWithMergedLines;
    };

    explicit QuoTaskFile(Content content, QObject *parent = nullptr);
    // Waits for a save under way to end; call saveBeforeClosing() first to keep its outcome.
    ~QuoTaskFile() override;

    // ----- Path and form -----------------------------------------------------------------

    // Absolute path of the file; empty for a new document that was never saved.
    QString path() const { return m_path; }
    // Sets the path without reading (a Save As target): what is there now was chosen by the
    // user to be replaced, so there is no fingerprint to compare. Starts watching it.
    void setPath(const QString &path);

    bool usesWindowsLineEndings() const { return m_usesWindowsLineEndings; }
    void setUsesWindowsLineEndings(bool uses) { m_usesWindowsLineEndings = uses; }
    // "\n" or "\r\n": written after every task line.
    const QString &preferredLineEnding() const { return m_preferredLineEnding; }
    void setPreferredLineEnding(const QString &lineEnding) { m_preferredLineEnding = lineEnding; }
    // The file began with a UTF-8 byte-order mark; it is written back in front on save.
    bool hasByteOrderMark() const { return m_hasByteOrderMark; }
    void setHasByteOrderMark(bool has) { m_hasByteOrderMark = has; }

    // The bytes of a file holding these tasks (or lines) in this file's form: every text
    // followed by the line ending, a byte-order mark in front when the file has one or the
    // first text itself begins with U+FEFF (which would otherwise read back as the mark).
    QByteArray encode(const QList<QuoTaskPtr> &tasks) const;
    QByteArray encode(const QStringList &lines) const;

    // Largest file that reading, reloading and merging accept (QuoFileIO::defaultMaxBytes by
    // default); for the whole process.
    static void setMaximumFileSize(qint64 bytes);
    static qint64 maximumFileSize();

    // ----- Reading -------------------------------------------------------------------------

    // Reads the file at `path` (finishing an interrupted save of it first) and starts watching
    // it. On failure *errorMessage (when given) says why and nothing changed.
    bool read(const QString &path, QString *errorMessage = nullptr);
    // Decodes `bytes` into the tasks (Content::replaceWithPieces) and takes them as what the
    // file holds. Invalid UTF-8: false with *errorMessage, nothing changed.
    bool readData(const QByteArray &bytes, QString *errorMessage = nullptr);
    // Reads the file at its path again into the tasks; false (lastErrorMessage() says why)
    // when it cannot be read, with the tasks kept.
    bool readAgain();
    // Set by read() when the file's last save had been interrupted and was finished from its
    // recovery copy: what happened, for the person. Empty otherwise.
    QString recoveryNotice() const { return m_recoveryNotice; }

    // ----- Changes and saving --------------------------------------------------------------

    // Has changes that are not in the file yet.
    bool isEdited() const { return m_edited; }
    void setEdited(bool edited);

    // The tasks changed: they are marked as not saved and a save is scheduled.
    void noteChange();
    // A save is wanted soon (after a change that asks for one): on the automatic-save timer,
    // or at once when automatic saving is off. While another program is writing the file the
    // save waits until that change has settled.
    void scheduleSave();
    // Whether a save is scheduled or under way.
    bool hasPendingSave() const;

    // Writes the file now (see the class comment and QuoDocument::saveToFile). Returns false
    // when nothing was written (the reason in lastErrorMessage(), saveFailed() emitted).
    bool save();
    // A save under way on the worker thread ends first and its outcome is taken in; for
    // anything that looks at or writes the file on this thread.
    void finishSaveInProgress(bool emitSignals = true);
    // Returns once a save under way has taken the texts of its tasks (at once when none is
    // under way): before a task object of the list is written in place.
    void waitUntilTasksRead();
    // For the end of the document's life: a save that is scheduled or under way is written
    // now, without signals (nobody is left to show them). Nothing is written when there is
    // none (a close that asked about unsaved changes has already tried its save).
    void saveBeforeClosing();

    // The reason of the last failed save or read; empty after a successful one.
    QString lastErrorMessage() const { return m_lastError; }
    // Whether changes that could not be saved are kept for another try; decides what failure
    // messages promise. On by default.
    void setKeepsUnsavedChanges(bool keeps) { m_keepsUnsavedChanges = keeps; }

    // Milliseconds from a change to its save; 0 saves at the next event-loop turn, a negative
    // value switches automatic saving off (every save is then written at once).
    void setAutosaveDelay(int ms);
    int autosaveDelay() const { return m_autosaveDelay; }

    // ----- Outside changes -----------------------------------------------------------------

    enum class OutsideChange {
        None,          // the file holds what was last read or saved (or is gone)
        Merged,        // merged with the unsaved changes and saved (or saveFailed() emitted)
        NeedsReading   // changed by another program and nothing unsaved here: read it again
    };
    // Checks the file against the fingerprint of the last read or save; with unsaved changes,
    // another program's change is merged with them and saved.
    OutsideChange checkOutsideChange();
    // Whether another program changed the file since the last read or save (a file that is
    // gone, or rewritten with the same bytes, does not count).
    bool fileChangedOnDisk();
    // Reads another program's change and merges it line by line with the tasks; false with
    // lastErrorMessage() when it cannot be read or is no UTF-8 text (nothing changed then).
    bool mergeOutsideChange();

    QuoFileWatcher *watcher() { return &m_watcher; }

    // ----- History of versions -----------------------------------------------------------

    // The kept versions of this file: every version read (the first reading, another program's
    // change read back or merged) and every version saved, while the process records history
    // (QuoHistory::isRecording()). nullptr without a path or while history is off.
    QuoHistoryStore *history();
    // The limits of the history (from the settings); applied at the next use.
    void setHistoryLimits(const QuoHistoryLimits &limits);

signals:
    // A save was scheduled where none was pending (later changes join it).
    void saveScheduled();
    // A save did not write the file; `message` says why and what to do.
    void saveFailed(const QString &message);
    // A save wrote the file, but not atomically (folder not writable), or finished an
    // interrupted save first: a warning to show.
    void saveWarning(const QString &message);
    void saved();
    void editedChanged(bool edited);
    // The tasks were merged with another program's change.
    void merged();
    // The watcher saw a settled change of the file.
    void changedOnDisk();
    // The history of versions could not be used as it should (a damaged store set aside, a
    // version not kept); reported once per problem. Reading and saving go on regardless.
    void historyProblem(const QString &message);

private:
    // What a save works on: the file as last read or saved, and the tasks as of one moment.
    struct Work;
    struct Outcome;
    struct SaveJob;

    Work snapshot(bool withLines = true) const;
    // Takes in the file's state and merged lines of a work done on this thread.
    void adopt(const Work &work);
    static bool fileChangedOnDisk(Work &work);
    static bool holdsTheseLines(const Work &work, const QByteArray &bytes);
    static bool mergeOutsideChange(Work &work);
    static bool mergeWith(Work &work, const QByteArray &theirsBytes, const QByteArray &newBase);
    static void recordFingerprint(Work &work, const QByteArray &bytes);
    // The whole save of a snapshot: lock, interrupted save, check, merge, write. Runs on any
    // thread; touches nothing but the work.
    static Outcome runSave(Work work);
    // The outcome on this thread: state, merged lines, edited flag, signals.
    bool finishSave(const Outcome &outcome, quint64 revisionSaved, const QList<QuoTaskLine> &linesSaved,
                    bool emitSignals = true);
    // Finishes an interrupted save of `path` under its lock.
    static bool finishInterruptedSave(const QString &path, QString *notice, QString *error);
    void startBackgroundSave();
    void onBackgroundSaveDone();
    void saveSoon();
    void startAutosaveTimer();
    // Keeps bytes the file held as a version in the history (when they are new to it).
    void keepVersion(const QByteArray &bytes, QuoHistorySource source);

    Content m_content;
    QString m_path;
    QString m_preferredLineEnding = QStringLiteral("\n");
    bool m_usesWindowsLineEndings = false;
    bool m_hasByteOrderMark = false;
    // The file as of the last read or save: its fingerprint and bytes. Unset for a new
    // document (and after Save As to another path): nothing to compare.
    std::optional<QuoFileFingerprint> m_fingerprint;
    QByteArray m_baseBytes;
    // Writing the lines of m_baseBytes gives m_baseBytes again (one line ending throughout,
    // every line terminated, no empty line, no lone CR). When it does not, a save compares lines.
    bool m_baseWritesBackUnchanged = true;
    QuoFileWatcher m_watcher;
    QTimer m_autosaveTimer;
    int m_autosaveDelay = 1000;
    QString m_lastError;
    QString m_recoveryNotice;
    bool m_edited = false;
    bool m_saving = false;
    bool m_keepsUnsavedChanges = true;
    // Counts the changes of the tasks, so a save knows whether it wrote the latest ones.
    quint64 m_revision = 0;
    std::shared_ptr<SaveJob> m_job;   // the save on the worker thread, while it runs
    std::unique_ptr<QuoHistoryStore> m_history;
    QuoHistoryLimits m_historyLimits;
};

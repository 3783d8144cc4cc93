// SPDX-License-Identifier: MIT
#pragma once
// Reading, replacing and appending to the user's files, safely.
//
// Every operation returns a QuoFileResult. A failure always carries a message a person can act
// on (what failed, why, and what to do), and a failed operation leaves the file on disk exactly
// as it was: nothing half-written, no temporary file left behind.
//
// Saving policy (writeFileAtomically):
//  - Normally the new bytes go to a temporary file in the folder of the final target, which is
//    flushed to disk and then renamed over the target (atomic: a crash leaves old or new bytes,
//    never a mix). The folder is synced after the rename.
//  - Symbolic links are followed to their final target (relative, absolute, chains, into other
//    folders); the link itself stays a link and the target is replaced.
//  - The permission bits of the old file are kept; a new file gets 0666 minus the umask.
//  - A file that is not writable for this process is refused ("read-only"), although a writable
//    folder would let a rename replace it.
//  - A file with several hard links is written in place, so that every name keeps seeing the same
//    contents (replacing it would silently split the links).
//  - A file owned by another user or group than a new file would get is replaced atomically with
//    that owner and group when the process may set them (root); otherwise it is written in place,
//    so the owner survives.
//  - When the folder is not writable but the file is, the file is written in place.
//  In-place writes reserve the space first, then put the new bytes into a recovery copy
//  (".<name>.quo-recovery" beside the file; when the folder is not writable, in
//  $XDG_STATE_HOME/quo/recovery/, else in the folder of lock files), synced and named only once
//  complete; then they write the file, sync it,
//  cut it to the new size and remove the copy. When a write fails the old bytes are written
//  back. A crash or kill during the write leaves the copy, and finishInterruptedSave() (run
//  whenever a file is opened or saved) completes the save from it. The folder case is still
//  reported as a warning: the folder cannot hold the copy, so it goes to the state folder.
//  - The temporary file has no name while it is written (O_TMPFILE), so a crash or kill during
//    the write leaves nothing behind. Right before the rename, and on file systems without
//    unnamed files, it is named ".<name>.quo-save-XXXXXX" and locked while in use. One left
//    behind by a process that was killed at that moment is removed by the next save of the file.
//  - With an expected fingerprint, the file that is replaced stays open: after the rename, once
//    nobody has it open for writing (at most 3 s), what another program wrote into it since the
//    last check is handed back (replacedBytes) for the caller to merge and save again.
//  - Callers that read, merge and write hold the file's QuoFileLock, so other Quo processes
//    never write between their check and their rename.
//  - Extended attributes and ACLs of the old file are not carried over to its replacement.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct stat;

struct QuoFileFingerprint;

struct QuoFileResult {
    bool ok = false;
    // For a person: what failed and what to do. Empty when ok and there is nothing to warn about.
    QString message;
    // Saved, but not atomically, because the folder is not writable: `message` holds the warning.
    bool savedInPlace = false;
    // The bytes were written into the existing file instead of replacing it (the folder case
    // above, or by policy for a file with several hard links or an owner that cannot be kept).
    // Only `savedInPlace` is worth a warning.
    bool writtenInPlace = false;
    // writeFileAtomicallyIfUnchanged only: nothing was written because another program changed
    // the file since the caller's fingerprint was taken.
    bool changedOnDisk = false;
    // writeFileAtomicallyIfUnchanged only, on success: another program wrote into the old file
    // after it was last checked and before the new one took its place (a shell `>>` that had it
    // open). `replacedBytes` holds what the old file held then; the caller merges it with the
    // bytes it wrote and saves again, or that program's change is lost.
    bool replacedFileChanged = false;
    QByteArray replacedBytes;

    static QuoFileResult success() { return {true, QString(), false, false, false, false, {}}; }
    static QuoFileResult failure(const QString &message) { return {false, message, false, false, false, false, {}}; }
};

class QuoFileIO {
public:
    // Largest file readFile accepts by default (1 GiB).
    static constexpr qint64 defaultMaxBytes = qint64(1) << 30;

    // Reads the whole file into *bytes (bytes must not be null). Missing, unreadable, a folder,
    // or larger than maxBytes: fails with a message and leaves *bytes empty; never half-loaded.
    // Reading does not decode: the caller decides what the bytes mean.
    static QuoFileResult readFile(const QString &path, QByteArray *bytes,
                                  qint64 maxBytes = defaultMaxBytes);

    // Replaces the file's contents with `bytes` (see the saving policy above). Creates the file
    // when it does not exist, but not a missing folder. On failure the file is byte-identical to
    // before and no temporary file remains.
    static QuoFileResult writeFileAtomically(const QString &path, const QByteArray &bytes);

    // The same, but only while the file is still as `expected` says (the fingerprint taken at
    // the caller's last read or save; exists == false for a file that must not exist yet). It is
    // checked again right before the bytes replace the file, so another program's change that
    // arrives while the caller prepares its bytes is not overwritten. A file rewritten with the
    // same contents still counts as unchanged. Changed: nothing is written and the result has
    // changedOnDisk set, with a message; the caller reads the change, merges and saves again.
    static QuoFileResult writeFileAtomicallyIfUnchanged(const QString &path, const QByteArray &bytes,
                                                        const QuoFileFingerprint &expected);

    // Appends `bytes` at the end of the file and syncs it to disk, creating the file when it does
    // not exist (not a missing folder). The bytes are written as given: a caller that wants a
    // line break before them when the file does not end with one checks lastByteOfFile() first.
    // On failure the file is left exactly as it was (cut back to its old size, or removed again
    // when this call created it). Appending is not atomic: a crash or kill during the write can
    // leave part of the bytes at the end of the file.
    static QuoFileResult appendToFile(const QString &path, const QByteArray &bytes);

    // Completes a save in place that was interrupted (a crash or a kill), when it left its
    // recovery copy: the copy holds the bytes that were being written, so they become the file
    // (by the saving policy), and what the file held is kept beside it as
    // "<name>.damaged-<time>" (in the state folder when its folder is not writable). ok with an
    // empty message when there was nothing to finish, ok with a message for the person when a
    // save was finished, a failure (file unchanged, copy kept) when it could not be.
    // Callers hold the file's QuoFileLock.
    static QuoFileResult finishInterruptedSave(const QString &path);
    // Where an in-place save of `path` keeps its recovery copy: beside the file, or in the state
    // folder when the folder is not writable (the place is decided at the save).
    static QStringList recoveryCopyPathsFor(const QString &path);

    // The last byte of the file; nothing when the file is missing, empty or unreadable.
    static std::optional<char> lastByteOfFile(const QString &path);

    // The path a write to `path` ends up in: symbolic links followed to their final target
    // (which need not exist yet). `path` itself when it is no link. Empty when the links loop or
    // nest too deeply.
    static QString resolvedTargetPath(const QString &path);

    // True when `fileName` (no folder) is a temporary file name of a save of `targetFileName`.
    static bool isTemporaryFileNameFor(const QString &fileName, const QString &targetFileName);

    // For tests: off makes saves use named temporary files from the start, as on file systems
    // without unnamed ones (default on). Applies to the whole process.
    static void setUnnamedTemporaryFilesEnabled(bool enabled);

    // Whether a save must leave the existing file alone as read-only: its permission bits
    // give nobody write access, or they (and ACLs) deny it to this process.
    static bool isReadOnlyFile(const QString &path, const struct stat &st);

private:
    static QuoFileResult save(const QString &path, const QByteArray &bytes, const QuoFileFingerprint *expected);
};

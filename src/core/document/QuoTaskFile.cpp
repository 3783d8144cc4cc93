// SPDX-License-Identifier: MIT
#include "core/document/QuoTaskFile.h"

#include "core/document/QuoDocumentFileText.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoFileLock.h"
#include "core/document/QuoFreedMemory.h"
#include "core/document/QuoLineMerge.h"
#include "core/history/QuoHistory.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <QThread>

#include <algorithm>
#include <future>
#include <utility>

namespace {

qint64 maximumFileBytes = QuoFileIO::defaultMaxBytes;

// Reading a file of this size or more gives the memory its transient buffers took back to the
// system (some ten thousand lines and up).
constexpr qsizetype kReleaseAfterReadingBytes = qsizetype(1) << 20;

// True when writing back the tasks decoded as `decoded` gives exactly the bytes decoded.
bool writesBackUnchanged(const QuoDocumentFileText &decoded)
{
    if (decoded.pieces.isEmpty() || !decoded.pieces.last().isEmpty())
        return decoded.pieces.isEmpty();
    for (qsizetype i = 0; i + 1 < decoded.pieces.size(); ++i) {
        if (decoded.pieces.at(i).isEmpty())
            return false;
    }
    // The line-ending counts come from decoding, which already passed over every byte.
    const qsizetype lf = decoded.lineFeedCount;
    const qsizetype cr = decoded.carriageReturnCount;
    if (decoded.usesWindowsLineEndings)
        return cr == lf && decoded.crLfCount == lf;
    return cr == 0;
}

QuoTextView textOf(const QuoTaskPtr &task)
{
    return task->rawTextView();
}

QuoTextView textOf(const QString &line)
{
    return line;
}

QuoTextView textOf(const QuoTaskLine &line)
{
    return line.view();
}

// The lines of a save are the tasks' own (shared, in either form); merging works on strings.
QStringList stringsOf(const QList<QuoTaskLine> &lines)
{
    QStringList strings;
    strings.reserve(lines.size());
    for (const QuoTaskLine &line : lines)
        strings.append(line.toString());
    return strings;
}

QList<QuoTaskLine> linesOf(const QStringList &strings)
{
    QList<QuoTaskLine> lines;
    lines.reserve(strings.size());
    for (const QString &s : strings)
        lines.append(QuoTaskLine(s));
    return lines;
}

bool sameTexts(const QStringList &strings, const QList<QuoTaskLine> &lines)
{
    if (strings.size() != lines.size())
        return false;
    for (qsizetype i = 0; i < strings.size(); ++i) {
        if (lines.at(i).view() != strings.at(i))
            return false;
    }
    return true;
}

// Encoded straight into one buffer (at most 3 bytes per UTF-16 unit), without building the
// whole text as a QString first: this runs on every save.
template <typename Lines>
QByteArray encodeLines(const Lines &lines, const QString &lineEnding, bool hasByteOrderMark)
{
    const bool writeMark = hasByteOrderMark || (!lines.isEmpty() && textOf(lines.first()).startsWith(QStringView(u"\uFEFF")));
    qsizetype capacity = writeMark ? 3 : 0;
    for (const auto &line : lines)
        capacity += 3 * (textOf(line).size() + lineEnding.size());
    QByteArray bytes(capacity, Qt::Uninitialized);
    char *out = bytes.data();
    if (writeMark) {
        const QByteArray mark = QuoDocumentFileText::byteOrderMark();
        out = std::copy(mark.cbegin(), mark.cend(), out);
    }
    const bool crlf = lineEnding == QLatin1String("\r\n");
    const bool lf = lineEnding == QLatin1String("\n");
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const auto &line : lines) {
        const QuoTextView text = textOf(line);
        out = text.isLatin1() ? QuoTextView::writeUtf8(out, text.latin1()) : encoder.appendToBuffer(out, text.utf16());
        if (crlf) {
            *out++ = '\r';
            *out++ = '\n';
        } else if (lf) {
            *out++ = '\n';
        } else {
            out = encoder.appendToBuffer(out, lineEnding);
        }
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString lineEndingFor(bool windows)
{
    return windows ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

} // namespace

// What a save, a merge or a check works on. Plain values only, so that a save can run on
// another thread while the tasks go on changing.
struct QuoTaskFile::Work {
    QString path;
    std::optional<QuoFileFingerprint> fingerprint;
    QByteArray baseBytes;
    bool baseWritesBackUnchanged = true;
    // The tasks' texts and the file's form; a merge changes them.
    QList<QuoTaskLine> lines;
    bool usesWindowsLineEndings = false;
    bool hasByteOrderMark = false;
    bool keepsUnsavedChanges = true;
    qint64 maxBytes = QuoFileIO::defaultMaxBytes;
    // Another program's change was merged into `lines`.
    bool merged = false;
    // The bytes of every outside change read by this work, in order, for the history (which
    // is written on the file's own thread).
    QList<QByteArray> versionsRead;
    QString error;

    QByteArray bytes() const
    {
        return encodeLines(lines, lineEndingFor(usesWindowsLineEndings), hasByteOrderMark);
    }
};

struct QuoTaskFile::Outcome {
    Work work;
    bool ok = false;
    // Shown as warnings after a save that wrote: a finished interrupted save, a save in place.
    QStringList warnings;
};

// A save on the worker thread: the snapshot it was started with and, once done, its outcome.
struct QuoTaskFile::SaveJob {
    QThread *thread = nullptr;
    quint64 revision = 0;
    QList<QuoTaskLine> lines;
    // Set once the worker has the texts of the tasks (it reads the task objects until then).
    std::promise<void> tasksRead;
    std::shared_future<void> tasksReadFuture = tasksRead.get_future().share();
    // Written by the worker thread; read once it has finished (QThread::wait()).
    std::optional<Outcome> outcome;
};

QuoTaskFile::QuoTaskFile(Content content, QObject *parent) : QObject(parent), m_content(std::move(content))
{
    m_autosaveTimer.setSingleShot(true);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] {
        if (m_edited)
            saveSoon();
    });
    connect(&m_watcher, &QuoFileWatcher::changed, this, &QuoTaskFile::changedOnDisk);
}

QuoTaskFile::~QuoTaskFile()
{
    if (m_job) {
        m_job->thread->wait();
        delete m_job->thread;
    }
}

// ----- Path and form ------------------------------------------------------------------------

void QuoTaskFile::setPath(const QString &path)
{
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute == m_path)
        return;
    finishSaveInProgress();
    m_path = absolute;
    m_fingerprint.reset();
    m_baseBytes.clear();
    m_watcher.setPath(absolute);
}

QByteArray QuoTaskFile::encode(const QList<QuoTaskPtr> &tasks) const
{
    return encodeLines(tasks, m_preferredLineEnding, m_hasByteOrderMark);
}

QByteArray QuoTaskFile::encode(const QStringList &lines) const
{
    return encodeLines(lines, m_preferredLineEnding, m_hasByteOrderMark);
}

void QuoTaskFile::setMaximumFileSize(qint64 bytes)
{
    maximumFileBytes = bytes > 0 ? bytes : QuoFileIO::defaultMaxBytes;
}

qint64 QuoTaskFile::maximumFileSize()
{
    return maximumFileBytes;
}

// ----- Reading ------------------------------------------------------------------------------

bool QuoTaskFile::finishInterruptedSave(const QString &path, QString *notice, QString *error)
{
    // A recovery copy seen without the lock may belong to a save in progress elsewhere; under
    // the lock it is one that was interrupted.
    bool any = false;
    for (const QString &copy : QuoFileIO::recoveryCopyPathsFor(path))
        any = any || QFileInfo(copy).isFile();
    if (!any)
        return true;
    QuoFileLock lock(path);
    if (!lock.isLocked()) {
        *error = lock.errorMessage();
        return false;
    }
    const QuoFileResult finished = QuoFileIO::finishInterruptedSave(path);
    if (!finished.ok) {
        *error = finished.message;
        return false;
    }
    if (notice)
        *notice = finished.message;
    return true;
}

bool QuoTaskFile::read(const QString &path, QString *errorMessage)
{
    finishSaveInProgress();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString notice;
    QString unfinished;
    if (!finishInterruptedSave(absolute, &notice, &unfinished)) {
        m_lastError = unfinished;
        if (errorMessage)
            *errorMessage = unfinished;
        return false;
    }
    m_recoveryNotice = notice;
    QByteArray bytes;
    const QuoFileResult result = QuoFileIO::readFile(absolute, &bytes, maximumFileBytes);
    if (!result.ok) {
        m_lastError = result.message;
        if (errorMessage)
            *errorMessage = result.message;
        return false;
    }
    const QString oldPath = m_path;
    m_path = absolute;
    if (!readData(bytes, errorMessage)) {
        m_path = oldPath;
        return false;
    }
    if (absolute != oldPath)
        m_watcher.setPath(absolute);
    return true;
}

bool QuoTaskFile::readData(const QByteArray &bytes, QString *errorMessage)
{
    QuoDocumentFileText decoded;
    QString error;
    // A file read by path keeps its bytes as the base of later merges.
    if (!QuoDocumentFileText::decode(bytes, &decoded, &error, !m_path.isEmpty())) {
        m_lastError = error;
        if (errorMessage)
            *errorMessage = error;
        return false;
    }
    m_usesWindowsLineEndings = decoded.usesWindowsLineEndings;
    m_preferredLineEnding = lineEndingFor(m_usesWindowsLineEndings);
    m_hasByteOrderMark = decoded.hasByteOrderMark;
    // What is read is what the file holds: a save scheduled for earlier tasks has nothing left
    // to do.
    ++m_revision;
    m_autosaveTimer.stop();
    m_content.replaceWithPieces(decoded.pieces);
    // The pieces are the tasks' now: a million of them are tens of megabytes not to keep
    // while the rest of the reading is done.
    const bool writesBack = writesBackUnchanged(decoded);
    decoded = QuoDocumentFileText();
    if (!m_path.isEmpty()) {
        // The fingerprint and the merge base are of the bytes; the tasks' texts are not needed.
        Work work = snapshot(false);
        recordFingerprint(work, bytes);
        work.baseWritesBackUnchanged = writesBack;
        m_fingerprint = work.fingerprint;
        m_baseBytes = work.baseBytes;
        m_baseWritesBackUnchanged = work.baseWritesBackUnchanged;
        keepVersion(bytes, QuoHistorySource::Outside);
    }
    // The decoding's and the parse's transient buffers of a large file are freed by now.
    if (bytes.size() >= kReleaseAfterReadingBytes)
        QuoFreedMemory::release();
    m_lastError.clear();
    setEdited(false);
    return true;
}

bool QuoTaskFile::readAgain()
{
    finishSaveInProgress();
    if (m_path.isEmpty())
        return false;
    QByteArray bytes;
    const QuoFileResult result = QuoFileIO::readFile(m_path, &bytes, maximumFileBytes);
    if (!result.ok) {
        m_lastError = result.message;
        return false;
    }
    return readData(bytes);
}

// ----- Fingerprint and merge ----------------------------------------------------------------

QuoTaskFile::Work QuoTaskFile::snapshot(bool withLines) const
{
    Work work;
    work.path = m_path;
    work.fingerprint = m_fingerprint;
    work.baseBytes = m_baseBytes;
    work.baseWritesBackUnchanged = m_baseWritesBackUnchanged;
    if (withLines)
        work.lines = m_content.lines();
    work.usesWindowsLineEndings = m_preferredLineEnding == QLatin1String("\r\n");
    work.hasByteOrderMark = m_hasByteOrderMark;
    work.keepsUnsavedChanges = m_keepsUnsavedChanges;
    work.maxBytes = maximumFileBytes;
    return work;
}

void QuoTaskFile::adopt(const Work &work)
{
    for (const QByteArray &bytes : work.versionsRead)
        keepVersion(bytes, QuoHistorySource::Outside);
    m_fingerprint = work.fingerprint;
    m_baseBytes = work.baseBytes;
    m_baseWritesBackUnchanged = work.baseWritesBackUnchanged;
    if (!work.merged)
        return;
    // The file's own form wins where the other program changed it.
    m_usesWindowsLineEndings = work.usesWindowsLineEndings;
    m_preferredLineEnding = lineEndingFor(m_usesWindowsLineEndings);
    m_hasByteOrderMark = work.hasByteOrderMark;
    ++m_revision;
    m_content.replaceWithMergedLines(stringsOf(work.lines));
    setEdited(true);
    emit merged();
}

void QuoTaskFile::recordFingerprint(Work &work, const QByteArray &bytes)
{
    work.fingerprint = QuoFileFingerprint::ofBytes(work.path, bytes);
    // The status is read after the bytes were read or written: another program that appended
    // in between would otherwise have its status recorded with our bytes' hash, and the next
    // save would take the file for unchanged and drop its lines. Such a fingerprint matches
    // no file, so the next check compares contents.
    if (work.fingerprint->exists && work.fingerprint->size != bytes.size())
        work.fingerprint->modificationTimeNs = -1;
    work.baseBytes = bytes;
}

bool QuoTaskFile::fileChangedOnDisk(Work &work)
{
    if (!work.fingerprint)
        return false;
    const QuoFileFingerprint now = QuoFileFingerprint::of(work.path);
    if (now == *work.fingerprint)
        return false;
    // A file that is gone is written anew with the document's tasks; a file rewritten with the
    // same bytes (touched, copied back) has nothing to merge.
    if (!now.exists)
        return false;
    if (now.hasSameContent(*work.fingerprint)) {
        work.fingerprint = now;
        return false;
    }
    return true;
}

bool QuoTaskFile::fileChangedOnDisk()
{
    finishSaveInProgress();
    Work work = snapshot(false);
    const bool changed = fileChangedOnDisk(work);
    m_fingerprint = work.fingerprint;
    return changed;
}

bool QuoTaskFile::holdsTheseLines(const Work &work, const QByteArray &bytes)
{
    // Only right after fileChangedOnDisk() said no: the file is as last read or saved, or gone.
    if (!work.fingerprint || !work.fingerprint->exists || !QuoFileFingerprint::statusOf(work.path).exists)
        return false;
    if (bytes == work.baseBytes)
        return true;
    if (work.baseWritesBackUnchanged)
        return false;
    QuoDocumentFileText base;
    return QuoDocumentFileText::decode(work.baseBytes, &base, nullptr) && sameTexts(base.lines(), work.lines)
        && base.hasByteOrderMark == bytes.startsWith(QuoDocumentFileText::byteOrderMark())
        && base.usesWindowsLineEndings == work.usesWindowsLineEndings;
}

bool QuoTaskFile::mergeOutsideChange(Work &work)
{
    const QString kept = work.keepsUnsavedChanges ? tr("your changes are kept in the window.")
                                                  : tr("nothing was changed.");
    QByteArray theirsBytes;
    const QuoFileResult read = QuoFileIO::readFile(work.path, &theirsBytes, work.maxBytes);
    if (!read.ok) {
        work.error = tr("%1 was changed by another program and cannot be read back (%2). "
                        "It was not saved, so that change is not overwritten; %3")
                         .arg(QFileInfo(work.path).fileName(), read.message, kept);
        return false;
    }
    return mergeWith(work, theirsBytes, theirsBytes);
}

bool QuoTaskFile::mergeOutsideChange()
{
    finishSaveInProgress();
    Work work = snapshot();
    const bool ok = mergeOutsideChange(work);
    if (!ok) {
        m_lastError = work.error;
        return false;
    }
    adopt(work);
    return true;
}

bool QuoTaskFile::mergeWith(Work &work, const QByteArray &theirsBytes, const QByteArray &newBase)
{
    QuoDocumentFileText theirs;
    if (!QuoDocumentFileText::decode(theirsBytes, &theirs, nullptr)) {
        work.error = work.keepsUnsavedChanges
            ? tr("%1 was changed by another program and is no longer UTF-8 text. "
                 "It was not saved, so that change is not overwritten; your changes "
                 "are kept in the window. Save them under another name, or restore "
                 "the file as UTF-8 text.").arg(QFileInfo(work.path).fileName())
            : tr("%1 was changed by another program and is no longer UTF-8 text. "
                 "It was not saved, so that change is not overwritten; nothing was changed. "
                 "Restore the file as UTF-8 text.").arg(QFileInfo(work.path).fileName());
        return false;
    }
    QuoDocumentFileText base;
    QuoDocumentFileText::decode(work.baseBytes, &base, nullptr);

    work.versionsRead.append(theirsBytes);
    work.lines = linesOf(QuoLineMerge::merge(base.lines(), stringsOf(work.lines), theirs.lines()));
    work.usesWindowsLineEndings = theirs.usesWindowsLineEndings;
    work.hasByteOrderMark = theirs.hasByteOrderMark;
    work.merged = true;
    // What differs from the file as it is now is the document's own change.
    recordFingerprint(work, newBase);
    QuoDocumentFileText newBaseText;
    work.baseWritesBackUnchanged = QuoDocumentFileText::decode(newBase, &newBaseText, nullptr)
                                   && writesBackUnchanged(newBaseText);
    return true;
}

QuoTaskFile::OutsideChange QuoTaskFile::checkOutsideChange()
{
    if (m_saving || m_job || m_path.isEmpty())
        return OutsideChange::None;
    const QuoFileFingerprint now = QuoFileFingerprint::of(m_path);
    // A deleted file has nothing to read; the tasks stay and the next save writes them.
    if (!now.exists)
        return OutsideChange::None;
    if (m_fingerprint) {
        if (now == *m_fingerprint)
            return OutsideChange::None;
        if (now.hasSameContent(*m_fingerprint)) {
            m_fingerprint = now;
            return OutsideChange::None;
        }
    }
    if (m_edited && m_fingerprint) {
        // Unsaved changes of our own: keep both sides instead of replacing ours.
        if (mergeOutsideChange())
            save();
        else
            emit saveFailed(m_lastError);
        return OutsideChange::Merged;
    }
    return OutsideChange::NeedsReading;
}

// ----- Saving -------------------------------------------------------------------------------

void QuoTaskFile::setEdited(bool edited)
{
    if (m_edited == edited)
        return;
    m_edited = edited;
    emit editedChanged(edited);
}

void QuoTaskFile::setAutosaveDelay(int ms)
{
    m_autosaveDelay = ms;
    if (ms < 0)
        m_autosaveTimer.stop();
}

void QuoTaskFile::noteChange()
{
    ++m_revision;
    setEdited(true);
    startAutosaveTimer();
}

void QuoTaskFile::startAutosaveTimer()
{
    // A save already scheduled takes this change along: one save for a burst of changes.
    if (m_autosaveDelay < 0 || m_path.isEmpty() || m_autosaveTimer.isActive())
        return;
    m_autosaveTimer.start(m_autosaveDelay);
    emit saveScheduled();
}

void QuoTaskFile::scheduleSave()
{
    if (m_autosaveDelay < 0) {
        // Nobody runs an event loop for a timer: written now.
        ++m_revision;
        saveSoon();
        return;
    }
    noteChange();
}

void QuoTaskFile::saveBeforeClosing()
{
    if (!hasPendingSave()) {
        finishSaveInProgress(false);
        return;
    }
    finishSaveInProgress(false);
    if (!m_edited || m_path.isEmpty())
        return;
    m_saving = true;
    m_autosaveTimer.stop();
    QuoFileWatcher::Suspension suspension(&m_watcher);
    const quint64 revision = m_revision;
    Work work = snapshot();
    const QList<QuoTaskLine> lines = work.lines;
    finishSave(runSave(std::move(work)), revision, lines, false);
}

bool QuoTaskFile::hasPendingSave() const
{
    return m_autosaveTimer.isActive() || m_job != nullptr;
}

void QuoTaskFile::saveSoon()
{
    // Another program is writing the file right now: its change was noticed, has not settled,
    // and is not one of our own saves. Saving now would merge a half-written file, and a writer
    // that keeps the file open would go on writing into the file our save replaced, losing its
    // lines. The save waits: the settled change is merged and saved by checkOutsideChange,
    // and the timer tries again in case that finds nothing to do.
    if (m_autosaveDelay >= 0 && m_fingerprint && m_watcher.hasPendingChange()) {
        const QuoFileFingerprint now = QuoFileFingerprint::statusOf(m_path);
        const QuoFileFingerprint &own = *m_fingerprint;
        // A file that is gone has no writer to wait for: the save writes it anew (or reports why not).
        if (now.exists && (!own.exists || now.size != own.size || now.modificationTimeNs != own.modificationTimeNs
                           || now.inode != own.inode)) {
            setEdited(true);
            m_autosaveTimer.start(m_watcher.settleInterval() + 50);
            return;
        }
    }
    if (m_autosaveDelay >= 0)
        startBackgroundSave();
    else
        save();
}

QuoTaskFile::Outcome QuoTaskFile::runSave(Work work)
{
    Outcome outcome;
    const auto failed = [&](const QString &message) {
        work.error = message;
        outcome.work = std::move(work);
        outcome.ok = false;
        return outcome;
    };

    // No other Quo process writes the file from here until the save is done.
    QuoFileLock lock(work.path);
    if (!lock.isLocked())
        return failed(lock.errorMessage());
    QString notice;
    QString unfinished;
    if (!finishInterruptedSave(work.path, &notice, &unfinished))
        return failed(unfinished);
    if (!notice.isEmpty())
        outcome.warnings.append(notice);

    // The bytes first, so that as little time as possible passes between the check for an
    // outside change and the write.
    QByteArray bytes = work.bytes();
    bool ok = true;
    if (fileChangedOnDisk(work)) {
        ok = mergeOutsideChange(work);
        bytes = work.bytes();
    }
    if (ok && holdsTheseLines(work, bytes)) {
        // Nothing to write: the file on disk already holds exactly these tasks. Leaving it
        // alone keeps its bytes (line endings, empty lines, a missing final line break) until
        // a task really changes.
        outcome.work = std::move(work);
        outcome.ok = true;
        return outcome;
    }
    // A program that is not Quo may write between the check above and the moment the new file
    // takes the old one's place: the write checks again right before it replaces the file, and
    // looks at the replaced file afterwards. Either change is merged and saved again.
    // A program that writes without pause (a shell loop appending) can change the file during
    // every attempt; after the first few the attempts wait a little longer each time, so that
    // such a burst ends first. Other Quo processes wait for the lock and never cause a retry.
    constexpr int attempts = 40;
    const auto pauseBefore = [](int attempt) {
        if (attempt >= 5)
            QThread::msleep(ulong(std::min(1 << std::min(attempt - 5, 10), 200)));
    };
    QuoFileResult result;
    for (int attempt = 0; ok; ++attempt) {
        if (!work.fingerprint) {
            result = QuoFileIO::writeFileAtomically(work.path, bytes);
        } else {
            // A file deleted meanwhile is written anew, unless it comes back before the write.
            const bool exists = QuoFileFingerprint::statusOf(work.path).exists;
            result = QuoFileIO::writeFileAtomicallyIfUnchanged(work.path, bytes,
                                                               exists ? *work.fingerprint : QuoFileFingerprint());
        }
        if (result.ok && result.replacedFileChanged) {
            if (attempt == attempts - 1) {
                result = QuoFileResult::failure(
                    tr("%1 kept being changed by another program while it was being saved. What that "
                       "program wrote last may be missing from the file; the file as it was is kept "
                       "in memory.").arg(QFileInfo(work.path).fileName()));
                break;
            }
            // Our bytes are on disk now; the other program's change went into the replaced file.
            ok = mergeWith(work, result.replacedBytes, bytes);
            bytes = work.bytes();
            pauseBefore(attempt);
            continue;
        }
        if (result.ok || !result.changedOnDisk || attempt == attempts - 1)
            break;
        pauseBefore(attempt);
        ok = mergeOutsideChange(work);
        bytes = work.bytes();
    }
    if (ok && !result.ok) {
        ok = false;
        work.error = result.message;
        if (result.changedOnDisk)
            work.error += u' ' + (work.keepsUnsavedChanges
                                      ? tr("Your changes are kept; they are saved again at the next change.")
                                      : tr("Nothing was changed."));
    }
    if (!ok)
        return failed(work.error);
    recordFingerprint(work, bytes);
    if (result.savedInPlace && !result.message.isEmpty())
        outcome.warnings.append(result.message);
    outcome.work = std::move(work);
    outcome.ok = true;
    return outcome;
}

bool QuoTaskFile::finishSave(const Outcome &outcome, quint64 revisionSaved, const QList<QuoTaskLine> &linesSaved,
                             bool emitSignals)
{
    if (!emitSignals) {
        // The end of the document's life: only the file's state, nothing shown or announced.
        m_fingerprint = outcome.work.fingerprint;
        m_baseBytes = outcome.work.baseBytes;
        m_baseWritesBackUnchanged = outcome.work.baseWritesBackUnchanged;
        m_saving = false;
        m_lastError = outcome.ok ? QString() : outcome.work.error;
        m_edited = !outcome.ok || outcome.work.merged || m_revision != revisionSaved;
        if (QuoHistoryStore *store = outcome.ok ? history() : nullptr) {
            store->record(outcome.work.baseBytes, QuoHistorySource::Quo);
            store->takeProblem();
        }
        return outcome.ok;
    }
    const bool changedSince = m_revision != revisionSaved;
    if (outcome.work.merged && changedSince) {
        // The tasks changed while the save ran: those edits go on top of what was merged.
        Work work = outcome.work;
        work.lines = linesOf(
            QuoLineMerge::merge(stringsOf(linesSaved), stringsOf(m_content.lines()), stringsOf(outcome.work.lines)));
        adopt(work);
    } else {
        adopt(outcome.work);
    }
    m_saving = false;
    if (!outcome.ok) {
        m_lastError = outcome.work.error;
        setEdited(true);
        // Edits made while it ran are not saved either: they go with the next change.
        m_autosaveTimer.stop();
        if (emitSignals)
            emit saveFailed(m_lastError);
        return false;
    }
    m_lastError.clear();
    keepVersion(outcome.work.baseBytes, QuoHistorySource::Quo);
    if (changedSince) {
        // Saved, but not the latest tasks: the next save writes them.
        setEdited(true);
        startAutosaveTimer();
    } else {
        setEdited(false);
    }
    if (emitSignals) {
        for (const QString &warning : outcome.warnings)
            emit saveWarning(warning);
        emit saved();
    }
    return true;
}

bool QuoTaskFile::save()
{
    finishSaveInProgress();
    if (m_path.isEmpty() || m_saving)
        return false;
    m_saving = true;
    m_autosaveTimer.stop();
    QuoFileWatcher::Suspension suspension(&m_watcher);
    const quint64 revision = m_revision;
    Work work = snapshot();
    const QList<QuoTaskLine> lines = work.lines;
    return finishSave(runSave(std::move(work)), revision, lines);
}

void QuoTaskFile::startBackgroundSave()
{
    if (m_path.isEmpty() || m_saving || m_job)
        return;
    m_saving = true;
    m_autosaveTimer.stop();
    m_watcher.suspend();
    auto job = std::make_shared<SaveJob>();
    job->revision = m_revision;
    // The texts of a large list are copied on the worker, from a snapshot of the task objects.
    std::function<QList<QuoTaskLine>()> readLines = m_content.linesLater ? m_content.linesLater() : nullptr;
    Work work = snapshot(!readLines);
    if (!readLines)
        job->lines = work.lines;
    job->thread = QThread::create([job, work = std::move(work), readLines = std::move(readLines)]() mutable {
        if (readLines) {
            work.lines = readLines();
            job->lines = work.lines;
        }
        job->tasksRead.set_value();
        job->outcome = runSave(std::move(work));
    });
    connect(job->thread, &QThread::finished, this, &QuoTaskFile::onBackgroundSaveDone, Qt::QueuedConnection);
    m_job = job;
    job->thread->start();
}

void QuoTaskFile::waitUntilTasksRead()
{
    if (m_job)
        m_job->tasksReadFuture.wait();
}

void QuoTaskFile::onBackgroundSaveDone()
{
    if (!m_job)
        return;
    finishSaveInProgress();
}

void QuoTaskFile::finishSaveInProgress(bool emitSignals)
{
    if (!m_job)
        return;
    const std::shared_ptr<SaveJob> job = std::move(m_job);
    job->thread->wait();
    job->thread->deleteLater();
    m_watcher.resume();
    finishSave(*job->outcome, job->revision, job->lines, emitSignals);
}

// ----- History of versions ------------------------------------------------------------------

QuoHistoryStore *QuoTaskFile::history()
{
    if (!QuoHistory::isRecording() || m_path.isEmpty())
        return nullptr;
    if (!m_history || m_history->filePath() != m_path)
        m_history = std::make_unique<QuoHistoryStore>(m_path, m_historyLimits);
    return m_history.get();
}

void QuoTaskFile::setHistoryLimits(const QuoHistoryLimits &limits)
{
    m_historyLimits = limits;
    if (m_history)
        m_history->setLimits(limits);
}

void QuoTaskFile::keepVersion(const QByteArray &bytes, QuoHistorySource source)
{
    QuoHistoryStore *store = history();
    if (!store)
        return;
    store->record(bytes, source);
    const QString problem = store->takeProblem();
    if (!problem.isEmpty())
        emit historyProblem(problem);
}

// SPDX-License-Identifier: MIT
#include "core/document/QuoDocument.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/document/QuoFileFingerprint.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoFileLock.h"
#include "core/document/QuoFileWatcher.h"
#include "core/document/QuoLineMerge.h"
#include "core/model/QuoDateUtility.h"
#include "core/model/QuoRegex.h"

#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString kLevelsOfUndo = QStringLiteral("levelsOfUndo");
const QString kPrependDateOnNewTasks = QStringLiteral("prependDateOnNewTasks");
const QString kMoveToTaskListAfterTaskCreation = QStringLiteral("moveToTaskListAfterTaskCreation");
const QString kArchiveTasksUponCompletion = QStringLiteral("archiveTasksUponCompletion");

QList<QuoTask> copiesOf(const QList<QuoTaskPtr> &tasks)
{
    QList<QuoTask> copies;
    copies.reserve(tasks.size());
    for (const QuoTaskPtr &t : tasks)
        copies.append(*t);
    return copies;
}

QList<QuoTaskPtr> objectsFrom(const QList<QuoTask> &tasks)
{
    QList<QuoTaskPtr> objects;
    objects.reserve(tasks.size());
    for (const QuoTask &t : tasks)
        objects.append(std::make_shared<QuoTask>(t));
    return objects;
}

qint64 maximumFileBytes = QuoFileIO::defaultMaxBytes;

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

int clampedLevels(qint64 levels)
{
    return levels < 0 ? 0 : levels > 1000000 ? 1000000 : int(levels);
}

} // namespace

struct QuoDocument::FileState {
    QString path;
    // The file as of the last read or save by this document: its fingerprint and bytes.
    // Unset for a new document (and after Save As to another path): nothing to compare.
    std::optional<QuoFileFingerprint> fingerprint;
    QByteArray baseBytes;
    // Writing the lines of baseBytes gives baseBytes again (one line ending throughout, every
    // line terminated, no empty line, no lone CR). When it does not, a save compares lines.
    bool baseWritesBackUnchanged = true;
    QuoFileWatcher watcher;
    QTimer autosaveTimer;
    int autosaveDelay = 1000;
    std::optional<QList<QuoTask>> originalTasks;
    QString lastError;
    QString recoveryNotice;
    bool saving = false;
    bool keepsUnsavedChanges = true;
};

QuoDocument::QuoDocument(QObject *parent) : QObject(parent), m_file(std::make_unique<FileState>())
{
    m_undoManager = new QuoUndoManager(this);
    // Nothing done while setting up is an undo step.
    m_undoManager->disableUndoRegistration();
    m_arrayController = new QuoArrayController(this);
    m_arrayController->setContent(m_taskList);
    QuoUserDefaults &defaults = QuoUserDefaults::standard();
    m_undoManager->setLevelsOfUndo(clampedLevels(defaults.integerForKey(kLevelsOfUndo)));
    m_undoManager->enableUndoRegistration();

    connect(&defaults, &QuoUserDefaults::valueChanged, this, &QuoDocument::onSettingChanged);
    connect(m_undoManager, &QuoUndoManager::inverseRecorded, this, [this] {
        setEdited(true);
        scheduleAutosave();
    });
    m_file->autosaveTimer.setSingleShot(true);
    connect(&m_file->autosaveTimer, &QTimer::timeout, this, [this] {
        if (m_edited)
            saveSoon();
    });
    connect(&m_file->watcher, &QuoFileWatcher::changed, this, &QuoDocument::presentedItemDidChange);
}

QuoDocument::~QuoDocument() = default;

// ----- The file ---------------------------------------------------------------------------

void QuoDocument::setTaskList(const QList<QuoTaskPtr> &tasks)
{
    m_taskList = tasks;
    m_arrayController->setContent(m_taskList);
}

QString QuoDocument::filePath() const
{
    return m_file->path;
}

QString QuoDocument::fileName() const
{
    return m_file->path.isEmpty() ? tr("Untitled") : QFileInfo(m_file->path).fileName();
}

void QuoDocument::setFilePath(const QString &path)
{
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute == m_file->path)
        return;
    m_file->path = absolute;
    // A new target: what is there now was chosen by the user to be replaced.
    m_file->fingerprint.reset();
    m_file->baseBytes.clear();
    m_file->watcher.setPath(absolute);
}

void QuoDocument::setMaximumFileSize(qint64 bytes)
{
    maximumFileBytes = bytes > 0 ? bytes : QuoFileIO::defaultMaxBytes;
}

qint64 QuoDocument::maximumFileSize()
{
    return maximumFileBytes;
}

QString QuoDocument::lastErrorMessage() const
{
    return m_file->lastError;
}

void QuoDocument::setAutosaveDelay(int ms)
{
    m_file->autosaveDelay = ms;
    if (ms < 0)
        m_file->autosaveTimer.stop();
}

int QuoDocument::autosaveDelay() const
{
    return m_file->autosaveDelay;
}

void QuoDocument::setKeepsUnsavedChanges(bool keeps)
{
    m_file->keepsUnsavedChanges = keeps;
}

QString QuoDocument::recoveryNotice() const
{
    return m_file->recoveryNotice;
}

bool QuoDocument::finishInterruptedSave(const QString &path, QString *notice, QString *error)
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

bool QuoDocument::readFromFile(const QString &path, QString *errorMessage)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString notice;
    QString unfinished;
    if (!finishInterruptedSave(absolute, &notice, &unfinished)) {
        m_file->lastError = unfinished;
        if (errorMessage)
            *errorMessage = unfinished;
        return false;
    }
    m_file->recoveryNotice = notice;
    QByteArray bytes;
    const QuoFileResult result = QuoFileIO::readFile(absolute, &bytes, maximumFileBytes);
    if (!result.ok) {
        m_file->lastError = result.message;
        if (errorMessage)
            *errorMessage = result.message;
        return false;
    }
    const QString oldPath = m_file->path;
    m_file->path = absolute;
    if (!readFromData(bytes, errorMessage)) {
        m_file->path = oldPath;
        return false;
    }
    if (absolute != oldPath)
        m_file->watcher.setPath(absolute);
    return true;
}

bool QuoDocument::readFromData(const QByteArray &bytes, QString *errorMessage)
{
    QuoDocumentFileText decoded;
    QString error;
    if (!QuoDocumentFileText::decode(bytes, &decoded, &error)) {
        m_file->lastError = error;
        if (errorMessage)
            *errorMessage = error;
        return false;
    }
    m_usesWindowsLineEndings = decoded.usesWindowsLineEndings;
    m_preferredLineEnding = m_usesWindowsLineEndings ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_hasByteOrderMark = decoded.hasByteOrderMark;
    addTasksFromArray(decoded.pieces, true, QString());
    if (!m_file->path.isEmpty()) {
        recordFingerprint(bytes);
        m_file->baseWritesBackUnchanged = writesBackUnchanged(decoded);
    }
    m_file->lastError.clear();
    setEdited(false);
    return true;
}

QByteArray QuoDocument::dataOfType(const QString &typeName) const
{
    Q_UNUSED(typeName);
    // Encoded straight into one buffer (at most 3 bytes per UTF-16 unit), without building
    // the whole text as a QString first: this runs on every save.
    // A first line that itself begins with U+FEFF would read back as a byte-order mark and
    // lose that character, so such a file gets a mark in front even if it had none.
    const bool writeMark = m_hasByteOrderMark
        || (!m_taskList.isEmpty() && m_taskList.first()->rawText().startsWith(QChar(0xFEFF)));
    qsizetype capacity = writeMark ? 3 : 0;
    for (const QuoTaskPtr &t : m_taskList)
        capacity += 3 * (t->rawText().size() + m_preferredLineEnding.size());
    QByteArray bytes(capacity, Qt::Uninitialized);
    char *out = bytes.data();
    if (writeMark) {
        const QByteArray mark = QuoDocumentFileText::byteOrderMark();
        out = std::copy(mark.cbegin(), mark.cend(), out);
    }
    const bool crlf = m_preferredLineEnding == QLatin1String("\r\n");
    const bool lf = m_preferredLineEnding == QLatin1String("\n");
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const QuoTaskPtr &t : m_taskList) {
        out = encoder.appendToBuffer(out, t->rawText());
        if (crlf) {
            *out++ = '\r';
            *out++ = '\n';
        } else if (lf) {
            *out++ = '\n';
        } else {
            out = encoder.appendToBuffer(out, m_preferredLineEnding);
        }
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QStringList QuoDocument::taskLines() const
{
    QStringList lines;
    lines.reserve(m_taskList.size());
    for (const QuoTaskPtr &t : m_taskList)
        lines.append(t->rawText());
    return lines;
}

void QuoDocument::recordFingerprint(const QByteArray &bytes)
{
    m_file->fingerprint = QuoFileFingerprint::ofBytes(m_file->path, bytes);
    // The status is read after the bytes were read or written: another program that appended
    // in between would otherwise have its status recorded with our bytes' hash, and the next
    // save would take the file for unchanged and drop its lines. Such a fingerprint matches
    // no file, so the next check compares contents.
    if (m_file->fingerprint->exists && m_file->fingerprint->size != bytes.size())
        m_file->fingerprint->modificationTimeNs = -1;
    m_file->baseBytes = bytes;
}

bool QuoDocument::fileChangedOnDisk() const
{
    if (!m_file->fingerprint)
        return false;
    const QuoFileFingerprint now = QuoFileFingerprint::of(m_file->path);
    if (now == *m_file->fingerprint)
        return false;
    // A file that is gone is written anew with the document's tasks; a file rewritten with the
    // same bytes (touched, copied back) has nothing to merge.
    if (!now.exists)
        return false;
    if (now.hasSameContent(*m_file->fingerprint)) {
        m_file->fingerprint = now;
        return false;
    }
    return true;
}

bool QuoDocument::holdsTheseLines(const QByteArray &bytes) const
{
    // Only right after fileChangedOnDisk() said no: the file is as last read or saved, or gone.
    if (!m_file->fingerprint || !m_file->fingerprint->exists
        || !QuoFileFingerprint::statusOf(m_file->path).exists)
        return false;
    if (bytes == m_file->baseBytes)
        return true;
    if (m_file->baseWritesBackUnchanged)
        return false;
    QuoDocumentFileText base;
    return QuoDocumentFileText::decode(m_file->baseBytes, &base, nullptr) && base.lines() == taskLines()
        && base.hasByteOrderMark == bytes.startsWith(QuoDocumentFileText::byteOrderMark())
        && base.usesWindowsLineEndings == (m_preferredLineEnding == QLatin1String("\r\n"));
}

bool QuoDocument::saveToFile()
{
    if (m_file->path.isEmpty() || m_file->saving)
        return false;
    m_file->saving = true;
    m_file->autosaveTimer.stop();
    QuoFileWatcher::Suspension suspension(&m_file->watcher);
    const auto failed = [this](const QString &message) {
        m_file->saving = false;
        m_file->lastError = message;
        setEdited(true);
        emit saveFailed(m_file->lastError);
        return false;
    };

    // No other Quo process writes the file from here until the save is done.
    QuoFileLock lock(m_file->path);
    if (!lock.isLocked())
        return failed(lock.errorMessage());
    QString notice;
    QString unfinished;
    if (!finishInterruptedSave(m_file->path, &notice, &unfinished))
        return failed(unfinished);

    // The bytes first, so that as little time as possible passes between the check for an
    // outside change and the write.
    QByteArray bytes = dataOfType();
    bool ok = true;
    if (fileChangedOnDisk()) {
        ok = mergeOutsideChange(nullptr);
        bytes = dataOfType();
    }
    QuoFileResult result;
    if (ok && holdsTheseLines(bytes)) {
        // Nothing to write: the file on disk already holds exactly these tasks. Leaving it
        // alone keeps its bytes (line endings, empty lines, a missing final line break) until
        // a task really changes.
        m_file->saving = false;
        m_file->lastError.clear();
        setEdited(false);
        if (!notice.isEmpty())
            emit saveWarning(notice);
        emit saved();
        return true;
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
    for (int attempt = 0; ok; ++attempt) {
        if (!m_file->fingerprint) {
            result = QuoFileIO::writeFileAtomically(m_file->path, bytes);
        } else {
            // A file deleted meanwhile is written anew, unless it comes back before the write.
            const bool exists = QuoFileFingerprint::statusOf(m_file->path).exists;
            result = QuoFileIO::writeFileAtomicallyIfUnchanged(
                m_file->path, bytes, exists ? *m_file->fingerprint : QuoFileFingerprint());
        }
        if (result.ok && result.replacedFileChanged) {
            if (attempt == attempts - 1) {
                result = QuoFileResult::failure(
                    tr("%1 kept being changed by another program while it was being saved. What that "
                       "program wrote last may be missing from the file; the file as it was is kept "
                       "in memory.").arg(QFileInfo(m_file->path).fileName()));
                break;
            }
            // Our bytes are on disk now; the other program's change went into the replaced file.
            ok = mergeWith(result.replacedBytes, bytes);
            bytes = dataOfType();
            pauseBefore(attempt);
            continue;
        }
        if (result.ok || !result.changedOnDisk || attempt == attempts - 1)
            break;
        pauseBefore(attempt);
        ok = mergeOutsideChange(nullptr);
        bytes = dataOfType();
    }
    if (ok && !result.ok) {
        ok = false;
        m_file->lastError = result.message;
        if (result.changedOnDisk)
            m_file->lastError += u' ' + (m_file->keepsUnsavedChanges
                                              ? tr("Your changes are kept; they are saved again at the next change.")
                                              : tr("Nothing was changed."));
    }
    m_file->saving = false;

    if (!ok) {
        setEdited(true);
        emit saveFailed(m_file->lastError);
        return false;
    }
    recordFingerprint(bytes);
    m_file->lastError.clear();
    setEdited(false);
    if (!notice.isEmpty())
        emit saveWarning(notice);
    if (result.savedInPlace && !result.message.isEmpty())
        emit saveWarning(result.message);
    emit saved();
    return true;
}

void QuoDocument::saveSoon()
{
    // Another program is writing the file right now: its change was noticed, has not settled,
    // and is not one of our own saves. Saving now would merge a half-written file, and a writer
    // that keeps the file open would go on writing into the file our save replaced, losing its
    // lines. The save waits: the settled change is merged and saved by presentedItemDidChange,
    // and the timer tries again in case that finds nothing to do.
    if (m_file->autosaveDelay >= 0 && m_file->fingerprint && m_file->watcher.hasPendingChange()) {
        const QuoFileFingerprint now = QuoFileFingerprint::statusOf(m_file->path);
        const QuoFileFingerprint &own = *m_file->fingerprint;
        // A file that is gone has no writer to wait for: the save writes it anew (or reports why not).
        if (now.exists && (!own.exists || now.size != own.size || now.modificationTimeNs != own.modificationTimeNs
                           || now.inode != own.inode)) {
            setEdited(true);
            m_file->autosaveTimer.start(m_file->watcher.settleInterval() + 50);
            return;
        }
    }
    saveToFile();
}

void QuoDocument::setEdited(bool edited)
{
    if (m_edited == edited)
        return;
    m_edited = edited;
    emit documentEditedChanged(edited);
}

void QuoDocument::scheduleAutosave()
{
    if (m_file->autosaveDelay < 0 || m_file->path.isEmpty() || m_file->autosaveTimer.isActive())
        return;
    m_file->autosaveTimer.start(m_file->autosaveDelay);
}

void QuoDocument::onSettingChanged(const QString &key)
{
    if (key == kLevelsOfUndo)
        m_undoManager->setLevelsOfUndo(clampedLevels(QuoUserDefaults::standard().integerForKey(kLevelsOfUndo)));
}

// ----- Outside changes --------------------------------------------------------------------

void QuoDocument::presentedItemDidChange()
{
    if (m_file->saving || m_file->path.isEmpty())
        return;
    const QuoFileFingerprint now = QuoFileFingerprint::of(m_file->path);
    // A deleted file has nothing to read; the tasks stay and the next save writes them.
    if (!now.exists)
        return;
    if (m_file->fingerprint) {
        if (now == *m_file->fingerprint)
            return;
        if (now.hasSameContent(*m_file->fingerprint)) {
            m_file->fingerprint = now;
            return;
        }
    }
    if (m_edited && m_file->fingerprint) {
        // Unsaved changes of our own: keep both sides instead of replacing ours.
        if (mergeOutsideChange(nullptr))
            saveToFile();
        else
            emit saveFailed(m_file->lastError);
        return;
    }
    reloadFile();
}

void QuoDocument::reloadFile()
{
    QuoUndoManager::Group group(m_undoManager);
    const bool wasEdited = m_edited;
    const QList<QuoTask> before = copiesOf(m_taskList);
    m_undoManager->registerUndo([this, before] { replaceAllTasks(before); });
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::reloadFile));
    const QList<QuoTaskPtr> selection = getTaskListSelections();

    bool ok = false;
    if (!m_file->path.isEmpty()) {
        QByteArray bytes;
        const QuoFileResult result = QuoFileIO::readFile(m_file->path, &bytes, maximumFileBytes);
        if (result.ok)
            ok = readFromData(bytes);
        else
            m_file->lastError = result.message;
    }
    if (!ok)
        setEdited(wasEdited);
    setTaskListSelections(selection);
    listViewUpdateMetadata();
    if (ok)
        emit fileReloaded();
}

bool QuoDocument::mergeOutsideChange(QByteArray *mergedBytes)
{
    const QString kept = m_file->keepsUnsavedChanges ? tr("your changes are kept in the window.")
                                                     : tr("nothing was changed.");
    QByteArray theirsBytes;
    const QuoFileResult read = QuoFileIO::readFile(m_file->path, &theirsBytes, maximumFileBytes);
    if (!read.ok) {
        m_file->lastError = tr("%1 was changed by another program and cannot be read back (%2). "
                               "It was not saved, so that change is not overwritten; %3")
                                .arg(QFileInfo(m_file->path).fileName(), read.message, kept);
        return false;
    }
    if (!mergeWith(theirsBytes, theirsBytes))
        return false;
    if (mergedBytes)
        *mergedBytes = dataOfType();
    return true;
}

bool QuoDocument::mergeWith(const QByteArray &theirsBytes, const QByteArray &newBase)
{
    QuoDocumentFileText theirs;
    if (!QuoDocumentFileText::decode(theirsBytes, &theirs, nullptr)) {
        m_file->lastError = m_file->keepsUnsavedChanges
            ? tr("%1 was changed by another program and is no longer UTF-8 text. "
                 "It was not saved, so that change is not overwritten; your changes "
                 "are kept in the window. Save them under another name, or restore "
                 "the file as UTF-8 text.").arg(QFileInfo(m_file->path).fileName())
            : tr("%1 was changed by another program and is no longer UTF-8 text. "
                 "It was not saved, so that change is not overwritten; nothing was changed. "
                 "Restore the file as UTF-8 text.").arg(QFileInfo(m_file->path).fileName());
        return false;
    }
    QuoDocumentFileText base;
    QuoDocumentFileText::decode(m_file->baseBytes, &base, nullptr);

    const QStringList merged = QuoLineMerge::merge(base.lines(), taskLines(), theirs.lines());
    // The file's own form wins where the other program changed it.
    m_usesWindowsLineEndings = theirs.usesWindowsLineEndings;
    m_preferredLineEnding = m_usesWindowsLineEndings ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_hasByteOrderMark = theirs.hasByteOrderMark;
    applyMergedLines(merged);
    // What differs from the file as it is now is the document's own change.
    recordFingerprint(newBase);
    QuoDocumentFileText newBaseText;
    m_file->baseWritesBackUnchanged = QuoDocumentFileText::decode(newBase, &newBaseText, nullptr)
                                          && writesBackUnchanged(newBaseText);
    setEdited(true);
    emit fileReloaded();
    return true;
}

void QuoDocument::applyMergedLines(const QStringList &lines)
{
    // Keep the task objects of lines that survived (same text), so that selections, undo
    // arguments (matched by text and id) and ids stay valid; new lines become new tasks.
    QHash<QString, QList<QuoTaskPtr>> pool;
    pool.reserve(m_taskList.size());
    for (const QuoTaskPtr &t : m_taskList)
        pool[t->rawText()].append(t);
    QHash<QString, qsizetype> used;
    quint64 nextId = numberOfShownTasks();
    QList<QuoTaskPtr> result;
    result.reserve(lines.size());
    for (const QString &line : lines) {
        auto it = pool.find(line);
        qsizetype &n = used[line];
        if (it != pool.end() && n < it->size()) {
            result.append(it->at(n));
            ++n;
        } else {
            result.append(std::make_shared<QuoTask>(line, nextId++));
        }
    }
    const QList<QuoTaskPtr> selection = getTaskListSelections();
    m_taskList = result;
    m_arrayController->setContent(m_taskList);
    m_arrayController->rearrangeObjects();
    emit reloadTableRequested();
    emit fitColumnWidthRequested();
    setTaskListSelections(selection);
    listViewUpdateMetadata();
    emit taskListChanged();
}

// ----- Editing primitives -----------------------------------------------------------------

quint64 QuoDocument::numberOfShownTasks() const
{
    return quint64(m_arrayController->arrangedObjects().size());
}

QList<QuoTaskPtr> QuoDocument::selectedTasks() const
{
    return m_arrayController->selectedObjects();
}

void QuoDocument::appendTaskObject(const QuoTaskPtr &task)
{
    m_taskList.append(task);
    m_arrayController->addObject(task);
}

void QuoDocument::appendTaskObjects(const QList<QuoTaskPtr> &tasks)
{
    m_taskList.append(tasks);
    m_arrayController->addObjects(tasks);
}

QList<QuoDocument::TaskReplacement> QuoDocument::applyReplacements(const QList<TaskReplacement> &replacements)
{
    QList<TaskReplacement> inverse;
    if (replacements.isEmpty())
        return inverse;
    // Where each wanted task stands: the positions of the equal tasks in file order, taken
    // one per replacement, so two equal lines are matched to two replacements.
    QSet<QuoTask> wanted;
    for (const TaskReplacement &r : replacements) {
        if (r.before)
            wanted.insert(*r.before);
    }
    QHash<QuoTask, QList<qsizetype>> positionsOf;
    if (!wanted.isEmpty()) {
        for (qsizetype i = 0; i < m_taskList.size(); ++i) {
            if (wanted.contains(*m_taskList.at(i)))
                positionsOf[*m_taskList.at(i)].append(i);
        }
    }
    QHash<QuoTask, qsizetype> taken;
    QList<QuoTaskPtr> placed;
    QList<qsizetype> removals;
    QList<TaskReplacement> insertions;
    for (const TaskReplacement &r : replacements) {
        qsizetype at = -1;
        if (r.before) {
            const auto found = positionsOf.constFind(*r.before);
            qsizetype &next = taken[*r.before];
            if (found != positionsOf.cend() && next < found->size())
                at = found->at(next++);
        }
        if (at >= 0 && r.after) {
            // Replaced where it stands: the line keeps its place in the file.
            const QuoTaskPtr object = std::make_shared<QuoTask>(*r.after);
            m_taskList[at] = object;
            placed.append(object);
            inverse.append({*r.after, *r.before, at});
        } else if (at >= 0) {
            removals.append(at);
        } else if (r.after) {
            insertions.append(r);
        }
    }
    // Removed from the back, so the positions still in the list stay good; each inverse puts
    // its task back at the position it had, applied from the front.
    std::sort(removals.begin(), removals.end());
    QList<TaskReplacement> putBack;
    for (qsizetype i = removals.size() - 1; i >= 0; --i) {
        const qsizetype at = removals.at(i);
        putBack.prepend({std::nullopt, QuoTask(*m_taskList.at(at)), at});
        m_taskList.removeAt(at);
    }
    std::stable_sort(insertions.begin(), insertions.end(), [](const TaskReplacement &a, const TaskReplacement &b) {
        const qsizetype pa = a.position < 0 ? std::numeric_limits<qsizetype>::max() : a.position;
        const qsizetype pb = b.position < 0 ? std::numeric_limits<qsizetype>::max() : b.position;
        return pa < pb;
    });
    QList<TaskReplacement> takeOut;
    for (const TaskReplacement &r : std::as_const(insertions)) {
        const qsizetype at = r.position < 0 ? m_taskList.size() : std::min(r.position, m_taskList.size());
        const QuoTaskPtr object = std::make_shared<QuoTask>(*r.after);
        m_taskList.insert(at, object);
        placed.append(object);
        takeOut.append({*r.after, std::nullopt, at});
    }
    inverse.append(takeOut);
    inverse.append(putBack);

    const QList<QuoTaskPtr> selection = placed.isEmpty() ? getTaskListSelections() : placed;
    m_arrayController->setContent(m_taskList);
    m_arrayController->setSelectedObjects(selection);
    return inverse;
}

void QuoDocument::replaceTasksRecorded(const QList<TaskReplacement> &replacements)
{
    QuoUndoManager::Group group(m_undoManager);
    const QList<TaskReplacement> inverse = applyReplacements(replacements);
    // Only what really changed comes back on undo, so undo and redo never duplicate tasks.
    m_undoManager->registerUndo([this, inverse] { replaceTasksRecorded(inverse); });
    refreshTaskListWithSave(true);
}

QList<QuoDocument::TaskReplacement> QuoDocument::takeTaskObjects(const QList<QuoTaskPtr> &tasks)
{
    QSet<const QuoTask *> gone;
    for (const QuoTaskPtr &t : tasks)
        gone.insert(t.get());
    QList<TaskReplacement> putBack;
    QList<QuoTaskPtr> kept;
    kept.reserve(m_taskList.size());
    for (qsizetype i = 0; i < m_taskList.size(); ++i) {
        const QuoTaskPtr &t = m_taskList.at(i);
        if (gone.contains(t.get()))
            putBack.append({std::nullopt, QuoTask(*t), i});
        else
            kept.append(t);
    }
    if (putBack.isEmpty())
        return putBack;
    m_taskList = kept;
    m_arrayController->setContent(m_taskList);
    return putBack;
}

QuoTaskPtr QuoDocument::taskToSelectAfterRemovingRows(const QList<qsizetype> &rows) const
{
    const QList<QuoTaskPtr> &shown = m_arrayController->arrangedObjects();
    if (rows.isEmpty() || shown.isEmpty())
        return nullptr;
    const QSet<qsizetype> removed(rows.begin(), rows.end());
    const qsizetype last = *std::max_element(rows.begin(), rows.end());
    for (qsizetype i = last + 1; i < shown.size(); ++i) {
        if (!removed.contains(i))
            return shown.at(i);
    }
    for (qsizetype i = std::min(last, shown.size()) - 1; i >= 0; --i) {
        if (!removed.contains(i))
            return shown.at(i);
    }
    return nullptr;
}

void QuoDocument::replaceTasks(const QList<QuoTask> &oldTasks, const QList<QuoTask> &newTasks)
{
    QList<TaskReplacement> replacements;
    const qsizetype count = std::max(oldTasks.size(), newTasks.size());
    replacements.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        TaskReplacement r;
        if (i < oldTasks.size())
            r.before = oldTasks.at(i);
        if (i < newTasks.size())
            r.after = newTasks.at(i);
        replacements.append(r);
    }
    replaceTasksRecorded(replacements);
}

void QuoDocument::addTasks(const QList<QuoTask> &tasks)
{
    QList<TaskReplacement> replacements;
    replacements.reserve(tasks.size());
    for (const QuoTask &t : tasks)
        replacements.append({std::nullopt, t, -1});
    replaceTasksRecorded(replacements);
}

void QuoDocument::removeTasks(const QList<QuoTask> &tasks)
{
    QList<TaskReplacement> replacements;
    replacements.reserve(tasks.size());
    for (const QuoTask &t : tasks)
        replacements.append({t, std::nullopt, -1});
    replaceTasksRecorded(replacements);
}

void QuoDocument::replaceAllTasks(const QList<QuoTask> &tasks)
{
    QuoUndoManager::Group group(m_undoManager);
    const QList<QuoTask> before = copiesOf(m_taskList);
    m_undoManager->registerUndo([this, before] { replaceAllTasks(before); });
    const QList<QuoTaskPtr> selection = getTaskListSelections();
    const quint64 preset = listViewActivePreset();
    listViewRemoveFilter();
    removeAllTasks();
    appendTaskObjects(objectsFrom(tasks));
    refreshTaskListWithSave(false);
    listViewChangePreset(preset);
    setTaskListSelections(selection);
}

void QuoDocument::removeAllTasks()
{
    m_taskList.clear();
    m_arrayController->setContent(m_taskList);
}

QList<QuoTaskPtr> QuoDocument::addTasksFromArray(const QStringList &texts, bool removeAllTasksFirst,
                                                 const QString &undoActionName)
{
    QuoUndoManager::Group group(m_undoManager);
    if (removeAllTasksFirst)
        removeAllTasks();
    quint64 counter = numberOfShownTasks();
    QList<QuoTaskPtr> added;
    if (removeAllTasksFirst) {
        added = tasksFromLines(texts, counter);
    } else {
        added.reserve(texts.size());
        for (const QString &text : texts) {
            if (!text.isEmpty())
                added.append(std::make_shared<QuoTask>(createWorkingTaskWithRawText(text, counter++)));
        }
    }
    if (removeAllTasksFirst) {
        // Reading: the whole list at once; a freshly read list has no selection.
        m_taskList = added;
        m_arrayController->setContent(m_taskList);
        m_arrayController->setSelectionIndexes({});
    } else {
        // One by one, as the list view adds typed tasks: the last one ends up selected.
        for (const QuoTaskPtr &t : std::as_const(added))
            appendTaskObject(t);
    }
    // A paste of nothing but line breaks adds nothing and is no undo step.
    if (!undoActionName.isEmpty() && !added.isEmpty()) {
        const QList<QuoTask> copies = copiesOf(added);
        m_undoManager->setActionName(undoActionName);
        m_undoManager->registerUndo([this, copies] { removeTasks(copies); });
    }
    if (removeAllTasksFirst)
        visualRefreshOnly();
    else
        listViewUpdateMetadata();
    return added;
}

QList<QuoTaskPtr> QuoDocument::tasksFromLines(const QStringList &texts, quint64 firstTaskId)
{
    // One block that the task pointers share: a million tasks are one allocation instead of a
    // million, lie side by side in memory, and copying a task pointer touches one count
    // instead of one per task.
    qsizetype count = 0;
    for (const QString &text : texts)
        count += text.isEmpty() ? 0 : 1;
    const auto block = std::make_shared<std::vector<QuoTask>>();
    block->reserve(size_t(count));   // exactly: the tasks never move once made
    // Every task of one reading is judged against the same day, read once.
    const QuoTask::StatesOn day{QuoDateUtility::today()};
    quint64 id = firstTaskId;
    for (const QString &text : texts) {
        if (!text.isEmpty())
            block->emplace_back(text, id++, day);
    }
    QList<QuoTaskPtr> tasks;
    tasks.reserve(count);
    for (QuoTask &task : *block)
        tasks.append(QuoTaskPtr(block, &task));
    return tasks;
}

QString QuoDocument::textWithDateWords(const QString &text)
{
    // due: and t: take the same date words; t: only as a word of its own (not "start:").
    static const QuoRegex dueValue(QStringLiteral("(?<=due:)\\S*"));
    static const QuoRegex thresholdValue(QStringLiteral("(?<=(?:^|\\s)t:)\\S*"));
    QString line = text;
    for (const QuoRegex *value : {&dueValue, &thresholdValue}) {
        const std::optional<QString> word = value->firstMatch(line);
        // A word whose day no task line can hold (tomorrow on 9999-12-31) stays the word.
        const std::optional<QDate> date = QuoDateUtility::dateFromNaturalLanguageString(word);
        if (date && QuoDateUtility::isTaskLineDate(*date))
            line = value->replaceAll(line, *QuoDateUtility::convertDateToString(date));
    }
    return line;
}

QuoTask QuoDocument::createWorkingTaskWithRawText(const QString &text, quint64 taskId)
{
    const QString line = textWithDateWords(text);
    if (QuoUserDefaults::standard().boolForKey(kPrependDateOnNewTasks))
        return QuoTask(line, taskId, QuoDateUtility::today());
    return QuoTask(line, taskId);
}

bool QuoDocument::addNewTask(const QString &typedText)
{
    // Line breaks pasted into the one-line field keep the words apart (one space each).
    const QString text = QuoTask::lineFromTypedText(typedText);
    if (text.isEmpty())
        return false;
    QuoUndoManager::Group group(m_undoManager);
    auto task = std::make_shared<QuoTask>(createWorkingTaskWithRawText(text, numberOfShownTasks()));
    const QList<QuoTask> copies{*task};
    m_undoManager->registerUndo([this, copies] { removeTasks(copies); });
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::addNewTask));
    appendTaskObject(task);
    listViewReapplyFilter();
    refreshTaskListWithSave(true);
    if (QuoUserDefaults::standard().boolForKey(kMoveToTaskListAfterTaskCreation) &&
        selectedTasks().contains(task))
        emit focusTaskListRequested();
    return true;
}

int QuoDocument::addNewTasksFromPasteBoard(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QuoUndoManager::Group group(m_undoManager);
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    const QList<QuoTaskPtr> added = addTasksFromArray(pieces, false, QString::fromLatin1(QuoCommandTexts::paste));
    listViewReapplyFilter();
    refreshTaskListWithSave(true);
    return int(added.size());
}

int QuoDocument::addNewTasksFromDragAndDrop(const QString &droppedText)
{
    QuoUndoManager::Group group(m_undoManager);
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::dragAndDrop));
    return addNewTasksFromPasteBoard(droppedText);
}

void QuoDocument::copyTaskToNewTask()
{
    const QList<QuoTaskPtr> selection = selectedTasks();
    if (selection.size() != 1)
        return;
    emit newTaskFieldTextRequested(selection.first()->rawText());
    emit focusNewTaskFieldRequested();
}

// ----- Refresh and selection --------------------------------------------------------------

void QuoDocument::refreshTaskListWithSave(bool save)
{
    const QList<QuoTaskPtr> selection = getTaskListSelections();
    if (save)
        saveSoon();
    m_arrayController->rearrangeObjects();
    emit reloadTableRequested();
    emit fitColumnWidthRequested();
    setTaskListSelections(selection);
    listViewUpdateMetadata();
    emit taskListChanged();
}

void QuoDocument::visualRefreshOnly()
{
    emit applyTaskListFontRequested();
    listViewReapplyFilter();
    emit reloadTableRequested();
    emit fitColumnWidthRequested();
    listViewUpdateMetadata();
    emit taskListChanged();
}

QList<QuoTaskPtr> QuoDocument::getTaskListSelections() const
{
    return m_arrayController->selectedObjects();
}

void QuoDocument::setTaskListSelections(const std::optional<QList<QuoTaskPtr>> &tasks)
{
    if (!tasks)
        return;
    // Each saved entry matches one shown task with the same text, the first in shown order.
    // Usually few tasks are selected: compare with each (a length check rejects most shown
    // tasks at once); for many, count the saved texts in a hash instead.
    QList<QuoTaskPtr> result;
    const qsizetype wantedCount = tasks->size();
    if (wantedCount > 0 && wantedCount <= 16) {
        QStringList wanted;
        for (const QuoTaskPtr &t : *tasks)
            wanted.append(t->rawText());
        for (const QuoTaskPtr &shown : m_arrayController->arrangedObjects()) {
            const QString &text = shown->rawText();
            for (qsizetype i = 0; i < wanted.size(); ++i) {
                if (wanted.at(i) == text) {
                    wanted.removeAt(i);
                    result.append(shown);
                    break;
                }
            }
            if (wanted.isEmpty())
                break;
        }
    } else if (wantedCount > 16) {
        QHash<QString, int> wanted;
        wanted.reserve(wantedCount);
        for (const QuoTaskPtr &t : *tasks)
            ++wanted[t->rawText()];
        for (const QuoTaskPtr &shown : m_arrayController->arrangedObjects()) {
            auto it = wanted.find(shown->rawText());
            if (it == wanted.end() || it.value() == 0)
                continue;
            --it.value();
            result.append(shown);
            if (result.size() == wantedCount)
                break;
        }
    }
    m_arrayController->setSelectedObjects(result);
}

// ----- In-place edit ----------------------------------------------------------------------

void QuoDocument::updateSelectedTask()
{
    if (selectedTasks().size() == 1)
        emit editSelectedTaskRequested();
}

void QuoDocument::initializeUpdateSelectedTask()
{
    m_file->originalTasks = copiesOf(selectedTasks());
}

void QuoDocument::finalizeUpdateSelectedTask()
{
    QuoUndoManager::Group group(m_undoManager);
    if (!m_file->originalTasks) {
        // No snapshot from before the edit: nothing to undo to, but the text is saved.
        refreshTaskListWithSave(true);
        return;
    }
    const QList<QuoTaskPtr> edited = selectedTasks();
    const QList<QuoTask> after = copiesOf(edited);
    // An edit that completes a recurring task whose next occurrence would get a date no task
    // line can hold is taken back whole, as the date commands refuse such a change.
    QList<QuoTask> completedRecurring;
    for (const QuoTask &task : after) {
        if (task.isCompleted() && task.isRecurring()) {
            completedRecurring.append(task);
            completedRecurring.last().markIncomplete();
        }
    }
    if (refuseOccurrencesOutsideTaskLineDates(completedRecurring)) {
        const QList<QuoTask> originals = *m_file->originalTasks;
        m_file->originalTasks.reset();
        for (qsizetype i = 0; i < edited.size() && i < originals.size(); ++i)
            edited.at(i)->setRawText(originals.at(i).rawText());
        emit reloadTableRequested();
        emit taskListChanged();
        return;
    }
    bool anyCompleted = false;
    QList<QuoTask> completed;
    for (const QuoTask &task : after) {
        if (!task.isCompleted())
            continue;
        anyCompleted = true;
        QuoTask incomplete = task;
        incomplete.markIncomplete();
        completed.append(incomplete);
    }
    const QStringList occurrences = nextOccurrencesOf(completed);
    const QList<QuoTask> originals = *m_file->originalTasks;
    m_undoManager->registerUndo([this, after, originals] { replaceTasks(after, originals); });
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::editTask));
    m_file->originalTasks.reset();

    // The next occurrences join the list before the refresh, so they are sorted and filtered
    // with it and written in the same save as the completion; the edited task stays selected.
    if (!occurrences.isEmpty()) {
        const QList<QuoTaskPtr> selection = getTaskListSelections();
        addTasksFromArray(occurrences, false, QString::fromLatin1(QuoCommandTexts::addRecurringTask));
        m_arrayController->setSelectedObjects(selection);
        listViewReapplyFilter();
    }
    if (anyCompleted && QuoUserDefaults::standard().integerForKey(kArchiveTasksUponCompletion) != 0)
        archiveCompletedTasks();
    else
        refreshTaskListWithSave(true);
    if (!occurrences.isEmpty())
        m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::addRecurringTask));
}

void QuoDocument::finishEditOfVanishedTask(const QString &textBefore, const QString &newText)
{
    if (newText.isEmpty())
        return;
    QuoUndoManager::Group group(m_undoManager);
    QuoTaskPtr found;
    for (const QuoTaskPtr &t : std::as_const(m_taskList)) {
        if (t->rawText() == textBefore) {
            found = t;
            break;
        }
    }
    QuoTask after = found ? QuoTask(*found) : QuoTask(newText, numberOfShownTasks());
    after.setRawText(newText);
    if (found)
        replaceTasks({QuoTask(*found)}, {after});
    else
        addTasks({after});
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::editTask));
}

QStringList QuoDocument::nextOccurrencesOf(const QList<QuoTask> &tasks) const
{
    const bool prependDate = QuoUserDefaults::standard().boolForKey(kPrependDateOnNewTasks);
    QStringList occurrences;
    for (const QuoTask &task : tasks) {
        if (!task.isRecurring())
            continue;
        std::optional<QuoTask> next = task.newRecurringTask();
        if (!next)
            continue;
        // Added as a working task, which puts today's date in front itself.
        if (prependDate)
            next->removeCreationDate();
        occurrences.append(next->rawText());
    }
    return occurrences;
}

// ----- List-view steps --------------------------------------------------------------------

void QuoDocument::setListViewsEnabled(bool enabled)
{
    m_listViewsEnabled = enabled;
    if (!enabled) {
        m_arrayController->setFilterPredicate(nullptr);
        m_arrayController->setSortType(QuoSortType::File);
    }
}

void QuoDocument::listViewReapplyFilter()
{
    if (m_listViewsEnabled)
        reapplyActiveFilterPredicate();
    else
        m_arrayController->rearrangeObjects();
}

void QuoDocument::listViewRemoveFilter()
{
    if (m_listViewsEnabled)
        removeTaskListFilter();
}

quint64 QuoDocument::listViewActivePreset() const
{
    return m_listViewsEnabled ? activeFilterPredicateNumber() : 0;
}

void QuoDocument::listViewChangePreset(quint64 preset)
{
    if (m_listViewsEnabled)
        changeActiveFilterPredicateToPreset(preset);
}

void QuoDocument::listViewUpdateMetadata()
{
    if (m_listViewsEnabled)
        updateTaskListMetadata();
}

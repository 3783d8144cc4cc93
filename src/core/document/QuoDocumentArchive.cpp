// SPDX-License-Identifier: MIT
// Archiving: moving the shown completed tasks to the archive file, and undoing that.
//
// Order of the steps matters for the user's data: the archive is appended and synced to disk
// before any task leaves the list, and the task list is saved only after that, so a failure
// or a crash in between duplicates a task at worst and never loses one.

#include "core/document/QuoDocument.h"

#include "core/settings/QuoSettings.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoFileLock.h"
#include "core/document/QuoTaskFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

QuoDocument::ArchiveOutcome QuoDocument::archiveCompletedTasks()
{
    QuoUndoManager::Group group(m_undoManager);
    const QString archiveSetting = m_settings.stringForKey(QStringLiteral("archiveFilePath"));
    if (archiveSetting.isEmpty()) {
        emit alertRequested(QuoCommandTexts::noArchiveFileMessage(), QuoCommandTexts::noArchiveFileInformativeText(),
                            QuoCommandTexts::dismissButtonTitle());
        return ArchiveOutcome::NoArchiveFile;
    }
    const QString archiveFile = archivePathFor(archiveSetting, filePath());
    // Appending the completed tasks to the task list itself and then saving the list would
    // only move them to its end, and a later save could lose them: refused.
    if (!filePath().isEmpty() && isSameFile(archiveFile, filePath())) {
        emit alertRequested(QuoCommandTexts::archiveFailedMessage(),
                            QuoCommandTexts::archiveIsTaskListInformativeText(archiveSetting),
                            QuoCommandTexts::dismissButtonTitle());
        return ArchiveOutcome::Failed;
    }

    // Archive and list change as one step: no other Quo process writes either of them until the
    // list is saved, and tasks another process changed or archived meanwhile are merged first,
    // so that no task is archived twice.
    std::optional<QuoFileLock> listLock;
    if (!filePath().isEmpty()) {
        // A save of the list still under way on the worker thread ends first.
        m_file->finishSaveInProgress();
        listLock.emplace(filePath());
        QString problem = listLock->isLocked() ? QString() : listLock->errorMessage();
        if (problem.isEmpty() && m_file->fileChangedOnDisk() && !m_file->mergeOutsideChange())
            problem = lastErrorMessage();
        if (!problem.isEmpty()) {
            emit alertRequested(QuoCommandTexts::archiveFailedMessage(), problem, QuoCommandTexts::dismissButtonTitle());
            return ArchiveOutcome::Failed;
        }
    }
    QuoFileLock archiveLock(archiveFile);
    if (!archiveLock.isLocked()) {
        emit alertRequested(QuoCommandTexts::archiveFailedMessage(), archiveLock.errorMessage(),
                            QuoCommandTexts::dismissButtonTitle());
        return ArchiveOutcome::Failed;
    }

    const QList<QuoTaskPtr> &shown = m_arrayController->arrangedObjects();
    QList<qsizetype> positions;
    QList<QuoTask> copies;
    QSet<const QuoTask *> gone;
    QString block;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QuoTaskPtr &task = shown.at(i);
        if (!task->isCompleted())
            continue;
        positions.append(i);
        block += task->rawText();
        block += preferredLineEnding();
        copies.append(*task);
        gone.insert(task.get());
    }
    if (positions.isEmpty())
        return ArchiveOutcome::NothingToArchive;
    // The selection that stays: the selected tasks that remain, else the shown task after the
    // last archived one (else the one before), so the keyboard user goes on from there.
    QList<QuoTaskPtr> keptSelection;
    for (const QuoTaskPtr &t : m_arrayController->selectedObjects()) {
        if (!gone.contains(t.get()))
            keptSelection.append(t);
    }
    if (keptSelection.isEmpty()) {
        if (const QuoTaskPtr next = taskToSelectAfterRemovingRows(positions))
            keptSelection.append(next);
    }

    // An archive file that this archiving creates goes again when its undo leaves it empty, so
    // that undo brings the disk back to how it was.
    const QString archiveTarget = QuoFileIO::resolvedTargetPath(archiveFile);
    const bool createsArchive = !archiveTarget.isEmpty() && !QFileInfo::exists(archiveTarget);
    // Every archived line ends with its line ending, so that a tool appending with ">>" starts a
    // line of its own; an archive whose last line has none gets one first, else the first
    // archived task would be glued onto that line.
    const std::optional<char> lastByte = QuoFileIO::lastByteOfFile(archiveFile);
    if (lastByte && *lastByte != '\n')
        block.prepend(preferredLineEnding());
    ArchiveAppend appended;
    appended.bytes = block.toUtf8();
    appended.sizeBefore = createsArchive ? 0 : QFileInfo(archiveTarget.isEmpty() ? archiveFile : archiveTarget).size();
    QString error;
    if (!appendString(block, archiveFile, &error)) {
        // Nothing was added to the archive, so nothing leaves the list and no undo step is
        // recorded that would bring back tasks that were never removed.
        emit alertRequested(QuoCommandTexts::archiveFailedMessage(), error, QuoCommandTexts::dismissButtonTitle());
        refreshTaskListWithSave(false);
        return ArchiveOutcome::Failed;
    }
    QList<QuoTaskPtr> archivedObjects;
    for (const QuoTaskPtr &t : taskList()) {
        if (gone.contains(t.get()))
            archivedObjects.append(t);
    }
    const QList<TaskReplacement> putBack = takeTaskObjects(archivedObjects);
    if (m_settings.boolForKey(QStringLiteral("allowUndoOfArchiveCommand"))) {
        m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::archiveTasks));
        m_undoManager->registerUndo([this, copies, putBack, archiveFile, archiveTarget, createsArchive, appended] {
            // The tasks go back to the lines they had in the file.
            QuoUndoManager::Group undoGroup(m_undoManager);
            replaceTasksRecorded(putBack);
            removeTasks(copies, archiveFile, appended);
            if (createsArchive && QFileInfo(archiveTarget).isFile() && QFileInfo(archiveTarget).size() == 0)
                QFile::remove(archiveTarget);
        });
    }
    m_arrayController->setSelectedObjects(keptSelection);
    refreshTaskListWithSave(true);
    // Saved while the locks are held, also when the refresh put its save off because another
    // program is writing the list: that change is merged now, and no other Quo process can
    // archive the same tasks again in between. A save that failed is not tried twice.
    if (listLock && isDocumentEdited() && lastErrorMessage().isEmpty())
        saveToFile();
    return ArchiveOutcome::Archived;
}

QString QuoDocument::archivePathFor(const QString &archiveSetting, const QString &taskListPath)
{
    if (archiveSetting.isEmpty() || QDir::isAbsolutePath(archiveSetting) || taskListPath.isEmpty())
        return archiveSetting;
    return QDir(QFileInfo(taskListPath).absolutePath()).filePath(archiveSetting);
}

bool QuoDocument::isSameFile(const QString &a, const QString &b)
{
    // Device and inode see through symbolic links, hard links and ".." alike.
    struct stat first{}, second{};
    const bool firstExists = ::stat(QFile::encodeName(a).constData(), &first) == 0;
    const bool secondExists = ::stat(QFile::encodeName(b).constData(), &second) == 0;
    if (firstExists && secondExists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstExists != secondExists)
        return false;
    // Neither exists yet: the same name once links are followed.
    const QString firstTarget = QuoFileIO::resolvedTargetPath(a);
    const QString secondTarget = QuoFileIO::resolvedTargetPath(b);
    return !firstTarget.isEmpty() && QDir::cleanPath(firstTarget) == QDir::cleanPath(secondTarget);
}

bool QuoDocument::appendString(const QString &text, const QString &archiveFile, QString *errorMessage)
{
    const QuoFileResult result = QuoFileIO::appendToFile(archiveFile, text.toUtf8());
    if (!result.ok && errorMessage)
        *errorMessage = result.message;
    return result.ok;
}

void QuoDocument::undoArchiveTasks(const QList<QuoTask> &tasks, const QString &archiveFile)
{
    QuoUndoManager::Group group(m_undoManager);
    addTasks(tasks);
    removeTasks(tasks, archiveFile);
}

bool QuoDocument::removeTasks(const QList<QuoTask> &tasks, const QString &archiveFile)
{
    return removeTasks(tasks, archiveFile, ArchiveAppend());
}

bool QuoDocument::removeTasks(const QList<QuoTask> &tasks, const QString &archiveFile, const ArchiveAppend &appended)
{
    QuoUndoManager::Group group(m_undoManager);
    // Redo archives again whatever completed tasks are shown then.
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::removeTasksFromArchive));
    m_undoManager->registerUndo([this] { archiveCompletedTasks(); });

    const QString name = QFileInfo(archiveFile).fileName();
    QuoFileLock archiveLock(archiveFile);
    if (!archiveLock.isLocked()) {
        emit alertRequested(tr("The tasks could not be removed from the archive file"), archiveLock.errorMessage(),
                            QuoCommandTexts::dismissButtonTitle());
        return false;
    }
    QByteArray bytes;
    const QuoFileResult read = QuoFileIO::readFile(archiveFile, &bytes);
    QString text;
    bool hasByteOrderMark = false;
    QString reason;
    if (!read.ok)
        reason = read.message;
    else if (!QuoDocumentFileText::decodeText(bytes, &text, &hasByteOrderMark, &reason))
        reason = tr("%1 is not valid UTF-8 text. ").arg(name) + reason;
    if (reason.isEmpty() && appended.sizeBefore >= 0 && !appended.bytes.isEmpty()
        && bytes.size() == appended.sizeBefore + appended.bytes.size() && bytes.endsWith(appended.bytes)) {
        // Nobody wrote to the archive since: it gets back exactly its bytes from before, also a
        // missing line ending at its end.
        const QuoFileResult written = QuoFileIO::writeFileAtomically(archiveFile, bytes.left(appended.sizeBefore));
        if (!written.ok) {
            emit alertRequested(tr("The tasks could not be removed from the archive file"), written.message,
                                QuoCommandTexts::dismissButtonTitle());
            return false;
        }
        return true;
    }
    if (!reason.isEmpty()) {
        // The archive is left exactly as it is: rewriting what could not be read would lose lines.
        emit alertRequested(tr("The tasks could not be removed from the archive file"),
                            reason + u' ' + tr("The archived lines are still in %1.").arg(archiveFile),
                            QuoCommandTexts::dismissButtonTitle());
        return false;
    }

    // Each line with the line ending after it (none for a last line without one). Another
    // program appended to the archive since: an archived line is removed together with its own
    // line ending, so every other line keeps its bytes, also in an archive that mixes LF and
    // CR LF, or that was written with a line ending in front of each line.
    struct Line {
        QStringView text;
        QStringView terminator;
    };
    QList<Line> lines;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype lf = text.indexOf(u'\n', start);
        const qsizetype end = lf < 0 ? text.size() : lf;
        const bool crlf = lf > start && text.at(lf - 1) == u'\r';
        const qsizetype textEnd = crlf ? end - 1 : end;
        lines.append({QStringView(text).sliced(start, textEnd - start),
                      lf < 0 ? QStringView() : QStringView(text).sliced(textEnd, lf + 1 - textEnd)});
        start = lf < 0 ? text.size() : lf + 1;
    }
    bool removedAny = false;
    for (const QuoTask &task : tasks) {
        // From the end, so the most recently archived copy of a line goes first.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines.at(i).text == task.rawText()) {
                lines.removeAt(i);
                removedAny = true;
                break;
            }
        }
    }
    if (!removedAny)
        return true;
    QString kept;
    kept.reserve(text.size());
    for (const Line &line : std::as_const(lines)) {
        kept += line.text;
        kept += line.terminator;
    }
    QByteArray out = hasByteOrderMark ? QuoDocumentFileText::byteOrderMark() : QByteArray();
    out += kept.toUtf8();
    const QuoFileResult written = QuoFileIO::writeFileAtomically(archiveFile, out);
    if (!written.ok) {
        emit alertRequested(tr("The tasks could not be removed from the archive file"), written.message,
                            QuoCommandTexts::dismissButtonTitle());
        return false;
    }
    return true;
}

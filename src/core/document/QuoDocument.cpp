// SPDX-License-Identifier: MIT
#include "core/document/QuoDocument.h"

#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoTaskFile.h"
#include "core/document/QuoTaskTextCounts.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/history/QuoHistory.h"
#include "core/model/QuoDateUtility.h"
#include "core/model/QuoRegex.h"
#include "core/parallel/QuoParallel.h"
#include "core/settings/QuoSettings.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

const QString kLevelsOfUndo = QStringLiteral("levelsOfUndo");
const QString kPrependDateOnNewTasks = QStringLiteral("prependDateOnNewTasks");
const QString kArchiveTasksUponCompletion = QStringLiteral("archiveTasksUponCompletion");

QList<QuoTaskPtr> objectsFrom(const QList<QuoTask> &tasks)
{
    QList<QuoTaskPtr> objects;
    objects.reserve(tasks.size());
    for (const QuoTask &t : tasks)
        objects.append(std::make_shared<QuoTask>(t));
    return objects;
}


int clampedLevels(qint64 levels)
{
    return levels < 0 ? 0 : levels > 1000000 ? 1000000 : int(levels);
}

// The history's limits as the person set them.
QuoHistoryLimits historyLimits(const QuoSettings &settings)
{
    return QuoHistory::limitsFromSettings(settings.integerForKey(QStringLiteral("historyKeepDays")),
                                          settings.integerForKey(QStringLiteral("historyMaxMegabytes")));
}

} // namespace

QList<QuoTask> QuoDocument::copiesOf(const QList<QuoTaskPtr> &tasks)
{
    QList<QuoTask> copies;
    copies.reserve(tasks.size());
    for (const QuoTaskPtr &t : tasks)
        copies.append(*t);
    return copies;
}

QuoDocument::QuoDocument(QuoSettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    m_undoManager = new QuoUndoManager(this);
    m_tasks = new QuoTaskList(this);
    m_textCounts = new QuoTaskTextCounts(m_tasks, this);
    // One user action (the outermost undo group) is one change batch of the task list, and
    // what it did is announced when it ends.
    connect(m_undoManager, &QuoUndoManager::groupOpened, m_tasks, &QuoTaskList::beginBatch);
    connect(m_undoManager, &QuoUndoManager::groupClosed, this, &QuoDocument::onActionEnded);
    // Nothing done while setting up is an undo step.
    m_undoManager->disableUndoRegistration();
    m_arrayController = new QuoArrayController(this);
    m_arrayController->setTaskList(m_tasks);
    connect(m_arrayController, &QuoArrayController::backgroundArrangementFinished, this,
            &QuoDocument::onBackgroundArrangementFinished);
    m_activeFilterPredicateNumber = QuoFilterPredicates(m_settings).activeFilterPredicatePresetNumber();
    m_undoManager->setLevelsOfUndo(clampedLevels(m_settings.integerForKey(kLevelsOfUndo)));
    m_undoManager->enableUndoRegistration();

    QuoTaskFile::Content content;
    // The lines of a save are the tasks' own, shared: no characters are copied.
    content.lines = [this] {
        QList<QuoTaskLine> lines;
        lines.reserve(taskList().size());
        for (const QuoTaskPtr &t : taskList())
            lines.append(t->rawLine());
        return lines;
    };
    // The tasks are replaced, never written, except by an in-place edit, which first waits
    // until a save under way has read them (waitUntilTasksRead()).
    content.linesLater = [this] {
        return [tasks = taskList()] {
            QList<QuoTaskLine> lines;
            lines.reserve(tasks.size());
            for (const QuoTaskPtr &t : tasks)
                lines.append(t->rawLine());
            return lines;
        };
    };
    content.replaceWithPieces = [this](const QList<QuoTaskLine> &pieces) { readTasksFromPieces(pieces); };
    content.replaceWithMergedLines = [this](const QStringList &lines) { applyMergedLines(lines); };
    m_file = std::make_unique<QuoTaskFile>(std::move(content));
    m_file->setHistoryLimits(historyLimits(m_settings));

    connect(&m_settings, &QuoSettings::valueChanged, this, &QuoDocument::onSettingChanged);
    connect(m_undoManager, &QuoUndoManager::inverseRecorded, m_file.get(), &QuoTaskFile::noteChange);
    connect(m_file.get(), &QuoTaskFile::changedOnDisk, this, &QuoDocument::presentedItemDidChange);
    connect(m_file.get(), &QuoTaskFile::editedChanged, this, &QuoDocument::announceEdited);
    connect(m_file.get(), &QuoTaskFile::saveFailed, this, &QuoDocument::saveFailed);
    connect(m_file.get(), &QuoTaskFile::saveWarning, this, &QuoDocument::saveWarning);
    connect(m_file.get(), &QuoTaskFile::saved, this, &QuoDocument::saved);
    connect(m_file.get(), &QuoTaskFile::merged, this, &QuoDocument::fileReloaded);
    connect(m_file.get(), &QuoTaskFile::historyProblem, this, &QuoDocument::historyProblem);
}

QuoDocument::~QuoDocument()
{
    // A change whose save was only scheduled (a window closed without its close event, the
    // application ending) is written before the tasks go.
    m_file->saveBeforeClosing();
}

// ----- The file ---------------------------------------------------------------------------

void QuoDocument::setTaskList(const QList<QuoTaskPtr> &tasks)
{
    m_tasks->reset(tasks);
}

void QuoDocument::setArrangesInBackground(bool arranges)
{
    m_arrayController->setBackgroundArrangementThreshold(arranges ? kBackgroundArrangementThreshold : 0);
}

bool QuoDocument::isArranging() const
{
    return m_arrayController->isArrangingInBackground();
}

void QuoDocument::whenArranged(std::function<void()> action)
{
    if (!isArranging()) {
        action();
        return;
    }
    m_whenArranged.push_back(std::move(action));
}

void QuoDocument::onBackgroundArrangementFinished()
{
    // The counts come with the arrangement; then the commands that waited for it run, in
    // the order they were given, each as an action of its own (the adoption may happen at the
    // end of another action).
    updateTaskListMetadata();
    announceTaskListChanged();
    if (m_whenArranged.empty())
        return;
    QMetaObject::invokeMethod(this, [this] {
        while (!m_whenArranged.empty() && !isArranging()) {
            std::function<void()> action = std::move(m_whenArranged.front());
            m_whenArranged.pop_front();
            action();
        }
    }, Qt::QueuedConnection);
}

bool QuoDocument::isInAction() const
{
    return m_undoManager->isGrouping() || m_finishingAction;
}

void QuoDocument::onActionEnded()
{
    // The list view hears the whole batch first (the table follows it), then everything else
    // the action changed is announced, once each.
    m_finishingAction = true;
    m_tasks->endBatch();
    m_arrayController->publish();
    const Pending pending = std::exchange(m_pending, Pending());
    if (pending.statusBarText)
        updateStatusBarText(true);
    if (pending.taskListChanged)
        emit taskListChanged();
    announceEdited();
    if (pending.newTaskAdded)
        emit newTaskAdded(*pending.newTaskAdded);
    m_finishingAction = false;
    emit actionFinished();
}

void QuoDocument::announceEdited()
{
    // Inside an action only where the state ends up counts: a change saved at once is no change
    // of the edited state.
    const bool edited = m_file->isEdited();
    if ((isInAction() && !m_finishingAction) || edited == m_announcedEdited)
        return;
    m_announcedEdited = edited;
    emit documentEditedChanged(edited);
}

void QuoDocument::announceTaskListChanged()
{
    if (isInAction())
        m_pending.taskListChanged = true;
    else
        emit taskListChanged();
}

bool QuoDocument::usesWindowsLineEndings() const
{
    return m_file->usesWindowsLineEndings();
}

void QuoDocument::setUsesWindowsLineEndings(bool uses)
{
    m_file->setUsesWindowsLineEndings(uses);
}

const QString &QuoDocument::preferredLineEnding() const
{
    return m_file->preferredLineEnding();
}

void QuoDocument::setPreferredLineEnding(const QString &lineEnding)
{
    m_file->setPreferredLineEnding(lineEnding);
}

bool QuoDocument::hasByteOrderMark() const
{
    return m_file->hasByteOrderMark();
}

void QuoDocument::setHasByteOrderMark(bool has)
{
    m_file->setHasByteOrderMark(has);
}

QString QuoDocument::filePath() const
{
    return m_file->path();
}

QString QuoDocument::fileName() const
{
    return m_file->path().isEmpty() ? tr("Untitled") : QFileInfo(m_file->path()).fileName();
}

void QuoDocument::setFilePath(const QString &path)
{
    m_file->setPath(path);
}

void QuoDocument::setMaximumFileSize(qint64 bytes)
{
    QuoTaskFile::setMaximumFileSize(bytes);
}

qint64 QuoDocument::maximumFileSize()
{
    return QuoTaskFile::maximumFileSize();
}

QString QuoDocument::lastErrorMessage() const
{
    return m_file->lastErrorMessage();
}

void QuoDocument::setAutosaveDelay(int ms)
{
    m_file->setAutosaveDelay(ms);
}

int QuoDocument::autosaveDelay() const
{
    return m_file->autosaveDelay();
}

void QuoDocument::setKeepsUnsavedChanges(bool keeps)
{
    m_file->setKeepsUnsavedChanges(keeps);
}

QString QuoDocument::recoveryNotice() const
{
    return m_file->recoveryNotice();
}

bool QuoDocument::isDocumentEdited() const
{
    return m_file->isEdited();
}

bool QuoDocument::readFromFile(const QString &path, QString *errorMessage)
{
    return m_file->read(path, errorMessage);
}

bool QuoDocument::readFromData(const QByteArray &bytes, QString *errorMessage)
{
    return m_file->readData(bytes, errorMessage);
}

QByteArray QuoDocument::dataOfType(const QString &typeName) const
{
    Q_UNUSED(typeName);
    return m_file->encode(taskList());
}

QStringList QuoDocument::taskLines() const
{
    QStringList lines;
    lines.reserve(taskList().size());
    for (const QuoTaskPtr &t : taskList())
        lines.append(t->rawText());
    return lines;
}

bool QuoDocument::saveToFile()
{
    return m_file->save();
}

void QuoDocument::setEdited(bool edited)
{
    m_file->setEdited(edited);
}

void QuoDocument::onSettingChanged(const QString &key)
{
    if (key == kLevelsOfUndo)
        m_undoManager->setLevelsOfUndo(clampedLevels(m_settings.integerForKey(kLevelsOfUndo)));
    if (key.startsWith(QLatin1String("history")))
        m_file->setHistoryLimits(historyLimits(m_settings));
}

// ----- Outside changes --------------------------------------------------------------------

void QuoDocument::presentedItemDidChange()
{
    if (m_file->checkOutsideChange() == QuoTaskFile::OutsideChange::NeedsReading)
        reloadFile();
}

void QuoDocument::reloadFile()
{
    QuoUndoManager::Group group(m_undoManager);
    const bool wasEdited = isDocumentEdited();
    const QList<QuoTask> before = copiesOf(taskList());
    m_undoManager->registerUndo([this, before] { replaceAllTasks(before); });
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::reloadFile));
    const QList<QuoTaskPtr> selection = getTaskListSelections();

    const bool ok = m_file->readAgain();
    if (!ok)
        setEdited(wasEdited);
    finishRefresh(selection);
    if (ok)
        emit fileReloaded();
}

// ----- History of versions ----------------------------------------------------------------

QuoHistoryStore *QuoDocument::history()
{
    return m_file->history();
}

bool QuoDocument::restoreVersion(const QByteArray &bytes)
{
    QuoDocumentFileText decoded;
    if (!QuoDocumentFileText::decode(bytes, &decoded, nullptr))
        return false;
    QuoUndoManager::Group group(m_undoManager);
    const QList<QuoTask> before = copiesOf(taskList());
    m_undoManager->registerUndo([this, before] { replaceAllTasks(before); });
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::restoreVersion));
    applyMergedLines(decoded.lines());
    setEdited(true);
    refreshTaskListWithSave(true);
    return true;
}

void QuoDocument::applyMergedLines(const QStringList &lines)
{
    // Keep the task objects of lines that survived (same text), so that selections, undo
    // arguments (matched by text and id) and ids stay valid; new lines become new tasks.
    // Keyed by views into the lines of the tasks, which the list holds until the reset below.
    QHash<QuoTextView, QList<QuoTaskPtr>> pool;
    pool.reserve(taskList().size());
    for (const QuoTaskPtr &t : taskList())
        pool[t->rawTextView()].append(t);
    QHash<QString, qsizetype> used;
    quint64 nextId = numberOfShownTasks();
    QList<QuoTaskPtr> result;
    result.reserve(lines.size());
    for (const QString &line : lines) {
        auto it = pool.find(QuoTextView(line));
        qsizetype &n = used[line];
        if (it != pool.end() && n < it->size()) {
            result.append(it->at(n));
            ++n;
        } else {
            result.append(std::make_shared<QuoTask>(line, nextId++));
        }
    }
    const QList<QuoTaskPtr> selection = getTaskListSelections();
    m_tasks->reset(result);   // the list view arranges the new list
    finishRefresh(selection);
}

// ----- Editing primitives -----------------------------------------------------------------

quint64 QuoDocument::numberOfShownTasks() const
{
    return quint64(m_arrayController->arrangedObjectCount());
}

QList<QuoTaskPtr> QuoDocument::selectedTasks() const
{
    return m_arrayController->selectedObjects();
}

void QuoDocument::appendTaskObject(const QuoTaskPtr &task)
{
    m_tasks->insert(m_tasks->size(), {task});
}

QList<qsizetype> QuoDocument::positionsOf(const QList<QuoTaskPtr> &tasks) const
{
    // A few tasks are looked up one by one; many in one pass over the list.
    QList<qsizetype> positions;
    positions.reserve(tasks.size());
    if (tasks.size() <= 8) {
        for (const QuoTaskPtr &t : tasks)
            positions.append(m_tasks->indexOf(t.get()));
        return positions;
    }
    QHash<const QuoTask *, qsizetype> at;
    at.reserve(tasks.size());
    for (const QuoTaskPtr &t : tasks)
        at.insert(t.get(), -1);
    for (qsizetype i = 0; i < m_tasks->size(); ++i) {
        const auto it = at.find(m_tasks->at(i).get());
        if (it != at.end())
            *it = i;
    }
    for (const QuoTaskPtr &t : tasks)
        positions.append(at.value(t.get(), -1));
    return positions;
}

void QuoDocument::removePositions(QList<qsizetype> positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // Runs of neighbouring slots go at once, from the back so that the positions in front stay
    // good. Tasks scattered all over a long list are cheaper as one new list.
    qsizetype runs = 0;
    for (qsizetype i = 0; i < positions.size(); ++i)
        runs += (i == 0 || positions.at(i) != positions.at(i - 1) + 1) ? 1 : 0;
    if (runs > 64) {
        QList<QuoTaskPtr> kept;
        kept.reserve(m_tasks->size() - positions.size());
        qsizetype p = 0;
        for (qsizetype i = 0; i < m_tasks->size(); ++i) {
            if (p < positions.size() && positions.at(p) == i)
                ++p;
            else
                kept.append(m_tasks->at(i));
        }
        m_tasks->reset(kept);
        return;
    }
    QuoTaskListBatchScope batch(*m_tasks);
    qsizetype end = positions.size();
    while (end > 0) {
        qsizetype start = end - 1;
        while (start > 0 && positions.at(start - 1) == positions.at(start) - 1)
            --start;
        m_tasks->remove(positions.at(start), end - start);
        end = start;
    }
}

void QuoDocument::replaceTaskObjects(const QList<QuoTaskPtr> &old, const QList<QuoTaskPtr> &replacements)
{
    const QList<qsizetype> positions = positionsOf(old);
    QuoTaskListBatchScope batch(*m_tasks);
    for (qsizetype i = 0; i < positions.size() && i < replacements.size(); ++i) {
        if (positions.at(i) >= 0)
            m_tasks->replace(positions.at(i), replacements.at(i));
    }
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
        for (qsizetype i = 0; i < m_tasks->size(); ++i) {
            if (wanted.contains(*m_tasks->at(i)))
                positionsOf[*m_tasks->at(i)].append(i);
        }
    }
    QuoTaskListBatchScope batch(*m_tasks);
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
            m_tasks->replace(at, object);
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
    putBack.reserve(removals.size());
    for (const qsizetype at : std::as_const(removals))
        putBack.append({std::nullopt, QuoTask(*m_tasks->at(at)), at});
    removePositions(removals);
    std::stable_sort(insertions.begin(), insertions.end(), [](const TaskReplacement &a, const TaskReplacement &b) {
        const qsizetype pa = a.position < 0 ? std::numeric_limits<qsizetype>::max() : a.position;
        const qsizetype pb = b.position < 0 ? std::numeric_limits<qsizetype>::max() : b.position;
        return pa < pb;
    });
    QList<TaskReplacement> takeOut;
    for (const TaskReplacement &r : std::as_const(insertions)) {
        const qsizetype at = r.position < 0 ? m_tasks->size() : std::min(r.position, m_tasks->size());
        const QuoTaskPtr object = std::make_shared<QuoTask>(*r.after);
        m_tasks->insert(at, {object});
        placed.append(object);
        takeOut.append({*r.after, std::nullopt, at});
    }
    inverse.append(takeOut);
    inverse.append(putBack);

    if (!placed.isEmpty())
        m_arrayController->setSelectedObjects(placed);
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
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < m_tasks->size(); ++i) {
        const QuoTaskPtr &t = m_tasks->at(i);
        if (gone.contains(t.get())) {
            putBack.append({std::nullopt, QuoTask(*t), i});
            positions.append(i);
        }
    }
    removePositions(positions);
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
    const QList<QuoTask> before = copiesOf(taskList());
    m_undoManager->registerUndo([this, before] { replaceAllTasks(before); });
    const QList<QuoTaskPtr> selection = getTaskListSelections();
    const quint64 preset = listViewActivePreset();
    listViewRemoveFilter();
    m_tasks->reset(objectsFrom(tasks));
    refreshTaskListWithSave(false);
    listViewChangePreset(preset);
    setTaskListSelections(selection);
}

void QuoDocument::removeAllTasks()
{
    m_tasks->reset({});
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
        m_tasks->reset(added);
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

namespace {

// The tasks of one reading, side by side in one allocation that the task pointers share: a
// million tasks are one allocation instead of a million, and copying a task pointer touches
// one count instead of one per task. The tasks are built in place by several threads at once.
class QuoTaskBlock {
public:
    explicit QuoTaskBlock(qsizetype count)
        : m_tasks(std::allocator<QuoTask>().allocate(size_t(count))), m_count(count)
    {
    }
    ~QuoTaskBlock()
    {
        std::destroy(m_tasks, m_tasks + m_built);
        std::allocator<QuoTask>().deallocate(m_tasks, size_t(m_count));
    }
    QuoTaskBlock(const QuoTaskBlock &) = delete;
    QuoTaskBlock &operator=(const QuoTaskBlock &) = delete;

    QuoTask *tasks() const { return m_tasks; }
    // Every task [0, count) has been built: the destructor destroys them.
    void setBuilt() { m_built = m_count; }

private:
    QuoTask *m_tasks;
    qsizetype m_count;
    qsizetype m_built = 0;
};

} // namespace

namespace {

// With `taken`, the tasks move the lines out of `texts` (which must then be a list of
// QuoTaskLine the caller lets go), and the emptied list is freed before the task pointers
// take their room.
template <typename Lines>
QList<QuoTaskPtr> tasksFromPieces(Lines &texts, quint64 firstTaskId, bool taken)
{
    // Empty pieces make no task: each chunk of the pieces counts its tasks first, so that it
    // knows where in the block its tasks begin, and then builds them there. The tasks and
    // their ids are the same whatever the number of threads.
    constexpr qsizetype minChunk = 4096;
    const int chunks = std::max(1, QuoParallel::chunkCount(texts.size(), minChunk));
    std::vector<qsizetype> firstTask(size_t(chunks) + 1, 0);
    QuoParallel::forChunkCount(chunks, texts.size(), [&](int chunk, qsizetype begin, qsizetype end) {
        qsizetype count = 0;
        for (qsizetype i = begin; i < end; ++i)
            count += texts.at(i).isEmpty() ? 0 : 1;
        firstTask[chunk + 1] = count;
    });
    for (int chunk = 0; chunk < chunks; ++chunk)
        firstTask[chunk + 1] += firstTask[chunk];
    const qsizetype count = firstTask[chunks];

    const auto block = std::make_shared<QuoTaskBlock>(count);
    QuoTask *const tasks = block->tasks();
    // Every task of one reading is judged against the same day, read once.
    const QuoTask::StatesOn day{QuoDateUtility::today()};
    std::vector<char> built(size_t(chunks), 0);
    // Taken once, before the threads start (data() of a shared list would detach it).
    QuoTaskLine *movable = nullptr;
    if constexpr (std::is_same_v<Lines, QList<QuoTaskLine>>)
        movable = taken ? texts.data() : nullptr;
    try {
        QuoParallel::forChunkCount(chunks, texts.size(), [&](int chunk, qsizetype begin, qsizetype end) {
            QuoTask *const first = tasks + firstTask[chunk];
            QuoTask *at = first;
            try {
                for (qsizetype i = begin; i < end; ++i) {
                    const auto &text = texts.at(i);
                    if (text.isEmpty())
                        continue;
                    if (movable)
                        new (at) QuoTask(std::move(movable[i]), firstTaskId + quint64(at - tasks), day);
                    else
                        new (at) QuoTask(text, firstTaskId + quint64(at - tasks), day);
                    ++at;
                }
            } catch (...) {
                std::destroy(first, at);
                throw;
            }
            built[chunk] = 1;
        });
    } catch (...) {
        // The chunks that finished are taken down again; the block then frees its memory.
        for (int chunk = 0; chunk < chunks; ++chunk) {
            if (built[chunk])
                std::destroy(tasks + firstTask[chunk], tasks + firstTask[chunk + 1]);
        }
        throw;
    }
    block->setBuilt();
    if constexpr (std::is_same_v<Lines, QList<QuoTaskLine>>) {
        if (movable)
            texts = QList<QuoTaskLine>();
    }

    // On one thread: every pointer counts on the block's one counter, which threads would
    // only contend for.
    QList<QuoTaskPtr> result;
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(QuoTaskPtr(block, tasks + i));
    return result;
}

} // namespace

QList<QuoTaskPtr> QuoDocument::tasksFromLines(const QStringList &texts, quint64 firstTaskId)
{
    return tasksFromPieces(texts, firstTaskId, false);
}

QList<QuoTaskPtr> QuoDocument::tasksFromLines(const QList<QuoTaskLine> &texts, quint64 firstTaskId)
{
    return tasksFromPieces(texts, firstTaskId, false);
}

QList<QuoTaskPtr> QuoDocument::tasksFromLines(QList<QuoTaskLine> &&texts, quint64 firstTaskId)
{
    return tasksFromPieces(texts, firstTaskId, true);
}

void QuoDocument::readTasksFromPieces(const QList<QuoTaskLine> &pieces)
{
    // As addTasksFromArray(pieces, true, QString()) for the lines as read.
    QuoUndoManager::Group group(m_undoManager);
    removeAllTasks();
    const QList<QuoTaskPtr> added = tasksFromLines(pieces, numberOfShownTasks());
    m_tasks->reset(added);
    m_arrayController->setSelectionIndexes({});
    visualRefreshOnly();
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

QuoTask QuoDocument::createWorkingTaskWithRawText(const QString &text, quint64 taskId) const
{
    const QString line = textWithDateWords(text);
    if (m_settings.boolForKey(kPrependDateOnNewTasks))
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
    // The window decides what follows (the focus may move to the task).
    m_pending.newTaskAdded = selectedTasks().contains(task);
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

std::optional<QString> QuoDocument::copyTaskToNewTask() const
{
    const QList<QuoTaskPtr> selection = selectedTasks();
    if (selection.size() != 1)
        return std::nullopt;
    return selection.first()->rawText();
}

// ----- Refresh and selection --------------------------------------------------------------

void QuoDocument::refreshTaskListWithSave(bool save)
{
    const QList<QuoTaskPtr> selection = getTaskListSelections();
    if (save)
        m_file->scheduleSave();
    m_arrayController->rearrangeObjects();
    finishRefresh(selection);
}

void QuoDocument::visualRefreshOnly()
{
    listViewReapplyFilter();
    finishRefresh(std::nullopt);
}

void QuoDocument::finishRefresh(const std::optional<QList<QuoTaskPtr>> &selection)
{
    setTaskListSelections(selection);
    listViewUpdateMetadata();
    announceTaskListChanged();
}

QList<QuoTaskPtr> QuoDocument::getTaskListSelections() const
{
    return m_arrayController->selectedObjects();
}

void QuoDocument::setTaskListSelections(const std::optional<QList<QuoTaskPtr>> &tasks)
{
    if (!tasks)
        return;
    // Usually the selection still holds those very tasks (an edit replaces a task in its row),
    // and each is the only task with its text: nothing to look for.
    if (!tasks->isEmpty() && tasks->size() <= 64) {
        const QList<QuoTaskPtr> current = m_arrayController->selectedObjects();
        bool same = current.size() == tasks->size();
        for (qsizetype i = 0; same && i < tasks->size(); ++i) {
            const QuoTask *t = tasks->at(i).get();
            same = std::any_of(current.cbegin(), current.cend(), [t](const QuoTaskPtr &c) { return c.get() == t; })
                && m_textCounts->isOnlyOne(t->rawTextView());
        }
        for (qsizetype i = 0; same && i < current.size(); ++i) {
            const QuoTask *c = current.at(i).get();
            same = std::any_of(tasks->cbegin(), tasks->cend(), [c](const QuoTaskPtr &t) { return t.get() == c; });
        }
        if (same)
            return;
    }
    // Each saved entry matches one shown task with the same text, the first in shown order.
    // Usually few tasks are selected: compare with each (a length check rejects most shown
    // tasks at once); for many, count the saved texts in a hash instead.
    QList<QuoTaskPtr> result;
    const qsizetype wantedCount = tasks->size();
    if (wantedCount > 0 && wantedCount <= 16) {
        // Views into the lines of `tasks`, which hold them for this call.
        QVarLengthArray<QuoTextView, 16> wanted;
        for (const QuoTaskPtr &t : *tasks)
            wanted.append(t->rawTextView());
        for (const QuoTaskPtr &shown : m_arrayController->arrangedObjects()) {
            const QuoTextView text = shown->rawTextView();
            for (qsizetype i = 0; i < wanted.size(); ++i) {
                if (wanted.at(i) == text) {
                    wanted.remove(i);
                    result.append(shown);
                    break;
                }
            }
            if (wanted.isEmpty())
                break;
        }
    } else if (wantedCount > 16) {
        QHash<QuoTextView, int> wanted;
        wanted.reserve(wantedCount);
        for (const QuoTaskPtr &t : *tasks)
            ++wanted[t->rawTextView()];
        for (const QuoTaskPtr &shown : m_arrayController->arrangedObjects()) {
            auto it = wanted.find(shown->rawTextView());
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

bool QuoDocument::updateSelectedTask() const
{
    return selectedTasks().size() == 1;
}

void QuoDocument::initializeUpdateSelectedTask()
{
    // The caller writes the selected task objects next: a save under way reads no more of them.
    m_file->waitUntilTasksRead();
    m_originalTasks = copiesOf(selectedTasks());
}

void QuoDocument::finalizeUpdateSelectedTask(const QString &newText)
{
    const QList<QuoTaskPtr> selection = selectedTasks();
    QList<QuoTaskPtr> edited;
    edited.reserve(selection.size());
    for (const QuoTaskPtr &t : selection) {
        auto copy = std::make_shared<QuoTask>(*t);
        copy->setRawText(newText);
        edited.append(copy);
    }
    finishEdit(selection, edited, false);
}

void QuoDocument::finalizeUpdateSelectedTask()
{
    // The new texts are in the task objects already: fresh copies take their slots, so that
    // the list announces the change like any other.
    const QList<QuoTaskPtr> selection = selectedTasks();
    QList<QuoTaskPtr> edited;
    edited.reserve(selection.size());
    for (const QuoTaskPtr &t : selection)
        edited.append(std::make_shared<QuoTask>(*t));
    finishEdit(selection, edited, true);
}

void QuoDocument::finishEdit(const QList<QuoTaskPtr> &selection, const QList<QuoTaskPtr> &edited,
                             bool editedInPlace)
{
    QuoUndoManager::Group group(m_undoManager);
    if (!m_originalTasks) {
        // No snapshot from before the edit: nothing to undo to, but the text is saved.
        replaceTaskObjects(selection, edited);
        refreshTaskListWithSave(true);
        return;
    }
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
        const QList<QuoTask> originals = *m_originalTasks;
        m_originalTasks.reset();
        // Texts set in place go back; the list never held them.
        if (editedInPlace) {
            m_file->waitUntilTasksRead();
            for (qsizetype i = 0; i < selection.size() && i < originals.size(); ++i)
                selection.at(i)->setRawText(originals.at(i).rawText());
        }
        announceTaskListChanged();
        return;
    }
    replaceTaskObjects(selection, edited);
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
    const QList<QuoTask> originals = *m_originalTasks;
    m_undoManager->registerUndo([this, after, originals] { replaceTasks(after, originals); });
    m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::editTask));
    m_originalTasks.reset();

    // The next occurrences join the list before the refresh, so they are sorted and filtered
    // with it and written in the same save as the completion; the edited task stays selected.
    if (!occurrences.isEmpty()) {
        addTasksFromArray(occurrences, false, QString::fromLatin1(QuoCommandTexts::addRecurringTask));
        m_arrayController->setSelectedObjects(edited);
        listViewReapplyFilter();
    }
    if (anyCompleted && m_settings.integerForKey(kArchiveTasksUponCompletion) != 0)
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
    for (const QuoTaskPtr &t : taskList()) {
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
    const bool prependDate = m_settings.boolForKey(kPrependDateOnNewTasks);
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

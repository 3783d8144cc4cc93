// The commands on the selected tasks: each changes the selected task objects in place and
// records one undo step that puts copies of the tasks from before back.

#include "document/QuoDocument.h"

#include "app/QuoUserDefaults.h"
#include "document/QuoArrayController.h"
#include "document/QuoCommandTexts.h"

#include <QSet>

using Command = QuoCommandTexts::Command;

namespace {

QString stepName(Command command)
{
    return QString::fromLatin1(QuoCommandTexts::undoName(command));
}

QList<QuoTask> copiesOfTasks(const QList<QuoTaskPtr> &tasks)
{
    QList<QuoTask> copies;
    copies.reserve(tasks.size());
    for (const QuoTaskPtr &t : tasks)
        copies.append(*t);
    return copies;
}

} // namespace

template <typename Change>
void QuoDocument::changeSelectedTasks(const char *undoName, bool refresh, Change change)
{
    QuoUndoManager::Group group(m_undoManager);
    const QList<QuoTaskPtr> selection = selectedTasks();
    const QList<QuoTask> before = copiesOfTasks(selection);
    QList<QuoTask> after;
    after.reserve(selection.size());
    for (const QuoTaskPtr &task : selection) {
        change(*task);
        after.append(*task);
    }
    m_undoManager->registerUndo([this, after, before] { replaceTasks(after, before); });
    m_undoManager->setActionName(QString::fromLatin1(undoName));
    if (refresh) {
        refreshTaskListWithSave(true);
    } else {
        // The rows show the new texts; order, filter and counts wait for the next refresh.
        emit reloadTableRequested();
        emit taskListChanged();
    }
}

template <typename Change>
void QuoDocument::changeSelectedTaskDates(const char *undoName, Change change)
{
    // Tried on copies first, so that a refusal leaves every task, the undo stack and the file
    // as they were.
    for (const QuoTaskPtr &task : selectedTasks()) {
        QuoTask trial(*task);
        if (!change(trial)) {
            emit alertRequested(QuoCommandTexts::dateOutOfRangeMessage(),
                                QuoCommandTexts::dateOutOfRangeInformativeText(task->rawText()),
                                QuoCommandTexts::dismissButtonTitle());
            return;
        }
    }
    changeSelectedTasks(undoName, true, [&change](QuoTask &t) { change(t); });
}

bool QuoDocument::refuseOccurrencesOutsideTaskLineDates(const QList<QuoTask> &completed)
{
    for (const QuoTask &task : completed) {
        if (!task.isRecurring())
            continue;
        bool outside = false;
        task.newRecurringTask(&outside);
        if (outside) {
            emit alertRequested(QuoCommandTexts::dateOutOfRangeMessage(),
                                QuoCommandTexts::recurrenceOutOfRangeInformativeText(task.rawText()),
                                QuoCommandTexts::dismissButtonTitle());
            return true;
        }
    }
    return false;
}

std::optional<char16_t> QuoDocument::priorityFromInput(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.toUpper().at(0);
    const QChar::Category category = first.category();
    if (category != QChar::Letter_Uppercase && category != QChar::Letter_Titlecase)
        return std::nullopt;
    return first.unicode();
}

std::optional<qint64> QuoDocument::postponeDaysFromInput(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Saturates instead of overflowing, like reading an integer value from text does.
    qint64 value = 0;
    const qint64 limit = std::numeric_limits<qint64>::max();
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const int digit = text.at(i).unicode() - u'0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (negative)
        value = -value;
    if (value == 0)
        return std::nullopt;
    return value;
}

void QuoDocument::toggleTaskCompletion()
{
    const QList<QuoTaskPtr> selection = selectedTasks();
    const QList<QuoTask> before = copiesOfTasks(selection);
    QList<QuoTask> toComplete;
    for (const QuoTask &task : before) {
        if (!task.isCompleted())
            toComplete.append(task);
    }
    if (refuseOccurrencesOutsideTaskLineDates(toComplete))
        return;
    QuoUndoManager::Group group(m_undoManager);
    QuoUserDefaults &defaults = QuoUserDefaults::standard();
    QList<QuoTask> completing;
    QList<QuoTask> after;
    after.reserve(selection.size());
    for (const QuoTaskPtr &task : selection) {
        if (!task->isCompleted())
            completing.append(*task);
        task->toggleCompletionStatus();
        after.append(*task);
    }
    const QStringList occurrences = nextOccurrencesOf(completing);
    m_undoManager->registerUndo([this, after, before] { replaceTasks(after, before); });
    m_undoManager->setActionName(stepName(Command::ToggleCompletion));

    // The next occurrences join the list before the refresh: they are sorted and filtered
    // with it at once and written in the same save as the completion. The toggled tasks
    // stay selected.
    if (!occurrences.isEmpty()) {
        addTasksFromArray(occurrences, false, QString::fromLatin1(QuoCommandTexts::addRecurringTasks));
        m_arrayController->setSelectedObjects(selection);
        listViewReapplyFilter();
    }
    if (defaults.integerForKey(QStringLiteral("archiveTasksUponCompletion")) != 0) {
        // With nothing to archive the toggle itself still has to be shown and saved; when
        // archiving failed or has no file, the list stays unsaved as archiving left it.
        if (archiveCompletedTasks() == ArchiveOutcome::NothingToArchive)
            refreshTaskListWithSave(true);
    } else {
        refreshTaskListWithSave(true);
    }
    if (!occurrences.isEmpty())
        m_undoManager->setActionName(QString::fromLatin1(QuoCommandTexts::addRecurringTasks));
}

void QuoDocument::deleteSelectedTasks()
{
    QuoUndoManager::Group group(m_undoManager);
    const QList<QuoTaskPtr> selection = selectedTasks();
    const QuoTaskPtr next = taskToSelectAfterRemovingRows(m_arrayController->selectionIndexes());
    const QList<TaskReplacement> putBack = takeTaskObjects(selection);
    // Undo puts every deleted line back at the position it had in the file.
    m_undoManager->registerUndo([this, putBack] { replaceTasksRecorded(putBack); });
    m_undoManager->setActionName(stepName(Command::DeleteTasks));
    // The keyboard goes on from the task after the deleted ones (else the one before).
    m_arrayController->setSelectedObjects(next ? QList<QuoTaskPtr>{next} : QList<QuoTaskPtr>{});
    refreshTaskListWithSave(true);
}

bool QuoDocument::appendText(const QString &text)
{
    if (text.isEmpty())
        return false;
    changeSelectedTasks(QuoCommandTexts::undoName(Command::AppendText), false,
                        [typed = textWithDateWords(text)](QuoTask &t) { t.appendText(typed); });
    return true;
}

bool QuoDocument::prependText(const QString &text)
{
    if (text.isEmpty())
        return false;
    changeSelectedTasks(QuoCommandTexts::undoName(Command::PrependText), false,
                        [typed = textWithDateWords(text)](QuoTask &t) { t.prependText(typed); });
    return true;
}

bool QuoDocument::replaceText(const QString &findText, const QString &replacementText)
{
    if (findText.isEmpty())
        return false;
    changeSelectedTasks(QuoCommandTexts::undoName(Command::ReplaceText), false,
                        [&](QuoTask &t) { t.replaceText(findText, replacementText); });
    return true;
}

bool QuoDocument::setPriority(const QString &text)
{
    const std::optional<char16_t> priority = priorityFromInput(text);
    if (!priority)
        return false;
    changeSelectedTasks(QuoCommandTexts::undoName(Command::SetPriority), true,
                        [p = *priority](QuoTask &t) { t.setPriority(p); });
    return true;
}

void QuoDocument::increasePriority()
{
    changeSelectedTasks(QuoCommandTexts::undoName(Command::IncreasePriority), true,
                        [](QuoTask &t) { t.increasePriority(); });
}

void QuoDocument::decreasePriority()
{
    changeSelectedTasks(QuoCommandTexts::undoName(Command::DecreasePriority), true,
                        [](QuoTask &t) { t.decreasePriority(); });
}

void QuoDocument::removePriority()
{
    changeSelectedTasks(QuoCommandTexts::undoName(Command::RemovePriority), true,
                        [](QuoTask &t) { t.removePriority(); });
}

void QuoDocument::setDueDate(const QDate &date)
{
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::SetDueDate),
                            [&date](QuoTask &t) { return t.setDueDate(date); });
}

void QuoDocument::increaseDueDateByOneDay()
{
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::IncreaseDueDate),
                            [](QuoTask &t) { return t.incrementDueDate(1); });
}

void QuoDocument::decreaseDueDateByOneDay()
{
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::DecreaseDueDate),
                            [](QuoTask &t) { return t.decrementDueDate(1); });
}

void QuoDocument::removeDueDate()
{
    changeSelectedTasks(QuoCommandTexts::undoName(Command::RemoveDueDate), true,
                        [](QuoTask &t) { t.removeDueDate(); });
}

bool QuoDocument::postpone(const QString &text)
{
    const std::optional<qint64> days = postponeDaysFromInput(text);
    if (!days)
        return false;
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::Postpone),
                            [n = *days](QuoTask &t) { return t.postponeTask(n); });
    return true;
}

void QuoDocument::setThresholdDate(const QDate &date)
{
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::SetThresholdDate),
                            [&date](QuoTask &t) { return t.setThresholdDate(date); });
}

void QuoDocument::increaseThresholdDateByOneDay()
{
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::IncreaseThresholdDate),
                            [](QuoTask &t) { return t.incrementThresholdDate(1); });
}

void QuoDocument::decreaseThresholdDateByOneDay()
{
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::DecreaseThresholdDate),
                            [](QuoTask &t) { return t.decrementThresholdDate(1); });
}

void QuoDocument::removeThresholdDate()
{
    changeSelectedTasks(QuoCommandTexts::undoName(Command::RemoveThresholdDate), true,
                        [](QuoTask &t) { t.removeThresholdDate(); });
}

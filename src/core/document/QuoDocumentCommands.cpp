// SPDX-License-Identifier: MIT
// The commands on the selected tasks: each puts changed copies of the selected tasks into their
// slots of the task list and records one undo step that puts copies of the tasks from before
// back where they stand.

#include "core/document/QuoDocument.h"

#include "core/settings/QuoSettings.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoCommandTexts.h"

#include <QSet>

using Command = QuoCommandTexts::Command;

namespace {

QString stepName(Command command)
{
    return QString::fromLatin1(QuoCommandTexts::undoName(command));
}

} // namespace

template <typename Change>
void QuoDocument::changeSelectedTasks(const char *undoName, bool refresh, Change change)
{
    QuoUndoManager::Group group(m_undoManager);
    const QList<QuoTaskPtr> selection = selectedTasks();
    const QList<QuoTask> before = copiesOf(selection);
    QList<QuoTask> after;
    QList<QuoTaskPtr> changed;
    after.reserve(selection.size());
    changed.reserve(selection.size());
    for (const QuoTaskPtr &task : selection) {
        auto copy = std::make_shared<QuoTask>(*task);
        change(*copy);
        after.append(*copy);
        changed.append(copy);
    }
    // Each changed task takes the slot (and the row) of the one it replaces.
    replaceTaskObjects(selection, changed);
    m_undoManager->registerUndo([this, after, before] { replaceTasks(after, before); });
    m_undoManager->setActionName(QString::fromLatin1(undoName));
    if (refresh) {
        refreshTaskListWithSave(true);
    } else {
        // The rows show the new texts; order, filter and counts wait for the next refresh.
        announceTaskListChanged();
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
    // todo.txt knows the priorities (A) to (Z) only: anything longer or another letter would
    // quietly become a different priority or a line that has none.
    const QString letter = text.trimmed();
    if (letter.size() != 1)
        return std::nullopt;
    const char16_t c = letter.at(0).toUpper().unicode();
    if (c < u'A' || c > u'Z')
        return std::nullopt;
    return c;
}

std::optional<QuoPostponeStep> QuoDocument::postponeStepFromInput(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    const qsizetype digitsStart = i;
    qint64 value = 0;
    // Saturates instead of overflowing; a count that large then lands on no day a task line
    // can hold, which the date edit refuses with its own message.
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
        const int digit = t.at(i).unicode() - u'0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (i == digitsStart || value == 0)
        return std::nullopt;
    QuoCalendarUnit unit = QuoCalendarUnit::Day;
    if (i < t.size()) {
        switch (t.at(i).toLower().unicode()) {
        case u'd': unit = QuoCalendarUnit::Day; break;
        case u'w': unit = QuoCalendarUnit::Week; break;
        case u'm': unit = QuoCalendarUnit::Month; break;
        case u'y': unit = QuoCalendarUnit::Year; break;
        case u'b': unit = QuoCalendarUnit::BusinessDay; break;
        default: return std::nullopt;
        }
        ++i;
    }
    // Business days are counted forward only.
    if (i != t.size() || (negative && unit == QuoCalendarUnit::BusinessDay))
        return std::nullopt;
    return QuoPostponeStep{negative ? -value : value, unit};
}

std::optional<qint64> QuoDocument::postponeDaysFromInput(const QString &text)
{
    const std::optional<QuoPostponeStep> step = postponeStepFromInput(text);
    if (!step || step->unit != QuoCalendarUnit::Day)
        return std::nullopt;
    return step->count;
}

void QuoDocument::toggleTaskCompletion()
{
    changeCompletion(CompletionChange::Toggle);
}

void QuoDocument::completeSelectedTasks()
{
    changeCompletion(CompletionChange::Complete);
}

void QuoDocument::reopenSelectedTasks()
{
    changeCompletion(CompletionChange::Reopen);
}

void QuoDocument::changeCompletion(CompletionChange change)
{
    QList<QuoTaskPtr> selection = selectedTasks();
    if (change == CompletionChange::Complete)
        selection.removeIf([](const QuoTaskPtr &t) { return t->isCompleted(); });
    else if (change == CompletionChange::Reopen)
        selection.removeIf([](const QuoTaskPtr &t) { return !t->isCompleted(); });
    const QList<QuoTask> before = copiesOf(selection);
    QList<QuoTask> toComplete;
    for (const QuoTask &task : before) {
        if (!task.isCompleted())
            toComplete.append(task);
    }
    if (refuseOccurrencesOutsideTaskLineDates(toComplete))
        return;
    QuoUndoManager::Group group(m_undoManager);
    QList<QuoTask> completing;
    QList<QuoTask> after;
    QList<QuoTaskPtr> toggled;
    after.reserve(selection.size());
    toggled.reserve(selection.size());
    for (const QuoTaskPtr &task : selection) {
        if (!task->isCompleted())
            completing.append(*task);
        auto copy = std::make_shared<QuoTask>(*task);
        copy->toggleCompletionStatus();
        after.append(*copy);
        toggled.append(copy);
    }
    replaceTaskObjects(selection, toggled);
    const QStringList occurrences = nextOccurrencesOf(completing);
    m_undoManager->registerUndo([this, after, before] { replaceTasks(after, before); });
    m_undoManager->setActionName(stepName(Command::ToggleCompletion));

    // The next occurrences join the list before the refresh: they are sorted and filtered
    // with it at once and written in the same save as the completion. The toggled tasks
    // stay selected.
    if (!occurrences.isEmpty()) {
        addTasksFromArray(occurrences, false, QString::fromLatin1(QuoCommandTexts::addRecurringTasks));
        m_arrayController->setSelectedObjects(toggled);
        listViewReapplyFilter();
    }
    if (change != CompletionChange::Reopen && m_settings.integerForKey(QStringLiteral("archiveTasksUponCompletion")) != 0) {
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
    const std::optional<QuoPostponeStep> step = postponeStepFromInput(text);
    if (!step)
        return false;
    changeSelectedTaskDates(QuoCommandTexts::undoName(Command::Postpone),
                            [st = *step](QuoTask &t) { return t.postponeTask(st.count, st.unit); });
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

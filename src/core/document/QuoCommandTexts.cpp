#include "document/QuoCommandTexts.h"

const char *QuoCommandTexts::undoName(Command command)
{
    switch (command) {
    case Command::ToggleCompletion: return "Toggle Completion";
    case Command::DeleteTasks: return "Delete Tasks";
    case Command::AppendText: return "Append Text";
    case Command::PrependText: return "Prepend Text";
    case Command::ReplaceText: return "Replace Text";
    case Command::SetPriority: return "Set Priority";
    case Command::IncreasePriority: return "Increase Priority";
    case Command::DecreasePriority: return "Decrease Priority";
    case Command::RemovePriority: return "Remove Priority";
    case Command::SetDueDate: return "Set Due Date";
    case Command::IncreaseDueDate: return "Increase Due Date";
    case Command::DecreaseDueDate: return "Decrease Due Date";
    case Command::RemoveDueDate: return "Remove Due Date";
    case Command::Postpone: return "Postpone";
    case Command::SetThresholdDate: return "Set Threshold Date";
    case Command::IncreaseThresholdDate: return "Increase Threshold Date";
    case Command::DecreaseThresholdDate: return "Decrease Threshold Date";
    case Command::RemoveThresholdDate: return "Remove Threshold Date";
    }
    return "";
}

std::optional<QuoPromptText> QuoCommandTexts::prompt(Command command)
{
    switch (command) {
    case Command::DeleteTasks:
        return QuoPromptText{QStringLiteral("Delete"),
                             QStringLiteral("Are you sure you want to delete all selected tasks?")};
    case Command::AppendText:
        return QuoPromptText{QStringLiteral("Append Text"), QStringLiteral("Text to append to each selected task:")};
    case Command::PrependText:
        return QuoPromptText{QStringLiteral("Prepend Text"), QStringLiteral("Text to prepend to each selected task:")};
    case Command::ReplaceText:
        return QuoPromptText{QStringLiteral("Replace Text"),
                             QStringLiteral("Text to find and replace in each selected task:")};
    case Command::SetPriority:
        return QuoPromptText{QStringLiteral("Set Priority"), QStringLiteral("Priority:")};
    case Command::SetDueDate:
        return QuoPromptText{QStringLiteral("Due date"), QStringLiteral("Set the due date:")};
    case Command::Postpone:
        return QuoPromptText{QStringLiteral("Postpone"), QStringLiteral("Days to postpone task:")};
    case Command::SetThresholdDate:
        return QuoPromptText{QStringLiteral("Threshold Date"), QStringLiteral("Set the threshold date:")};
    default:
        return std::nullopt;
    }
}

QuoCommandTexts::Entry QuoCommandTexts::entry(Command command)
{
    switch (command) {
    case Command::AppendText:
    case Command::PrependText:
    case Command::SetPriority:
    case Command::Postpone:
        return Entry::TextField;
    case Command::ReplaceText:
        return Entry::FindAndReplace;
    case Command::SetDueDate:
    case Command::SetThresholdDate:
        return Entry::DatePicker;
    default:
        return Entry::None;
    }
}

namespace {

// A task's text as an alert quotes it: a very long line is cut, so the alert stays readable.
QString quotedTask(const QString &taskText)
{
    constexpr qsizetype limit = 80;
    if (taskText.size() <= limit)
        return taskText;
    qsizetype cut = limit;
    if (taskText.at(cut - 1).isHighSurrogate())
        --cut;
    return taskText.left(cut) + QChar(0x2026);
}

} // namespace

QString QuoCommandTexts::archiveIsTaskListInformativeText(const QString &archivePath)
{
    return QStringLiteral("The archive file “%1” is this task list itself, so no task was moved. "
                          "Choose another archive file in Preferences.")
        .arg(archivePath);
}

QString QuoCommandTexts::dateOutOfRangeInformativeText(const QString &taskText)
{
    return QStringLiteral("The task “%1” would get a date before 0001-01-01 or after 9999-12-31, which a "
                          "task line cannot hold. Nothing was changed.")
        .arg(quotedTask(taskText));
}

QString QuoCommandTexts::recurrenceOutOfRangeInformativeText(const QString &taskText)
{
    return QStringLiteral("The next occurrence of the recurring task “%1” would get a date before 0001-01-01 "
                          "or after 9999-12-31, which a task line cannot hold. Nothing was changed; change "
                          "its due date or its rec: pattern first.")
        .arg(quotedTask(taskText));
}

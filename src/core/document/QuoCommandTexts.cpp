// SPDX-License-Identifier: MIT
#include "core/document/QuoCommandTexts.h"

#include <QCoreApplication>

// Supplies the wording and the kind of input control for each task command, so callers share one
// set of strings. A command value is looked up in up to three independent switches: its undo step
// name, its prompt if it has one, and the control that prompt shows. The switches must be kept in
// step by hand, since nothing ties a prompt to its entry kind. Undo names leave here as
// untranslated keys, while prompts and alert texts are translated on each call. No state is kept,
// so calls may come in any order.
const char *QuoCommandTexts::undoName(Command command)
{
    switch (command) {
    // The macro only marks the literal for lupdate and yields it unchanged, so the pointer stays
    // valid for the whole run. The context has to match the one used when the name is translated
    // later, or the lookup falls back to English.
    case Command::ToggleCompletion: return QT_TRANSLATE_NOOP("QuoUndoManager", "Toggle Completion");
    case Command::DeleteTasks: return QT_TRANSLATE_NOOP("QuoUndoManager", "Delete Tasks");
    case Command::AppendText: return QT_TRANSLATE_NOOP("QuoUndoManager", "Append Text");
    case Command::PrependText: return QT_TRANSLATE_NOOP("QuoUndoManager", "Prepend Text");
    case Command::ReplaceText: return QT_TRANSLATE_NOOP("QuoUndoManager", "Replace Text");
    case Command::SetPriority: return QT_TRANSLATE_NOOP("QuoUndoManager", "Set Priority");
    case Command::IncreasePriority: return QT_TRANSLATE_NOOP("QuoUndoManager", "Increase Priority");
    case Command::DecreasePriority: return QT_TRANSLATE_NOOP("QuoUndoManager", "Decrease Priority");
    case Command::RemovePriority: return QT_TRANSLATE_NOOP("QuoUndoManager", "Remove Priority");
    case Command::SetDueDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Set Due Date");
    case Command::IncreaseDueDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Increase Due Date");
    case Command::DecreaseDueDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Decrease Due Date");
    case Command::RemoveDueDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Remove Due Date");
    case Command::Postpone: return QT_TRANSLATE_NOOP("QuoUndoManager", "Postpone");
    case Command::SetThresholdDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Set Threshold Date");
    case Command::IncreaseThresholdDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Increase Threshold Date");
    case Command::DecreaseThresholdDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Decrease Threshold Date");
    case Command::RemoveThresholdDate: return QT_TRANSLATE_NOOP("QuoUndoManager", "Remove Threshold Date");
    }
    // Reached only by a value that matches no case. With no default label above, compilers that
    // check enum switches can warn when a new command lacks a name.
    return "";
}

// An empty optional means there is nothing to ask. The strings are looked up at call time, so they
// follow the translators installed at that moment.
std::optional<QuoPromptText> QuoCommandTexts::prompt(Command command)
{
    switch (command) {
    // A plain confirmation: entry() gives None for this command, so there is a prompt but no
    // control.
    case Command::DeleteTasks:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Delete"),
                             QCoreApplication::translate("QuoCommandTexts", "Are you sure you want to delete all selected tasks?")};
    case Command::AppendText:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Append Text"), QCoreApplication::translate("QuoCommandTexts", "Text to append to each selected task:")};
    case Command::PrependText:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Prepend Text"), QCoreApplication::translate("QuoCommandTexts", "Text to prepend to each selected task:")};
    case Command::ReplaceText:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Replace Text"),
                             QCoreApplication::translate("QuoCommandTexts", "Text to find and replace in each selected task:")};
    case Command::SetPriority:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Set Priority"), QCoreApplication::translate("QuoCommandTexts", "Priority:")};
    case Command::SetDueDate:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Due date"), QCoreApplication::translate("QuoCommandTexts", "Set the due date:")};
    case Command::Postpone:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Postpone"), QCoreApplication::translate("QuoCommandTexts", "Days to postpone task:")};
    case Command::SetThresholdDate:
        return QuoPromptText{QCoreApplication::translate("QuoCommandTexts", "Threshold Date"), QCoreApplication::translate("QuoCommandTexts", "Set the threshold date:")};
    // A newly added command lands here without a compiler warning and so counts as having no
    // prompt.
    default:
        return std::nullopt;
    }
}

// None does not by itself mean "no prompt": DeleteTasks gets None yet has one, so ask prompt()
// whether to show anything.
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
    // Counted in UTF-16 code units, not visible characters. A text of exactly 80 units passes
    // unchanged; one of 81 becomes 80 units plus the ellipsis.
    constexpr qsizetype limit = 80;
    if (taskText.size() <= limit)
        return taskText;
    qsizetype cut = limit;
    // A character outside the basic plane takes two units. If its first half sits at index 79, the
    // cut moves back to 79, so no lone surrogate is left before the ellipsis.
    if (taskText.at(cut - 1).isHighSurrogate())
        --cut;
    return taskText.left(cut) + QChar(0x2026);
}

} // namespace

QString QuoCommandTexts::archiveIsTaskListInformativeText(const QString &archivePath)
{
    // The path goes in whole, unlike task texts, which are shortened. Translations must keep the
    // %1 marker, or the path is missing from the alert.
    return QCoreApplication::translate("QuoCommandTexts", "The archive file “%1” is this task list itself, so no task was moved. "
                          "Choose another archive file in Preferences.")
        .arg(archivePath);
}

QString QuoCommandTexts::dateOutOfRangeInformativeText(const QString &taskText)
{
    // A single arg() call does not rescan what it inserts, so a task that itself contains "%1" is
    // quoted as it stands. Chaining a second arg() would replace that marker too.
    return QCoreApplication::translate("QuoCommandTexts", "The task “%1” would get a date before 0001-01-01 or after 9999-12-31, which a "
                          "task line cannot hold. Nothing was changed.")
        .arg(quotedTask(taskText));
}

QString QuoCommandTexts::recurrenceOutOfRangeInformativeText(const QString &taskText)
{
    // Worded apart from the text above because the impossible date belongs to the following
    // occurrence, not to the quoted task. It states that nothing was changed, so it fits only
    // where the whole change is refused, as finishEdit() does by restoring the original texts.
    return QCoreApplication::translate("QuoCommandTexts", "The next occurrence of the recurring task “%1” would get a date before 0001-01-01 "
                          "or after 9999-12-31, which a task line cannot hold. Nothing was changed; change "
                          "its due date or its rec: pattern first.")
        .arg(quotedTask(taskText));
}

#pragma once
// The user-visible texts of the document's commands, kept in one place so that the window,
// the command-line tool and the tests use the same strings.
//
// Undo step names are English; QuoUndoManager::setActionName translates them. Prompt and
// alert texts are shown exactly as written (no translation lookup).

#include <QString>

#include <optional>

struct QuoPromptText {
    QString title;            // the sheet's message
    QString informativeText;  // the text above the entry control
};

class QuoCommandTexts {
public:
    enum class Command {
        ToggleCompletion,
        DeleteTasks,
        AppendText,
        PrependText,
        ReplaceText,
        SetPriority,
        IncreasePriority,
        DecreasePriority,
        RemovePriority,
        SetDueDate,
        IncreaseDueDate,
        DecreaseDueDate,
        RemoveDueDate,
        Postpone,
        SetThresholdDate,
        IncreaseThresholdDate,
        DecreaseThresholdDate,
        RemoveThresholdDate,
    };

    // The kind of entry control a command's prompt shows.
    enum class Entry { None, TextField, FindAndReplace, DatePicker };

    // English undo step name of a command, e.g. "Set Priority".
    static const char *undoName(Command command);
    // The prompt of a command, or nothing for the commands that run at once.
    static std::optional<QuoPromptText> prompt(Command command);
    static Entry entry(Command command);

    // Buttons of the prompts.
    static QString okButtonTitle() { return QStringLiteral("OK"); }
    static QString cancelButtonTitle() { return QStringLiteral("Cancel"); }
    // Entry sizes in points (device-independent pixels).
    static constexpr int textFieldWidth = 295;
    static constexpr int textFieldHeight = 24;
    static constexpr int datePickerWidth = 110;
    static constexpr int datePickerHeight = 24;

    // Undo step names of the editing operations.
    static constexpr const char *addNewTask = "Add New Task";
    static constexpr const char *paste = "Paste";
    static constexpr const char *dragAndDrop = "Drag and Drop";
    static constexpr const char *editTask = "Edit Task";
    static constexpr const char *addRecurringTask = "Add Recurring Task";    // after an in-place edit
    static constexpr const char *addRecurringTasks = "Add Recurring Tasks";  // after toggling completion
    static constexpr const char *archiveTasks = "Archive Tasks";
    static constexpr const char *removeTasksFromArchive = "Remove Tasks From Archive";
    static constexpr const char *reloadFile = "Reload File";

    // The alert shown when archiving without an archive file.
    static QString noArchiveFileMessage() { return QStringLiteral("No archive file set"); }
    static QString noArchiveFileInformativeText()
    {
        return QStringLiteral("No archive file is set. Assign an archive file in Preferences and try again.");
    }
    static QString dismissButtonTitle() { return QStringLiteral("Dismiss"); }
    // The alert shown when the archive file cannot be written (the reason follows).
    static QString archiveFailedMessage() { return QStringLiteral("Could not archive the completed tasks"); }
    // Why archiving into the task list itself is refused.
    static QString archiveIsTaskListInformativeText(const QString &archivePath);

    // The alert shown when a date command or completing a recurring task would give a date a
    // task line cannot hold (before 0001-01-01 or after 9999-12-31); nothing was changed.
    static QString dateOutOfRangeMessage() { return QStringLiteral("The date cannot be changed"); }
    static QString dateOutOfRangeInformativeText(const QString &taskText);
    static QString recurrenceOutOfRangeInformativeText(const QString &taskText);
};

// SPDX-License-Identifier: MIT
#pragma once
// The user-visible texts of the document's commands, kept in one place so that the window,
// the command-line tool and the tests use the same strings.
//
// Undo step names are English keys, marked for lupdate; QuoUndoManager::setActionName
// translates them. Prompt and alert texts come translated (context "QuoCommandTexts"); in
// English they are exactly as written here.

#include <QCoreApplication>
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
    static QString okButtonTitle() { return QCoreApplication::translate("QuoCommandTexts", "OK"); }
    static QString cancelButtonTitle() { return QCoreApplication::translate("QuoCommandTexts", "Cancel"); }
    // Entry sizes in points (device-independent pixels).
    static constexpr int textFieldWidth = 295;
    static constexpr int textFieldHeight = 24;
    static constexpr int datePickerWidth = 110;
    static constexpr int datePickerHeight = 24;

    // Undo step names of the editing operations.
    static constexpr const char *addNewTask = QT_TRANSLATE_NOOP("QuoUndoManager", "Add New Task");
    static constexpr const char *paste = QT_TRANSLATE_NOOP("QuoUndoManager", "Paste");
    static constexpr const char *dragAndDrop = QT_TRANSLATE_NOOP("QuoUndoManager", "Drag and Drop");
    static constexpr const char *editTask = QT_TRANSLATE_NOOP("QuoUndoManager", "Edit Task");
    static constexpr const char *addRecurringTask = QT_TRANSLATE_NOOP("QuoUndoManager", "Add Recurring Task");    // after an in-place edit
    static constexpr const char *addRecurringTasks = QT_TRANSLATE_NOOP("QuoUndoManager", "Add Recurring Tasks");  // after toggling completion
    static constexpr const char *archiveTasks = QT_TRANSLATE_NOOP("QuoUndoManager", "Archive Tasks");
    static constexpr const char *removeTasksFromArchive = QT_TRANSLATE_NOOP("QuoUndoManager", "Remove Tasks From Archive");
    static constexpr const char *reloadFile = QT_TRANSLATE_NOOP("QuoUndoManager", "Reload File");
    static constexpr const char *restoreVersion = QT_TRANSLATE_NOOP("QuoUndoManager", "Restore Version");

    // The alert shown when archiving without an archive file.
    static QString noArchiveFileMessage() { return QCoreApplication::translate("QuoCommandTexts", "No archive file set"); }
    static QString noArchiveFileInformativeText()
    {
        return QCoreApplication::translate("QuoCommandTexts", "No archive file is set. Assign an archive file in Preferences and try again.");
    }
    static QString dismissButtonTitle() { return QCoreApplication::translate("QuoCommandTexts", "Dismiss"); }
    // The alert shown when the archive file cannot be written (the reason follows).
    static QString archiveFailedMessage() { return QCoreApplication::translate("QuoCommandTexts", "Could not archive the completed tasks"); }
    // Why archiving into the task list itself is refused.
    static QString archiveIsTaskListInformativeText(const QString &archivePath);

    // The alert shown when a date command or completing a recurring task would give a date a
    // task line cannot hold (before 0001-01-01 or after 9999-12-31); nothing was changed.
    static QString dateOutOfRangeMessage() { return QCoreApplication::translate("QuoCommandTexts", "The date cannot be changed"); }
    static QString dateOutOfRangeInformativeText(const QString &taskText);
    static QString recurrenceOutOfRangeInformativeText(const QString &taskText);
};

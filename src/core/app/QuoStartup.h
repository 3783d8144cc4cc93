// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Start-up decisions of the editor, kept free of widgets so they can be tested
// on their own: how the command line splits into settings and files, which
// files open at start and in what order, whether an untitled document opens,
// and what happens when the last window closes.
class QuoStartup {
public:
    // The command line, program name removed, split into the launch-argument
    // layer of the settings and the files to open.
    struct CommandLine {
        // "-key value" pairs in the form the settings store reads. "--key value"
        // and "--key=value" are rewritten to "-key value".
        QStringList launchArguments;
        // Plain arguments (no leading dash), and every argument after "--", in
        // the order given.
        QStringList filePaths;
        // Options that had no value after them ("-key" as the last argument);
        // they are ignored, but a caller may want to mention them.
        QStringList optionsWithoutValue;
    };
    static CommandLine parseCommandLine(const QStringList &arguments);

    // What start-up opens.
    struct Plan {
        // Absolute paths in opening order: the `todo-file` argument first, then
        // the plain file arguments, then the default file when the settings ask
        // for it. A file named twice appears once, at its first place.
        QStringList filesToOpen;
        // True when no file was asked for and the settings do not ask for the
        // default file: one untitled document opens.
        bool openUntitled = false;
    };
    // todoFileArgument: the value of the `todo-file` setting (absent or empty =
    // none given). An empty defaultTodoFilePath with openDefaultTodoFileOnStartup
    // on opens nothing (and no untitled document either).
    static Plan plan(const std::optional<QString> &todoFileArgument, const QStringList &filePaths,
                     bool openDefaultTodoFileOnStartup, const QString &defaultTodoFilePath);

    // Whether an untitled document opens when the application has no document
    // to open: no when a file was named on the command line, otherwise the
    // opposite of openDefaultTodoFileOnStartup.
    static bool shouldOpenUntitledFile(bool fileNamedOnCommandLine, bool openDefaultTodoFileOnStartup);

    // What to do when no document window is left open (after start-up or after
    // the user closed the last one).
    enum class NoWindowAction {
        Quit,            // the setting asks to quit after the last window closed
        ShowStartWindow, // keep running with the small start window (New, Open, recent files, Quit)
    };
    // After start-up with no window (every file failed, or none was asked for
    // with the untitled document suppressed) the start window always appears.
    static NoWindowAction afterLastWindowClosed(bool closingLastWindowClosesApplication);

    // Absolute, cleaned form of a path (relative paths are taken from the
    // current folder); used to tell whether two paths name the same file.
    static QString normalizedPath(const QString &path);
};

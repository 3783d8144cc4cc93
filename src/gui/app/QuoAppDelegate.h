// SPDX-License-Identifier: MIT
#pragma once
// Drives start-up and answers the application's life-cycle questions.
//
// Start-up (applicationDidFinishLaunching): the settings defaults are
// registered with the command line's "-key value" pairs as launch arguments;
// then the file of `-todo-file` (or `--todo-file`), the plain file arguments
// and, when openDefaultTodoFileOnStartup is on, the default file open, in that
// order; one untitled document opens when none of these applies. Files that
// cannot be opened are reported: on the first window that did open, or on
// the start window when none did (the process never runs without a window).

#include <QObject>
#include <QStringList>

class QuoAppController;

class QuoAppDelegate : public QObject {
    Q_OBJECT
public:
    // `controller` is not owned.
    explicit QuoAppDelegate(QuoAppController *controller, QObject *parent = nullptr);

    QuoAppController *appController() const { return m_controller; }

    // `arguments`: the command line without the program name (Qt's own options
    // already removed by QApplication).
    void applicationDidFinishLaunching(const QStringList &arguments);

    // Requests from another start of the editor (QuoSingleInstance): open
    // these files, reporting failures as the Open command does; or just come
    // to the front (a new untitled window when none is open). Requests that
    // arrive before start-up has finished wait for it.
    void openFiles(const QStringList &filePaths);
    void activate();

    bool applicationShouldOpenUntitledFile() const;
    bool applicationShouldTerminateAfterLastWindowClosed() const;

    // The files named on the command line that could not be opened, with reasons.
    QStringList startupProblems() const { return m_problems; }

private:
    QuoAppController *m_controller;
    QStringList m_filePaths;
    QStringList m_problems;
    bool m_launched = false;
    QList<QStringList> m_pendingOpens;   // an empty entry stands for activate()
};

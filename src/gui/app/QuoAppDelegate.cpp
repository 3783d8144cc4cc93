// SPDX-License-Identifier: MIT
#include "gui/app/QuoAppDelegate.h"

#include "gui/app/QuoAppController.h"
#include "core/app/QuoStartup.h"
#include "core/app/QuoUserDefaults.h"
#include "gui/document/QuoAlertSheet.h"
#include "gui/document/QuoDocumentWindow.h"

#include <utility>

// Turns the command line into open windows and takes later requests to open files or come to the
// front. Until applicationDidFinishLaunching() has set m_launched, openFiles() and activate() only
// queue what they are asked; the queue is replayed in order of arrival at the end of start-up.
// Failures during start-up are gathered and shown together, while later ones are reported file by
// file through the controller.
QuoAppDelegate::QuoAppDelegate(QuoAppController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
}

void QuoAppDelegate::applicationDidFinishLaunching(const QStringList &arguments)
{
    const QuoStartup::CommandLine commandLine = QuoStartup::parseCommandLine(arguments);
    m_filePaths = commandLine.filePaths;
    m_controller->initializeUserDefaults(commandLine.launchArguments);

    QuoUserDefaults &defaults = m_controller->settings();
    const QuoStartup::Plan plan = QuoStartup::plan(
        m_controller->commandLineArgumentTodoFile(), m_filePaths,
        defaults.boolForKey(QStringLiteral("openDefaultTodoFileOnStartup")),
        defaults.stringForKey(QStringLiteral("defaultTodoFilePath")));

    m_problems.clear();
    for (const QString &option : commandLine.optionsWithoutValue)
        m_problems << tr("The option “%1” needs a value and was ignored.").arg(option);
    for (const QString &path : plan.filesToOpen) {
        QString message;
        // Uses the variant that shows nothing, so that failures are collected into one message.
        if (!m_controller->openDocumentFromFilePath(path, &message))
            m_problems << message;
    }
    if (plan.openUntitled)
        m_controller->newDocument();

    const QList<QuoDocumentWindow *> windows = m_controller->documentWindows();
    if (windows.isEmpty()) {
        m_controller->showStartWindow(m_problems);
    } else if (!m_problems.isEmpty()) {
        QuoAlertSheet::show(windows.first(),
                            m_problems.size() == 1 ? tr("A file could not be opened")
                                                   : tr("%n files could not be opened", nullptr, int(m_problems.size())),
                            m_problems.join(QStringLiteral("\n\n")), tr("OK"));
    }
    // Set before the replay, or the calls below would queue their requests again instead of
    // carrying them out.
    m_launched = true;
    // Taken out of the member first, so the loop runs over a list that nothing else can change.
    const QList<QStringList> pending = std::exchange(m_pendingOpens, {});
    for (const QStringList &paths : pending) {
        if (paths.isEmpty())
            activate();
        else
            openFiles(paths);
    }
}

void QuoAppDelegate::openFiles(const QStringList &filePaths)
{
    if (!m_launched) {
        m_pendingOpens << filePaths;
        return;
    }
    for (const QString &path : filePaths) {
        // Fetched anew for each path: if no window was open and the first file opens, a failure of
        // the second is shown on the first one's window.
        const QList<QuoDocumentWindow *> windows = m_controller->documentWindows();
        m_controller->openDocumentReportingFailure(path, windows.isEmpty() ? nullptr : windows.last());
    }
}

void QuoAppDelegate::activate()
{
    if (!m_launched) {
        m_pendingOpens << QStringList();
        return;
    }
    const QList<QuoDocumentWindow *> windows = m_controller->documentWindows();
    if (windows.isEmpty()) {
        m_controller->newDocument();
        return;
    }
    QuoDocumentWindow *front = windows.last();
    // Raising alone does not bring back a minimized window.
    if (front->isMinimized())
        front->showNormal();
    front->raise();
    front->activateWindow();
}

bool QuoAppDelegate::applicationShouldOpenUntitledFile() const
{
    // m_filePaths is filled by applicationDidFinishLaunching(), so files named on the command line
    // count only after that call.
    const bool named = m_controller->commandLineArgumentTodoFile().has_value() || !m_filePaths.isEmpty();
    return QuoStartup::shouldOpenUntitledFile(
        named, m_controller->settings().boolForKey(QStringLiteral("openDefaultTodoFileOnStartup")));
}

bool QuoAppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    return m_controller->settings().boolForKey(QStringLiteral("closingLastWindowClosesApplication"));
}

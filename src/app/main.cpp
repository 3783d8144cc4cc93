// SPDX-License-Identifier: MIT
#include "gui/app/QuoAboutBox.h"
#include "gui/app/QuoAppController.h"
#include "gui/app/QuoAppDelegate.h"
#include "gui/app/QuoAppIcon.h"
#include "gui/app/QuoGuiVersion.h"
#include "gui/app/QuoPalette.h"
#include "gui/app/QuoDesktopNotifications.h"
#include "gui/app/QuoDueReminders.h"
#include "gui/app/QuoSingleInstance.h"
#include "core/app/QuoUserDefaults.h"
#include "core/app/QuoStartup.h"
#include "core/app/QuoTranslations.h"
#include "core/history/QuoHistory.h"
#include "core/app/QuoUserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <cstring>

namespace {

// --help and --version answer without a display, before Qt starts.
bool answeredInformationOption(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Only the translations need an application object; no display.
            QCoreApplication app(argc, argv);
            QuoTranslations::install();
            const QString help = QCoreApplication::translate(
                "QuoMain",
                "Usage: quo [FILE...] [-todo-file FILE] [-KEY VALUE...]\n"
                "Edit task lists in the todo.txt format.\n\n"
                "  FILE, -todo-file FILE   open these task lists (--todo-file also works)\n"
                "  -KEY VALUE              use VALUE for the setting KEY in this run only,\n"
                "                          e.g. -showStatusBar NO\n"
                "  --                      treat every later argument as a file name\n"
                "  -h, --help              show this help\n"
                "  --version               show the version\n");
            std::fputs(help.toLocal8Bit().constData(), stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", qPrintable(QuoGuiVersion::applicationName()),
                        qPrintable(QuoGuiVersion::applicationVersion()));
            return true;
        }
    }
    return false;
}

// The files a start names, when it names nothing but files (a start with
// settings of its own runs as its own process).
std::optional<QStringList> filesToHandOver(const QStringList &arguments)
{
    const QuoStartup::CommandLine commandLine = QuoStartup::parseCommandLine(arguments);
    if (!commandLine.optionsWithoutValue.isEmpty())
        return std::nullopt;
    QStringList files;
    const QStringList &pairs = commandLine.launchArguments;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs.at(i) != QLatin1String("-todo-file"))
            return std::nullopt;
        files << pairs.at(i + 1);
    }
    return files + commandLine.filePaths;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredInformationOption(argc, argv))
        return 0;

    QApplication app(argc, argv);
    QuoTranslations::install();
    QuoHistory::setRecording(true);
    QuoPalette::applyFromEnvironment();
    QApplication::setApplicationName(QuoGuiVersion::applicationName());
    QApplication::setApplicationDisplayName(QuoGuiVersion::applicationName());
    QApplication::setApplicationVersion(QuoGuiVersion::applicationVersion());
    QApplication::setDesktopFileName(QuoSingleInstance::serviceName());
    QApplication::setWindowIcon(QuoAboutBox::applicationIcon());
    // The controller decides what happens when the last document window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const std::optional<QStringList> handOver = filesToHandOver(arguments);
    QuoSingleInstance instance;
    if (instance.start(handOver.value_or(QStringList()), handOver.has_value())
        == QuoSingleInstance::Outcome::HandedOver)
        return 0;

    QuoAppController controller(QuoUserDefaults::standard());
    QuoAppDelegate delegate(&controller);
    QObject::connect(&instance, &QuoSingleInstance::openRequested, &delegate, &QuoAppDelegate::openFiles);
    QObject::connect(&instance, &QuoSingleInstance::activateRequested, &delegate, &QuoAppDelegate::activate);
    // Start-up runs inside the event loop so that the windows it opens (and
    // the sheets they may show) behave as they do later on.
    // Reminders of due tasks start once the windows of the start are open.
    QuoDesktopNotifications notifications;
    QuoDueReminders reminders(&controller, &notifications, QuoUserDefaults::standard());
    QTimer::singleShot(0, &delegate, [&delegate, &reminders, arguments]() {
        delegate.applicationDidFinishLaunching(arguments);
        reminders.start();
    });
    return QApplication::exec();
}

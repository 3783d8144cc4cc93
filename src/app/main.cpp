#include "app/QuoAppController.h"
#include "app/QuoAppDelegate.h"
#include "app/QuoAppIcon.h"
#include "app/QuoGuiVersion.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// --help and --version answer without a display, before Qt starts.
bool answeredInformationOption(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: quo [FILE...] [-todo-file FILE] [-KEY VALUE...]\n"
                        "Edit task lists in the todo.txt format.\n\n"
                        "  FILE, -todo-file FILE   open these task lists (--todo-file also works)\n"
                        "  -KEY VALUE              use VALUE for the setting KEY in this run only,\n"
                        "                          e.g. -showStatusBar NO\n"
                        "  --                      treat every later argument as a file name\n"
                        "  -h, --help              show this help\n"
                        "  --version               show the version\n");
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

} // namespace

int main(int argc, char *argv[])
{
    if (answeredInformationOption(argc, argv))
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QuoGuiVersion::applicationName());
    QApplication::setApplicationDisplayName(QuoGuiVersion::applicationName());
    QApplication::setApplicationVersion(QuoGuiVersion::applicationVersion());
    QApplication::setDesktopFileName(QStringLiteral("org.quo_editor.Quo"));
    QApplication::setWindowIcon(QuoAppIcon::applicationIcon());
    // The controller decides what happens when the last document window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    QuoAppController controller;
    QuoAppDelegate delegate(&controller);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // Start-up runs inside the event loop so that the windows it opens (and
    // the sheets they may show) behave as they do later on.
    QTimer::singleShot(0, &delegate, [&delegate, arguments]() { delegate.applicationDidFinishLaunching(arguments); });
    return QApplication::exec();
}

#include "app/QuoAppController.h"
#include "app/QuoAppIcon.h"
#include "app/QuoAppDelegate.h"
#include "app/QuoGuiVersion.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QuoGuiVersion::applicationName());
    QApplication::setApplicationDisplayName(QuoGuiVersion::applicationName());
    QApplication::setApplicationVersion(QuoGuiVersion::applicationVersion());
    QApplication::setDesktopFileName(QStringLiteral("quo"));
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

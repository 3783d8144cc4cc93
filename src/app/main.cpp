#include <QApplication>

#include "app/QuoGuiVersion.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QuoGuiVersion::applicationName());
    QApplication::setApplicationVersion(QuoGuiVersion::applicationVersion());
    return 0;
}

// SPDX-License-Identifier: MIT
#pragma once
// Shared set-up of the task table's widget tests: one offscreen QApplication
// per test binary and settings in a temporary folder.

#include "core/app/QuoUserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>

#include <cstdio>

namespace QuoGuiTableTest {

// Creates the application on first use; later calls return it.
inline QApplication *ensureApp()
{
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QTemporaryDir configHome;
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        // The desktop's recently-used list of the tests' own.
        static QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        static int argc = 1;
        static char name[] = "quo-gui-table-test";
        static char *argv[] = {name, nullptr};
        // The offscreen platform reports every window feature it lacks.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                if (message.startsWith(QLatin1String("This plugin does not support")))
                    return;
                if (previous)
                    previous(type, context, message);
                else
                    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
            });
        auto *application = new QApplication(argc, argv);
        QuoUserDefaults::resetForTesting(configHome.path());
        return application;
    }();
    return app;
}

// Settings back to a fresh installation (every test starts from the defaults).
inline void resetSettings()
{
    ensureApp();
    static QTemporaryDir *home = nullptr;
    delete home;
    home = new QTemporaryDir;
    QuoUserDefaults::resetForTesting(home->path());
}

// Shows `widget` and waits until it is the active window with the focus
// where the test puts it.
inline bool showAndActivate(QWidget *widget)
{
    widget->show();
    widget->activateWindow();
    return QTest::qWaitForWindowActive(widget);
}

} // namespace QuoGuiTableTest

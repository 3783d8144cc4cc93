// SPDX-License-Identifier: MIT
#pragma once
// Shared set-up of the widget tests: one QApplication on the offscreen
// platform (set before it is made, since test discovery runs the binary
// without CTest's environment), settings in a temporary folder, and a helper
// that answers the next dialog through QuoDialogHook.

#include "gui/app/QuoDialogHook.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoTaskFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace QuoGuiTest {

inline QApplication *ensureApp()
{
    static QApplication *app = nullptr;
    if (!app) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QTemporaryDir configHome;
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
        // The desktop's recently-used list of the tests' own.
        static QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        static int argc = 1;
        static char name[] = "quo-gui-test";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    return app;
}

// Fresh settings for one test: an empty settings folder of its own.
class SettingsScope {
public:
    SettingsScope()
    {
        ensureApp();
        QuoUserDefaults::resetForTesting(m_dir.path());
    }
    ~SettingsScope() { QuoDialogHook() = nullptr; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Answers dialogs as they open: each call of the hook hands the dialog to
// `answer`; the dialogs seen are counted and the last one's title kept.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(QDialog *)> answer = {}) : m_answer(std::move(answer))
    {
        QuoDialogHook() = [this](QDialog *dialog) {
            ++m_count;
            m_lastTitle = dialog->windowTitle();
            m_last = dialog;
            if (m_answer)
                m_answer(dialog);
        };
    }
    ~DialogAnswerer() { QuoDialogHook() = nullptr; }
    void setAnswer(std::function<void(QDialog *)> answer) { m_answer = std::move(answer); }
    int count() const { return m_count; }
    QString lastTitle() const { return m_lastTitle; }
    QDialog *last() const { return m_last; }

private:
    std::function<void(QDialog *)> m_answer;
    int m_count = 0;
    QString m_lastTitle;
    QDialog *m_last = nullptr;
};

// Lets queued work (deferred deletes, zero timers, implicit undo groups) run.
inline void processEvents(int times = 3)
{
    for (int i = 0; i < times; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Runs the event loop until the document has no save scheduled or under way (its changes are
// saved, or the save failed); false after 20 s.
inline bool waitForSave(QuoDocument *document)
{
    QElapsedTimer timer;
    timer.start();
    while (document->taskFile()->hasPendingSave()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    processEvents();
    return true;
}

} // namespace QuoGuiTest

// Readable QString values in test failure messages.
#include <ostream>
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

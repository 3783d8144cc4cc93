// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>

#include <functional>

// A window-modal alert on a document window with a message, an informative
// text and one button. Opened with open() (the caller does not block),
// deleted when closed; QuoDialogHook() is called right after opening. The
// texts are shown exactly as given.
class QuoAlertSheet {
public:
    static QMessageBox *show(QWidget *window, const QString &message, const QString &informativeText,
                             const QString &buttonTitle, QMessageBox::Icon icon = QMessageBox::Warning);

    // A window-modal warning that asks before something that cannot be undone: OK (the
    // default) runs `onConfirm`, Cancel does nothing. Same life cycle and hook as show().
    static QMessageBox *confirm(QWidget *window, const QString &objectName, const QString &title,
                                const QString &message, const QString &informativeText,
                                std::function<void()> onConfirm, const QString &confirmButtonTitle = QString());
};

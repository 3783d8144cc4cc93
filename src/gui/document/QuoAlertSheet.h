#pragma once

#include <QMessageBox>

// A window-modal alert on a document window with a message, an informative
// text and one button. Opened with open() (the caller does not block),
// deleted when closed; QuoDialogHook() is called right after opening. The
// texts are shown exactly as given.
class QuoAlertSheet {
public:
    static QMessageBox *show(QWidget *window, const QString &message, const QString &informativeText,
                             const QString &buttonTitle, QMessageBox::Icon icon = QMessageBox::Warning);
};

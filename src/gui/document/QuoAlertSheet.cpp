// SPDX-License-Identifier: MIT
#include "gui/document/QuoAlertSheet.h"

#include "gui/app/QuoDialogHook.h"

#include <QPushButton>

// Builds window-modal message boxes and opens them without blocking the caller. show() offers a
// single button, while confirm() adds Cancel and runs a callback when the confirming button is
// clicked. Both finish the texts and buttons before open(), then pass the box to
// QuoRunDialogHook() and return it. The box deletes itself on closing, so a caller that keeps the
// returned pointer has to guard it, for example with a QPointer.
QMessageBox *QuoAlertSheet::show(QWidget *window, const QString &message, const QString &informativeText,
                                 const QString &buttonTitle, QMessageBox::Icon icon)
{
    auto *box = new QMessageBox(window);
    box->setObjectName(QStringLiteral("alertSheet"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(icon);
    box->setWindowTitle(message);
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    box->setInformativeText(informativeText);
    // The message reads as a heading over the explanation, and the explanation
    // gets a readable line length instead of the box's narrow default.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                      "QLabel#qt_msgbox_informativelabel { min-width: 340px; }"));
    QPushButton *button = box->addButton(buttonTitle, QMessageBox::AcceptRole);
    button->setObjectName(QStringLiteral("alertButton"));
    box->setDefaultButton(button);
    box->open();
    QuoRunDialogHook(box);
    return box;
}

QMessageBox *QuoAlertSheet::confirm(QWidget *window, const QString &objectName, const QString &title,
                                    const QString &message, const QString &informativeText,
                                    std::function<void()> onConfirm, const QString &confirmButtonTitle)
{
    auto *alert = new QMessageBox(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(objectName);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(title);
    alert->setText(message);
    alert->setInformativeText(informativeText);
    // An empty title, the default of the last parameter, falls back to the translated OK.
    QPushButton *ok = alert->addButton(confirmButtonTitle.isEmpty() ? QMessageBox::tr("OK") : confirmButtonTitle,
                                       QMessageBox::AcceptRole);
    alert->addButton(QMessageBox::tr("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(ok);
    alert->setWindowModality(Qt::WindowModal);
    // The box is also the context object, so the callback and what it captured are released with
    // it. Escape counts as a click on Cancel and does not match ok. onConfirm must hold a
    // callable, since calling an empty std::function throws.
    QObject::connect(alert, &QMessageBox::buttonClicked, alert,
                     [ok, onConfirm = std::move(onConfirm)](QAbstractButton *button) {
                         if (button == ok)
                             onConfirm();
                     });
    alert->open();
    QuoRunDialogHook(alert);
    return alert;
}

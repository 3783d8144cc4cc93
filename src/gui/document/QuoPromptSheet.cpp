// SPDX-License-Identifier: MIT
#include "gui/document/QuoPromptSheet.h"

#include "gui/app/QuoDialogHook.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Builds one dialog layout for four kinds of prompt and runs a callback when the user accepts it.
// Each factory creates the sheet with its Entry, which decides which input fields exist (the
// others stay null), and wraps the caller's callback in a function that reads those fields.
// present() connects that function to accepted(), opens the sheet and sets the focus. The
// factories return while the sheet is still open, so the answer arrives only through the callback,
// and the returned pointer is valid only until the sheet closes.
QuoPromptSheet::QuoPromptSheet(QWidget *window, Entry entry, const QString &message, const QString &informativeText)
    : QDialog(window), m_entry(entry)
{
    setObjectName(QStringLiteral("promptSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(message);
    setSizeGripEnabled(false);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(16);

    auto *icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    // An application without a window icon gets the style's question mark, so the icon column is
    // not left blank.
    const QIcon appIcon = QApplication::windowIcon().isNull()
                              ? style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this)
                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    outer->addLayout(column, 1);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("promptMessage"));
    // A QLabel guesses the format by default, so a message containing something like "<b>" would
    // be rendered as markup. Plain text shows it as written; the same holds for the informative
    // text.
    m_message->setTextFormat(Qt::PlainText);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    column->addWidget(m_message);

    m_informative = new QLabel(informativeText, this);
    m_informative->setObjectName(QStringLiteral("promptInformativeText"));
    m_informative->setTextFormat(Qt::PlainText);
    m_informative->setWordWrap(true);
    column->addWidget(m_informative);

    switch (entry) {
    case Entry::None:
        break;
    case Entry::Text:
        m_textField = new QLineEdit(this);
        m_textField->setObjectName(QStringLiteral("promptTextField"));
        m_textField->setFixedWidth(295);
        m_textField->setMinimumHeight(24);
        column->addWidget(m_textField);
        break;
    case Entry::Date:
        m_datePicker = new QDateEdit(this);
        m_datePicker->setObjectName(QStringLiteral("promptDatePicker"));
        m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_datePicker->setCalendarPopup(true);
        // QDateEdit starts at 1752 by default. This range admits each year from 1 to 9999, which
        // is what the four-digit display format can show.
        m_datePicker->setMinimumDate(QDate(1, 1, 1));
        m_datePicker->setMaximumDate(QDate(9999, 12, 31));
        m_datePicker->setMinimumSize(110, 24);
        column->addWidget(m_datePicker, 0, Qt::AlignLeft);
        break;
    case Entry::FindReplace: {
        auto *form = new QFormLayout;
        form->setContentsMargins(0, 4, 0, 0);
        // The find field reuses m_textField, so present() puts the focus there as it does for a
        // plain text prompt. It is created before the replace field, which also puts it first in
        // the tab order.
        m_textField = new QLineEdit(this);
        m_textField->setObjectName(QStringLiteral("findText"));
        m_textField->setFixedWidth(295);
        m_replaceField = new QLineEdit(this);
        m_replaceField->setObjectName(QStringLiteral("replaceText"));
        m_replaceField->setFixedWidth(295);
        form->addRow(tr("Find:"), m_textField);
        form->addRow(tr("Replace with:"), m_replaceField);
        column->addLayout(form);
        break;
    }
    }

    auto *buttons = new QDialogButtonBox(this);
    // Buttons are added by role, so the button box orders them as the platform expects, whatever
    // the order of these calls.
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    // An auto-default button becomes the default while it has the focus. With this off, Enter
    // still means OK after tabbing to Cancel, and Space presses Cancel.
    m_cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addSpacing(8);
    column->addWidget(buttons);

    setMinimumWidth(420);
}

QString QuoPromptSheet::message() const
{
    return m_message->text();
}

QString QuoPromptSheet::informativeText() const
{
    return m_informative->text();
}

void QuoPromptSheet::present(std::function<void()> onOk)
{
    // accepted() is emitted while the sheet still exists, since deletion on close is deferred to
    // the event loop, so the callback can still read the fields. An empty callback is tolerated
    // here, which matters for askForConfirmation(), as it passes its callback straight through.
    connect(this, &QDialog::accepted, this, [onOk = std::move(onOk)]() {
        if (onOk)
            onOk();
    });
    open();
    // The focus goes to the input the user must fill in, or to OK when there is none. It is set
    // after open() so that it replaces the dialog's own choice.
    if (m_textField)
        m_textField->setFocus();
    else if (m_datePicker)
        m_datePicker->setFocus();
    else
        m_ok->setFocus();
    // Runs last, so the hook meets a sheet that is open, connected and focused.
    QuoRunDialogHook(this);
}

QuoPromptSheet *QuoPromptSheet::askForText(QWidget *window, const QString &message, const QString &informativeText,
                                           std::function<void(const QString &)> onOk)
{
    auto *sheet = new QuoPromptSheet(window, Entry::Text, message, informativeText);
    // The raw pointer is valid here because the sheet itself sends the signal that runs this
    // function. The wrapper is never empty and calls onOk unchecked, so the caller must pass a
    // real callback; the date and find-and-replace prompts need the same.
    sheet->present([sheet, onOk = std::move(onOk)]() { onOk(sheet->m_textField->text()); });
    return sheet;
}

QuoPromptSheet *QuoPromptSheet::askForDate(QWidget *window, const QString &message, const QString &informativeText,
                                           const QDate &initialDate, std::function<void(const QDate &)> onOk)
{
    auto *sheet = new QuoPromptSheet(window, Entry::Date, message, informativeText);
    // Set before the sheet opens, so the user starts from this date. An invalid date is ignored
    // and leaves the picker at its default, and one outside the picker's range is moved to the
    // nearest limit.
    sheet->m_datePicker->setDate(initialDate);
    sheet->present([sheet, onOk = std::move(onOk)]() { onOk(sheet->m_datePicker->date()); });
    return sheet;
}

QuoPromptSheet *QuoPromptSheet::askForFindAndReplace(QWidget *window, const QString &message,
                                                     const QString &informativeText,
                                                     std::function<void(const QString &, const QString &)> onOk)
{
    auto *sheet = new QuoPromptSheet(window, Entry::FindReplace, message, informativeText);
    sheet->present([sheet, onOk = std::move(onOk)]() {
        // Both texts are read at the moment of OK and passed on as typed, without trimming, so
        // either can be empty.
        onOk(sheet->m_textField->text(), sheet->m_replaceField->text());
    });
    return sheet;
}

QuoPromptSheet *QuoPromptSheet::askForConfirmation(QWidget *window, const QString &message,
                                                   const QString &informativeText, std::function<void()> onOk)
{
    auto *sheet = new QuoPromptSheet(window, Entry::None, message, informativeText);
    sheet->present(std::move(onOk));
    return sheet;
}

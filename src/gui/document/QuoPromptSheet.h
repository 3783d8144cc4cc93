// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QDateEdit;
class QPushButton;

// A window-modal sheet on a document window: a bold message, an informative
// text, an optional entry control and the buttons "OK" (the default) and
// "Cancel". The sheet only collects the input: the callback given to the
// factory runs when the sheet closes with OK, and nothing happens on Cancel.
// Sheets delete themselves when closed and are opened with open(), so the
// caller never blocks; QuoDialogHook() is called right after opening.
class QuoPromptSheet : public QDialog {
    Q_OBJECT
public:
    enum class Entry { None, Text, Date, FindReplace };

    // Text entry, one line, initially empty.
    static QuoPromptSheet *askForText(QWidget *window, const QString &message, const QString &informativeText,
                                      std::function<void(const QString &)> onOk);
    // Date entry showing year, month and day, starting at `initialDate`.
    static QuoPromptSheet *askForDate(QWidget *window, const QString &message, const QString &informativeText,
                                      const QDate &initialDate, std::function<void(const QDate &)> onOk);
    // The find-and-replace panel: a find field and a replace field.
    static QuoPromptSheet *askForFindAndReplace(QWidget *window, const QString &message,
                                                const QString &informativeText,
                                                std::function<void(const QString &, const QString &)> onOk);
    // A confirmation without an entry control.
    static QuoPromptSheet *askForConfirmation(QWidget *window, const QString &message, const QString &informativeText,
                                              std::function<void()> onOk);

    Entry entry() const { return m_entry; }
    QString message() const;
    QString informativeText() const;
    QLineEdit *textField() const { return m_textField; }     // Text entry, or the find field
    QLineEdit *replaceField() const { return m_replaceField; }
    QDateEdit *datePicker() const { return m_datePicker; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QuoPromptSheet(QWidget *window, Entry entry, const QString &message, const QString &informativeText);
    void present(std::function<void()> onOk);

    Entry m_entry;
    QLabel *m_message = nullptr;
    QLabel *m_informative = nullptr;
    QLineEdit *m_textField = nullptr;
    QLineEdit *m_replaceField = nullptr;
    QDateEdit *m_datePicker = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

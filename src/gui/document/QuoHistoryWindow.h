// SPDX-License-Identifier: MIT
#pragma once
// File ▸ History…: the kept versions of a document's file, the difference of the selected one
// to the list as it is now, and "Restore This Version". The versions, the difference and the
// restore are the core's (QuoHistoryStore, QuoLineDiff, QuoDocument::restoreVersion); this
// window only shows them.

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QuoDocument;

class QuoHistoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuoHistoryWindow(QuoDocument *document, QWidget *parent = nullptr);

    // Reads the versions again (after a save or an outside change), keeping the selection.
    void reload();

private:
    void showSelected();
    void restoreSelected();
    qint64 selectedNumber() const;

    QPointer<QuoDocument> m_document;
    QTreeWidget *m_versions = nullptr;
    QLabel *m_summary = nullptr;
    QTextEdit *m_diff = nullptr;
    QPushButton *m_restore = nullptr;
};

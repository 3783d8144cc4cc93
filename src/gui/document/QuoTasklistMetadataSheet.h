// SPDX-License-Identifier: MIT
#pragma once
// The sheet with the counts of a document window: all tasks and shown tasks
// side by side (tasks, completed, incomplete, due today, overdue, not due, no
// due date, hidden, projects, contexts, priorities) and the lists of projects,
// contexts and priorities with their counts. Window-modal on the document
// window; its Close button emits closeRequested() (the window then discards
// the sheet, so the next show builds a fresh one).

#include <QDialog>

class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QuoTasklistMetadata;

class QuoTasklistMetadataSheet : public QDialog {
    Q_OBJECT
public:
    explicit QuoTasklistMetadataSheet(QWidget *window);

    // Fills the sheet from the two metadata objects and opens it.
    void showMetadata(const QuoTasklistMetadata &all, const QuoTasklistMetadata &shown);

    QTableWidget *countsTable() const { return m_counts; }
    QTreeWidget *projectsList() const { return m_projects; }
    QTreeWidget *contextsList() const { return m_contexts; }
    QTreeWidget *prioritiesList() const { return m_priorities; }
    // The text of a count cell: row label (e.g. "Tasks") and column 0 (all) or 1 (shown).
    QString countText(const QString &rowLabel, int column) const;

signals:
    void closeRequested();

protected:
    void reject() override;

private:
    QTableWidget *m_counts = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTreeWidget *m_projects = nullptr;
    QTreeWidget *m_contexts = nullptr;
    QTreeWidget *m_priorities = nullptr;
};

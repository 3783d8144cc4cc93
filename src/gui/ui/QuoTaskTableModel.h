// SPDX-License-Identifier: MIT
#pragma once
// Table model over a document's list view: one column ("rawText"), row n is
// arranged object n of the QuoArrayController. The model follows the
// controller's arrangedObjectsChanged(change) row by row: rows that left are
// removed, rows that came are inserted, changed rows are repainted, and only a
// change that says `reset` (a file read, another filter or order) resets it.
//
// Editing a cell (setData with Qt::EditRole) does not touch the task: the text
// is kept as the row's edited text until the view hands it to the document's
// edit protocol (takeEditedText), which replaces the task in the task list.

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QuoArrayController;
struct QuoArrangedChange;
class QuoTask;
using QuoTaskPtr = std::shared_ptr<QuoTask>;

class QuoTaskTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QuoTaskTableModel(QObject *parent = nullptr);

    // Not owned; may be null (an empty table).
    void setArrayController(QuoArrayController *controller);
    QuoArrayController *arrayController() const;

    // The task shown in `row`, or null outside the rows.
    QuoTaskPtr taskAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    // Plain text of the rows of `indexes` (each row once, in row order);
    // null when none of them is a row of the table. The caller owns it.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    // Re-reads the arranged objects: a reset.
    void reload();
    // While `allowed` says so, a change that says `reset` (another search, another order)
    // replaces the rows in place instead of resetting the model: rows are removed or inserted
    // at the end to the new count and every row is announced as changed, between
    // rowsAboutToBeReplaced() and rowsReplaced(). A view keeps the sections, the scroll
    // position and its editors' places through it, instead of building all of them anew for
    // every row of a large list; it must treat the rows as new ones (selection, current row).
    void setRowReplacement(std::function<bool()> allowed) { m_replacementAllowed = std::move(allowed); }
    // Follows one re-arrangement as it says (rows removed, moved, inserted, changed).
    void apply(const QuoArrangedChange &change);
    // While apply() runs (the view does not take the rows' selection back meanwhile).
    bool isApplyingChange() const { return m_applying; }

    // The text an edit gave `row` (setData), taken out; nothing when none was given.
    std::optional<QString> takeEditedText(int row);

signals:
    void rowsAboutToBeReplaced();
    void rowsReplaced();

private:
    void replaceRows(int count);

    std::function<bool()> m_replacementAllowed;
    QPointer<QuoArrayController> m_controller;
    QMetaObject::Connection m_connection;
    int m_rowCount = 0;
    bool m_applying = false;
    int m_editedRow = -1;
    QString m_editedText;
};

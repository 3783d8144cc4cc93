// SPDX-License-Identifier: MIT
#pragma once
// Table model over a document's list view: one column ("rawText"), row n is
// arranged object n of the QuoArrayController. The model follows the
// controller's arrangedObjectsChanged() with a cheap reset (the view uses
// uniform row heights, so no per-row work happens for hidden rows).
//
// Editing a cell (setData with Qt::EditRole) sets the task's raw text, which
// re-parses it; the undo step is made by the document's edit protocol, driven
// by QuoTaskTableView.

#include <QAbstractTableModel>
#include <QPointer>
#include <memory>

class QuoArrayController;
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

    // Re-reads the arranged objects (also called on arrangedObjectsChanged()).
    void reload();

private:
    QPointer<QuoArrayController> m_controller;
    QMetaObject::Connection m_connection;
    int m_rowCount = 0;
};

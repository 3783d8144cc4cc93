// SPDX-License-Identifier: MIT
#include "gui/ui/QuoTaskTableModel.h"

#include "core/document/QuoArrayController.h"
#include "core/listviews/QuoArrangedChange.h"
#include "core/listviews/QuoTaskAccessibleText.h"
#include "core/model/QuoTask.h"

#include <QCoreApplication>
#include <QMimeData>

#include <algorithm>
#include <limits>

// Keeps a row count of its own in step with the controller's arranged objects and announces each
// difference to the attached views. A change signal arrives in apply(), which resets the model,
// swaps the rows in place through replaceRows(), or replays the change run by run. Task text is
// not cached: data() and mimeData() fetch it through taskAt() when asked. Edits go the other way:
// setData() parks one text, which takeEditedText() hands out once, and whatever renumbers the rows
// drops it.
QuoTaskTableModel::QuoTaskTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QuoArrayController *QuoTaskTableModel::arrayController() const
{
    return m_controller;
}

void QuoTaskTableModel::setArrayController(QuoArrayController *controller)
{
    if (controller == m_controller)
        return;
    // Otherwise changes of the former controller would still reach apply() and be counted against
    // the new one's rows.
    disconnect(m_connection);
    m_controller = controller;
    if (controller) {
        m_connection = connect(controller, &QuoArrayController::arrangedObjectsChanged, this,
                               &QuoTaskTableModel::apply);
    }
    reload();
}

void QuoTaskTableModel::reload()
{
    beginResetModel();
    const qsizetype count = m_controller ? m_controller->arrangedObjectCount() : 0;
    // Qt numbers rows with int, so a longer list is cut at the largest int rather than wrapping to
    // a negative count.
    m_rowCount = int(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
    m_editedRow = -1;
    endResetModel();
}

namespace {

// Runs of neighbouring rows, as (first, last) pairs in the order of `rows` (ascending).
QList<std::pair<int, int>> runsOf(const QList<qsizetype> &rows)
{
    QList<std::pair<int, int>> runs;
    for (const qsizetype r : rows) {
        // Rows 2, 3, 4, 7 give (2, 4) and (7, 7).
        if (!runs.isEmpty() && runs.last().second + 1 == r)
            runs.last().second = int(r);
        else
            runs.append({int(r), int(r)});
    }
    return runs;
}

} // namespace

void QuoTaskTableModel::apply(const QuoArrangedChange &change)
{
    const qsizetype count = m_controller ? m_controller->arrangedObjectCount() : 0;
    const qsizetype limit = std::numeric_limits<int>::max();
    if (change.reset && count <= limit && m_replacementAllowed && m_replacementAllowed()) {
        replaceRows(int(count));
        return;
    }
    // The numbers must add up before rows are announced singly: 10 rows, 2 removed and 3 inserted
    // must give 11. Otherwise the views would be told of rows that do not match the list, so a
    // reset is used.
    if (change.reset || count > limit
        || m_rowCount - change.removed.size() + change.inserted.size() != count) {
        reload();
        return;
    }
    m_applying = true;
    // Removed from the back, so that the rows in front keep their numbers.
    const QList<std::pair<int, int>> removed = runsOf(change.removed);
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        beginRemoveRows(QModelIndex(), it->first, it->second);
        // The count changes between begin and end, so rowCount() is still the old one when views
        // hear that rows are about to go.
        m_rowCount -= it->second - it->first + 1;
        endRemoveRows();
    }
    if (change.reordered) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // Inserted numbers are final positions, so runs go in from the front. With 2 rows growing to 4
    // by rows 0 and 3, inserting 0 first makes 3 a valid end position; the other way round, 3
    // would lie past the end.
    for (const auto &[first, last] : runsOf(change.inserted)) {
        beginInsertRows(QModelIndex(), first, last);
        m_rowCount += last - first + 1;
        endInsertRows();
    }
    // Comes last because these row numbers also count in the finished arrangement.
    for (const auto &[first, last] : runsOf(change.changed))
        emit dataChanged(index(first, 0), index(last, 0), {Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole});
    // A change of content alone leaves the numbers as they were, so a parked text still belongs to
    // its row.
    if (!change.removed.isEmpty() || !change.inserted.isEmpty() || change.reordered)
        m_editedRow = -1;
    m_applying = false;
}

void QuoTaskTableModel::replaceRows(int count)
{
    m_applying = true;
    // Sent with m_applying already set, so that the view clearing its selection here does not
    // clear the controller's.
    emit rowsAboutToBeReplaced();
    // Going from 10 rows to 4 removes rows 4 to 9; going from 4 to 10 inserts rows 4 to 9.
    if (count < m_rowCount) {
        beginRemoveRows(QModelIndex(), count, m_rowCount - 1);
        m_rowCount = count;
        endRemoveRows();
    } else if (count > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    }
    // The empty role list means that any role may have changed.
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, 0), {});
    m_editedRow = -1;
    m_applying = false;
    emit rowsReplaced();
}

std::optional<QString> QuoTaskTableModel::takeEditedText(int row)
{
    // The test for negative rows matters because -1 in m_editedRow means no parked text, and would
    // otherwise match.
    if (row < 0 || row != m_editedRow)
        return std::nullopt;
    m_editedRow = -1;
    return std::exchange(m_editedText, QString());
}

QuoTaskPtr QuoTaskTableModel::taskAt(int row) const
{
    if (!m_controller || row < 0 || row >= m_rowCount)
        return nullptr;
    return m_controller->arrangedObjectAt(row);
}

int QuoTaskTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QuoTaskTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant QuoTaskTableModel::data(const QModelIndex &index, int role) const
{
    if (index.column() != 0)
        return {};
    if (role == Qt::AccessibleTextRole) {
        const QuoTaskPtr task = taskAt(index.row());
        return task ? QVariant(QuoTaskAccessibleText::text(*task)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QuoTaskPtr task = taskAt(index.row());
    return task ? QVariant(task->rawText()) : QVariant();
}

bool QuoTaskTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != 0)
        return false;
    const QuoTaskPtr task = taskAt(index.row());
    if (!task)
        return false;
    // The task itself stays as it is: the document replaces it with one with this text.
    m_editedRow = index.row();
    m_editedText = value.toString();
    return true;
}

Qt::ItemFlags QuoTaskTableModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the area outside the rows, so drops are possible there and on
    // an empty table.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemIsDropEnabled;
}

QVariant QuoTaskTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QCoreApplication::translate("QuoTaskTableModel", "Task");
    return {};
}

QStringList QuoTaskTableModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *QuoTaskTableModel::mimeData(const QModelIndexList &indexes) const
{
    // The view hands over the selected indexes in selection order, possibly
    // one per column; the text follows the rows as shown, like Copy.
    QList<int> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.model() == this && taskAt(index.row()))
            rows.append(index.row());
    }
    if (rows.isEmpty())
        return nullptr;
    // Sorting must come first, as unique() drops only neighbouring duplicates: 5, 2, 5 becomes 2,
    // 5, 5 and then 2, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList lines;
    lines.reserve(rows.size());
    for (int row : std::as_const(rows))
        lines.append(taskAt(row)->rawText());
    auto *mime = new QMimeData;
    mime->setText(lines.join(QLatin1Char('\n')));
    return mime;
}

Qt::DropActions QuoTaskTableModel::supportedDragActions() const
{
    // A move would let the receiver's answer remove tasks from the list.
    return Qt::CopyAction;
}

Qt::DropActions QuoTaskTableModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

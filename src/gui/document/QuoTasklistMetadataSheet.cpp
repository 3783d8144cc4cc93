// SPDX-License-Identifier: MIT
#include "gui/document/QuoTasklistMetadataSheet.h"

#include "core/listviews/QuoTasklistMetadata.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Fills a window-modal dialog with counts for all tasks next to those for the shown tasks: a table
// of totals above three tabbed lists. The constructor builds the widgets empty, with makeList()
// setting up the lists; showMetadata() then fills everything and opens the dialog, or updates it
// in place if it is already visible. Closing goes the other way: reject() only emits
// closeRequested(), and the dialog stays up until its owner hides it.
QTreeWidget *makeList(const QString &name, const QString &title, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(3);
    // A free function has no tr(), so the class name is given as the context to keep these headers
    // with the dialog's other translations.
    list->setHeaderLabels({title, QCoreApplication::translate("QuoTasklistMetadataSheet", "All"),
                          QCoreApplication::translate("QuoTasklistMetadataSheet", "Shown")});
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setUniformRowHeights(true);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // A tree view stretches its last column by default, which would compete with the name column
    // for the spare width.
    list->header()->setStretchLastSection(false);
    return list;
}

void fillList(QTreeWidget *list, const QStringList &names, const QHash<QString, qint64> &allCounts,
              const QHash<QString, qint64> &shownCounts)
{
    // The dialog can be filled repeatedly, and without this the rows of earlier calls would pile
    // up.
    list->clear();
    for (const QString &name : names) {
        auto *item = new QTreeWidgetItem(list);
        item->setText(0, name);
        // value() gives 0 for a name missing from the hash. A project used by three tasks, none of
        // them shown, therefore reads 3 and 0.
        item->setText(1, QString::number(allCounts.value(name)));
        item->setText(2, QString::number(shownCounts.value(name)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace

QuoTasklistMetadataSheet::QuoTasklistMetadataSheet(QWidget *window) : QDialog(window)
{
    setObjectName(QStringLiteral("tasklistMetadataSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Task List Info"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);

    m_counts = new QTableWidget(this);
    m_counts->setObjectName(QStringLiteral("metadataCounts"));
    m_counts->setColumnCount(2);
    m_counts->setHorizontalHeaderLabels({tr("All Tasks"), tr("Shown Tasks")});
    m_counts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counts->setSelectionMode(QAbstractItemView::NoSelection);
    // With no focus, selection or editing, the table is display only, and Tab goes past it to the
    // lists and the button.
    m_counts->setFocusPolicy(Qt::NoFocus);
    m_counts->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_counts->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_counts->setAlternatingRowColors(true);
    layout->addWidget(m_counts);

    m_tabs = new QTabWidget(this);
    m_projects = makeList(QStringLiteral("metadataProjects"), tr("Project"), m_tabs);
    m_contexts = makeList(QStringLiteral("metadataContexts"), tr("Context"), m_tabs);
    m_priorities = makeList(QStringLiteral("metadataPriorities"), tr("Priority"), m_tabs);
    m_tabs->addTab(m_projects, tr("Projects"));
    m_tabs->addTab(m_contexts, tr("Contexts"));
    m_tabs->addTab(m_priorities, tr("Priorities"));
    // The tabs get the stretch factor because showMetadata() fixes the height of the counts table;
    // a taller dialog lengthens the lists.
    layout->addWidget(m_tabs, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    // The Close button arrives as rejected(), so it takes the same path through the overridden
    // reject() as the Escape key.
    connect(buttons, &QDialogButtonBox::rejected, this, &QuoTasklistMetadataSheet::reject);
    layout->addWidget(buttons);

    resize(460, 600);
}

void QuoTasklistMetadataSheet::showMetadata(const QuoTasklistMetadata &all, const QuoTasklistMetadata &shown)
{
    using Getter = qint64 (QuoTasklistMetadata::*)() const;
    // Each row pairs a label with the getter that is called on both metadata objects, so a new row
    // needs only a new entry. The labels also serve as the keys that countText() searches for.
    const std::pair<QString, Getter> rows[] = {
        {tr("Tasks"), &QuoTasklistMetadata::allTaskCount},
        {tr("Completed"), &QuoTasklistMetadata::completedTaskCount},
        {tr("Incomplete"), &QuoTasklistMetadata::incompleteTaskCount},
        {tr("Due Today"), &QuoTasklistMetadata::dueTodayTaskCount},
        {tr("Overdue"), &QuoTasklistMetadata::overdueTaskCount},
        {tr("Not Due"), &QuoTasklistMetadata::notDueTaskCount},
        {tr("No Due Date"), &QuoTasklistMetadata::noDueDateTaskCount},
        {tr("Hidden"), &QuoTasklistMetadata::hiddenCount},
        {tr("Projects"), &QuoTasklistMetadata::projectsCount},
        {tr("Contexts"), &QuoTasklistMetadata::contextsCount},
        {tr("Priorities"), &QuoTasklistMetadata::prioritiesCount},
    };
    m_counts->setRowCount(int(std::size(rows)));
    for (int row = 0; row < int(std::size(rows)); ++row) {
        m_counts->setVerticalHeaderItem(row, new QTableWidgetItem(rows[row].first));
        // The order must match the column headers: all tasks first, shown tasks second.
        const qint64 values[] = {(all.*rows[row].second)(), (shown.*rows[row].second)()};
        for (int column = 0; column < 2; ++column) {
            auto *item = new QTableWidgetItem(QString::number(values[column]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns its items and deletes the one it replaces, so filling it again does
            // not leak.
            m_counts->setItem(row, column, item);
        }
    }
    // The counts table is exactly as tall as its rows; the lists take the rest.
    m_counts->resizeRowsToContents();
    // The height is the header's size hint, the frame at top and bottom, and each row. With a 24
    // px header, a 1 px frame and eleven rows of 22 px that makes 24 + 2 + 242 = 268 px. The rows
    // must have been resized first, or the sum would use old heights.
    int height = m_counts->horizontalHeader()->sizeHint().height() + 2 * m_counts->frameWidth();
    for (int row = 0; row < m_counts->rowCount(); ++row)
        height += m_counts->rowHeight(row);
    m_counts->setFixedHeight(height);
    // The names come from the full list for both columns, so an entry whose tasks are all hidden
    // still has a row. The two lists below work the same way.
    fillList(m_projects, all.projectsArray(), all.projectTaskCounts(), shown.projectTaskCounts());
    fillList(m_contexts, all.contextsArray(), all.contextTaskCounts(), shown.contextTaskCounts());
    fillList(m_priorities, all.prioritiesArray(), all.priorityTaskCounts(), shown.priorityTaskCounts());
    // A visible dialog has already received the new numbers above and needs no second open().
    if (!isVisible())
        open();
}

QString QuoTasklistMetadataSheet::countText(const QString &rowLabel, int column) const
{
    for (int row = 0; row < m_counts->rowCount(); ++row) {
        // Labels are compared in their translated form, so the caller must pass the text as
        // displayed. An unknown label, a column outside 0 and 1, or a table not yet filled gives
        // an empty string.
        if (m_counts->verticalHeaderItem(row) && m_counts->verticalHeaderItem(row)->text() == rowLabel)
            return m_counts->item(row, column) ? m_counts->item(row, column)->text() : QString();
    }
    return QString();
}

void QuoTasklistMetadataSheet::reject()
{
    // QDialog::reject() is deliberately not called, so the dialog does not hide itself. Escape,
    // the Close button and the title bar's close button all end here, and the receiver of the
    // signal decides what happens.
    emit closeRequested();
}

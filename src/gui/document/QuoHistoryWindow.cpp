// SPDX-License-Identifier: MIT
#include "gui/document/QuoHistoryWindow.h"

#include "core/settings/QuoSettings.h"
#include "core/document/QuoDocument.h"
#include "core/history/QuoHistory.h"
#include "core/history/QuoLineDiff.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Lists the kept versions of a document, newest first, and shows the selected one as coloured
// lines against the list as it is now. The tree's current row is the only record of the selection:
// kNumberRole stores the version number on the row, and selectedNumber() reads it back. reload()
// rebuilds the rows and ends in showSelected(), which computes the difference and decides whether
// restoring is possible. Saves and file reloads trigger reload(), while a changed task list only
// needs showSelected(). The document is held through a QPointer, so the methods check it before
// they ask for its history.
constexpr int kNumberRole = Qt::UserRole + 1;
// A difference larger than this is cut, with a line saying how much is not shown.
constexpr qsizetype kShownRows = 5000;

// A tint of the window's base colour toward `hue`, light or dark as the palette is.
QColor tint(const QPalette &palette, const QColor &hue)
{
    // The base colour keeps 1 - share of each channel and the hue supplies the rest, with a larger
    // share on dark palettes. On a white base the share is 0.22, so the hue (0, 170, 0) gives
    // about (199, 236, 199).
    const QColor base = palette.color(QPalette::Base);
    const double share = base.lightnessF() < 0.5 ? 0.35 : 0.22;
    return QColor::fromRgbF(float(base.redF() * (1 - share) + hue.redF() * share),
                            float(base.greenF() * (1 - share) + hue.greenF() * share),
                            float(base.blueF() * (1 - share) + hue.blueF() * share));
}

} // namespace

QuoHistoryWindow::QuoHistoryWindow(QuoDocument *document, QWidget *parent)
    : QWidget(parent, Qt::Window), m_document(document)
{
    setObjectName(QStringLiteral("historyWindow"));
    // Closing destroys the window, and its signal connections to the document end with it, so a
    // pointer kept elsewhere must not outlive the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("History of %1").arg(QFileInfo(document->filePath()).fileName()));

    m_versions = new QTreeWidget;
    m_versions->setObjectName(QStringLiteral("historyVersions"));
    m_versions->setHeaderLabels({tr("Time"), tr("Written by"), tr("Lines")});
    m_versions->setRootIsDecorated(false);
    m_versions->setUniformRowHeights(true);
    m_versions->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_summary = new QLabel;
    m_summary->setWordWrap(true);
    m_diff = new QTextEdit;
    m_diff->setObjectName(QStringLiteral("historyDiff"));
    m_diff->setReadOnly(true);
    m_diff->setLineWrapMode(QTextEdit::NoWrap);
    // The person's task-list font, so the lines look as they do in the list.
    QFont font = m_diff->font();
    // Family and size apply independently: an empty family or a size of 0 or less leaves that part
    // of the text field's own font in place.
    if (const std::optional<QuoUserFont> user = document->settings().userFont()) {
        if (!user->family.isEmpty())
            font.setFamily(user->family);
        if (user->pointSize > 0)
            font.setPointSizeF(user->pointSize);
    }
    m_diff->setFont(font);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_summary);
    rightLayout->addWidget(m_diff, 1);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_versions);
    splitter->addWidget(right);
    // Only the right pane has a stretch factor, so extra window width goes to the difference and
    // the version list keeps its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({400, 580});

    auto *buttons = new QDialogButtonBox;
    // ActionRole gives the button no accept or reject meaning, so the window stays open after a
    // restore and can show the new state.
    m_restore = buttons->addButton(tr("Restore This Version"), QDialogButtonBox::ActionRole);
    m_restore->setObjectName(QStringLiteral("historyRestore"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_restore, &QPushButton::clicked, this, &QuoHistoryWindow::restoreSelected);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    resize(980, 560);

    connect(m_versions, &QTreeWidget::currentItemChanged, this, &QuoHistoryWindow::showSelected);
    connect(document, &QuoDocument::saved, this, &QuoHistoryWindow::reload);
    connect(document, &QuoDocument::fileReloaded, this, &QuoHistoryWindow::reload);
    // A task edit changes only the current side of the comparison, so the rows stay and just the
    // difference is computed again.
    connect(document, &QuoDocument::taskListChanged, this, &QuoHistoryWindow::showSelected);
    reload();
}

qint64 QuoHistoryWindow::selectedNumber() const
{
    // 0 stands for "no row selected", which is why showSelected() and restoreSelected() treat it
    // as nothing to work on.
    const QTreeWidgetItem *item = m_versions->currentItem();
    return item ? item->data(0, kNumberRole).toLongLong() : 0;
}

void QuoHistoryWindow::reload()
{
    // The number must be read before clear(), which destroys the rows that hold it.
    const qint64 selected = selectedNumber();
    QuoHistoryStore *store = m_document ? m_document->history() : nullptr;
    const QList<QuoHistoryVersion> versions = store ? store->versions() : QList<QuoHistoryVersion>();
    // Without the block, clearing the tree and setting the current row would each run
    // showSelected() on a half-built list. It is called once at the end instead.
    const QSignalBlocker block(m_versions);
    m_versions->clear();
    QTreeWidgetItem *current = nullptr;
    // Newest first. At first the version before the newest is selected: the newest is usually
    // the list itself, with nothing to show.
    for (qsizetype i = versions.size() - 1; i >= 0; --i) {
        const QuoHistoryVersion &v = versions[i];
        auto *item = new QTreeWidgetItem(m_versions, {QLocale().toString(v.time.toLocalTime(), QLocale::ShortFormat),
                                                      QuoHistory::sourceText(v.source), QuoHistory::changesText(v)});
        item->setData(0, kNumberRole, v.number);
        item->setToolTip(0, tr("Version %1, %2 bytes").arg(v.number).arg(v.size));
        // A previous selection is found again by its number. Without one, the newest row is taken
        // first and then replaced by the one before it: with three versions, i = 2 is taken, i = 1
        // replaces it and i = 0 changes nothing. A single version stays selected.
        if (v.number == selected || (selected == 0 && (!current || i == versions.size() - 2)))
            current = item;
    }
    // Reached when the selected version is no longer in the list, where the newest row takes over,
    // or when the list is empty, where topLevelItem(0) is null and nothing gets selected.
    if (!current)
        current = m_versions->topLevelItem(0);
    if (current)
        m_versions->setCurrentItem(current);
    showSelected();
}

void QuoHistoryWindow::showSelected()
{
    m_diff->clear();
    const qint64 number = selectedNumber();
    QuoHistoryStore *store = m_document ? m_document->history() : nullptr;
    // Switched off first, so that each early return below leaves nothing to restore.
    m_restore->setEnabled(false);
    // The store is null when the document is gone or has no history; a store with number 0 means
    // that the list has no rows.
    if (!store || number == 0) {
        m_summary->setText(store ? tr("No versions are kept yet.")
                                 : tr("No versions are kept for a list that was never saved."));
        return;
    }
    const std::optional<QByteArray> version = store->bytesOf(number);
    if (!version) {
        m_summary->setText(tr("This version cannot be read from the history."));
        return;
    }
    const QByteArray current = m_document->dataOfType();
    // The current list is the old side and the version the new one, so "added" rows are those a
    // restore would bring in and "removed" rows those it would take away.
    const QList<QuoLineDiff::Row> rows = QuoLineDiff::rows(current, *version);
    if (rows.isEmpty()) {
        m_summary->setText(tr("This version holds the same tasks as the list now."));
        // The row comparison can come out empty although the bytes differ, and restoring still has
        // an effect then. Only identical bytes leave the button off.
        m_restore->setEnabled(current != *version);
        return;
    }
    m_restore->setEnabled(true);
    qsizetype added = 0;
    qsizetype removed = 0;
    for (const QuoLineDiff::Row &r : rows) {
        // Each comparison adds 0 or 1. The totals cover all rows, including those past kShownRows
        // that are not drawn.
        added += r.kind == QuoLineDiff::Row::Kind::Added;
        removed += r.kind == QuoLineDiff::Row::Kind::Removed;
    }
    m_summary->setText(tr("Restoring this version adds the %1 green lines and removes the %2 red ones.")
                           .arg(added)
                           .arg(removed));

    const QPalette palette = m_diff->palette();
    QTextBlockFormat addedFormat;
    addedFormat.setBackground(tint(palette, QColor(0, 170, 0)));
    QTextBlockFormat removedFormat;
    removedFormat.setBackground(tint(palette, QColor(220, 0, 0)));
    QTextBlockFormat plainFormat;
    QTextCharFormat gapFormat;
    gapFormat.setForeground(palette.color(QPalette::PlaceholderText));
    QTextCursor cursor(m_diff->document());
    // Grouping the insertions lets the text layout catch up once at the end, not after each of up
    // to 5000 rows.
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < rows.size() && i < kShownRows; ++i) {
        const QuoLineDiff::Row &r = rows[i];
        // An empty document already has one block, which the first row uses; inserting one for it
        // too would leave a blank line at the top.
        if (i > 0)
            cursor.insertBlock();
        switch (r.kind) {
        case QuoLineDiff::Row::Kind::Added:
            cursor.setBlockFormat(addedFormat);
            cursor.insertText(QStringLiteral("+ ") + r.text, QTextCharFormat());
            break;
        case QuoLineDiff::Row::Kind::Removed:
            cursor.setBlockFormat(removedFormat);
            cursor.insertText(QStringLiteral("\u2212 ") + r.text, QTextCharFormat());
            break;
        case QuoLineDiff::Row::Kind::Same:
            // A new block inherits the format of the one before it, so plain rows must reset the
            // background or they would continue the green or red above them.
            cursor.setBlockFormat(plainFormat);
            cursor.insertText(QStringLiteral("  ") + r.text, QTextCharFormat());
            break;
        case QuoLineDiff::Row::Kind::Gap:
            cursor.setBlockFormat(plainFormat);
            cursor.insertText(QStringLiteral("  \u22ef"), gapFormat);
            break;
        }
    }
    // With 5200 rows, 5000 are drawn and this line reports 200 more. Its block gets the plain
    // format because the last drawn row may be coloured.
    if (rows.size() > kShownRows) {
        cursor.insertBlock(plainFormat);
        cursor.insertText(tr("… %n more lines not shown", nullptr, int(rows.size() - kShownRows)), gapFormat);
    }
    cursor.endEditBlock();
    // Inserting the text pushes the field's own cursor along, so it is moved back to show the
    // difference from its first line.
    m_diff->moveCursor(QTextCursor::Start);
}

void QuoHistoryWindow::restoreSelected()
{
    QuoHistoryStore *store = m_document ? m_document->history() : nullptr;
    const qint64 number = selectedNumber();
    if (!store || number == 0)
        return;
    // The bytes are read again by number, and a version that cannot be read leaves the document
    // untouched. The reload below runs in both cases, so the window shows what the store holds
    // now.
    if (const std::optional<QByteArray> version = store->bytesOf(number))
        m_document->restoreVersion(*version);
    reload();
}

// SPDX-License-Identifier: MIT
#pragma once
// Paints one task row: the task's display text (QuoTask::displayText) with its
// runs mapped onto the table's font (bold priority, strike-through, colours; links
// underlined in the palette's link colour),
// on the palette's selection highlight for selected rows. Switches and colours
// are read from QuoUserDefaults at every paint, so a changed setting shows at
// the next redraw. Editing uses a QLineEdit with a QuoFieldEditor attached.

#include "core/model/QuoDisplayText.h"

#include <QFont>
#include <QList>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QUrl>

#include <functional>

class QuoTask;
struct QuoCompletionLists;
class QuoSettings;

class QuoTaskCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuoTaskCellDelegate(QObject *parent = nullptr);

    // Horizontal space in pixels left of and right of the text in a cell.
    static constexpr int horizontalPadding = 6;

    // The nine colours for the display text, read from `settings` now
    // (QuoTaskCellColors), with built-in colours that read on `palette`'s
    // base colour (the application's palette when none is given).
    static QuoDisplayColors displayColorsFromSettings(const QuoSettings &settings);
    static QuoDisplayColors displayColorsFromSettings(const QuoSettings &settings, const QPalette &palette);

    // The text formats for the runs of a display text in `font`; runs without a
    // colour keep the painter's pen colour (no foreground in the format).
    static QList<QTextLayout::FormatRange> formatsForRuns(const QuoDisplayText &text,
                                                          const QFont &font);

    // Width in pixels of the task's text as drawn in `font`, with padding
    // (QuoTextWidthMeter measures the text).
    static int textWidth(const QuoTask &task, const QFont &font);
    // A text width with the cell's padding added, in whole pixels.
    static int paddedWidth(qreal textWidth);

    // Paints `task` into `rect` (row background included), as paint() does, in the colours
    // `settings` choose (the built-in ones, without highlighting, when there are none).
    static void paintTask(QPainter *painter, const QStyleOptionViewItem &option,
                          const QuoTask &task, const QuoSettings *settings);

    // The settings the rows are painted with (the table view passes its document's); they
    // must outlive the delegate or be replaced first.
    void setSettings(const QuoSettings *settings) { m_settings = settings; }

    // The address drawn at `position` (in the coordinates of option.rect) when `task` is painted
    // into option.rect, or an invalid URL where no link is drawn.
    static QUrl linkAt(const QStyleOptionViewItem &option, const QuoTask &task, const QPoint &position);

    // The display text shaped in `font`, ready to draw (kept for the texts
    // painted recently; valid until the next call).
    static const QTextLayout &laidOutText(const QuoDisplayText &display, const QFont &font);

    void setCompletionListsProvider(std::function<QuoCompletionLists()> provider);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    // Escape closes an open completion list, else cancels the edit (the row
    // keeps its text); the edit stays open while the completion list has the
    // keyboard.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    std::function<QuoCompletionLists()> m_completionListsProvider;
    const QuoSettings *m_settings = nullptr;
};

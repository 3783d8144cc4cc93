// SPDX-License-Identifier: MIT
#include "gui/ui/QuoTaskCellDelegate.h"

#include "core/settings/QuoSettings.h"
#include "core/listviews/QuoTaskCellColors.h"
#include "core/model/QuoTask.h"
#include "core/model/QuoTaskLinks.h"
#include "gui/ui/QuoFieldEditor.h"
#include "gui/ui/QuoTaskTableModel.h"
#include "gui/ui/QuoTextWidthMeter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextCharFormat>

#include <cmath>
#include <memory>

namespace {

QColor toQColor(const QuoColor &c)
{
    return QColor(c.red, c.green, c.blue, c.alpha);
}

const QuoTaskTableModel *taskModelOf(const QModelIndex &index)
{
    return qobject_cast<const QuoTaskTableModel *>(index.model());
}

} // namespace

namespace {

// Shaping a line is most of the cost of painting it; the shaped layouts of the
// recently painted display texts are kept. An entry is used only for the very
// same text, runs and font, so colours read from the settings at this paint
// still decide what is drawn.
struct LayoutEntry {
    QList<QuoTextRun> runs;
    QFont font;
    std::shared_ptr<QTextLayout> layout;
};

constexpr qsizetype kLayoutCacheLimit = 2048;

} // namespace

const QTextLayout &QuoTaskCellDelegate::laidOutText(const QuoDisplayText &display, const QFont &font)
{
    static QHash<QString, LayoutEntry> cache;
    auto found = cache.find(display.text);
    if (found != cache.end() && found->runs == display.runs && found->font == font)
        return *found->layout;
    if (found == cache.end() && cache.size() >= kLayoutCacheLimit)
        cache.clear();

    // The cache outlives every document, so it keeps characters of its own: a task's text may
    // share one allocation with every other line of the file it was read from, and a cached
    // text would keep all of them after the document is gone.
    const QString text(display.text.constData(), display.text.size());
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(textOption);
    layout->setFormats(formatsForRuns(display, font));
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout->endLayout();

    LayoutEntry &entry = cache[text];
    entry.runs = display.runs;
    entry.font = font;
    entry.layout = std::move(layout);
    return *entry.layout;
}

QuoTaskCellDelegate::QuoTaskCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QuoDisplayColors QuoTaskCellDelegate::displayColorsFromSettings(const QuoSettings &settings)
{
    return displayColorsFromSettings(settings, QApplication::palette());
}

namespace {

QuoCellPalette cellPaletteOf(const QPalette &palette)
{
    auto fromQColor = [](const QColor &c) {
        return QuoColor{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()), 255};
    };
    return {fromQColor(palette.color(QPalette::Window)), fromQColor(palette.color(QPalette::Base))};
}

} // namespace

QuoDisplayColors QuoTaskCellDelegate::displayColorsFromSettings(const QuoSettings &settings, const QPalette &palette)
{
    return QuoTaskCellColors::displayColors(settings, cellPaletteOf(palette));
}

QList<QTextLayout::FormatRange> QuoTaskCellDelegate::formatsForRuns(const QuoDisplayText &text,
                                                                    const QFont &font)
{
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(text.runs.size());
    for (const QuoTextRun &run : text.runs) {
        if (!run.bold && !run.strikethrough && !run.color && !run.link)
            continue;
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        if (run.bold) {
            QFont bold = font;
            bold.setBold(true);
            range.format.setFont(bold);
        }
        if (run.strikethrough)
            range.format.setFontStrikeOut(true);
        if (run.color)
            range.format.setForeground(toQColor(*run.color));
        if (run.link)
            range.format.setFontUnderline(true);
        formats.append(range);
    }
    return formats;
}

int QuoTaskCellDelegate::textWidth(const QuoTask &task, const QFont &font)
{
    QuoTextWidthMeter meter(font);
    return paddedWidth(meter.width(task));
}

int QuoTaskCellDelegate::paddedWidth(qreal textWidth)
{
    return int(std::ceil(textWidth)) + 2 * horizontalPadding + 1;
}

void QuoTaskCellDelegate::paintTask(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QuoTask &task, const QuoSettings *settings)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (option.state & QStyle::State_Active)                             ? QPalette::Active
                                                                             : QPalette::Inactive;
    // The whole row carries the selection, whatever the style does for cells.
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    else if (option.features & QStyleOptionViewItem::Alternate)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::AlternateBase));
    if (task.isBlank())
        return;

    const bool highlight = settings && settings->boolForKey(QStringLiteral("useHighlightColorsInTaskList"));
    QuoDisplayText display = task.displayText(
        selected, highlight,
        settings ? displayColorsFromSettings(*settings, option.palette)
                 : QuoTaskCellColors::builtInColors(cellPaletteOf(option.palette)));
    // On the selection every run takes the selection's text colour (a completed
    // task keeps its strike-through), so no grey or red sits on the highlight.
    // Links take the palette's link colour (a person's dark palette included).
    const QColor link = option.palette.color(group, QPalette::Link);
    const QuoColor linkColor{std::uint8_t(link.red()), std::uint8_t(link.green()), std::uint8_t(link.blue()), 255};
    for (QuoTextRun &run : display.runs) {
        if (selected)
            run.color.reset();
        else if (run.link && !task.isCompleted())
            run.color = linkColor;
    }

    const QTextLayout &layout = laidOutText(display, option.font);
    const QTextLine line = layout.lineCount() > 0 ? layout.lineAt(0) : QTextLine();

    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const qreal textHeight = line.isValid() ? line.height() : 0;
    const QPointF origin(option.rect.left() + horizontalPadding,
                         option.rect.top() + (option.rect.height() - textHeight) / 2.0);
    layout.draw(painter, origin);
    painter->restore();
}

QUrl QuoTaskCellDelegate::linkAt(const QStyleOptionViewItem &option, const QuoTask &task, const QPoint &position)
{
    if (task.isBlank())
        return {};
    // Colours do not move glyphs; bold and the text do, and they are the same as painted.
    const QuoDisplayText display = task.displayText(false, false, QuoDisplayColors{});
    const QList<QuoTaskLink> links = QuoTaskLinks::find(display.text);
    if (links.isEmpty())
        return {};
    const QTextLayout &layout = laidOutText(display, option.font);
    if (layout.lineCount() == 0)
        return {};
    const QTextLine line = layout.lineAt(0);
    const qreal x = position.x() - (option.rect.left() + horizontalPadding);
    const qreal top = option.rect.top() + (option.rect.height() - line.height()) / 2.0;
    if (x < 0 || x >= line.naturalTextWidth() || position.y() < top || position.y() >= top + line.height())
        return {};
    const QuoTaskLink *link = QuoTaskLinks::linkAt(links, line.xToCursor(x, QTextLine::CursorOnCharacter));
    return link ? QuoTaskLinks::url(display.text, *link) : QUrl();
}

void QuoTaskCellDelegate::setCompletionListsProvider(std::function<QuoCompletionLists()> provider)
{
    m_completionListsProvider = std::move(provider);
}

void QuoTaskCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QuoTaskTableModel *model = taskModelOf(index);
    const QuoTaskPtr task = model ? model->taskAt(index.row()) : nullptr;
    if (!task) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row is drawn from the task alone: the model's roles hold no font, colour or icon
    // (so the style option the view made needs nothing from initStyleOption, which would ask
    // the model for each role of every painted row).
    paintTask(painter, option, *task, m_settings);
}

QSize QuoTaskCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QuoTaskTableModel *model = taskModelOf(index);
    const QuoTaskPtr task = model ? model->taskAt(index.row()) : nullptr;
    if (!task)
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(textWidth(*task, option.font), QFontMetrics(option.font).height());
}

QWidget *QuoTaskCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    Q_UNUSED(index);
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("taskCellEditor"));
    editor->setFrame(false);
    editor->setFont(option.font);
    // A thin border in the selection colour shows which line is being edited;
    // the text stays where the row drew it.
    editor->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid palette(highlight); padding: 0px %1px; }")
                              .arg(horizontalPadding - 2));
    (new QuoFieldEditor(editor, m_completionListsProvider))->setSettings(m_settings);
    return editor;
}

void QuoTaskCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    if (lineEdit->text() == text)
        return;
    lineEdit->setText(text);
    lineEdit->selectAll();
}

void QuoTaskCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, lineEdit->text(), Qt::EditRole);
}

void QuoTaskCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    Q_UNUSED(index);
    editor->setGeometry(option.rect);
}

bool QuoTaskCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(object)) {
        const QuoFieldEditor *fieldEditor = QuoFieldEditor::of(lineEdit);
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // With the completion list open, Escape only closes the list (the field
            // editor's rule); otherwise it cancels the edit and the row shows its text
            // from before, as in every item view.
            if (fieldEditor && fieldEditor->isCompletionListVisible())
                return false;
            emit closeEditor(lineEdit, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        if (event->type() == QEvent::FocusOut && fieldEditor
            && fieldEditor->isCompletionListVisible())
            return false;   // the completion list took the keyboard; the edit goes on
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

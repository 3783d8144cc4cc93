// SPDX-License-Identifier: MIT
#include "gui/ui/QuoTaskTableView.h"

#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/listviews/QuoCompletion.h"
#include "core/model/QuoTask.h"
#include "core/parallel/QuoParallel.h"
#include "gui/ui/QuoFieldEditor.h"
#include "gui/ui/QuoTaskCellDelegate.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// The character the dispatch looks at: Tab, Return, Enter, Backspace and Delete
// by their codes, letters by case (Shift makes capitals), other keys by their
// text; 0 for keys without a character (arrows, function keys).
char16_t dispatchCharacter(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: return 13;
    case Qt::Key_Enter: return 3;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 127;
    default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char16_t((modifiers & Qt::ShiftModifier) ? key : key - Qt::Key_A + 'a');
    if (key >= 0x20 && key < 0x7f)
        return char16_t(key);
    if (!text.isEmpty() && text.at(0).isPrint())
        return text.at(0).unicode();
    return 0;
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

std::optional<QuoTableCommand> commandForCharacter(char16_t ch)
{
    switch (ch) {
    case u'n': return QuoTableCommand::NewTask;
    case u'x': return QuoTableCommand::ToggleCompletion;
    case u'd': return QuoTableCommand::SetDueDate;
    case u'f': return QuoTableCommand::Find;
    case u'p': return QuoTableCommand::Postpone;
    case u'r': return QuoTableCommand::Replace;
    case u'c': return QuoTableCommand::CopyToNewTask;
    case u's': return QuoTableCommand::SetPriority;
    case u'a': return QuoTableCommand::Append;
    case u'i': return QuoTableCommand::Prepend;
    case u't': return QuoTableCommand::SetThresholdDate;
    case u'.': return QuoTableCommand::Reload;
    default: break;
    }
    if (ch >= u'0' && ch <= u'9')
        return QuoTableCommand(int(QuoTableCommand::Preset0) + (ch - u'0'));
    return std::nullopt;
}

} // namespace

QuoTaskTableView::QuoTaskTableView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("taskTableView"));
    m_model = new QuoTaskTableModel(this);
    m_delegate = new QuoTaskCellDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);

    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Uniform row heights, placed by the view itself (visualRect, indexAt, scrollTo, the paint):
    // the vertical header would keep a section for every row and go through all of them
    // whenever rows come or go, milliseconds on every keystroke of a search in a large list.
    // It is left without rows.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setModel(nullptr);
    // Without headers there is no corner between them (QTableView sizes its button to nothing
    // when it lays out the headers, which this view does not).
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->inherits("QTableCornerButton"))
            child->hide();
    }
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows drag out as text (a copy); dropped text is handled by the drop
    // events below rather than by the model.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &QuoTaskTableView::modelAboutToReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &QuoTaskTableView::modelWasReset);
    // Rows that came, left or changed may change the widest text.
    // Each row keeps its measured width while it stays; rows that come or change are measured.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                rowsChangedByModel(RowChange::Changed, topLeft.row(), bottomRight.row());
            });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsChangedByModel(RowChange::Inserted, first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsChangedByModel(RowChange::Removed, first, last); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { keepWidthsOfSameTasks(); });
    // Another search or order shows other rows: they replace the ones shown, in place, unless
    // an edit is open (whose editor a reset closes and opens again on its task).
    m_model->setRowReplacement([this] {
        return state() != EditingState && !isEditingTask() && !m_interruptedEdit && !indexWidget(m_model->index(0, 0));
    });
    connect(m_model, &QuoTaskTableModel::rowsAboutToBeReplaced, this, [this] {
        // As after a reset: no row selected or current until the controller's selection is
        // applied to the new rows.
        selectionModel()->clear();
    });
    connect(m_model, &QuoTaskTableModel::rowsReplaced, this, &QuoTaskTableView::modelWasReset);
    // Another number of rows: the scroll bars follow at the next layout of the items (at once
    // when a row is scrolled to meanwhile).
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, [this] { scheduleDelayedItemsLayout(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { scheduleDelayedItemsLayout(); });
    setTaskFont(font(), false);
}

QuoTaskTableView::~QuoTaskTableView() = default;

void QuoTaskTableView::setArrayController(QuoArrayController *controller)
{
    if (QuoArrayController *old = m_model->arrayController())
        disconnect(old, nullptr, this, nullptr);
    // Another list: none of the tasks measured is known to be alive any more.
    invalidateContentWidth();
    m_lastSlotFit.valid = false;
    // The widths by slot stay good for as long as their list lives (a slot's revision is never
    // given twice in one list); another list forgets them.
    if (controller)
        m_slotWidths.setList(controller->taskList());
    m_model->setArrayController(controller);
    if (controller) {
        connect(controller, &QuoArrayController::selectionChanged, this,
                &QuoTaskTableView::applyControllerSelection);
        // After the model has followed the change (it connected first): the column fits the
        // rows as they are now.
        connect(controller, &QuoArrayController::arrangedObjectsChanged, this, [this] {
            if (!isEditingTask())
                setTableWidthToWidthOfContents();
            // The scroll bars follow now rather than at the next turn of the event loop, so
            // that the rows and the scroll bars are painted in one frame.
            executeDelayedItemsLayout();
        });
        // The rows of a large list were shown in file order while it was arranged: the task
        // selected meanwhile is now elsewhere, and is brought to the middle of the view (at an
        // edge, the scroll bar that the fitted column may bring would cover it).
        connect(controller, &QuoArrayController::backgroundArrangementFinished, this, [this] {
            const QModelIndex current = selectionModel()->currentIndex();
            if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
                scrollTo(current, QAbstractItemView::PositionAtCenter);
        });
    }
    applyControllerSelection();
}

QuoArrayController *QuoTaskTableView::arrayController() const
{
    return m_model->arrayController();
}

void QuoTaskTableView::setParentDocument(QuoDocument *document)
{
    for (const QMetaObject::Connection &c : std::as_const(m_documentConnections))
        disconnect(c);
    m_documentConnections.clear();
    m_document = document;
    m_delegate->setSettings(document ? &document->settings() : nullptr);
    if (!document) {
        setArrayController(nullptr);
        return;
    }
    setArrayController(document->arrayController());
    m_documentConnections = {
        connect(this, &QuoTaskTableView::taskEditStarted, document,
                [document] { document->initializeUpdateSelectedTask(); }),
        connect(this, &QuoTaskTableView::taskEditCommitted, document,
                [document](const QString &text) { document->finalizeUpdateSelectedTask(text); }),
        connect(this, &QuoTaskTableView::vanishedTaskEditCommitted, document,
                [document](const QString &before, const QString &after) {
                    document->finishEditOfVanishedTask(before, after);
                }),
        connect(this, &QuoTaskTableView::textDropped, document,
                [document](const QString &text) { document->addNewTasksFromDragAndDrop(text); }),
    };
}

QuoDocument *QuoTaskTableView::parentDocument() const
{
    return m_document;
}

int QuoTaskTableView::defaultLineHeightForFont(const QFont &font)
{
    return int(std::ceil(QFontMetricsF(font).lineSpacing()));
}

void QuoTaskTableView::setTaskFont(const QFont &font, bool usingUserFont)
{
    // Every visual refresh applies the font again; the measured widths stay
    // good as long as the font does.
    if (m_fontApplied && font == m_taskFont && font.resolveMask() == m_taskFont.resolveMask()
        && usingUserFont == m_usingUserFont)
        return;
    m_fontApplied = true;
    m_taskFont = font;
    m_usingUserFont = usingUserFont;
    setFont(font);
    // The table's own row height leaves a little air around the control font;
    // the user font gets exactly its line height.
    const int lineHeight = defaultLineHeightForFont(font);
    const int rowHeight = usingUserFont ? lineHeight : lineHeight + 6;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    m_rowHeight = std::max(1, rowHeight);
    scheduleDelayedItemsLayout();
    m_meter = QuoTextWidthMeter(font);
    m_widthCache.clear();
    m_slotWidths.clear();
    m_lastSlotFit.valid = false;
    m_measuredTextCount = 0;
    invalidateContentWidth();
    if (!isEditingTask())
        setTableWidthToWidthOfContents();
}

void QuoTaskTableView::setCompletionListsProvider(std::function<QuoCompletionLists()> provider)
{
    m_delegate->setCompletionListsProvider(std::move(provider));
}

bool QuoTaskTableView::editSelectedTask()
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.size() != 1)
        return false;
    const QModelIndex index = rows.first();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

QuoFieldEditor *QuoTaskTableView::activeFieldEditor() const
{
    if (!isEditingTask())
        return nullptr;
    const QModelIndex index = m_model->index(m_editingRow, 0);
    return QuoFieldEditor::of(qobject_cast<QLineEdit *>(indexWidget(index) ? indexWidget(index)
                                                                           : focusWidget()));
}

int QuoTaskTableView::measuredWidth(const QuoTask &task)
{
    ++m_measuredTextCount;
    // A line of characters from the advance table costs about what a look-up by its text
    // would; only lines that are shaped are kept by text.
    if (const std::optional<qreal> width = m_meter.tableWidth(task))
        return QuoTaskCellDelegate::paddedWidth(*width);
    const auto found = m_widthCache.constFind(task.rawText());
    if (found != m_widthCache.cend())
        return found.value();
    const int width = QuoTaskCellDelegate::paddedWidth(m_meter.width(task));
    m_widthCache.insert(task.rawText(), width);
    return width;
}

void QuoTaskTableView::invalidateContentWidth()
{
    m_contentWidthValid = false;
    m_rowWidths.clear();
    m_rowTasks.clear();
    m_fitNextRow = 0;
}

void QuoTaskTableView::keepWidthsOfSameTasks()
{
    m_contentWidthValid = false;
    QuoArrayController *controller = m_model->arrayController();
    if (!controller) {
        invalidateContentWidth();
        return;
    }
    if (controller->arrangedSlots()) {
        // The widths come by slot (measureRowsBySlot): nothing to keep by row.
        m_rowWidths.clear();
        m_rowTasks.clear();
        m_fitNextRow = 0;
        return;
    }
    const QList<QuoTaskPtr> &tasks = controller->arrangedObjects();
    const size_t count = size_t(tasks.size());
    const size_t known = std::min(count, m_rowTasks.size());
    const QuoTaskPtr *rows = tasks.constData();
    // Other rows altogether (another search, another order) are told by a few rows spread over
    // the list: then nothing is kept, without going through a million rows to learn it.
    constexpr size_t samples = 64;
    if (known > 4 * samples) {
        size_t measured = 0;
        size_t same = 0;
        for (size_t k = 0; k < samples; ++k) {
            const size_t row = k * (known - 1) / (samples - 1);
            measured += m_rowTasks[row] ? 1 : 0;
            same += m_rowTasks[row] && m_rowTasks[row] == rows[row].get() ? 1 : 0;
        }
        if (2 * same < measured || measured == 0) {
            invalidateContentWidth();
            return;
        }
    }
    size_t firstUnknown = count;
    for (size_t row = 0; row < known; ++row) {
        if (m_rowTasks[row] != rows[row].get() || m_rowWidths[row] < 0) {
            m_rowTasks[row] = nullptr;
            m_rowWidths[row] = -1;
            firstUnknown = std::min(firstUnknown, row);
        }
    }
    m_rowTasks.resize(count, nullptr);
    m_rowWidths.resize(count, -1);
    m_fitNextRow = std::min(firstUnknown, known);
}

bool QuoTaskTableView::measureRows(qint64 budget, int *widest)
{
    QuoArrayController *controller = m_model->arrayController();
    if (!controller) {
        m_rowWidths.clear();
        *widest = 0;
        return true;
    }
    // Rows whose slots are known take the widths their tasks had in any arrangement before.
    if (const std::vector<quint32> *rowSlots = controller->arrangedSlots())
        return measureRowsBySlot(*rowSlots, budget, widest);
    const QList<QuoTaskPtr> &tasks = controller->arrangedObjects();
    const size_t count = size_t(tasks.size());
    if (m_rowWidths.size() != count || m_rowTasks.size() != count) {
        m_rowWidths.assign(count, -1);
        m_rowTasks.assign(count, nullptr);
        m_fitNextRow = 0;
    }
    // Arranged rows visit the tasks at random places in memory: ask for each task, and then
    // for its text, some rows ahead.
    constexpr size_t taskAhead = 16;
    constexpr size_t textAhead = 8;
    const QuoTaskPtr *rows = tasks.constData();
    qint64 measured = 0;
    size_t row = std::min(m_fitNextRow, count);
    for (; row < count; ++row) {
        if (m_rowWidths[row] >= 0)
            continue;
        if (budget >= 0 && measured >= budget)
            break;
        if (row + taskAhead < count)
            __builtin_prefetch(rows[row + taskAhead].get());
        if (row + textAhead < count)
            __builtin_prefetch(rows[row + textAhead]->rawTextView().data());
        m_rowWidths[row] = measuredWidth(*rows[row]);
        m_rowTasks[row] = rows[row].get();
        ++measured;
    }
    m_fitNextRow = row;
    // The rows gone through so far (all of them at the end).
    const auto known = m_rowWidths.cbegin() + qsizetype(row);
    *widest = row > 0 ? std::max(0, *std::max_element(m_rowWidths.cbegin(), known)) : 0;
    // Shaped texts that left the list would otherwise pile up across a long session.
    if (m_widthCache.size() > 4 * std::max<qsizetype>(1024, m_model->rowCount()))
        m_widthCache.clear();
    return row >= count;
}

bool QuoTaskTableView::measureRowsBySlot(const std::vector<quint32> &rowSlots, qint64 budget, int *widest)
{
    QuoArrayController *controller = m_model->arrayController();
    const QuoTaskList *list = controller->taskList();
    m_slotWidths.setList(list);
    // The widths by row are not followed meanwhile: a fit without slots starts afresh.
    m_rowWidths.clear();
    m_rowTasks.clear();
    m_fitNextRow = 0;
    // The rows visit the slots in the order of the sort; the slots are gone through in their own
    // order instead, which reads the remembered widths one after another rather than at random
    // places, by a byte per slot that marks the ones shown: the list view's own marks, or else
    // (or should they not name as many slots as there are rows) marks made from the rows.
    const qsizetype slotCount = list ? list->size() : 0;
    const quint32 *slotOf = rowSlots.data();
    auto markRows = [&] {
        m_shownSlots.assign(size_t(slotCount), 0);
        quint8 *mark = m_shownSlots.data();
        QuoParallel::forChunks(qsizetype(rowSlots.size()), 65536, [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype row = begin; row < end; ++row) {
                if (qsizetype(slotOf[row]) < slotCount)
                    mark[slotOf[row]] = 1;
            }
        });
        return m_shownSlots.data();
    };
    const std::vector<quint8> *marks = controller->arrangedSlotMarks();
    const bool ownMarks = marks && marks->size() == size_t(slotCount);
    if (ownMarks)
        m_shownSlots = {};
    if (ownMarks) {
        bool done = false;
        if (const std::optional<int> widestNow = widestSinceLastSlotFit(*marks, qsizetype(rowSlots.size()), budget, &done)) {
            *widest = *widestNow;
            if (!done)
                m_lastSlotFit.valid = false;
            return done;
        }
    }
    m_lastSlotFit.valid = false;
    // Each chunk of slots: the widest width remembered, how many slots are shown, and its
    // first shown slots with none (as many as the budget lets be measured).
    const std::optional<QuoSlotMemo::Reader> memo = m_slotWidths.reader();
    const int chunks = memo ? QuoParallel::chunkCount(slotCount, 65536) : 0;
    std::vector<qint32> chunkWidest(size_t(chunks), 0);
    std::vector<qsizetype> chunkWidestSlot(size_t(chunks), -1);
    std::vector<qsizetype> chunkShown(size_t(chunks), 0);
    std::vector<std::vector<quint32>> unknown{size_t(chunks)};
    std::vector<quint8> chunkFull(size_t(chunks), 0);
    auto pass = [&](const quint8 *shown) {
        QuoParallel::forChunkCount(chunks, slotCount, [&](int chunk, qsizetype begin, qsizetype end) {
            // Whether a slot is shown follows no pattern: it picks the value, it does not branch.
            const QuoSlotMemo::Reader widths = *memo;
            const quint8 *isShown = shown;
            qint32 most = 0;
            qsizetype mostSlot = -1;
            qsizetype count = 0;
            std::vector<quint32> &missing = unknown[size_t(chunk)];
            missing.clear();
            chunkFull[size_t(chunk)] = 0;
            for (qsizetype slot = begin; slot < end; ++slot) {
                const qint32 width = widths.valueOr(slot, -1);
                const bool wanted = isShown[slot] != 0;
                const qint32 shownWidth = wanted ? width : 0;
                if (shownWidth > most) [[unlikely]] {
                    most = shownWidth;
                    mostSlot = slot;
                }
                count += wanted ? 1 : 0;
                if (wanted && width < 0) [[unlikely]] {
                    if (budget < 0 || qint64(missing.size()) < budget)
                        missing.push_back(quint32(slot));
                    else
                        chunkFull[size_t(chunk)] = 1;
                }
            }
            chunkWidest[size_t(chunk)] = most;
            chunkWidestSlot[size_t(chunk)] = mostSlot;
            chunkShown[size_t(chunk)] = count;
        });
        return std::accumulate(chunkShown.cbegin(), chunkShown.cend(), qsizetype(0));
    };
    const bool marksFit = chunks > 0 && ownMarks && pass(marks->data()) == qsizetype(rowSlots.size());
    if (chunks > 0 && !marksFit)
        pass(markRows());
    const auto widestChunk = std::max_element(chunkWidest.cbegin(), chunkWidest.cend());
    int most = chunks > 0 ? *widestChunk : 0;
    qsizetype mostSlot = chunks > 0 ? chunkWidestSlot[size_t(widestChunk - chunkWidest.cbegin())] : -1;
    qint64 measured = 0;
    bool done = std::find(chunkFull.cbegin(), chunkFull.cend(), 1) == chunkFull.cend();
    for (const std::vector<quint32> &missing : unknown) {
        for (const quint32 slot : missing) {
            if (budget >= 0 && measured >= budget) {
                done = false;
                break;
            }
            const int width = measuredWidth(*list->at(slot));
            m_slotWidths.set(qsizetype(slot), width);
            if (width > most) {
                most = width;
                mostSlot = qsizetype(slot);
            }
            ++measured;
        }
    }
    *widest = most;
    if (done && marksFit && list) {
        SlotFit &fit = m_lastSlotFit;
        fit.valid = true;
        fit.list = list;
        fit.listRevision = list->revision();
        fit.marks.assign(marks->cbegin(), marks->cend());
        fit.shown = qsizetype(rowSlots.size());
        fit.widest = most;
        fit.widestSlot = most > 0 ? mostSlot : -1;
    }
    if (m_widthCache.size() > 4 * std::max<qsizetype>(1024, m_model->rowCount()))
        m_widthCache.clear();
    return done;
}

std::optional<int> QuoTaskTableView::widestSinceLastSlotFit(const std::vector<quint8> &marks, qsizetype rows,
                                                           qint64 budget, bool *done)
{
    // Every width the last fit read still holds while the list has not changed since (each
    // change of a task, an insert or a removal changes its revision): of the slots shown then
    // and now, none got wider. So when the widest of then is still shown, only the slots shown
    // since can be wider. Typing another letter of a search shows fewer rows (none since): the
    // fit goes through the marks alone, not through every width.
    SlotFit &last = m_lastSlotFit;
    if (!last.valid)
        return std::nullopt;
    const QuoTaskList *list = m_slotWidths.list();
    const std::optional<QuoSlotMemo::Reader> memo = m_slotWidths.reader();
    const size_t slotTotal = marks.size();
    if (!list || !memo || last.list != list || last.listRevision != list->revision()
        || last.marks.size() != slotTotal || size_t(list->size()) != slotTotal)
        return std::nullopt;
    if (last.widestSlot >= 0
        && (!marks[size_t(last.widestSlot)] || memo->valueOr(last.widestSlot, -1) != last.widest))
        return std::nullopt;
    // The marks are 0 or 1 per slot: eight of them at a time, the slots added are the bytes of
    // now & ~before, counted by summing the bytes with one multiplication.
    const quint8 *now = marks.data();
    const quint8 *before = last.marks.data();
    const size_t words = slotTotal / 8;
    auto word = [](const quint8 *bytes, size_t w) {
        quint64 value;
        std::memcpy(&value, bytes + 8 * w, 8);
        return value;
    };
    constexpr quint64 kByteSum = 0x0101010101010101ull;
    qsizetype added = 0;
    qsizetype removed = 0;
    for (size_t w = 0; w < words; ++w) {
        const quint64 a = word(now, w);
        const quint64 b = word(before, w);
        added += qsizetype(((a & ~b) * kByteSum) >> 56);
        removed += qsizetype(((b & ~a) * kByteSum) >> 56);
    }
    for (size_t slot = 8 * words; slot < slotTotal; ++slot) {
        added += now[slot] && !before[slot] ? 1 : 0;
        removed += before[slot] && !now[slot] ? 1 : 0;
    }
    if (last.shown + added - removed != rows)
        return std::nullopt;   // the marks do not name the rows: a whole pass
    // Many slots back (a Backspace): the whole pass, on all cores, reads their widths faster
    // than one by one.
    if (added > qsizetype(slotTotal / 32))
        return std::nullopt;
    int most = last.widest;
    qsizetype mostSlot = last.widestSlot;
    qint64 measured = 0;
    *done = true;
    auto take = [&](size_t slot) {
        int width = memo->valueOr(qsizetype(slot), -1);
        if (width < 0) {
            if (budget >= 0 && measured >= budget) {
                *done = false;
                return false;
            }
            width = measuredWidth(*list->at(qsizetype(slot)));
            m_slotWidths.set(qsizetype(slot), width);
            ++measured;
        }
        if (width > most) {
            most = width;
            mostSlot = qsizetype(slot);
        }
        return true;
    };
    if (added > 0) {
        bool going = true;
        for (size_t w = 0; w < words && going; ++w) {
            quint64 bits = word(now, w) & ~word(before, w);
            while (bits && going) {
                going = take(8 * w + size_t(__builtin_ctzll(bits) >> 3));
                bits &= bits - 1;
            }
        }
        for (size_t slot = 8 * words; slot < slotTotal && going; ++slot) {
            if (now[slot] && !before[slot])
                going = take(slot);
        }
    }
    if (*done) {
        std::memcpy(last.marks.data(), now, slotTotal);
        last.shown = rows;
        last.widest = most;
        last.widestSlot = most > 0 ? mostSlot : -1;
    }
    return most;
}

int QuoTaskTableView::tableViewContentWidth()
{
    if (m_contentWidthValid)
        return m_contentWidth;
    int widest = 0;
    measureRows(-1, &widest);
    m_contentWidth = widest;
    m_contentWidthValid = true;
    return widest;
}

namespace {

// Rows measured at once when rows changed (a few thousand: a millisecond or two, so a
// keystroke in the search field that shows other rows stays a keystroke), and per later turn
// of the event loop for the rest (a few milliseconds).
constexpr qint64 kFitAtOnce = 4000;
constexpr qint64 kFitSlice = 25000;

} // namespace

void QuoTaskTableView::setTableWidthToWidthOfContents()
{
    QuoArrayController *controller = m_model->arrayController();
    int content = m_contentWidth;
    if (controller && controller->isArrangingInBackground()) {
        // The rows are about to be arranged anew: they are measured then. Its end resets the
        // model, which fits the column again.
        m_fitWaitsForArrangement = true;
        content = 0;
    } else if (!m_contentWidthValid) {
        m_fitWaitsForArrangement = false;
        int widest = 0;
        if (measureRows(m_fitSliceRunning ? kFitSlice : kFitAtOnce, &widest)) {
            m_contentWidth = widest;
            m_contentWidthValid = true;
        } else {
            scheduleFit();
        }
        content = widest;
    } else {
        m_fitWaitsForArrangement = false;
    }
    const int width = std::max(content, viewport()->width());
    if (columnWidth(0) != width)
        setColumnWidth(0, width);
}

std::optional<QuoTableCommand> QuoTaskTableView::commandForKey(int key,
                                                               Qt::KeyboardModifiers modifiers,
                                                               const QString &text)
{
    const char16_t ch = dispatchCharacter(key, modifiers, text);
    const bool command = modifiers & Qt::ControlModifier;
    if (ch == 9)
        return std::nullopt;
    if (command && ch == u'c')
        return QuoTableCommand::Copy;
    if (modifiers & Qt::AltModifier) {
        if (key == Qt::Key_Right)
            return QuoTableCommand::IncreaseThresholdDate;
        if (key == Qt::Key_Left)
            return QuoTableCommand::DecreaseThresholdDate;
        return std::nullopt;
    }
    if (command && isArrowKey(key)) {
        switch (key) {
        case Qt::Key_Up: return QuoTableCommand::IncreasePriority;
        case Qt::Key_Down: return QuoTableCommand::DecreasePriority;
        case Qt::Key_Right: return QuoTableCommand::IncreaseDueDate;
        default: return QuoTableCommand::DecreaseDueDate;
        }
    }
    if (modifiers & kCommandModifiers)
        return std::nullopt;
    if (ch == 13 || ch == 3 || ch == u'u')
        return QuoTableCommand::EditTask;
    if (ch == 8 || ch == 127)
        return QuoTableCommand::DeleteTasks;
    return commandForCharacter(ch);
}

bool QuoTaskTableView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && state() != EditingState) {
        // Keys the table turns into commands reach keyPressEvent even when a
        // window shortcut uses the same key; the window acts on commandRequested.
        auto *key = static_cast<QKeyEvent *>(event);
        const char16_t ch = dispatchCharacter(key->key(), key->modifiers(), key->text());
        const bool plain = !(key->modifiers() & kCommandModifiers);
        if (commandForKey(key->key(), key->modifiers(), key->text())
            || (plain && (ch == u'j' || ch == u'k'))) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

QUrl QuoTaskTableView::linkAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    const QuoTaskPtr task = index.isValid() && m_model ? m_model->taskAt(index.row()) : nullptr;
    if (!task)
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.font = font();
    return QuoTaskCellDelegate::linkAt(option, *task, position);
}

void QuoTaskTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)
        && state() != EditingState) {
        const QUrl url = linkAt(event->position().toPoint());
        if (url.isValid()) {
            event->accept();
            emit linkActivated(url);
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

bool QuoTaskTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QUrl url = linkAt(help->pos());
        if (url.isValid()) {
            QToolTip::showText(help->globalPos(), tr("Ctrl+click to open %1").arg(url.toDisplayString()),
                               viewport(), visualRect(indexAt(help->pos())));
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void QuoTaskTableView::sendStandardKey(QKeyEvent *event, int key)
{
    QKeyEvent translated(QEvent::KeyPress, key, event->modifiers(), QString(), event->isAutoRepeat(),
                         ushort(event->count()));
    QTableView::keyPressEvent(&translated);
    event->setAccepted(translated.isAccepted());
}

void QuoTaskTableView::keyPressEvent(QKeyEvent *event)
{
    if (m_interruptedEdit && state() != EditingState) {
        // A key typed while a reload closed the editor belongs to the edit.
        resumeInterruptedEdit(true);
        if (QLineEdit *line = editorLineEdit()) {
            QCoreApplication::sendEvent(line, event);
            return;
        }
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const char16_t ch = dispatchCharacter(event->key(), modifiers, event->text());

    if (ch == 9) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (const std::optional<QuoTableCommand> command =
            commandForKey(event->key(), modifiers, event->text())) {
        event->accept();
        emit commandRequested(*command);
        return;
    }
    const bool keypad = (modifiers & Qt::KeypadModifier) || isArrowKey(event->key());
    if ((modifiers & Qt::AltModifier) || ((modifiers & Qt::ControlModifier) && keypad)) {
        // Handed on to the window unchanged.
        event->ignore();
        return;
    }
    if (!(modifiers & kCommandModifiers)) {
        if (ch == u'j') {
            sendStandardKey(event, Qt::Key_Down);
            return;
        }
        if (ch == u'k') {
            sendStandardKey(event, Qt::Key_Up);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool QuoTaskTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool wasEditing = state() == EditingState;
    const bool starts = index.isValid() && !wasEditing
        && (trigger == AllEditTriggers || (editTriggers() & trigger));
    if (starts) {
        // The document's edit protocol works on the selection: the edited row
        // is made the whole selection first (F2 with several rows selected).
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (rows.size() != 1 || rows.first().row() != index.row())
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect
                                                | QItemSelectionModel::Rows);
    }
    if (!QTableView::edit(index, trigger, event))
        return false;
    if (wasEditing || isEditingTask() || state() != EditingState)
        return true;
    const QuoTaskPtr task = m_model->taskAt(index.row());
    if (!task)
        return true;
    m_editingRow = index.row();
    if (m_editVanished) {
        // Goes on over this row without being its edit: the row is left alone.
        m_selectedRawText = m_vanishedTextBefore;
    } else {
        // The document snapshots the selected tasks before the text can change.
        emit taskEditStarted();
        m_selectedRawText = task->rawText();
    }
    horizontalScrollBar()->setValue(0);
    setColumnWidth(0, viewport()->width());
    emit editingChanged(true);
    return true;
}

void QuoTaskTableView::commitData(QWidget *editor)
{
    if (m_editVanished) {
        // The row under the editor is another task's: the text goes to the document by the
        // old text instead (closeEditor).
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_vanishedCommittedText = line->text();
        return;
    }
    QTableView::commitData(editor);
}

void QuoTaskTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // With one column, Tab ends the edit instead of moving it to another row.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
    if (!isEditingTask())
        return;
    if (m_editVanished) {
        const QString before = m_vanishedTextBefore;
        const QString typed = m_vanishedCommittedText;
        const bool committed = !m_vanishedCommittedText.isNull();
        m_editVanished = false;
        m_vanishedTextBefore.clear();
        m_vanishedCommittedText = QString();
        m_editingRow = -1;
        m_selectedRawText.reset();
        emit editingChanged(false);
        if (committed && typed != before) {
            emit vanishedTaskEditCommitted(before, typed);
        } else {
            setTableWidthToWidthOfContents();
            emit taskEditUnchanged();
        }
        return;
    }
    const int row = m_editingRow;
    const QuoTaskPtr task = m_model->taskAt(row);
    const std::optional<QString> before = m_selectedRawText;
    m_editingRow = -1;
    m_selectedRawText.reset();
    emit editingChanged(false);
    // The edit's text is the model's until the document takes it.
    const QString after = task ? m_model->takeEditedText(row).value_or(task->rawText()) : QString();
    if (!task || !before || *before == after) {
        setTableWidthToWidthOfContents();
        emit taskEditUnchanged();
        return;
    }
    emit taskEditCommitted(after);
}

QLineEdit *QuoTaskTableView::editorLineEdit() const
{
    if (m_editingRow < 0)
        return nullptr;
    return qobject_cast<QLineEdit *>(indexWidget(m_model->index(m_editingRow, 0)));
}

void QuoTaskTableView::modelAboutToReset()
{
    if (!isEditingTask() || state() != EditingState)
        return;
    QLineEdit *line = editorLineEdit();
    if (!line || !m_selectedRawText)
        return;
    InterruptedEdit edit;
    edit.textBefore = *m_selectedRawText;
    edit.typed = line->text();
    edit.row = m_editingRow;
    edit.cursor = line->cursorPosition();
    if (line->hasSelectedText()) {
        edit.selectionStart = line->selectionStart();
        edit.selectionLength = int(line->selectedText().size());
    }
    edit.vanished = m_editVanished;
    m_interruptedEdit = edit;
}

void QuoTaskTableView::resumeInterruptedEdit(bool settled)
{
    m_editingRow = -1;
    m_selectedRawText.reset();
    m_editVanished = false;
    m_vanishedCommittedText = QString();

    // The task is found by its text from before the edit (the nearest row holding it).
    const InterruptedEdit edit = *m_interruptedEdit;
    int row = -1;
    if (QuoArrayController *controller = m_model->arrayController()) {
        const QList<QuoTaskPtr> &shown = controller->arrangedObjects();
        for (int i = 0; i < m_model->rowCount() && i < shown.size(); ++i) {
            if (shown.at(i)->rawText() == edit.textBefore
                && (row < 0 || std::abs(i - edit.row) < std::abs(row - edit.row)))
                row = i;
        }
    }
    if (row < 0 && !settled) {
        // One reading of the file resets the rows several times (empty first): whether
        // the task is gone is decided once the change is over, at the next turn of the
        // event loop (or at the next key, whichever comes first).
        QTimer::singleShot(0, this, [this] {
            if (m_interruptedEdit && state() != EditingState)
                resumeInterruptedEdit(true);
        });
        return;
    }
    m_interruptedEdit.reset();
    if (row < 0) {
        if (m_model->rowCount() == 0) {
            // No row to go on over: the typed text goes to the document now.
            emit editingChanged(false);
            if (edit.typed != edit.textBefore)
                emit vanishedTaskEditCommitted(edit.textBefore, edit.typed);
            return;
        }
        row = std::min(edit.row, m_model->rowCount() - 1);
        m_editVanished = true;
        m_vanishedTextBefore = edit.textBefore;
    }
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (!this->edit(index, AllEditTriggers, nullptr)) {
        m_editVanished = false;
        emit editingChanged(false);
        return;
    }
    if (QLineEdit *line = editorLineEdit()) {
        line->setText(edit.typed);
        if (edit.selectionStart >= 0)
            line->setSelection(edit.selectionStart, edit.selectionLength);
        else
            line->setCursorPosition(edit.cursor);
    }
}

bool QuoTaskTableView::acceptsDrop(const QDropEvent *event) const
{
    // Rows dragged from this very table and let go on it again would come
    // back as duplicates of themselves: such a drop changes nothing.
    const QObject *source = event->source();
    if (source && (source == this || source == viewport()))
        return false;
    const QMimeData *data = event->mimeData();
    return data && (data->hasText() || !localFilesOf(data).isEmpty());
}

QStringList QuoTaskTableView::localFilesOf(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void QuoTaskTableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QuoTaskTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QuoTaskTableView::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    // Files from a file manager come with their URLs as text too: they are opened, not
    // added as tasks.
    const QStringList files = localFilesOf(event->mimeData());
    const QString text = event->mimeData()->text();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!files.isEmpty())
        emit filesDropped(files);
    else
        emit textDropped(text);
}

QString QuoTaskTableView::emptyListHint() const
{
    if (!m_document || m_model->rowCount() > 0)
        return QString();
    return m_document->emptyListHint();
}

int QuoTaskTableView::rowHeight(int row) const
{
    return row >= 0 && row < m_model->rowCount() ? m_rowHeight : 0;
}

int QuoTaskTableView::rowViewportPosition(int row) const
{
    const qint64 y = qint64(row) * m_rowHeight - verticalOffset();
    return int(std::clamp<qint64>(y, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int QuoTaskTableView::rowAt(int y) const
{
    const qint64 position = qint64(y) + verticalOffset();
    if (position < 0)
        return -1;
    const qint64 row = position / m_rowHeight;
    return row < m_model->rowCount() ? int(row) : -1;
}

void QuoTaskTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                   const QList<int> &roles)
{
    // QTableView repaints the rows of a range through its vertical header, which has none here:
    // the rows changed are repainted where this view places them.
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (!topLeft.isValid() || !bottomRight.isValid() || !isVisible())
        return;
    const int top = std::max(topLeft.row(), rowAt(0) < 0 ? 0 : rowAt(0));
    const int bottom = bottomRight.row();
    if (bottom < top)
        return;
    const qint64 y = qint64(top) * m_rowHeight - verticalOffset();
    const qint64 end = (qint64(bottom) + 1) * m_rowHeight - verticalOffset();
    const QRect area = viewport()->rect();
    const QRect rows(area.left(), int(std::clamp<qint64>(y, area.top(), area.bottom() + 1)), area.width(),
                     int(std::clamp<qint64>(end, area.top(), area.bottom() + 1) - std::clamp<qint64>(y, area.top(), area.bottom() + 1)));
    if (!rows.isEmpty())
        viewport()->update(rows);
}

int QuoTaskTableView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect QuoTaskTableView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model || index.parent().isValid()
        || index.row() >= m_model->rowCount() || index.column() >= m_model->columnCount())
        return {};
    return QRect(columnViewportPosition(index.column()), rowViewportPosition(index.row()),
                 columnWidth(index.column()), m_rowHeight);
}

QModelIndex QuoTaskTableView::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    return row >= 0 && column >= 0 ? m_model->index(row, column) : QModelIndex();
}

void QuoTaskTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != m_model || index.row() >= m_model->rowCount())
        return;
    // The scroll bars know the rows there are now.
    executeDelayedItemsLayout();
    // As wide as the window or wider, the column shows its start.
    const int viewportWidth = viewport()->width();
    const int x = columnViewportPosition(index.column());
    const int cellWidth = columnWidth(index.column());
    if (x < 0 || cellWidth > viewportWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x);
    else if (x + cellWidth > viewportWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x + cellWidth - viewportWidth);

    const int viewportHeight = viewport()->height();
    const qint64 position = qint64(index.row()) * m_rowHeight;
    const qint64 shown = position - verticalOffset();
    if (hint == EnsureVisible) {
        if (shown < 0 || m_rowHeight > viewportHeight)
            hint = PositionAtTop;
        else if (shown + m_rowHeight > viewportHeight)
            hint = PositionAtBottom;
    }
    auto scrollTo = [this](qint64 value) {
        verticalScrollBar()->setValue(int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max())));
    };
    if (hint == PositionAtTop)
        scrollTo(position);
    else if (hint == PositionAtBottom)
        scrollTo(position - viewportHeight + m_rowHeight);
    else if (hint == PositionAtCenter)
        scrollTo(position - (viewportHeight - m_rowHeight) / 2);
    update(index);
}

QModelIndex QuoTaskTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int rows = m_model->rowCount();
    if (rows == 0 || m_model->columnCount() == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(0, 0);
    const int last = rows - 1;
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
        row = std::min(last, row + 1);
        break;
    case MovePrevious:
        row = row > 0 ? row - 1 : last;
        break;
    case MoveNext:
        row = row < last ? row + 1 : 0;
        break;
    case MoveHome:
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        if (modifiers & Qt::ControlModifier)
            row = last;
        break;
    case MovePageUp: {
        const int above = rowAt(visualRect(current).top() - viewport()->height());
        row = above < 0 ? 0 : above;
        break;
    }
    case MovePageDown: {
        const int below = rowAt(visualRect(current).bottom() + viewport()->height());
        row = below < 0 ? last : below;
        break;
    }
    case MoveLeft:
    case MoveRight:
        break;
    }
    return m_model->index(row, current.column());
}

void QuoTaskTableView::updateGeometries()
{
    if (m_updatingGeometries)
        return;
    m_updatingGeometries = true;
    const qint64 height = qint64(m_model->rowCount()) * m_rowHeight;
    const int width = horizontalHeader()->length();
    // Were there no scroll bars, would everything fit? Then none is needed.
    QSize area = viewport()->size();
    const QSize most = maximumViewportSize();
    if (most.width() >= width && most.height() >= height)
        area = most;
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setPageStep(area.width());
    horizontal->setRange(0, std::max(0, width - area.width()));
    horizontal->setSingleStep(std::max(area.width() / 2, 2));
    QScrollBar *vertical = verticalScrollBar();
    vertical->setPageStep(area.height());
    vertical->setRange(0, int(std::clamp<qint64>(height - area.height(), 0, std::numeric_limits<int>::max())));
    const qint64 rowsInView = std::clamp<qint64>(std::min<qint64>(area.height() / m_rowHeight, m_model->rowCount()), 1, 1 << 20);
    vertical->setSingleStep(std::max(int(area.height() / (rowsInView + 1)), 2));
    // The header without rows keeps the offset the table scrolls by (scrollContentsBy).
    verticalHeader()->setOffset(vertical->value());
    m_updatingGeometries = false;
    QAbstractItemView::updateGeometries();
}

void QuoTaskTableView::paintRows(QPainter *painter, const QRect &area)
{
    const int rows = m_model->rowCount();
    if (rows == 0 || m_model->columnCount() == 0 || area.isEmpty())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int first = std::max(0, rowAt(std::max(0, area.top())));
    int last = rowAt(area.bottom());
    if (last < 0)
        last = rows - 1;
    if (rowViewportPosition(first) > area.bottom())
        return;
    const int x = columnViewportPosition(0);
    const int width = columnWidth(0);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel *selection = selectionModel();
    const bool alternate = alternatingRowColors();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        QStyleOptionViewItem cell = option;
        cell.rect = QRect(x, rowViewportPosition(row), width, m_rowHeight);
        if (alternate && (row & 1))
            cell.features |= QStyleOptionViewItem::Alternate;
        if (selection && selection->isSelected(index))
            cell.state |= QStyle::State_Selected;
        if (option.state & QStyle::State_Enabled) {
            if (m_model->flags(index) & Qt::ItemIsEnabled) {
                cell.palette.setCurrentColorGroup(QPalette::Normal);
            } else {
                cell.state &= ~QStyle::State_Enabled;
                cell.palette.setCurrentColorGroup(QPalette::Disabled);
            }
        }
        if (focus && index == current)
            cell.state |= QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, painter, this);
        itemDelegateForIndex(index)->paint(painter, cell, index);
    }
}

void QuoTaskTableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    paintRows(&painter, event->rect());
    const QString hint = emptyListHint();
    if (hint.isEmpty())
        return;
    QFont small = QWidget::font();
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(24, 0, -24, 0);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, hint);
}

void QuoTaskTableView::resizeEvent(QResizeEvent *event)
{
    // The column follows the viewport first, so that the scroll bars are set for the column as
    // it will be (a column wider than the viewport for a moment would bring a horizontal bar).
    if (isEditingTask())
        setColumnWidth(0, viewport()->width());
    else
        setTableWidthToWidthOfContents();
    QTableView::resizeEvent(event);
}

void QuoTaskTableView::selectionChanged(const QItemSelection &selected,
                                        const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    QuoArrayController *controller = m_model->arrayController();
    // While the model follows a change, the rows' selection moves with them; the controller
    // announces its own selection right after.
    if (m_syncingSelection || !controller || m_model->isApplyingChange())
        return;
    QList<qsizetype> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_syncingSelection = true;
    controller->setSelectionIndexes(rows);
    m_syncingSelection = false;
}

void QuoTaskTableView::applyControllerSelection()
{
    if (m_syncingSelection)
        return;
    QuoArrayController *controller = m_model->arrayController();
    QItemSelection selection;
    int first = -1;
    if (controller) {
        const QList<qsizetype> indexes = controller->selectionIndexes();
        // Runs of consecutive rows become one range each, so selecting all of a
        // long list stays a single range.
        qsizetype i = 0;
        while (i < indexes.size()) {
            qsizetype j = i;
            while (j + 1 < indexes.size() && indexes.at(j + 1) == indexes.at(j) + 1)
                ++j;
            const int top = int(indexes.at(i));
            const int bottom = int(indexes.at(j));
            if (top >= 0 && bottom < m_model->rowCount()) {
                selection.select(m_model->index(top, 0), m_model->index(bottom, 0));
                if (first < 0)
                    first = top;
            }
            i = j + 1;
        }
    }
    m_syncingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (first >= 0) {
        const QModelIndex current = selectionModel()->currentIndex();
        if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex()))
            selectionModel()->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
    }
    m_syncingSelection = false;
}

void QuoTaskTableView::modelWasReset()
{
    if (m_interruptedEdit && state() != EditingState) {
        keepWidthsOfSameTasks();
        applyControllerSelection();
        resumeInterruptedEdit(false);
        return;
    }
    if (isEditingTask() && state() != EditingState) {
        // The reset closed the editor without an end of editing (the list was
        // reloaded under it): the edit is over and changed nothing.
        m_editingRow = -1;
        m_selectedRawText.reset();
        emit editingChanged(false);
    }
    keepWidthsOfSameTasks();
    applyControllerSelection();
    scheduleFit();
}

void QuoTaskTableView::rowsChangedByModel(RowChange change, int first, int last)
{
    m_contentWidthValid = false;
    const qsizetype rows = m_model->rowCount();
    const size_t known = m_rowWidths.size();
    const size_t from = size_t(std::max(0, first));
    const size_t count = last >= first ? size_t(last - first + 1) : 0;
    // The widths follow the rows; a change that does not fit what they know starts afresh.
    bool fits = false;
    switch (change) {
    case RowChange::Inserted:
        fits = known + count == size_t(rows) && from <= known;
        if (fits) {
            m_rowWidths.insert(m_rowWidths.begin() + qsizetype(from), count, -1);
            m_rowTasks.insert(m_rowTasks.begin() + qsizetype(from), count, nullptr);
        }
        break;
    case RowChange::Removed:
        fits = known == size_t(rows) + count && from + count <= known;
        if (fits) {
            m_rowWidths.erase(m_rowWidths.begin() + qsizetype(from), m_rowWidths.begin() + qsizetype(from + count));
            m_rowTasks.erase(m_rowTasks.begin() + qsizetype(from), m_rowTasks.begin() + qsizetype(from + count));
        }
        break;
    case RowChange::Changed:
        fits = known == size_t(rows) && from + count <= known;
        if (fits) {
            std::fill(m_rowWidths.begin() + qsizetype(from), m_rowWidths.begin() + qsizetype(from + count), -1);
            std::fill(m_rowTasks.begin() + qsizetype(from), m_rowTasks.begin() + qsizetype(from + count), nullptr);
        }
        break;
    }
    if (!fits) {
        m_rowWidths.clear();
        m_rowTasks.clear();
    }
    m_fitNextRow = std::min(m_fitNextRow, fits ? from : 0);
}

void QuoTaskTableView::scheduleFit()
{
    if (m_fitScheduled)
        return;
    m_fitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fitScheduled = false;
        if (!isEditingTask()) {
            m_fitSliceRunning = true;
            setTableWidthToWidthOfContents();
            m_fitSliceRunning = false;
        }
    });
}

// SPDX-License-Identifier: MIT
#pragma once
// The task table of a document window: one column of task lines over the
// document's list view (QuoArrayController), with single-key commands, j/k
// navigation, in-place editing of a task's text and dropped text as new tasks.
//
// Keyboard dispatch while the table has the focus. "ch" is the key's character
// (Shift changes letters: Shift+J is "J"). The first matching rule decides:
//
//   1  Tab / Shift+Tab, any modifiers    focus moves to the window's next / previous control
//   2  Ctrl+C                            commandRequested(Copy)
//   3  Alt held: Alt+Right / Alt+Left    commandRequested(IncreaseThresholdDate / DecreaseThresholdDate)
//                any other Alt key       passed on to the window (event ignored)
//   4  Ctrl+Up / Ctrl+Down               commandRequested(IncreasePriority / DecreasePriority)
//      Ctrl+Right / Ctrl+Left            commandRequested(IncreaseDueDate / DecreaseDueDate)
//      Ctrl + other keypad key           passed on to the window (event ignored)
//   5  Ctrl or Meta held otherwise       standard QTableView handling (Ctrl+A selects all, ...)
//   Without Ctrl, Alt and Meta:
//   6  Return, Enter, "u"                commandRequested(EditTask)
//   7  Backspace, Delete                 commandRequested(DeleteTasks)
//   8  "j"                               selection moves one row down (as Down arrow)
//   9  "k"                               selection moves one row up (as Up arrow)
//  10  "n" NewTask  "x" ToggleCompletion  "d" SetDueDate  "f" Find  "p" Postpone
//      "r" Replace  "c" CopyToNewTask  "s" SetPriority  "a" Append  "i" Prepend
//      "t" SetThresholdDate  "." Reload  "0".."9" Preset0..Preset9
//  11  anything else                     standard QTableView handling
//
// The table accepts the ShortcutOverride of every key it turns into a command,
// so window shortcuts with the same keys do not fire while the table has the
// focus: the window acts on commandRequested() instead.
//
// In-place editing (double click, F2, or editSelectedTask()): the column widens
// to the window's width, taskEditStarted() is emitted before the editor takes
// the text (the document snapshots the selection then), and when the edit ends
// (Return, Tab, focus leaving) the text is written into the task; then either
// taskEditCommitted(newText) (text changed: the document records "Edit Task")
// or taskEditUnchanged() (the column is fitted again; nothing else happens).
// Escape closes an open completion list, else cancels the edit: the row keeps
// its text (taskEditUnchanged).
// A reload of the rows during an edit (the file changed on disk, a merge) does
// not end it: the editor opens again at once on the row that now holds the
// task's text from before the edit, with the typed text and cursor kept, and
// the document snapshots that task anew. When no row holds that text any more,
// the editor goes on over the row at the same place (or the last one) without
// touching it, and its commit emits vanishedTaskEditCommitted(before, typed):
// the document gives the text to the task found by its old text, else adds it.
// With no row left at all, that signal is emitted at once. Nothing typed is lost.
//
// Drags: the selected rows drag out as plain text (their raw texts joined by
// LF, as Copy gives them), offered as a copy.
// Drops: a drag carrying local file URLs (text/uri-list, as file managers give
// them) emits filesDropped(paths), so the window opens them as documents; any
// other drag carrying plain text is accepted as a copy wherever it is over the
// table, and the drop emits textDropped(text). A drag that started in
// this table is refused here, so letting rows go where they came from does
// not add them again.
//
// setParentDocument() connects these signals to the document's edit protocol
// and drop handling; without a document the window connects them itself. The
// rows follow the list view's changes through the model, and the column is
// fitted again after each change (not while editing).

#include "core/model/QuoSlotMemo.h"
#include "gui/ui/QuoTaskTableModel.h"
#include "gui/ui/QuoTextWidthMeter.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPainter;
class QuoArrayController;
class QuoDocument;
class QuoFieldEditor;
class QuoTaskCellDelegate;
struct QuoCompletionLists;

enum class QuoTableCommand {
    NewTask,             // n
    EditTask,            // u, Return, Enter
    ToggleCompletion,    // x
    DeleteTasks,         // Backspace, Delete
    SetDueDate,          // d
    SetThresholdDate,    // t
    Postpone,            // p
    SetPriority,         // s
    Append,              // a
    Prepend,             // i
    Replace,             // r
    CopyToNewTask,       // c
    Find,                // f
    Reload,              // .
    Preset0, Preset1, Preset2, Preset3, Preset4,   // 0 .. 9
    Preset5, Preset6, Preset7, Preset8, Preset9,
    IncreasePriority,    // Ctrl+Up
    DecreasePriority,    // Ctrl+Down
    IncreaseDueDate,     // Ctrl+Right (one day later)
    DecreaseDueDate,     // Ctrl+Left
    IncreaseThresholdDate, // Alt+Right
    DecreaseThresholdDate, // Alt+Left
    Copy                 // Ctrl+C
};

Q_DECLARE_METATYPE(QuoTableCommand)

class QuoTaskTableView : public QTableView {
    Q_OBJECT
public:
    explicit QuoTaskTableView(QWidget *parent = nullptr);
    using QTableView::edit;
    ~QuoTaskTableView() override;

    // The list view shown (not owned; may be null). Row n is arranged object n;
    // the table's selection and the controller's selection follow each other.
    void setArrayController(QuoArrayController *controller);
    QuoArrayController *arrayController() const;

    // Wires the table to the document (not owned; may be null): its list view,
    // the edit protocol, drops, and its reload / fit / edit requests.
    void setParentDocument(QuoDocument *document);
    QuoDocument *parentDocument() const;

    QuoTaskTableModel *taskModel() const { return m_model; }
    QuoTaskCellDelegate *cellDelegate() const { return m_delegate; }

    // The task font. With usingUserFont the row height is the font's line
    // height, otherwise the table's configured height for the font.
    void setTaskFont(const QFont &font, bool usingUserFont);
    QFont taskFont() const { return m_taskFont; }
    bool usingUserFont() const { return m_usingUserFont; }
    static int defaultLineHeightForFont(const QFont &font);

    // The candidate lists the in-place editor completes from, asked each time
    // an edit starts (the document's metadata over all tasks).
    void setCompletionListsProvider(std::function<QuoCompletionLists()> provider);

    // Starts editing the one selected row with its whole text selected.
    // Returns false (and does nothing) unless exactly one row is selected.
    bool editSelectedTask();
    bool isEditingTask() const { return m_editingRow >= 0; }
    // The task's text when the running edit began; nothing outside an edit.
    std::optional<QString> selectedRawText() const { return m_selectedRawText; }
    // The field editor of the running edit, or null.
    QuoFieldEditor *activeFieldEditor() const;

    // Width in pixels of the widest row as drawn (0 without rows). Measured
    // widths are cached per task text, so after a change only new texts are
    // measured; the cache is dropped when the font changes. After a reload
    // the column is fitted at the next turn of the event loop, so the several
    // reloads of one refresh fit it once (at once when this is called).
    int tableViewContentWidth();
    // The column becomes as wide as its widest row (at least the viewport). Many rows not
    // measured yet (a large list read or arranged anew) are measured in slices, one per turn
    // of the event loop, the column widening as they go; while the list view is still
    // arranging in the background, the column waits for its rows.
    void setTableWidthToWidthOfContents();
    // Slices of the fit are still to come.
    bool isFittingColumn() const { return m_fitScheduled || m_fitWaitsForArrangement; }
    // Number of texts measured since the font was set (for tests and benchmarks).
    qint64 measuredTextCount() const { return m_measuredTextCount; }

    // The text drawn in the middle of the table while it has no rows: the document's
    // reason (QuoDocument::emptyListHint); empty with rows or without a document.
    QString emptyListHint() const;

    // The address drawn at `position` (viewport coordinates), or an invalid URL where no link
    // is drawn. Ctrl+click on one emits linkActivated instead of changing the selection;
    // resting the pointer on one tells how to open it.
    QUrl linkAt(const QPoint &position) const;

    // The rows' geometry. Every row has the same height; the table keeps no record per row, so
    // that showing another number of rows (a keystroke in the search field on a large list)
    // costs the same for ten rows as for a million. These hide QTableView's own functions of
    // the same names, which ask the vertical header.
    int rowHeight(int row) const;
    int rowAt(int y) const;
    int rowViewportPosition(int row) const;
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The command rule for a key (rules 2-4, 6, 7, 10 above), or nothing.
    static std::optional<QuoTableCommand> commandForKey(int key, Qt::KeyboardModifiers modifiers,
                                                        const QString &text);

signals:
    void commandRequested(QuoTableCommand command);
    void taskEditStarted();
    void taskEditCommitted(const QString &newText);
    void taskEditUnchanged();
    void editingChanged(bool editing);
    void textDropped(const QString &text);
    void vanishedTaskEditCommitted(const QString &textBefore, const QString &newText);
    void filesDropped(const QStringList &paths);
    void linkActivated(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    int verticalOffset() const override;
    void updateGeometries() override;

private:
    bool acceptsDrop(const QDropEvent *event) const;
    static QStringList localFilesOf(const QMimeData *data);
    void applyControllerSelection();
    void modelWasReset();
    void modelAboutToReset();
    enum class RowChange { Inserted, Removed, Changed };
    void rowsChangedByModel(RowChange change, int first, int last);
    void scheduleFit();
    // Opens the interrupted edit again; `settled`: the change of the rows is over.
    void resumeInterruptedEdit(bool settled);
    QLineEdit *editorLineEdit() const;
    int measuredWidth(const QuoTask &task);
    void sendStandardKey(QKeyEvent *event, int key);

    void paintRows(QPainter *painter, const QRect &area);

    QuoTaskTableModel *m_model = nullptr;
    int m_rowHeight = 1;
    bool m_updatingGeometries = false;
    QuoTaskCellDelegate *m_delegate = nullptr;
    QPointer<QuoDocument> m_document;
    QList<QMetaObject::Connection> m_documentConnections;
    QFont m_taskFont;
    bool m_usingUserFont = false;
    bool m_fontApplied = false;
    bool m_syncingSelection = false;
    int m_editingRow = -1;
    std::optional<QString> m_selectedRawText;
    // An edit that a reset of the rows closed, to open again at once.
    struct InterruptedEdit {
        QString textBefore;
        QString typed;
        int row = 0;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        bool vanished = false;
    };
    std::optional<InterruptedEdit> m_interruptedEdit;
    // The running edit's task left the list: its commit goes to the document by text.
    bool m_editVanished = false;
    QString m_vanishedTextBefore;
    QString m_vanishedCommittedText;
    // Widths of shaped texts by text, and the width of each row (-1: not measured yet) with
    // the task it was measured for, following the model's row changes, so a row is measured
    // once while it stays. A reset of the rows keeps the width of every row that still shows
    // the same task (tasks in the list are replaced, never edited in place): after a reload
    // that changed one task, only that row is measured again.
    QuoTextWidthMeter m_meter;
    QHash<QString, int> m_widthCache;
    std::vector<qint32> m_rowWidths;
    std::vector<const QuoTask *> m_rowTasks;   // null where the width is not known
    // The width of each task measured so far by its slot in the task list, for as long as the
    // slot holds that task: another search or order shows other rows, whose widths come from
    // here (on all cores) instead of being measured again.
    QuoSlotMemo m_slotWidths;
    std::vector<quint8> m_shownSlots;   // a fit's mark of the slots the rows show
    // What the last complete fit by slot found, for the next one to go only through the slots
    // shown since, while the list is as it was then: the list view's marks of the slots shown,
    // how many, the widest width and its slot (-1: none shown).
    struct SlotFit {
        bool valid = false;
        const QuoTaskList *list = nullptr;
        quint64 listRevision = 0;
        std::vector<quint8> marks;
        qsizetype shown = 0;
        qint32 widest = 0;
        qsizetype widestSlot = -1;
    };
    SlotFit m_lastSlotFit;   // its marks keep their memory from one fit to the next
    // The widest row from the last fit when the slots shown differ from it only by slots added
    // (or none gone that held the widest); nothing when a whole pass is needed.
    std::optional<int> widestSinceLastSlotFit(const std::vector<quint8> &marks, qsizetype rows, qint64 budget,
                                              bool *done);
    // measureRows() for rows whose slots are known: the widest of the widths the slots
    // remember (on all cores), the rows not measured yet measured in row order.
    bool measureRowsBySlot(const std::vector<quint32> &rowSlots, qint64 budget, int *widest);
    bool m_fitScheduled = false;
    bool m_fitWaitsForArrangement = false;
    bool m_fitSliceRunning = false;   // a later slice of a fit, from the event loop
    qint64 m_measuredTextCount = 0;
    // Goes on measuring the rows not measured yet, at most `budget` of them (< 0: all);
    // *widest is the widest row gone through. Returns whether all are measured.
    bool measureRows(qint64 budget, int *widest);
    // The rows changed: the next fit goes through them from the first.
    void invalidateContentWidth();
    // The rows are new (a reset, a new layout): the widths of the rows that show the task they
    // were measured for stay, the others are measured at the next fit. Called at once, while
    // every task remembered is still one the rows showed, so that an address is never taken
    // for a task that has since gone and whose memory a new task took.
    void keepWidthsOfSameTasks();
    size_t m_fitNextRow = 0;   // the rows before it are measured
    int m_contentWidth = 0;
    bool m_contentWidthValid = false;
};

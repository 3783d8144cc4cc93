// SPDX-License-Identifier: MIT
#pragma once
// One open task-list file: its tasks, the list view over them, undo, saving, archiving,
// and reading back changes that other programs make to the file.
//
// The document holds its tasks in one QuoTaskList, the single source of truth; the list view
// (QuoArrayController) listens to it and keeps no copy. A task in the list is never changed in
// place: a command copies it, changes the copy and replaces the slot, and records copies as
// undo arguments, so an undo replaces the line where it stands.
// Every public operation that a user action triggers opens and closes its own undo group,
// so each is one undo step; a caller may wrap several of them into one step with
// undoManager()->beginUndoGrouping()/endUndoGrouping(). One undo group is one change batch of
// the task list, and what the action did is announced once when it ends (taskListChanged,
// statusBarTextChanged, documentEditedChanged, actionFinished), never in the middle of it.
//
// The window is not known here and is given no orders: it follows the list view's changes and
// the document's reports (a task was added, an alert to show, a save failure).
//
// File access goes through QuoFileIO; failures never lose tasks in memory and are reported
// with a message a person can act on.

#include "core/document/QuoUndoManager.h"
#include "core/listviews/QuoSortType.h"
#include "core/model/QuoTask.h"
#include "core/model/QuoTaskList.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QuoArrayController;
class QuoHistoryStore;
class QuoSettings;
class QuoTaskFile;
struct QuoStatusBarValues;

// A postpone step: a non-zero count of calendar units (days, weeks, months, years, or business
// days counted forward).
struct QuoPostponeStep {
    qint64 count = 0;
    QuoCalendarUnit unit = QuoCalendarUnit::Day;
    friend bool operator==(const QuoPostponeStep &, const QuoPostponeStep &) = default;
};

class QuoTaskTextCounts;
class QuoDocument : public QObject {
    Q_OBJECT
public:
    // The settings the document and its commands read and write (sort type, filter presets,
    // undo levels, new-task and archive options); they must outlive the document.
    explicit QuoDocument(QuoSettings &settings, QObject *parent = nullptr);
    ~QuoDocument() override;

    QuoSettings &settings() const { return m_settings; }

    // ----- The file -------------------------------------------------------------------

    // Every task of the file in file order, whether shown or not.
    const QList<QuoTaskPtr> &taskList() const { return m_tasks->tasks(); }
    // The same tasks as the list that announces their changes.
    QuoTaskList *tasks() const { return m_tasks; }
    // Replaces the list (no undo step); the list view follows.
    void setTaskList(const QList<QuoTaskPtr> &tasks);
    // Whether a user action (an undo group) is under way: what it did is announced when it ends.
    bool isInAction() const;

    // Lists of kBackgroundArrangementThreshold tasks or more that are read (or read again) are
    // shown in file order at once, and filtered, sorted and counted in the background (the
    // list view's background arrangement); the status bar says "Counting…" meanwhile. Off by
    // default (quo-cli and tests arrange at once). Needs a running event loop.
    static constexpr qsizetype kBackgroundArrangementThreshold = 50000;
    void setArrangesInBackground(bool arranges);
    // The shown tasks are still the file order of a background arrangement.
    bool isArranging() const;
    // Runs `action` now, or, while arranging, once the arrangement is final (in the order
    // given): for commands on all shown tasks, which must not act on tasks the filter hides.
    void whenArranged(std::function<void()> action);

    // The file itself: reading, its form, fingerprint, watch, merge, saving. The operations
    // below forward to it.
    QuoTaskFile *taskFile() const { return m_file.get(); }

    bool usesWindowsLineEndings() const;
    void setUsesWindowsLineEndings(bool uses);
    // "\n" or "\r\n": written after every task line, also in the archive.
    const QString &preferredLineEnding() const;
    void setPreferredLineEnding(const QString &lineEnding);
    // The file began with a UTF-8 byte-order mark; it is written back in front on save.
    bool hasByteOrderMark() const;
    void setHasByteOrderMark(bool has);

    // Absolute path of the file; empty for a new document that was never saved.
    QString filePath() const;
    QString fileName() const;   // last path component, or "Untitled"
    // Largest file that reading, reloading and merging accept (QuoFileIO::defaultMaxBytes by
    // default); a larger one is refused with a message and nothing of it is loaded. For the
    // whole process.
    static void setMaximumFileSize(qint64 bytes);
    static qint64 maximumFileSize();

    // Sets the path without reading (Save As target); starts watching it.
    void setFilePath(const QString &path);

    // Reads the file at `path` into the document and starts watching it. On failure
    // *errorMessage (when given) says why and the document is unchanged.
    bool readFromFile(const QString &path, QString *errorMessage = nullptr);

    // Replaces all tasks with those decoded from `bytes` (UTF-8, LF or CR LF; empty lines
    // dropped; ids 0, 1, 2, ... in line order). Invalid UTF-8: returns false, sets
    // *errorMessage and changes nothing. No undo step.
    bool readFromData(const QByteArray &bytes, QString *errorMessage = nullptr);
    // The file's contents: every task's raw text followed by preferredLineEnding(),
    // with the byte-order mark in front when the file had one. Never fails.
    QByteArray dataOfType(const QString &typeName = QString()) const;
    // The lines dataOfType() would write, without terminators.
    QStringList taskLines() const;

    // Writes the file now (atomically; a save under way on the worker thread ends first, and a
    // scheduled one is written by this one), unless the file already holds exactly the document's
    // tasks: then nothing is written and the file keeps its bytes (a save without a change
    // never rewrites it). Before writing, a change made to the file by another
    // program since the last read or save is merged line by line with the document's own
    // changes, so neither side loses a line; the merged tasks are then shown.
    // Returns false when nothing was written: the document stays marked as changed, keeps
    // every task, emits saveFailed() with the reason, and the save is tried again at the
    // next change. A document without a path cannot be saved (returns false, no signal).
    // The read-merge-write happens under the file's QuoFileLock, so another Quo process (a
    // window, quo-cli) never saves between this document's check and its write; a program
    // that is not Quo and writes into the file while it is replaced has its bytes merged too.
    bool saveToFile();
    // The reason of the last failed save or read; empty after a successful one.
    QString lastErrorMessage() const;

    // Whether the document keeps changes that could not be saved, for another try (a window
    // does; the command-line tool, which exits, does not). Decides what failure messages
    // promise. On by default.
    void setKeepsUnsavedChanges(bool keeps);
    // Set by readFromFile when the file's last save had been interrupted and was finished from
    // its recovery copy: what happened, for the person. Empty otherwise.
    QString recoveryNotice() const;

    // Has changes that are not in the file yet.
    bool isDocumentEdited() const;

    // With list views off, the list view shows every task in file order: no filter preset,
    // search, sort or metadata, and no list-view setting is read or written (the command-line
    // tool works on all tasks by number). On by default.
    void setListViewsEnabled(bool enabled);
    bool listViewsEnabled() const { return m_listViewsEnabled; }

    // Number of milliseconds after a change before the document saves it (every change of
    // a burst goes into one save, written off the GUI thread); 0 saves at the next event-loop
    // turn. A negative value switches automatic saving off: every save is then written at once
    // on the calling thread (the command-line tool, which runs no event loop).
    void setAutosaveDelay(int ms);
    int autosaveDelay() const;

    // ----- Outside changes -------------------------------------------------------------

    // Checks the file against the fingerprint recorded at the last read or save and, when
    // another program changed it, reads it back (merging unsaved changes of the document,
    // if any). Called when the file watcher reports a settled change.
    void presentedItemDidChange();
    // Reads the file again as the undo step "Reload File", keeping the selection by text.
    // Failure (file gone, not UTF-8) keeps the tasks; the step stays recorded.
    void reloadFile();

    // ----- History of versions ---------------------------------------------------------

    // The kept versions of this document's file (QuoTaskFile::history()).
    QuoHistoryStore *history();
    // Makes the tasks those of the version's bytes as one undo step "Restore Version",
    // saved like any change (merged with outside changes). Bytes that are no UTF-8 text
    // change nothing and return false.
    bool restoreVersion(const QByteArray &bytes);

    // ----- Editing primitives (recorded as each other's inverses) ----------------------

    QuoUndoManager *undoManager() const { return m_undoManager; }
    QuoArrayController *arrayController() const { return m_arrayController; }

    // Replaces the task equal to oldTasks[i] (text and id) by a copy of newTasks[i] where it
    // stands in the file; old tasks without a partner are removed, new ones without a found
    // partner appended. The placed tasks become the selection; refreshes with save. Inverse:
    // the same replacements the other way round, so undo gives back each line at its place.
    void replaceTasks(const QList<QuoTask> &oldTasks, const QList<QuoTask> &newTasks);
    // Appends copies of the tasks (they become the selection), refreshes with save.
    // Inverse: their removal.
    void addTasks(const QList<QuoTask> &tasks);
    // Removes one task equal to each given one, refreshes with save. Inverse: the tasks that
    // were actually found go back to the positions they had (clamped to the list's end when
    // the list got shorter since), so a redo never adds a task twice.
    void removeTasks(const QList<QuoTask> &tasks);
    // Replaces every task, hidden ones included, refreshes without save.
    // Inverse: replaceAllTasks with the tasks before.
    void replaceAllTasks(const QList<QuoTask> &tasks);
    // Removes every task, without undo.
    void removeAllTasks();
    // Adds one task per non-empty text. removeAllTasksFirst: reading (texts taken exactly,
    // no undo, visual refresh); otherwise working tasks (date words, creation date), with
    // the inverse removeTasks recorded when undoActionName is not empty, and only the
    // metadata updated. Returns the added task objects.
    QList<QuoTaskPtr> addTasksFromArray(const QStringList &texts, bool removeAllTasksFirst,
                                     const QString &undoActionName);
    // All tasks replaced by those of the pieces read (empty ones make none), without undo.
    void readTasksFromPieces(const QList<QuoTaskLine> &pieces);
    // The tasks of one reading, as readFromData() makes them: one per non-empty text, in order,
    // task ids counting from `firstTaskId`, due and threshold states judged against one day.
    // They live in one block that their pointers share, freed when the last of them goes.
    static QList<QuoTaskPtr> tasksFromLines(const QStringList &texts, quint64 firstTaskId = 0);
    static QList<QuoTaskPtr> tasksFromLines(const QList<QuoTaskLine> &texts, quint64 firstTaskId = 0);
    // The same for lines the caller lets go: the tasks take them over (no reference is counted
    // for each), and the list is freed before the task pointers are made.
    static QList<QuoTaskPtr> tasksFromLines(QList<QuoTaskLine> &&texts, quint64 firstTaskId = 0);
    // Typed text with date words turned into dates: the word after the first "due:", and
    // the one after the first "t:" that starts a word, becomes its date text (yyyy-MM-dd)
    // when it is a date word (today, tomorrow, a weekday name, ...); every other occurrence
    // of the same tag gets that date too. Other text is kept as typed.
    static QString textWithDateWords(const QString &text);
    // A new task from typed text (textWithDateWords); today's creation date in front when
    // prependDateOnNewTasks.
    QuoTask createWorkingTaskWithRawText(const QString &text, quint64 taskId) const;

    // The new-task field's action: adds `text` as a task ("Add New Task"), selects it,
    // re-filters, refreshes with save. Empty text does nothing and returns false. Line breaks in
    // the text become spaces (QuoTask::lineFromTypedText).
    // Reports newTaskAdded(), saying whether the task is shown (and selected).
    bool addNewTask(const QString &text);
    // Adds one working task per line of `text` ("Paste"); lines are cut at LF, VT, FF, CR,
    // U+0085, U+2028 and U+2029. Returns the number of tasks added.
    int addNewTasksFromPasteBoard(const QString &text);
    int addNewTasksFromClipboard(const QString &clipboardText) { return addNewTasksFromPasteBoard(clipboardText); }
    int addNewTasksFromDragAndDrop(const QString &droppedText);
    // Exactly one task selected: its text, for the new-task field; nothing otherwise.
    std::optional<QString> copyTaskToNewTask() const;

    // The refresh after every change: a save scheduled (when asked; put off while another
    // program is still writing the file), re-sort and re-filter, restore the selection by text,
    // update the metadata. The table follows the list view's change.
    void refreshTaskListWithSave(bool save);
    // Filter and metadata; no save, no selection restore.
    void visualRefreshOnly();

    QList<QuoTaskPtr> getTaskListSelections() const;
    // Selects the shown tasks whose raw texts match the saved ones (each saved entry
    // matches one shown task, first in shown order). Nothing given: does nothing.
    void setTaskListSelections(const std::optional<QList<QuoTaskPtr>> &tasks);

    // Whether exactly one task is selected, so that the window can start editing it.
    bool updateSelectedTask() const;
    // The in-place edit: initialize before the edit starts, finalize with the cell's new text
    // ("Edit Task", with recurrence and archive): the selected task is replaced by one with
    // that text where it stands. The form without a text is for a task whose text was already
    // set in place: its slot is replaced all the same, so the list announces the change.
    void initializeUpdateSelectedTask();
    void finalizeUpdateSelectedTask(const QString &newText);
    void finalizeUpdateSelectedTask();
    // The end of an in-place edit whose task left the list view while it was edited (the
    // file was read again): the first task whose text is still `textBefore` gets `newText`
    // where it stands; when no task has that text any more, `newText` is added as a new task.
    // One undo step "Edit Task"; the task is selected; refreshes with save. An empty
    // `newText` changes nothing.
    void finishEditOfVanishedTask(const QString &textBefore, const QString &newText);

    // ----- Commands on the selected tasks (each one undo step) --------------------------
    // Commands with input return false when the input rule refuses it (nothing changes,
    // no undo step); the others always run, also with an empty selection.

    // Completes the open tasks of the selection and reopens the completed ones (the editor's
    // toggle); with recurrence, and archiving when archiveTasksUponCompletion is on.
    void toggleTaskCompletion();
    // Only completes: completed tasks of the selection are left alone (no step for them). Also
    // recurrence and archiving as the toggle does them.
    void completeSelectedTasks();
    // Only reopens: open tasks of the selection are left alone; nothing is archived.
    void reopenSelectedTasks();
    void deleteSelectedTasks();
    // Append / Prepend Text: the typed text's date words become dates (textWithDateWords).
    bool appendText(const QString &text);
    bool prependText(const QString &text);
    bool replaceText(const QString &findText, const QString &replacementText);
    bool setPriority(const QString &text);
    void increasePriority();
    void decreasePriority();
    void removePriority();
    void setDueDate(const QDate &date);
    void increaseDueDateByOneDay();
    void decreaseDueDateByOneDay();
    void removeDueDate();
    bool postpone(const QString &text);
    void setThresholdDate(const QDate &date);
    void increaseThresholdDateByOneDay();
    void decreaseThresholdDateByOneDay();
    void removeThresholdDate();

    // The input rules of the prompts (surrounding white space ignored). Set Priority: exactly
    // one letter A to Z, a lower-case one raised. Postpone: an optional sign, a count other
    // than 0 and an optional unit as rec: writes them: d (days, the default), w, m, y or b
    // (business days, forward only); anything else is refused.
    static std::optional<char16_t> priorityFromInput(const QString &text);
    static std::optional<QuoPostponeStep> postponeStepFromInput(const QString &text);
    // The count of a step in days (no unit or d); nothing otherwise.
    static std::optional<qint64> postponeDaysFromInput(const QString &text);

    // ----- Archiving ---------------------------------------------------------------------

    enum class ArchiveOutcome {
        Archived,         // tasks moved to the archive file
        NothingToArchive, // no completed task shown; nothing changed
        NoArchiveFile,    // archiveFilePath empty: alertRequested() was emitted
        Failed            // the archive file could not be written: nothing left the list
    };
    // Moves the shown completed tasks to the archive file ("Archive Tasks"). Its undo puts the
    // tasks back and the archive file's bytes as they were; an archive file it created is
    // removed again when the undo leaves it empty.
    ArchiveOutcome archiveCompletedTasks();
    // The archive file an archiveFilePath setting names for the task list at taskListPath: a
    // relative setting is taken relative to the task list's folder (the current folder while
    // the list has no file yet). Archiving into the task list itself is refused.
    static QString archivePathFor(const QString &archiveSetting, const QString &taskListPath);
    // Whether the two paths name the same file: the same device and inode when both exist
    // (through symbolic links, hard links and ".."), else the same name once links are followed.
    static bool isSameFile(const QString &a, const QString &b);
    // Appends `text` (UTF-8) to the file, creating it; flushed to disk before returning.
    static bool appendString(const QString &text, const QString &archiveFile, QString *errorMessage = nullptr);
    // The inverse of archiving: puts the tasks back and removes their lines from the file.
    void undoArchiveTasks(const QList<QuoTask> &tasks, const QString &archiveFile);
    // Removes one line per task from the archive file, searching from its end.
    bool removeTasks(const QList<QuoTask> &tasks, const QString &archiveFile);
    // What one archiving appended: the archive's size before (0 when it created it) and the
    // bytes written after that.
    struct ArchiveAppend {
        qint64 sizeBefore = -1;
        QByteArray bytes;
    };
    // The undo of one archiving: when the archive still ends with exactly what it appended and
    // has no other change in size, it is cut back to its bytes from before; otherwise one line
    // per task is removed as above.
    bool removeTasks(const QList<QuoTask> &tasks, const QString &archiveFile, const ArchiveAppend &appended);

    // --- List views: sorting, filtering, metadata ---
    // Implemented in QuoDocumentListViews.cpp.

    // Applies the sort type (one that names no type orders like File) to the list view, makes
    // it activeSortType, stores it in "taskListSortType" (written to disk at once) and recounts.
    void sortTaskList(QuoSortType sortType);
    void sortTaskListUsingTagforPreset(int tag) { sortTaskList(QuoSortTypes::fromStored(tag)); }
    QuoSortType activeSortType() const { return m_activeSortType; }
    void setActiveSortType(QuoSortType sortType) { m_activeSortType = sortType; }

    // Both present: all-of(preset, search); one present: that one; neither: null.
    static std::shared_ptr<const class QuoPredicate> combineFilterPresetPredicate(
        const std::shared_ptr<const QuoPredicate> &presetPredicate,
        const std::shared_ptr<const QuoPredicate> &searchFilterPredicate);
    // Preset predicate (with the hide options) combined with the search predicate becomes the
    // active filter; the settings "activeFilterPredicate" and "activeFilterPreset" are written;
    // activeFilterPredicateNumber becomes `number`; recounts.
    void changeActiveFilterPredicateToPreset(quint64 number);
    void filterTaskListUsingTagforPreset(int tag) { changeActiveFilterPredicateToPreset(tag < 0 ? 0 : quint64(tag)); }
    void removeTaskListFilter() { changeActiveFilterPredicateToPreset(0); }
    void reapplyActiveFilterPredicate() { changeActiveFilterPredicateToPreset(m_activeFilterPredicateNumber); }
    // visualRefreshOnly() when `number` is the active preset number, otherwise nothing.
    void visualRefreshIfFilterChangedAtPreset(qint32 number);
    // Dispatch of the observed keys: "selection", "searchFieldPredicate", "levelsOfUndo",
    // "filterPredicate1" to "filterPredicate9"; any other key is ignored.
    void observeValueForKeyPath(const QString &keyPath);
    // Starts the observations of the settings and of the list view's selection (once; done
    // by the window when it has loaded).
    void startObservingListViews();
    // What the window does for the list view when it has loaded: the stored sort type, and the
    // stored active preset as the filter (writing no setting).
    void applyStoredListViewSettings();

    const std::shared_ptr<const QuoPredicate> &activeFilterPredicate() const { return m_activeFilterPredicate; }
    // Sets the filter in force; the visible list is rebuilt at once (null shows every task).
    void setActiveFilterPredicate(const std::shared_ptr<const QuoPredicate> &predicate);
    quint64 activeFilterPredicateNumber() const { return m_activeFilterPredicateNumber; }
    void setActiveFilterPredicateNumber(quint64 number) { m_activeFilterPredicateNumber = number; }
    const std::shared_ptr<const QuoPredicate> &searchFieldPredicate() const { return m_searchFieldPredicate; }
    // Observed: while the list views are observed, each change re-applies the active filter.
    void setSearchFieldPredicate(const std::shared_ptr<const QuoPredicate> &predicate);
    // The search field's text: every word must occur in the raw text (case and diacritics
    // ignored); an empty text means no search condition.
    void setSearchText(const QString &text);

    // Why the list view shows no task, for the middle of an empty table; empty while it
    // shows any. A preset 1-9 still at its default (which matches nothing) says so
    // ("Filter Preset N has no rules yet. Filter ▸ Edit Filters… sets them."); otherwise the
    // list has no tasks yet, or all of them are hidden by the filter, the search, or both.
    QString emptyListHint() const;

    // Recounts both metadata objects (all tasks, shown tasks), then the status bar text.
    void updateTaskListMetadata();
    const class QuoTasklistMetadata &tasklistMetadata() const;
    const QuoTasklistMetadata &filteredTasklistMetadata() const;
    // Fills the setting "statusBarFormat" with this window's values (inside an action, once
    // when it ends; `now` computes it at once).
    void updateStatusBarText(bool now = false);
    // This window's values of the status bar tags.
    QuoStatusBarValues statusBarValues() const;
    const QString &statusBarText() const { return m_statusBarText; }
    Q_SIGNAL void statusBarTextChanged(const QString &text);

private:
    QuoSortType m_activeSortType = QuoSortType::Priority;
    quint64 m_activeFilterPredicateNumber = 0;
    std::shared_ptr<const QuoPredicate> m_activeFilterPredicate;
    std::shared_ptr<const QuoPredicate> m_searchFieldPredicate;
    mutable std::shared_ptr<QuoTasklistMetadata> m_tasklistMetadata;
    mutable std::shared_ptr<QuoTasklistMetadata> m_filteredTasklistMetadata;
    QString m_statusBarText;
    bool m_observingListViews = false;
    // Both metadata objects up to date (equal to a fresh count), without the status bar text.
    void recountTaskListMetadata();

public:
    // --- end list views ---

signals:
    // addNewTask() added a task; `shown`: it passes the filter and is the selection.
    void newTaskAdded(bool shown);
    // A user action ended; everything it changed has been announced.
    void actionFinished();
    // The window shows an alert sheet with one button.
    void alertRequested(const QString &message, const QString &informativeText, const QString &buttonTitle);
    // A save did not write the file; `message` says why and what to do.
    void saveFailed(const QString &message);
    // A save wrote the file, but not atomically (folder not writable): a warning to show.
    void saveWarning(const QString &message);
    void saved();
    // The history of versions could not be used as it should (a damaged store set aside, a
    // version not kept); reported once per problem. Opening and saving go on regardless.
    void historyProblem(const QString &message);
    void documentEditedChanged(bool edited);
    // The file was read again (reload, or merge of an outside change).
    void fileReloaded();
    // The list of tasks or their texts changed (after every refresh; once per action).
    void taskListChanged();

private:
    // What the running action has to announce when it ends.
    struct Pending {
        bool taskListChanged = false;
        bool statusBarText = false;
        std::optional<bool> newTaskAdded;
    };
    void onActionEnded();
    void onBackgroundArrangementFinished();
    std::deque<std::function<void()>> m_whenArranged;
    void announceTaskListChanged();
    void announceEdited();
    // The steps every refresh ends with: the selection back by text (when given), the metadata
    // and the status bar recounted, taskListChanged announced.
    void finishRefresh(const std::optional<QList<QuoTaskPtr>> &selection);
    // The slots of the given task objects (-1 for one not in the list), in their order.
    QList<qsizetype> positionsOf(const QList<QuoTaskPtr> &tasks) const;
    // Takes out the slots at these positions (any order), in as few changes as reasonable.
    void removePositions(QList<qsizetype> positions);
    // Puts replacements[i] into the slot of old[i], where it stands.
    void replaceTaskObjects(const QList<QuoTaskPtr> &old, const QList<QuoTaskPtr> &replacements);
    // The end of an in-place edit: `edited` takes the place of `selection`.
    void finishEdit(const QList<QuoTaskPtr> &selection, const QList<QuoTaskPtr> &edited, bool editedInPlace);
    static QList<QuoTask> copiesOf(const QList<QuoTaskPtr> &tasks);
    bool m_finishingAction = false;

    void setEdited(bool edited);
    void appendTaskObject(const QuoTaskPtr &task);
    QList<QuoTask> removeEqualTasks(const QList<QuoTask> &tasks);
    quint64 numberOfShownTasks() const;
    QList<QuoTaskPtr> selectedTasks() const;
    void applyMergedLines(const QStringList &lines);
    void onSettingChanged(const QString &key);

    // The list-view steps of a refresh (filter, preset, metadata); they forward to the
    // list-view operations.
    void listViewReapplyFilter();
    void listViewRemoveFilter();
    quint64 listViewActivePreset() const;
    void listViewChangePreset(quint64 preset);
    void listViewUpdateMetadata();

    enum class CompletionChange { Toggle, Complete, Reopen };
    void changeCompletion(CompletionChange change);

    // One change of the task list: `before` (when set) is looked up by equality (text and id,
    // the first one not yet matched) and replaced by `after` where it stands, or removed when
    // there is no `after`; an `after` whose `before` is absent or not found is inserted at
    // `position` (clamped to the list's end; -1 appends).
    struct TaskReplacement {
        std::optional<QuoTask> before;
        std::optional<QuoTask> after;
        qsizetype position = -1;
    };
    // Applies the replacements to the task list and the list view (no refresh, no undo) and
    // returns their inverse. The placed tasks become the selection when there are any.
    QList<TaskReplacement> applyReplacements(const QList<TaskReplacement> &replacements);
    // applyReplacements() as one undo step (its inverse recorded), then a refresh with save.
    void replaceTasksRecorded(const QList<TaskReplacement> &replacements);
    // Removes the given task objects (by identity) from the task list and the list view, no
    // refresh, no undo; returns the replacements that put them back where they stood.
    QList<TaskReplacement> takeTaskObjects(const QList<QuoTaskPtr> &tasks);
    // Before shown rows go: the shown task to select afterwards, the first one after the last
    // of `rows` that is not among them, else the nearest before it; null when none is left.
    QuoTaskPtr taskToSelectAfterRemovingRows(const QList<qsizetype> &rows) const;
    // The next occurrences of the completed recurring tasks among `completed` as working
    // tasks, ready to be added.
    QStringList nextOccurrencesOf(const QList<QuoTask> &completed) const;

    // Shared body of the commands that change each selected task in place.
    template <typename Change>
    void changeSelectedTasks(const char *undoName, bool refresh, Change change);
    // The same for the date commands, whose change returns false where the new date would
    // not fit a task line: then nothing changes and an alert says why.
    template <typename Change>
    void changeSelectedTaskDates(const char *undoName, Change change);
    // Whether completing the selected recurring tasks would give a next occurrence a date a
    // task line cannot hold; alerts when it would.
    bool refuseOccurrencesOutsideTaskLineDates(const QList<QuoTask> &completed);

    QuoSettings &m_settings;
    QuoTaskList *m_tasks = nullptr;
    QuoArrayController *m_arrayController = nullptr;
    QuoTaskTextCounts *m_textCounts = nullptr;
    Pending m_pending;
    bool m_announcedEdited = false;
    QuoUndoManager *m_undoManager = nullptr;
    bool m_listViewsEnabled = true;
    // The selected tasks as they were when an in-place edit began.
    std::optional<QList<QuoTask>> m_originalTasks;
    std::unique_ptr<QuoTaskFile> m_file;
};

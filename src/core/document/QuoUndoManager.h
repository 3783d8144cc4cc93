// SPDX-License-Identifier: MIT
#pragma once
// Undo and redo of a document's changes as recorded inverse calls.
//
// An inverse is a closure that, when run, undoes one change; it holds copies of whatever
// it needs (task copies, texts), never references to objects that change later.
// Everything recorded between the outermost beginUndoGrouping() and its endUndoGrouping()
// is one step; nested groups fold into the outer one. Recording while no group is open
// opens an implicit group that is closed before the next undo, redo or explicit group,
// or at the next turn of the event loop when there is one.
//
// Undoing a step runs its inverses in the reverse order of their recording; what those
// inverses record meanwhile becomes the redo step (and the other way round for redo).
// A step is named by the last name set while it was recorded; names are looked up with
// QCoreApplication::translate("QuoUndoManager", englishText).
//
// While an explicit group is open (or a step is undone or redone), stacksChanged() is held
// back and emitted once when the outermost group closes, so one user action is one signal;
// groupOpened()/groupClosed() mark the outermost explicit group (one user action).

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QuoUndoManager : public QObject {
    Q_OBJECT
public:
    using Inverse = std::function<void()>;

    explicit QuoUndoManager(QObject *parent = nullptr);
    ~QuoUndoManager() override;

    // Records an inverse into the open step. Ignored while registration is disabled.
    // Recording while neither undoing nor redoing drops the redo steps.
    void registerUndo(Inverse inverse);

    // Names the step being recorded (the redo step while undoing, and so on). The text
    // is the English name; it is passed through the translation lookup here.
    void setActionName(const QString &englishName);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }
    // An explicit group is open, or a step is being undone or redone (one user action runs).
    bool isGrouping() const { return m_explicitLevel > 0; }

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const { return m_mode == Mode::Undoing; }
    bool isRedoing() const { return m_mode == Mode::Redoing; }

    QString undoActionName() const;   // translated name of the step undo() would run; "" if none
    QString redoActionName() const;
    int undoStepCount() const;        // steps available to undo, including an open implicit group
    int redoStepCount() const;

    // 0 keeps every step; n > 0 keeps the n most recent undo and redo steps each.
    void setLevelsOfUndo(int levels);
    int levelsOfUndo() const { return m_levels; }

    // Registration can be switched off (counted, so nested off/on pairs work).
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabledCount == 0; }

    void removeAllActions();

    // Opens a group for its lifetime (one user action).
    class Group {
    public:
        explicit Group(QuoUndoManager *manager) : m_manager(manager) { m_manager->beginUndoGrouping(); }
        ~Group() { m_manager->endUndoGrouping(); }
        Group(const Group &) = delete;
        Group &operator=(const Group &) = delete;

    private:
        QuoUndoManager *m_manager;
    };

signals:
    // An inverse was recorded (the document takes this as "has unsaved changes").
    void inverseRecorded();
    // The undo or redo stacks or their names changed (once per outermost group).
    void stacksChanged();
    // The outermost explicit group (or the run of an undo or redo step) opens or closes.
    void groupOpened();
    void groupClosed();

private:
    enum class Mode { Normal, Undoing, Redoing };
    struct Step {
        QString name;
        std::vector<Inverse> inverses;
    };

    void closeImplicitGroup();
    void openStep();
    void closeStep();
    void trim(std::vector<Step> &stack) const;
    void announceStacks();
    void openOutermost();
    void closeOutermost();
    void runStep(std::vector<Step> &from, std::vector<Step> &to, Mode mode);

    std::vector<Step> m_undoStack;
    std::vector<Step> m_redoStack;
    Step m_open;                 // the step being recorded while m_groupingLevel > 0
    int m_groupingLevel = 0;
    bool m_implicitGroupOpen = false;
    bool m_closeQueued = false;
    int m_disabledCount = 0;
    int m_explicitLevel = 0;           // explicit groups (and step runs) open now
    bool m_stacksChangedPending = false;
    int m_levels = 0;
    Mode m_mode = Mode::Normal;
};

// SPDX-License-Identifier: MIT
#include "core/document/QuoUndoManager.h"

#include <QCoreApplication>
#include <QMetaObject>

// Collects inverse calls in m_open and, when the step closes, moves them to the undo stack, or to
// the redo stack while a step is being undone. Undo and redo share runStep(), which replays one
// step while a counter-step records what its inverses register. Two counters run side by side:
// m_groupingLevel tells whether a step is being recorded, implicit groups included, while
// m_explicitLevel counts explicit groups and step runs and decides when stacksChanged() is held
// back.
QuoUndoManager::QuoUndoManager(QObject *parent) : QObject(parent) {}

QuoUndoManager::~QuoUndoManager() = default;

void QuoUndoManager::registerUndo(Inverse inverse)
{
    if (!isUndoRegistrationEnabled() || !inverse)
        return;
    if (m_groupingLevel == 0) {
        // Recorded outside any explicit group: collect everything until the current
        // event has been handled into one step, as a user action would.
        openStep();
        m_groupingLevel = 1;
        m_implicitGroupOpen = true;
        // The flag outlives an implicit group that undo() or an explicit group closed early: a new
        // implicit group then relies on the call still pending instead of queuing a second one.
        if (!m_closeQueued && QCoreApplication::instance()) {
            m_closeQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_closeQueued = false;
                    closeImplicitGroup();
                },
                Qt::QueuedConnection);
        }
    }
    // Only a fresh change makes the redo steps obsolete. What a running undo or redo records must
    // leave the remaining redo steps in place.
    if (m_mode == Mode::Normal)
        m_redoStack.clear();
    m_open.inverses.push_back(std::move(inverse));
    emit inverseRecorded();
    announceStacks();
}

void QuoUndoManager::setActionName(const QString &englishName)
{
    const QString name = QCoreApplication::translate("QuoUndoManager", englishName.toUtf8().constData());
    if (m_groupingLevel > 0) {
        m_open.name = name;
    } else {
        // No step is being recorded: the name goes to the step that was recorded last.
        std::vector<Step> &stack = m_mode == Mode::Undoing ? m_redoStack : m_undoStack;
        if (stack.empty())
            return;
        stack.back().name = name;
    }
    announceStacks();
}

void QuoUndoManager::beginUndoGrouping()
{
    // This must come first: it sets m_groupingLevel back to 0, so the explicit group starts a step
    // of its own instead of nesting in the implicit one.
    closeImplicitGroup();
    if (m_groupingLevel == 0)
        openStep();
    ++m_groupingLevel;
    openOutermost();
}

void QuoUndoManager::endUndoGrouping()
{
    if (m_groupingLevel == 0)
        return;
    // The step is closed before the explicit level drops, so its announcement is still held back
    // and goes out once, ahead of groupClosed().
    if (--m_groupingLevel == 0)
        closeStep();
    closeOutermost();
}

void QuoUndoManager::openOutermost()
{
    if (m_explicitLevel++ == 0)
        emit groupOpened();
}

void QuoUndoManager::closeOutermost()
{
    if (m_explicitLevel == 0)
        return;
    if (m_explicitLevel > 1) {
        --m_explicitLevel;
        return;
    }
    // Still inside the action for the listeners of stacksChanged; groupClosed ends it.
    if (m_stacksChangedPending) {
        m_stacksChangedPending = false;
        emit stacksChanged();
    }
    m_explicitLevel = 0;
    emit groupClosed();
}

void QuoUndoManager::announceStacks()
{
    if (m_explicitLevel > 0) {
        m_stacksChangedPending = true;
        return;
    }
    emit stacksChanged();
}

bool QuoUndoManager::canUndo() const
{
    return undoStepCount() > 0;
}

bool QuoUndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

int QuoUndoManager::undoStepCount() const
{
    // An open implicit step counts because undo() closes it first and can then run it: two closed
    // steps and an open one give 3. An open explicit group does not count, as undo() does nothing
    // until it ends.
    const bool openCounts = m_implicitGroupOpen && !m_open.inverses.empty() && m_mode == Mode::Normal;
    return int(m_undoStack.size()) + (openCounts ? 1 : 0);
}

int QuoUndoManager::redoStepCount() const
{
    return int(m_redoStack.size());
}

QString QuoUndoManager::undoActionName() const
{
    if (m_implicitGroupOpen && !m_open.inverses.empty() && m_mode == Mode::Normal)
        return m_open.name;
    return m_undoStack.empty() ? QString() : m_undoStack.back().name;
}

QString QuoUndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back().name;
}

void QuoUndoManager::undo()
{
    closeImplicitGroup();
    if (m_groupingLevel > 0 || m_mode != Mode::Normal || m_undoStack.empty())
        return;
    runStep(m_undoStack, m_redoStack, Mode::Undoing);
}

void QuoUndoManager::redo()
{
    closeImplicitGroup();
    if (m_groupingLevel > 0 || m_mode != Mode::Normal || m_redoStack.empty())
        return;
    runStep(m_redoStack, m_undoStack, Mode::Redoing);
}

void QuoUndoManager::runStep(std::vector<Step> &from, std::vector<Step> &to, Mode mode)
{
    Q_UNUSED(to);
    // The step leaves the stack before it runs, so its closures stay alive even if an inverse
    // changes the stacks.
    Step step = std::move(from.back());
    from.pop_back();
    m_mode = mode;
    openOutermost();
    openStep();
    m_open.name = step.name;   // the counter-step keeps the name unless its inverses rename it
    m_groupingLevel = 1;
    for (auto it = step.inverses.rbegin(); it != step.inverses.rend(); ++it)
        (*it)();
    m_groupingLevel = 0;
    // closeStep() picks the target stack by m_mode, so the mode may return to Normal only
    // afterwards. If the inverses recorded nothing, no counter-step is pushed.
    closeStep();
    m_mode = Mode::Normal;
    announceStacks();
    closeOutermost();
}

void QuoUndoManager::setLevelsOfUndo(int levels)
{
    m_levels = levels < 0 ? 0 : levels;
    trim(m_undoStack);
    trim(m_redoStack);
    announceStacks();
}

void QuoUndoManager::disableUndoRegistration()
{
    ++m_disabledCount;
}

void QuoUndoManager::enableUndoRegistration()
{
    if (m_disabledCount > 0)
        --m_disabledCount;
}

void QuoUndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    if (m_groupingLevel > 0)
        m_open = Step();
    // An implicit group is dropped altogether, while an explicit one stays open with an emptied
    // step, so that its endUndoGrouping() still finds its level.
    if (m_implicitGroupOpen) {
        m_implicitGroupOpen = false;
        m_groupingLevel = 0;
    }
    announceStacks();
}

void QuoUndoManager::closeImplicitGroup()
{
    if (!m_implicitGroupOpen)
        return;
    m_implicitGroupOpen = false;
    m_groupingLevel = 0;
    closeStep();
}

void QuoUndoManager::openStep()
{
    m_open = Step();
}

void QuoUndoManager::closeStep()
{
    Step step = std::move(m_open);
    m_open = Step();
    if (step.inverses.empty())
        return;
    std::vector<Step> &target = m_mode == Mode::Undoing ? m_redoStack : m_undoStack;
    target.push_back(std::move(step));
    trim(target);
    announceStacks();
}

void QuoUndoManager::trim(std::vector<Step> &stack) const
{
    if (m_levels <= 0 || stack.size() <= size_t(m_levels))
        return;
    // The oldest steps are at the front: with 5 steps and a limit of 3, the first 2 go.
    stack.erase(stack.begin(), stack.begin() + (stack.size() - size_t(m_levels)));
}

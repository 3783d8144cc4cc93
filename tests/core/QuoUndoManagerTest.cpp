// SPDX-License-Identifier: MIT
#include "core/document/QuoUndoManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A value that changes only through "set", which records its own inverse, the way the
// document's primitives do.
struct Register {
    explicit Register(QuoUndoManager &u) : undo(u) {}
    QuoUndoManager &undo;
    int value = 0;
    std::vector<int> log;
    void set(int v)
    {
        const int old = value;
        // Registered before value changes, with the old value copied. Since the inverse calls
        // set() again, undoing registers in turn, and that is what redo runs. The lambda holds
        // this, so the Register must stay in place as long as its steps may run.
        undo.registerUndo([this, old] { set(old); });
        value = v;
        log.push_back(v);
    }
};

} // namespace

TEST(QuoUndoManager, OneStepPerGroupUndoneInReverseAndRedone)
{
    QuoUndoManager undo;
    Register r(undo);
    undo.beginUndoGrouping();
    r.set(1);
    undo.beginUndoGrouping();   // a nested group folds into the outer one
    r.set(2);
    undo.endUndoGrouping();
    r.set(3);
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoStepCount(), 1);

    r.log.clear();
    undo.undo();
    EXPECT_EQ(r.value, 0);
    // The group recorded the old values 0, 1 and 2, which come back last first. While undoing,
    // set() records 3, 2 and 1, so redo yields 1, 2, 3.
    EXPECT_EQ(r.log, (std::vector<int>{2, 1, 0}));   // inverses in reverse order
    EXPECT_EQ(undo.undoStepCount(), 0);
    EXPECT_EQ(undo.redoStepCount(), 1);

    r.log.clear();
    undo.redo();
    EXPECT_EQ(r.value, 3);
    EXPECT_EQ(r.log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(undo.undoStepCount(), 1);
    EXPECT_EQ(undo.redoStepCount(), 0);

    undo.undo();
    EXPECT_EQ(r.value, 0);
    // A new change drops what could be redone.
    undo.beginUndoGrouping();
    r.set(7);
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canRedo());
}

TEST(QuoUndoManager, StepIsNamedByTheLastNameSetAndRedoKeepsIt)
{
    QuoUndoManager undo;
    Register r(undo);
    undo.beginUndoGrouping();
    undo.setActionName(QStringLiteral("Toggle Completion"));
    r.set(1);
    undo.setActionName(QStringLiteral("Archive Tasks"));
    undo.endUndoGrouping();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Archive Tasks"));
    undo.undo();
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Archive Tasks"));

    // A name set while undoing names the redo step.
    QuoUndoManager undo2;
    int v = 0;
    // A std::function rather than auto, because the inverse calls set by name. The inverse holds
    // it by reference, so set must still exist when a step runs.
    std::function<void(int)> set = [&](int n) {
        const int old = v;
        undo2.registerUndo([&, old] {
            undo2.setActionName(QStringLiteral("Remove Tasks From Archive"));
            set(old);
        });
        v = n;
    };
    undo2.beginUndoGrouping();
    undo2.setActionName(QStringLiteral("Archive Tasks"));
    set(5);
    undo2.endUndoGrouping();
    undo2.undo();
    EXPECT_EQ(undo2.redoActionName(), QStringLiteral("Remove Tasks From Archive"));
}

TEST(QuoUndoManager, LevelsLimitDropsOldestAndZeroKeepsAll)
{
    QuoUndoManager undo;
    Register r(undo);
    for (int i = 1; i <= 5; ++i) {
        undo.beginUndoGrouping();
        r.set(i);
        undo.endUndoGrouping();
    }
    EXPECT_EQ(undo.undoStepCount(), 5);
    // Of the steps for 1 to 5 only those for 4 and 5 remain. Their inverses restore 4 and then 3,
    // so the value stops at 3, not 0.
    undo.setLevelsOfUndo(2);   // applied to the steps already there
    EXPECT_EQ(undo.undoStepCount(), 2);
    undo.undo();
    undo.undo();
    EXPECT_EQ(r.value, 3);
    EXPECT_FALSE(undo.canUndo());
    undo.setLevelsOfUndo(0);
    for (int i = 0; i < 50; ++i) {
        undo.beginUndoGrouping();
        r.set(i);
        undo.endUndoGrouping();
    }
    EXPECT_EQ(undo.undoStepCount(), 50);
}

TEST(QuoUndoManager, DisabledRegistrationRemoveAllAndEmptyGroups)
{
    QuoUndoManager undo;
    Register r(undo);
    int recorded = 0;
    QObject::connect(&undo, &QuoUndoManager::inverseRecorded, [&] { ++recorded; });
    undo.disableUndoRegistration();
    // Disabling nests: two calls need two enabling ones. Until then set() changes the value but
    // leaves no step and no signal, even inside a group.
    undo.disableUndoRegistration();
    undo.beginUndoGrouping();
    r.set(1);
    undo.endUndoGrouping();
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(recorded, 0);

    undo.beginUndoGrouping();   // a group with nothing recorded is no step
    // A name alone does not turn the group into a step.
    undo.setActionName(QStringLiteral("Nothing"));
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());

    undo.beginUndoGrouping();
    r.set(2);
    undo.endUndoGrouping();
    EXPECT_EQ(recorded, 1);
    undo.undo();
    undo.beginUndoGrouping();
    r.set(3);
    undo.endUndoGrouping();
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST(QuoUndoManager, RecordingOutsideAGroupIsOneStepUntilTheEventLoopTurns)
{
    // QCoreApplication keeps references to argc and argv, so both are locals that outlive app. The
    // application is there for processEvents(), which ends the step that the first two changes
    // share.
    int argc = 1;
    char name[] = "QuoUndoManagerTest";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QuoUndoManager undo;
    Register r(undo);
    r.set(1);
    r.set(2);
    EXPECT_EQ(undo.undoStepCount(), 1);
    QCoreApplication::processEvents();
    r.set(3);
    EXPECT_EQ(undo.undoStepCount(), 2);
    undo.undo();   // closes the open step first
    // Only 3 is taken back, as it was recorded after the event loop turned; the next undo() takes
    // back 2 and 1 together.
    EXPECT_EQ(r.value, 2);
    undo.undo();
    EXPECT_EQ(r.value, 0);
}

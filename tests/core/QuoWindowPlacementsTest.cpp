// SPDX-License-Identifier: MIT
#include "core/app/QuoUserDefaults.h"
#include "core/app/QuoWindowPlacements.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks that window placements, kept as byte strings in the user defaults, are stored per file
// path, limited in number and readable again after damage. Tests write through
// setPlacementForPath() and read back through placementForPath(), which gives an empty array when
// nothing is stored. Both go through the shared QuoUserDefaults::standard(), so SetUp() points it
// at a fresh temporary folder before each test and no placement leaks from one to the next.
class QuoWindowPlacementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHome.isValid());
        QuoUserDefaults::resetForTesting(configHome.path());
    }
    QTemporaryDir configHome;
};

TEST_F(QuoWindowPlacementsTest, EachFileKeepsItsOwnPlacement)
{
    EXPECT_TRUE(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt").isEmpty());
    // The length is given because the value is binary: two control bytes and eight letters make
    // 10, and all of them must come back.
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt", QByteArray("\x01\x02geometry", 10));
    // Paths are compared in cleaned form: this one is read back below as /home/u/done.txt.
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), "/home/u/work/../done.txt", "other");
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/./todo.txt"), QByteArray("\x01\x02geometry", 10));
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/done.txt"), "other");
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt", "moved");
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt"), "moved");
    // Nothing to store: nothing changes.
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), "", "x");
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt", "");
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt"), "moved");

    // A reset of the settings keeps where the windows were.
    QuoUserDefaults::standard().resetUserDefaults();
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt"), "moved");
}

TEST_F(QuoWindowPlacementsTest, OldestPlacementGoesWhenTheListIsFull)
{
    const auto path = [](int i) { return QStringLiteral("/tmp/f%1.txt").arg(i); };
    for (int i = 0; i < QuoWindowPlacements::maximumCount; ++i)
        QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), path(i), QByteArray::number(i));
    // Storing the first again makes it the newest; the second is then the oldest.
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), path(0), "again");
    // This goes one over the limit. The order is now f1, f2, ..., f0, so f1 has to make room.
    // Index 1000 must not be among those filled above, so maximumCount may not exceed 1000.
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), path(1000), "new");
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), path(0)), "again");
    EXPECT_TRUE(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), path(1)).isEmpty());
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), path(2)), "2");
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), path(1000)), "new");
}

TEST_F(QuoWindowPlacementsTest, DamagedStoreReadsAsEmpty)
{
    // Writes broken JSON straight under the key. Reading must give an empty placement, and the
    // next store must replace the damaged text.
    QuoUserDefaults::standard().setObject(QString("{not json"), QuoWindowPlacements::settingsKey());
    EXPECT_TRUE(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt").isEmpty());
    QuoWindowPlacements::setPlacementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt", "fresh");
    EXPECT_EQ(QuoWindowPlacements::placementForPath(QuoUserDefaults::standard(), "/home/u/todo.txt"), "fresh");
}

} // namespace

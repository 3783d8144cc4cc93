// SPDX-License-Identifier: MIT
#include "core/app/QuoRecentFiles.h"
#include "core/app/QuoUserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QuoRecentFiles, MostRecentFirstWithoutDuplicatesAndAtMostTen)
{
    QStringList list;
    // Twelve files are added, 0 to 11. Each goes to the front and the oldest drop off the end, so
    // 11 to 2 remain and 0 and 1 are gone.
    for (int i = 0; i < 12; ++i)
        list = QuoRecentFiles::withPathAdded(list, QStringLiteral("/f/%1.txt").arg(i));
    ASSERT_EQ(list.size(), QuoRecentFiles::maximumCount);
    EXPECT_EQ(list.first(), QStringLiteral("/f/11.txt"));
    EXPECT_EQ(list.last(), QStringLiteral("/f/2.txt"));

    // Opening a listed file again moves it to the front, also when spelt differently.
    list = QuoRecentFiles::withPathAdded(list, QStringLiteral("/f/sub/../5.txt"));
    EXPECT_EQ(list.first(), QStringLiteral("/f/5.txt"));
    EXPECT_EQ(list.count(QStringLiteral("/f/5.txt")), 1);
    // The list was full, so an unchanged size shows that the old entry moved and pushed nothing
    // out.
    EXPECT_EQ(list.size(), QuoRecentFiles::maximumCount);

    list = QuoRecentFiles::withPathRemoved(list, QStringLiteral("/f/./5.txt"));
    EXPECT_FALSE(list.contains(QStringLiteral("/f/5.txt")));
    // An empty path is ignored and the list comes back as it was.
    EXPECT_EQ(QuoRecentFiles::withPathAdded(list, QString()), list);
}

TEST(QuoRecentFiles, StoredListSurvivesAResetOfTheSettings)
{
    // Declared first because QTemporaryDir deletes its directory when it goes out of scope, and
    // the settings read and write there throughout the test.
    QTemporaryDir config;
    QuoUserDefaults::resetForTesting(config.path());
    QuoRecentFiles::addToStoredList(QuoUserDefaults::standard(), QStringLiteral("/a/todo.txt"));
    QuoRecentFiles::addToStoredList(QuoUserDefaults::standard(), QStringLiteral("/b/todo.txt"));
    EXPECT_EQ(QuoRecentFiles::storedList(QuoUserDefaults::standard()), (QStringList{"/b/todo.txt", "/a/todo.txt"}));
    // Resetting the preferences must leave the recent files alone.
    QuoUserDefaults::standard().resetUserDefaults();
    EXPECT_EQ(QuoRecentFiles::storedList(QuoUserDefaults::standard()), (QStringList{"/b/todo.txt", "/a/todo.txt"}));
    // Written out and read back as a list, also with a single entry.
    ASSERT_TRUE(QuoUserDefaults::standard().sync());
    // Starting again on the same directory makes the next read come from what sync wrote, so the
    // sync has to come first.
    QuoUserDefaults::resetForTesting(config.path());
    EXPECT_EQ(QuoRecentFiles::storedList(QuoUserDefaults::standard()), (QStringList{"/b/todo.txt", "/a/todo.txt"}));
    QuoRecentFiles::removeFromStoredList(QuoUserDefaults::standard(), QStringLiteral("/b/todo.txt"));
    ASSERT_TRUE(QuoUserDefaults::standard().sync());
    QuoUserDefaults::resetForTesting(config.path());
    // A list of one is the delicate case, since a settings file can give a single entry back as a
    // plain string.
    EXPECT_EQ(QuoRecentFiles::storedList(QuoUserDefaults::standard()), QStringList{"/a/todo.txt"});
    QuoRecentFiles::clearStoredList(QuoUserDefaults::standard());
    EXPECT_TRUE(QuoRecentFiles::storedList(QuoUserDefaults::standard()).isEmpty());
}

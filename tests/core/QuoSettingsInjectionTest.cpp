// SPDX-License-Identifier: MIT
// The document, its commands, the filter presets and the status bar text read and write the
// settings they are given, and only those: a document on an in-memory store leaves the
// process-wide store (and its file) untouched, and a failed save of its settings is reported
// through the store it was given.

#include "QuoMemorySettings.h"
#include "QuoTestClock.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoTasklistMetadata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsInjection : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "QuoSettingsInjectionTest";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        ASSERT_TRUE(m_dir.isValid());
        QuoUserDefaults::resetForTesting(m_dir.path());
    }

    QStringList shownTexts(const QuoDocument &document) const
    {
        QStringList texts;
        for (const QuoTaskPtr &task : document.arrayController()->arrangedObjects())
            texts.append(task->rawText());
        return texts;
    }

    QTemporaryDir m_dir;
    QuoTestClock m_clock{QDate(2020, 3, 4)};
    QuoMemorySettings m_settings;
};

TEST_F(SettingsInjection, DocumentReadsAndWritesOnlyTheStoreItIsGiven)
{
    // Opposite values in the two stores: what the document does shows which one it read.
    m_settings.setBool(true, QStringLiteral("prependDateOnNewTasks"));
    m_settings.setInteger(1, QStringLiteral("levelsOfUndo"));
    m_settings.setObject(QStringLiteral("rawText CONTAINS 'b'"), QStringLiteral("filterPredicate2"));
    QuoUserDefaults &standard = QuoUserDefaults::standard();
    standard.setBool(false, QStringLiteral("prependDateOnNewTasks"));
    standard.setObject(QStringLiteral("rawText CONTAINS 'a'"), QStringLiteral("filterPredicate2"));

    QuoDocument document(m_settings);
    ASSERT_TRUE(document.readFromData("alpha\nbravo\n"));
    document.applyStoredListViewSettings();
    const qsizetype writesBefore = m_settings.writtenKeys().size();

    ASSERT_TRUE(document.addNewTask(QStringLiteral("charlie")));
    EXPECT_EQ(document.taskList().last()->rawText(), QStringLiteral("2020-03-04 charlie"));

    document.sortTaskList(QuoSortType::Alphabetical);
    document.changeActiveFilterPredicateToPreset(2);
    EXPECT_EQ(shownTexts(document), QStringList({QStringLiteral("bravo")}));
    EXPECT_EQ(m_settings.integerForKey(QStringLiteral("taskListSortType")), 8);
    EXPECT_EQ(m_settings.integerForKey(QStringLiteral("activeFilterPreset")), 2);
    EXPECT_GE(m_settings.syncCount(), 1);
    EXPECT_GT(m_settings.writtenKeys().size(), writesBefore);

    // One level of undo, as the given store says: the second step back is not there.
    ASSERT_TRUE(document.arrayController()->setSelectionIndexes({0}));
    ASSERT_TRUE(document.setPriority(QStringLiteral("A")));
    document.undoManager()->undo();
    EXPECT_FALSE(document.undoManager()->canUndo());

    // Its own store changed live: a preset edited there refilters the open document.
    m_settings.setObject(QStringLiteral("rawText CONTAINS 'alpha'"), QStringLiteral("filterPredicate2"));
    document.startObservingListViews();
    m_settings.setObject(QStringLiteral("rawText CONTAINS 'lph'"), QStringLiteral("filterPredicate2"));
    document.changeActiveFilterPredicateToPreset(2);
    EXPECT_EQ(shownTexts(document), QStringList({QStringLiteral("alpha")}));

    // Nothing reached the process-wide store or its file.
    EXPECT_FALSE(standard.hasStoredValue(QStringLiteral("taskListSortType")));
    EXPECT_FALSE(standard.hasStoredValue(QStringLiteral("activeFilterPreset")));
    EXPECT_EQ(standard.stringForKey(QStringLiteral("filterPredicate2")), QStringLiteral("rawText CONTAINS 'a'"));
    EXPECT_TRUE(standard.sync());
    QuoUserDefaults::resetForTesting(m_dir.path());
    EXPECT_FALSE(QuoUserDefaults::standard().hasStoredValue(QStringLiteral("taskListSortType")));
}

TEST_F(SettingsInjection, AFailedSaveOfTheSortTypeIsReportedThroughTheGivenStore)
{
    QuoDocument document(m_settings);
    ASSERT_TRUE(document.readFromData("b\na\n"));
    m_settings.failNextSyncs(1);
    document.sortTaskList(QuoSortType::Alphabetical);
    ASSERT_EQ(m_settings.problems().size(), 1);
    EXPECT_FALSE(m_settings.problems().first().isEmpty());
    // The sort applied all the same, and the value is kept for the next save.
    EXPECT_EQ(shownTexts(document), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(m_settings.integerForKey(QStringLiteral("taskListSortType")), 8);
}

TEST_F(SettingsInjection, PresetsAndStatusBarTextUseTheirStore)
{
    QuoFilterPredicates presets(m_settings);
    presets.setFilterPredicateToPresetNumber(QuoPredicate::parse(QStringLiteral("rawText CONTAINS 'x'")).predicate, 4);
    presets.setActiveFilterPredicatePresetNumber(4);
    EXPECT_EQ(QuoFilterPredicates(m_settings).activeFilterPredicatePresetNumber(), 4u);
    EXPECT_EQ(QuoFilterPredicates(m_settings).activeFilterPredicate()->canonicalText(),
              QStringLiteral("rawText CONTAINS \"x\""));
    EXPECT_EQ(QuoFilterPredicates(QuoUserDefaults::standard()).activeFilterPredicatePresetNumber(), 0u);

    const QuoTasklistMetadata none;
    const QuoStatusBarValues values{&none, &none, 4, QuoSortType::Priority, 0};
    m_settings.setBool(true, QStringLiteral("hideFutureTasks"));
    EXPECT_EQ(QuoDocumentStatusBarText(values, QStringLiteral("{Hide Future Tasks}/{Hide Hidden Tasks}"), m_settings)
                  .statusBarText(),
              QStringLiteral("Yes/No"));
    EXPECT_EQ(QuoDocumentStatusBarText(values, QStringLiteral("{Hide Future Tasks}"), QuoUserDefaults::standard())
                  .statusBarText(),
              QStringLiteral("No"));
}

} // namespace

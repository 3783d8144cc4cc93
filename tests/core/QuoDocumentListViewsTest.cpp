#include "QuoDocumentTestSupport.h"

#include "app/QuoUserDefaults.h"
#include "document/QuoArrayController.h"
#include "filters/QuoFilterPredicates.h"
#include "listviews/QuoDocumentStatusBarText.h"
#include "listviews/QuoTasklistMetadata.h"

namespace {

QuoUserDefaults &defaults()
{
    return QuoUserDefaults::standard();
}

QuoPredicatePtr parsed(const char *text)
{
    return QuoPredicate::parse(QString::fromUtf8(text)).predicate;
}

class DocumentListViewsTest : public QuoDocumentFixture {
protected:
    void SetUp() override
    {
        QuoDocumentFixture::SetUp();
        open({"(B) call mom +family", "buy café beans @shop", "(A) pay rent due:2020-03-04",
              "secret h:1", "later t:2020-04-01", "x 2020-03-01 done +family"});
    }
};

TEST_F(DocumentListViewsTest, SortTaskListAppliesStoresAndRecounts)
{
    m_doc->sortTaskList(8);
    EXPECT_EQ(m_doc->activeSortType(), 8u);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("taskListSortType")), 8);
    EXPECT_TRUE(defaults().hasStoredValue(QStringLiteral("taskListSortType")));
    EXPECT_EQ(shownTexts().front(), QStringLiteral("(A) pay rent due:2020-03-04"));
    EXPECT_TRUE(m_doc->statusBarText().contains(QStringLiteral("Sort: Alphabetical")));
    m_doc->sortTaskList(12);   // orders by task number
    EXPECT_EQ(shownTexts(), texts());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("taskListSortType")), 12);
    m_doc->sortTaskListUsingTagforPreset(1);
    EXPECT_EQ(shownTexts().front(), QStringLiteral("(A) pay rent due:2020-03-04"));
}

TEST_F(DocumentListViewsTest, ActiveFilterCombinesPresetHideOptionsAndSearch)
{
    m_doc->sortTaskList(0);
    m_doc->changeActiveFilterPredicateToPreset(0);
    EXPECT_EQ(m_doc->activeFilterPredicate()->canonicalText(), QStringLiteral("TRUEPREDICATE"));
    EXPECT_EQ(shownTexts().size(), 6);

    m_doc->setSearchText(QStringLiteral("CAFE beans"));
    m_doc->reapplyActiveFilterPredicate();
    EXPECT_EQ(m_doc->activeFilterPredicate()->canonicalText(),
              QStringLiteral("(TRUEPREDICATE) AND (rawText CONTAINS[cd] \"CAFE\" AND rawText CONTAINS[cd] \"beans\")"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("buy café beans @shop")});

    setSetting(QStringLiteral("hideHiddenTasks"), true);
    QuoFilterPredicates::setFilterPredicateToPresetNumber(parsed("rawText CONTAINS 'a'"), 2);
    m_doc->changeActiveFilterPredicateToPreset(2);
    EXPECT_EQ(m_doc->activeFilterPredicate()->canonicalText(),
              QStringLiteral("((AND (isHidden == 0)) AND rawText CONTAINS \"a\") AND (rawText CONTAINS[cd] \"CAFE\" "
                             "AND rawText CONTAINS[cd] \"beans\")"));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("activeFilterPreset")), 2);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("activeFilterPredicate")),
              m_doc->activeFilterPredicate()->canonicalText());
    EXPECT_EQ(m_doc->activeFilterPredicateNumber(), 2u);

    // Switching presets keeps the search; removing the filter keeps it too.
    m_doc->removeTaskListFilter();
    EXPECT_EQ(m_doc->activeFilterPredicateNumber(), 0u);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("buy café beans @shop")});
    m_doc->setSearchText(QStringLiteral("   "));
    m_doc->reapplyActiveFilterPredicate();
    EXPECT_EQ(shownTexts().size(), 5);   // the hidden task stays hidden
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("secret h:1")));

    // A preset at its default shows nothing; the counts of all tasks stay.
    m_doc->filterTaskListUsingTagforPreset(7);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(m_doc->filteredTasklistMetadata().allTaskCount(), 0);
    EXPECT_EQ(m_doc->tasklistMetadata().allTaskCount(), 6);
    EXPECT_EQ(m_doc->tasklistMetadata().hiddenCount(), 1);
    EXPECT_TRUE(m_doc->statusBarText().startsWith(QStringLiteral("Filter #: 7 | Sort: File | Tasks: 0 of 6")))
        << m_doc->statusBarText().toStdString();
}

TEST_F(DocumentListViewsTest, ObservationsFollowPresetsSearchAndSelection)
{
    QuoDocument other;
    m_doc->startObservingListViews();
    other.startObservingListViews();
    m_doc->sortTaskList(0);
    m_doc->changeActiveFilterPredicateToPreset(5);
    other.changeActiveFilterPredicateToPreset(3);
    EXPECT_TRUE(shownTexts().isEmpty());
    const QuoPredicatePtr other3 = other.activeFilterPredicate();

    // Editing preset 5 refreshes the window on preset 5 only.
    QuoFilterPredicates::setFilterPredicateToPresetNumber(parsed("rawText CONTAINS[c] 'FAMILY'"), 5);
    EXPECT_EQ(shownTexts(), (QStringList{"(B) call mom +family", "x 2020-03-01 done +family"}));
    EXPECT_EQ(other.activeFilterPredicate(), other3);
    EXPECT_EQ(other.activeFilterPredicateNumber(), 3u);

    // The search field's predicate re-applies the filter at once.
    m_doc->setSearchText(QStringLiteral("mom"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("(B) call mom +family")});
    m_doc->setSearchFieldPredicate(nullptr);
    EXPECT_EQ(shownTexts().size(), 2);

    // Selection changes rebuild the status bar text.
    defaults().setObject(QStringLiteral("{Selected} of {Shown Tasks}"), QStringLiteral("statusBarFormat"));
    m_doc->arrayController()->setSelectionIndexes({0, 1});
    EXPECT_EQ(m_doc->statusBarText(), QStringLiteral("2 of 2"));

    // Resetting all presets refreshes the window on one of them: preset 5 shows nothing again.
    QuoFilterPredicates::resetAllFilterPredicates();
    EXPECT_TRUE(shownTexts().isEmpty());

    // A new document starts with the stored active preset number: the last one applied, here by
    // the refresh of the window on preset 5.
    QuoDocument later;
    EXPECT_EQ(later.activeFilterPredicateNumber(), 5u);
    m_doc->observeValueForKeyPath(QStringLiteral("unrelated"));
    m_doc->visualRefreshIfFilterChangedAtPreset(-1);
}

// The counts taken while filtering and the skipped recount of unchanged tasks must equal a
// recount from scratch, also after a task was edited in place.
TEST_F(DocumentListViewsTest, CountsAfterAFilterChangeEqualAFreshCount)
{
    auto expectFresh = [this] {
        QuoTasklistMetadata all, shown;
        all.updateMetadataFromTaskArray(m_doc->taskList());
        shown.updateMetadataFromTaskArray(m_doc->arrayController()->arrangedObjects());
        for (const auto &[got, want] : {std::pair{&m_doc->tasklistMetadata(), &all},
                                        std::pair{&m_doc->filteredTasklistMetadata(), &shown}}) {
            EXPECT_EQ(got->allTaskCount(), want->allTaskCount());
            EXPECT_EQ(got->completedTaskCount(), want->completedTaskCount());
            EXPECT_EQ(got->dueTodayTaskCount(), want->dueTodayTaskCount());
            EXPECT_EQ(got->hiddenCount(), want->hiddenCount());
            EXPECT_EQ(got->projectsArray(), want->projectsArray());
            EXPECT_EQ(got->contextsArray(), want->contextsArray());
            EXPECT_EQ(got->projectTaskCounts(), want->projectTaskCounts());
            EXPECT_EQ(got->priorityTaskCounts(), want->priorityTaskCounts());
        }
    };
    m_doc->setSearchText(QStringLiteral("a"));
    m_doc->reapplyActiveFilterPredicate();
    expectFresh();
    m_doc->taskList().front()->setRawText(QStringLiteral("(C) call dad +work @home due:2020-03-04"));
    m_doc->reapplyActiveFilterPredicate();
    expectFresh();
    EXPECT_EQ(m_doc->tasklistMetadata().projectTaskCounts().value(QStringLiteral("+work")), 1);
    EXPECT_EQ(m_doc->tasklistMetadata().dueTodayTaskCount(), 2);
    m_doc->setSearchText(QString());
    m_doc->reapplyActiveFilterPredicate();
    expectFresh();
}

TEST_F(DocumentListViewsTest, LoadedWindowAppliesTheStoredSortAndPresetWithoutWritingTheFilter)
{
    QuoFilterPredicates::setFilterPredicateToPresetNumber(parsed("rawText CONTAINS 'family'"), 4);
    defaults().setInteger(4, QStringLiteral("activeFilterPreset"));
    defaults().setInteger(8, QStringLiteral("taskListSortType"));
    defaults().removeObjectForKey(QStringLiteral("activeFilterPredicate"));
    m_doc->applyStoredListViewSettings();
    EXPECT_EQ(m_doc->activeSortType(), 8u);
    EXPECT_EQ(shownTexts(), (QStringList{"(B) call mom +family", "x 2020-03-01 done +family"}));
    EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("activeFilterPredicate")));
}

} // namespace

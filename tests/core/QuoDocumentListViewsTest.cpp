// SPDX-License-Identifier: MIT
#include "QuoDocumentTestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoTaskFiltering.h"
#include "core/listviews/QuoTaskSorting.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "TaskListGenerator.h"

namespace {

// Drives a document over task lists and checks what sorting, presets, hide options and search text
// make it show, count and remember. Most tests change an input on the document or the shared user
// defaults, have the filter applied, then compare the shown lines and the two sets of counts with
// literal values. The later tests use 1500 generated tasks and compare the document's shortcut
// results with a calculation from scratch. The user defaults carry state between documents: the
// sort type, the active preset number and the preset predicates are stored there, so a test sets
// them before the document reads them.
QuoUserDefaults &defaults()
{
    return QuoUserDefaults::standard();
}

QuoPredicatePtr parsed(const char *text)
{
    // Keeps just the predicate of the parse result; a text that fails to parse is not reported
    // here, so pass well-formed literals.
    return QuoPredicate::parse(QString::fromUtf8(text)).predicate;
}

// Each of the six lines brings in a different trait: priority, accented text with a context, due
// date, hidden mark, threshold date and completion. The tests rely on their order and number, so a
// changed or added line alters the literal counts below.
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
    m_doc->sortTaskList(QuoSortType::Alphabetical);
    EXPECT_EQ(m_doc->activeSortType(), QuoSortType::Alphabetical);
    // The sort type is stored as its raw number. 8 stands for Alphabetical here, and the
    // stored-settings test below writes 8 and expects that type back.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("taskListSortType")), 8);
    EXPECT_TRUE(defaults().hasStoredValue(QStringLiteral("taskListSortType")));
    // Plain text order puts "(" before letters, and "(A)" before "(B)", so the line opened third
    // comes first.
    EXPECT_EQ(shownTexts().front(), QStringLiteral("(A) pay rent due:2020-03-04"));
    EXPECT_TRUE(m_doc->statusBarText().contains(QStringLiteral("Sort: Alphabetical")));
    m_doc->sortTaskList(QuoSortType(12));   // orders by task number
    // Equality with the whole list shows two things: the order is that of the document again, and
    // no task is filtered out at this point.
    EXPECT_EQ(shownTexts(), texts());
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("taskListSortType")), 12);
    m_doc->sortTaskListUsingTagforPreset(1);
    // The task number order had "(B) call mom" in front, so finding the "(A)" line there shows
    // that this call sorted again.
    EXPECT_EQ(shownTexts().front(), QStringLiteral("(A) pay rent due:2020-03-04"));
}

TEST_F(DocumentListViewsTest, ActiveFilterCombinesPresetHideOptionsAndSearch)
{
    // The status bar check at the end of this test expects "Sort: File", so the sort type must be
    // set before the filters are tried.
    m_doc->sortTaskList(QuoSortType::File);
    m_doc->changeActiveFilterPredicateToPreset(0);
    EXPECT_EQ(m_doc->activeFilterPredicate()->canonicalText(), QStringLiteral("TRUEPREDICATE"));
    EXPECT_EQ(shownTexts().size(), 6);

    // The text is split at the space into two conditions that must both hold. Both ignore case and
    // accents, which is how "CAFE" finds "café".
    m_doc->setSearchText(QStringLiteral("CAFE beans"));
    // This document has not started observing, so the test applies the new search text itself.
    m_doc->reapplyActiveFilterPredicate();
    EXPECT_EQ(m_doc->activeFilterPredicate()->canonicalText(),
              QStringLiteral("(TRUEPREDICATE) AND (rawText CONTAINS[cd] \"CAFE\" AND rawText CONTAINS[cd] \"beans\")"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("buy café beans @shop")});

    setSetting(QStringLiteral("hideHiddenTasks"), true);
    // The preset is stored before it is activated below, because activating reads the predicate
    // kept under that number.
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(parsed("rawText CONTAINS 'a'"), 2);
    m_doc->changeActiveFilterPredicateToPreset(2);
    // The order of nesting is fixed: the hide options come first, then the preset, then the search
    // around both. The search set for preset 0 is still part of it.
    EXPECT_EQ(m_doc->activeFilterPredicate()->canonicalText(),
              QStringLiteral("((AND (isHidden == 0)) AND rawText CONTAINS \"a\") AND (rawText CONTAINS[cd] \"CAFE\" "
                             "AND rawText CONTAINS[cd] \"beans\")"));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("activeFilterPreset")), 2);
    // The stored text is that of the whole combination, search included, not of the preset alone.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("activeFilterPredicate")),
              m_doc->activeFilterPredicate()->canonicalText());
    EXPECT_EQ(m_doc->activeFilterPredicateNumber(), 2u);

    // Switching presets keeps the search; removing the filter keeps it too.
    m_doc->removeTaskListFilter();
    EXPECT_EQ(m_doc->activeFilterPredicateNumber(), 0u);
    // One line is left because the search still holds; without it five tasks would be shown.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("buy café beans @shop")});
    // A text of nothing but spaces yields no search condition. Of the six tasks, the one with h:1
    // is still held back by the hide option, which leaves five.
    m_doc->setSearchText(QStringLiteral("   "));
    m_doc->reapplyActiveFilterPredicate();
    EXPECT_EQ(shownTexts().size(), 5);   // the hidden task stays hidden
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("secret h:1")));

    // A preset at its default shows nothing; the counts of all tasks stay.
    m_doc->filterTaskListUsingTagforPreset(7);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(m_doc->filteredTasklistMetadata().allTaskCount(), 0);
    // These counts come from the whole list, so they include the hidden task and do not drop to 0
    // with the shown ones.
    EXPECT_EQ(m_doc->tasklistMetadata().allTaskCount(), 6);
    EXPECT_EQ(m_doc->tasklistMetadata().hiddenCount(), 1);
    EXPECT_TRUE(m_doc->statusBarText().startsWith(QStringLiteral("Filter #: 7 | Sort: File | Tasks: 0 of 6")))
        << m_doc->statusBarText().toStdString();
}

TEST_F(DocumentListViewsTest, ObservationsFollowPresetsSearchAndSelection)
{
    // Both documents use the same user defaults, so an edit to one preset can be noticed by either
    // of them. Different active presets make it visible which one reacts.
    QuoDocument other(QuoUserDefaults::standard());
    m_doc->startObservingListViews();
    other.startObservingListViews();
    m_doc->sortTaskList(QuoSortType::File);
    m_doc->changeActiveFilterPredicateToPreset(5);
    other.changeActiveFilterPredicateToPreset(3);
    EXPECT_TRUE(shownTexts().isEmpty());
    // Kept to check later that the other document still has this same predicate after preset 5 is
    // edited.
    const QuoPredicatePtr other3 = other.activeFilterPredicate();

    // Editing preset 5 refreshes the window on preset 5 only.
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(parsed("rawText CONTAINS[c] 'FAMILY'"), 5);
    EXPECT_EQ(shownTexts(), (QStringList{"(B) call mom +family", "x 2020-03-01 done +family"}));
    EXPECT_EQ(other.activeFilterPredicate(), other3);
    EXPECT_EQ(other.activeFilterPredicateNumber(), 3u);

    // The search field's predicate re-applies the filter at once.
    m_doc->setSearchText(QStringLiteral("mom"));
    // No reapply call is needed after startObservingListViews. The search cuts the two family
    // tasks down to the one with "mom".
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("(B) call mom +family")});
    // A null predicate means no search, so both family tasks come back.
    m_doc->setSearchFieldPredicate(nullptr);
    EXPECT_EQ(shownTexts().size(), 2);

    // Selection changes rebuild the status bar text.
    defaults().setObject(QStringLiteral("{Selected} of {Shown Tasks}"), QStringLiteral("statusBarFormat"));
    // Two tasks are shown and both are selected, hence "2 of 2". The format was changed just
    // before, so the rebuilt text also has to use the new one.
    m_doc->arrayController()->setSelectionIndexes({0, 1});
    EXPECT_EQ(m_doc->statusBarText(), QStringLiteral("2 of 2"));

    // Resetting all presets refreshes the window on one of them: preset 5 shows nothing again.
    QuoFilterPredicates(QuoUserDefaults::standard()).resetAllFilterPredicates();
    EXPECT_TRUE(shownTexts().isEmpty());

    // A new document starts with the stored active preset number: the last one applied, here by
    // the refresh of the window on preset 5.
    QuoDocument later(QuoUserDefaults::standard());
    EXPECT_EQ(later.activeFilterPredicateNumber(), 5u);
    // No expectation follows these two calls: an unknown key path and a preset number below the
    // range just have to return normally.
    m_doc->observeValueForKeyPath(QStringLiteral("unrelated"));
    m_doc->visualRefreshIfFilterChangedAtPreset(-1);
}

// The counts taken while filtering and the skipped recount of unchanged tasks must equal a
// recount from scratch, also after a task was edited in place.
TEST_F(DocumentListViewsTest, CountsAfterAFilterChangeEqualAFreshCount)
{
    // Counts the full list and the shown list into new metadata objects, which carry nothing over
    // from earlier counts, and compares them with the two the document keeps up to date.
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
    // The line is changed on the task itself without telling the document, so the next reapply has
    // to find out that its earlier counts no longer hold.
    m_doc->taskList().front()->setRawText(QStringLiteral("(C) call dad +work @home due:2020-03-04"));
    m_doc->reapplyActiveFilterPredicate();
    expectFresh();
    EXPECT_EQ(m_doc->tasklistMetadata().projectTaskCounts().value(QStringLiteral("+work")), 1);
    // The edited line now has the same due date as the "pay rent" line, which makes two.
    EXPECT_EQ(m_doc->tasklistMetadata().dueTodayTaskCount(), 2);
    m_doc->setSearchText(QString());
    m_doc->reapplyActiveFilterPredicate();
    expectFresh();
}

TEST_F(DocumentListViewsTest, LoadedWindowAppliesTheStoredSortAndPresetWithoutWritingTheFilter)
{
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(parsed("rawText CONTAINS 'family'"), 4);
    defaults().setInteger(4, QStringLiteral("activeFilterPreset"));
    defaults().setInteger(8, QStringLiteral("taskListSortType"));
    // Removed first, so that a value found after applying the settings could only have been
    // written by that step.
    defaults().removeObjectForKey(QStringLiteral("activeFilterPredicate"));
    m_doc->applyStoredListViewSettings();
    EXPECT_EQ(m_doc->activeSortType(), QuoSortType::Alphabetical);
    EXPECT_EQ(shownTexts(), (QStringList{"(B) call mom +family", "x 2020-03-01 done +family"}));
    EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("activeFilterPredicate")));
}

} // namespace

namespace {

// Numbers the tasks from 0 in line order, so the ids are unique within one list.
QList<QuoTaskPtr> tasksFromLines(const QStringList &lines)
{
    QList<QuoTaskPtr> tasks;
    for (qsizetype i = 0; i < lines.size(); ++i)
        tasks.append(std::make_shared<QuoTask>(lines[i], quint64(i)));
    return tasks;
}

// Uses expectations that do not abort, so one run lists each count that differs and not just the
// first.
void expectEqualMetadata(const QuoTasklistMetadata &got, const QuoTasklistMetadata &want)
{
    EXPECT_EQ(got.allTaskCount(), want.allTaskCount());
    EXPECT_EQ(got.completedTaskCount(), want.completedTaskCount());
    EXPECT_EQ(got.incompleteTaskCount(), want.incompleteTaskCount());
    EXPECT_EQ(got.dueTodayTaskCount(), want.dueTodayTaskCount());
    EXPECT_EQ(got.overdueTaskCount(), want.overdueTaskCount());
    EXPECT_EQ(got.notDueTaskCount(), want.notDueTaskCount());
    EXPECT_EQ(got.noDueDateTaskCount(), want.noDueDateTaskCount());
    EXPECT_EQ(got.hiddenCount(), want.hiddenCount());
    EXPECT_EQ(got.projectsCount(), want.projectsCount());
    EXPECT_EQ(got.contextsCount(), want.contextsCount());
    EXPECT_EQ(got.prioritiesCount(), want.prioritiesCount());
    EXPECT_EQ(got.projectsSet(), want.projectsSet());
    EXPECT_EQ(got.contextsSet(), want.contextsSet());
    EXPECT_EQ(got.prioritiesSet(), want.prioritiesSet());
    EXPECT_EQ(got.projectsArray(), want.projectsArray());
    EXPECT_EQ(got.contextsArray(), want.contextsArray());
    EXPECT_EQ(got.prioritiesArray(), want.prioritiesArray());
    EXPECT_EQ(got.projectTaskCounts(), want.projectTaskCounts());
    EXPECT_EQ(got.contextTaskCounts(), want.contextTaskCounts());
    EXPECT_EQ(got.priorityTaskCounts(), want.priorityTaskCounts());
}

} // namespace

// Refreshes after a few lines changed recount only those tasks: both metadata objects must
// still equal a fresh count, also when edits bring tasks into or out of the shown list, when
// today moved on between the count and the edit, and after tasks were added or removed.
TEST_F(DocumentListViewsTest, CountsAfterRefreshesOfEditedTasksEqualAFreshCount)
{
    setSetting(QStringLiteral("hideFutureTasks"), true);
    setSetting(QStringLiteral("hideHiddenTasks"), true);
    // The clock must be set before the tasks are built, since a task fixes its due state when its
    // line is parsed.
    m_clock->set(QDate(2026, 1, 15));
    QStringList lines = QuoTaskListGenerator::lines(1500, 3);
    // The first line names one project several times, also in another case, and is due on the
    // clock's day. The second has a project of its own, so a single edit can make that entry
    // appear or vanish.
    lines << QStringLiteral("+Home +home +Home @x due:2026-01-15") << QStringLiteral("(Q) only +once");
    m_doc->setTaskList(tasksFromLines(lines));
    m_doc->sortTaskList(QuoSortType::Priority);
    // With a search for "e", edits move tasks both ways: adding " +new" brings in a line that had
    // no "e", and emptying a line takes it out.
    m_doc->setSearchText(QStringLiteral("e"));
    m_doc->reapplyActiveFilterPredicate();
    const QStringList pieces = {" +new", " @ctx", " h:1", " t:2026-03-01", " due:2026-01-15", " due:2025-12-01",
                                " +Home", " +once"};
    quint32 seed = 99;
    // A fixed seed gives the same edits on each run, so a failing round can be repeated. The
    // unsigned arithmetic wraps by design, and the shift drops the low bits, which vary least in
    // such a generator. The result lies in 0 to n - 1, so n must not be 0.
    auto rnd = [&seed](quint32 n) { seed = seed * 1664525u + 1013904223u; return (seed >> 8) % n; };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const QList<QuoTaskPtr> &tasks = m_doc->taskList();
        // Makes one to four edits per round; the same task may be drawn more than once.
        for (int e = 0, edits = 1 + int(rnd(4)); e < edits; ++e) {
            QuoTask &t = *tasks[qsizetype(rnd(quint32(tasks.size())))];
            const QString line = t.rawText();
            switch (rnd(4)) {
            case 0: t.setRawText(line.startsWith(u"x ") ? line.mid(2) : QStringLiteral("x ") + line); break;
            case 1: t.setRawText(line + pieces[rnd(quint32(pieces.size()))]); break;
            // Drops everything up to the first space: "(Q) only +once" becomes "(B) only +once",
            // while a line without a priority loses its first word.
            case 2: t.setRawText(QStringLiteral("(B) ") + line.section(u' ', 1)); break;
            case 3: t.setRawText(QString()); break;
            }
        }
        if (round == 30) {
            // The counted states stay those of the last parse: a task counted as due today
            // is overdue once its line is set again a day later.
            m_clock->set(QDate(2026, 1, 16));
            qsizetype edited = 0;
            for (const QuoTaskPtr &t : tasks) {
                if (t->dueState() == DueState::DueToday && !t->isHidden()) {
                    t->setRawText(t->rawText() + QStringLiteral(" later"));
                    ASSERT_EQ(t->dueState(), DueState::Overdue);
                    ++edited;
                }
            }
            // Without at least one such task the change of day would go untested and the round
            // would still pass.
            ASSERT_GT(edited, 0);
        }
        // Holds in rounds 5, 25 and 45. The added task is due tomorrow in the first two and today
        // in the last, as the clock moves on in round 30.
        if (round % 20 == 5)
            m_doc->addTasksFromArray({QStringLiteral("added +home due:2026-01-16")}, false, QStringLiteral("Add"));
        m_doc->refreshTaskListWithSave(false);
        QuoTasklistMetadata all, shown;
        all.updateMetadataFromTaskArray(m_doc->taskList());
        shown.updateMetadataFromTaskArray(m_doc->arrayController()->arrangedObjects());
        {
            SCOPED_TRACE("all tasks");
            expectEqualMetadata(m_doc->tasklistMetadata(), all);
        }
        {
            SCOPED_TRACE("shown tasks");
            expectEqualMetadata(m_doc->filteredTasklistMetadata(), shown);
        }
        // Stops at the first round that differs, since later rounds build on the same counts and
        // would repeat the failure.
        if (HasFailure())
            return;
    }
}

// A search text that extends the last one filters only the tasks shown before (and those whose
// line changed since): typing, deleting, replacing words and editing tasks between keystrokes
// must show what filtering and sorting all tasks afresh shows, with the same counts.
TEST_F(DocumentListViewsTest, TypedSearchTextsShowWhatAFreshFilterShows)
{
    setSetting(QStringLiteral("hideFutureTasks"), true);
    setSetting(QStringLiteral("hideHiddenTasks"), true);
    m_clock->set(QDate(2026, 1, 15));
    m_doc->setTaskList(tasksFromLines(QuoTaskListGenerator::lines(1500, 4)));
    m_doc->sortTaskList(QuoSortType::Priority);
    // Preset 0 lets everything pass, so a task is held back by the search or by the two hide
    // options and by nothing else.
    m_doc->changeActiveFilterPredicateToPreset(0);
    struct Step {
        const char *text;
        const char *appendToATask;   // appended in place to a task that only the search hides
        const char *shownTaskBecomes = nullptr;   // the new line of the first shown task
    };
    // The texts grow, shrink, swap words and change case. Some edits must change the result: "
    // cafe" has to turn up under "caf" although its task was not shown for "ca". Others must not:
    // " zzz h:1" matches the search but hides its task, and "e t:2099-01-01" matches "e" but lies
    // in the future.
    const Step steps[] = {{"c", nullptr},      {"ca", nullptr},     {"caf", " cafe"},  {"café", nullptr},
                          {"caf", nullptr},    {"ca", " zzz"},      {"c", nullptr, "nothing here"},
                          {"", nullptr},       {"e", nullptr, "e t:2099-01-01"},        {"e c", nullptr},
                          {"e ca", " call"},   {"ca e", nullptr},   {"cb", nullptr},     {"zzz", " zzz h:1"},
                          {"zzzz", nullptr},   {"Z", nullptr},      {"CALL +", nullptr}, {"call +h", " +home"}};
    // Kept across the steps, so the scan goes on from the last edited task and does not start
    // over.
    qsizetype from = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.text);
        const QList<QuoTaskPtr> &tasks = m_doc->taskList();
        if (step.appendToATask) {
            const QList<QuoTaskPtr> &shown = m_doc->arrayController()->arrangedObjects();
            // Passes over tasks that are shown, hidden or not yet due to start. The one it stops
            // at is kept out by the search alone, so new text can bring it in.
            while (from < tasks.size()
                   && (shown.contains(tasks[from]) || tasks[from]->isHidden()
                       || tasks[from]->thresholdState() == ThresholdState::AfterToday))
                ++from;
            ASSERT_LT(from, tasks.size());
            tasks[from]->setRawText(tasks[from]->rawText() + QString::fromUtf8(step.appendToATask));
        }
        if (step.shownTaskBecomes) {
            ASSERT_FALSE(m_doc->arrayController()->arrangedObjects().isEmpty());
            m_doc->arrayController()->arrangedObjects().front()->setRawText(QString::fromUtf8(step.shownTaskBecomes));
        }
        // The search text is set after the edits, so a single reapply has to deal with both
        // changes at once.
        m_doc->setSearchText(QString::fromUtf8(step.text));
        m_doc->reapplyActiveFilterPredicate();
        // Tests all tasks against the document's own predicate. The comparison is thus about which
        // tasks the document tried, not about how the predicate was built.
        QList<QuoTaskPtr> fresh = QuoTaskFiltering::filteredTasks(tasks, m_doc->activeFilterPredicate());
        QuoTaskSorter().sort(fresh, QuoSortType::Priority);
        // The lists hold task pointers, so this demands the same task objects in the same order,
        // including tasks of equal priority.
        EXPECT_EQ(m_doc->arrayController()->arrangedObjects(), fresh);
        QuoTasklistMetadata shown;
        shown.updateMetadataFromTaskArray(fresh);
        expectEqualMetadata(m_doc->filteredTasklistMetadata(), shown);
        if (HasFailure())
            return;
    }
}

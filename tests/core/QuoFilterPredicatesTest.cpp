// SPDX-License-Identifier: MIT
#include "core/app/QuoUserDefaults.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises how filter presets are stored, combined with the two hide options and evaluated
// against tasks. Each check builds a temporary QuoFilterPredicates over the shared user defaults,
// so settings pass from one call to the next only through that store. SetUp resets the store for
// each test, which lets a test rely on unset flags and unstored presets. Results are judged by
// canonical text, by evaluating sample tasks and by the keys that valueChanged reports.
class FilterPredicatesTest : public ::testing::Test {
protected:
    void SetUp() override { QuoUserDefaults::resetForTesting(m_dir.path()); }
    void hide(bool future, bool hidden)
    {
        QuoUserDefaults::standard().setBool(future, QStringLiteral("hideFutureTasks"));
        QuoUserDefaults::standard().setBool(hidden, QStringLiteral("hideHiddenTasks"));
    }
    // Canonical text exposes the shape of the predicate tree, such as an AND with a single child,
    // which evaluating tasks would not reveal.
    static QString text(quint64 preset) { return QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromPresetNumber(preset)->canonicalText(); }

    QTemporaryDir m_dir;
};

TEST_F(FilterPredicatesTest, PresetPredicatesCarryTheHideOptions)
{
    const QuoPredicatePtr four = QuoPredicate::parse(QStringLiteral("dueState == 1")).predicate;
    // Stored once for the whole table: hide() writes only the two flags, so both rows with preset
    // 4 combine the same stored predicate.
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(four, 4);
    // One active hide option gives an AND node with one child, printed as "AND (...)"; two are
    // joined infix. With a stored preset, the hide part becomes the left operand: true, true, 4
    // puts the joined pair in parentheses before dueState == 1. Presets 0 and 10 contribute no
    // condition of their own.
    const struct {
        bool future, hidden;
        quint64 preset;
        const char *expected;
    } cases[] = {
        {false, false, 0, "TRUEPREDICATE"},
        {true, false, 0, "AND (thresholdState != 3)"},
        {false, true, 10, "AND (isHidden == 0)"},
        {true, true, 0, "thresholdState != 3 AND isHidden == 0"},
        {true, true, 4, "(thresholdState != 3 AND isHidden == 0) AND dueState == 1"},
        {false, false, 4, "dueState == 1"},
        {false, true, 2, "(AND (isHidden == 0)) AND (AND (rawText CONTAINS \"\"))"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // Both flags are written for every row, so no row inherits a setting from the one before.
        hide(c.future, c.hidden);
        EXPECT_EQ(text(c.preset), QString::fromUtf8(c.expected));
    }
    // The last row leaves hideHiddenTasks on, which would wrap preset 4 and make the equality
    // below fail.
    hide(false, false);
    // Without hide options preset 4 is the stored predicate itself, no node around it.
    EXPECT_TRUE(QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromPresetNumber(4)->isEqual(*four));
    EXPECT_EQ(QuoFilterPredicates::keyFromPresetNumber(0), QStringLiteral("filterPredicate0"));
    EXPECT_EQ(QuoFilterPredicates::keyFromPresetNumber(9), QStringLiteral("filterPredicate9"));
    // Keys exist for 0 to 9, and a number beyond that gives an empty optional.
    EXPECT_FALSE(QuoFilterPredicates::keyFromPresetNumber(10).has_value());
    EXPECT_EQ(QuoFilterPredicates::defaultFilterPredicate(), QuoFilterPredicates::defaultFilterPredicate());
}

TEST_F(FilterPredicatesTest, HideOptionsAndDefaultPresetDecideWhatShows)
{
    // Fixes today at 2026-03-10, so t:2026-03-11 lies one day ahead and counts as future, while
    // t:2026-03-10 has already been reached.
    QuoTestClock clock(QDate(2026, 3, 10));
    const QuoTask tomorrow(QStringLiteral("later t:2026-03-11"), 0), today(QStringLiteral("now t:2026-03-10"), 1),
        none(QStringLiteral("plain"), 2), hidden(QStringLiteral("secret h:1"), 3);
    hide(true, false);
    const QuoPredicatePtr p = QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromPresetNumber(0);
    EXPECT_FALSE(p->evaluate(tomorrow));
    EXPECT_TRUE(p->evaluate(today));
    EXPECT_TRUE(p->evaluate(none));
    EXPECT_TRUE(p->evaluate(hidden));
    hide(false, true);
    // Even the predicate for no filter applies the hide options.
    EXPECT_FALSE(QuoFilterPredicates(QuoUserDefaults::standard()).noFilterPredicate()->evaluate(hidden));
    EXPECT_TRUE(QuoFilterPredicates(QuoUserDefaults::standard()).noFilterPredicate()->evaluate(tomorrow));
    // A preset left at its default shows no task at all.
    for (const QuoTask *t : {&tomorrow, &today, &none, &hidden})
        EXPECT_FALSE(QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromPresetNumber(7)->evaluate(*t));
}

TEST_F(FilterPredicatesTest, StoresPresetsActiveNumberAndResets)
{
    QStringList changed;
    // The lambda captures the local list by reference, but its context object is the store, which
    // outlives this test; the connection therefore has to be cut before the test returns.
    QObject::connect(&QuoUserDefaults::standard(), &QuoUserDefaults::valueChanged, &QuoUserDefaults::standard(),
                     [&](const QString &k) { changed.append(k); });
    const QuoPredicatePtr p = QuoPredicate::parse(QStringLiteral("NOT rawText CONTAINS[cd] 'home'")).predicate;
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(p, 5);
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(p, 0);    // no preset 0 to store
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(p, 10);
    // Three calls yield one key: numbers 0 and 10 are ignored without a signal.
    EXPECT_EQ(changed, QStringList{QStringLiteral("filterPredicate5")});
    // The store holds canonical text, so the single quotes parsed above come back as double
    // quotes.
    EXPECT_EQ(QuoUserDefaults::standard().stringForKey(QStringLiteral("filterPredicate5")),
              QStringLiteral("NOT rawText CONTAINS[cd] \"home\""));
    QuoFilterPredicates(QuoUserDefaults::standard()).setActiveFilterPredicatePresetNumber(5);
    EXPECT_EQ(QuoFilterPredicates(QuoUserDefaults::standard()).activeFilterPredicatePresetNumber(), 5u);
    EXPECT_TRUE(QuoFilterPredicates(QuoUserDefaults::standard()).activeFilterPredicate()->isEqual(*p));
    QuoFilterPredicates(QuoUserDefaults::standard()).setActiveFilterPredicate(QuoPredicate::allOf({}));
    // The stored active predicate is written but never read back.
    EXPECT_TRUE(QuoFilterPredicates(QuoUserDefaults::standard()).activeFilterPredicate()->isEqual(*p));

    // Drops the keys recorded so far, so the count below covers the reset alone.
    changed.clear();
    QuoFilterPredicates(QuoUserDefaults::standard()).resetAllFilterPredicates();
    EXPECT_EQ(changed.size(), 9);
    for (quint64 n = 1; n <= 9; ++n) {
        // The reset reports its keys in ascending order: index 0 holds filterPredicate1 and index
        // 8 holds filterPredicate9.
        EXPECT_EQ(changed[qsizetype(n - 1)], QStringLiteral("filterPredicate%1").arg(n));
        EXPECT_TRUE(QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromPresetNumber(n)->isEqual(
            *QuoFilterPredicates::defaultFilterPredicate()));
    }
    QObject::disconnect(&QuoUserDefaults::standard(), &QuoUserDefaults::valueChanged, nullptr, nullptr);
}

} // namespace

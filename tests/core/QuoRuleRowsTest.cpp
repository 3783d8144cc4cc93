// SPDX-License-Identifier: MIT
// The rule row kinds and the rule editor tree, without widgets: pop-up contents,
// building comparisons from the controls, loading stored comparisons back, the
// scores that choose a row kind, and the edits of the tree.

#include "core/filters/QuoPredicateEditorCompletedRowTemplate.h"
#include "core/filters/QuoPredicateEditorCompoundRowTemplate.h"
#include "core/filters/QuoPredicateEditorDateRowTemplate.h"
#include "core/filters/QuoPredicateEditorDueRowTemplate.h"
#include "core/filters/QuoPredicateEditorHiddenRowTemplate.h"
#include "core/filters/QuoPredicateEditorTextRowTemplate.h"
#include "core/filters/QuoPredicateEditorThresholdRowTemplate.h"
#include "core/filters/QuoRuleEditorModel.h"
#include "core/model/QuoTask.h"

#include "QuoTestClock.h"

#include <gtest/gtest.h>

namespace {

// Drives the filter rows and their editor model through the calls a user interface would make. Row
// tests select pop-up items or set values, build a predicate with predicateWithSubpredicates, and
// check its canonical text or evaluate it on sample tasks; setPredicate goes the other way, and
// matchForPredicate rates how well a row can show a predicate. Model tests load a predicate with
// setObjectValue, change rows of the resulting tree and read the rule back with objectValue. Tests
// that depend on due or threshold states set the clock to this day.
const QDate kToday(2026, 3, 10);

// A parse error is recorded as a failure but does not stop the caller, which still gets whatever
// predicate the result holds. A caller that dereferences the result relies on its text being
// valid.
QuoPredicatePtr parse(const QString &text)
{
    const QuoPredicateParseResult result = QuoPredicate::parse(text);
    EXPECT_TRUE(result.ok()) << text.toStdString() << ": " << result.error.toStdString();
    return result.predicate;
}

// Turns a null predicate into a readable marker, so a missing result shows up as a failed
// comparison and not as a crash.
std::string text(const QuoPredicatePtr &predicate)
{
    return predicate ? predicate->canonicalText().toStdString() : std::string("<null>");
}

// One expected pop-up entry. The tag is separate from the position in the menu: "due today" comes
// first but has tag 1, and "overdue" comes second with tag 0.
struct Item {
    const char *title;
    QVariant represented;
    qint64 tag;
};

// Expects a menu nobody has touched yet, since it also requires the first item to be selected. It
// returns void because the ASSERT macros need that.
void expectMenu(const QuoPopUpMenu &menu, const char *menuTitle, const std::vector<Item> &items)
{
    EXPECT_EQ(menu.menuTitle().toStdString(), menuTitle);
    // Guards the indexing below against menus of a different length. A failure leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(menu.count(), int(items.size())) << menuTitle;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].title);
        EXPECT_EQ(menu.items()[int(i)].title.toStdString(), items[i].title);
        EXPECT_EQ(menu.items()[int(i)].representedObject, items[i].represented);
        EXPECT_EQ(menu.items()[int(i)].tag, items[i].tag);
    }
    EXPECT_EQ(menu.indexOfSelectedItem(), 0);
}

// Gives the expected value the type quint64, where a bare literal would put an int into the
// QVariant.
QVariant u(quint64 v) { return QVariant::fromValue(v); }

} // namespace

TEST(QuoRuleRows, PopUpsOfTheFourPopUpRowKindsHaveTheirTitlesValuesAndTags)
{
    QuoPredicateEditorDueRowTemplate due;
    expectMenu(due.keypathPopUp(), "due state menu", {{"due state", QStringLiteral("dueState"), 0}});
    expectMenu(due.dueStatePopUp(), "Due State",
               {{"due today", u(1), 1}, {"overdue", u(0), 0}, {"not due", u(2), 2}, {"no due date", u(3), 3}});
    // Built once: the same pop-up on every call, also through the generic accessors.
    EXPECT_EQ(&due.keypathPopUp(), &due.fieldPopUp());
    // The first side is a reference and the second a pointer, so comparing addresses proves that
    // both accessors reach one object and that a selection made through either is seen by the
    // other.
    EXPECT_EQ(&due.dueStatePopUp(), due.valuePopUp());

    QuoPredicateEditorThresholdRowTemplate threshold;
    expectMenu(threshold.keypathPopUp(), "threshold state menu",
               {{"threshold state", QStringLiteral("thresholdState"), 0}});
    // In this menu the tags happen to equal the positions, unlike in the due state menu.
    expectMenu(threshold.thresholdStatePopUp(), "Threshold State",
               {{"no threshold date", u(0), 0}, {"threshold before today", u(1), 1},
                {"threshold is today", u(2), 2}, {"threshold after today", u(3), 3}});

    QuoPredicateEditorHiddenRowTemplate hidden;
    expectMenu(hidden.keypathPopUp(), "hidden menu", {{"hidden", QStringLiteral("isHidden"), 0}});
    // Yes has tag 1 and No has tag 0, in the opposite order to their positions, so selecting by
    // tag 0 picks the second item.
    expectMenu(hidden.boolPopUp(), "Yes/No", {{"Yes", true, 1}, {"No", false, 0}});

    QuoPredicateEditorCompletedRowTemplate completed;
    // This row kind covers two fields, so a rule on isHidden can be shown by it as well as by the
    // hidden row.
    expectMenu(completed.keypathPopUp(), "completed menu",
               {{"completed", QStringLiteral("completed"), 0}, {"hidden", QStringLiteral("isHidden"), 0}});
    expectMenu(completed.boolPopUp(), "Yes/No", {{"Yes", true, 1}, {"No", false, 0}});

    // The operator pop-up stays the base row's: "is" / "is not" for the states, "is" alone
    // for the yes/no rows.
    EXPECT_EQ(due.operatorPopUp().count(), 2);
    EXPECT_EQ(threshold.operatorPopUp().count(), 2);
    EXPECT_EQ(hidden.operatorPopUp().count(), 1);
    EXPECT_EQ(completed.operatorPopUp().count(), 1);
}

TEST(QuoRuleRows, TextAndDateRowsOfferTheirFieldsAndOperators)
{
    // The represented objects are the key paths that end up in the predicate, while the titles are
    // what the user reads; fields are checked by the former and operators by the latter.
    QuoPredicateEditorTextRowTemplate textRow;
    std::vector<std::string> fields, operators;
    for (const QuoPopUpItem &item : textRow.fieldPopUp().items())
        fields.push_back(item.representedObject.toString().toStdString());
    for (const QuoPopUpItem &item : textRow.operatorPopUp().items())
        operators.push_back(item.title.toStdString());
    EXPECT_EQ(fields, (std::vector<std::string>{"rawText", "projects", "contexts", "priorityText"}));
    // The order matters beyond display, because other tests select by position: 1 is "does not
    // contain" and 2 is "begins with".
    EXPECT_EQ(operators, (std::vector<std::string>{"contains", "does not contain", "begins with",
                                                   "ends with", "is", "is not"}));
    EXPECT_EQ(textRow.valueKind(), QuoRowValueKind::Text);

    QuoPredicateEditorDateRowTemplate dateRow;
    // The vectors are reused for the date row, so the entries of the text row have to go first.
    fields.clear();
    operators.clear();
    for (const QuoPopUpItem &item : dateRow.fieldPopUp().items())
        fields.push_back(item.representedObject.toString().toStdString());
    for (const QuoPopUpItem &item : dateRow.operatorPopUp().items())
        operators.push_back(item.title.toStdString());
    EXPECT_EQ(fields, (std::vector<std::string>{"dueDate", "thresholdDate", "creationDate", "completionDate"}));
    // Position 2 is "is before" and position 3 "is on or before", which the date row test relies
    // on.
    EXPECT_EQ(operators, (std::vector<std::string>{"is", "is not", "is before", "is on or before",
                                                   "is after", "is on or after"}));
    EXPECT_EQ(dateRow.valueKind(), QuoRowValueKind::Date);
}

TEST(QuoRuleRows, StateRowsBuildComparisonsThatTestTheTaskState)
{
    // Due and threshold states are relative to the current day, so without a fixed clock the
    // sample tasks would change state as time passes.
    QuoTestClock clock(kToday);
    const QuoTask dueToday(QStringLiteral("pay rent due:2026-03-10"));
    const QuoTask overdue(QStringLiteral("file taxes due:2026-03-01"));
    const QuoTask noDue(QStringLiteral("read a book"));
    const QuoTask future(QStringLiteral("plan trip t:2026-04-01"));

    QuoPredicateEditorDueRowTemplate due;
    due.dueStatePopUp().selectItemWithTag(1);   // "due today", operator "is"
    QuoPredicatePtr p = due.predicateWithSubpredicates({});
    EXPECT_EQ(text(p), "dueState == 1");
    EXPECT_TRUE(p->evaluate(dueToday));
    EXPECT_FALSE(p->evaluate(overdue));
    EXPECT_FALSE(p->evaluate(noDue));

    // The same row is reused, so both controls are set again before the next predicate is built;
    // the earlier predicate is not needed any more.
    due.operatorPopUp().selectItemAtIndex(1);   // "is not"
    due.dueStatePopUp().selectItemWithTag(3);   // "no due date"
    p = due.predicateWithSubpredicates({});
    EXPECT_EQ(text(p), "dueState != 3");
    // An overdue task has state 0, which differs from 3, so it passes, while a task without a due
    // date has state 3 and fails.
    EXPECT_TRUE(p->evaluate(overdue));
    EXPECT_FALSE(p->evaluate(noDue));

    QuoPredicateEditorThresholdRowTemplate threshold;
    // The operator is left at its first entry, "is", which gives == in the text below.
    threshold.thresholdStatePopUp().selectItemWithTag(3);
    p = threshold.predicateWithSubpredicates({});
    EXPECT_EQ(text(p), "thresholdState == 3");
    // The threshold of 1 April lies after the fixed 10 March, which is state 3. The task without a
    // t: tag has state 0 and fails.
    EXPECT_TRUE(p->evaluate(future));
    EXPECT_FALSE(p->evaluate(noDue));
}

TEST(QuoRuleRows, YesNoRowsAlwaysCompareForEqualityWithAFlag)
{
    const QuoTask hiddenTask(QStringLiteral("secret h:1"));
    const QuoTask done(QStringLiteral("x 2026-03-01 done"));
    const QuoTask open(QStringLiteral("open task"));

    // The completed row with "hidden" and "No" is the hide-hidden condition.
    QuoPredicateEditorCompletedRowTemplate completed;
    // Position 1 of this menu is "hidden"; position 0 is "completed".
    completed.keypathPopUp().selectItemAtIndex(1);
    completed.boolPopUp().selectItemWithTag(0);
    const QuoPredicatePtr notHidden = completed.predicateWithSubpredicates({});
    ASSERT_EQ(notHidden->kind(), QuoPredicate::Kind::Comparison);
    EXPECT_EQ(notHidden->keyPath(), QStringLiteral("isHidden"));
    EXPECT_EQ(notHidden->operatorType(), QuoPredicateOperator::EqualTo);
    // Zero options means that the comparison carries no [cd] flags, which belong to text tests.
    EXPECT_EQ(notHidden->options(), 0);
    // The stored spelling of the same condition. The two are compared by their result on a hidden,
    // a completed and an open task, not by their text.
    const QuoPredicatePtr hideHidden = parse(QStringLiteral("isHidden == 0"));
    for (const QuoTask *task : {&hiddenTask, &done, &open})
        EXPECT_EQ(notHidden->evaluate(*task), hideHidden->evaluate(*task)) << task->rawText().toStdString();
    EXPECT_FALSE(notHidden->evaluate(hiddenTask));

    // Switching the field back on the same row must change the key path of the next predicate it
    // builds.
    completed.keypathPopUp().selectItemAtIndex(0);
    completed.boolPopUp().selectItemWithTag(1);
    const QuoPredicatePtr isDone = completed.predicateWithSubpredicates({});
    EXPECT_EQ(isDone->keyPath(), QStringLiteral("completed"));
    EXPECT_TRUE(isDone->evaluate(done));
    EXPECT_FALSE(isDone->evaluate(open));

    QuoPredicateEditorHiddenRowTemplate hidden;
    hidden.boolPopUp().selectItemWithTag(1);
    EXPECT_TRUE(hidden.predicateWithSubpredicates({})->evaluate(hiddenTask));
    EXPECT_FALSE(hidden.predicateWithSubpredicates({})->evaluate(open));
}

TEST(QuoRuleRows, PopUpRowsLoadTheValueByTagAndKeepItWhenTheConstantIsNoNumber)
{
    QuoPredicateEditorDueRowTemplate due;
    // The constant 0 is looked up as a tag, which finds "overdue" at position 1. Taken as a
    // position it would have given "due today".
    due.setPredicate(*parse(QStringLiteral("dueState != 0")));
    EXPECT_EQ(due.dueStatePopUp().selectedItem()->title, QStringLiteral("overdue"));
    // The operator follows too, so the rule is rebuilt as it was stored.
    EXPECT_EQ(text(due.predicateWithSubpredicates({})), "dueState != 0");

    // Selects something other than the first item beforehand, so that a kept selection can be told
    // apart from one that was reset.
    due.dueStatePopUp().selectItemWithTag(2);
    due.setPredicate(*parse(QStringLiteral("dueState == \"soon\"")));
    EXPECT_EQ(due.dueStatePopUp().selectedItem()->title, QStringLiteral("not due"));

    QuoPredicateEditorCompletedRowTemplate completed;
    // The value may be stored as a number or as TRUE; both forms are resolved to the Yes or No
    // item, and the field pop-up follows the key path.
    completed.setPredicate(*parse(QStringLiteral("isHidden == 0")));
    EXPECT_EQ(completed.keypathPopUp().selectedItem()->title, QStringLiteral("hidden"));
    EXPECT_EQ(completed.boolPopUp().selectedItem()->title, QStringLiteral("No"));
    completed.setPredicate(*parse(QStringLiteral("completed == TRUE")));
    EXPECT_EQ(completed.keypathPopUp().selectedItem()->title, QStringLiteral("completed"));
    EXPECT_EQ(completed.boolPopUp().selectedItem()->title, QStringLiteral("Yes"));
}

TEST(QuoRuleRows, TextRowStoresDoesNotContainAsNegatedContains)
{
    // The negation is written as NOT in front of a CONTAINS comparison. Each field is taken
    // through the full round trip: build from the controls, score, load into a new row, compare
    // the controls.
    const struct {
        int field;
        const char *stored;
    } cases[] = {
        {0, "NOT rawText CONTAINS[cd] \"home\""},
        {1, "NOT projects CONTAINS[cd] \"home\""},
        {2, "NOT contexts CONTAINS[cd] \"home\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        QuoPredicateEditorTextRowTemplate row;
        row.fieldPopUp().selectItemAtIndex(c.field);
        row.operatorPopUp().selectItemAtIndex(1);   // "does not contain"
        row.setTextValue(QStringLiteral("home"));
        const QuoPredicatePtr stored = row.predicateWithSubpredicates({});
        EXPECT_EQ(text(stored), c.stored);

        // A second row with default settings, so that nothing chosen on the first one can hide a
        // failure to load.
        QuoPredicateEditorTextRowTemplate loaded;
        // The score lies above the 0.3 that the compound row gives the same predicate, so the
        // negated rule appears as a single text row and not as a "none" group.
        EXPECT_DOUBLE_EQ(loaded.matchForPredicate(*stored), 0.4);
        loaded.setPredicate(*stored);
        EXPECT_EQ(loaded.fieldPopUp().indexOfSelectedItem(), c.field);
        EXPECT_EQ(loaded.operatorPopUp().selectedItem()->title, QStringLiteral("does not contain"));
        EXPECT_EQ(loaded.textValue(), QStringLiteral("home"));
    }

    // The word occurs here in other case forms, which the [cd] flags must ignore for the negated
    // rule to reject the task.
    const QuoTask atHome(QStringLiteral("Clean the HOME office +Home"));
    const QuoTask away(QStringLiteral("buy milk"));
    const QuoPredicatePtr notHome = parse(QStringLiteral("NOT rawText CONTAINS[cd] \"home\""));
    EXPECT_FALSE(notHome->evaluate(atHome));
    EXPECT_TRUE(notHome->evaluate(away));
}

TEST(QuoRuleRows, TextRowIsAlwaysCaseAndDiacriticInsensitive)
{
    QuoPredicateEditorTextRowTemplate row;
    row.operatorPopUp().selectItemAtIndex(2);   // "begins with"
    row.setTextValue(QStringLiteral("cafe"));
    const QuoPredicatePtr p = row.predicateWithSubpredicates({});
    EXPECT_EQ(text(p), "rawText BEGINSWITH[cd] \"cafe\"");
    // With [cd] the accented é equals e and the capital C equals c, so the stored "cafe" is found
    // at the start.
    EXPECT_TRUE(p->evaluate(QuoTask(QStringLiteral("Café with Ann"))));
    // The word is present, but not at the beginning.
    EXPECT_FALSE(p->evaluate(QuoTask(QStringLiteral("a café"))));
}

TEST(QuoRuleRows, ScoresChooseTheRowKindThatShowsAComparisonExactly)
{
    QuoPredicateEditorTextRowTemplate textRow;
    QuoPredicateEditorDateRowTemplate dateRow;
    QuoPredicateEditorDueRowTemplate dueRow;
    QuoPredicateEditorThresholdRowTemplate thresholdRow;
    QuoPredicateEditorHiddenRowTemplate hiddenRow;
    QuoPredicateEditorCompletedRowTemplate completedRow;
    QuoPredicateEditorCompoundRowTemplate compound;
    // The order must match the first six score columns of the table below. The compound row is
    // kept apart and checked against the seventh.
    const QuoPredicateEditorRowTemplate *kinds[] = {&textRow, &dateRow, &dueRow, &thresholdRow,
                                                    &hiddenRow, &completedRow};
    // A score of 0 means that the row cannot show the predicate. A state row needs a constant that
    // is one of its tags and an operator it offers, so dueState == 7 and dueState > 1 both get 0.
    // "isHidden == 0" scores 1 in two kinds, because the completed row has that field too, while
    // "isHidden != 0" gets nothing, since the yes/no rows have no "is not". A negated [cd]
    // contains test gets 0.4 from the text row and 0.3 from the compound row.
    const struct {
        const char *predicate;
        double scores[7];   // the six kinds above, then the compound row
    } cases[] = {
        {"rawText CONTAINS[cd] \"a\"", {1, 0, 0, 0, 0, 0, 0}},
        {"priorityText == \"A\" ", {0, 0, 0, 0, 0, 0, 0}},   // no options: not this row's test
        {"priorityText ==[cd] \"A\"", {1, 0, 0, 0, 0, 0, 0}},
        {"rawText CONTAINS \"\"", {1, 0, 0, 0, 0, 0, 0}},     // the default preset's rule
        {"rawText IN[cd] \"a\"", {0, 0, 0, 0, 0, 0, 0}},      // a stored in-test is no "does not contain"
        {"rawText LIKE[cd] \"a*\"", {0, 0, 0, 0, 0, 0, 0}},
        {"NOT rawText CONTAINS[cd] \"a\"", {0.4, 0, 0, 0, 0, 0, 0.3}},
        {"NOT rawText CONTAINS \"a\"", {0, 0, 0, 0, 0, 0, 0.3}},
        {"dueDate < CAST(\"2026-03-05\", \"NSDate\")", {0, 1, 0, 0, 0, 0, 0}},
        {"dueDateText CONTAINS[cd] \"2026\"", {0, 0, 0, 0, 0, 0, 0}},
        {"dueDate == 5", {0, 0, 0, 0, 0, 0, 0}},
        {"dueState == 1", {0, 0, 1, 0, 0, 0, 0}},
        {"dueState != 2", {0, 0, 1, 0, 0, 0, 0}},
        {"dueState == 7", {0, 0, 0, 0, 0, 0, 0}},             // no such state
        {"dueState > 1", {0, 0, 0, 0, 0, 0, 0}},
        {"thresholdState != 3", {0, 0, 0, 1, 0, 0, 0}},
        {"isHidden == 0", {0, 0, 0, 0, 1, 1, 0}},
        {"isHidden != 0", {0, 0, 0, 0, 0, 0, 0}},
        {"completed == TRUE", {0, 0, 0, 0, 0, 1, 0}},
        {"rawText CONTAINS \"a\" AND dueState == 1", {0, 0, 0, 0, 0, 0, 1}},
        {"TRUEPREDICATE", {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.predicate);
        const QuoPredicatePtr p = parse(QString::fromUtf8(c.predicate));
        // The predicate is dereferenced in the loop below, so a parse that gives null has to stop
        // the test here.
        ASSERT_TRUE(p);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(kinds[i]->matchForPredicate(*p), c.scores[i]) << kinds[i]->kindName().toStdString();
        EXPECT_DOUBLE_EQ(compound.matchForPredicate(*p), c.scores[6]);
    }
}

TEST(QuoRuleRows, SwapPredicateFormatPrefixReplacesOnlyALeadingPrefix)
{
    // The quoted value repeats the prefix on purpose: replacing every occurrence would damage the
    // text the user searches for.
    const QuoPredicatePtr in = parse(QStringLiteral("rawText IN[cd] \"rawText IN[cd]\""));
    const QuoPredicatePtr swapped = QuoPredicateEditorTextRowTemplate::swapPredicateFormatPrefix(
        QStringLiteral("rawText IN[cd]"), QStringLiteral("NOT rawText CONTAINS[cd]"), in);
    // The prefix inside the quoted text stays.
    EXPECT_EQ(text(swapped), "NOT rawText CONTAINS[cd] \"rawText IN[cd]\"");

    // This predicate does not start with the prefix, so the same pointer is expected back and not
    // merely an equal predicate.
    const QuoPredicatePtr other = parse(QStringLiteral("rawText CONTAINS[cd] \"x\""));
    EXPECT_EQ(QuoPredicateEditorTextRowTemplate::swapPredicateFormatPrefix(
                  QStringLiteral("rawText IN[cd]"), QStringLiteral("NOT rawText CONTAINS[cd]"), other),
              other);
}

TEST(QuoRuleRows, DateRowStoresTheChosenDayAtItsStart)
{
    QuoTestClock clock(kToday);
    QuoPredicateEditorDateRowTemplate row;
    row.operatorPopUp().selectItemAtIndex(2);   // "is before"
    // The time of day must not reach the rule: 17:45:12 on 5 March is stored as the plain date.
    row.setDateValue(QDateTime(QDate(2026, 3, 5), QTime(17, 45, 12)));
    const QuoPredicatePtr p = row.predicateWithSubpredicates({});
    ASSERT_EQ(p->kind(), QuoPredicate::Kind::Comparison);
    // No field was selected, so the first entry, the due date, is used.
    EXPECT_EQ(p->keyPath(), QStringLiteral("dueDate"));
    EXPECT_EQ(p->operatorType(), QuoPredicateOperator::LessThan);
    EXPECT_EQ(p->constant().kind(), QuoPredicateConstant::Kind::Date);
    EXPECT_EQ(p->constant().dateValue(), QDate(2026, 3, 5));
    EXPECT_TRUE(p->evaluate(QuoTask(QStringLiteral("a due:2026-03-04"))));
    // A due date on the chosen day itself is not before it.
    EXPECT_FALSE(p->evaluate(QuoTask(QStringLiteral("b due:2026-03-05"))));

    row.operatorPopUp().selectItemAtIndex(3);   // "is on or before": the same day counts
    EXPECT_TRUE(row.predicateWithSubpredicates({})->evaluate(QuoTask(QStringLiteral("b due:2026-03-05"))));

    QuoPredicateEditorDateRowTemplate loaded;
    // Loading starts from the built predicate, so this also shows that the operator and the day
    // survive the way back into the controls.
    loaded.setPredicate(*p);
    EXPECT_EQ(loaded.dateValue().date(), QDate(2026, 3, 5));
    EXPECT_EQ(loaded.operatorPopUp().selectedItem()->title, QStringLiteral("is before"));
}

TEST(QuoRuleRows, CompoundRowBuildsAllAnyAndNone)
{
    // The subpredicates are supplied by the caller; the compound row contributes only the way they
    // are joined.
    const QuoPredicatePtr a = parse(QStringLiteral("dueState == 1"));
    const QuoPredicatePtr b = parse(QStringLiteral("isHidden == 0"));
    QuoPredicateEditorCompoundRowTemplate row;
    EXPECT_EQ(QuoPredicateEditorCompoundRowTemplate::trailingTitle(), QStringLiteral("of the following are true"));
    // A new compound row starts as "all".
    EXPECT_EQ(row.compoundType(), QuoPredicate::Kind::AllOf);
    EXPECT_EQ(text(row.predicateWithSubpredicates({a, b})), "dueState == 1 AND isHidden == 0");
    row.setCompoundType(QuoPredicate::Kind::AnyOf);
    EXPECT_EQ(text(row.predicateWithSubpredicates({a, b})), "dueState == 1 OR isHidden == 0");
    // The kind Not stands for "none of". One subpredicate is negated directly, while several are
    // first joined with OR, so the result is true only when none of them holds.
    row.setCompoundType(QuoPredicate::Kind::Not);
    EXPECT_EQ(text(row.predicateWithSubpredicates({a})), "NOT dueState == 1");
    EXPECT_EQ(text(row.predicateWithSubpredicates({a, b})), "NOT (dueState == 1 OR isHidden == 0)");
}

// ---------------------------------------------------------------------------------------
// The editor tree

TEST(QuoRuleEditorModel, LoadsAndWritesBackStoredPresetsUnchanged)
{
    // These include the shapes that are easy to lose: groups with a single member, such as "AND
    // (...)" and "NOT (OR (...))", which must not collapse into their only child, and the
    // predicate without conditions.
    const char *presets[] = {
        "AND (rawText CONTAINS \"\")",
        "rawText CONTAINS[cd] \"milk\"",
        "dueState == 1 OR dueState == 0",
        "NOT (projects CONTAINS[cd] \"work\" OR isHidden == 0)",
        "NOT dueState == 1",
        "NOT rawText CONTAINS[cd] \"home\" AND (thresholdState != 3 OR completed == TRUE)",
        "dueDate >= CAST(\"2026-03-05\", \"NSDate\") AND creationDate != CAST(\"2026-01-01\", \"NSDate\")",
        "TRUEPREDICATE",
        "NOT (OR (dueState == 1))",
    };
    for (const char *stored : presets) {
        SCOPED_TRACE(stored);
        const QuoPredicatePtr p = parse(QString::fromUtf8(stored));
        QuoRuleEditorModel model;
        model.setObjectValue(p);
        // Zero read-only rows means that every part of the preset found a row kind that can show
        // it. Without this check a preset could pass the text comparison by being carried along
        // unedited.
        EXPECT_EQ(model.readOnlyRowCount(), 0);
        // Both sides go through the canonical text, so the spelling of the preset above does not
        // have to be canonical.
        EXPECT_EQ(text(model.objectValue()), text(p));
    }
}

TEST(QuoRuleEditorModel, ShowsTheDefaultPresetAsOneTextRow)
{
    QuoRuleEditorModel model;
    model.setObjectValue(parse(QStringLiteral("AND (rawText CONTAINS \"\")")));
    // The list flattens the tree with a parent before its children, so the root group is entry 0
    // and its text rule entry 1.
    const QList<QuoRuleEditorRow *> rows = model.displayedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->type(), QuoRuleEditorRow::Type::Compound);
    EXPECT_EQ(rows[0]->compoundTemplate()->compoundType(), QuoPredicate::Kind::AllOf);
    // The kind of a row decides which template it has: compoundTemplate for a group, rowTemplate
    // for a simple rule. The type is therefore asserted before the template is used.
    ASSERT_EQ(rows[1]->type(), QuoRuleEditorRow::Type::Simple);
    EXPECT_EQ(rows[1]->depth(), 1);
    EXPECT_EQ(rows[1]->rowTemplate()->kindName(), QStringLiteral("text"));
    EXPECT_EQ(rows[1]->rowTemplate()->operatorPopUp().selectedItem()->title, QStringLiteral("contains"));
    EXPECT_EQ(rows[1]->rowTemplate()->textValue(), QString());
}

TEST(QuoRuleEditorModel, KeepsWhatNoRowCanShowAsAReadOnlyRow)
{
    const QuoPredicatePtr p = parse(QStringLiteral(
        "rawText MATCHES \"^x .*\" AND dueState == 1 AND (rawText IN[cd] \"abc\" OR priority == 65)"));
    QuoRuleEditorModel model;
    model.setObjectValue(p);
    // The three are the MATCHES test, the IN test and the comparison of priority with a number.
    // The group around the last two is still an ordinary compound row.
    EXPECT_EQ(model.readOnlyRowCount(), 3);
    EXPECT_EQ(text(model.objectValue()), text(p));

    // Editing another row keeps the read-only nodes as they were stored.
    QuoRuleEditorRow *dueRow = model.displayedRows()[2];
    // Entry 0 is the root group and entry 1 the read-only MATCHES rule, which leaves the due state
    // rule at position 2.
    ASSERT_EQ(dueRow->type(), QuoRuleEditorRow::Type::Simple);
    dueRow->rowTemplate()->valuePopUp()->selectItemWithTag(0);
    // Called after the control has changed, to tell the model that this loaded row no longer
    // equals what was stored.
    dueRow->rowEdited();
    EXPECT_EQ(text(model.objectValue()),
              "rawText MATCHES \"^x .*\" AND dueState == 0 AND (rawText IN[cd] \"abc\" OR priority == 65)");
    EXPECT_EQ(model.displayedRows()[1]->storedText(), QStringLiteral("rawText MATCHES \"^x .*\""));
}

TEST(QuoRuleEditorModel, AddsAndRemovesRows)
{
    QuoRuleEditorModel model;
    model.setObjectValue(parse(QStringLiteral("dueState == 1")));
    // A lone rule at the root: adding a row beside it puts both under "All".
    QuoRuleEditorRow *added = model.addRowAfter(model.root());
    // The root is now a new group with the old rule as its first child, so root() has to be asked
    // again instead of keeping an earlier pointer.
    ASSERT_EQ(model.root()->type(), QuoRuleEditorRow::Type::Compound);
    // The new row has the kind of the row it was added after.
    EXPECT_EQ(added->rowTemplate()->kindName(), QStringLiteral("dueState"));
    added->rowTemplate()->valuePopUp()->selectItemWithTag(0);
    added->rowEdited();
    EXPECT_EQ(text(model.objectValue()), "dueState == 1 AND dueState == 0");

    // Inserted directly after the first rule, so the group comes before the "overdue" rule in the
    // text checked below. The rows are reached with get() and stay owned by the tree.
    QuoRuleEditorRow *group = model.addCompoundRowAfter(model.root()->children()[0].get());
    group->compoundTemplate()->setCompoundType(QuoPredicate::Kind::AnyOf);
    // A new group is not empty: it already has one rule, which is a text row.
    QuoRuleEditorRow *inner = group->children()[0].get();
    inner->rowTemplate()->setTextValue(QStringLiteral("milk"));
    inner->rowEdited();
    // The text set on this newly added row appears in the result without a call to rowEdited.
    model.addRowAfter(inner)->rowTemplate()->setTextValue(QStringLiteral("eggs"));
    EXPECT_EQ(text(model.objectValue()),
              "dueState == 1 AND (rawText CONTAINS[cd] \"milk\" OR rawText CONTAINS[cd] \"eggs\") "
              "AND dueState == 0");

    // Removes the group together with both of its text rules. Neither group nor inner is used
    // after this point.
    model.removeRow(group);
    EXPECT_EQ(text(model.objectValue()), "dueState == 1 AND dueState == 0");
    // Removing the root does not leave the model without one: a single row stays on display, and
    // the rule becomes the predicate without conditions.
    model.removeRow(model.root());
    EXPECT_EQ(text(model.objectValue()), "TRUEPREDICATE");
    EXPECT_EQ(model.displayedRows().size(), 1);
}

TEST(QuoRuleEditorModel, FieldChoicesSpanAllRowKindsAndSwitchTheRowKind)
{
    QuoRuleEditorModel model;
    QStringList titles;
    // The choices form one flat list across the row kinds. "hidden" appears once, although both
    // the hidden and the completed row offer that field.
    for (const auto &choice : model.fieldChoices())
        titles << choice.title;
    EXPECT_EQ(titles, (QStringList{"text", "projects", "contexts", "priority", "due date",
                                   "threshold date", "creation date", "completion date",
                                   "due state", "threshold state", "hidden", "completed"}));

    model.setObjectValue(parse(QStringLiteral("AND (rawText ==[cd] \"x\")")));
    // This pointer stays in use through all the switches below. The row remains the same object
    // while its template changes with the kind, so rowTemplate() is called anew each time.
    QuoRuleEditorRow *row = model.root()->children()[0].get();
    // The position in titles serves as the choice index, which works because titles was filled in
    // the order of fieldChoices.
    model.setFieldChoice(row, int(titles.indexOf(QStringLiteral("projects"))));
    // Text and projects belong to the same row kind, so the operator and the typed value are kept
    // and only the key path changes.
    EXPECT_EQ(text(model.objectValue()), "AND (projects ==[cd] \"x\")");
    model.setFieldChoice(row, int(titles.indexOf(QStringLiteral("due date"))));
    EXPECT_EQ(row->rowTemplate()->kindName(), QStringLiteral("date"));
    // "is" exists in both kinds, so the operator stays.
    EXPECT_EQ(row->rowTemplate()->selectedOperator(), QuoPredicateOperator::EqualTo);
    // The yes/no row has no use for the date row's value and starts at "Yes", which gives the TRUE
    // below.
    model.setFieldChoice(row, int(titles.indexOf(QStringLiteral("completed"))));
    EXPECT_EQ(text(model.objectValue()), "AND (completed == TRUE)");
    EXPECT_EQ(model.fieldChoiceOfRow(row), titles.indexOf(QStringLiteral("completed")));

    // A loaded "isHidden" rule shows the one "hidden" entry.
    model.setObjectValue(parse(QStringLiteral("isHidden == 1")));
    // A lone comparison becomes the root itself, with no group around it, so the root can be asked
    // for its field choice.
    EXPECT_EQ(model.fieldChoiceOfRow(model.root()), titles.indexOf(QStringLiteral("hidden")));
}

// SPDX-License-Identifier: MIT
// The filters window and its rule editors, driven as a person would: rules built
// in an editor reach the preset setting and the document windows on that preset,
// the clear-all alert, the tab keys, and a rule typed but not confirmed.

#include "QuoGuiTestApp.h"

#include "TestSupport.h"
#include "gui/app/QuoAppController.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoDocumentWindow.h"
#include "core/filters/QuoFilterPredicates.h"
#include "gui/filters/QuoFiltersWindow.h"
#include "gui/filters/QuoRuleEditor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace QuoGuiTest;

namespace {

// Four tasks that the rules below tell apart: two contain "milk", one of those also has h:1 and
// counts as hidden, one has a due date and one is completed. The expected lists quote these lines
// in full, so a changed line must be changed there too.
const QByteArray kTasks = "buy milk +shop\n"
                          "call mom due:2026-03-10\n"
                          "milk the cow h:1\n"
                          "x 2026-03-01 paid rent\n";

// Ties a document window and a filters window together through the standard settings. A rule
// edited in m_filters is stored under the key of its preset, and the document, set to preset 3,
// filters by what is stored there. Tests therefore check two ends: stored() for the setting and
// shownTasks() for the effect on the list.
class FiltersWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        // The scope comes before the first write to the standard settings and is released last in
        // TearDown, so everything a test stores falls within its lifetime.
        m_settings = std::make_unique<SettingsScope>();
        // Set before the document opens. The expected lists below are in file order, and comparing
        // whole lists relies on that.
        QuoUserDefaults::standard().setInteger(0, QStringLiteral("taskListSortType"));
        const QString path = m_dir.filePath(QStringLiteral("todo.txt"));
        // A failed ASSERT here leaves SetUp at once. Google Test then skips the test body but
        // still runs TearDown, which copes because resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(QuoTestSupport::writeAll(path, kTasks));
        m_app = std::make_unique<QuoAppController>(QuoUserDefaults::standard());
        m_window = m_app->openDocumentFromFilePath(path);
        ASSERT_NE(m_window, nullptr);
        // Most tests edit preset 3 because this is the preset whose changes show up in
        // shownTasks().
        m_window->document()->changeActiveFilterPredicateToPreset(3);
        // Built directly and not through m_app, so this is a different object from the one
        // m_app->filtersWindow() returns.
        m_filters = std::make_unique<QuoFiltersWindow>(QuoUserDefaults::standard());
        m_filters->show();
        processEvents();
    }
    void TearDown() override
    {
        // Reverse order of creation: both users of the settings go first, then the events they
        // left in the queue are processed, and only then does the settings scope end. m_window
        // must not be used once m_app is gone.
        m_filters.reset();
        m_app.reset();
        processEvents();
        m_settings.reset();
    }

    // Gives the raw text of the tasks that pass the active filter, in the order the document
    // arranges them.
    QStringList shownTasks() const
    {
        QStringList texts;
        for (const QuoTaskPtr &task : m_window->document()->arrayController()->arrangedObjects())
            texts << task->rawText();
        return texts;
    }
    // Reads the preset back from the settings, not from the editor, so a match proves that the
    // rule was really written. The canonical text makes two predicates comparable as strings.
    static QString stored(int preset)
    {
        return QuoFilterPredicates(QuoUserDefaults::standard()).getFilterPredicateFromUserDefaultsKey(
                   QStringLiteral("filterPredicate%1").arg(preset))
            ->canonicalText();
    }
    QuoRuleEditor *editor(int preset) const { return m_filters->filterPredicateEditor(preset); }
    // Finds a control by object name within one row. Rows are counted through the nested rules
    // from top to bottom: row 0 is the outermost group and its first rule is row 1. The result is
    // null when the row or the control does not exist, so check it wherever that can happen.
    template <typename T>
    static T *control(QuoRuleEditor *editor, int row, const char *name)
    {
        const QList<QWidget *> rows = editor->rowWidgets();
        if (row >= rows.size())
            return nullptr;
        return rows[row]->findChild<T *>(QLatin1String(name));
    }
    static void choose(QComboBox *combo, const QString &title)
    {
        // An ASSERT in a helper leaves only the helper. The test itself goes on, and the checks
        // after the call then fail as well.
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // it is sent by hand to make this count as a person's choice.
        emit combo->activated(index);
        processEvents();
    }
    static void typeRule(QLineEdit *field, const QString &text, bool pressReturn)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Selecting everything makes the typed text replace the old value instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, text);
        // Without Return the text stays in the field as an unconfirmed edit, which is what the
        // tests on losing focus and on Escape need.
        if (pressReturn)
            QTest::keyClick(field, Qt::Key_Return);
        processEvents();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsScope> m_settings;
    std::unique_ptr<QuoAppController> m_app;
    QuoDocumentWindow *m_window = nullptr;
    std::unique_ptr<QuoFiltersWindow> m_filters;
};

TEST_F(FiltersWindowTest, HasOneTabAndEditorPerPresetShowingTheStoredPreset)
{
    ASSERT_EQ(m_filters->tabView()->count(), 9);
    for (int preset = 1; preset <= 9; ++preset) {
        SCOPED_TRACE(preset);
        QuoRuleEditor *e = editor(preset);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->objectName(), QStringLiteral("filter%1PredicateEditor").arg(preset));
        // The default preset: "All of the following", one rule "text contains" nothing.
        ASSERT_EQ(e->rowWidgets().size(), 2);
        EXPECT_EQ(control<QComboBox>(e, 0, "compoundPopUp")->currentText(), QStringLiteral("All"));
        EXPECT_EQ(control<QComboBox>(e, 1, "fieldPopUp")->currentText(), QStringLiteral("text"));
        EXPECT_EQ(control<QComboBox>(e, 1, "operatorPopUp")->currentText(), QStringLiteral("contains"));
        EXPECT_EQ(control<QLineEdit>(e, 1, "valueText")->text(), QString());
    }
    // Showing the presets wrote nothing.
    EXPECT_FALSE(QuoUserDefaults::standard().hasStoredValue(QStringLiteral("filterPredicate3")));
    // The default rule looks for an empty text, and that matches no task, so the list is empty and
    // not full.
    EXPECT_TRUE(shownTasks().isEmpty());
}

TEST_F(FiltersWindowTest, RulesBuiltInTheEditorFilterTheWindowsOnThatPreset)
{
    // Tabs count from 0 and presets from 1, so index 2 is preset 3.
    m_filters->tabView()->setCurrentIndex(2);
    QuoRuleEditor *e = editor(3);
    typeRule(control<QLineEdit>(e, 1, "valueText"), QStringLiteral("MILK"), true);
    // A group with a single rule keeps its operator in front, as "AND (...)". With two rules the
    // operator stands between them, as in the next stored text. The [cd] makes the comparison
    // ignore case, which is why "MILK" finds "milk".
    EXPECT_EQ(stored(3), QStringLiteral("AND (rawText CONTAINS[cd] \"MILK\")"));
    EXPECT_EQ(shownTasks(), (QStringList{"buy milk +shop", "milk the cow h:1"}));

    // A second rule: "hidden" is "No".
    QTest::mouseClick(control<QToolButton>(e, 1, "addRowButton"), Qt::LeftButton);
    processEvents();
    ASSERT_EQ(e->rowWidgets().size(), 3);
    choose(control<QComboBox>(e, 2, "fieldPopUp"), QStringLiteral("hidden"));
    choose(control<QComboBox>(e, 2, "valuePopUp"), QStringLiteral("No"));
    EXPECT_EQ(stored(3), QStringLiteral("rawText CONTAINS[cd] \"MILK\" AND isHidden == FALSE"));
    EXPECT_EQ(shownTasks(), QStringList{"buy milk +shop"});

    // "Any" of them; then the first rule as "does not contain".
    choose(control<QComboBox>(e, 0, "compoundPopUp"), QStringLiteral("Any"));
    // Two tasks contain "milk" and three are not hidden. Together they cover all four.
    EXPECT_EQ(shownTasks().size(), 4);
    choose(control<QComboBox>(e, 1, "operatorPopUp"), QStringLiteral("does not contain"));
    EXPECT_EQ(stored(3), QStringLiteral("NOT rawText CONTAINS[cd] \"MILK\" OR isHidden == FALSE"));
    // Only the cow task drops out: it contains "milk", which fails the negated rule, and it is
    // hidden, which fails the other.
    EXPECT_EQ(shownTasks(), (QStringList{"buy milk +shop", "call mom due:2026-03-10", "x 2026-03-01 paid rent"}));

    // Removing the hidden rule leaves only the negated one; a reloaded editor shows it again.
    QTest::mouseClick(control<QToolButton>(e, 2, "removeRowButton"), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(stored(3), QStringLiteral("OR (NOT rawText CONTAINS[cd] \"MILK\")"));
    EXPECT_EQ(shownTasks(), (QStringList{"call mom due:2026-03-10", "x 2026-03-01 paid rent"}));
    // A second editor on the same key has only the stored text to build from, so this checks that
    // the negated rule survives the way back from text to rows.
    QuoRuleEditor reloaded(QuoUserDefaults::standard(), QStringLiteral("filterPredicate3"));
    ASSERT_EQ(reloaded.rowWidgets().size(), 2);
    EXPECT_EQ(control<QComboBox>(&reloaded, 1, "operatorPopUp")->currentText(), QStringLiteral("does not contain"));
    EXPECT_EQ(control<QLineEdit>(&reloaded, 1, "valueText")->text(), QStringLiteral("MILK"));

    // Other presets were not touched.
    EXPECT_FALSE(QuoUserDefaults::standard().hasStoredValue(QStringLiteral("filterPredicate2")));
}

TEST_F(FiltersWindowTest, GroupsAndDateRulesNest)
{
    QuoRuleEditor *e = editor(3);
    QToolButton *add = control<QToolButton>(e, 1, "addRowButton");
    ASSERT_NE(add, nullptr);
    QAction *addGroup = add->menu()->findChild<QAction *>(QStringLiteral("addGroupAction"));
    ASSERT_NE(addGroup, nullptr);
    // The action is triggered directly, without opening the button's menu.
    addGroup->trigger();
    processEvents();
    // Root, the first rule, the new group and its rule.
    ASSERT_EQ(e->rowWidgets().size(), 4);
    // "None" negates what the group holds, here the single rule in row 3, and gives the NOT in the
    // stored text below.
    choose(control<QComboBox>(e, 2, "compoundPopUp"), QStringLiteral("None"));
    choose(control<QComboBox>(e, 3, "fieldPopUp"), QStringLiteral("due date"));
    auto *date = control<QDateEdit>(e, 3, "valueDate");
    ASSERT_NE(date, nullptr);
    date->setDate(QDate(2026, 3, 10));
    processEvents();
    EXPECT_EQ(stored(3), QStringLiteral("rawText CONTAINS \"\" AND NOT dueDate == CAST(\"2026-03-10\", \"NSDate\")"));
    // Until now the first rule looked for an empty text, so the AND could match nothing. With "m"
    // three tasks pass it, and the negated date rule then removes the one due on 2026-03-10.
    typeRule(control<QLineEdit>(e, 1, "valueText"), QStringLiteral("m"), true);
    EXPECT_EQ(shownTasks(), (QStringList{"buy milk +shop", "milk the cow h:1"}));
}

TEST_F(FiltersWindowTest, KeepsRulesItCannotShowAsReadOnlyRows)
{
    const QString unusual = QStringLiteral("rawText MATCHES \".*cow.*\" OR dueState == 0");
    // Written through the settings, past the editor, so the rows can change only if the editor
    // reacts to the stored value.
    QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicate(QuoPredicate::parse(unusual).predicate,
                                            QStringLiteral("filterPredicate3"));
    processEvents();
    QuoRuleEditor *e = editor(3);
    // The editor followed the outside change.
    ASSERT_EQ(e->rowWidgets().size(), 3);
    auto *readOnly = control<QLineEdit>(e, 1, "readOnlyText");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_TRUE(readOnly->isReadOnly());
    EXPECT_EQ(readOnly->text(), QStringLiteral("rawText MATCHES \".*cow.*\""));

    // Editing the row next to it rewrites the whole predicate, so the read-only rule has to come
    // through word for word. The cow task passes by that rule alone.
    choose(control<QComboBox>(e, 2, "valuePopUp"), QStringLiteral("due today"));
    EXPECT_EQ(stored(3), QStringLiteral("rawText MATCHES \".*cow.*\" OR dueState == 1"));
    EXPECT_TRUE(shownTasks().contains(QStringLiteral("milk the cow h:1")));
    EXPECT_FALSE(shownTasks().contains(QStringLiteral("buy milk +shop")));
}

TEST_F(FiltersWindowTest, ClearAllFiltersAsksFirst)
{
    // The first and the last preset, and the one the document window is using.
    for (int preset : {1, 3, 9})
        QuoFilterPredicates(QuoUserDefaults::standard()).setFilterPredicateToPresetNumber(
            QuoPredicate::parse(QStringLiteral("dueState == 1")).predicate, quint64(preset));
    processEvents();
    const QString before = stored(3);

    QString text, informative;
    QStringList buttons;
    // The handler fills the three variables above by reference. It reads the texts before it
    // clicks, since the click ends the dialog.
    DialogAnswerer cancel([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        buttons.clear();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QLatin1String("Cancel"))
                b->click();
    });
    QTest::mouseClick(m_filters->findChild<QPushButton *>(QStringLiteral("resetAllFiltersButton")), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(text, QStringLiteral("Clear all filters"));
    EXPECT_EQ(informative,
              QStringLiteral("Are you sure you want to do this? You will lose all filter customizations."));
    EXPECT_TRUE(buttons.contains(QStringLiteral("OK")) && buttons.contains(QStringLiteral("Cancel")));
    EXPECT_EQ(stored(3), before);
    // This preset is a bare comparison with no group around it, so it has one row where the
    // default has two.
    EXPECT_EQ(editor(1)->rowWidgets().size(), 1);   // still the lone due-state rule

    // The same object now answers with OK, so the alert raised by the next call is confirmed.
    cancel.setAnswer([](QDialog *dialog) {
        for (QAbstractButton *b : static_cast<QMessageBox *>(dialog)->buttons())
            if (b->text() == QLatin1String("OK"))
                b->click();
    });
    m_filters->resetAllFilters();
    processEvents();
    const QString defaultText = QuoFilterPredicates::defaultFilterPredicate()->canonicalText();
    // All nine are checked, including those that were never changed.
    for (int preset = 1; preset <= 9; ++preset) {
        SCOPED_TRACE(preset);
        EXPECT_EQ(stored(preset), defaultText);
        ASSERT_EQ(editor(preset)->rowWidgets().size(), 2);
        EXPECT_EQ(control<QLineEdit>(editor(preset), 1, "valueText")->text(), QString());
    }
    EXPECT_TRUE(shownTasks().isEmpty());
}

TEST_F(FiltersWindowTest, ControlShiftBracesSwitchTabs)
{
    QTabWidget *tabs = m_filters->tabView();
    tabs->setCurrentIndex(4);
    processEvents();
    QWidget *target = control<QLineEdit>(editor(5), 1, "valueText");
    ASSERT_NE(target, nullptr);
    target->setFocus();
    // The presses build on each other, starting from index 4: 5, 6, back to 5, and then three that
    // must leave it at 5 because Shift, Control or the brace is missing. The second press shows
    // that an additional Alt does no harm.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expectedTab;
    } presses[] = {
        {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, 5},
        {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, 6},
        {Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier, 5},
        {Qt::Key_BraceLeft, Qt::ControlModifier, 5},
        {Qt::Key_BraceLeft, Qt::ShiftModifier, 5},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, 5},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(press.expectedTab);
        // Switching tabs can move the focus, so the receiver is looked up anew for each press. The
        // tab widget stands in when nothing in this window has the focus.
        QWidget *focus = QApplication::focusWidget() && QApplication::focusWidget()->window() == m_filters.get()
            ? QApplication::focusWidget() : tabs;
        QTest::keyClick(focus, press.key, press.modifiers);
        processEvents();
        EXPECT_EQ(tabs->currentIndex(), press.expectedTab);
    }
    // The first and the last tab stay put at the ends.
    tabs->setCurrentIndex(8);
    QTest::keyClick(tabs, Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 8);
}

TEST_F(FiltersWindowTest, ATextStillBeingTypedIsWrittenWhenTheWindowLosesFocus)
{
    m_filters->activateWindow();
    // The window has to be active first, or activating the document window below would not take
    // the focus away from it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_filters.get()));
    QuoRuleEditor *e = editor(3);
    typeRule(control<QLineEdit>(e, 1, "valueText"), QStringLiteral("rent"), false);
    // Typing alone stores nothing, so the value found further down can only come from the change
    // of window.
    EXPECT_FALSE(QuoUserDefaults::standard().hasStoredValue(QStringLiteral("filterPredicate3")));

    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    processEvents();
    EXPECT_EQ(stored(3), QStringLiteral("AND (rawText CONTAINS[cd] \"rent\")"));
    EXPECT_EQ(shownTasks(), QStringList{"x 2026-03-01 paid rent"});
}

TEST_F(FiltersWindowTest, EscapeClosesTheWindowAndKeepsATypedRule)
{
    m_filters->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_filters.get()));
    auto *field = control<QLineEdit>(editor(3), 1, "valueText");
    typeRule(field, QStringLiteral("mom"), false);
    // Return was never pressed, so it is closing the window that has to store the rule.
    QTest::keyClick(field, Qt::Key_Escape);
    processEvents();
    EXPECT_FALSE(m_filters->isVisible());
    EXPECT_EQ(stored(3), QStringLiteral("AND (rawText CONTAINS[cd] \"mom\")"));
    EXPECT_EQ(shownTasks(), QStringList{"call mom due:2026-03-10"});
}

TEST_F(FiltersWindowTest, TheFilterMenuCommandShowsTheOneFiltersWindow)
{
    m_app->showFilters();
    QWidget *first = m_app->filtersWindow();
    ASSERT_NE(qobject_cast<QuoFiltersWindow *>(first), nullptr);
    first->close();
    m_app->showFilters();
    // The same pointer after close() shows that closing only hides the window, so its address
    // stays valid and the command brings it back.
    EXPECT_EQ(m_app->filtersWindow(), first);
    EXPECT_TRUE(first->isVisible());
}

} // namespace

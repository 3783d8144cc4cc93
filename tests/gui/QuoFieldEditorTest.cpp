// SPDX-License-Identifier: MIT
#include "QuoGuiTableTestSupport.h"

#include "gui/ui/QuoFieldEditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class QuoFieldEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuoGuiTableTest::resetSettings();
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit;
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(400, 120);
        editor = QuoFieldEditor::attach(field, [this] {
            ++providerCalls;
            return lists;
        });
        editor->setSettings(&QuoUserDefaults::standard());
        ASSERT_TRUE(QuoGuiTableTest::showAndActivate(&window));
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
    }

    QAbstractItemView *list() const { return editor->completer()->popup(); }

    bool waitForList() const
    {
        return QTest::qWaitFor([this] { return editor->isCompletionListVisible(); }, 2000);
    }

    // Types `text` and lets the pending completion run.
    void typeAndPause(const QString &text)
    {
        QTest::keyClicks(field, text);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->isCompletionPending(); }, 2000));
    }

    QApplication *app = QuoGuiTableTest::ensureApp();   // before any widget member
    QuoCompletionLists lists{{"+Garden", "+groceries", "+Work"}, {"@home", "@phone"}};
    int providerCalls = 0;
    QWidget window;
    QLineEdit *field = nullptr;
    QLineEdit *other = nullptr;
    QuoFieldEditor *editor = nullptr;
};

TEST_F(QuoFieldEditorTest, ListOpensAfterAPauseInAProjectWord)
{
    EXPECT_EQ(QuoFieldEditor::of(field), editor);
    EXPECT_EQ(QuoFieldEditor::attach(field), editor);
    EXPECT_GE(providerCalls, 1);   // the lists are read when the field takes the focus

    QTest::keyClicks(field, "buy +g");
    EXPECT_TRUE(editor->isCompletionPending());
    EXPECT_FALSE(editor->isCompletionListVisible());
    ASSERT_TRUE(waitForList());
    EXPECT_FALSE(editor->isCompletionPending());
    EXPECT_EQ(editor->completionListEntries(), QStringList({"+Garden", "+groceries"}));
    EXPECT_EQ(list()->currentIndex().row(), 0);
}

TEST_F(QuoFieldEditorTest, CandidatesFollowTheWordKind)
{
    struct Case {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"buy +G", {"+Garden", "+groceries"}},
        {"buy +", {"+Garden", "+groceries", "+Work"}},
        {"call @p", {"@phone"}},
        {"a+wo", {"+Work"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        field->clear();
        typeAndPause(c.typed);
        EXPECT_TRUE(editor->isCompletionListVisible());
        EXPECT_EQ(editor->completionListEntries(), c.expected);
        list()->hide();
    }
    // A plain word opens no list.
    field->clear();
    typeAndPause("buy milk");
    EXPECT_FALSE(editor->isCompletionListVisible());
}

TEST_F(QuoFieldEditorTest, WordWithoutMatchesOpensNoListAndReturnReachesTheField)
{
    QSignalSpy returns(field, &QLineEdit::returnPressed);
    lists.contexts.clear();
    other->setFocus();
    field->setFocus();   // the lists are read again on focus
    ASSERT_TRUE(field->hasFocus());

    // A word without candidates, after the pause: no (empty) list, and the
    // first Return is the field's.
    for (const char *typed : {"call @", "Escape test +horizon"}) {
        SCOPED_TRACE(typed);
        field->clear();
        typeAndPause(typed);
        EXPECT_FALSE(editor->isCompletionListVisible());
        const int before = int(returns.count());
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(returns.count(), before + 1);
        EXPECT_EQ(field->text(), QString::fromLatin1(typed));
    }

    // An open list that stops matching closes; one that starts to match opens.
    field->setText("buy +");
    typeAndPause("z");
    EXPECT_FALSE(editor->isCompletionListVisible());
    field->setText("buy +");
    typeAndPause("g");
    ASSERT_TRUE(editor->isCompletionListVisible());
    QTest::keyClick(list(), Qt::Key_Z);
    EXPECT_EQ(field->text(), "buy +gz");
    EXPECT_FALSE(editor->isCompletionListVisible());
}

TEST_F(QuoFieldEditorTest, ReturnOnAWordThatIsAlreadyTheEntryAddsAtOnce)
{
    // What Return does does not depend on the pause: typed in full, the word
    // is what the list would give, and the first Return adds the task.
    struct Case {
        const char *typed;
        bool pause;
        bool down;   // highlight the second entry first
        const char *textAtFirstReturn;
        int returnsAfterFirst;
    } cases[] = {
        {"buy +Garden", true, false, "buy +Garden", 1},    // the only candidate, equal
        {"buy +Garden", false, false, "buy +Garden", 1},   // fast typist: no list yet
        {"call +Work", true, false, "call +Work", 1},      // highlighted of two, equal
        {"call +Work", true, true, "call +Workshop", 0},   // picking changes the text
        {"buy +garden", true, false, "buy +Garden", 0},    // differs in case: picked
    };
    lists.projects << "+Workshop";
    other->setFocus();
    field->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QSignalSpy returns(field, &QLineEdit::returnPressed);
        field->clear();
        if (c.pause) {
            typeAndPause(c.typed);
            ASSERT_TRUE(editor->isCompletionListVisible());
        } else {
            QTest::keyClicks(field, c.typed);
            EXPECT_TRUE(editor->isCompletionPending());
        }
        if (c.down)
            QTest::keyClick(list(), Qt::Key_Down);
        // The platform hands the key to the open list, else to the field.
        QTest::keyClick(editor->isCompletionListVisible() ? static_cast<QWidget *>(list()) : field, Qt::Key_Return);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.textAtFirstReturn));
        EXPECT_EQ(returns.count(), c.returnsAfterFirst);
        EXPECT_FALSE(editor->isCompletionListVisible());
        // Return stopped a pending completion: no list opens later.
        EXPECT_FALSE(editor->isCompletionPending());
        if (c.returnsAfterFirst == 0) {
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(returns.count(), 1);
        }
    }
}

TEST_F(QuoFieldEditorTest, EscapeClosesTheOpenListBeforeTheFieldsOwnRule)
{
    QuoUserDefaults::standard().setBool(true, "escapeKeyCancelsAllTextChanges");
    other->setFocus();
    field->setText("call mom");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End);
    // Escape on the list (as the platform delivers it) or on the field: the
    // first closes the list and keeps the text, the second restores it.
    for (bool toField : {false, true}) {
        SCOPED_TRACE(toField ? "key to the field" : "key to the list");
        field->setText("call mom");
        QTest::keyClick(field, Qt::Key_End);
        typeAndPause(" +g");
        ASSERT_TRUE(editor->isCompletionListVisible());
        QTest::keyPress(toField ? static_cast<QWidget *>(field) : list(), Qt::Key_Escape);
        // The release reaches the field (it has the focus): it does not open the list again.
        QTest::keyRelease(field, Qt::Key_Escape);
        EXPECT_FALSE(editor->isCompletionListVisible());
        EXPECT_FALSE(editor->isCompletionPending());
        EXPECT_EQ(field->text(), "call mom +g");
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(field->text(), "call mom");
    }
}

TEST_F(QuoFieldEditorTest, ReturnPicksTheEntryWithoutReachingTheField)
{
    QSignalSpy returns(field, &QLineEdit::returnPressed);
    typeAndPause("buy +g");
    ASSERT_TRUE(editor->isCompletionListVisible());
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(field->text(), "buy +groceries");
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    EXPECT_FALSE(editor->isCompletionListVisible());
    EXPECT_EQ(returns.count(), 0);

    // With the list closed, Return is the field's again.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);

    // Tab picks as well and keeps the focus in the field.
    field->setText("call @");
    typeAndPause("p");
    ASSERT_TRUE(editor->isCompletionListVisible());
    QTest::keyClick(list(), Qt::Key_Tab);
    EXPECT_EQ(field->text(), "call @phone");
    // (The offscreen platform does not activate the window again after a
    // popup, so the window's focus child is what shows where the focus is.)
    EXPECT_EQ(window.focusWidget(), field);
    EXPECT_EQ(returns.count(), 1);
}

TEST_F(QuoFieldEditorTest, PickedEntryReplacesOnlyTheWordAtTheCursor)
{
    field->setText("buy +gr now");
    field->setCursorPosition(7);
    QTest::keyClick(field, Qt::Key_O);   // "buy +gro| now"
    ASSERT_TRUE(waitForList());
    const QRect entry = list()->visualRect(list()->model()->index(0, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(field->text(), "buy +groceries now");
    // The pick is one step of the field's own undo.
    field->undo();
    EXPECT_EQ(field->text(), "buy +gro now");
}

TEST_F(QuoFieldEditorTest, DeletionKeysDoNotStartTheCompletion)
{
    QTest::keyClicks(field, "buy +gro");
    editor->stopCompletionTimer();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "buy +gr");
    EXPECT_FALSE(editor->isCompletionPending());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(editor->isCompletionPending());
    QTest::keyClick(field, Qt::Key_O);
    EXPECT_TRUE(editor->isCompletionPending());
}

TEST_F(QuoFieldEditorTest, EscapeOpensTheListByDefault)
{
    QTest::keyClicks(field, "fix +w");
    editor->stopCompletionTimer();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(editor->isCompletionListVisible());
    EXPECT_EQ(editor->completionListEntries(), QStringList({"+Work"}));
    EXPECT_EQ(field->text(), "fix +w");
    // Escape on the open list closes it and leaves the text.
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isCompletionListVisible());
    EXPECT_EQ(field->text(), "fix +w");
}

TEST_F(QuoFieldEditorTest, EscapeRestoresTheTextFromWhenTheFieldGainedFocus)
{
    QuoUserDefaults::standard().setBool(true, "escapeKeyCancelsAllTextChanges");
    other->setFocus();
    field->setText("call mom");
    field->setFocus();
    EXPECT_EQ(editor->originalValue(), "call mom");
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, " +ga");
    editor->stopCompletionTimer();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "call mom");
    EXPECT_FALSE(editor->isCompletionListVisible());
    EXPECT_TRUE(field->hasFocus());
    // The field's own typing history is gone with the restore.
    EXPECT_FALSE(field->isUndoAvailable());

    // Closing the list gives the focus back without renewing the original text.
    QTest::keyClicks(field, " +g");
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor->isCompletionListVisible(); }, 2000));
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(editor->originalValue(), "call mom");
}

} // namespace

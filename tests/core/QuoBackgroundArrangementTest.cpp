// SPDX-License-Identifier: MIT
// A large list opened with the arrangement in the background ends in exactly the state of the
// same list arranged at once: the shown tasks in their order, the selection, both counts and
// the status bar text, also when the list was edited before the background work was done.
#include "QuoDocumentTestSupport.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoTaskFile.h"
#include "core/document/QuoTestPause.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoSortType.h"
#include "TaskListGenerator.h"

#include <QSemaphore>

namespace {

constexpr int kTasks = 12000;
constexpr qsizetype kThreshold = 1000;   // the corpus is well above it

QuoUserDefaults &defaults()
{
    return QuoUserDefaults::standard();
}

struct FinalState {
    QStringList shown;
    QStringList selected;
    QString statusBarText;
    QStringList fileOrder;
};

FinalState stateOf(const QuoDocument &doc)
{
    FinalState state;
    for (const QuoTaskPtr &t : doc.arrayController()->arrangedObjects())
        state.shown << t->rawText();
    for (const QuoTaskPtr &t : doc.arrayController()->selectedObjects())
        state.selected << t->rawText();
    state.statusBarText = doc.statusBarText();
    for (const QuoTaskPtr &t : doc.taskList())
        state.fileOrder << t->rawText();
    return state;
}

// What a user does in the first moments: add a task, complete one, delete one, change one by
// its text. Each goes through the document's commands on tasks chosen by text, so it acts on
// the same tasks whichever way the list is shown.
void editEarly(QuoDocument &doc, const QStringList &corpus)
{
    doc.addNewTask(QStringLiteral("(A) call the plumber +house @phone"));
    const auto findTask = [&doc](const QString &text) {
        for (const QuoTaskPtr &t : doc.taskList()) {
            if (t->rawText() == text)
                return t;
        }
        return QuoTaskPtr();
    };
    // A task the preset shows: it can be selected in either view.
    qsizetype shownOne = 7;
    while (!corpus.at(shownOne).contains(QLatin1Char('o'), Qt::CaseInsensitive))
        ++shownOne;
    doc.arrayController()->setSelectedObjects({findTask(corpus.at(shownOne))});
    EXPECT_EQ(doc.arrayController()->selectedObjects().size(), 1);
    doc.toggleTaskCompletion();
    doc.removeTasks({*findTask(corpus.at(42))});
    QuoTask changed = *findTask(corpus.at(100));
    changed.setRawText(QStringLiteral("(C) changed early +work @office"));
    doc.replaceTasks({*findTask(corpus.at(100))}, {changed});
}

class BackgroundArrangementTest : public QuoDocumentFixture {
protected:
    void SetUp() override
    {
        QuoDocumentFixture::SetUp();
        m_corpus = QuoTaskListGenerator::lines(kTasks);
        // A stored preset that hides some tasks, a stored sort, and every count in the status bar.
        QuoFilterPredicates presets(defaults());
        presets.setFilterPredicateToPresetNumber(
            QuoPredicate::parse(QStringLiteral("rawText CONTAINS[c] 'o'")).predicate, 3);
        presets.setActiveFilterPredicatePresetNumber(3);
        defaults().setInteger(QuoSortTypes::number(QuoSortType::Alphabetical), QStringLiteral("taskListSortType"));
        defaults().setObject(QuoDocumentStatusBarText::availableTags().join(QLatin1Char(' ')),
                             QStringLiteral("statusBarFormat"));
        m_bytes = QuoTaskListGenerator::fileBytes(kTasks);
    }

    void TearDown() override
    {
        QuoTestPause::setHandler({});
        QuoDocumentFixture::TearDown();
    }

    // A document on a fresh copy of the corpus of its own, read and set up as a window sets it
    // up.
    std::unique_ptr<QuoDocument> openDocument(bool inBackground)
    {
        const QString name = inBackground ? QStringLiteral("background.txt") : QStringLiteral("at-once.txt");
        EXPECT_TRUE(QuoTestSupport::writeAll(path(name), m_bytes));
        auto doc = std::make_unique<QuoDocument>(defaults());
        doc->setAutosaveDelay(0);
        if (inBackground)
            doc->arrayController()->setBackgroundArrangementThreshold(kThreshold);
        QString error;
        EXPECT_TRUE(doc->readFromFile(path(name), &error)) << error.toStdString();
        doc->applyStoredListViewSettings();
        doc->startObservingListViews();
        return doc;
    }

    static bool waitUntilArranged(QuoDocument &doc)
    {
        return waitFor([&doc] { return !doc.isArranging(); }, 60000);
    }

    QStringList m_corpus;
    QByteArray m_bytes;
};

TEST_F(BackgroundArrangementTest, ShowsTheFileOrderFirstAndEndsAsTheArrangementAtOnce)
{
    std::unique_ptr<QuoDocument> atOnce = openDocument(false);
    EXPECT_FALSE(atOnce->isArranging());

    std::unique_ptr<QuoDocument> lazy = openDocument(true);
    // First: every task in file order, and no counts yet.
    ASSERT_TRUE(lazy->isArranging());
    EXPECT_EQ(stateOf(*lazy).shown, m_corpus);
    EXPECT_EQ(lazy->statusBarText(), QStringLiteral("Counting…"));
    int finished = 0;
    QObject::connect(lazy->arrayController(), &QuoArrayController::backgroundArrangementFinished,
                     [&finished] { ++finished; });
    QStringList statusTexts;
    QObject::connect(lazy.get(), &QuoDocument::statusBarTextChanged,
                     [&statusTexts](const QString &text) { statusTexts << text; });

    ASSERT_TRUE(waitUntilArranged(*lazy));
    EXPECT_EQ(finished, 1);
    const FinalState want = stateOf(*atOnce);
    const FinalState got = stateOf(*lazy);
    ASSERT_LT(want.shown.size(), kTasks);   // the preset hides some
    ASSERT_GT(want.shown.size(), 0);
    EXPECT_EQ(got.shown, want.shown);
    EXPECT_EQ(got.statusBarText, want.statusBarText);
    // The window hears the final text.
    EXPECT_EQ(statusTexts, QStringList{want.statusBarText});
}

TEST_F(BackgroundArrangementTest, EditsBeforeTheArrangementIsReadyEndTheSame)
{
    // Once while the job is still to start, once while the worker has its snapshot and is
    // held at its start: the edits are then re-based onto its result.
    for (const bool whileWorking : {false, true}) {
        SCOPED_TRACE(whileWorking ? "edits while the worker runs" : "edits before it starts");
        QSemaphore entered;
        QSemaphore go;
        if (whileWorking) {
            QuoTestPause::setHandler([&](const char *point) {
                if (qstrcmp(point, "BACKGROUND_ARRANGEMENT") == 0) {
                    entered.release();
                    go.acquire();
                }
            });
        }
        std::unique_ptr<QuoDocument> atOnce = openDocument(false);
        editEarly(*atOnce, m_corpus);

        std::unique_ptr<QuoDocument> lazy = openDocument(true);
        EXPECT_TRUE(lazy->isArranging());
        if (whileWorking) {
            // The job starts at the next turn of the event loop and takes its snapshot.
            EXPECT_TRUE(waitFor([&entered] { return entered.tryAcquire(); }, 60000));
        }
        editEarly(*lazy, m_corpus);
        EXPECT_TRUE(lazy->isArranging());
        go.release();   // before any assertion can leave the test with the worker held
        ASSERT_TRUE(waitUntilArranged(*lazy));
        QuoTestPause::setHandler({});

        const FinalState want = stateOf(*atOnce);
        const FinalState got = stateOf(*lazy);
        EXPECT_EQ(got.fileOrder, want.fileOrder);
        EXPECT_EQ(got.shown, want.shown);
        EXPECT_EQ(got.selected, want.selected);
        EXPECT_EQ(got.statusBarText, want.statusBarText);
        // What was saved is the file order of the edited list, whatever the arrangement did.
        ASSERT_TRUE(waitFor([&lazy] { return !lazy->taskFile()->hasPendingSave(); }, 20000));
        EXPECT_EQ(QuoTestSupport::readAll(path(QStringLiteral("background.txt"))), lazy->dataOfType());
    }
}

TEST_F(BackgroundArrangementTest, ASortOrFilterChosenMeanwhileIsTheOneArranged)
{
    std::unique_ptr<QuoDocument> atOnce = openDocument(false);
    std::unique_ptr<QuoDocument> lazy = openDocument(true);
    ASSERT_TRUE(lazy->isArranging());
    for (QuoDocument *doc : {atOnce.get(), lazy.get()}) {
        doc->sortTaskList(QuoSortType::DueDate);
        doc->setSearchText(QStringLiteral("work"));
    }
    EXPECT_TRUE(lazy->isArranging());
    EXPECT_EQ(lazy->statusBarText(), QStringLiteral("Counting…"));
    ASSERT_TRUE(waitUntilArranged(*lazy));
    EXPECT_EQ(stateOf(*lazy).shown, stateOf(*atOnce).shown);
    EXPECT_EQ(lazy->statusBarText(), atOnce->statusBarText());
}

TEST_F(BackgroundArrangementTest, ACommandOnAllShownTasksWaitsForTheArrangement)
{
    std::unique_ptr<QuoDocument> lazy = openDocument(true);
    ASSERT_TRUE(lazy->isArranging());
    bool ran = false;
    qsizetype shownWhenRun = -1;
    lazy->whenArranged([&] {
        ran = true;
        shownWhenRun = lazy->arrayController()->arrangedObjects().size();
    });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(waitFor([&ran] { return ran; }, 60000));
    // It saw the filtered rows, not the file order shown at first.
    EXPECT_LT(shownWhenRun, kTasks);
    EXPECT_EQ(shownWhenRun, lazy->arrayController()->arrangedObjects().size());

    // Once arranged, it runs at once.
    bool now = false;
    lazy->whenArranged([&now] { now = true; });
    EXPECT_TRUE(now);
}

TEST_F(BackgroundArrangementTest, AShortListIsArrangedAtOnce)
{
    auto doc = std::make_unique<QuoDocument>(defaults());
    doc->setArrangesInBackground(true);
    open({"b task", "a task"});   // writes todo.txt
    ASSERT_TRUE(doc->readFromFile(path(), nullptr));
    doc->applyStoredListViewSettings();
    EXPECT_FALSE(doc->isArranging());
    EXPECT_NE(doc->statusBarText(), QStringLiteral("Counting…"));
}

} // namespace

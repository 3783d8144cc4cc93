// SPDX-License-Identifier: MIT
// View ▸ Statistics: the window shows the document's numbers, follows its changes, reads the
// archive beside the list, and draws with the application's palette.

#include "QuoGuiTestApp.h"
#include "QuoTestClock.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "gui/app/QuoPalette.h"
#include "gui/document/QuoDocumentWindow.h"
#include "gui/stats/QuoStatisticsWindow.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace QuoGuiTest;

namespace {

class StatisticsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        m_settings = std::make_unique<SettingsScope>();
        m_path = m_dir.filePath(QStringLiteral("todo.txt"));
    }
    // The window goes first, and the events it leaves behind are processed while the test's
    // settings are still in place. Releasing the settings scope earlier would let a closing window
    // work with other settings than it was opened with.
    void TearDown() override
    {
        m_window.reset();
        processEvents();
        m_settings.reset();
    }

    // The list is written to disk and read back instead of being built in memory, so the document
    // has a path and an archive can lie beside it. The document is handed to the window and the
    // fixture keeps no pointer of its own; tests reach it through m_window->document(). Replacing
    // m_window destroys the window opened before.
    QuoDocumentWindow *open(const QByteArray &bytes)
    {
        EXPECT_TRUE(QuoTestSupport::writeAll(m_path, bytes));
        auto *document = new QuoDocument(QuoUserDefaults::standard());
        QString error;
        EXPECT_TRUE(document->readFromFile(m_path, &error)) << error.toStdString();
        m_window = std::make_unique<QuoDocumentWindow>(document, nullptr);
        m_window->show();
        processEvents();
        return m_window.get();
    }

    // View ▸ Statistics, and the window it opened.
    QuoStatisticsWindow *showStatistics()
    {
        m_window->action(QStringLiteral("actionShowStatistics"))->trigger();
        processEvents();
        const auto windows = m_window->findChildren<QuoStatisticsWindow *>();
        // The search covers the children of the document window, so exactly one hit also proves
        // that a second request made no second window. With no hit, value(0) gives null, which is
        // why callers check the pointer before using it.
        EXPECT_EQ(windows.size(), 1);
        return windows.value(0);
    }

    // Views are found by object name, so renaming one in the window breaks these tests. A missing
    // view gives null.
    static QChart *chart(QuoStatisticsWindow *window, const char *name)
    {
        auto *view = window->findChild<QChartView *>(QLatin1String(name));
        return view ? view->chart() : nullptr;
    }
    static QList<qreal> values(const QBarSet *set)
    {
        QList<qreal> out;
        for (int i = 0; i < set->count(); ++i)
            out.append(set->at(i));
        return out;
    }
    // A missing label yields a text that names it, so the comparison fails with a readable message
    // instead of a crash.
    static QString label(QuoStatisticsWindow *window, const char *name)
    {
        auto *l = window->findChild<QLabel *>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
    }
    // The bars of a chart of names, the most first: "name=count".
    static QStringList bars(QChart *chart)
    {
        // value(0) gives null on an empty list and qobject_cast passes null on, so a chart without
        // bars or without a category axis ends in the "(no bars)" answer below.
        auto *series = qobject_cast<QHorizontalBarSeries *>(chart->series().value(0));
        auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
        QStringList out;
        if (!series || !axis)
            return {QStringLiteral("(no bars)")};
        const QBarSet *set = series->barSets().value(0);
        // A horizontal bar chart draws category 0 at the bottom, so the set is read backwards to
        // get the order seen from the top. With +family=1 at index 0 and +home=2 at index 1, the
        // result is "+home=2", "+family=1".
        for (int i = set->count() - 1; i >= 0; --i)
            out.append(axis->at(i) + u'=' + QString::number(set->at(i)));
        return out;
    }

    // Members are destroyed in reverse order, so the clock, declared first, outlasts the window
    // and everything else here. With weeks from Monday, the current week runs from 2026-12-14 to
    // this day, its last.
    QuoTestClock m_clock{QDate(2026, 12, 20)};   // a Sunday
    // Removed with its files when the fixture is destroyed, after the window that uses them.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SettingsScope> m_settings;
    std::unique_ptr<QuoDocumentWindow> m_window;
};

} // namespace

TEST_F(StatisticsWindowTest, ShowsTheNumbersOfTheListAndItsArchive)
{
    // Set before the window exists, because both the start of the week and the axis text "14 Dec"
    // depend on the locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));   // weeks from Monday
    ASSERT_TRUE(QuoTestSupport::writeAll(m_dir.filePath("done.txt"),
                                         "x 2026-12-15 2026-12-01 archived +home\nx 2026-12-08 older\n"));
    // The last task is hidden by h:1 and must count nowhere: with it there would be four open
    // tasks and +home would stand at 3. The two due dates lie on either side of the boundary: the
    // 19th is overdue on the 20th, while the 20th itself is only due today.
    open("(A) 2026-12-14 call mom +family @phone due:2026-12-19\n"
         "(B) plan +home @computer due:2026-12-20\n"
         "+home @phone tidy\n"
         "x 2026-12-16 2026-12-14 done +home\n"
         "placeholder +home +family @phone h:1\n");
    QuoStatisticsWindow *stats = showStatistics();
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->isVisible());
    EXPECT_EQ(stats->archivePath(), m_dir.filePath("done.txt"));

    EXPECT_EQ(label(stats, "openTasksLabel"), "Open tasks: 3");
    EXPECT_EQ(label(stats, "overdueLabel"), "Overdue: 1");
    EXPECT_EQ(label(stats, "dueTodayLabel"), "Due today: 1");
    EXPECT_TRUE(label(stats, "notesLabel").startsWith("Weeks start on Monday."));

    // The weeks: the last bar is the week of 2026-12-14 (list and archive), the one before
    // that of 2026-12-07 (archive), and 2026-11-30 got the archive's creation date.
    auto *weeks = qobject_cast<QBarSeries *>(chart(stats, "weeksChart")->series().value(0));
    ASSERT_NE(weeks, nullptr);
    ASSERT_EQ(weeks->barSets().size(), 2);
    // Index 25 is the current week and each step down is one week earlier. Completed in the last
    // week are the list's task of the 16th and the archive's of the 15th. Created in it are the
    // open call and the done task, both on the 14th. The archive's 2026-12-01 falls into the week
    // of 30 November, index 23.
    QList<qreal> completed(26, 0), created(26, 0);
    completed[25] = 2;
    completed[24] = 1;
    created[25] = 2;
    created[23] = 1;
    EXPECT_EQ(values(weeks->barSets()[0]), completed);
    EXPECT_EQ(values(weeks->barSets()[1]), created);
    auto *weekAxis = qobject_cast<QBarCategoryAxis *>(chart(stats, "weeksChart")->axes(Qt::Horizontal).value(0));
    ASSERT_NE(weekAxis, nullptr);
    EXPECT_EQ(weekAxis->count(), 26);
    EXPECT_EQ(weekAxis->at(25), "14 Dec");

    // Only open, visible tasks count here: +home comes from the plan and the tidy task, not from
    // the done, archived or hidden ones.
    EXPECT_EQ(bars(chart(stats, "projectsChart")), (QStringList{"+home=2", "+family=1"}));
    EXPECT_EQ(bars(chart(stats, "contextsChart")), (QStringList{"@phone=2", "@computer=1"}));
    auto *pie = qobject_cast<QPieSeries *>(chart(stats, "prioritiesChart")->series().value(0));
    ASSERT_NE(pie, nullptr);
    QStringList slices;
    for (const QPieSlice *slice : pie->slices())
        slices.append(slice->label());
    EXPECT_EQ(slices, (QStringList{"(A): 1", "(B): 1", "None: 1"}));

    // Asking again raises the same window.
    EXPECT_EQ(showStatistics(), stats);
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(StatisticsWindowTest, FollowsTheListLive)
{
    open("+home tidy\n");
    QuoStatisticsWindow *stats = showStatistics();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(bars(chart(stats, "projectsChart")), (QStringList{"+home=1"}));

    // Created after the window has shown its first numbers, so only updates caused by the changes
    // below are recorded.
    QSignalSpy updated(stats, &QuoStatisticsWindow::updated);
    // Two changes in a row are shown with one update.
    m_window->document()->addNewTask(QStringLiteral("(C) +work report due:2026-12-01"));
    m_window->document()->addNewTask(QStringLiteral("+work review"));
    // wait() returns true only for a signal that arrives after it was called. An update sent
    // directly from within addNewTask would therefore time out here, as the refresh has to come
    // later from the event loop.
    ASSERT_TRUE(updated.wait(5000));
    // Gives a second queued update the chance to arrive before the count is checked.
    processEvents();
    EXPECT_EQ(updated.size(), 1);
    EXPECT_EQ(label(stats, "openTasksLabel"), "Open tasks: 3");
    EXPECT_EQ(label(stats, "overdueLabel"), "Overdue: 1");
    EXPECT_EQ(bars(chart(stats, "projectsChart")), (QStringList{"+work=2", "+home=1"}));

    // Completing a task moves it from the open numbers to this week's completed bar.
    QuoDocument *doc = m_window->document();
    const QList<QuoTaskPtr> &shown = doc->arrayController()->arrangedObjects();
    // The row is looked up by text, so the test does not depend on the order in which the list is
    // sorted. It stays -1 if the task is not shown.
    qsizetype row = -1;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown[i]->rawText().contains(u"tidy"))
            row = i;
    ASSERT_GE(row, 0);
    // toggleTaskCompletion() takes no task; it works on the selection, which has to be set first.
    doc->arrayController()->setSelectionIndexes({row});
    doc->toggleTaskCompletion();
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_EQ(label(stats, "openTasksLabel"), "Open tasks: 2");
    EXPECT_EQ(bars(chart(stats, "projectsChart")), (QStringList{"+work=2"}));
    EXPECT_EQ(stats->statistics().weeks.last().completed, 1);

    // Undo is a change like any other.
    doc->undoManager()->undo();
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_EQ(label(stats, "openTasksLabel"), "Open tasks: 3");
    EXPECT_EQ(stats->statistics().weeks.last().completed, 0);
}

TEST_F(StatisticsWindowTest, ANewDayMovesTheWeeksAndTheOverdueCount)
{
    // On the 20th the completed task lies in the last week and the due date is still a day ahead,
    // so nothing is overdue.
    open("x 2026-12-16 done\ncall due:2026-12-21\n");
    QuoStatisticsWindow *stats = showStatistics();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(label(stats, "overdueLabel"), "Overdue: 0");
    EXPECT_EQ(stats->statistics().weeks.last().completed, 1);

    QSignalSpy updated(stats, &QuoStatisticsWindow::updated);
    stats->updateIfTheDayChanged();   // the same day: nothing to do
    processEvents();
    EXPECT_EQ(updated.size(), 0);

    // The week of the 14th moves from the last place to index 24 and an empty week starting on the
    // 21st takes its place. The task due on the 21st is now one day late.
    m_clock.set(QDate(2026, 12, 22));   // Tuesday of the next week
    stats->updateIfTheDayChanged();
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_EQ(stats->statistics().today, QDate(2026, 12, 22));
    EXPECT_EQ(stats->statistics().weeks.last().weekStart, QDate(2026, 12, 21));
    EXPECT_EQ(stats->statistics().weeks.last().completed, 0);
    EXPECT_EQ(stats->statistics().weeks[24].completed, 1);
    EXPECT_EQ(label(stats, "overdueLabel"), "Overdue: 1");
}

TEST_F(StatisticsWindowTest, ArchivingAndAnArchiveThatCannotBeRead)
{
    // Set before the list is opened, so the archive is this file and not the done.txt beside the
    // list. It does not exist yet, which is what the first note reports.
    QuoUserDefaults::standard().setObject(m_dir.filePath("archive.txt"), QStringLiteral("archiveFilePath"));
    open("x 2026-12-16 first\nsecond\n");
    QuoStatisticsWindow *stats = showStatistics();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->archivePath(), m_dir.filePath("archive.txt"));
    EXPECT_TRUE(label(stats, "notesLabel").contains("There is no archive " + m_dir.filePath("archive.txt")))
        << label(stats, "notesLabel").toStdString();
    EXPECT_EQ(stats->statistics().weeks.last().completed, 1);

    // The completed task goes to the archive: still counted, now from there.
    QSignalSpy updated(stats, &QuoStatisticsWindow::updated);
    m_window->document()->archiveCompletedTasks();
    ASSERT_TRUE(updated.wait(5000));
    EXPECT_TRUE(stats->statistics().archiveRead);
    EXPECT_EQ(stats->statistics().archiveTaskCount, 1);
    EXPECT_EQ(stats->statistics().weeks.last().completed, 1);
    EXPECT_FALSE(label(stats, "notesLabel").contains("archive")) << label(stats, "notesLabel").toStdString();

    // An archive that is not UTF-8: the list alone, and a note that says why.
    ASSERT_TRUE(QuoTestSupport::writeAll(m_dir.filePath("archive.txt"), "x 2026-12-16 caf\xe9\n"));
    // The archive was overwritten behind the document's back, so the test asks for the refresh
    // itself. updateNow() has finished when it returns, and no wait is needed. Only the open task
    // is left in the list, so the completed count drops from 1 to 0.
    stats->updateNow();
    EXPECT_FALSE(stats->statistics().archiveRead);
    EXPECT_EQ(stats->statistics().weeks.last().completed, 0);
    EXPECT_TRUE(label(stats, "notesLabel").contains("could not be read (it is not UTF-8 text)"))
        << label(stats, "notesLabel").toStdString();
}

TEST_F(StatisticsWindowTest, DrawsWithTheApplicationsPaletteDarkToo)
{
    open("(A) +home tidy\n");
    QuoStatisticsWindow *stats = showStatistics();
    ASSERT_NE(stats, nullptr);
    const QPalette light = QApplication::palette();
    const QPalette dark = QuoPalette::fusionDark();
    // Light comes last, so the final pass also restores the application's palette for later tests.
    for (const QPalette &palette : {dark, light}) {
        QApplication::setPalette(palette);
        processEvents();
        for (const char *name : {"weeksChart", "projectsChart", "contextsChart", "prioritiesChart"}) {
            SCOPED_TRACE(name);
            QChart *c = chart(stats, name);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->backgroundBrush().color(), palette.color(QPalette::Base));
            EXPECT_EQ(c->titleBrush().color(), palette.color(QPalette::Text));
            // The pie chart has no axes, so for it this loop checks nothing.
            for (QAbstractAxis *axis : c->axes())
                EXPECT_EQ(axis->labelsBrush().color(), palette.color(QPalette::Text));
        }
        // What is drawn is the palette's too: the window's corner is the base colour.
        const QImage image = stats->findChild<QChartView *>("prioritiesChart")->grab().toImage();
        EXPECT_EQ(image.pixelColor(2, 2), palette.color(QPalette::Base));
    }
}

TEST_F(StatisticsWindowTest, ClosesWithItsDocumentWindow)
{
    open("tidy\n");
    // A QPointer turns null when its object is deleted, so it can still be asked after the window
    // is gone; a plain pointer would dangle.
    QPointer<QuoStatisticsWindow> stats = showStatistics();
    ASSERT_FALSE(stats.isNull());
    m_window.reset();
    processEvents();
    EXPECT_TRUE(stats.isNull());
}

// SPDX-License-Identifier: MIT
#include "core/reminders/QuoDueReminder.h"
#include "core/reminders/QuoReminderSchedule.h"

#include "QuoTestClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

QList<QuoTaskPtr> tasksOf(const QStringList &lines)
{
    QList<QuoTaskPtr> tasks;
    for (const QString &line : lines)
        tasks << std::make_shared<QuoTask>(line);
    return tasks;
}

const QDate kToday(2026, 12, 20);

} // namespace

TEST(QuoDueReminder, CountsOpenTasksDueTodayOrEarlierAndTheFilterShowsExactlyThem)
{
    QuoTestClock clock(kToday);
    const QList<QuoTaskPtr> tasks = tasksOf({
        QStringLiteral("pay rent due:2026-12-20"),               // today
        QStringLiteral("(A) call bank due:2026-12-18 +money"),   // overdue
        QStringLiteral("x 2026-12-19 sent card due:2026-12-19"), // done: not reminded
        QStringLiteral("water plants due:2026-12-21"),           // tomorrow
        QStringLiteral("old note due:2026-12-01 h:1"),           // hidden
        QStringLiteral("no date at all"),
        QStringLiteral(""),
        QStringLiteral("bad date due:2026-13-45"),
        QStringLiteral("empty due:"),
        QStringLiteral("due:2026-12-19 file taxes"),              // overdue, by a leading tag
        QStringLiteral("renew passport t:2027-01-01 due:2026-12-20"), // due today, not yet started
    });
    const QuoDueSummary summary = QuoDueReminder::summarize(tasks, kToday);
    EXPECT_EQ(summary.dueToday, 2);
    EXPECT_EQ(summary.overdue, 2);
    // The most overdue first; file order among equal dates; no more than three.
    EXPECT_EQ(summary.firstTasks, (QStringList{QStringLiteral("(A) call bank due:2026-12-18 +money"),
                                               QStringLiteral("due:2026-12-19 file taxes"),
                                               QStringLiteral("pay rent due:2026-12-20")}));

    const QuoPredicatePtr filter = QuoDueReminder::filterPredicate(kToday);
    for (const QuoTaskPtr &task : tasks) {
        SCOPED_TRACE(task->rawText().toStdString());
        EXPECT_EQ(filter->evaluate(*task), QuoDueReminder::isReminded(*task, kToday));
    }
    // The day decides, not the clock at parse time.
    EXPECT_TRUE(QuoDueReminder::summarize(tasks, kToday.addDays(-10)).isEmpty());
    EXPECT_EQ(QuoDueReminder::summarize(tasks, kToday.addDays(1)).overdue, 4);
    EXPECT_EQ(QuoDueReminder::summarize(tasks, kToday.addDays(1)).dueToday, 1);
}

TEST(QuoDueReminder, FirstTasksAreTheEarliestDueInFileOrderWhateverHowManyAreShown)
{
    // Many reminded tasks on a few dates, with ties across the cut, against the whole list
    // sorted by date (stable: file order among equal dates).
    QuoTestClock clock(kToday);
    QStringList lines;
    for (int i = 0; i < 300; ++i) {
        const int daysBack = (i * 37 + i / 7) % 6;   // 0 = today, 5 = five days overdue
        lines << QStringLiteral("task %1 due:%2").arg(i).arg(kToday.addDays(-daysBack).toString(Qt::ISODate));
        if (i % 11 == 0)
            lines << QStringLiteral("x 2026-12-02 done %1 due:2026-12-01").arg(i);   // done: not reminded
    }
    const QList<QuoTaskPtr> tasks = tasksOf(lines);
    QList<QuoTaskPtr> reminded;
    for (const QuoTaskPtr &t : tasks) {
        if (QuoDueReminder::isReminded(*t, kToday))
            reminded << t;
    }
    std::stable_sort(reminded.begin(), reminded.end(),
                     [](const QuoTaskPtr &a, const QuoTaskPtr &b) { return *a->dueDate() < *b->dueDate(); });
    for (const int shown : {0, 1, 3, 49, 50, 51, 300, 400}) {
        SCOPED_TRACE(shown);
        QStringList expected;
        for (qsizetype k = 0; k < reminded.size() && k < shown; ++k)
            expected << reminded.at(k)->rawText();
        const QuoDueSummary summary = QuoDueReminder::summarize(tasks, kToday, shown);
        EXPECT_EQ(summary.firstTasks, expected);
        EXPECT_EQ(summary.dueToday + summary.overdue, 300);
    }
}

TEST(QuoDueReminder, SummaryTextsWithSingularAndPlural)
{
    struct Case {
        int today;
        int overdue;
        const char *text;
    } cases[] = {
        {3, 1, "3 tasks due today, 1 overdue"},
        {1, 2, "1 task due today, 2 overdue"},
        {1, 0, "1 task due today"},
        {2, 0, "2 tasks due today"},
        {0, 1, "1 task overdue"},
        {0, 12, "12 tasks overdue"},
        {0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuoDueReminder::summaryText({c.today, c.overdue, {}}), QString::fromUtf8(c.text));
    }
}

TEST(QuoDueReminder, BodyNamesTheListAndTheFirstTasksEscapedForMarkup)
{
    QuoDueSummary summary{3, 2, {QStringLiteral("(A) call <Bob> & Alice due:2026-12-18"),
                                 QStringLiteral("pay   rent\tdue:2026-12-20"),
                                 QString(100, u'a') + QStringLiteral(" due:2026-12-20")}};
    const QString expectedLong = QString(79, u'a') + u'…';
    EXPECT_EQ(QuoDueReminder::bodyText(summary, QStringLiteral("todo.txt"), false),
              QStringLiteral("todo.txt\n• (A) call <Bob> & Alice due:2026-12-18\n• pay rent due:2026-12-20\n• ")
                  + expectedLong + QStringLiteral("\nand 2 more"));
    EXPECT_EQ(QuoDueReminder::bodyText(summary, QStringLiteral("a&b.txt"), true),
              QStringLiteral("a&amp;b.txt\n• (A) call &lt;Bob&gt; &amp; Alice due:2026-12-18\n• pay rent due:2026-12-20\n• ")
                  + expectedLong + QStringLiteral("\nand 2 more"));
    summary.dueToday = 1;
    summary.overdue = 1;
    summary.firstTasks.removeLast();
    EXPECT_FALSE(QuoDueReminder::bodyText(summary, QStringLiteral("l"), false).contains(QStringLiteral("more")));
    summary.dueToday = 2;
    EXPECT_TRUE(QuoDueReminder::bodyText(summary, QStringLiteral("l"), false).endsWith(QStringLiteral("\nand 1 more")));
}

TEST(QuoDueReminder, TimeOfDaySetting)
{
    EXPECT_EQ(QuoDueReminder::timeOfDayFromSetting(QStringLiteral("07:30")), QTime(7, 30));
    EXPECT_EQ(QuoDueReminder::timeOfDayFromSetting(QStringLiteral(" 23:59 ")), QTime(23, 59));
    for (const char *bad : {"", "9", "25:00", "09:60", "nine", "09:00:00x"})
        EXPECT_EQ(QuoDueReminder::timeOfDayFromSetting(QString::fromLatin1(bad)), QTime(9, 0)) << bad;
    EXPECT_EQ(QuoDueReminder::settingFromTimeOfDay(QTime(7, 5)), QStringLiteral("07:05"));
}

TEST(QuoReminderSchedule, OneLookGivesAtMostOneReminder)
{
    const QTime nine(9, 0);
    auto at = [](int day, int hour, int minute) { return QDateTime(QDate(2026, 12, day), QTime(hour, minute)); };
    using R = QuoReminderReason;
    struct Case {
        const char *what;
        QDateTime previous, now;
        QDate doneOn;
        R reason;
        QDate doneAfter;
    } cases[] = {
        {"a minute passes", at(20, 8, 0), at(20, 8, 1), {}, R::None, {}},
        {"the time of day arrives", at(20, 8, 59), at(20, 9, 0), {}, R::TimeOfDay, QDate(2026, 12, 20)},
        {"the time of day passed during a sleep", at(20, 8, 0), at(20, 11, 0), {}, R::TimeOfDay, QDate(2026, 12, 20)},
        {"already reminded today", at(20, 8, 59), at(20, 9, 0), QDate(2026, 12, 20), R::None, QDate(2026, 12, 20)},
        {"after the time of day", at(20, 9, 0), at(20, 9, 1), QDate(2026, 12, 20), R::None, QDate(2026, 12, 20)},
        {"midnight", at(20, 23, 59), at(21, 0, 0), QDate(2026, 12, 20), R::DayChanged, QDate(2026, 12, 20)},
        {"woke up the next day after nine: one reminder", at(20, 22, 0), at(21, 10, 0), QDate(2026, 12, 20),
         R::DayChanged, QDate(2026, 12, 21)},
        {"clock back", at(20, 10, 0), at(20, 8, 0), QDate(2026, 12, 20), R::None, QDate(2026, 12, 20)},
        {"clock back over midnight", at(21, 0, 5), at(20, 23, 0), QDate(2026, 12, 20), R::None, QDate(2026, 12, 20)},
        {"no time passed", at(20, 9, 0), at(20, 9, 0), {}, R::None, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDate doneOn = c.doneOn;
        EXPECT_EQ(QuoReminderSchedule::reasonBetween(c.previous, c.now, nine, &doneOn), c.reason);
        EXPECT_EQ(doneOn, c.doneAfter);
    }
}

TEST(QuoReminderSchedule, NextLookIsTheNextMomentThatMattersAndAtMostAMinuteAway)
{
    const QTime nine(9, 0);
    const QDate day(2026, 12, 20);
    EXPECT_EQ(QuoReminderSchedule::millisecondsUntilNextLook(QDateTime(day, QTime(8, 59, 30)), nine), 30000);
    EXPECT_EQ(QuoReminderSchedule::millisecondsUntilNextLook(QDateTime(day, QTime(23, 59, 59, 500)), nine), 500);
    EXPECT_EQ(QuoReminderSchedule::millisecondsUntilNextLook(QDateTime(day, QTime(12, 0)), nine), 60000);
    EXPECT_EQ(QuoReminderSchedule::millisecondsUntilNextLook(QDateTime(day, QTime(9, 0)), nine), 60000);
    EXPECT_EQ(QuoReminderSchedule::millisecondsUntilNextLook(QDateTime(day, QTime(8, 59, 59, 999)), nine), 1);
}

TEST(QuoReminderSchedule, RemindsAtStartAtTheTimeOfDayAndWhenTheDayChanges)
{
    QDateTime now(QDate(2026, 12, 20), QTime(8, 0));
    QuoReminderSchedule schedule([&now] { return now; });
    std::vector<QuoReminderReason> reasons;
    QObject::connect(&schedule, &QuoReminderSchedule::remindersDue,
                     [&reasons](QuoReminderReason r) { reasons.push_back(r); });
    using R = QuoReminderReason;

    schedule.start();
    EXPECT_EQ(reasons, (std::vector<R>{R::Start}));
    EXPECT_EQ(schedule.pendingInterval(), 60000);
    now = now.addSecs(59 * 60 + 30);   // 08:59:30
    schedule.look();
    EXPECT_EQ(schedule.pendingInterval(), 30000);
    now = now.addSecs(30);             // 09:00
    schedule.look();
    schedule.look();
    EXPECT_EQ(reasons, (std::vector<R>{R::Start, R::TimeOfDay}));

    // A later time chosen today still reminds today; an earlier one waits for tomorrow.
    schedule.setTimeOfDay(QTime(14, 0));
    now.setTime(QTime(14, 0));
    schedule.look();
    schedule.setTimeOfDay(QTime(10, 0));
    now.setTime(QTime(15, 0));
    schedule.look();
    EXPECT_EQ(reasons, (std::vector<R>{R::Start, R::TimeOfDay, R::TimeOfDay}));

    now = QDateTime(QDate(2026, 12, 21), QTime(0, 0, 1));
    schedule.look();
    now.setTime(QTime(10, 0));
    schedule.look();
    EXPECT_EQ(reasons, (std::vector<R>{R::Start, R::TimeOfDay, R::TimeOfDay, R::DayChanged, R::TimeOfDay}));

    // Switched off: nothing, and switching on again does not catch up on what passed.
    schedule.setEnabled(false);
    now = QDateTime(QDate(2026, 12, 22), QTime(11, 0));
    schedule.look();
    schedule.setEnabled(true);
    now = now.addSecs(60);
    schedule.look();
    EXPECT_EQ(reasons.size(), 5u);
}

TEST(QuoReminderSchedule, StartAfterTheTimeOfDayStandsForIt)
{
    QDateTime now(QDate(2026, 12, 20), QTime(10, 0));
    QuoReminderSchedule schedule([&now] { return now; });
    int count = 0;
    QObject::connect(&schedule, &QuoReminderSchedule::remindersDue, [&count](QuoReminderReason) { ++count; });
    schedule.start();
    now = now.addSecs(3600);
    schedule.look();
    EXPECT_EQ(count, 1);

    // Switched off at start: no start reminder.
    QuoReminderSchedule off([&now] { return now; });
    off.setEnabled(false);
    QObject::connect(&off, &QuoReminderSchedule::remindersDue, [&count](QuoReminderReason) { ++count; });
    off.start();
    EXPECT_EQ(count, 1);
}

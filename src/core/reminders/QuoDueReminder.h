// SPDX-License-Identifier: MIT
#pragma once
// What a reminder about one task list says: which of its tasks are due (open, not hidden with
// h:1, due today or earlier), the notification's summary ("3 tasks due today, 1 overdue") and
// body (the list's name and the first few tasks, the most overdue first), and the filter that
// shows exactly those tasks. No desktop types: the editor sends the texts as it can.

#include "core/filters/QuoPredicate.h"
#include "core/model/QuoTask.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

struct QuoDueSummary {
    int dueToday = 0;
    int overdue = 0;
    QStringList firstTasks;   // the raw texts of the first few reminded tasks
    bool isEmpty() const { return dueToday == 0 && overdue == 0; }
    friend bool operator==(const QuoDueSummary &, const QuoDueSummary &) = default;
};

class QuoDueReminder {
    Q_DECLARE_TR_FUNCTIONS(QuoDueReminder)
public:
    static constexpr int shownTaskCount = 3;
    // A task shown in the body is cut to this many characters (with "…").
    static constexpr int shownTaskLength = 80;

    static bool isReminded(const QuoTask &task, const QDate &today);
    // The counts over `tasks`, and the texts of the first `shown` reminded tasks: earliest due
    // date first, file order among equal dates.
    static QuoDueSummary summarize(const QList<QuoTaskPtr> &tasks, const QDate &today,
                                   int shown = shownTaskCount);

    // "1 task due today", "3 tasks due today, 1 overdue", "2 tasks overdue"; empty for an
    // empty summary.
    static QString summaryText(const QuoDueSummary &summary);
    // The list's name on the first line, then one line per shown task, then "and N more"
    // when there are more. With `markup` (a notification service that reads its body as
    // markup) the texts are escaped so a task's "<" or "&" shows as written.
    static QString bodyText(const QuoDueSummary &summary, const QString &listName, bool markup);

    // Shows exactly the tasks isReminded() picks on `today`.
    static QuoPredicatePtr filterPredicate(const QDate &today);

    // The time of day of the daily reminder, stored as "HH:mm"; anything else reads as 09:00.
    static QTime defaultTimeOfDay() { return QTime(9, 0); }
    static QTime timeOfDayFromSetting(const QString &text);
    static QString settingFromTimeOfDay(const QTime &time);
};

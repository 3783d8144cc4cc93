// SPDX-License-Identifier: MIT
#pragma once
// The editor's reminders of due tasks: when the schedule says so (at start, when the day
// changes, at the chosen time of day) every open task list with tasks due today or overdue
// gets one desktop notification ("3 tasks due today, 1 overdue", its name and first tasks);
// a new one for a list replaces its last. The notification's action raises the list's
// window with a filter that shows exactly those tasks. Follows the settings
// "remindersEnabled" and "reminderTimeOfDay" as they change.

#include "core/reminders/QuoReminderSchedule.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QuoAppController;
class QuoDesktopNotifications;
class QuoDocumentWindow;
class QuoSettings;

class QuoDueReminders : public QObject {
    Q_OBJECT
public:
    // `notifications` and `settings` are not owned. Without a clock, QuoDateUtility::now().
    QuoDueReminders(QuoAppController *controller, QuoDesktopNotifications *notifications,
                    QuoSettings &settings, QuoReminderSchedule::Clock clock = {}, QObject *parent = nullptr);

    // The start reminder, then the schedule.
    void start();
    // One notification for each open list with due tasks, now.
    void remind();
    // Raises `window` with the filter of the tasks due on the clock's day.
    void showDueTasks(QuoDocumentWindow *window);

    QuoReminderSchedule *schedule() { return &m_schedule; }

signals:
    // A notification went out for `window` (id 0: nothing was shown). For tests.
    void reminderSent(QuoDocumentWindow *window, quint32 id);

private:
    void readSettings();
    QDate today() const;

    QPointer<QuoAppController> m_controller;
    QuoDesktopNotifications *m_notifications;
    QuoSettings &m_settings;
    QuoReminderSchedule::Clock m_clock;
    QuoReminderSchedule m_schedule;
    QHash<quint32, QPointer<QuoDocumentWindow>> m_windowOfNotification;
    QHash<QuoDocumentWindow *, quint32> m_lastNotificationOf;
};

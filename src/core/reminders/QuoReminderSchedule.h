// SPDX-License-Identifier: MIT
#pragma once
// When reminders are due: once at start, when the local day changes while the program runs,
// and at a time of day the person chose. One look at the clock gives at most one reminder,
// so a computer that wakes up the next morning after the chosen time reminds once, not
// twice. The clock going back (a time-zone or daylight-saving change, a corrected clock)
// reminds of nothing it already reminded of that day.
//
// The decisions are plain functions of the times; QuoReminderSchedule looks at its clock
// (injectable) on a timer it re-arms for the next moment that matters, at least once a
// minute, so a suspended machine or a changed clock is noticed soon after.

#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QTimer>

#include <functional>

enum class QuoReminderReason { None, Start, DayChanged, TimeOfDay };

class QuoReminderSchedule : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // What one look at the clock at `now` gives, after the previous look at `previous`;
    // `timeOfDayDoneOn` is the last day the time-of-day reminder was given (it is then set
    // to now's day when this returns TimeOfDay or DayChanged past the time of day).
    static QuoReminderReason reasonBetween(const QDateTime &previous, const QDateTime &now,
                                           const QTime &timeOfDay, QDate *timeOfDayDoneOn);
    // Milliseconds from `now` to the next look: the next midnight or time of day, but at most
    // a minute and at least one millisecond.
    static qint64 millisecondsUntilNextLook(const QDateTime &now, const QTime &timeOfDay);

    // Without a clock, QuoDateUtility::now() (the process clock tests can set).
    explicit QuoReminderSchedule(Clock clock = {}, QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // A new time counts from now on: changing it to a later time today reminds at that time.
    void setTimeOfDay(const QTime &time);
    QTime timeOfDay() const { return m_timeOfDay; }

    // The start reminder (when enabled), then the timer.
    void start();
    // Looks at the clock: emits remindersDue when a reminder is due, and re-arms the timer.
    void look();
    // The timer's interval after the last look (for tests), -1 while it is not running.
    int pendingInterval() const { return m_timer.isActive() ? m_timer.interval() : -1; }

signals:
    void remindersDue(QuoReminderReason reason);

private:
    QDateTime now() const;
    void arm();

    Clock m_clock;
    QTimer m_timer;
    QDateTime m_previous;
    QDate m_timeOfDayDoneOn;
    QTime m_timeOfDay;
    bool m_enabled = true;
    bool m_started = false;
};

// SPDX-License-Identifier: MIT
#include "core/reminders/QuoReminderSchedule.h"

#include "core/model/QuoDateUtility.h"
#include "core/reminders/QuoDueReminder.h"

#include <algorithm>

// Decides from successive looks at a clock when a reminder is due. start() takes the first look
// and arms a single-shot timer; look() compares the clock with m_previous through reasonBetween()
// and arms the timer again. m_timeOfDayDoneOn holds the day whose time-of-day reminder is used up.
// While disabled, the looks go on and use up reminders without emitting, so enabling later brings
// back none of them.
QuoReminderReason QuoReminderSchedule::reasonBetween(const QDateTime &previous, const QDateTime &now,
                                                     const QTime &timeOfDay, QDate *timeOfDayDoneOn)
{
    if (!previous.isValid() || !now.isValid() || now <= previous)
        return QuoReminderReason::None;
    const bool pastTimeOfDay = now.time() >= timeOfDay && *timeOfDayDoneOn != now.date();
    // A new day goes before the time of day. With 09:00 set, a look at 09:30 after one at 23:50
    // gives DayChanged and marks the day, so no second reminder follows; a look at 00:00 leaves it
    // unmarked, and 09:00 still comes.
    if (now.date() > previous.date()) {
        if (pastTimeOfDay)
            *timeOfDayDoneOn = now.date();
        return QuoReminderReason::DayChanged;
    }
    if (pastTimeOfDay && previous.time() < timeOfDay) {
        *timeOfDayDoneOn = now.date();
        return QuoReminderReason::TimeOfDay;
    }
    return QuoReminderReason::None;
}

qint64 QuoReminderSchedule::millisecondsUntilNextLook(const QDateTime &now, const QTime &timeOfDay)
{
    constexpr qint64 minute = 60 * 1000;
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    QDateTime at(now.date(), timeOfDay);
    if (at <= now)
        at = QDateTime(now.date().addDays(1), timeOfDay);
    const qint64 next = std::min(now.msecsTo(midnight), now.msecsTo(at));
    // At 23:59:30 this gives 30000 ms, at noon the full minute.
    return std::clamp<qint64>(next, 1, minute);
}

QuoReminderSchedule::QuoReminderSchedule(Clock clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_timeOfDay(QuoDueReminder::defaultTimeOfDay())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QuoReminderSchedule::look);
}

QDateTime QuoReminderSchedule::now() const
{
    return m_clock ? m_clock() : QuoDateUtility::now();
}

void QuoReminderSchedule::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void QuoReminderSchedule::setTimeOfDay(const QTime &time)
{
    if (!time.isValid() || time == m_timeOfDay)
        return;
    m_timeOfDay = time;
    // Without this, a day already marked for the old time would silence a later new one.
    m_timeOfDayDoneOn = QDate();
    // Counted from now: a time already passed today waits for tomorrow.
    m_previous = now();
    if (m_previous.time() >= m_timeOfDay)
        m_timeOfDayDoneOn = m_previous.date();
    if (m_started)
        arm();
}

void QuoReminderSchedule::start()
{
    m_started = true;
    m_previous = now();
    // The start reminder stands for today's time-of-day one when that time has passed.
    if (m_previous.time() >= m_timeOfDay)
        m_timeOfDayDoneOn = m_previous.date();
    if (m_enabled)
        emit remindersDue(QuoReminderReason::Start);
    arm();
}

void QuoReminderSchedule::look()
{
    const QDateTime current = now();
    QuoReminderReason reason = reasonBetween(m_previous, current, m_timeOfDay, &m_timeOfDayDoneOn);
    // A clock that went back is followed from where it is now.
    if (current.isValid())
        m_previous = current;
    // m_previous has already moved, so a slot that calls look() does not get the same reminder
    // again.
    if (reason != QuoReminderReason::None && m_enabled)
        emit remindersDue(reason);
    arm();
}

void QuoReminderSchedule::arm()
{
    // The cast fits because the wait is at most 60000; starting a running timer replaces its
    // pending timeout.
    m_timer.start(int(millisecondsUntilNextLook(now(), m_timeOfDay)));
}

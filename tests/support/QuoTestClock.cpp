// SPDX-License-Identifier: MIT
#include "QuoTestClock.h"

#include "core/model/QuoDateUtility.h"

// Installs a clock function that shares the stored time through a pointer, so set moves the time
// without installing it again.
QuoTestClock::QuoTestClock(const QDateTime &now)
    : m_now(std::make_shared<QDateTime>(now))
{
    std::shared_ptr<QDateTime> shared = m_now;
    // Captures the pointer, not this object, so the time outlives the object if needed.
    QuoDateUtility::setClockForTesting([shared] { return *shared; });
}

QuoTestClock::QuoTestClock(const QDate &day)
    : QuoTestClock(QDateTime(day, QTime(12, 0)))
{
}

QuoTestClock::~QuoTestClock()
{
    QuoDateUtility::setClockForTesting(nullptr);
}

void QuoTestClock::set(const QDateTime &now)
{
    *m_now = now;
}

void QuoTestClock::set(const QDate &day)
{
    *m_now = QDateTime(day, QTime(12, 0));
}

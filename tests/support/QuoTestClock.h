// SPDX-License-Identifier: MIT
#pragma once
// Sets the clock of QuoDateUtility for the lifetime of the object and restores
// the system clock afterwards. The time can be moved while it lives.

#include <QDateTime>
#include <memory>

class QuoTestClock {
public:
    explicit QuoTestClock(const QDateTime &now);
    // Noon of the given day.
    explicit QuoTestClock(const QDate &day);
    ~QuoTestClock();
    QuoTestClock(const QuoTestClock &) = delete;
    QuoTestClock &operator=(const QuoTestClock &) = delete;

    void set(const QDateTime &now);
    void set(const QDate &day);

private:
    std::shared_ptr<QDateTime> m_now;
};

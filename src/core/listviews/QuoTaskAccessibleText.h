// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader says for one row of the task list: the line as written,
// followed by the states the colours and the strike-through show ("completed",
// "overdue", "due today"), so a person who cannot see them hears them.

#include <QString>

class QuoTask;

class QuoTaskAccessibleText {
public:
    // The line, then ", completed" / ", overdue" / ", due today" as they
    // apply (translated); a blank line is "blank line". Reads the task's due
    // state as last computed, the same state the colours are drawn from.
    static QString text(const QuoTask &task);
};

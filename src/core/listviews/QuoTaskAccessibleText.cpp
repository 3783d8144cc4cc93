// SPDX-License-Identifier: MIT
#include "core/listviews/QuoTaskAccessibleText.h"

#include "core/model/QuoTask.h"

#include <QCoreApplication>

QString QuoTaskAccessibleText::text(const QuoTask &task)
{
    if (task.isBlank())
        return QCoreApplication::translate("QuoTaskAccessibleText", "blank line");
    QString state;
    if (task.isCompleted())
        state = QCoreApplication::translate("QuoTaskAccessibleText", "completed");
    else if (task.dueState() == DueState::Overdue)
        state = QCoreApplication::translate("QuoTaskAccessibleText", "overdue");
    else if (task.dueState() == DueState::DueToday)
        state = QCoreApplication::translate("QuoTaskAccessibleText", "due today");
    if (state.isEmpty())
        return task.rawText();
    //: A task line and its state, as a screen reader reads a row: "Call mom, overdue"
    return QCoreApplication::translate("QuoTaskAccessibleText", "%1, %2").arg(task.rawText(), state);
}

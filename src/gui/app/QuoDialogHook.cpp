// SPDX-License-Identifier: MIT
#include "gui/app/QuoDialogHook.h"

// Keeps one process-wide std::function, returned by reference so that callers can assign it.
std::function<void(QDialog *)> &QuoDialogHook()
{
    static std::function<void(QDialog *)> hook;
    return hook;
}

void QuoRunDialogHook(QDialog *dialog)
{
    if (QuoDialogHook())
        QuoDialogHook()(dialog);
}

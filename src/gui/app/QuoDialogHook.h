// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <functional>

// Every sheet, prompt and alert of the editor calls the hook right after it
// opened (window-modal, through open()). Tests set it to read and answer the
// dialog without a nested event loop or sleeping; it is empty in the program.
// Set and read on the main thread only.
std::function<void(QDialog *)> &QuoDialogHook();

// Calls the hook when one is set.
void QuoRunDialogHook(QDialog *dialog);

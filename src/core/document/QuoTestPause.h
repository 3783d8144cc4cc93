// SPDX-License-Identifier: MIT
#pragma once
// Pause points for tests that must make races between writers certain instead of lucky.
//
// Inert unless asked for. A process started with QUO_TEST_PAUSE_<POINT>=<fifo> stops the first
// time it reaches that point: it opens the named pipe for reading (which waits until the test
// opens it for writing) and reads until the test closes it; later passes do not stop. Within
// the test process itself a function can be set instead, called at every pass.
//
// Points: BEFORE_RENAME (a save's new bytes are written and checked, right before they replace
// the file, also before an in-place write and before the settings file is replaced),
// AFTER_RENAME (the new file is in place, before the old one is checked for late writes),
// LOCKED (a writer has just taken the lock of a file), LOCK_BUSY (a writer found the lock taken
// by another process and starts waiting for it), REPLACED_FILE_BUSY (after a rename, another
// program still has the replaced file open for writing, and the save waits for it to finish),
// TEMPORARY_CREATED (a save has made its named temporary file and not locked it yet).

#include <functional>

namespace QuoTestPause {

void at(const char *point);

// For tests in this process: called with the point's name at every pass; empty switches it off.
void setHandler(std::function<void(const char *point)> handler);

} // namespace QuoTestPause

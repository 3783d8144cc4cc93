// SPDX-License-Identifier: MIT
#pragma once
// Giving memory that was freed back to the system. The C library keeps freed memory for later
// allocations; after the transient buffers of reading or arranging a large list (hundreds of
// megabytes of them at a million tasks) that would stay resident for the life of the process.

namespace QuoFreedMemory {

// Returns the free memory of every allocation arena to the system where the C library allows
// it (glibc); does nothing elsewhere. Takes a few milliseconds on a large heap: call it after
// large frees, not in loops.
void release();

} // namespace QuoFreedMemory

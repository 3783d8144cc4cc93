// SPDX-License-Identifier: MIT
#include "core/document/QuoFreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace QuoFreedMemory {

// Trims the heap under glibc; elsewhere an empty call.
void release()
{
#if defined(__GLIBC__)
    // Zero requests no extra padding at the heap's top.
    malloc_trim(0);
#endif
}

} // namespace QuoFreedMemory

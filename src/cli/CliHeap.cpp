// SPDX-License-Identifier: MIT
#include "cli/CliHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace QuoCli {

void prepareHeapForReading(qint64 fileBytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Below this the faults cost a millisecond or two at most; a 6 MB list already takes some
    // twelve thousand of them (over ten milliseconds of a listing's fifty) without huge pages.
    constexpr qint64 smallFile = qint64(1) << 20;
    if (fileBytes < smallFile)
        return;
    // Measured: seven to eight bytes of heap per byte of a generated task list (UTF-16 lines, the
    // task objects, the lists and the sort). Capped so that a huge file cannot ask for an
    // absurd range; beyond the estimate the heap grows as usual.
    constexpr qint64 largestReserve = qint64(16) << 30;
    const qint64 estimate = std::min(fileBytes * 10, largestReserve);
    constexpr size_t hugePage = size_t(2) << 20;

    // Every block comes from the heap (and its huge pages) rather than from a mapping of its
    // own, which would take its faults page by page again: the file's bytes, the arrays of a
    // million task pointers and the sort's arrays. A large block freed stays in the heap for
    // the next one instead of going back to the kernel and being faulted in afresh.
    mallopt(M_MMAP_MAX, 0);
    // The freed estimate stays in the heap instead of going back to the kernel at once.
    mallopt(M_TRIM_THRESHOLD, int(std::min<qint64>(estimate, INT32_MAX)));
    // The next growth of the heap takes the whole estimate in one step.
    mallopt(M_TOP_PAD, int(std::min<qint64>(estimate, INT32_MAX)));

    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    // A block larger than the free space at the top of the heap makes it grow now.
    const size_t topFree = mallinfo2().keepcost;
    void *probe = std::malloc(topFree + 4096);
    const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
    if (probe && after > before) {
        const uintptr_t first = (before + hugePage - 1) & ~uintptr_t(hugePage - 1);
        const uintptr_t last = after & ~uintptr_t(hugePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
    std::free(probe);
    // Later growth, beyond the estimate, in steps of a moderate size.
    mallopt(M_TOP_PAD, 32 << 20);
#else
    Q_UNUSED(fileBytes);
#endif
}

} // namespace QuoCli

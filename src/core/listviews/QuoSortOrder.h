// SPDX-License-Identifier: MIT
#pragma once
// The order of many sort items, found on all cores without moving the items themselves.
//
// Each item is reduced to a record of three numbers and its index, compared first: for the
// types whose keys are numbers, and for projects and contexts (whose few distinct texts are
// ranked once), the three numbers are the whole comparison; for the Alphabetical type they
// hold the first 24 bytes of the collation key, and only records that agree on all of them
// compare their items. The records are a little over half the size of the items, so sorting
// them moves far less memory. The order is the one the items' comparison gives, whatever the
// number of threads.

#include "core/listviews/QuoSortItem.h"
#include "core/listviews/QuoSortType.h"
#include "core/model/QuoTask.h"

#include <memory>
#include <new>

namespace QuoSortItems {

// Writes to `out` the indexes i below `n` whose task is not null, in the order `less` gives
// their items, and returns how many. Item i must have index i.
qsizetype sortedIndexes(const SortItem *items, const QuoTaskPtr *tasks, qsizetype n, QuoSortType type,
                        const ItemLess &less, quint32 *out);

// Memory for the large arrays of a sort (a million items or records take tens of megabytes),
// not initialised. Arrays of 16 MB and more (those of a sort of about a million tasks) get
// pages of their own straight from the system, in large pages where it offers them (smaller
// ones come from the C library, which reuses the memory of the sort before): the threads that fill such an array then take
// a few dozen page faults instead of thousands, and look-ups scattered over it miss the
// address translation caches far less. freeLarge() takes the size given to allocateLarge().
void *allocateLarge(size_t bytes);
void freeLarge(void *memory, size_t bytes) noexcept;

// An allocator whose containers leave new elements uninitialised (for trivially copyable
// elements that are written before they are read): the pages are then first touched by the
// threads that fill them, not zeroed on one thread beforehand.
template <typename T>
struct UninitialisedAllocator {
    using value_type = T;
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept
    {
    }
    T *allocate(size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
    void deallocate(T *p, size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
    template <typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const UninitialisedAllocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace QuoSortItems

// SPDX-License-Identifier: MIT
#pragma once
// Sorting on all cores: ranges sorted side by side, then merged pairwise, each merge split
// into pieces that are merged side by side. The order must be a strict total order (no two
// elements equivalent, as a tie-break by position makes it): the result is then the one
// std::sort gives, whatever the number of threads.

#include "core/parallel/QuoParallel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace QuoParallelSort {

// Elements a range holds at least: fewer are sorted on one thread.
constexpr qsizetype kMinRange = 16384;

namespace detail {

// How many of the first k elements of merge(a, b) come from a.
template <typename T, typename Less>
qsizetype splitPoint(const T *a, qsizetype na, const T *b, qsizetype nb, qsizetype k, const Less &less)
{
    qsizetype lo = std::max<qsizetype>(0, k - nb), hi = std::min(k, na);
    while (lo < hi) {
        const qsizetype i = lo + (hi - lo) / 2;
        // a[i] comes after the first k when b[k - i - 1] orders before it.
        if (less(b[k - i - 1], a[i]))
            hi = i;
        else
            lo = i + 1;
    }
    return lo;
}

} // namespace detail

// Sorts the `n` elements at `items` (trivially copyable ones: the merges go through a
// buffer that is not initialised).
template <typename T, typename Less>
void sort(T *items, qsizetype n, const Less &less)
{
    const int threads = QuoParallel::threadCount();
    const int ranges = int(std::min<qsizetype>(threads, n / kMinRange));
    if (ranges <= 1) {
        std::sort(items, items + n, less);
        return;
    }
    std::vector<qsizetype> bounds(size_t(ranges) + 1);
    for (int r = 0; r <= ranges; ++r)
        bounds[size_t(r)] = n * r / ranges;
    QuoParallel::forChunkCount(ranges, ranges, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype r = begin; r < end; ++r)
            std::sort(items + bounds[size_t(r)], items + bounds[size_t(r) + 1], less);
    });
    const std::unique_ptr<T[]> buffer = std::make_unique_for_overwrite<T[]>(size_t(n));
    T *from = items, *to = buffer.get();
    while (bounds.size() > 2) {
        // Pairs of neighbouring runs merged into one; an odd run at the end is copied.
        std::vector<qsizetype> merged;
        struct Piece {
            qsizetype aBegin, aEnd, bBegin, bEnd, out;
        };
        std::vector<Piece> pieces;
        const size_t runs = bounds.size() - 1;
        for (size_t r = 0; r < runs; r += 2) {
            merged.push_back(bounds[r]);
            const qsizetype a = bounds[r], mid = bounds[std::min(r + 1, runs)], end = bounds[std::min(r + 2, runs)];
            const qsizetype total = end - a;
            const qsizetype parts = std::max<qsizetype>(1, std::min<qsizetype>(threads, total / kMinRange));
            const T *pa = from + a;
            const T *pb = from + mid;
            qsizetype lastI = 0;
            for (qsizetype p = 1; p <= parts; ++p) {
                const qsizetype k = total * p / parts;
                const qsizetype i = p == parts ? mid - a : detail::splitPoint(pa, mid - a, pb, end - mid, k, less);
                const qsizetype prevK = total * (p - 1) / parts;
                pieces.push_back({a + lastI, a + i, mid + (prevK - lastI), mid + (k - i), a + prevK});
                lastI = i;
            }
        }
        merged.push_back(n);
        QuoParallel::forChunkCount(int(pieces.size()), qsizetype(pieces.size()), [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype q = begin; q < end; ++q) {
                const Piece &p = pieces[size_t(q)];
                std::merge(from + p.aBegin, from + p.aEnd, from + p.bBegin, from + p.bEnd, to + p.out, less);
            }
        });
        bounds = std::move(merged);
        std::swap(from, to);
    }
    if (from != items) {
        QuoParallel::forChunks(n, kMinRange, [&](int, qsizetype begin, qsizetype end) {
            std::copy(from + begin, from + end, items + begin);
        });
    }
}

template <typename T, typename Less>
void sort(std::vector<T> &items, const Less &less)
{
    sort(items.data(), qsizetype(items.size()), less);
}

} // namespace QuoParallelSort

// SPDX-License-Identifier: MIT
#pragma once
// Sorting on all cores by samples: elements taken at even steps through the input are
// sorted, and every sixteenth of them splits the order into buckets; each element goes to
// its bucket (found by binary search among the splitters, the counts of each range kept apart
// so that every range writes its own places), and the buckets, small enough for the caches,
// are sorted side by side. The order must be a strict total order (no two elements
// equivalent, as a tie-break by position makes it): the result is then the one std::sort
// gives, whatever the number of threads (which only moves the splitters).

#include "core/listviews/QuoSortOrder.h"
#include "core/parallel/QuoParallel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace QuoParallelSort {

// Elements a range holds at least: fewer are sorted on one thread.
constexpr qsizetype kMinRange = 16384;

// Sorts the `n` elements at `items` (trivially copyable ones: they go through a buffer that
// is not initialised). `coarse`, which finds the buckets, may be a cheaper order that
// `less` refines (a coarse-before b means a before b; elements coarse leaves unordered share a
// bucket): the splitters never need the costly part of the comparison.
template <typename T, typename Less, typename Coarse>
void sort(T *items, qsizetype n, const Less &less, const Coarse &coarse)
{
    const int threads = QuoParallel::threadCount();
    if (threads <= 1 || n < 2 * kMinRange) {
        std::sort(items, items + n, less);
        return;
    }
    // Some 4,000 elements a bucket, at least a few buckets a thread.
    const qsizetype buckets = std::clamp<qsizetype>(n / 4096, qsizetype(threads) * 4, 4096);
    constexpr qsizetype oversample = 16;
    const qsizetype sampleCount = std::min(n, buckets * oversample);
    std::vector<T> samples;
    samples.reserve(size_t(sampleCount));
    for (qsizetype i = 0; i < sampleCount; ++i)
        samples.push_back(items[size_t(i * n / sampleCount + (n / sampleCount) / 2)]);
    std::sort(samples.begin(), samples.end(), less);
    std::vector<T> splitters;
    splitters.reserve(size_t(buckets));
    for (qsizetype b = 1; b < buckets; ++b)
        splitters.push_back(samples[size_t(b * sampleCount / buckets)]);
    samples = {};

    const int chunks = QuoParallel::chunkCount(n, kMinRange);
    const std::unique_ptr<quint16[]> bucketOf = std::make_unique_for_overwrite<quint16[]>(size_t(n));
    std::vector<qsizetype> place(size_t(chunks) * size_t(buckets), 0);
    QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
        qsizetype *const count = place.data() + size_t(chunk) * size_t(buckets);
        for (qsizetype i = begin; i < end; ++i) {
            const qsizetype b = std::upper_bound(splitters.begin(), splitters.end(), items[size_t(i)], coarse) - splitters.begin();
            bucketOf[size_t(i)] = quint16(b);
            ++count[b];
        }
    });
    // Each range's first place in each bucket: the buckets in order, within a bucket the
    // ranges in order (so the buckets take their elements in input order).
    std::vector<qsizetype> bucketStart(size_t(buckets) + 1, 0);
    qsizetype sum = 0;
    for (qsizetype b = 0; b < buckets; ++b) {
        bucketStart[size_t(b)] = sum;
        for (int c = 0; c < chunks; ++c) {
            qsizetype &at = place[size_t(c) * size_t(buckets) + size_t(b)];
            const qsizetype k = at;
            at = sum;
            sum += k;
        }
    }
    bucketStart[size_t(buckets)] = n;
    std::vector<T, QuoSortItems::UninitialisedAllocator<T>> buffer(static_cast<size_t>(n));
    QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
        qsizetype *const at = place.data() + size_t(chunk) * size_t(buckets);
        for (qsizetype i = begin; i < end; ++i)
            buffer[size_t(at[bucketOf[size_t(i)]]++)] = items[size_t(i)];
    });
    QuoParallel::forChunkCount(int(buckets), buckets, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype b = begin; b < end; ++b) {
            T *const from = buffer.data() + bucketStart[size_t(b)];
            T *const to = buffer.data() + bucketStart[size_t(b) + 1];
            std::sort(from, to, less);
            std::copy(from, to, items + bucketStart[size_t(b)]);
        }
    });
}

template <typename T, typename Less>
void sort(T *items, qsizetype n, const Less &less)
{
    sort(items, n, less, less);
}

template <typename T, typename Less>
void sort(std::vector<T> &items, const Less &less)
{
    sort(items.data(), qsizetype(items.size()), less);
}

} // namespace QuoParallelSort

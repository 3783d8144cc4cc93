// SPDX-License-Identifier: MIT
#include "core/parallel/QuoParallel.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Restores the default thread count when a test ends.
struct ThreadCountGuard {
    explicit ThreadCountGuard(int threads) { QuoParallel::setThreadCount(threads); }
    ~ThreadCountGuard() { QuoParallel::setThreadCount(0); }
};

struct Range {
    int chunk;
    qsizetype begin;
    qsizetype end;
};

std::vector<Range> rangesOf(qsizetype size, qsizetype minChunk)
{
    std::vector<Range> ranges;
    std::mutex mutex;
    QuoParallel::forChunks(size, minChunk, [&](int chunk, qsizetype begin, qsizetype end) {
        std::lock_guard lock(mutex);
        ranges.push_back({chunk, begin, end});
    });
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.chunk < b.chunk; });
    return ranges;
}

// A result computed per chunk and merged in chunk order: a checksum that depends on the order
// of the items, so a lost, doubled or misplaced range changes it.
std::uint64_t orderedChecksum(qsizetype size, qsizetype minChunk)
{
    const int chunks = QuoParallel::chunkCount(size, minChunk);
    std::vector<std::vector<qsizetype>> parts(std::max(chunks, 0));
    QuoParallel::forChunks(size, minChunk, [&](int chunk, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            if (i % 3 != 0)
                parts[chunk].push_back(i);
    });
    std::uint64_t hash = 1469598103934665603ull;
    for (const auto &part : parts)
        for (qsizetype value : part)
            hash = (hash ^ std::uint64_t(value)) * 1099511628211ull;
    return hash;
}

} // namespace

TEST(QuoParallelTest, ChunksCoverTheRangeOnceContiguouslyAndInOrder)
{
    for (int threads : {1, 2, 3, 8}) {
        ThreadCountGuard guard(threads);
        for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(3999), qsizetype(4000),
                               qsizetype(4001), qsizetype(100'003)}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << size << " items");
            const int expected = QuoParallel::chunkCount(size, 2000);
            const std::vector<Range> ranges = rangesOf(size, 2000);
            ASSERT_EQ(int(ranges.size()), expected);
            qsizetype at = 0;
            for (int i = 0; i < int(ranges.size()); ++i) {
                EXPECT_EQ(ranges[i].chunk, i);
                EXPECT_EQ(ranges[i].begin, at);
                EXPECT_LT(ranges[i].begin, ranges[i].end);
                if (expected > 1) {
                    EXPECT_GE(ranges[i].end - ranges[i].begin, 2000);
                }
                at = ranges[i].end;
            }
            EXPECT_EQ(at, size);
        }
    }
}

TEST(QuoParallelTest, SmallWorkAndOneThreadStayInOneChunk)
{
    {
        ThreadCountGuard guard(8);
        EXPECT_EQ(QuoParallel::chunkCount(0, 2000), 0);
        EXPECT_EQ(QuoParallel::chunkCount(3999, 2000), 1);
        EXPECT_GT(QuoParallel::chunkCount(4000, 2000), 1);
        EXPECT_LE(QuoParallel::chunkCount(1'000'000, 2000), 8 * 4);
    }
    {
        ThreadCountGuard guard(1);
        EXPECT_EQ(QuoParallel::chunkCount(1'000'000, 2000), 1);
        EXPECT_EQ(QuoParallel::threadCount(), 1);
    }
    EXPECT_GE(QuoParallel::threadCount(), 1);
}

TEST(QuoParallelTest, MergedResultsAreTheSameForAnyThreadCount)
{
    std::uint64_t oneThread;
    {
        ThreadCountGuard guard(1);
        oneThread = orderedChecksum(250'001, 3000);
    }
    for (int threads : {2, 5, std::max(2, QThread::idealThreadCount())}) {
        ThreadCountGuard guard(threads);
        EXPECT_EQ(orderedChecksum(250'001, 3000), oneThread) << threads << " threads";
    }
}

TEST(QuoParallelTest, WorkRunsOnMoreThanOneThread)
{
    ThreadCountGuard guard(4);
    // Every chunk waits until two distinct threads have started one: with the caller alone,
    // the first chunk would never see a second thread, so the wait ends only by real company.
    std::mutex mutex;
    std::condition_variable seen;
    std::vector<std::thread::id> ids;
    QuoParallel::forChunks(4 * 1000, 1000, [&](int, qsizetype, qsizetype) {
        std::unique_lock lock(mutex);
        if (std::find(ids.begin(), ids.end(), std::this_thread::get_id()) == ids.end())
            ids.push_back(std::this_thread::get_id());
        seen.notify_all();
        seen.wait(lock, [&] { return ids.size() >= 2; });
    });
    EXPECT_GE(ids.size(), 2u);
}

TEST(QuoParallelTest, NestedCallsAndCallsFromBackgroundThreadsFinish)
{
    ThreadCountGuard guard(3);
    // Outer chunks each run an inner loop while every worker may be busy with outer chunks:
    // the caller of each inner loop runs what nobody took, so this always finishes.
    auto nestedSum = [] {
        std::atomic<qsizetype> sum{0};
        QuoParallel::forChunks(12 * 100, 100, [&](int, qsizetype begin, qsizetype end) {
            QuoParallel::forChunks(8 * 50, 50, [&](int, qsizetype innerBegin, qsizetype innerEnd) {
                sum += (end - begin) * (innerEnd - innerBegin);
            });
        });
        return sum.load();
    };
    EXPECT_EQ(nestedSum(), qsizetype(1200) * 400);

    std::vector<std::future<qsizetype>> background;
    for (int i = 0; i < 4; ++i)
        background.push_back(std::async(std::launch::async, nestedSum));
    for (auto &result : background)
        EXPECT_EQ(result.get(), qsizetype(1200) * 400);
}

TEST(QuoParallelTest, AnExceptionReachesTheCallerAfterEveryChunkFinished)
{
    ThreadCountGuard guard(4);
    std::atomic<int> finished{0};
    EXPECT_THROW(QuoParallel::forChunks(16 * 100, 100,
                                        [&](int chunk, qsizetype, qsizetype) {
                                            ++finished;
                                            if (chunk == 3)
                                                throw std::runtime_error("chunk 3");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), QuoParallel::chunkCount(16 * 100, 100));
}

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

namespace {

// Runs a pass whose every chunk waits until two distinct threads have started one: with the
// caller alone, the first chunk would never see a second thread, so it ends only by real
// company (and hangs if no worker comes). Returns the threads seen.
size_t threadsOfAPassThatNeedsTwo()
{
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
    return ids.size();
}

} // namespace

TEST(QuoParallelTest, WorkRunsOnMoreThanOneThread)
{
    ThreadCountGuard guard(4);
    EXPECT_GE(threadsOfAPassThatNeedsTwo(), 2u);
}

TEST(QuoParallelTest, NestedCallsAndCallsFromBackgroundThreadsFinish)
{
    // Outer chunks each run an inner loop (itself running a third level) while every worker
    // may be busy with outer chunks: the caller of each inner loop runs what nobody took, so
    // this always finishes, with fewer threads than levels too.
    auto nestedSum = [] {
        std::atomic<qsizetype> sum{0};
        QuoParallel::forChunks(12 * 100, 100, [&](int, qsizetype begin, qsizetype end) {
            QuoParallel::forChunks(8 * 50, 50, [&](int, qsizetype innerBegin, qsizetype innerEnd) {
                QuoParallel::forChunks(4 * 10, 10, [&](int, qsizetype lastBegin, qsizetype lastEnd) {
                    sum += (end - begin) * (innerEnd - innerBegin) * (lastEnd - lastBegin);
                });
            });
        });
        return sum.load();
    };
    const qsizetype expected = qsizetype(1200) * 400 * 40;
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        ThreadCountGuard guard(threads);
        EXPECT_EQ(nestedSum(), expected);

        std::vector<std::future<qsizetype>> background;
        for (int i = 0; i < 4; ++i)
            background.push_back(std::async(std::launch::async, nestedSum));
        for (auto &result : background)
            EXPECT_EQ(result.get(), expected);
    }
}

TEST(QuoParallelTest, ShortPassesBackToBackFromSeveralThreadsGiveTheirOwnResults)
{
    // Passes of a few chunks each, one right after another from four threads at once, so that
    // offers meet workers that are still awake from the last pass, sleeping ones and ones busy
    // with another caller's pass. Every pass must see exactly its own chunks.
    ThreadCountGuard guard(6);
    auto passes = [](int seed) {
        int wrong = 0;
        for (int pass = 0; pass < 300; ++pass) {
            const qsizetype size = 64 + (pass * 37 + seed * 11) % 900;
            const int chunks = QuoParallel::chunkCount(size, 16);
            std::vector<qsizetype> sums(size_t(std::max(chunks, 0)), 0);
            QuoParallel::forChunks(size, 16, [&](int chunk, qsizetype begin, qsizetype end) {
                for (qsizetype i = begin; i < end; ++i)
                    sums[size_t(chunk)] += i + seed;
            });
            qsizetype total = 0;
            for (qsizetype s : sums)
                total += s;
            if (total != size * (size - 1) / 2 + size * seed)
                ++wrong;
        }
        return wrong;
    };
    std::vector<std::future<int>> callers;
    for (int seed = 1; seed <= 4; ++seed)
        callers.push_back(std::async(std::launch::async, passes, seed));
    for (auto &wrong : callers)
        EXPECT_EQ(wrong.get(), 0);
}

TEST(QuoParallelTest, WorkersFallAsleepAfterPasses)
{
    // After passes (single, back to back, nested) every worker parks: a pool at rest uses no
    // CPU. Were a worker to keep spinning, waitUntilIdle() would never return.
    ThreadCountGuard guard(8);
    std::atomic<qsizetype> sum{0};
    for (int pass = 0; pass < 20; ++pass) {
        QuoParallel::forChunks(32 * 100, 100, [&](int, qsizetype begin, qsizetype end) {
            QuoParallel::forChunks(4 * 10, 10, [&](int, qsizetype b, qsizetype e) { sum += (end - begin) * (e - b); });
        });
    }
    EXPECT_EQ(sum.load(), qsizetype(20) * 3200 * 40);
    QuoParallel::waitUntilIdle();
    // A pass after the pool slept wakes a worker again, and the pool sleeps again after it.
    EXPECT_GE(threadsOfAPassThatNeedsTwo(), 2u);
    QuoParallel::waitUntilIdle();
}

TEST(QuoParallelTest, OneChunkOrOneThreadRunsOnTheCallingThreadInOrder)
{
    for (auto [threads, size] : {std::pair{8, qsizetype(1500)}, std::pair{1, qsizetype(100'000)}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, " << size << " items");
        ThreadCountGuard guard(threads);
        std::vector<int> order;
        bool elsewhere = false;
        const auto caller = std::this_thread::get_id();
        QuoParallel::forChunkCount(threads == 1 ? 5 : 1, size, [&](int chunk, qsizetype, qsizetype) {
            elsewhere |= std::this_thread::get_id() != caller;
            order.push_back(chunk);
        });
        EXPECT_FALSE(elsewhere);
        std::vector<int> expected(threads == 1 ? 5 : 1);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(order, expected);
    }
}

TEST(QuoParallelTest, AnExceptionReachesTheCallerAfterEveryChunkFinished)
{
    for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        ThreadCountGuard guard(threads);
        std::atomic<int> finished{0};
        EXPECT_THROW(QuoParallel::forChunkCount(16, 16 * 100,
                                                [&](int chunk, qsizetype, qsizetype) {
                                                    ++finished;
                                                    if (chunk == 3)
                                                        throw std::runtime_error("chunk 3");
                                                }),
                     std::runtime_error);
        EXPECT_EQ(finished.load(), 16);
    }
}

TEST(QuoParallelTest, BackgroundWorkRunsInOrderOffTheCallerAndIsWaitedFor)
{
    // The first work holds the thread until the caller lets it go: the caller is not kept
    // waiting by it, the works after it run in the order given, and waitForBackground()
    // returns only once the last of them ran (and freed what it held).
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    std::mutex mutex;
    std::vector<int> order;
    std::thread::id ranOn;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    QuoParallel::runInBackground([released, &ranOn] {
        released.wait();
        ranOn = std::this_thread::get_id();
    });
    for (int k = 1; k <= 5; ++k) {
        QuoParallel::runInBackground([k, &mutex, &order, keep = k == 5 ? std::move(held) : nullptr] {
            std::lock_guard lock(mutex);
            order.push_back(k);
        });
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty());
    }
    go.set_value();
    QuoParallel::waitForBackground();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(watch.expired());
}

// SPDX-License-Identifier: MIT
// The cost of QuoParallel's passes themselves: forChunks over 1k to 1M trivial items (a sum per
// chunk, merged in chunk order), a dozen such passes back to back (the shape of a search
// keystroke and of a quo-cli listing), a realistic pass over --tasks task lines (a
// case-insensitive search collecting the matching rows per chunk), and the CPU the process
// uses in the second after a pass, when it is idle. wall_ms against cpu_ms shows what a pass
// costs beyond its work; run it with QUO_THREADS=15 and QUO_THREADS=2, quiet and under load.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target ParallelBench
//   QUO_THREADS=2 build-release/bench/ParallelBench --tasks=1000000

#include "QuoBenchMain.h"
#include "TaskListGenerator.h"
#include "core/parallel/QuoParallel.h"

#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <numeric>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Small enough that even 1,000 items make several chunks: the pool's own cost is what shows.
constexpr qsizetype kTrivialMinChunk = 256;

const std::vector<std::uint32_t> &items()
{
    static const std::vector<std::uint32_t> values = [] {
        std::vector<std::uint32_t> v(1'000'000);
        std::iota(v.begin(), v.end(), 1u);
        return v;
    }();
    return values;
}

// One pass: a sum per chunk, merged in chunk order.
std::uint64_t sumPass(qsizetype size)
{
    const std::vector<std::uint32_t> &v = items();
    const int chunks = std::max(1, QuoParallel::chunkCount(size, kTrivialMinChunk));
    std::vector<std::uint64_t> parts(size_t(chunks), 0);
    QuoParallel::forChunkCount(chunks, size, [&](int chunk, qsizetype begin, qsizetype end) {
        std::uint64_t sum = 0;
        for (qsizetype i = begin; i < end; ++i)
            sum += v[size_t(i)];
        parts[size_t(chunk)] = sum;
    });
    return std::accumulate(parts.begin(), parts.end(), std::uint64_t(0));
}

void BM_ForChunksTrivial(benchmark::State &state)
{
    const qsizetype size = state.range(0);
    items();
    for (auto _ : state)
        benchmark::DoNotOptimize(sumPass(size));
    state.counters["chunks"] = QuoParallel::chunkCount(size, kTrivialMinChunk);
}
QUO_BENCHMARK(BM_ForChunksTrivial)->Arg(1000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Twelve passes in a row with a little serial work between them, as a keystroke or a listing
// runs them: what the pool costs when its workers have only just finished the last pass.
void BM_BackToBackPasses(benchmark::State &state)
{
    const qsizetype size = state.range(0);
    items();
    for (auto _ : state) {
        std::uint64_t total = 0;
        for (int pass = 0; pass < 12; ++pass) {
            total += sumPass(size);
            // Serial work between passes (a merge, a copy), about 10 us.
            for (int i = 0; i < 4000; ++i)
                benchmark::DoNotOptimize(total += std::uint64_t(i));
        }
        benchmark::DoNotOptimize(total);
    }
}
QUO_BENCHMARK(BM_BackToBackPasses)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

const QStringList &taskLines()
{
    static const QStringList lines = QuoTaskListGenerator::lines(QuoBench::taskCount());
    return lines;
}

// A realistic pass: the rows of --tasks lines that contain "work" in any case, collected per
// chunk and merged in chunk order, with the minimum chunk of the list views' filter passes.
void BM_SearchPass(benchmark::State &state)
{
    const QStringList &lines = taskLines();
    const qsizetype n = lines.size();
    qsizetype found = 0;
    for (auto _ : state) {
        const int chunks = std::max(1, QuoParallel::chunkCount(n, 2048));
        std::vector<std::vector<qsizetype>> parts(static_cast<size_t>(chunks));
        QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                if (lines[i].contains(u"work", Qt::CaseInsensitive))
                    parts[size_t(chunk)].push_back(i);
        });
        std::vector<qsizetype> rows;
        for (const auto &part : parts)
            rows.insert(rows.end(), part.begin(), part.end());
        found = qsizetype(rows.size());
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(found);
    state.counters["tasks"] = double(n);
}
QUO_BENCHMARK(BM_SearchPass)->Unit(benchmark::kMillisecond)->UseRealTime();

double processCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One pass over 1M items, then a second of idle: idle_cpu_ms is the CPU the whole process used
// in that second (the workers must be asleep, not spinning).
void BM_IdleSecondAfterPass(benchmark::State &state)
{
    items();
    double idle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sumPass(1'000'000));
        const double before = processCpuMilliseconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        idle += processCpuMilliseconds() - before;
    }
    state.counters["idle_cpu_ms"] = idle / double(state.iterations());
}
QUO_BENCHMARK(BM_IdleSecondAfterPass)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

// SPDX-License-Identifier: MIT
// Parsing task lines: the hand-written scanner against the ICU patterns, and
// what a parsed task costs in memory.
//
//   make bench   (or: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target ParseBench)
//   build-release/bench/ParseBench

#include "QuoBenchMain.h"
#include "TaskListGenerator.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/model/QuoTask.h"
#include "core/model/QuoTaskScanner.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

const QStringList &corpus()
{
    static const QStringList lines = QuoTaskListGenerator::lines(QuoBench::taskCount());
    return lines;
}

// Tasks by value, as a list view's copy of the fields would hold them.
void BM_ParseTasks(benchmark::State &state)
{
    const QStringList &lines = corpus();
    for (auto _ : state) {
        std::vector<QuoTask> tasks;
        tasks.reserve(lines.size());
        quint64 id = 0;
        for (const QString &line : lines)
            tasks.emplace_back(line, id++);
        benchmark::DoNotOptimize(tasks.data());
        // Freeing the tasks is not parsing.
        state.PauseTiming();
        tasks = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
QUO_BENCHMARK(BM_ParseTasks)->Unit(benchmark::kMillisecond);

// Shared task objects, as the document makes them.
void BM_ParseSharedTasks(benchmark::State &state)
{
    const QStringList &lines = corpus();
    for (auto _ : state) {
        std::vector<QuoTaskPtr> tasks;
        tasks.reserve(lines.size());
        quint64 id = 0;
        for (const QString &line : lines)
            tasks.push_back(std::make_shared<QuoTask>(line, id++));
        benchmark::DoNotOptimize(tasks.data());
        state.PauseTiming();
        tasks = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
QUO_BENCHMARK(BM_ParseSharedTasks)->Unit(benchmark::kMillisecond);

// The same tasks parsed by the ICU patterns alone.
void BM_ParseTasksWithPatterns(benchmark::State &state)
{
    const QStringList &lines = corpus();
    for (auto _ : state) {
        std::vector<QuoTask> tasks;
        tasks.reserve(lines.size());
        quint64 id = 0;
        for (const QString &line : lines)
            tasks.push_back(QuoTask::parsedWithPatterns(line, id++));
        benchmark::DoNotOptimize(tasks.data());
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
QUO_BENCHMARK(BM_ParseTasksWithPatterns)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ScanOnly(benchmark::State &state)
{
    const QStringList &lines = corpus();
    for (auto _ : state) {
        for (const QString &line : lines)
            benchmark::DoNotOptimize(QuoTaskScanner::scan(line));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
QUO_BENCHMARK(BM_ScanOnly)->Unit(benchmark::kMillisecond);

// Styled display text of the rows of a screenful, repeated: what a table
// repaint asks for.
void BM_DisplayText(benchmark::State &state)
{
    const QStringList &lines = corpus();
    std::vector<QuoTask> tasks;
    for (qsizetype i = 0; i < 1000; ++i)
        tasks.emplace_back(lines.at(i), quint64(i));
    const QuoDisplayColors colors{};
    for (auto _ : state) {
        for (const QuoTask &task : tasks)
            benchmark::DoNotOptimize(task.displayText(false, true, colors));
    }
    state.SetItemsProcessed(state.iterations() * qint64(tasks.size()));
}
QUO_BENCHMARK(BM_DisplayText)->Unit(benchmark::kMillisecond);

// Heap bytes a shared task costs beyond its line's characters: the lines are
// already in memory and the tasks share them, so the heap growth is the
// tasks' own (object, control block, word ranges that spill, ...).
void BM_MemoryPerTask(benchmark::State &state)
{
    const QStringList &lines = corpus();
    double bytesPerTask = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        std::vector<QuoTaskPtr> tasks;
        tasks.reserve(lines.size());
        const size_t afterReserve = mallinfo2().uordblks;
        for (const QString &line : lines)
            tasks.push_back(std::make_shared<QuoTask>(line, 0));
        const size_t after = mallinfo2().uordblks;
        // The vector's own slots (one shared pointer each) count too.
        bytesPerTask = double(after - afterReserve + (afterReserve - before)) / double(lines.size());
        benchmark::DoNotOptimize(tasks.data());
    }
    qint64 chars = 0;
    for (const QString &line : lines)
        chars += line.size();
    state.counters["bytes_per_task"] = bytesPerTask;
    state.counters["line_bytes_avg"] = double(chars * 2) / double(lines.size());
    state.counters["sizeof_QuoTask"] = double(sizeof(QuoTask));
}
QUO_BENCHMARK(BM_MemoryPerTask)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the tasks of one reading hold once it is done: the tasks, their pointers and the
// characters of their lines (the bytes read are all the memory the reading keeps of them
// when the lines are ASCII). The file's bytes themselves are counted as they were read.
void BM_MemoryPerTaskRead(benchmark::State &state)
{
    const QByteArray file = corpus().join(u'\n').toUtf8() + '\n';
    double bytesPerTask = 0;
    double latin1Share = 0;
    for (auto _ : state) {
        malloc_trim(0);
        // Large blocks (the bytes read, the tasks' block) are mapped on their own: counted too.
        const auto inUse = [] {
            const struct mallinfo2 m = mallinfo2();
            return m.uordblks + m.hblkhd;
        };
        const size_t before = inUse();
        QList<QuoTaskPtr> tasks;
        {
            QByteArray bytes(file.constData(), file.size());   // as a read gives them
            QuoDocumentFileText decoded;
            QuoDocumentFileText::decode(bytes, &decoded, nullptr);
            tasks = QuoDocument::tasksFromLines(decoded.pieces);
        }
        const size_t after = inUse();
        bytesPerTask = double(after - before) / double(tasks.size());
        qsizetype latin1 = 0;
        for (const QuoTaskPtr &t : std::as_const(tasks))
            latin1 += t->rawLine().isLatin1() ? 1 : 0;
        latin1Share = double(latin1) / double(tasks.size());
        benchmark::DoNotOptimize(tasks.data());
    }
    state.counters["bytes_per_task"] = bytesPerTask;
    state.counters["file_bytes_per_line"] = double(file.size()) / double(corpus().size());
    state.counters["latin1_share"] = latin1Share;
}
QUO_BENCHMARK(BM_MemoryPerTaskRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

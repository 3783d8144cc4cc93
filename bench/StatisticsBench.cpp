// SPDX-License-Identifier: MIT
// The statistics' numbers without a window, on the 100,000-task list with a 100,000-line
// archive:
//  - BM_StatisticsArchiveRead: reading the archive file into counts per day (once per change
//    of the file);
//  - BM_StatisticsCompute: the numbers from the parsed list and the archive's counts (what
//    every change of the list costs the window that follows it);
//  - BM_StatisticsLiveUpdate: one update after a change of the list: the archive's file looked
//    at (unchanged, so not read) and the numbers computed.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target StatisticsBench
//   build-release/bench/StatisticsBench

#include "QuoBenchMain.h"
#include "TaskListGenerator.h"
#include "core/document/QuoDocument.h"
#include "core/stats/QuoStatisticsArchive.h"
#include "core/stats/QuoTaskStatistics.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kArchiveCount = 100000;

const QString &archivePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("done.txt"));
        QFile file(p);
        if (file.open(QIODevice::WriteOnly))
            file.write(QuoTaskListGenerator::archiveBytes(kArchiveCount));
        return p;
    }();
    return path;
}

const QList<QuoTaskPtr> &listTasks()
{
    static const QList<QuoTaskPtr> tasks = QuoDocument::tasksFromLines(QuoTaskListGenerator::lines(QuoBench::taskCount()));
    return tasks;
}

QuoStatisticsOptions options()
{
    QuoStatisticsOptions o;
    o.today = QDate(2026, 12, 20);
    return o;
}

void BM_StatisticsArchiveRead(benchmark::State &state)
{
    const QString &path = archivePath();
    qsizetype lines = 0;
    for (auto _ : state) {
        const QuoArchiveCounts counts = QuoStatisticsArchive::read(path);
        if (!counts.read) {
            state.SkipWithError("the archive could not be read");
            return;
        }
        lines = counts.days.taskCount();
    }
    state.counters["lines"] = double(lines);
}
QUO_BENCHMARK(BM_StatisticsArchiveRead)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StatisticsCompute(benchmark::State &state)
{
    const QList<QuoTaskPtr> &tasks = listTasks();
    const QuoArchiveCounts archive = QuoStatisticsArchive::read(archivePath());
    qsizetype completed = 0;
    for (auto _ : state) {
        const QuoTaskStatistics s = QuoTaskStatistics::compute(tasks, archive, options());
        completed = s.completedInWeeks;
    }
    state.counters["completedInWeeks"] = double(completed);
    state.counters["tasks"] = double(tasks.size());
}
QUO_BENCHMARK(BM_StatisticsCompute)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StatisticsLiveUpdate(benchmark::State &state)
{
    const QList<QuoTaskPtr> &tasks = listTasks();
    QuoStatisticsArchive archive;
    archive.refresh(archivePath());
    qsizetype open = 0;
    for (auto _ : state) {
        archive.refresh(archivePath());
        open = QuoTaskStatistics::compute(tasks, archive.counts(), options()).openTasks;
    }
    state.counters["openTasks"] = double(open);
}
QUO_BENCHMARK(BM_StatisticsLiveUpdate)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

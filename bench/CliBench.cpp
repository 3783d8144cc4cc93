// SPDX-License-Identifier: MIT
// quo-cli as a process on the generated task list of --tasks lines (100,000 by default; `make
// bench` runs 100,000 and 1,000,000): `ls --sort priority`, the listing of the whole file in
// priority order with its output thrown away. Each iteration is one run of the Release quo-cli
// built next to this benchmark; the counters peak_MB and cpu_ms are that child's own (from
// wait4), so the benchmark process's memory and time do not count. Beside it, `sort -f` of the
// same lines under en_US.UTF-8.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target CliBench quo-cli
//   build-release/bench/CliBench --tasks=1000000

#include "QuoBenchMain.h"

#include <QCoreApplication>
#include <QFile>

#include <clocale>
#include <locale.h>


namespace {

void BM_CliLsSortPriority(benchmark::State &state)
{
    const QString cli = QuoBench::quoCliPath();
    if (cli.isEmpty()) {
        state.SkipWithError("quo-cli is not built");
        return;
    }
    const QString &path = QuoBench::taskFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the task list");
        return;
    }
    QuoBench::timeChildRuns(state, cli, {"--file", QFile::encodeName(path), "ls", "--sort", "priority"});
}
QUO_BENCHMARK(BM_CliLsSortPriority)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same lines through `sort -f` under en_US.UTF-8, side by side with the listing above: the
// ordinary tool's time for ordering a file of this size. Skipped when that locale is not
// installed (locale-gen en_US.UTF-8).
void BM_SortFoldedSameLines(benchmark::State &state)
{
    if (locale_t locale = newlocale(LC_ALL_MASK, "en_US.UTF-8", locale_t(nullptr))) {
        freelocale(locale);
    } else {
        state.SkipWithError("the locale en_US.UTF-8 is not installed");
        return;
    }
    const QString &path = QuoBench::taskFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the task list");
        return;
    }
    QuoBench::timeChildRuns(state, QStringLiteral("/usr/bin/env"),
                            {"LC_ALL=en_US.UTF-8", "sort", "-f", QFile::encodeName(path)});
}
QUO_BENCHMARK(BM_SortFoldedSameLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

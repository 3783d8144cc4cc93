// SPDX-License-Identifier: MIT
// Costs of the file-safety layer on a 100,000-line task list: hashing for the fingerprint,
// an atomic save (including the fsync, so it depends on the disk), and the three-way merge
// run before a save when another program changed the file.
#include "QuoBenchMain.h"
#include "TaskListGenerator.h"
#include "core/document/QuoFileFingerprint.h"
#include "core/document/QuoFileIO.h"
#include "core/document/QuoLineMerge.h"

#include <QTemporaryDir>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {


void BM_FingerprintHash(benchmark::State &state)
{
    const QByteArray bytes = QuoTaskListGenerator::fileBytes(QuoBench::taskCount());
    for (auto _ : state)
        benchmark::DoNotOptimize(QuoFileFingerprint::hashOf(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
QUO_BENCHMARK(BM_FingerprintHash)->Unit(benchmark::kMillisecond);

void BM_FingerprintOfFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("todo.txt"));
    QuoFileIO::writeFileAtomically(path, QuoTaskListGenerator::fileBytes(QuoBench::taskCount()));
    for (auto _ : state)
        benchmark::DoNotOptimize(QuoFileFingerprint::of(path));
}
QUO_BENCHMARK(BM_FingerprintOfFile)->Unit(benchmark::kMillisecond);

void BM_WriteFileAtomically(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("todo.txt"));
    const QByteArray bytes = QuoTaskListGenerator::fileBytes(QuoBench::taskCount());
    for (auto _ : state) {
        const QuoFileResult r = QuoFileIO::writeFileAtomically(path, bytes);
        if (!r.ok)
            state.SkipWithError(r.message.toUtf8().constData());
    }
}
QUO_BENCHMARK(BM_WriteFileAtomically)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("todo.txt"));
    QuoFileIO::writeFileAtomically(path, QuoTaskListGenerator::fileBytes(QuoBench::taskCount()));
    QByteArray bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(QuoFileIO::readFile(path, &bytes));
}
QUO_BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

// range(0): 0 = each side changed one place; 1 = one side changed both ends, so the whole
// middle has to be diffed.
void BM_LineMerge(benchmark::State &state)
{
    const QStringList base = QuoTaskListGenerator::lines(QuoBench::taskCount());
    QStringList mine = base;
    QStringList theirs = base;
    mine[QuoBench::taskCount() / 2] = QStringLiteral("(A) changed here");
    theirs.append(QStringLiteral("added by another program"));
    if (state.range(0) == 1) {
        mine[3] = QStringLiteral("(B) changed near the start");
        mine[QuoBench::taskCount() - 3] = QStringLiteral("(C) changed near the end");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QuoLineMerge::merge(base, mine, theirs));
}
QUO_BENCHMARK(BM_LineMerge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

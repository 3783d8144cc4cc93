// SPDX-License-Identifier: MIT
// The history of versions on the generated 100,000-line list: the time to keep one version
// after a one-line change (the line changes computed, compressed and committed), what 200 such
// versions cost in the store, the first (full) copy, and giving back a version that lies
// many changes after its full copy.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target HistoryBench
//   build-release/bench/HistoryBench

#include "QuoBenchMain.h"
#include "core/history/QuoHistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

const QByteArray &fileBytes()
{
    return QuoBench::taskFileBytes();
}

// Below XDG_DATA_HOME, where the history store keeps its files.
QString dataPath(const QString &relative)
{
    return QuoBench::workDir().filePath(QStringLiteral("data/") + relative);
}

// The list with line `line` (of the 100,000) given another text, as a save after one edit.
QByteArray withLineChanged(const QByteArray &bytes, int line, int variant)
{
    qsizetype start = 0;
    for (int i = 0; i < line; ++i)
        start = bytes.indexOf('\n', start) + 1;
    const qsizetype end = bytes.indexOf('\n', start);
    QByteArray changed = bytes;
    changed.replace(start, end - start, "x 2026-12-20 edited line " + QByteArray::number(variant) + " +home @phone");
    return changed;
}

// The average stored size of the rows of changes (no full copies), read straight from the store.
double averageChangeRowBytes(const QString &storePath)
{
    double average = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(storePath);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT avg(length(data)) FROM versions WHERE full = 0")) && q.next())
                average = q.value(0).toDouble();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return average;
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += f.size();
    return total;
}

void BM_RecordOneLineChange(benchmark::State &state)
{
    const QString list = dataPath(QStringLiteral("record/todo.txt"));
    QuoHistoryStore store(list);
    QByteArray current = fileBytes();
    store.record(current, QuoHistorySource::Outside);
    int variant = 0;
    for (auto _ : state) {
        state.PauseTiming();
        current = withLineChanged(current, (variant * 7919) % QuoBench::taskCount(), variant);
        ++variant;
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.record(current, QuoHistorySource::Quo));
    }
}
QUO_BENCHMARK(BM_RecordOneLineChange)->Unit(benchmark::kMillisecond);

// 200 one-line changes after the first version: the store's size, and per version.
void BM_SizeAfter200OneLineChanges(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir list;
        const QString path = list.filePath(QStringLiteral("todo.txt"));
        QByteArray current = fileBytes();
        QuoHistoryStore store(path);
        store.record(current, QuoHistorySource::Outside);
        const qint64 first = store.storedBytes();
        state.ResumeTiming();
        for (int i = 1; i <= 200; ++i) {
            state.PauseTiming();
            current = withLineChanged(current, (i * 487) % QuoBench::taskCount(), i);
            state.ResumeTiming();
            store.record(current, QuoHistorySource::Quo);
        }
        state.PauseTiming();
        const qint64 after = store.storedBytes();
        state.counters["list_MB"] = double(fileBytes().size()) / 1e6;
        state.counters["first_version_kB"] = double(first) / 1e3;
        state.counters["store_after_200_kB"] = double(after) / 1e3;
        state.counters["store_files_kB"] = double(folderBytes(QFileInfo(store.storePath()).absolutePath())) / 1e3;
        state.counters["bytes_per_version"] = double(after - first) / 200;
        state.counters["change_row_bytes"] = averageChangeRowBytes(store.storePath());
        state.counters["versions"] = double(store.versions().size());
        state.ResumeTiming();
    }
}
QUO_BENCHMARK(BM_SizeAfter200OneLineChanges)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first version of a list: a compressed full copy.
void BM_RecordFirstVersion(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QuoHistoryStore store(dataPath(QStringLiteral("first-%1/todo.txt").arg(++n)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.record(fileBytes(), QuoHistorySource::Outside));
    }
}
QUO_BENCHMARK(BM_RecordFirstVersion)->Unit(benchmark::kMillisecond);

// A version 999 changes after its full copy (the longest chain), from a fresh store object.
void BM_BytesOfVersionAtTheEndOfAChain(benchmark::State &state)
{
    const QString list = dataPath(QStringLiteral("chain/todo.txt"));
    qint64 last = 0;
    {
        QuoHistoryStore store(list);
        QByteArray current = fileBytes();
        store.record(current, QuoHistorySource::Outside);
        for (int i = 1; i < 1000; ++i) {
            current = withLineChanged(current, (i * 487) % QuoBench::taskCount(), i);
            store.record(current, QuoHistorySource::Quo);
        }
        last = store.versions().last().number;
    }
    for (auto _ : state) {
        QuoHistoryStore store(list);
        benchmark::DoNotOptimize(store.bytesOf(last));
    }
}
QUO_BENCHMARK(BM_BytesOfVersionAtTheEndOfAChain)->Unit(benchmark::kMillisecond);

// 400 versions kept over 120 days (thinned once a day as they come, as saves do), then one
// more thinning pass: the daily pass a save may run, with rows after each gap rewritten.
void BM_ThinFourMonthsOfVersions(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir list;
        QDateTime now(QDate(2026, 8, 1), QTime(9, 0), QTimeZone::utc());
        QuoHistoryLimits limits;
        limits.keepNewest = 50;
        QuoHistoryStore store(list.filePath(QStringLiteral("todo.txt")), limits, [&now] { return now; });
        QByteArray current = fileBytes();
        for (int i = 0; i < 400; ++i) {
            now = now.addSecs(120 * 24 * 3600 / 400);
            current = withLineChanged(current, (i * 487) % QuoBench::taskCount(), i);
            store.record(current, QuoHistorySource::Quo);
        }
        const qsizetype before = store.versions().size();
        state.ResumeTiming();
        store.thin();
        state.PauseTiming();
        state.counters["versions_before"] = double(before);
        state.counters["versions_after"] = double(store.versions().size());
        state.ResumeTiming();
    }
}
QUO_BENCHMARK(BM_ThinFourMonthsOfVersions)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

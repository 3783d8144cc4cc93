// SPDX-License-Identifier: MIT
// The document on --tasks tasks (100,000 by default): reading the file's bytes into tasks and
// writing them back, saving to disk (fingerprint check and atomic save included), toggling the completion of one
// task with its refresh and save as the editor does it, the same change in the core alone (the
// save only scheduled, as the window's automatic save does it), and `quo-cli do 1` as a process.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target DocumentBench quo-cli
//   build-release/bench/DocumentBench

#include "QuoBenchMain.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoTaskFile.h"
#include "core/listviews/QuoArrangedChange.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

const QByteArray &fileBytes()
{
    return QuoBench::taskFileBytes();
}

QString writeTaskFile(const QString &name)
{
    const QString path = QuoBench::writeWorkFile(name, fileBytes());
    if (path.isEmpty())
        qFatal("cannot write %s", qPrintable(name));
    return path;
}

void BM_ReadFromData(benchmark::State &state)
{
    QuoDocument doc(QuoUserDefaults::standard());
    doc.readFromData(fileBytes());   // the corpus is made outside the timed loop
    for (auto _ : state) {
        doc.readFromData(fileBytes());
        benchmark::DoNotOptimize(doc.taskList().size());
    }
    state.SetItemsProcessed(state.iterations() * QuoBench::taskCount());
}
QUO_BENCHMARK(BM_ReadFromData)->Unit(benchmark::kMillisecond);

void BM_DataOfType(benchmark::State &state)
{
    QuoDocument doc(QuoUserDefaults::standard());
    doc.readFromData(fileBytes());
    for (auto _ : state) {
        QByteArray bytes = doc.dataOfType();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * QuoBench::taskCount());
}
QUO_BENCHMARK(BM_DataOfType)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State &state)
{
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    doc.readFromFile(writeTaskFile(QStringLiteral("save.txt")));
    const QuoTaskPtr changing = doc.taskList().at(QuoBench::taskCount() / 2);
    for (auto _ : state) {
        // A save of unchanged tasks leaves the file alone: one task changes before every
        // save so that each one writes, syncs and replaces the file.
        changing->toggleCompletionStatus();
        if (!doc.saveToFile())
            state.SkipWithError("save failed");
    }
}
QUO_BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the editor does it: list views on, the stored sort (priority) applied, one task
// selected, toggled, refreshed (re-sort, re-filter, selection, metadata) and saved.
void BM_ToggleCompletionWithRefreshAndSave(benchmark::State &state)
{
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    doc.readFromFile(writeTaskFile(QStringLiteral("toggle.txt")));
    doc.applyStoredListViewSettings();
    doc.arrayController()->setSelectionIndexes({QuoBench::taskCount() / 2});
    for (auto _ : state) {
        doc.toggleTaskCompletion();
        if (doc.isDocumentEdited())
            state.SkipWithError("save failed");
    }
}
QUO_BENCHMARK(BM_ToggleCompletionWithRefreshAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// One x press in the core as the window has it: the save only scheduled on the automatic-save
// timer (no event loop runs here, so it never fires), the hide options on, priority order, one
// task selected. Toggling replaces the task in the task list (one batch), the list view patches
// and re-arranges, and announces the rows that changed; the selection, both metadata objects and
// the status bar text follow. `rows` is the number of rows the announcement names (1: the table
// repaints one row), `resets` how many announcements were resets (0).
void BM_OneChangeInTheCore(benchmark::State &state)
{
    QTemporaryDir dir;
    QuoUserDefaults::resetForTesting(dir.path());
    QuoUserDefaults::standard().setBool(true, QStringLiteral("hideFutureTasks"));
    QuoUserDefaults::standard().setBool(true, QStringLiteral("hideHiddenTasks"));
    QuoDocument doc(QuoUserDefaults::standard());
    doc.readFromFile(writeTaskFile(QStringLiteral("core.txt")));
    doc.setAutosaveDelay(60 * 60 * 1000);
    doc.sortTaskList(QuoSortType::Priority);
    doc.changeActiveFilterPredicateToPreset(0);
    doc.arrayController()->setSelectionIndexes({doc.arrayController()->arrangedObjects().size() / 2});
    qint64 rows = 0;
    qint64 resets = 0;
    qint64 announcements = 0;
    QObject::connect(doc.arrayController(), &QuoArrayController::arrangedObjectsChanged,
                     [&](const QuoArrangedChange &change) {
                         ++announcements;
                         resets += change.reset ? 1 : 0;
                         rows += change.changed.size() + change.inserted.size() + change.removed.size();
                     });
    for (auto _ : state) {
        doc.toggleTaskCompletion();
        benchmark::DoNotOptimize(doc.statusBarText().size());
    }
    state.counters["rows"] = announcements ? double(rows) / double(announcements) : 0.0;
    state.counters["resets"] = double(resets);
    state.counters["shown"] = double(doc.arrayController()->arrangedObjects().size());
}
QUO_BENCHMARK(BM_OneChangeInTheCore)->Unit(benchmark::kMillisecond);

// What a save does on the GUI thread before its worker takes over (the worker copies the
// texts from a snapshot of the task objects, joins them into the file's bytes, checks, merges,
// writes and syncs): the automatic-save timer fires after one x press and the save starts.
// `started` is the share of iterations in which it did.
void BM_SaveStartOnTheGuiThread(benchmark::State &state)
{
    QTemporaryDir dir;
    QuoUserDefaults::resetForTesting(dir.path());
    QuoDocument doc(QuoUserDefaults::standard());
    doc.readFromFile(writeTaskFile(QStringLiteral("snapshot.txt")));
    doc.setAutosaveDelay(0);
    doc.arrayController()->setSelectionIndexes({QuoBench::taskCount() / 2});
    qint64 started = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.toggleTaskCompletion();   // the save waits on the timer
        state.ResumeTiming();
        QCoreApplication::processEvents();
        state.PauseTiming();
        started += doc.taskFile()->hasPendingSave() ? 1 : 0;
        doc.taskFile()->finishSaveInProgress();
        state.ResumeTiming();
    }
    state.counters["started"] = double(started) / double(std::max<qint64>(1, state.iterations()));
}
// Every iteration writes the whole file (while the timing is paused): a few are enough.
QUO_BENCHMARK(BM_SaveStartOnTheGuiThread)->Unit(benchmark::kMillisecond)->Iterations(20);

// `quo-cli do N` as a process, N the first open task; the file is put back before each run
// (untimed), so every run completes the same task. peak_MB and cpu_ms are the child's.
void BM_CliDo(benchmark::State &state)
{
    const QString cli = QuoBench::quoCliPath();
    if (cli.isEmpty()) {
        state.SkipWithError("quo-cli is not built");
        return;
    }
    const QByteArray &bytes = fileBytes();
    int firstOpen = 1;
    for (qsizetype at = 0; at < bytes.size() && QByteArrayView(bytes).sliced(at).startsWith("x "); ++firstOpen) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            break;
        at = end + 1;
    }
    const QString path = writeTaskFile(QStringLiteral("cli.txt"));
    QuoBench::timeChildRuns(state, cli, {"--file", QFile::encodeName(path), "do", QByteArray::number(firstOpen)},
                            [] { writeTaskFile(QStringLiteral("cli.txt")); });
}
QUO_BENCHMARK(BM_CliDo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

// SPDX-License-Identifier: MIT
// The document on 100,000 tasks: reading the file's bytes into tasks and writing them back,
// saving to disk (fingerprint check and atomic save included), toggling the completion of one
// task with its refresh and save as the editor does it, the same change in the core alone (the
// save only scheduled, as the window's automatic save does it), and `quo-cli do 1` as a process.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target DocumentBench quo-cli
//   build-release/bench/DocumentBench

#include "TaskListGenerator.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/listviews/QuoArrangedChange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTasks = 100000;

const QByteArray &fileBytes()
{
    static const QByteArray bytes = QuoTaskListGenerator::fileBytes(kTasks);
    return bytes;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A file of `tasks` generated tasks, made once per size.
QString writeTaskFileOf(const QString &name, int tasks)
{
    static QHash<int, QByteArray> files;
    if (!files.contains(tasks))
        files.insert(tasks, QuoTaskListGenerator::fileBytes(tasks));
    const QByteArray &bytes = files[tasks];
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString writeTaskFile(const QString &name)
{
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fileBytes()) != fileBytes().size())
        qFatal("cannot write %s", qPrintable(path));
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
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_ReadFromData)->Unit(benchmark::kMillisecond);

void BM_DataOfType(benchmark::State &state)
{
    QuoDocument doc(QuoUserDefaults::standard());
    doc.readFromData(fileBytes());
    for (auto _ : state) {
        QByteArray bytes = doc.dataOfType();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_DataOfType)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State &state)
{
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    doc.readFromFile(writeTaskFile(QStringLiteral("save.txt")));
    const QuoTaskPtr changing = doc.taskList().at(kTasks / 2);
    for (auto _ : state) {
        // A save of unchanged tasks leaves the file alone: one task changes before every
        // save so that each one writes, syncs and replaces the file.
        changing->toggleCompletionStatus();
        if (!doc.saveToFile())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the editor does it: list views on, the stored sort (priority) applied, one task
// selected, toggled, refreshed (re-sort, re-filter, selection, metadata) and saved.
void BM_ToggleCompletionWithRefreshAndSave(benchmark::State &state)
{
    QuoDocument doc(QuoUserDefaults::standard());
    doc.setAutosaveDelay(-1);
    doc.readFromFile(writeTaskFile(QStringLiteral("toggle.txt")));
    doc.applyStoredListViewSettings();
    doc.arrayController()->setSelectionIndexes({kTasks / 2});
    for (auto _ : state) {
        doc.toggleTaskCompletion();
        if (doc.isDocumentEdited())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_ToggleCompletionWithRefreshAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    doc.readFromFile(writeTaskFileOf(QStringLiteral("core.txt"), int(state.range(0))));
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
BENCHMARK(BM_OneChangeInTheCore)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CliDo(benchmark::State &state)
{
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/cli/quo-cli"));
    if (!QFile::exists(cli)) {
        state.SkipWithError("quo-cli is not built");
        return;
    }
    const QString path = writeTaskFile(QStringLiteral("cli.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder().filePath(QStringLiteral("config")));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(cli, {QStringLiteral("--file"), path, QStringLiteral("do"), QStringLiteral("1")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            state.SkipWithError("quo-cli failed");
    }
}
BENCHMARK(BM_CliDo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QuoUserDefaults::resetForTesting(folder().filePath(QStringLiteral("config")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

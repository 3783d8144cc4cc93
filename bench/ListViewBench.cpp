// SPDX-License-Identifier: MIT
// List views on --tasks tasks (100,000 by default; `make bench` runs 100,000 and 1,000,000):
// sorting by each sort type (first sort with every collation key to compute, then re-sorts
// after one task changed), and one keystroke in the search field
// (filter + search, both metadata objects, status bar text), typed or deleted from the state
// the text before it left.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target ListViewBench
//   build-release/bench/ListViewBench --tasks=1000000

#include "QuoBenchMain.h"
#include "TaskListGenerator.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoDocumentFileText.h"
#include "core/document/QuoUndoManager.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoListViewEngine.h"
#include "core/listviews/QuoTaskFiltering.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/listviews/QuoTaskSorting.h"
#include "core/model/QuoTaskList.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QList<QuoTaskPtr> makeTasks()
{
    const QStringList lines = QuoTaskListGenerator::lines(QuoBench::taskCount());
    QList<QuoTaskPtr> tasks;
    tasks.reserve(lines.size());
    quint64 id = 0;
    for (const QString &line : lines)
        tasks.append(std::make_shared<QuoTask>(line, id++));
    return tasks;
}

// The tasks as reading a file makes them (what a window holds): in one block of memory, their
// pointers sharing one count.
QList<QuoTaskPtr> readTasks()
{
    return QuoDocument::tasksFromLines(QuoTaskListGenerator::lines(QuoBench::taskCount()));
}

const QList<QuoTaskPtr> &corpus()
{
    static const QList<QuoTaskPtr> tasks = makeTasks();
    return tasks;
}

// The same tasks as the editor holds those of a file it read: the bytes decoded as a read
// decodes them (the characters of all lines in a few shared allocations), the tasks in one
// block.
const QList<QuoTaskPtr> &fileCorpus()
{
    static const QList<QuoTaskPtr> tasks = [] {
        QuoDocumentFileText text;
        QuoDocumentFileText::decode(QuoTaskListGenerator::fileBytes(QuoBench::taskCount()), &text, nullptr);
        return QuoDocument::tasksFromLines(text.pieces);
    }();
    return tasks;
}

// A fresh sorter every time: every collation key of the type is computed. The sorted list
// shares the tasks until sorting detaches it; making the sorter and freeing it and the
// sorted list afterwards are not timed.
void timeColdSort(benchmark::State &state, const QList<QuoTaskPtr> &tasksToSort)
{
    const QuoSortType type = QuoSortType(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tasks = std::make_unique<QList<QuoTaskPtr>>(tasksToSort);
        auto sorter = std::make_unique<QuoTaskSorter>();
        state.ResumeTiming();
        sorter->sort(*tasks, type);
        benchmark::DoNotOptimize(tasks->data());
        state.PauseTiming();
        sorter.reset();
        tasks.reset();
        state.ResumeTiming();
    }
    state.SetLabel(QuoTaskSorting::sortTypeName(type).toStdString());
}

// The same through the list view's path (what a window does when it first shows a list): the
// whole list arranged (no filter, no counting) by a fresh list-view engine.
void timeColdArrangement(benchmark::State &state, const QList<QuoTaskPtr> &tasks)
{
    const QuoSortType type = QuoSortType(state.range(0));
    QuoTaskList list;
    list.reset(tasks);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<QuoListViewEngine>();
        engine->setCounting(false);
        engine->setSortType(type);
        state.ResumeTiming();
        engine->arrange(list);
        benchmark::DoNotOptimize(engine->arrangedTasks().data());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetLabel(QuoTaskSorting::sortTypeName(type).toStdString());
}

void BM_SortCold(benchmark::State &state) { timeColdSort(state, corpus()); }
QUO_BENCHMARK(BM_SortCold)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

void BM_FilterAndSortCold(benchmark::State &state) { timeColdArrangement(state, corpus()); }
QUO_BENCHMARK(BM_FilterAndSortCold)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// Both on the tasks of a file read (see fileCorpus()), for the types with text keys.
void BM_SortColdFileRead(benchmark::State &state) { timeColdSort(state, fileCorpus()); }
QUO_BENCHMARK(BM_SortColdFileRead)->Arg(2)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_FilterAndSortColdFileRead(benchmark::State &state) { timeColdArrangement(state, fileCorpus()); }
QUO_BENCHMARK(BM_FilterAndSortColdFileRead)->Arg(2)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

// The window's case: the list view re-sorts its content (in file order) after one task's line
// changed (the task list replaced it with the edited task); only that task's collation key is
// computed again.
void BM_ResortAfterOneChange(benchmark::State &state)
{
    const QuoSortType type = QuoSortType(state.range(0));
    QuoTaskList list;
    list.reset(makeTasks());
    QuoListViewEngine engine;
    engine.setCounting(false);
    engine.setSortType(type);
    QObject::connect(&list, &QuoTaskList::changed, [&engine](const QuoTaskListBatch &batch) { engine.apply(batch); });
    engine.arrange(list);
    const qint64 keysBefore = engine.collationKeysComputed();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qsizetype at = (n * 7919) % list.size();
        const QuoTask &changed = *list.at(at);
        list.replace(at, std::make_shared<QuoTask>(changed.rawText() + QStringLiteral(" +changed%1").arg(n++),
                                                   changed.taskId()));
        state.ResumeTiming();
        const QuoArrangedChange change = engine.arrange(list);
        benchmark::DoNotOptimize(change.inserted.size());
    }
    state.counters["keys/iteration"] =
        double(engine.collationKeysComputed() - keysBefore) / double(std::max<qint64>(1, state.iterations()));
    state.SetLabel(QuoTaskSorting::sortTypeName(type).toStdString());
}
QUO_BENCHMARK(BM_ResortAfterOneChange)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// Times the change of the search field from `before` to `text` in a window with hide options
// on, preset 0 and priority order, holding the tasks of a file read. Before each timed change,
// untimed, the field goes through texts that match nothing, so that what the list view keeps
// about earlier search words is gone (the words timed are not among them), and then gets
// `before`: typed letter by letter, or pasted whole.
void timeSearchChange(benchmark::State &state, const QString &before, const QString &text, bool typed)
{
    QTemporaryDir dir;
    QuoUserDefaults::resetForTesting(dir.path());
    QuoUserDefaults::standard().setBool(true, QStringLiteral("hideFutureTasks"));
    QuoUserDefaults::standard().setBool(true, QStringLiteral("hideHiddenTasks"));
    QuoDocument document(QuoUserDefaults::standard());
    document.setAutosaveDelay(-1);
    document.setTaskList(readTasks());
    document.sortTaskList(QuoSortType::Priority);
    document.changeActiveFilterPredicateToPreset(0);
    auto search = [&document](const QString &t) {
        document.setSearchText(t);
        document.reapplyActiveFilterPredicate();
    };
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= 12; ++i)
            search(QStringLiteral("zzq") + QString(i, u'x'));
        search(QString());
        if (typed) {
            for (qsizetype k = 1; k <= before.size(); ++k)
                search(before.left(k));
        } else {
            search(before);
        }
        state.ResumeTiming();
        search(text);
        benchmark::DoNotOptimize(document.statusBarText().size());
    }
    state.counters["shown"] = double(document.arrayController()->arrangedObjects().size());
    state.SetLabel(before.toStdString() + " -> " + text.toStdString());
}

// One keystroke in the search field with hide options on and preset 0: the active filter is
// rebuilt, the list re-filtered and re-sorted (priority), both metadata objects recounted and
// the status bar text rebuilt. The argument is the length of the text after the keystroke:
// "c", "ca", "caf", "café", each typed after the letters before it, so every keystroke starts
// from the state typing leaves: /1 is the first letter typed into the empty field (the most
// tasks shown, and only the hide options to narrow from).
void BM_SearchKeystroke(benchmark::State &state)
{
    const QString text = QStringLiteral("café").left(int(state.range(0)));
    timeSearchChange(state, text.left(text.size() - 1), text, true);
}
QUO_BENCHMARK(BM_SearchKeystroke)->DenseRange(1, 4)->Iterations(40)->Unit(benchmark::kMillisecond);

// Backspace in the search field: from the text one letter longer back to "caf", "ca", "c" or
// the empty field (the argument is the length after it). The longer text was pasted, not
// typed, so the shorter one is new to the list view (the costlier case: after typing, the
// shorter text is one it has just shown).
void BM_SearchBackspace(benchmark::State &state)
{
    const QString word = QStringLiteral("café");
    timeSearchChange(state, word.left(int(state.range(0)) + 1), word.left(int(state.range(0))), false);
}
QUO_BENCHMARK(BM_SearchBackspace)->DenseRange(0, 3)->Iterations(40)->Unit(benchmark::kMillisecond);

// The list-view part of a change of one task in the window (as after toggling completion):
// hide options on, preset 0, priority order, one task selected; one task is replaced in the
// task list by its edited form, as a command replaces it, and the refresh re-sorts and
// re-filters the shown list, restores the selection, recounts both metadata objects and
// rebuilds the status bar text (no save).
void BM_RefreshAfterOneChange(benchmark::State &state)
{
    QTemporaryDir dir;
    QuoUserDefaults::resetForTesting(dir.path());
    QuoUserDefaults::standard().setBool(true, QStringLiteral("hideFutureTasks"));
    QuoUserDefaults::standard().setBool(true, QStringLiteral("hideHiddenTasks"));
    QuoDocument document(QuoUserDefaults::standard());
    document.setAutosaveDelay(-1);
    document.setTaskList(readTasks());
    document.sortTaskList(QuoSortType::Priority);
    document.changeActiveFilterPredicateToPreset(0);
    document.arrayController()->setSelectionIndexes({QuoBench::taskCount() / 4});
    QuoTaskList &list = *document.tasks();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qsizetype at = (n++ * 7919) % list.size();
        const QuoTask &task = *list.at(at);
        const QString line = task.rawText();
        auto edited = std::make_shared<QuoTask>(line.startsWith(u"x ") ? line.mid(2) : QStringLiteral("x ") + line,
                                                task.taskId());
        state.ResumeTiming();
        {
            QuoUndoManager::Group action(document.undoManager());   // one user action
            list.replace(at, edited);
            document.refreshTaskListWithSave(false);
        }
        benchmark::DoNotOptimize(document.statusBarText().size());
    }
    state.counters["shown"] = double(document.arrayController()->arrangedObjects().size());
}
QUO_BENCHMARK(BM_RefreshAfterOneChange)->Unit(benchmark::kMillisecond);

// The same in the core as the task list reports it: one task of a file read is replaced by
// its edited form (completion toggled) and the list view's engine, with hide options and
// priority order as above, re-arranges: filter, order, both counts, the row change, and the
// status bar text from the counts.
void BM_EngineRefreshAfterOneChange(benchmark::State &state)
{
    QTemporaryDir dir;
    QuoUserDefaults::resetForTesting(dir.path());
    QuoTaskList list;
    list.reset(readTasks());
    QuoListViewEngine engine;
    engine.setPredicate(QuoPredicate::parse(QStringLiteral("thresholdState != 3 AND isHidden == 0")).predicate);
    engine.setSortType(QuoSortType::Priority);
    QObject::connect(&list, &QuoTaskList::changed, [&engine](const QuoTaskListBatch &batch) { engine.apply(batch); });
    engine.arrange(list);
    const QString format = QuoDocumentStatusBarText::defaultFormat();
    int n = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qsizetype at = (n++ * 7919) % list.size();
        const QuoTask &task = *list.at(at);
        const QString line = task.rawText();
        auto edited = std::make_shared<QuoTask>(line.startsWith(u"x ") ? line.mid(2) : QStringLiteral("x ") + line,
                                                task.taskId());
        state.ResumeTiming();
        list.replace(at, edited);
        const QuoArrangedChange change = engine.arrange(list);
        QuoStatusBarValues values;
        values.allTasks = &engine.allMetadata();
        values.shownTasks = &engine.shownMetadata();
        values.sortType = engine.sortType();
        benchmark::DoNotOptimize(QuoDocumentStatusBarText(values, format, QuoUserDefaults::standard()).statusBarText().size());
        rows += change.removed.size() + change.inserted.size() + change.changed.size() + (change.reset ? 1000000 : 0);
    }
    state.counters["shown"] = double(engine.arrangedTasks().size());
    state.counters["rows/iteration"] = double(rows) / double(std::max<qint64>(1, state.iterations()));
}
QUO_BENCHMARK(BM_EngineRefreshAfterOneChange)->Unit(benchmark::kMillisecond);

// The parts of a keystroke on their own: evaluating the search and hide conditions on every
// task, and counting the metadata of all tasks.
void BM_FilterOnly(benchmark::State &state)
{
    const QList<QuoTaskPtr> &tasks = corpus();
    const QuoPredicatePtr p = QuoPredicate::allOf(
        {QuoPredicate::parse(QStringLiteral("thresholdState != 3 AND isHidden == 0")).predicate,
         QuoTaskFiltering::searchPredicate(QStringLiteral("café"))});
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QuoTaskPtr &t : tasks)
            n += p->evaluate(*t);
        benchmark::DoNotOptimize(n);
    }
}
QUO_BENCHMARK(BM_FilterOnly)->Unit(benchmark::kMillisecond);

void BM_MetadataOnly(benchmark::State &state)
{
    const QList<QuoTaskPtr> &tasks = corpus();
    for (auto _ : state) {
        QuoTasklistMetadata m;
        m.updateMetadataFromTaskArray(tasks);
        benchmark::DoNotOptimize(m.allTaskCount());
    }
}
QUO_BENCHMARK(BM_MetadataOnly)->Unit(benchmark::kMillisecond);

} // namespace

QUO_BENCH_MAIN(QCoreApplication)

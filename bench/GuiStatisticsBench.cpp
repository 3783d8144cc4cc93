// SPDX-License-Identifier: MIT
// The statistics window on the offscreen platform, for the list of --tasks tasks (100,000 by
// default) with a 100,000-line archive beside it:
//  - BM_StatisticsWindowOpen: View ▸ Statistics, from the command to the window shown with
//    its four charts painted, the archive read and the numbers computed (target: under
//    300 ms);
//  - BM_StatisticsWindowUpdate: what the open window does after a change of the list: the
//    numbers computed again (the archive is unchanged, so not read) and the charts repainted.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target GuiStatisticsBench
//   build-release/bench/GuiStatisticsBench

#include "QuoBenchMain.h"
#include "TaskListGenerator.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoDocumentWindow.h"
#include "gui/stats/QuoStatisticsWindow.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kArchiveCount = 100000;

// The document window on the list (done.txt beside it), built once and closed at shutdown.
QuoDocumentWindow *documentWindow()
{
    static std::unique_ptr<QuoDocumentWindow> window = []() -> std::unique_ptr<QuoDocumentWindow> {
        QuoBench::atShutdown([] { window.reset(); });
        const QString &list = QuoBench::taskFile();
        if (list.isEmpty()
            || QuoBench::writeWorkFile(QStringLiteral("done.txt"), QuoTaskListGenerator::archiveBytes(kArchiveCount)).isEmpty())
            return nullptr;
        auto *document = new QuoDocument(QuoUserDefaults::standard());
        if (!document->readFromFile(list)) {
            delete document;
            return nullptr;
        }
        auto w = std::make_unique<QuoDocumentWindow>(document, nullptr);
        w->resize(1000, 700);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }();
    return window.get();
}

// Paints every chart now, as the first frame would.
void paintCharts(QuoStatisticsWindow *stats)
{
    for (QChartView *view : stats->findChildren<QChartView *>())
        view->viewport()->repaint();
}

void BM_StatisticsWindowOpen(benchmark::State &state)
{
    QuoDocumentWindow *window = documentWindow();
    if (!window) {
        state.SkipWithError("the task list could not be written or read");
        return;
    }
    QAction *show = window->action(QStringLiteral("actionShowStatistics"));
    qsizetype archived = 0;
    for (auto _ : state) {
        show->trigger();
        auto *stats = window->findChild<QuoStatisticsWindow *>();
        if (!stats) {
            state.SkipWithError("no statistics window");
            return;
        }
        QCoreApplication::processEvents();
        paintCharts(stats);
        archived = stats->statistics().archiveTaskCount;
        state.PauseTiming();
        delete stats;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["tasks"] = QuoBench::taskCount();
    state.counters["archived"] = double(archived);
}
QUO_BENCHMARK(BM_StatisticsWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StatisticsWindowUpdate(benchmark::State &state)
{
    QuoDocumentWindow *window = documentWindow();
    if (!window) {
        state.SkipWithError("the task list could not be written or read");
        return;
    }
    QuoStatisticsWindow *stats = QuoStatisticsWindow::showFor(window, window->document());
    QCoreApplication::processEvents();
    for (auto _ : state) {
        stats->updateNow();
        paintCharts(stats);
    }
    benchmark::DoNotOptimize(stats->statistics().openTasks);
    delete stats;
}
QUO_BENCHMARK(BM_StatisticsWindowUpdate)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

QUO_BENCH_MAIN(QApplication)

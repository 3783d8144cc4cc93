// SPDX-License-Identifier: MIT
// The task table with --tasks tasks (100,000 by default) on the offscreen platform:
//  - BM_PaintScreenful: one screenful (40 rows) of the table painted into an
//    image through the view and its delegate, settings read for every row
//    (target: under 8 ms);
//  - BM_PaintRowsWithDelegate: the same 40 rows painted by the delegate alone;
//  - BM_FitColumnAfterOneChange: one task replaced by a longer or shorter form
//    of it through the task list, as a command replaces it, the table reloaded
//    and the column fitted to its widest row; "measured_per_fit" shows that
//    only the changed row is measured;
//  - BM_FitColumnCold: the first fit after a font change, measuring every row
//    (the later slices of the fit included; for comparison).
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target GuiTableBench
//   build-release/bench/GuiTableBench

#include "QuoBenchMain.h"
#include "TaskListGenerator.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/document/QuoUndoManager.h"
#include "core/model/QuoTask.h"
#include "core/model/QuoTaskList.h"
#include "gui/ui/QuoTaskCellDelegate.h"
#include "gui/ui/QuoTaskTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kVisibleRows = 40;

struct TableFixture {
    TableFixture()
    {
        document.readFromData(QuoTaskListGenerator::fileBytes(QuoBench::taskCount()));
        table.setParentDocument(&document);
        const int rowHeight = table.verticalHeader()->defaultSectionSize();
        table.resize(900, kVisibleRows * rowHeight + 2 * table.frameWidth());
        table.show();
        QCoreApplication::processEvents();
    }

    QuoDocument document{QuoUserDefaults::standard()};
    QuoTaskTableView table;
};

TableFixture &fixture()
{
    static std::unique_ptr<TableFixture> f = [] {
        QuoBench::atShutdown([] { f.reset(); });
        return std::make_unique<TableFixture>();
    }();
    return *f;
}

void BM_PaintScreenful(benchmark::State &state)
{
    TableFixture &f = fixture();
    f.document.arrayController()->setSelectionIndexes({3, 4, 5});
    QImage image(f.table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        f.table.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    const int rowHeight = f.table.verticalHeader()->defaultSectionSize();
    state.counters["rows"] = double(f.table.viewport()->height() / rowHeight);
}
QUO_BENCHMARK(BM_PaintScreenful)->Unit(benchmark::kMillisecond);

// A screenful of rows never painted before (the table scrolled on by a page
// each time), so no shaped line can be reused.
void BM_PaintNewScreenful(benchmark::State &state)
{
    TableFixture &f = fixture();
    QImage image(f.table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int page = 100;
    for (auto _ : state) {
        state.PauseTiming();
        f.table.scrollTo(f.table.model()->index((++page * kVisibleRows) % QuoBench::taskCount(), 0),
                         QAbstractItemView::PositionAtTop);
        image.fill(Qt::white);
        state.ResumeTiming();
        f.table.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
QUO_BENCHMARK(BM_PaintNewScreenful)->Unit(benchmark::kMillisecond);

void BM_PaintRowsWithDelegate(benchmark::State &state)
{
    TableFixture &f = fixture();
    const QList<QuoTaskPtr> &tasks = f.document.arrayController()->arrangedObjects();
    const int rowHeight = f.table.verticalHeader()->defaultSectionSize();
    QImage image(900, kVisibleRows * rowHeight, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.font = f.table.font();
    option.palette = f.table.palette();
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int row = 0; row < kVisibleRows; ++row) {
            option.rect = QRect(0, row * rowHeight, 900, rowHeight);
            QuoTaskCellDelegate::paintTask(&painter, option, *tasks.at(row), &QuoUserDefaults::standard());
        }
    }
}
QUO_BENCHMARK(BM_PaintRowsWithDelegate)->Unit(benchmark::kMillisecond);

// The parts of painting one screenful: the settings reads and the display text.
void BM_ReadColoursForScreenful(benchmark::State &state)
{
    for (auto _ : state) {
        for (int row = 0; row < kVisibleRows; ++row)
            benchmark::DoNotOptimize(QuoTaskCellDelegate::displayColorsFromSettings(QuoUserDefaults::standard()));
    }
}
QUO_BENCHMARK(BM_ReadColoursForScreenful)->Unit(benchmark::kMillisecond);

void BM_DisplayTextForScreenful(benchmark::State &state)
{
    TableFixture &f = fixture();
    const QList<QuoTaskPtr> &tasks = f.document.arrayController()->arrangedObjects();
    const QuoDisplayColors colors = QuoTaskCellDelegate::displayColorsFromSettings(QuoUserDefaults::standard());
    for (auto _ : state) {
        for (int row = 0; row < kVisibleRows; ++row)
            benchmark::DoNotOptimize(tasks.at(row)->displayText(false, true, colors));
    }
}
QUO_BENCHMARK(BM_DisplayTextForScreenful)->Unit(benchmark::kMillisecond);

void BM_FitColumnAfterOneChange(benchmark::State &state)
{
    TableFixture &f = fixture();
    // Every row measured first, as the fit's later slices leave them.
    while (f.table.isFittingColumn())
        QCoreApplication::processEvents();
    f.table.setTableWidthToWidthOfContents();
    QuoTaskList &list = *f.document.tasks();
    const QuoTaskPtr original = f.document.arrayController()->arrangedObjects().at(7);
    const qsizetype slot = list.indexOf(original.get());
    const QString base = original->rawText();
    const qint64 measuredBefore = f.table.measuredTextCount();
    static qint64 serial = 0;   // a new text in every iteration of every run
    qint64 round = 0;
    for (auto _ : state) {
        ++round;
        {
            // One user action, as a command does it: the task replaced, the list refreshed.
            QuoUndoManager::Group action(f.document.undoManager());
            list.replace(slot, std::make_shared<QuoTask>(base + QStringLiteral(" +edit%1").arg(++serial)));
            f.document.refreshTaskListWithSave(false);
        }
        f.table.taskModel()->reload();   // reloads and fits, as a refresh does
        f.table.setTableWidthToWidthOfContents();
        benchmark::DoNotOptimize(f.table.columnWidth(0));
    }
    list.replace(slot, original);
    state.counters["measured_per_fit"] =
        double(f.table.measuredTextCount() - measuredBefore) / double(std::max<qint64>(1, round));
}
QUO_BENCHMARK(BM_FitColumnAfterOneChange)->Unit(benchmark::kMillisecond);

void BM_FitColumnCold(benchmark::State &state)
{
    TableFixture &f = fixture();
    const QFont font = f.table.font();
    bool userFont = f.table.usingUserFont();
    for (auto _ : state) {
        userFont = !userFont;   // a changed font setting drops the measured widths
        f.table.setTaskFont(font, userFont);
        // The rows past the first few thousand are measured in later turns of the event loop.
        while (f.table.isFittingColumn())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(f.table.columnWidth(0));
    }
    state.counters["measured"] = double(f.table.measuredTextCount());
}
QUO_BENCHMARK(BM_FitColumnCold)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

QUO_BENCH_MAIN(QApplication)

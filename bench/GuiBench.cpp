// SPDX-License-Identifier: MIT
// The editor window with a large task list, on the offscreen platform:
//  - BM_WindowFirstRows: from reading a file of --tasks tasks (100,000 by default) to the
//    first rows painted in a new window (target: under 700 ms at 100,000, under 1.0 s at
//    1,000,000); the rows come in file order, and the filter, sort, counts and column fit
//    follow in the background;
//  - BM_WindowArranged: the same up to the background work done, the rows arranged,
//    counted, fitted and painted again;
//  - BM_SearchKeystroke: one character typed into the search field, with the
//    list filtered, counted and the table and status bar repainted (target:
//    under 30 ms);
//  - BM_WindowFirstRowsWithA50MegabyteLine: the same for a file whose task is one line of
//    50 MB (target: under a second);
//  - the editor's memory: "peak_MB" is the peak resident memory of the process from the
//    read to the first rows painted (BM_WindowFirstRows; target: under 300 MB at 100,000,
//    under 400 MB at 1,000,000) or to the background work done (BM_WindowArranged); the
//    generated file is written before, with the generator's memory given back, and each
//    iteration starts from what the process held before it. Beside it: "start_MB" (resident
//    before the read: the application and what earlier windows left), "read_MB" (resident
//    after the read), "read_peak_MB" (the read's own peak), "rows_MB" (resident at the first
//    rows), and for BM_WindowArranged "rows_peak_MB" and "arranged_MB" (resident once
//    arranged).
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target GuiBench
//   build-release/bench/GuiBench --tasks=1000000

#include "QuoBenchMain.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "gui/document/QuoDocumentWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// A key typed into a widget, as the window system delivers it.
void typeKey(QWidget *widget, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Runs the event loop until the window's background work is done: the rows arranged and
// counted, the column fitted.
void waitUntilArranged(QuoDocumentWindow *window)
{
    while (window->document()->isArranging() || window->tableView()->isFittingColumn())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window->tableView()->viewport()->repaint();
}

// The editor's memory at the steps of opening a window, in MB: resident before the read
// (the application, and what earlier windows left), resident after the read and
// the read's own peak, resident at the first rows painted and the peak up to them, resident
// once arranged and the peak up to then. Every peak counts from just before the read, with
// the memory of earlier iterations given back.
struct MemorySteps {
    double start = 0;
    double read = 0;
    double readPeak = 0;
    double firstRows = 0;
    double firstRowsPeak = 0;
    double arranged = 0;
    double arrangedPeak = 0;

    // The highest of each figure over the iterations.
    void keepHighest(const MemorySteps &other)
    {
        start = std::max(start, other.start);
        read = std::max(read, other.read);
        readPeak = std::max(readPeak, other.readPeak);
        firstRows = std::max(firstRows, other.firstRows);
        firstRowsPeak = std::max(firstRowsPeak, other.firstRowsPeak);
        arranged = std::max(arranged, other.arranged);
        arrangedPeak = std::max(arrangedPeak, other.arrangedPeak);
    }
};

std::unique_ptr<QuoDocumentWindow> openWindow(const QString &path, MemorySteps *memory = nullptr)
{
    auto *document = new QuoDocument(QuoUserDefaults::standard());
    document->setArrangesInBackground(true);   // as the application opens files
    if (memory)
        memory->start = QuoBench::residentMegabytes();
    QString error;
    if (!document->readFromFile(path, &error)) {
        delete document;
        return nullptr;
    }
    if (memory) {
        memory->read = QuoBench::residentMegabytes();
        memory->readPeak = QuoBench::peakSinceResetMegabytes();
    }
    auto window = std::make_unique<QuoDocumentWindow>(document, nullptr);
    window->resize(1000, 700);
    window->show();
    // The first frame: layout and a synchronous paint of the visible rows.
    QCoreApplication::processEvents();
    window->tableView()->viewport()->repaint();
    if (memory) {
        memory->firstRows = QuoBench::residentMegabytes();
        memory->firstRowsPeak = QuoBench::peakSinceResetMegabytes();
    }
    return window;
}

// Closes a window once its background work is done (so that no worker of one iteration runs
// into the next) and gives its memory back, for the next iteration's peak to be its own.
void closeWindow(std::unique_ptr<QuoDocumentWindow> window)
{
    waitUntilArranged(window.get());
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QuoBench::releaseSetUpMemory();
}

void reportMemory(benchmark::State &state, const MemorySteps &memory, bool arranged)
{
    state.counters["start_MB"] = memory.start;
    state.counters["read_MB"] = memory.read;
    state.counters["read_peak_MB"] = memory.readPeak;
    state.counters["rows_MB"] = memory.firstRows;
    if (arranged) {
        state.counters["rows_peak_MB"] = memory.firstRowsPeak;
        state.counters["arranged_MB"] = memory.arranged;
        state.counters["peak_MB"] = memory.arrangedPeak;
    } else {
        state.counters["peak_MB"] = memory.firstRowsPeak;
    }
}

// Times opening a window on `path` up to its first painted rows (`arranged`: up to its
// background work done); closing it is not timed. peak_MB is the highest peak of one
// iteration from the read to the last step timed.
bool timeWindowOpens(benchmark::State &state, const QString &path, bool arranged = false)
{
    MemorySteps highest;
    QuoBench::releaseSetUpMemory();
    for (auto _ : state) {
        MemorySteps memory;
        std::unique_ptr<QuoDocumentWindow> window = openWindow(path, &memory);
        if (!window) {
            state.SkipWithError("the task list could not be read");
            return false;
        }
        if (arranged) {
            waitUntilArranged(window.get());
            memory.arranged = QuoBench::residentMegabytes();
            memory.arrangedPeak = QuoBench::peakSinceResetMegabytes();
        }
        benchmark::DoNotOptimize(window->tableView()->model()->rowCount());
        state.PauseTiming();
        highest.keepHighest(memory);
        closeWindow(std::move(window));
        state.ResumeTiming();
    }
    reportMemory(state, highest, arranged);
    return true;
}

void BM_WindowFirstRows(benchmark::State &state)
{
    const QString path = QuoBench::taskFile();
    if (!timeWindowOpens(state, path))
        return;
    state.counters["tasks"] = QuoBench::taskCount();
}
QUO_BENCHMARK(BM_WindowFirstRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowArranged(benchmark::State &state)
{
    const QString path = QuoBench::taskFile();
    if (!timeWindowOpens(state, path, true))
        return;
    state.counters["tasks"] = QuoBench::taskCount();
}
QUO_BENCHMARK(BM_WindowArranged)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 50 MB task on one line, of Latin, CJK and punctuation words (which are shaped, not looked
// up): from reading the file to the first rows painted and the column fitted (target: under a
// second; a row draws and measures only its first quoDisplayPrefixLimit units).
void BM_WindowFirstRowsWithA50MegabyteLine(benchmark::State &state)
{
    static const QString path = [] {
        const QByteArray words[] = {"Aufgabe ", "f\xc3\xbcr ", "\xe2\x80\x94 ", "\xe6\x97\xa5\xe6\x9c\xac ", "call ", "mom "};
        QByteArray bytes = "first task\n(B) huge line +project @home ";
        bytes.reserve(51 << 20);
        for (size_t i = 0; bytes.size() < (50 << 20); ++i)
            bytes += words[(i * 7 + i / 3) % std::size(words)];
        bytes += "\nlast task\n";
        return QuoBench::writeWorkFile(QStringLiteral("huge-line.txt"), bytes);
    }();
    QuoBench::releaseSetUpMemory();
    if (!timeWindowOpens(state, path))
        return;
}
QUO_BENCHMARK(BM_WindowFirstRowsWithA50MegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchKeystroke(benchmark::State &state)
{
    std::unique_ptr<QuoDocumentWindow> window = openWindow(QuoBench::taskFile());
    if (!window) {
        state.SkipWithError("the task list could not be read");
        return;
    }
    waitUntilArranged(window.get());
    QLineEdit *search = window->searchField();
    search->setFocus();
    // Each keystroke narrows or widens the search by one character, as typing
    // and deleting do; the table and status bar are repainted each time.
    const QString word = QStringLiteral("+work");
    qsizetype shown = 0;
    int step = 0;
    for (auto _ : state) {
        const int length = step % (2 * int(word.size()));
        const bool typing = length < word.size();
        if (typing)
            typeKey(search, word.at(length).toUpper().unicode(), word.mid(length, 1));
        else
            typeKey(search, Qt::Key_Backspace, QString());
        window->tableView()->viewport()->repaint();
        window->statusBarTextField()->repaint();
        shown = window->document()->arrayController()->arrangedObjects().size();
        ++step;
    }
    benchmark::DoNotOptimize(shown);
    state.counters["tasks"] = QuoBench::taskCount();
}
QUO_BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same keystrokes without widgets: the document's filter, sort and counts
// alone, to show how the keystroke time splits between core and window.
void BM_SearchKeystrokeCoreOnly(benchmark::State &state)
{
    std::unique_ptr<QuoDocumentWindow> window = openWindow(QuoBench::taskFile());
    if (!window) {
        state.SkipWithError("the task list could not be read");
        return;
    }
    waitUntilArranged(window.get());
    QuoDocument *document = window->document();
    // Detached from the window so only the core's work is timed.
    window->tableView()->setParentDocument(nullptr);
    window->tableView()->setArrayController(nullptr);
    const QString word = QStringLiteral("+work");
    int step = 0;
    for (auto _ : state) {
        const int length = step % (2 * int(word.size()));
        const int shownLength = length < word.size() ? length + 1 : int(2 * word.size()) - length - 1;
        document->setSearchText(word.left(shownLength));
        benchmark::DoNotOptimize(document->statusBarText());
        ++step;
    }
}
QUO_BENCHMARK(BM_SearchKeystrokeCoreOnly)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

QUO_BENCH_MAIN(QApplication)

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
//  - the peak resident memory of the process is reported as "peak_MB" (target:
//    under 300 MB at 100,000).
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

std::unique_ptr<QuoDocumentWindow> openWindow(const QString &path)
{
    auto *document = new QuoDocument(QuoUserDefaults::standard());
    document->setArrangesInBackground(true);   // as the application opens files
    QString error;
    if (!document->readFromFile(path, &error)) {
        delete document;
        return nullptr;
    }
    auto window = std::make_unique<QuoDocumentWindow>(document, nullptr);
    window->resize(1000, 700);
    window->show();
    // The first frame: layout and a synchronous paint of the visible rows.
    QCoreApplication::processEvents();
    window->tableView()->viewport()->repaint();
    return window;
}

// Times opening a window on `path` up to its first painted rows; closing it is not timed.
bool timeWindowOpens(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        std::unique_ptr<QuoDocumentWindow> window = openWindow(path);
        if (!window) {
            state.SkipWithError("the task list could not be read");
            return false;
        }
        benchmark::DoNotOptimize(window->tableView()->model()->rowCount());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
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
    const QString &path = QuoBench::taskFile();
    for (auto _ : state) {
        std::unique_ptr<QuoDocumentWindow> window = openWindow(path);
        if (!window) {
            state.SkipWithError("the task list could not be read");
            return;
        }
        waitUntilArranged(window.get());
        benchmark::DoNotOptimize(window->tableView()->model()->rowCount());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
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

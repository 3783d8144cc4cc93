// SPDX-License-Identifier: MIT
// The editor window with a large task list, on the offscreen platform:
//  - BM_WindowFirstRows: from reading a file of --tasks tasks (100,000 by default) to the
//    first rows painted in a new window (target: under 700 ms at 100,000, under 1.0 s at
//    1,000,000); the rows come in file order, and the filter, sort, counts and column fit
//    follow in the background;
//  - BM_WindowArranged: the same up to the background work done, the rows arranged,
//    counted, fitted and painted again;
//  - BM_SearchKeystroke/1..4 and BM_SearchBackspace/0..3: one keystroke in the search field,
//    the letters of "café" typed one after another (the argument: the length after it) and
//    deleted again, each from the key event to the list filtered and counted, the table's model
//    and column following and the table and status bar painted again, every deferred update of
//    the window done (target: one frame, 16 ms, at 1,000,000 tasks); the ...CoreOnly rows time
//    the same keystrokes in the document alone;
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

#include <QAbstractEventDispatcher>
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

// The window of the search keystrokes, opened once for all of them: hide options on, preset 0
// and priority order (as ListViewBench's search keystrokes), arranged and fitted.
struct SearchWindow {
    std::unique_ptr<QuoDocumentWindow> window;
    QWidget *table = nullptr;
    QWidget *status = nullptr;
};

SearchWindow *searchWindow()
{
    static std::unique_ptr<SearchWindow> shared = [] {
        QuoUserDefaults::standard().setBool(true, QStringLiteral("hideFutureTasks"));
        QuoUserDefaults::standard().setBool(true, QStringLiteral("hideHiddenTasks"));
        auto s = std::make_unique<SearchWindow>();
        s->window = openWindow(QuoBench::taskFile());
        if (!s->window)
            return std::unique_ptr<SearchWindow>();
        s->window->document()->setAutosaveDelay(-1);
        s->window->document()->sortTaskList(QuoSortType::Priority);
        s->window->document()->changeActiveFilterPredicateToPreset(0);
        waitUntilArranged(s->window.get());
        s->table = s->window->tableView()->viewport();
        s->status = s->window->statusBarTextField();
        QuoBench::atShutdown([] { shared.reset(); });
        return s;
    }();
    return shared.get();
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until nothing a change of the search set off is left: the arrangement
// (were it made in the background), the column fit, the layouts and the paints the window system
// asks for, which the user waits for before the frame is complete.
void settle(QuoDocumentWindow *window)
{
    for (;;) {
        while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) {
        }
        if (!window->document()->isArranging() && !window->tableView()->isFittingColumn())
            return;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Untimed, before each keystroke: the search field goes through texts that match nothing, so that
// what the list view keeps about earlier search words is gone, and then gets `before`, typed
// letter by letter or pasted whole.
void prepareSearch(QuoDocumentWindow *window, const QString &before, bool typed)
{
    QuoDocument *document = window->document();
    for (int i = 1; i <= 12; ++i)
        document->setSearchText(QStringLiteral("zzq") + QString(i, u'x'));
    document->setSearchText(QString());
    QLineEdit *search = window->searchField();
    search->clear();
    if (typed) {
        for (qsizetype k = 1; k <= before.size(); ++k)
            search->setText(before.left(k));
    } else {
        search->setText(before);
    }
    search->setFocus();
    search->end(false);
    settle(window);
}

// One keystroke in the search field of the window, from `before` to `text` (typed: the last
// letter of `text`; else Backspace): from the key event to the list filtered, counted, the
// model and the column following, and the table and the status bar painted again, with every
// deferred update of the window done (see settle()). A paint the event loop did not deliver is
// made at the end, so that each keystroke has its frame.
void timeWindowKeystroke(benchmark::State &state, const QString &before, const QString &text, bool typed)
{
    SearchWindow *s = searchWindow();
    if (!s) {
        state.SkipWithError("the task list could not be read");
        return;
    }
    QuoDocumentWindow *window = s->window.get();
    PaintCounter tablePaints;
    PaintCounter statusPaints;
    s->table->installEventFilter(&tablePaints);
    s->status->installEventFilter(&statusPaints);
    for (auto _ : state) {
        state.PauseTiming();
        prepareSearch(window, before, typed);
        tablePaints.paints = 0;
        statusPaints.paints = 0;
        state.ResumeTiming();
        if (typed)
            typeKey(window->searchField(), text.back().toUpper().unicode(), text.right(1));
        else
            typeKey(window->searchField(), Qt::Key_Backspace, QString());
        settle(window);
        if (tablePaints.paints == 0)
            s->table->repaint();
        if (statusPaints.paints == 0)
            s->status->repaint();
    }
    s->table->removeEventFilter(&tablePaints);
    s->status->removeEventFilter(&statusPaints);
    if (window->searchField()->text() != text) {
        state.SkipWithError("the search field does not hold the text typed");
        return;
    }
    state.counters["shown"] = double(window->document()->arrayController()->arrangedObjects().size());
    state.counters["tasks"] = QuoBench::taskCount();
    state.SetLabel(before.toStdString() + " -> " + text.toStdString());
}

// The same keystrokes without widgets: the document's filter, sort, counts and status bar text
// alone (the table detached meanwhile), to show how the time splits between core and window.
void timeCoreKeystroke(benchmark::State &state, const QString &before, const QString &text, bool typed)
{
    SearchWindow *s = searchWindow();
    if (!s) {
        state.SkipWithError("the task list could not be read");
        return;
    }
    QuoDocumentWindow *window = s->window.get();
    QuoDocument *document = window->document();
    for (auto _ : state) {
        state.PauseTiming();
        prepareSearch(window, before, typed);
        window->tableView()->setParentDocument(nullptr);
        state.ResumeTiming();
        document->setSearchText(text);
        benchmark::DoNotOptimize(document->statusBarText().size());
        state.PauseTiming();
        window->tableView()->setParentDocument(document);
        state.ResumeTiming();
    }
    state.counters["shown"] = double(document->arrayController()->arrangedObjects().size());
    state.SetLabel(before.toStdString() + " -> " + text.toStdString());
}

const QString kSearchWord = QStringLiteral("caf\u00e9");

// The letters of "café" typed one after another: the argument is the length of the text after
// the keystroke ("c", "ca", "caf", "café"), each typed after the letters before it.
void BM_SearchKeystroke(benchmark::State &state)
{
    const QString text = kSearchWord.left(int(state.range(0)));
    timeWindowKeystroke(state, text.left(text.size() - 1), text, true);
}
QUO_BENCHMARK(BM_SearchKeystroke)->DenseRange(1, 4)->Iterations(20)->Unit(benchmark::kMillisecond);

// Backspace from the text one letter longer back to "caf", "ca", "c" or the empty field (the
// argument is the length after it); the longer text was pasted, so the shorter one is new to the
// list view.
void BM_SearchBackspace(benchmark::State &state)
{
    const QString text = kSearchWord.left(int(state.range(0)));
    timeWindowKeystroke(state, kSearchWord.left(int(state.range(0)) + 1), text, false);
}
QUO_BENCHMARK(BM_SearchBackspace)->DenseRange(0, 3)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeCoreOnly(benchmark::State &state)
{
    const QString text = kSearchWord.left(int(state.range(0)));
    timeCoreKeystroke(state, text.left(text.size() - 1), text, true);
}
QUO_BENCHMARK(BM_SearchKeystrokeCoreOnly)->DenseRange(1, 4)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_SearchBackspaceCoreOnly(benchmark::State &state)
{
    const QString text = kSearchWord.left(int(state.range(0)));
    timeCoreKeystroke(state, kSearchWord.left(int(state.range(0)) + 1), text, false);
}
QUO_BENCHMARK(BM_SearchBackspaceCoreOnly)->DenseRange(0, 3)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

QUO_BENCH_MAIN(QApplication)

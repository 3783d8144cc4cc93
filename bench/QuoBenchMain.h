// SPDX-License-Identifier: MIT
#pragma once
// What every benchmark program shares: one main, the scale of its task lists, a folder of its
// own, and the resource counters every benchmark reports.
//
// Scale: `--tasks=N` on the command line (or QUO_BENCH_TASKS=N in the environment) sets the
// size of the generated task list of the programs that take it; 100,000 otherwise. Run each
// scale in its own process: the peak memory is the process's.
//
// Every result row gets these counters (a benchmark may set its own, e.g. for a child process,
// and then those are kept):
//   threads  threads parallel work may use in this process;
//   wall_ms  wall-clock time per iteration;
//   cpu_ms   CPU time per iteration of the whole process, every thread (with QUO_BENCHMARK);
//   peak_MB  peak resident memory of the process while the benchmark ran, its set-up included
//            except the making of input files (the high-water mark is reset between benchmarks
//            where Linux allows it, else it is the process's peak so far).

#include <QByteArray>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

class QTemporaryDir;

// A benchmark whose CPU time counts every thread of the process, not only the one that runs
// the loop: parallel work shows as CPU time above the wall time.
#define QUO_BENCHMARK(...) BENCHMARK(__VA_ARGS__)->MeasureProcessCPUTime()

namespace QuoBench {

// The number of tasks of the generated list: --tasks=N, else QUO_BENCH_TASKS, else 100,000.
int taskCount();

// A temporary folder for the whole run; XDG_CONFIG_HOME and XDG_DATA_HOME point below it, so
// the user's settings and history neither change the figures nor are touched.
QTemporaryDir &workDir();

// The generated list of taskCount() tasks as file bytes, made once.
const QByteArray &taskFileBytes();

// The generated list of taskCount() tasks written once to todo.txt in workDir(); the memory
// used to make it is given back and not counted in peak_MB. Empty when it cannot be written.
const QString &taskFile();

// Gives back to the system what set-up freed (malloc_trim) and starts peak_MB afresh from
// what the process holds now: for set-up whose memory is not what the benchmark measures.
void releaseSetUpMemory();

// Writes `bytes` to `name` in workDir() and returns its path; empty when it cannot be written.
QString writeWorkFile(const QString &name, const QByteArray &bytes);

// Peak resident memory of this process (ru_maxrss), in MB.
double peakResidentMegabytes();

// Resident memory of this process now (VmRSS), in MB.
double residentMegabytes();

// Peak resident memory since the last reset (releaseSetUpMemory(), or the start of the
// benchmark), in MB; the process's peak where Linux does not allow the reset.
double peakSinceResetMegabytes();

// Threads parallel work may use.
int threadCount();

// quo-cli next to this benchmark program in the build tree; empty when it is not built.
QString quoCliPath();

// One run of a child process: its exit and its own resource use.
struct ChildRun {
    bool ok = false;        // exited with status 0
    std::string error;      // why not, for SkipWithError
    double peakMB = 0;      // its peak resident memory
    double cpuMs = 0;       // its user + system CPU time
};

// Runs `program args...` with stdout to /dev/null and the environment of this process (which
// has XDG_CONFIG_HOME in workDir()), and waits for it.
ChildRun runChild(const QString &program, const QList<QByteArray> &args);

// The benchmark loop over runs of `program args...`: each iteration is one run, after
// `beforeEachRun` (untimed; e.g. putting back the file the last run changed). The counters
// peak_MB (the highest) and cpu_ms (per run) are the child's. A failed run ends the benchmark
// with its error.
void timeChildRuns(benchmark::State &state, const QString &program, const QList<QByteArray> &args,
                   const std::function<void()> &beforeEachRun = {});

// Runs `cleanup` once the benchmarks are done, while the application object still exists (in
// the reverse order of the calls): for fixtures kept between benchmarks that hold widgets, which
// must not outlive the application as a function's static object would.
void atShutdown(std::function<void()> cleanup);

// Initialises Google Benchmark, refuses unknown arguments and runs the benchmarks selected,
// with the counters above added to every row. Returns main's exit status.
int runBenchmarks(int *argc, char **argv);

// Takes --tasks=N out of the arguments and prepares the environment (offscreen platform,
// folders); called before the application object exists.
void prepare(int *argc, char **argv);

// Points the user defaults at workDir(); called once the application object exists.
void useOwnSettings();

} // namespace QuoBench

// main() of a benchmark program: AppType is QCoreApplication, or QApplication for widgets.
#define QUO_BENCH_MAIN(AppType)                                                                    \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QuoBench::prepare(&argc, argv);                                                            \
        AppType app(argc, argv);                                                                   \
        QuoBench::useOwnSettings();                                                                \
        return QuoBench::runBenchmarks(&argc, argv);                                               \
    }

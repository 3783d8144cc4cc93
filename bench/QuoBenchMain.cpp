// SPDX-License-Identifier: MIT
#include "QuoBenchMain.h"

#include "TaskListGenerator.h"
#include "core/app/QuoUserDefaults.h"
#include "core/parallel/QuoParallel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Runs a benchmark program from argument clean-up to exit, and adds thread, time and memory
// figures to its result rows. The order matters: prepare() edits argv and the environment, the
// application object is then built, and runBenchmarks() hands argv to Google Benchmark and wraps
// its reporters. The task count, the peak-reset flag and the clean-up list are globals of the
// process. Peak memory comes from /proc where the kernel lets the mark be reset, otherwise from
// getrusage. Child programs are measured apart, through wait4.
extern char **environ;

namespace QuoBench {

namespace {

constexpr int kDefaultTaskCount = 100000;
// Stays 0 until prepare() reads a --tasks argument, and 0 makes taskCount() look at the
// environment instead.
int g_taskCount = 0;
std::vector<std::function<void()>> g_shutdown;

// The count of "--tasks=N" or of QUO_BENCH_TASKS; 0 when the text is not a positive number.
int parseCount(const QByteArray &text)
{
    // Surrounding spaces are accepted. Text such as "abc", "-5" or a number too large for int
    // gives 0, which callers take as no count.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Set when the measuring ResourceReporter is built. Until then releaseSetUpMemory() only trims the
// heap and the peak readers use ru_maxrss.
bool g_canResetPeak = false;

// Sets the peak resident memory of this process back to what it holds now, so the next
// benchmark's peak is its own; false where the kernel does not allow it.
bool resetPeakResidentMemory()
{
    // Writing 5 to clear_refs asks Linux to lower VmHWM to the current resident size. ru_maxrss
    // can't stand in for it, which is why currentPeakMegabytes() reads /proc first.
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

// A "Vm…:" figure of /proc/self/status in MB; -1 where there is none.
double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the field name match whole, not as the start of a longer one. A line "VmHWM:
    // 204800 kB" is cut to "204800 kB", then to 204800, and gives 200 MB.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The current peak from /proc (which the reset above lowers); ru_maxrss where there is none.
double currentPeakMegabytes()
{
    const double peak = statusMegabytes("VmHWM");
    return peak >= 0 ? peak : peakResidentMegabytes();
}

double toMilliseconds(double perIteration, benchmark::TimeUnit unit)
{
    // The multiplier is the number of units in a second, so 2500 in microseconds becomes 2500 *
    // 1000 / 1000000 = 2.5 ms.
    return perIteration * 1000.0 / benchmark::GetTimeUnitMultiplier(unit);
}

// Passes every result on to the reporter it wraps (console, JSON or CSV, as the flags say)
// with the resource counters added.
// The display reporter measures the peak (and resets it for the next benchmark); the file
// reporter, called after it with the same runs, reports the value it measured.
class ResourceReporter : public benchmark::BenchmarkReporter
{
public:
    ResourceReporter(benchmark::BenchmarkReporter *inner, bool measuresPeak)
        : m_inner(inner)
        , m_measuresPeak(measuresPeak)
    {
        // Done by the display reporter alone, before the first benchmark runs, so start-up memory
        // is left out of that benchmark's peak where the reset works.
        if (m_measuresPeak)
            g_canResetPeak = resetPeakResidentMemory();
    }

    bool ReportContext(const Context &context) override
    {
        // The library sets the streams on this reporter; the wrapped one writes to them.
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Read before the runs are copied, so the reporter's own allocations don't raise the
        // figure.
        if (m_measuresPeak)
            s_lastPeak = g_canResetPeak ? currentPeakMegabytes() : peakResidentMegabytes();
        // The runs arrive const, so the counters go into a copy.
        std::vector<Run> withCounters = runs;
        for (Run &run : withCounters) {
            // Failed runs have no usable times, and percentage aggregates hold ratios that can't
            // be converted to milliseconds.
            if (run.error_occurred || run.aggregate_unit == benchmark::kPercentage)
                continue;
            addIfAbsent(run, "threads", threadCount());
            addIfAbsent(run, "wall_ms", toMilliseconds(run.GetAdjustedRealTime(), run.time_unit));
            addIfAbsent(run, "cpu_ms", toMilliseconds(run.GetAdjustedCPUTime(), run.time_unit));
            addIfAbsent(run, "peak_MB", s_lastPeak);
        }
        m_inner->ReportRuns(withCounters);
        // Comes after the wrapped reporter has written, so memory used for reporting doesn't count
        // towards the next benchmark's peak.
        if (m_measuresPeak && g_canResetPeak)
            resetPeakResidentMemory();
    }

    void Finalize() override { m_inner->Finalize(); }

private:
    static void addIfAbsent(Run &run, const char *name, double value)
    {
        // A counter the benchmark set itself wins, as with the child's peak_MB and cpu_ms from
        // timeChildRuns().
        if (run.counters.find(name) == run.counters.end())
            run.counters[name] = benchmark::Counter(value);
    }

    // Not owned: the object must outlive this wrapper.
    benchmark::BenchmarkReporter *m_inner;
    bool m_measuresPeak;
    // Static because the display and file reporters are separate objects that must show the same
    // peak.
    static inline double s_lastPeak = 0;
};

// The reporter for --benchmark_out's file, in --benchmark_out_format (JSON by default); null
// when no file is asked for, or for CSV, which the library writes itself (without the
// counters added here: its CSV reporter is on its way out).
benchmark::BenchmarkReporter *fileReporter(int argc, char **argv)
{
    // The format flag alone doesn't ask for a file. The caller owns the reporter returned.
    bool wanted = false;
    QByteArray format = "json";
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--benchmark_out="))
            wanted = true;
        else if (arg.startsWith("--benchmark_out_format="))
            format = arg.mid(int(std::strlen("--benchmark_out_format=")));
    }
    if (!wanted)
        return nullptr;
    if (format == "csv")
        return nullptr;
    if (format == "console")
        return new benchmark::ConsoleReporter(benchmark::ConsoleReporter::OO_None);
    return new benchmark::JSONReporter;
}

} // namespace

int taskCount()
{
    if (g_taskCount > 0)
        return g_taskCount;
    // An unusable environment value falls back to the default silently, whereas a bad --tasks
    // value ends the program in prepare().
    const int fromEnvironment = parseCount(qgetenv("QUO_BENCH_TASKS"));
    return fromEnvironment > 0 ? fromEnvironment : kDefaultTaskCount;
}

QTemporaryDir &workDir()
{
    // Made on the first call, which prepare() makes, and removed with its contents when the static
    // is destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

const QByteArray &taskFileBytes()
{
    static const QByteArray bytes = QuoTaskListGenerator::fileBytes(taskCount());
    return bytes;
}

const QString &taskFile()
{
    static const QString path = [] {
        // The bytes are a temporary, freed at the end of this statement and so before the trim
        // below. Using taskFileBytes() here would keep them in memory for the whole run.
        const QString written = writeWorkFile(QStringLiteral("todo.txt"), QuoTaskListGenerator::fileBytes(taskCount()));
        releaseSetUpMemory();
        return written;
    }();
    return path;
}

void releaseSetUpMemory()
{
#if defined(__GLIBC__)
    // Trimming has to come before the reset, because the reset takes the current resident size as
    // the new peak.
    malloc_trim(0);
#endif
    if (g_canResetPeak)
        resetPeakResidentMemory();
}

QString writeWorkFile(const QString &name, const QByteArray &bytes)
{
    const QString path = workDir().filePath(name);
    // Creates parent folders, so the name may contain subfolders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The flush brings out write errors still hidden by buffering. On failure a partly written
    // file may remain.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return QString();
    return path;
}

double peakResidentMegabytes()
{
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB.
    return double(usage.ru_maxrss) / 1024.0;
}

double residentMegabytes()
{
    // Turns the -1 of a missing figure into 0.
    return std::max(0.0, statusMegabytes("VmRSS"));
}

double peakSinceResetMegabytes()
{
    return g_canResetPeak ? currentPeakMegabytes() : peakResidentMegabytes();
}

int threadCount()
{
    return QuoParallel::threadCount();
}

QString quoCliPath()
{
    // Relative to the program's own folder: build/bench leads to build/src/cli/quo-cli. Needs the
    // application object to exist.
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/cli/quo-cli"));
    return QFile::exists(cli) ? QDir::cleanPath(cli) : QString();
}

ChildRun runChild(const QString &program, const QList<QByteArray> &args)
{
    ChildRun result;
    QList<QByteArray> argStrings{QFile::encodeName(program)};
    argStrings += args;
    std::vector<char *> argv;
    // These pointers lead into the buffers of argStrings, so that list must stay alive and
    // unchanged until the spawn.
    for (QByteArray &s : argStrings)
        argv.push_back(s.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno. The program is taken as a path,
    // with no search of PATH.
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        result.error = "cannot start " + program.toStdString() + ": " + std::strerror(spawnError);
        return result;
    }
    int status = 0;
    struct rusage usage {};
    pid_t waited;
    do {
        // Gives the usage of this one child, where RUSAGE_CHILDREN would mix in earlier ones. A
        // signal can interrupt the wait, hence the retry.
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        result.error = std::string("wait4 failed: ") + std::strerror(errno);
        return result;
    }
    result.peakMB = double(usage.ru_maxrss) / 1024.0;
    // With 1 s 250000 µs of user time and 50000 µs of system time this is 1000 + 300 = 1300 ms.
    result.cpuMs = (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0
                   + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
    const std::string name = QFileInfo(program).fileName().toStdString();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.ok = true;
    else if (WIFEXITED(status))
        result.error = name + " exited with status " + std::to_string(WEXITSTATUS(status));
    else
        result.error = name + " ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return result;
}

void timeChildRuns(benchmark::State &state, const QString &program, const QList<QByteArray> &args,
                   const std::function<void()> &beforeEachRun)
{
    double peakMB = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        if (beforeEachRun) {
            state.PauseTiming();
            beforeEachRun();
            state.ResumeTiming();
        }
        const ChildRun run = runChild(program, args);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        peakMB = std::max(peakMB, run.peakMB);
        cpuMs += run.cpuMs;
    }
    state.counters["peak_MB"] = peakMB;
    // Three runs of 120, 130 and 125 ms report 125. The lower bound of 1 avoids dividing by zero.
    state.counters["cpu_ms"] = cpuMs / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void atShutdown(std::function<void()> cleanup)
{
    g_shutdown.push_back(std::move(cleanup));
}

void prepare(int *argc, char **argv)
{
    // Kept arguments are moved down in place, starting after the program name. From "prog
    // --tasks=5 --x", "prog --x" remains and the count becomes 2.
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--tasks=")) {
            g_taskCount = parseCount(arg.mid(8));
            if (g_taskCount == 0) {
                std::fprintf(stderr, "%s: --tasks wants a positive number of tasks, not \"%s\"\n", argv[0],
                             arg.mid(8).constData());
                std::exit(1);
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    // Keeps argv null-terminated at its new length.
    argv[kept] = nullptr;

    // A platform the user has already chosen is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!workDir().isValid()) {
        std::fprintf(stderr, "%s: cannot make a temporary folder: %s\n", argv[0],
                     qPrintable(workDir().errorString()));
        std::exit(1);
    }
    const QString config = workDir().filePath(QStringLiteral("config"));
    const QString data = workDir().filePath(QStringLiteral("data"));
    QDir().mkpath(config);
    QDir().mkpath(data);
    // Set before the application object exists, and inherited by the children runChild() starts.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
}

void useOwnSettings()
{
    // The same folder prepare() created and named in XDG_CONFIG_HOME.
    QuoUserDefaults::resetForTesting(workDir().filePath(QStringLiteral("config")));
}

int runBenchmarks(int *argc, char **argv)
{
    // Before Initialize, which takes the library's flags out of argv.
    const std::unique_ptr<benchmark::BenchmarkReporter> fileInner(fileReporter(*argc, argv));
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return 1;
    benchmark::AddCustomContext("tasks", std::to_string(taskCount()));
    benchmark::AddCustomContext("threads", std::to_string(threadCount()));
    // The library keeps the default display reporter for the whole run.
    ResourceReporter display(benchmark::CreateDefaultDisplayReporter(), true);
    // Declared after fileInner, so the wrapper is destroyed before the reporter it points to.
    std::unique_ptr<ResourceReporter> file;
    if (fileInner)
        file = std::make_unique<ResourceReporter>(fileInner.get(), false);
    benchmark::RunSpecifiedBenchmarks(&display, file.get());
    while (!g_shutdown.empty()) {
        // Taken off the list before it is called, so a clean-up may register another one, which
        // then runs next.
        const std::function<void()> cleanup = std::move(g_shutdown.back());
        g_shutdown.pop_back();
        cleanup();
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace QuoBench

// SPDX-License-Identifier: MIT
// quo-cli as a process on a million-line task list: `ls --sort priority`, the listing of the
// whole file in priority order with its output thrown away. Each iteration is one run of the
// Release quo-cli built next to this benchmark; the counter peak_MB is that child's own peak
// resident memory (ru_maxrss from wait4), so the benchmark process's memory does not count.
//
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release && cmake --build build-release --target CliBench quo-cli
//   build-release/bench/CliBench

#include "TaskListGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cerrno>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int kMillion = 1000000;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The child's exit and its own resource use.
struct ChildRun {
    bool ok = false;
    std::string error;
    long peakKiB = 0;
};

// Runs `program args...` with stdout to /dev/null and XDG_CONFIG_HOME set to `configHome`,
// and waits for it. ok is true only when it exited with status 0.
ChildRun runChild(const QByteArray &program, const QList<QByteArray> &args, const QByteArray &configHome)
{
    ChildRun result;
    QList<QByteArray> envStrings;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            envStrings.append(QByteArray(*e));
    }
    envStrings.append("XDG_CONFIG_HOME=" + configHome);
    std::vector<char *> envp;
    for (QByteArray &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    QList<QByteArray> argStrings{program};
    argStrings += args;
    std::vector<char *> argv;
    for (QByteArray &s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        result.error = std::string("cannot start quo-cli: ") + std::strerror(spawnError);
        return result;
    }
    int status = 0;
    struct rusage usage {};
    pid_t waited;
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        result.error = std::string("wait4 failed: ") + std::strerror(errno);
        return result;
    }
    result.peakKiB = usage.ru_maxrss;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.ok = true;
    else if (WIFEXITED(status))
        result.error = "quo-cli exited with status " + std::to_string(WEXITSTATUS(status));
    else
        result.error = "quo-cli ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return result;
}

void BM_CliLsMillion(benchmark::State &state)
{
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/cli/quo-cli"));
    if (!QFile::exists(cli)) {
        state.SkipWithError("quo-cli is not built");
        return;
    }
    const QString path = folder().filePath(QStringLiteral("million.txt"));
    {
        QFile f(path);
        const QByteArray bytes = QuoTaskListGenerator::fileBytes(kMillion);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the task list");
            return;
        }
    }
#if defined(__GLIBC__)
    // Making the file left some hundred megabytes free in this process's heap; they go back
    // to the system, so that the runs measured do not compete with memory nobody uses.
    malloc_trim(0);
#endif
    // A settings store of its own, empty: the stored sort type and presets of the user who runs
    // the benchmark do not change what is measured.
    const QString config = folder().filePath(QStringLiteral("config"));
    QDir().mkpath(config);

    long peakKiB = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(QFile::encodeName(cli),
                                      {"--file", QFile::encodeName(path), "ls", "--sort", "priority"},
                                      QFile::encodeName(config));
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    state.counters["peak_MB"] = double(peakKiB) / 1024.0;
}
BENCHMARK(BM_CliLsMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Collects wall and thread CPU milliseconds per stage and prints them as one stderr line when
 * QUO_STAGE_TIMES is set. Each mark() measures from the previous one, or from construction, so the
 * calls must follow the stages.
 */
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
namespace QuoStageTimes {
inline bool on() { static bool v = std::getenv("QUO_STAGE_TIMES") != nullptr; return v; }
struct Marks {
    /* Counts the calling thread alone, so the differences mean something only when one Marks stays
       on one thread. */
    static double cpu() { timespec t; clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t); return t.tv_sec * 1e3 + t.tv_nsec / 1e6; }
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double lastCpu = cpu();
    std::string out;
    void mark(const char *name) {
        if (!on()) return;
        auto now = std::chrono::steady_clock::now();
        double c = cpu();
        char b[96]; snprintf(b, sizeof b, " %s=%.2f/%.2f", name, std::chrono::duration<double, std::milli>(now - last).count(), c - lastCpu);
        out += b; last = now; lastCpu = c;
    }
    void flush(const char *tag, long long shown) { if (on()) fprintf(stderr, "%s shown=%lld%s\n", tag, shown, out.c_str()); }
};
}

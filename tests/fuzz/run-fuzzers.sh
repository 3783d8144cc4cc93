#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang + libFuzzer + ASan/UBSan in their own tree and runs each
# for a few seconds on its seed corpus.
#   run-fuzzers.sh SOURCE_DIR BUILD_DIR [SECONDS_PER_TARGET]
# Exit 0: no target found a fault. Exit 77: the fuzzers cannot be built here (no clang, no
# or no libFuzzer); the reason is printed. Other: a fault, or sources clang cannot build.
set -uo pipefail
src=$(cd "$1" && pwd)
build=$2
seconds=${3:-5}
jobs=${QUO_FUZZ_JOBS:-6}

skip() { echo "SKIPPED: $*"; exit 77; }

command -v clang++ >/dev/null 2>&1 || skip "clang++ is not installed (apt-get install clang)"
mkdir -p "$build" || skip "cannot create $build"
probe="$build/probe"
mkdir -p "$probe"
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >"$probe/log" 2>&1 \
    || skip "clang++ cannot build a libFuzzer target: $(head -c 300 "$probe/log")"

if ! CC=clang CXX=clang++ cmake -S "$src/tests/fuzz" -B "$build/tree" -DQUO_SOURCE_DIR="$src" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1; then
    tail -20 "$build/configure.log"
    echo "FAILED: configuring the clang fuzz tree failed (log: $build/configure.log)"
    exit 1
fi
if ! cmake --build "$build/tree" -j "$jobs" >"$build/build.log" 2>&1; then
    grep -E 'error' "$build/build.log" | head -20
    # clang and libFuzzer work here (the probe built), so this is a fault of the sources.
    echo "FAILED: building the core with clang failed (log: $build/build.log)"
    exit 1
fi

# A crash report must not be mixed with a leak report of Qt's global objects.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_LOGGING_RULES="*.debug=false;*.warning=false"
status=0
for target in QuoTaskLineFuzz:task_line QuoPredicateFuzz:predicate QuoTaskListFuzz:task_list; do
    exe=${target%%:*}
    corpus=${target##*:}
    [ -x "$build/tree/$exe" ] || { echo "missing fuzz target $exe"; status=1; continue; }
    # New inputs go into the build tree; the seeds in the source tree are only read.
    mkdir -p "$build/corpus/$corpus" "$build/artifacts"
    echo "== $exe: ${seconds}s"
    if ! "$build/tree/$exe" -seed="${QUO_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$build/artifacts/$exe-" "$build/corpus/$corpus" "$src/tests/fuzz/corpus/$corpus" \
            >"$build/$exe.log" 2>&1; then
        tail -60 "$build/$exe.log"
        echo "FAILED: $exe found a fault; the input is in $build/artifacts/"
        status=1
    else
        grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$build/$exe.log" | tail -2
    fi
done
exit $status

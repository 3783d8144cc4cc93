#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the benchmark programs of a Release build: each at its usual scale (100,000 tasks), and
# GuiBench, ListViewBench and CliBench at 100,000 and at 1,000,000 tasks, every scale in a
# process of its own so that its peak memory is its own.
#
#   scripts/bench.sh [BUILD_DIR [PROGRAM ...]]   e.g. scripts/bench.sh build-release CliBench
#
# QUO_BENCH_SCALES (default "100000 1000000") sets the scales of those three; QUO_BENCH_ARGS is
# passed to every program (e.g. QUO_BENCH_ARGS=--benchmark_filter=SortCold). The machine's load
# is printed before each run: figures taken under a high load are worth running again.
set -euo pipefail
build=${1:-build-release}
shift || true
scales=${QUO_BENCH_SCALES:-100000 1000000}
read -r -a extra <<<"${QUO_BENCH_ARGS:-}"

scaled() {
  case "$1" in GuiBench | ListViewBench | CliBench) return 0 ;; *) return 1 ;; esac
}

programs=()
if [ $# -gt 0 ]; then
  for name in "$@"; do programs+=("$build/bench/$name"); done
else
  for b in "$build"/bench/*Bench; do programs+=("$b"); done
fi

echo "# $(date -u '+%Y-%m-%d %H:%M:%S UTC') on $(nproc) cores; git $(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo '?')"
status=0
for b in "${programs[@]}"; do
  if [ ! -x "$b" ]; then
    echo "scripts/bench.sh: no benchmark program $b (built by make bench)" >&2
    status=1
    continue
  fi
  name=$(basename "$b")
  if scaled "$name"; then
    runs=$scales
  else
    runs=default
  fi
  for tasks in $runs; do
    args=(--benchmark_counters_tabular=true "${extra[@]}")
    if [ "$tasks" = default ]; then
      echo "== $name"
    else
      echo "== $name --tasks=$tasks"
      args+=("--tasks=$tasks")
    fi
    echo "# load:$(uptime | sed 's/.*load average//')"
    "$b" "${args[@]}" || status=1
  done
done
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark executable of a Release build.
set -euo pipefail
build=${1:-build-release}
status=0
for b in "$build"/bench/*Bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status

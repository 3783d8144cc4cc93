#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts Quo on a copy of the sample task list, so the repository's file stays
# as it is. Without a display (or before the editor is built) it lists the
# sample with quo-cli instead.
set -euo pipefail
build=${1:-build}
mkdir -p "$build/sample"
cp samples/todo.txt "$build/sample/todo.txt"
if [ -x "$build/src/app/quo" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$build/src/app/quo" "$build/sample/todo.txt"
fi
if [ -x "$build/src/app/quo" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): showing the sample with quo-cli instead."
fi
exec "$build/src/cli/quo-cli" --file "$build/sample/todo.txt" ls

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the editor on a small task list under a private X server and session
# bus and reads its window through AT-SPI, as a screen reader does: the task
# table must be named, each row must say its state, and the buttons inside the
# fields must be named. Exit 77 (skipped) when the tools are missing.
set -euo pipefail

quo=${1:?usage: atspi-check.sh PATH-TO-QUO}
here=$(cd "$(dirname "$0")" && pwd)

if [ "${QUO_ATSPI_INSIDE:-}" != 1 ]; then
  for tool in Xvfb dbus-run-session /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
  [ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
  QUO_ATSPI_INSIDE=1 exec dbus-run-session -- "$0" "$quo"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=($!)
read -r display <"$work/displayfd"
export DISPLAY=":$display"

today=$(date +%F)
printf 'Call mom +family\nx 2020-01-01 Done thing\nPay bills due:2000-01-01\nPay rent due:%s\n' "$today" >"$work/todo.txt"
mkdir -p "$work/config" "$work/data"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  QT_QPA_PLATFORM=xcb "$quo" "$work/todo.txt" -openDefaultTodoFileOnStartup NO >"$work/quo.log" 2>&1 &
pids+=($!)

if ! /usr/bin/python3 "$here/atspi-check.py" "$today"; then
  echo "--- editor output:"; cat "$work/quo.log"
  exit 1
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Collects the texts of every source file again (lupdate) into a copy of each
# translation and fails when lupdate warns (a text it cannot file under a
# context) or when any text has no finished translation.
set -euo pipefail
lupdate=${1:?usage: check-translations.sh LUPDATE SOURCE_DIR TS_FILE...}
sources=${2:?}
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$@"; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  "$lupdate" -locations none -no-obsolete -recursive "$sources" -ts "$copy" >"$work/log" 2>&1
  if grep -v -e '^Scanning' -e '^Updating' -e '^    Found' -e '^    Removed' -e '^    Kept' "$work/log" | grep -q .; then
    echo "lupdate cannot file some texts:"; grep -v -e '^Scanning' -e '^Updating' -e '^    ' "$work/log"
    status=1
  fi
  if grep -q 'type="unfinished"' "$copy"; then
    echo "$(basename "$ts"): texts without a translation:"
    grep -B2 'type="unfinished"' "$copy" | grep '<source>' | sed 's/^ */  /'
    status=1
  fi
done
[ $status -eq 0 ] && echo "every text is translated in: $*"
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build tree into a temporary folder, as `make package`
# does, and checks it: its name and version, run-time dependencies only, the copyright file and
# changelog inside, and no lintian error.
#   deb-test.sh BUILD_DIR VERSION
set -uo pipefail

build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
debs=("$tmp"/quo_"$version"-*_*.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || { ls "$tmp"; echo "FAIL: no single quo_${version}-*.deb"; exit 1; }
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == quo ]] || fail "the package is not called quo"
[[ $(dpkg-deb -f "$deb" Version) == "$version"-* ]] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libicu qt6-qpa-plugins libqt6sql6-sqlite; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ $depends != *-dev* ]] || fail "Depends names a development package: $depends"

dpkg-deb -c "$deb" >"$tmp/contents"
for f in ./usr/share/doc/quo/copyright ./usr/share/doc/quo/changelog.Debian.gz ./usr/bin/quo ./usr/bin/quo-cli; do
    grep -q " $f\$" "$tmp/contents" || fail "the package lacks $f"
done

lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1
status=$?
grep -v 'running with root privileges' "$tmp/lintian.log"
((status == 0)) || fail "lintian reports errors"

if ((failures)); then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "package checks passed"

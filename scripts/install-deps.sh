#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages Quo needs to build, test and run, skipping
# those already present. Safe to run again; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the statistics window's charts (Qt Charts' CMake files need Qt OpenGL's, which
  # qt6-charts-dev does not pull in)
  qt6-charts-dev libqt6opengl6-dev
  libicu-dev
  # the history of versions: Qt SQL (in qt6-base-dev) and its SQLite driver
  libqt6sql6-sqlite
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth xdotool openbox fonts-dejavu-core
  util-linux
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  dbus dbus-daemon at-spi2-core python3 python3-pyatspi
  # the quo-cli/todo.sh interoperability test
  todotxt-cli
  # the kill-at-each-system-call test of in-place saves
  strace
  # the packaging test and `make package`: install checks, man pages, completions, the .deb
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  man-db groff-base file gzip bash-completion zsh fish
  dpkg-dev fakeroot lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the PNG sizes of the application icon from its SVG (needs rsvg-convert, from
# librsvg2-bin). The PNGs are committed, so a build needs neither this script nor librsvg.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 32 48 64 128 256 512; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" org.quo_editor.Quo.svg -o "${size}x${size}/org.quo_editor.Quo.png"
done

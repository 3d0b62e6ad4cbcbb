#!/usr/bin/env bash
# Renders the logo's drawing (assets/logo.svg) at twice and three times the
# size of assets/logo.jpg, for screens at 200 % and 300 %: assets/logo-256.png
# and assets/logo-384.png, on the white the window shows it on. Run by hand when
# the drawing changes and commit the result: the build embeds the PNGs as they
# are, so that it needs no SVG renderer (a test checks that they are current).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 256 384; do
  rsvg-convert --width "$size" --height "$size" --background-color white \
    --output "assets/logo-$size.png" assets/logo.svg
done

#!/usr/bin/env bash
# Makes the Windows icon's images that the artwork has no drawing of its own
# for (assets/icon-<size>.png) from assets/icon128.png; 32 and 48 are the
# drawn icon32.png and icon48.png. Run by hand when the artwork changes and
# commit the result: the build reads the PNGs as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
g++ -std=c++20 -O2 -o "$tool/icon-images" scripts/icon-images/IconImages.cpp -lm
"$tool/icon-images" assets/icon128.png assets/icon- 16 20 24 40 64 256

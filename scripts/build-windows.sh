#!/usr/bin/env bash
# Cross-builds the Windows launcher and its tests: installs what is missing,
# configures build-windows/ (or the folder given) with the mingw-w64 toolchain
# and builds. The launcher lands in build-windows/Ostrel.exe.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-windows}
scripts/install-deps.sh --windows
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake > /dev/null
cmake --build "$build" -j"$(nproc)"
echo "Built $build/Ostrel.exe"

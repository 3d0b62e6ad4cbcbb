#!/usr/bin/env bash
# Cross-builds the Windows launcher, its installer and its tests: installs what
# is missing, configures build-windows/ (or the folder given) with the mingw-w64
# toolchain and builds everything, or only the targets given after the folder.
# The launcher lands in build-windows/Ostrel.exe, the installer beside it.
#   scripts/build-windows.sh [BUILD-DIR [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-windows}
build_options=(-j"$(nproc)")
[[ $# -gt 1 ]] && build_options+=(--target "${@:2}")
scripts/install-deps.sh --windows
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake > /dev/null
cmake --build "$build" "${build_options[@]}"
echo "Built $build/Ostrel.exe"

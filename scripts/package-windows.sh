#!/usr/bin/env bash
# Builds the Windows installer, OstrelSetup-<version>.exe: installs what is
# missing, cross-builds Ostrel.exe in build-windows/ (or the folder given) with
# scripts/build-windows.sh, makes the installer there with makensis and prints
# its path. The version is the project's, as in the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-windows}
scripts/build-windows.sh "$build" ostrel_installer
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
installer=$build/OstrelSetup-$version.exe
[[ -f "$installer" ]] || {
  echo "package-windows: $installer was not made" >&2
  exit 1
}
echo "$installer"

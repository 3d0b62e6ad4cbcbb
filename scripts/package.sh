#!/usr/bin/env bash
# Builds the Debian packages: a Release build with the default drop folder in
# build-package/ (or the folder given), then cpack. Prints the paths of the .deb
# files, one a line, on standard output; everything else goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-package}"
scripts/install-deps.sh >&2
command -v dpkg-shlibdeps > /dev/null ||
  { echo "package.sh: dpkg-shlibdeps is missing (Debian package dpkg-dev)" >&2; exit 1; }

# The drop folder is set explicitly: a cache left from another configuration
# must not carry a test folder into the packages. Debian's hardening flags
# (fortify, stack protector, relro, now) as its own packages get them.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DOSTREL_DROP_FOLDER=/opt/Ostrel/Vorla/temp/dragged/ \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$build" -j"$(nproc)" >&2

# Only the packages of this run are printed, never stale ones.
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >&2)
find "$(realpath "$build")" -maxdepth 1 -name '*.deb' | sort

#!/usr/bin/env bash
# The long soak: the launcher through many outages of its local web application
# (200 unless the first argument says otherwise), with figures for every cycle
# and the growth of the launcher's own memory from cycles 11-20 to the last 10
# (bounded to 10 %). ./test runs the same test with 20 cycles; this one is for a
# release or a change to the recovery.
#
#   tests/soak/soak.sh [cycles]     OSTREL_SOAK_SEED=n varies the up and down times
set -euo pipefail
cd "$(dirname "$0")/../.."

cycles="${1:-200}"
build="${OSTREL_BUILD_DIR:-build-test}"

scripts/install-deps.sh --test
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTREL_DROP_FOLDER="$PWD/$build/test-drop/" > /dev/null
fi
cmake --build "$build" -j"$(nproc)" --target ostrel ostrel-localapp ostrel_e2e_tests
OSTREL_SOAK_CYCLES="$cycles" "$build/ostrel_e2e_tests" --gtest_filter='SoakTest.*'

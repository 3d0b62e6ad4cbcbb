#!/usr/bin/env bash
# Runs one Windows program under Wine for the tests (ctest's emulator):
#   run-under-wine.sh [--prefix DIR] [--timeout SECONDS] PROGRAM.exe [ARGS...]
# The prefix (default: wine-prefix/ in the working folder) is made on first use.
# Runs are serialised on the prefix, so each one starts with no Wine process left
# from the one before; a run that outlives its time is killed with every Wine
# process of the prefix, so a hung program never blocks the caller for long.
# Ends with the program's exit code modulo 256 (124 on a timeout).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prefix="$PWD/wine-prefix"
limit=240
while [[ $# -gt 0 ]]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[[ $# -ge 1 ]] || { echo "usage: $0 [--prefix DIR] [--timeout S] PROGRAM [ARGS...]" >&2; exit 2; }

# Windows need an X display; a run without one gets a private virtual display.
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --prefix "$prefix" --timeout "$limit" -- "$@"
fi

# The launcher under test talks to 127.0.0.1:1200: in a network namespace of
# this run's own (root, or where user namespaces are allowed), another test run
# on the machine cannot take that port or answer on it.
if [[ -z "${OSTREL_PRIVATE_NETWORK:-}" ]]; then
  namespace=(unshare --net)
  [[ $(id -u) -ne 0 ]] && namespace+=(--map-current-user)
  if "${namespace[@]}" true 2>/dev/null; then
    export OSTREL_PRIVATE_NETWORK=1
    exec "${namespace[@]}" bash -c 'ip link set lo up && exec "$@"' bash \
      "$0" --prefix "$prefix" --timeout "$limit" -- "$@"
  fi
fi

# Wine keeps the user's language in its prefix once a run has set it: a run in
# another language gets a prefix of its own, so that the English runs after it
# stay English.
if [[ -n "${OSTREL_WINE_PREFIX_LANGUAGE:-}" ]]; then
  prefix="$prefix-$OSTREL_WINE_PREFIX_LANGUAGE"
fi
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No .NET, no HTML engine, and nothing written into the host's menus or desktop
# when a program makes a shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

exec 9> "$prefix.lock"
if ! flock -w "$limit" 9; then
  echo "run-under-wine: the prefix $prefix stayed busy for ${limit} s" >&2
  exit 124
fi
"$here/make-prefix.sh" "$prefix"

status=0
timeout --kill-after=10 "$limit" wine "$@" || status=$?
if [[ $status -eq 124 || $status -eq 137 ]]; then
  echo "run-under-wine: $1 ran longer than ${limit} s; killing the prefix's processes" >&2
  wineserver -k || true
  exit 124
fi
# Whatever the program left running (a launcher under test) must not outlive it.
if ! timeout 30 wineserver -w; then
  echo "run-under-wine: Wine processes were left running after $1; killing them" >&2
  wineserver -k || true
fi
exit "$status"

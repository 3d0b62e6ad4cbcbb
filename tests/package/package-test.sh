#!/usr/bin/env bash
# The Debian packages as a user gets them: built by scripts/package.sh, installed
# with apt-get, the menu entry checked, the installed launcher started once on a
# private X server under a window manager and closed through it; then removed
# while a user's file is in the drop folder, which keeps it, and purged once the
# folder is empty, leaving nothing behind.
#
# Usage: package-test.sh SOURCE_DIR PACKAGE_BUILD_DIR
# Exits 77 (skipped, with the reason) where it cannot or must not run: it needs
# root, and it installs and purges packages of the whole machine.
set -euo pipefail

source_dir=$(realpath "$1")
build_dir=$(realpath -m "$2")
drop=/opt/Ostrel/Vorla/temp/dragged
bound=60 # seconds any single wait may take

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "--- $*"; }
known_to_dpkg() {
  dpkg-query -W -f='${db:Status-Status}' "$1" 2> /dev/null | grep -qv '^not-installed$'
}

# ---- may this machine run it? ----
[[ $(id -u) -eq 0 ]] || skip "installing packages needs root (CI runs ./test as root)"
for tool in apt-get dpkg dpkg-shlibdeps desktop-file-validate Xvfb icewm wmctrl runuser; do
  command -v "$tool" > /dev/null ||
    skip "$tool is missing (scripts/install-deps.sh --test installs what the test needs)"
done
for package in ostrel ostrel-localapp; do
  ! known_to_dpkg "$package" || skip "package $package is on this machine already; the test would remove it"
done
[[ ! -e /opt/Ostrel ]] || skip "/opt/Ostrel exists already; the test must own everything under it"

# ---- cleanup, whatever happens ----
work=$(mktemp -d /tmp/ostrel-package-test.XXXXXX)
pids=()
user_file=""
cleanup() {
  local status=$?
  set +e
  for pid in "${pids[@]}"; do
    { kill -KILL -- "-$pid" && wait "$pid"; } 2> /dev/null
  done
  # Neither package was known to dpkg before the test.
  for package in ostrel ostrel-localapp; do
    known_to_dpkg "$package" && dpkg --purge "$package" > /dev/null 2>&1
  done
  [[ -n "$user_file" ]] && rm -f "$user_file"
  # Only what the test made: /opt/Ostrel did not exist before it started.
  for dir in "$drop" /opt/Ostrel/Vorla/temp /opt/Ostrel/Vorla /opt/Ostrel; do
    [[ -d "$dir" ]] && rmdir "$dir" 2> /dev/null
  done
  if [[ $status -ne 0 && $status -ne 77 ]]; then
    for log in "$work"/*.log; do
      [[ -s "$log" ]] && { echo "=== $log"; tail -n 40 "$log"; }
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts a program in a process group of its own, so that it and every helper
# it starts can be killed together.
start() {
  local log=$1
  shift
  setsid "$@" > "$work/$log" 2>&1 &
  pids+=($!)
}

wait_until() {
  local what=$1
  shift
  for _ in $(seq $((bound * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what: not within ${bound}s"
}

apt() {
  local log=$1
  shift
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" > "$work/$log" 2>&1 ||
    fail "apt-get $* failed: $(tail -n 20 "$work/$log")"
}

# ---- build ----
step "building the packages in $build_dir"
mapfile -t debs < <("$source_dir/scripts/package.sh" "$build_dir" 2> "$work/package.log")
launcher_deb="" localapp_deb=""
for deb in "${debs[@]}"; do
  case "$(dpkg-deb -f "$deb" Package)" in
    ostrel) launcher_deb=$deb ;;
    ostrel-localapp) localapp_deb=$deb ;;
  esac
done
[[ -n "$launcher_deb" && -n "$localapp_deb" ]] || fail "package.sh made: ${debs[*]:-nothing}"
depends=$(dpkg-deb -f "$launcher_deb" Depends)
for library in libgtk-3-0 libwebkit2gtk-4.1-0; do
  [[ "$depends" == *"$library"* ]] || fail "ostrel does not depend on $library: $depends"
done

# What the packages hold, and which of those paths were there before.
mapfile -t packaged < <(dpkg-deb --fsys-tarfile "$launcher_deb" | tar -t
  dpkg-deb --fsys-tarfile "$localapp_deb" | tar -t)
declare -A existed
for entry in "${packaged[@]}"; do
  path="/${entry#./}"
  path="${path%/}"
  [[ -z "$path" || -n "${existed[$path]+set}" ]] && continue
  if [[ -e "$path" ]]; then existed[$path]=yes; else existed[$path]=no; fi
done

# ---- install ----
step "installing $launcher_deb $localapp_deb"
apt apt-install.log install --no-install-recommends "$launcher_deb" "$localapp_deb"

step "checking the installed files"
entry=/usr/share/applications/ostrel.desktop
desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
entry_value() { sed -n "s/^$1=//p" "$entry"; }
[[ "$(entry_value Name)" == Ostrel ]] || fail "menu name: $(entry_value Name)"
[[ "$(entry_value Icon)" == ostrel ]] || fail "icon name: $(entry_value Icon)"
[[ "$(command -v "$(entry_value Exec)")" == /usr/bin/ostrel ]] ||
  fail "Exec=$(entry_value Exec) does not start /usr/bin/ostrel"
[[ -x /usr/bin/ostrel-localapp ]] || fail "/usr/bin/ostrel-localapp is missing"
# The menu entry's name stays the program's; its comment comes in German too,
# and the launcher's texts in the German catalog that gettext finds.
[[ "$(entry_value 'Comment\[de\]')" == "Die Ostrel-Anwendung in einem eigenen Fenster öffnen" ]] ||
  fail "German menu comment: $(entry_value 'Comment\[de\]')"
grep -q '^Name\[' "$entry" && fail "the menu name is translated: $(grep '^Name\[' "$entry")"
catalog=/usr/share/locale/de/LC_MESSAGES/ostrel.mo
[[ -f "$catalog" ]] || fail "$catalog is missing"
[[ "$(TEXTDOMAINDIR=/usr/share/locale LANGUAGE=de LANG=C.UTF-8 gettext ostrel '_Stay on Page')" == \
  "Auf der Seite _bleiben" ]] || fail "$catalog does not translate the launcher's texts"

# Width and height are the two big-endian numbers at bytes 16 to 23 of a PNG.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 16 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/ostrel.png
  [[ -f "$icon" ]] || fail "$icon is missing"
  [[ "$(png_size "$icon")" == "${size}x${size}" ]] || fail "$icon is $(png_size "$icon")"
done
icon=/usr/share/icons/hicolor/scalable/apps/ostrel.svg
grep -q "<svg" "$icon" 2> /dev/null || fail "$icon is missing or no SVG"

step "checking the drop folder"
[[ "$(stat -c '%a %U %G' "$drop")" == "1777 root root" ]] ||
  fail "drop folder: $(stat -c '%a %U %G' "$drop"), not 1777 root root"
user_file="$drop/left by nobody.txt"
# shellcheck disable=SC2016 # $1 is for the inner shell
runuser -u nobody -- sh -c 'echo kept > "$1"' sh "$user_file" ||
  fail "a user cannot put a file into the drop folder"
if runuser -u daemon -- rm -f "$user_file" 2> /dev/null || [[ ! -e "$user_file" ]]; then
  fail "a user could remove another user's file from the drop folder"
fi

step "starting the installed stand-in local web application"
mkdir -m 0700 "$work/docs"
start localapp.log /usr/bin/ostrel-localapp --port 0 --print-port --docs-dir "$work/docs"
localapp_pid=${pids[-1]}
wait_until "the stand-in reports its port" grep -q '^listening on [0-9]' "$work/localapp.log"
port=$(sed -n 's/^listening on \([0-9]*\).*/\1/p' "$work/localapp.log")
exec 3<> "/dev/tcp/127.0.0.1/$port"
printf 'GET /?nopopup HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
read -r -t "$bound" status_line <&3 || true
exec 3<&-
[[ "$status_line" == "HTTP/1."?" 200 "* ]] || fail "the stand-in answered: ${status_line:-nothing}"
kill -TERM "$localapp_pid"
wait "$localapp_pid" || fail "the stand-in ended with $? on SIGTERM"

step "starting the installed launcher under a window manager"
session="$work/session"
mkdir -p "$session"/{home,config,data,cache}
mkdir -m 0700 "$session/runtime"
start xvfb.log Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3> "$work/display"
wait_until "Xvfb reports its display" grep -q '^[0-9]' "$work/display"
display=":$(head -n 1 "$work/display")"
desktop=(env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$session/home" LANG=C.UTF-8
  XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config"
  XDG_DATA_HOME="$session/data" XDG_CACHE_HOME="$session/cache")
start icewm.log "${desktop[@]}" icewm
wm_ready() { "${desktop[@]}" wmctrl -m > /dev/null 2>&1; }
wait_until "icewm manages the display" wm_ready
start launcher.log "${desktop[@]}" /usr/bin/ostrel
launcher_pid=${pids[-1]}

launcher_window() {
  "${desktop[@]}" wmctrl -lx 2> /dev/null | awk '$NF == "Ostrel" {print $1, $3}'
}
has_launcher_window() { [[ -n "$(launcher_window)" ]]; }
wait_until "a window \"Ostrel\" appears" has_launcher_window
read -r window wm_class <<< "$(launcher_window | head -n 1)"
# The taskbar groups the window under the menu entry by this class.
[[ "${wm_class#*.}" == "$(entry_value StartupWMClass)" ]] ||
  fail "WM_CLASS $wm_class does not match StartupWMClass=$(entry_value StartupWMClass)"
# The window comes first; the browser engine, a module of the package, follows.
engine_loaded() { grep -q ' /usr/lib/ostrel/libostrel-webkitgtk\.so$' "/proc/$launcher_pid/maps"; }
wait_until "the launcher loads its browser engine from /usr/lib/ostrel" engine_loaded

step "closing the launcher through the window manager"
"${desktop[@]}" wmctrl -i -c "$window"
for _ in $(seq $((bound * 10))); do
  kill -0 "$launcher_pid" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$launcher_pid" 2> /dev/null && fail "the launcher still runs ${bound}s after its window was closed"
launcher_status=0
wait "$launcher_pid" || launcher_status=$?
[[ $launcher_status -eq 0 ]] || fail "the launcher ended with $launcher_status"

# ---- remove ----
step "removing the packages while a user's file is in the drop folder"
apt apt-remove.log remove ostrel ostrel-localapp
for package in ostrel ostrel-localapp; do
  # Removed, with at most its maintainer scripts kept for a purge.
  state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2> /dev/null || true)
  [[ "$state" == config-files || "$state" == not-installed || -z "$state" ]] ||
    fail "$package is $state after its removal"
done
for path in "${!existed[@]}"; do
  if [[ ${existed[$path]} == no && -e "$path" ]]; then fail "$path is left after the removal"; fi
  if [[ ${existed[$path]} == yes && ! -e "$path" ]]; then fail "the removal took $path"; fi
done
[[ "$(cat "$user_file" 2> /dev/null)" == kept ]] || fail "the removal lost a user's file in the drop folder"

step "installing again over the kept folder, then purging once it is empty"
apt apt-reinstall.log install --no-install-recommends "$launcher_deb"
[[ "$(stat -c '%a' "$drop")" == 1777 && -f "$user_file" ]] ||
  fail "installing over the kept folder changed it: $(ls -la "$drop")"
rm -f "$user_file"
apt apt-purge.log purge ostrel
for package in ostrel ostrel-localapp; do
  ! known_to_dpkg "$package" || fail "dpkg still knows $package after the purge"
done
[[ ! -e /opt/Ostrel ]] || fail "the purge left $(find /opt/Ostrel | tr '\n' ' ')"
[[ -d /opt ]] || fail "the purge removed /opt"

echo "PASS: packages built, installed, started, closed, removed and purged"

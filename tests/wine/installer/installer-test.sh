#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own that starts without
# the drop folder:
#   0. Setup declares itself DPI aware, per monitor, and its icon holds every
#      size Ostrel.exe's does; the older Setup is signed;
#   1. a silent installation puts the program (and the uninstaller, with the
#      same icon as Setup), the Start menu shortcut, the
#      uninstall entry (64-bit registry), the browser emulation value of
#      Ostrel.exe (both registry views, keeping one that was there) and the drop
#      folder in place, and logs the command that sets the drop folder's rights
#      and its exit code, indented under the lines for people;
#   2. the installed launcher passes the single-copy and drop tests of
#      ostrel_wine_e2e_tests (start address from port 1200, -1 for a second copy),
#      and while it runs, a silent Setup or uninstall fails and leaves it;
#      then a silent Setup refuses to replace a newer version unless
#      /ALLOWDOWNGRADE is given;
#   3. Uninstall.exe, started as the entry's QuietUninstallString says,
#      has removed everything when it ends, the then empty drop folder and its
#      parents too, and the emulation value it wrote but not the one it found;
#   4. an older version installed with /DESKTOP makes the desktop shortcut, and
#      its programs are signed; a file in the drop folder survives the upgrade
#      to this version, which keeps the shortcut, and the uninstall, which
#      leaves nothing else;
#   5. icacls gets its arguments as the installer means them, and when it fails
#      the installation fails (exit code 2) with icacls's message in its log.
# Wine's own icacls changes nothing and says nothing, so the rights themselves
# cannot be seen here: step 5 puts a stand-in in its place (FakeIcacls.cpp).
#
# Usage: installer-test.sh SETUP.exe PROGRAM.exe VERSION OLDER-SETUP.exe TEST-ROOT.pem
#                          E2E-TESTS.exe FAKE-ICACLS.exe WORK-DIR
# (PROGRAM.exe: the copy SETUP.exe carries; OLDER-SETUP.exe: an installer of an
# older version, signed by a certificate of TEST-ROOT.pem; WORK-DIR is made
# afresh and removed.)
set -euo pipefail

[[ $# -eq 8 ]] || {
  echo "usage: $0 SETUP.exe PROGRAM.exe VERSION OLDER-SETUP.exe TEST-ROOT.pem E2E-TESTS.exe" \
    "FAKE-ICACLS.exe WORK-DIR" >&2
  exit 2
}
# Wine's windows need an X display.
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
# The installed launcher talks to 127.0.0.1:1200: in a network namespace of the
# test's own where the system allows one, as tests/wine/run-under-wine.sh does.
if [[ -z "${OSTREL_PRIVATE_NETWORK:-}" ]]; then
  namespace=(unshare --net)
  [[ $(id -u) -ne 0 ]] && namespace+=(--map-current-user)
  if "${namespace[@]}" true 2> /dev/null; then
    export OSTREL_PRIVATE_NETWORK=1
    exec "${namespace[@]}" bash -c 'ip link set lo up && exec "$@"' bash "$0" "$@"
  fi
fi

here=$(cd "$(dirname "$0")" && pwd)
wine_dir=$(dirname "$here")
setup=$1 program=$2 version=$3 older_setup=$4 test_root=$5 e2e_tests=$6 fake_icacls=$7 work=$8

prefix=$work/prefix
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  [[ -d "$prefix" ]] && { timeout 30 wineserver -k 2> /dev/null || true; }
  rm -rf "$work"
}
# Also what a run that was killed left behind.
cleanup
trap cleanup EXIT
trap 'exit 143' TERM INT
mkdir -p "$work/home"
# Wine links the user's Desktop and Documents to folders of HOME: a home of the
# test's own keeps whatever goes there out of the real one.
export HOME=$work/home

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
check() {
  local what=$1
  shift
  "$@" || fail "$what"
}
step() { echo "== $1 (at ${SECONDS} s)"; }
# One Wine server and its services stay up for the whole test (wineserver -p60,
# until a minute after its last program): starting them for every program
# would cost some 5 s each time.
run() { timeout --kill-after=10 180 wine "$@"; }

drive=$prefix/drive_c
folder="$drive/Program Files/Ostrel"
drop="$folder/Vorla/temp/dragged"
menu_link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Ostrel.lnk"
desktop_link="$drive/users/Public/Desktop/Ostrel.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel'
emulation_key='HKLM\SOFTWARE\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION'
log="$folder/install.log"
icacls_command='Running: "C:\windows\system32\icacls.exe" "C:\Program Files\Ostrel\Vorla\temp\dragged" /grant:r *S-1-5-32-545:(RX,WD) *S-1-3-0:(OI)(IO)(M)'

show_log() {
  [[ -f "$log" ]] && sed 's/^/  install.log: /' "$log" >&2
  return 0
}

# install SETUP.exe [OPTION...]
install() {
  local status=0
  run "$1" /S "${@:2}" || status=$?
  if [[ $status -ne 0 ]]; then
    fail "the installation $* ended with $status"
    show_log
    return 1
  fi
}

# The uninstall entry's values, one "name type value" a line; empty when the key is missing.
entry() { run reg query "$key" /reg:64 2> /dev/null | tr -d '\r' | sed -n 's/^    //p' || true; }

# The browser emulation value of Ostrel.exe in registry view VIEW (64 or 32),
# as "REG_DWORD 0x2af9"; empty when there is none.
emulation() {
  run reg query "$emulation_key" /v Ostrel.exe "/reg:$1" 2> /dev/null | tr -d '\r' |
    sed -n 's/^ *Ostrel\.exe *//p' | tr -s ' ' || true
}
expect_emulation() {
  local view=$1 expected=$2 what=$3 value
  value=$(emulation "$view")
  [[ $value == "$expected" ]] || fail "$what: the $view-bit emulation value is '$value'"
}

# Runs the entry's QuietUninstallString as a deployment tool would, as one
# command line, and waits for it.
uninstall() {
  local command status=0
  command=$(entry | sed -n 's/^QuietUninstallString *REG_SZ *//p')
  [[ $command == '"'*'" /S' ]] || {
    fail "QuietUninstallString is '$command'"
    return 1
  }
  printf '@%s\r\n@exit /b %%errorlevel%%\r\n' "$command" > "$work/uninstall.bat"
  run cmd /c "Z:${work//\//\\}\\uninstall.bat" || status=$?
  [[ $status -eq 0 ]] || fail "the uninstaller ended with $status"
  # It has ended: all is removed but, under Wine, Uninstall.exe. Windows lets a
  # running program's file be moved out of the folder, Wine does not, so it is
  # left to be deleted at the next restart: restart Wine.
  local file
  for file in Ostrel.exe install.log Uninstall.bin; do
    check "$file is still there when the uninstaller has ended" test ! -e "$folder/$file"
  done
  if [[ -e "$folder/Uninstall.exe" ]]; then
    run wineboot -r > /dev/null 2>&1 || true
    check "the restart left Uninstall.exe" test ! -e "$folder/Uninstall.exe"
  fi
}

# Log lines for people: those install.log does not indent.
log_lines_for_people() { grep -v '^    ' "$log" | tr -d '\r' || true; }
# Commands and their output stay out of the details list.
expect_no_commands_for_people() {
  local leaked
  leaked=$(log_lines_for_people | grep -E 'icacls|S-1-|^Running|^Exit code|Access is denied' || true)
  [[ -z $leaked ]] || fail "lines for people show commands or their output:
$leaked"
}

# verify_signature FILE: signed by the test root's certificate.
verify_signature() {
  osslsigncode verify -CAfile "$test_root" -in "$1" > "$work/verify.log" 2>&1 ||
    fail "$(basename "$1") is not signed by the test certificate: $(tail -3 "$work/verify.log")"
}

# Only what a user dropped is left of the installation.
expect_only_drop_folder_with() {
  local expected listed
  expected=$(printf '%s\n' "" /Vorla /Vorla/temp /Vorla/temp/dragged "${@/#//Vorla/temp/dragged/}" |
    sort)
  listed=$(find "$folder" 2>&1 | sed "s|^$folder||" | sort || true)
  [[ $listed == "$expected" ]] || fail "after the uninstall the folder holds:
$listed"
}

step "a prefix of the test's own"
"$wine_dir/make-prefix.sh" --no-drop-folder "$prefix"
wineserver -p60
[[ ! -e "$folder" ]] || {
  echo "the fresh prefix already has $folder" >&2
  exit 1
}

step "0. Setup's manifest and signature"
check "Setup is not DPI aware" grep -qaF '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' "$setup"
check "Setup is not DPI aware per monitor" grep -qaF '>PerMonitorV2,System</dpiAwareness>' "$setup"
# Every size the shell may ask for (small icons to 256 px at any scale), as Ostrel.exe's.
icon_sides="16 20 24 32 40 48 64 256"
sides=$(python3 "$here/icon-sizes.py" "$setup") || true
check "Setup's icon holds '$sides', not '$icon_sides'" test "$sides" = "$icon_sides"
verify_signature "$older_setup"

step "1. silent installation"
# A value of someone else's in the 32-bit view, which Setup keeps.
run reg add "$emulation_key" /v Ostrel.exe /t REG_DWORD /d 11000 /reg:32 /f > /dev/null
if install "$setup"; then
  check "Ostrel.exe is not the build's copy" cmp -s "$folder/Ostrel.exe" "$program"
  check "no Uninstall.exe" test -f "$folder/Uninstall.exe"
  check "no Uninstall.bin" test -f "$folder/Uninstall.bin"
  for uninstaller in Uninstall.exe Uninstall.bin; do
    sides=$(python3 "$here/icon-sizes.py" "$folder/$uninstaller") || true
    check "$uninstaller's icon holds '$sides', not '$icon_sides'" test "$sides" = "$icon_sides"
  done
  check "no drop folder" test -d "$drop"
  check "no Start menu shortcut" test -f "$menu_link"
  check "the Start menu shortcut does not point to the program" \
    grep -qaF 'C:\Program Files\Ostrel\Ostrel.exe' "$menu_link"
  check "a desktop shortcut that was not asked for" test ! -e "$desktop_link"
  check "the log lacks the drop folder's rights" grep -qF "$icacls_command" "$log"
  check "the log lacks their exit code" grep -qx $'    Exit code: 0\r' "$log"
  check "the log does not end with Done" grep -qx $'Done\r' "$log"
  check "the log lacks the rights as they are now" grep -qx $'    Rights of the drop folder now:\r' "$log"
  expect_no_commands_for_people
  expect_emulation 64 "REG_DWORD 0x2af9" "after the installation"
  expect_emulation 32 "REG_DWORD 0x2af8" "after the installation"

  values=$(entry)
  exe_kib=$(($(stat -c %s "$program") / 1024))
  while IFS='|' read -r name type value; do
    line=$(grep -E "^$name +$type +" <<< "$values" | sed -E 's/^[^ ]+ +[^ ]+ +//') || true
    check "$name is '$line', not '$value'" test "$line" = "$value"
  done << EOF
DisplayName|REG_SZ|Ostrel
DisplayVersion|REG_SZ|$version
Publisher|REG_SZ|Ostrel
DisplayIcon|REG_SZ|C:\\Program Files\\Ostrel\\Ostrel.exe,0
InstallLocation|REG_SZ|C:\\Program Files\\Ostrel
UninstallString|REG_SZ|"C:\\Program Files\\Ostrel\\Uninstall.exe"
QuietUninstallString|REG_SZ|"C:\\Program Files\\Ostrel\\Uninstall.exe" /S
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
BrowserEmulation64|REG_DWORD|0x1
BrowserEmulation32|REG_DWORD|0x0
EOF
  size=$(sed -n 's/^EstimatedSize *REG_DWORD *//p' <<< "$values")
  check "EstimatedSize is '$size', the program alone has $exe_kib KiB" \
    test -n "$size" -a "$((size))" -ge "$exe_kib" -a "$((size))" -lt $((exe_kib + 1024))
  if run reg query "$key" /reg:32 > /dev/null 2>&1; then
    fail "the entry is in the 32-bit registry"
  fi
fi

step "2. the installed launcher"
OSTREL_LAUNCHER_UNDER_TEST='C:\Program Files\Ostrel\Ostrel.exe' \
  OSTREL_INSTALLER_UNDER_TEST="Z:${setup//\//\\}" run "$e2e_tests" --gtest_color=no \
  --gtest_brief=1 --gtest_filter='GuardTest.*:*/DropTest.*:RunningLauncherTest.*' ||
  fail "the installed launcher failed its tests"

step "2b. a newer version installed"
IFS=. read -r major minor patch <<< "$version"
# Numbers, not text, compare: a minor version above the installed one's is newer.
for newer in "$major.$minor.$((patch + 1))" "$major.$((minor + 1)).0"; do
  run reg add "$key" /v DisplayVersion /d "$newer" /reg:64 /f > /dev/null
  status=0
  run "$setup" /S || status=$?
  # 1638, of which a Unix exit status keeps the low byte.
  check "Setup over $newer ended with $status" test "$status" -eq $((1638 & 255))
  check "Setup over $newer changed the entry's version" \
    grep -qE "^DisplayVersion +REG_SZ +${newer//./\\.}\$" <<< "$(entry)"
done
if install "$setup" /ALLOWDOWNGRADE; then
  check "/ALLOWDOWNGRADE did not install $version" \
    grep -qE "^DisplayVersion +REG_SZ +${version//./\\.}\$" <<< "$(entry)"
fi

step "3. uninstall"
uninstall
check "the uninstall left $folder" test ! -e "$folder"
check "the uninstall left the Start menu shortcut" test ! -e "$menu_link"
check "the uninstall left the entry" test -z "$(entry)"
expect_emulation 64 "" "after the uninstall"
expect_emulation 32 "REG_DWORD 0x2af8" "after the uninstall"

step "4. /DESKTOP, a dropped file across an upgrade and the uninstall"
if install "$older_setup" /DESKTOP; then
  check "no desktop shortcut with /DESKTOP" grep -qaF 'C:\Program Files\Ostrel\Ostrel.exe' \
    "$desktop_link"
  check "the older version is not in the entry" grep -qE '^DisplayVersion +REG_SZ +0\.0\.0$' \
    <<< "$(entry)"
  verify_signature "$folder/Ostrel.exe"
  verify_signature "$folder/Uninstall.exe"
  verify_signature "$folder/Uninstall.bin"
  printf 'dropped by a user\r\n' > "$drop/Kept file.txt"
  if install "$setup"; then
    check "the upgrade lost the dropped file" \
      cmp -s "$drop/Kept file.txt" <(printf 'dropped by a user\r\n')
    check "the upgrade lost the desktop shortcut" test -f "$desktop_link"
    check "the upgrade did not change the entry's version" \
      grep -qE "^DisplayVersion +REG_SZ +${version//./\\.}\$" <<< "$(entry)"
  fi
  uninstall
  check "the uninstall lost the dropped file" \
    cmp -s "$drop/Kept file.txt" <(printf 'dropped by a user\r\n')
  expect_only_drop_folder_with "Kept file.txt"
  check "the uninstall left the desktop shortcut" test ! -e "$desktop_link"
  # Written by the older Setup, still Setup's after the upgrade.
  expect_emulation 64 "" "after the upgrade's uninstall"
  check "the uninstall left the Start menu shortcut" test ! -e "$menu_link"
  check "the uninstall left the entry" test -z "$(entry)"
fi

step "5. icacls's arguments, and a failing icacls"
cp "$fake_icacls" "$drive/windows/system32/icacls.exe"
calls=$work/icacls-calls
status=0
# Wine runs a program of its own in place of a file of the system folder unless
# told otherwise.
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;icacls.exe=n" OSTREL_FAKE_ICACLS_LOG="Z:${calls//\//\\}" \
  OSTREL_FAKE_ICACLS_EXIT=5 run "$setup" /S || status=$?
check "a failing icacls let the installation end with $status" test "$status" -eq 2
expected_arguments='C:\Program Files\Ostrel\Vorla\temp\dragged
/grant:r
*S-1-5-32-545:(RX,WD)
*S-1-3-0:(OI)(IO)(M)'
check "icacls got other arguments: $(cat "$calls" 2> /dev/null)" \
  test "$(cat "$calls" 2> /dev/null)" = "$expected_arguments"
check "the log lacks icacls's message" grep -qF '    C:\Program Files\Ostrel\Vorla\temp\dragged: Access is denied.' "$log"
check "the log lacks the exit code" grep -qx $'    Exit code: 5\r' "$log"
expect_no_commands_for_people
check "the log does not say what failed" grep -qF 'Failed: Setup could not let every user drop files into' "$log"
if grep -qx $'Done\r' "$log"; then
  fail "the log of the failed installation says Done"
fi
check "the failed installation lost the dropped file" \
  cmp -s "$drop/Kept file.txt" <(printf 'dropped by a user\r\n')

if [[ $failures -ne 0 ]]; then
  show_log
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed in ${SECONDS} s"

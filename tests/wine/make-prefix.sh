#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in, once: a 64-bit prefix that
# never offers to install .NET or an HTML engine, with a virtual desktop (a
# window state that does not depend on a window manager), file attributes as
# Windows reports them and the launcher's drop folder; with --no-drop-folder,
# without it (the installer's tests make it with the installer).
# Usage: make-prefix.sh [--no-drop-folder] PREFIX
set -euo pipefail

drop_folder=yes
if [[ "${1:-}" == --no-drop-folder ]]; then
  drop_folder=no
  shift
fi
prefix=${1:?usage: make-prefix.sh [--no-drop-folder] PREFIX}
# The marker names the prefix's version: a prefix made by an earlier version of
# this script is brought up to date.
ready="$prefix/.ostrel-prefix-ready-2"
[[ -f "$ready" ]] && exit 0

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# Without these overrides, wineboot asks to download Mono and Gecko, and writes
# menu entries and file associations into the host's desktop (winemenubuilder).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$prefix"
wineboot -i > /dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f > /dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f > /dev/null 2>&1
# Wine reports every name with a leading dot as hidden, which Windows never
# does: the attribute a program set is what the tests must see.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f > /dev/null 2>&1
wineserver -w

# The launcher copies into this folder but never creates it.
if [[ $drop_folder == yes ]]; then
  mkdir -p "$prefix/drive_c/Program Files/Ostrel/Vorla/temp/dragged"
fi
touch "$ready"

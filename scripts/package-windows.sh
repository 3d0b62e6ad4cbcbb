#!/usr/bin/env bash
# Builds the Windows installer, OstrelSetup-<version>.exe: installs what is
# missing, cross-builds Ostrel.exe in build-windows/ (or the folder given) with
# scripts/build-windows.sh, makes the installer there with makensis and prints
# its path. The version is the project's, as in the Debian package.
#   scripts/package-windows.sh [OPTION...] [BUILD-DIR]
# Given a certificate, it signs Ostrel.exe, Uninstall.exe and Setup with
# osslsigncode (each option also read from the environment variable named):
#   --cert FILE           OSTREL_SIGN_CERT: the PEM signing certificate with
#                         the intermediate certificates up to a trusted root
#   --key FILE            OSTREL_SIGN_KEY: its PEM private key
#   --pfx FILE            OSTREL_SIGN_PFX: certificate and key in a PKCS#12 file
#   --password-file FILE  OSTREL_SIGN_PASSWORD_FILE: the PKCS#12 file's password
#   --timestamp URL       OSTREL_SIGN_TIMESTAMP: an RFC 3161 timestamp server
# Without a certificate nothing is signed.
set -euo pipefail
cd "$(dirname "$0")/.."

cert=${OSTREL_SIGN_CERT:-} key=${OSTREL_SIGN_KEY:-} pfx=${OSTREL_SIGN_PFX:-}
password_file=${OSTREL_SIGN_PASSWORD_FILE:-} timestamp=${OSTREL_SIGN_TIMESTAMP:-}
while [[ $# -gt 0 && $1 == --* ]]; do
  [[ $# -ge 2 ]] || {
    echo "package-windows: $1 needs a value" >&2
    exit 2
  }
  case $1 in
    --cert) cert=$2 ;;
    --key) key=$2 ;;
    --pfx) pfx=$2 ;;
    --password-file) password_file=$2 ;;
    --timestamp) timestamp=$2 ;;
    *)
      echo "package-windows: unknown option $1" >&2
      exit 2
      ;;
  esac
  shift 2
done
build=${1:-build-windows}

# Paths as the build sees them; an empty one turns signing off.
absolute() { [[ -z $1 ]] || realpath -- "$1"; }
for file in "$cert" "$key" "$pfx" "$password_file"; do
  [[ -z $file || -f $file ]] || {
    echo "package-windows: no file $file" >&2
    exit 2
  }
done
scripts/install-deps.sh --windows
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DOSTREL_SIGN_CERT="$(absolute "$cert")" -DOSTREL_SIGN_KEY="$(absolute "$key")" \
  -DOSTREL_SIGN_PFX="$(absolute "$pfx")" \
  -DOSTREL_SIGN_PASSWORD_FILE="$(absolute "$password_file")" \
  -DOSTREL_SIGN_TIMESTAMP="$timestamp" > /dev/null
scripts/build-windows.sh "$build" ostrel_installer
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
installer=$build/OstrelSetup-$version.exe
[[ -f "$installer" ]] || {
  echo "package-windows: $installer was not made" >&2
  exit 1
}
echo "$installer"

#!/usr/bin/env bash
# Signs Windows programs in place with osslsigncode (Authenticode, SHA-256).
#   scripts/sign-windows.sh (--cert CERT.pem --key KEY.pem | --pfx FILE.pfx
#                           [--password-file FILE]) [--timestamp URL] FILE...
# CERT.pem holds the signing certificate and the intermediate certificates
# that lead to a trusted root; a timestamp keeps the signature valid after the
# certificate expires (an RFC 3161 server). The build calls it for Ostrel.exe, Uninstall.exe and
# Setup (cmake/WindowsInstaller.cmake); scripts/package-windows.sh says how to
# give it a certificate.
set -euo pipefail

usage() {
  sed -n '3,4p' "$0" | sed 's/^# //' >&2
  exit 2
}
sign=()
while [[ $# -gt 0 && $1 == --* ]]; do
  [[ $# -ge 2 ]] || usage
  case $1 in
    --cert) sign+=(-certs "$2") ;;
    --key) sign+=(-key "$2") ;;
    --pfx) sign+=(-pkcs12 "$2") ;;
    --password-file) sign+=(-readpass "$2") ;;
    --timestamp) sign+=(-ts "$2") ;;
    *) usage ;;
  esac
  shift 2
done
[[ $# -gt 0 && ${#sign[@]} -gt 0 ]] || usage

for file in "$@"; do
  # osslsigncode writes a file of its own, never over one.
  signed=$file.signing
  rm -f "$signed"
  if ! osslsigncode sign "${sign[@]}" -h sha256 -n Ostrel -in "$file" -out "$signed" > /dev/null; then
    rm -f "$signed"
    echo "sign-windows: could not sign $file" >&2
    exit 1
  fi
  mv -f "$signed" "$file"
done

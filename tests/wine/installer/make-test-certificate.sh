#!/usr/bin/env bash
# A throwaway code-signing certificate for the installer test, made afresh in
# the build tree and never kept anywhere else:
#   make-test-certificate.sh FOLDER
# writes FOLDER/ca.pem (a test root, for osslsigncode verify -CAfile),
# FOLDER/cert.pem and FOLDER/key.pem (the signing certificate it issued).
set -euo pipefail
[[ $# -eq 1 ]] || {
  echo "usage: $0 FOLDER" >&2
  exit 2
}
folder=$1
mkdir -p "$folder"
cd "$folder"
rm -f ca.key ca.pem key.pem cert.pem cert.csr ca.srl
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
  -subj "/CN=Ostrel test root" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2> /dev/null
openssl req -newkey rsa:2048 -nodes -keyout key.pem -out cert.csr \
  -subj "/CN=Ostrel test signing" 2> /dev/null
openssl x509 -req -in cert.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out cert.pem \
  -days 3650 -extfile <(printf '%s\n' "basicConstraints=CA:FALSE" \
    "keyUsage=critical,digitalSignature" "extendedKeyUsage=codeSigning") 2> /dev/null
rm -f ca.key cert.csr ca.srl

#!/usr/bin/env bash
# Checks the names in our own sources against the rule in .clang-tidy:
# clang-tidy with readability-identifier-naming alone, over every file of the
# build's compile_commands.json but the generated ones, a file per process on
# every core. Fails when it reports anything.
# Usage: scripts/check-naming.sh [BUILD-DIR [FOLDER...]]
#   BUILD-DIR defaults to build-test; FOLDERs (src tests localapp bench by
#   default) limit the check to the sources, and headers, under them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-test}" && pwd)"
folders=("${@:2}")
((${#folders[@]})) || folders=(src tests localapp bench)
folder_pattern="$(IFS='|'; echo "${folders[*]}")"
database="$build/compile_commands.json"
if [[ ! -f "$database" ]]; then
  echo "check-naming: no $database; configure the build first" >&2
  exit 2
fi
command -v clang-tidy > /dev/null || { echo "check-naming: clang-tidy is not installed" >&2; exit 2; }

# Our sources only: what the build generates is left to its generator.
mapfile -t files < <(python3 - "$database" "$root" "$build" "${folders[@]}" <<'PY'
import json, sys
database, root, build, *folders = sys.argv[1:]
prefixes = tuple(f"{root}/{folder.strip('/')}/" for folder in folders)
seen = set()
for entry in json.load(open(database)):
    name = entry["file"]
    if name.startswith(prefixes) and not name.startswith(build + "/") and name not in seen:
        seen.add(name)
        print(name)
PY
)

report="$(mktemp)"
trap 'rm -f "$report"' EXIT
# Headers are checked through the files that include them, ours alone.
printf '%s\0' "${files[@]}" |
  xargs -0 -P"$(nproc)" -n1 clang-tidy -p "$build" --quiet \
    --checks='-*,readability-identifier-naming' \
    --header-filter="^$root/($folder_pattern)/" 2> /dev/null |
  grep -E 'warning:|error:' | sort -u > "$report" || true

if [[ -s "$report" ]]; then
  cat "$report"
  echo "check-naming: $(wc -l < "$report") names do not follow .clang-tidy in ${#files[@]} files" >&2
  exit 1
fi
echo "check-naming: ${#files[@]} files follow .clang-tidy"

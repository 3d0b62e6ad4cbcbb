#!/usr/bin/env bash
# Writes the template of the launcher's texts (default po/ostrel.pot): every
# text of the sources marked with _(), N_() or P_(), the menu entry's
# GenericName and Comment (packaging/ostrel.desktop.in) and the Windows
# installer's texts (packaging/windows/InstallerTexts.nsh).
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-po/ostrel.pot}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources in a fixed order, so that the template changes only with them.
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "$work/files"
# --keyword= first: only our own markers count, not gettext()'s and the like.
xgettext --force-po --from-code=UTF-8 --language=C++ --keyword= --keyword=_ --keyword=N_ \
  --keyword=P_:1,2 --add-comments=TRANSLATORS: --files-from="$work/files" \
  --package-name=Ostrel --msgid-bugs-address=packages@ostrel.example \
  --no-wrap --output="$work/sources.pot"
# The program's name stays "Ostrel" in every language: only the other keys.
xgettext --force-po --language=Desktop --keyword= --keyword=GenericName --keyword=Comment \
  --no-wrap --output="$work/desktop.pot" packaging/ostrel.desktop.in
parts=("$work/sources.pot" "$work/desktop.pot")
if [[ -f packaging/windows/InstallerTexts.nsh ]]; then
  scripts/installer-texts.py pot packaging/windows/InstallerTexts.nsh > "$work/installer.pot"
  parts+=("$work/installer.pot")
fi
msgcat --use-first --no-wrap --output-file="$work/all.pot" "${parts[@]}"
# The creation date would make every run a change.
sed -e '/^"POT-Creation-Date:/d' "$work/all.pot" > "$out"

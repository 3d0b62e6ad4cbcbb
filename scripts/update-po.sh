#!/usr/bin/env bash
# After texts of the launcher were added or changed: regenerates the template
# po/ostrel.pot from the sources and merges it into every catalog of
# po/LINGUAS. New texts then stand untranslated, changed ones "fuzzy" (with
# the old English beside them); translate those and remove the fuzzy mark, and
# the translation check (ctest -L i18n) passes again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/make-pot.sh po/ostrel.pot
for language in $(sed -e 's/#.*//' po/LINGUAS); do
  if [[ ! -f "po/$language.po" ]]; then
    msginit --no-translator --no-wrap --locale="$language.UTF-8" --input=po/ostrel.pot \
      --output-file="po/$language.po"
  fi
  msgmerge --quiet --update --backup=none --previous --no-wrap "po/$language.po" po/ostrel.pot
  echo "po/$language.po: $(msgfmt --statistics -o /dev/null "po/$language.po" 2>&1)"
done

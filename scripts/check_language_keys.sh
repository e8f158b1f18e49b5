#!/usr/bin/env bash
# Every interface text the engine names by its key where it shows it
# (localize("ui_...") in src/) has a line in the game's English and German
# language files; a missing one reaches the player as "STR NOT FOUND".
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
keys=$(grep -rhoE 'localize\(core::EngineString\("ui_[a-z0-9_]+"\)' src | sed -E 's/.*"(ui_[a-z0-9_]+)".*/\1/' | sort -u)
[ -n "$keys" ] || { echo "no key found in src/: the pattern no longer matches the code"; exit 1; }
for language in en de; do
  defined=$(cut -d'|' -f1 game/languages/$language/*.csv | sort -u)
  missing=$(comm -23 <(echo "$keys") <(echo "$defined"))
  if [ -n "$missing" ]; then
    echo "game/languages/$language lacks:" $missing
    status=1
  fi
done
exit $status

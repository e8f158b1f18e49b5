#!/usr/bin/env bash
# End to end: the headless battle runner loads the Sample module the way
# zyn2 does, prepares the mission on the field battle's template and site,
# fills, resets and clears it, prints what it made, and ends the program
# through its usual shutdown.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 300 "$battle" --prepare-only)" || fail "zyn_battle --prepare-only failed"
team_count=$(( $(sed -n 's/^iNumPlayersLimit=//p' "$XDG_CONFIG_HOME/Torvane Kaldrin ZYN2/qel_config.ini" 2>/dev/null || echo 250) + 1 ))
expected=(
  "Prepared mt_sample_field_battle (template 2) on scn_sample_battlefield (site 2), template flags 0x2"
  "Teams: $team_count command groups, $team_count of them with 9 divisions"
  "  team 0 relations:  1 -1 -1 -1 -1 -1 -1  0"
  "  team 7 relations:  0  0  0  0  0  0  0  0"
  "Template groups: 2"
  "  group 0: entry point 0, team 0, 50 troops, spawn flags 0x1002, 0 item overrides"
  "  group 1: entry point 1, team 1, 50 troops, spawn flags 0x2001, 0 item overrides"
  "Filled: 100 live agents (team 0: 50, team 1: 50), agent pool capacity 112, 0 missiles, 0 mission objects"
  "Reset: 100 live agents (team 0: 50, team 1: 50), agent pool capacity 112, 0 missiles, 0 mission objects"
  "Cleared: 0 live agents (team 0: 0, team 1: 0), agent pool capacity 112, 0 missiles, 0 mission objects"
  "Cleared again: 0 live agents (team 0: 0, team 1: 0), agent pool capacity 112, 0 missiles, 0 mission objects"
)
position=0
for want in "${expected[@]}"; do
  found=$(printf '%s\n' "$output" | tail -n +$((position + 1)) | grep -n -F -x -m1 -- "$want" | cut -d: -f1 || true)
  [ -n "$found" ] || fail "missing or out of order: $want"$'\n'"$output"
  position=$((position + found))
done
lines="$(sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$log")"
for want in "Initializing mission..." "Read $(head -1 "$work/game/Modules/Sample/actions.txt" | tr -d '\r') actions from actions.txt." \
            "Deleting mission..." "Closing log file..."; do
  grep -q -F -x -- "$want" <<< "$lines" || fail "no log line: $want"
done
grep -q "Failed to get skeleton animation" <<< "$lines" && fail "an action names a missing animation"
# A template the module lacks is refused by name.
rm -rf "$work/game/Logs" "$log"
timeout 300 "$battle" --prepare-only --template mt_nowhere 2> "$work/stderr" && fail "an unknown template was accepted"
grep -q -F "mission template mt_nowhere is not in module Sample" "$work/stderr" || fail "the unknown template is not named"
"$battle" 2> /dev/null && fail "zyn_battle without a mode ran"
echo "zyn_battle --prepare-only: ok"

#!/usr/bin/env bash
# End to end: the headless battle runner loads the Sample module the way
# zyn2 does and starts the field battle between its two parties: the start
# is logged with the site and the template, the generated battlefield is
# built, the template groups spawn both armies in rows at the site's two
# entry points, and every agent is listed with its team, troop, position
# and equipment.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 300 "$battle" --frames 0)" || fail "zyn_battle --frames 0 failed"$'\n'"$output"
lines="$(sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$log")"
grep -q -F -x "Starting map scn_sample_battlefield in mode mt_sample_field_battle" <<< "$lines" ||
  fail "no start line in the log"
started=$(sed -n 's/^Started mt_sample_field_battle on scn_sample_battlefield: \([0-9]*\) live agents$/\1/p' <<< "$output")
[ -n "$started" ] || fail "no start summary"$'\n'"$output"
listed=$(grep -c '^  agent [0-9]*: ' <<< "$output" || true)
[ "$listed" -eq "$started" ] || fail "$started agents started, $listed listed"
# Both armies took the field; each human names its troop and equipment.
humans='^  agent [0-9]*: team \([01]\), troop trp_sample_[a-z]*, position (\([0-9.]*\), \([0-9.]*\), \([-0-9.]*\)), equipment: .*$'
team0=$(grep -c "team 0, troop" <<< "$output" || true)
team1=$(grep -c "team 1, troop" <<< "$output" || true)
[ "$team0" -ge 20 ] && [ "$team1" -ge 20 ] || fail "the armies are $team0 and $team1 strong"
grep '^  agent [0-9]*: team' <<< "$output" | grep -v -q "$humans" && fail "a malformed agent line"$'\n'"$output"
# The player leads the company from the first place of entry point 0, armed.
grep -q -E '^  agent [0-9]+: team 0, troop trp_sample_captain, position \(94\.00, 70\.00, 0\.00\), equipment: itm_' <<< "$output" ||
  fail "the captain is not at the head of his company"$'\n'"$output"
# Rows of 11 stand behind their entry points: the company south of y 70, the raiders north of y 130
# (give or take the half metre their AI may have stepped in the start's two warm-up updates).
while read -r team y; do
  if [ "$team" = 0 ]; then awk -v y="$y" 'BEGIN { exit !(y <= 70.5) }' || fail "a soldier of the company stands at y $y"
  else awk -v y="$y" 'BEGIN { exit !(y >= 129.5) }' || fail "a raider stands at y $y"; fi
done < <(sed -n "s/$humans/\1 \3/p" <<< "$output")
# Riders sit their horses.
grep -q -E '^  agent [0-9]+: horse itm_pack_horse, rider [0-9]+, ' <<< "$output" || fail "no horse under the horsemen"
# Weapon meshes hang on the bones of the skeletons: the quivers of the archers
# at their carry place on the back, a hand's breadth or two from the bone.
carried=$(sed -n 's/^Weapon meshes on bones: \([0-9]*\) in hand, \([0-9]*\) carried$/\2/p' <<< "$output")
[ -n "$carried" ] && [ "$carried" -gt 0 ] || fail "no weapon mesh on a bone"$'\n'"$output"
hung='^  weapon of agent [0-9]*: itm_[a-z_]* \(in hand\|carried\) on bone \([0-9]*\) at (\([-0-9.]*\), \([-0-9.]*\), \([-0-9.]*\)), \([0-9.]*\) from the bone; right hand at .*$'
grep -q -E '^  weapon of agent [0-9]+: itm_field_arrows carried on bone 8 at ' <<< "$output" || fail "no quiver on the back"$'\n'"$output"
while read -r bone z apart; do
  awk -v z="$z" -v d="$apart" 'BEGIN { exit !(z > 0.5 && z < 2.0 && d < 0.6) }' ||
    fail "a weapon mesh on bone $bone stands at height $z, $apart from its bone"
done < <(grep ' on bone ' <<< "$output" | sed -n "s/$hung/\2 \5 \6/p")
for want in "Initializing mission..." "Deleting mission..." "Closing log file..."; do
  grep -q -F -x -- "$want" <<< "$lines" || fail "no log line: $want"
done
"$battle" --frames 2> /dev/null && fail "--frames without a count ran"
echo "zyn_battle --frames 0: ok"

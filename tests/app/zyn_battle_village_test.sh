#!/usr/bin/env bash
# End to end: the headless battle runner starts the Sample's village walk on
# its village site. The site's interior mesh and collision body come from
# the module's sample_village resource file: the start is logged, no mesh or
# body is missing, and the template's two groups stand at the site's entry
# points on the village ground (0 south of the gate, 3 on the square, its
# rows running west and back to the north), every agent listed.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 300 "$battle" --frames 0 --template mt_sample_village_walk --site scn_sample_village)" ||
  fail "zyn_battle on the village failed"$'\n'"$output"$'\n'"$(tail -n 20 "$log")"
lines="$(sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$log")"
grep -q -F -x "Starting map scn_sample_village in mode mt_sample_village_walk" <<< "$lines" ||
  fail "no start line in the log"
grep -q -F -x 'Reading resource file Modules\Sample\Resource\sample_village.brf' <<< "$lines" ||
  fail "the village's resource file was not read"
for missing in "unable to find interior mesh" "Failed to get body"; do
  grep -q -F "$missing" <<< "$lines" && fail "the log says: $(grep -F "$missing" <<< "$lines")"
done
started=$(sed -n 's/^Started mt_sample_village_walk on scn_sample_village: \([0-9]*\) live agents$/\1/p' <<< "$output")
[ -n "$started" ] || fail "no start summary"$'\n'"$output"
listed=$(grep -c '^  agent [0-9]*: ' <<< "$output" || true)
[ "$listed" -eq "$started" ] || fail "$started agents started, $listed listed"
# The walker's company comes in from entry point 0, south of the gate.
grep -q -E '^  agent [0-9]+: team 0, troop trp_sample_captain, position \(0\.00, -20\.00, 0\.00\), equipment: itm_' <<< "$output" ||
  fail "the captain does not stand at entry point 0"$'\n'"$output"
humans='^  agent [0-9]*: team \([01]\), troop trp_sample_[a-z]*, position (\([-0-9.]*\), \([-0-9.]*\), \([-0-9.]*\)), equipment: .*$'
grep '^  agent [0-9]*: team' <<< "$output" | grep -v -q "$humans" && fail "a malformed agent line"$'\n'"$output"
villagers=0
while read -r team x y z; do
  # Everyone stands on the village ground (z 0), inside the site.
  awk -v x="$x" -v y="$y" -v z="$z" 'BEGIN { exit !(z == 0 && x > -40 && x < 40 && y > -40 && y < 40) }' ||
    fail "team $team has a man at ($x, $y, $z)"
  if [ "$team" = 0 ]; then
    awk -v y="$y" 'BEGIN { exit !(y <= -19.5) }' || fail "the walker's company stands at y $y"
  else
    # Entry point 3 faces the gate from the square: its rows run back to the north
    # (give or take the half metre their AI may have stepped in the warm-up updates).
    awk -v x="$x" -v y="$y" 'BEGIN { exit !(y >= 8.5 && x <= 1.5) }' || fail "a villager stands at ($x, $y)"
    villagers=$((villagers + 1))
  fi
done < <(sed -n "s/$humans/\1 \2 \3 \4/p" <<< "$output")
[ "$villagers" -gt 0 ] || fail "no villagers on the square"$'\n'"$output"
echo "zyn_battle on the village: ok"

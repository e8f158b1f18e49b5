#!/usr/bin/env bash
# End to end: the headless campaign runner's battle on the Sample. The main
# party rides at the forest bandits; their encounter opens the Sample's
# encounter menu in the program's menu window, whose "Fight." asks the game
# flow for the battle, which starts the Sample's pitched battle from the two real
# parties with the AI leading the player's side; the battle's end brings
# the casualties, the wounded and the experience back into both parties'
# stacks, the menu shows again (offering the loot when the bandits were
# beaten), and its "Leave." has the post-battle step end the map event and
# the map window come on top. One seed, one battle.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_campaign' <<'CASES'
--battle --hours 0
--battle --seed x
CASES

run() { timeout 300 "$battle" --battle --seed "$1" || fail "zyn_campaign --battle --seed $1 failed"; }
first="$(run 1)"
second="$(run 1)"

has() { grep -q -x "$1" <<< "$first" || fail "no line \"$1\""$'\n'"$first"; }
has 'Campaign battle: module Sample, seed 1, the main party (party 0) rides at "Forest Bandits" (party 5)'
has 'Encounter after [0-9.]* campaign hours: map event [0-9]* between party 0 and party 5'
has '  main party: \[1 trp_sample_captain, 0 wounded\] \[6 trp_sample_spearman, 0 wounded\]'
menu="Menu mnu_sample_encounter: \"A band of bandits blocks the road. Their leader grins and draws his blade.\"; options: Fight. | Leave."
[ "$(grep -c -x -F "$menu" <<< "$first")" = 2 ] || fail "the encounter menu did not show before and after the battle"$'\n'"$first"
has 'Chose "Fight."'
has 'Chose "Leave."'
has 'Served the battle request: mission mt_sample_pitched_battle on scn_sample_battlefield, mission counter 0, requests left 0x0'
has "The player's agent (trp_sample_captain, team 0) is led by the AI"
# The main party's seven and the bandits' healthy men take the field.
has 'Team 0 at the start: 7 men, 7 alive, 0 killed, 0 wounded'
has 'Team 1 at the start: [1-9][0-9]* men, [1-9][0-9]* alive, 0 killed, 0 wounded'
has 'Battle ended after [0-9.]* s of battle ([0-9]* frames)'
has 'Casualties applied to the parties'"'"' stacks:'
has 'After the battle (request 0x200 served, the map on top: yes): map event [0-9]* ended, the main party'"'"'s map event -1, encounter active 0'
has 'Map events on the map: 0'

# What the mission counted is what the stacks lost: the bandits' killed
# left their stack, the main party's soldiers likewise.
team_killed() { sed -n "s/^Team $1 at the end: [0-9]* men, [0-9]* alive, \([0-9]*\) killed, .*/\1/p" <<< "$first"; }
lost() { sed -n "s/^Troops lost: main party \([0-9]*\), bandits \([0-9]*\)$/\\$1/p" <<< "$first"; }
bandits_killed="$(team_killed 1)"
[ -n "$bandits_killed" ] && [ "$bandits_killed" = "$(lost 2)" ] ||
  fail "the bandits' killed ($bandits_killed) are not their stack's loss ($(lost 2))"$'\n'"$first"
[ $(( $(lost 1) + bandits_killed )) -gt 0 ] || fail "nobody fell"$'\n'"$first"
spearmen="$(sed -n 's/^  main party trp_sample_spearman: 6 -> \([0-9]*\) (\([0-9]*\) killed).*/\1 \2/p' <<< "$first")"
[ -n "$spearmen" ] && [ $(( ${spearmen% *} + ${spearmen#* } )) -eq 6 ] || fail "no spearmen line"$'\n'"$first"
# The stacks the map lists afterwards are the stacks after the battle.
bandits_left="$(sed -n 's/^  bandits trp_sample_bandit: [0-9]* -> \([0-9]*\) .*/\1/p' <<< "$first")"
grep -q -x "  party 5 \"Forest Bandits\": ([0-9., -]*), behaviour 0 hold, $bandits_left troops .*" <<< "$first" ||
  fail "the map does not list the bandits' $bandits_left troops"$'\n'"$first"
grep -q -x 'Experience given: main party heroes [0-9]*, main party soldiers [0-9]*; bandits heroes [0-9]*, soldiers [0-9]*' \
  <<< "$first" || fail "no experience line"$'\n'"$first"
[ "$first" = "$second" ] || fail "one seed gave two battles"$'\n'"$first"$'\n---\n'"$second"
# Seed 1's bandits beat the main party, so the menu after it offers no loot
# (checked above); seed 3's main party beats them, and the menu after the
# battle offers their loot.
won="$(run 3)"
grep -q -x 'Team 1 at the end: [0-9]* men, 0 alive, .*' <<< "$won" || fail "seed 3's bandits were not beaten"$'\n'"$won"
grep -q -x -F "$menu" <<< "$won" || fail "seed 3's encounter menu did not show before the battle"$'\n'"$won"
grep -q -x -F "${menu/Fight. | Leave./Fight. | Leave. | Take the loot.}" <<< "$won" ||
  fail "the menu after a won battle offers no loot"$'\n'"$won"
expect_no_script_error "the campaign's battle"
echo "campaign battle: $(grep '^Troops lost' <<< "$first"); $(grep '^Campaign digest' <<< "$first")"

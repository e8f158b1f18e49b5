#!/usr/bin/env bash
# End to end: the headless battle runner's duel on the Sample's field
# battle. A swordsman who always attacks and one who holds his shield up
# part of the time: the blade's sweep finds the shield (result 5, nothing
# soaked, the defender's block reaction), then the body (result 1, armour
# soaking part of the raw damage, a flinch), until the defender is wounded or killed and named as the
# casualty, and the battle's results reach the runner's parties.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 600 "$battle" --duel)" || fail "zyn_battle --duel failed"$'\n'"$output"
grep -q '^Duel: agent [0-9]* (.*) attacks, agent [0-9]* (.*) holds the block' <<< "$output" ||
  fail "no duel"$'\n'"$output"
grep -q '^  contact [0-9]*, frame [0-9]*: result 5 blocked, raw damage [0-9.]*, soaked 0, damage 0.0' <<< "$output" ||
  fail "no blocked contact"$'\n'"$output"
# The defender answers every blocked blow with its block's reaction, and its next attack waits.
while read -r line; do
  grep -q ', block reaction defend_[0-9]*_[a-z_]*, next attack in 0\.02 s, ' <<< "$line" ||
    fail "no block reaction: $line"
done <<< "$(grep '^  contact [0-9]*, frame [0-9]*: result 5 blocked' <<< "$output")"
struck="$(grep '^  contact [0-9]*, frame [0-9]*: result 1 struck' <<< "$output")" || fail "no blow struck"$'\n'"$output"
# Armour soaks part of every blow that lands, and the victim reacts.
while read -r line; do
  raw=$(sed -n 's/.*raw damage \([0-9.]*\), soaked \([0-9]*\), damage \([0-9.]*\),.*/\1 \2 \3/p' <<< "$line")
  read -r r s d <<< "$raw"
  awk -v r="$r" -v s="$s" -v d="$d" 'BEGIN { exit !(r > 0 && s > 0 && d > 0 && d < r) }' ||
    fail "a blow's damage is off: $line"
  grep -q 'reaction [a-z0-9_]* / \(flinch_[0-9]*\|none\)' <<< "$line" || fail "no reaction: $line"
done <<< "$struck"
grep -q '^Duel over after [0-9]* frames .*: defender \(killed\|wounded\), attacker alive$' <<< "$output" ||
  fail "nobody fell"$'\n'"$(grep '^Duel over' <<< "$output")"
grep -q '^Casualties: agent [0-9]* (trp_[a-z_]*) \(killed\|wounded\) by agent [0-9]*$' <<< "$output" ||
  fail "no casualty line"$'\n'"$(grep '^Casualties' <<< "$output")"
# The results reach the runner's parties: the raiders' infantry (30 men)
# lose the man who was killed, or keep him wounded.
grep -q '^Party 1 stack 0 (trp_sample_infantry): \(29 members, 0 wounded\|30 members, 1 wounded\)' <<< "$output" ||
  fail "the casualty is not in the party"$'\n'"$(grep '^Party' <<< "$output")"
echo "zyn_battle --duel: ok"

#!/usr/bin/env bash
# End to end: the headless battle runner's AI duel on the Sample's
# battlefield. One swordsman of each army, with the Sample's sword and
# shield, stands 20 m from the other, calm, and is left to the AI; every
# second of battle the runner prints each one's behaviour, combat state,
# alarm bit, health and the distance between them, until one falls or the
# frames run out.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

# The default minute of battle.
frames=3600
output="$(timeout 600 "$battle" --ai-duel)" || fail "zyn_battle --ai-duel failed"$'\n'"$output"
heading="$(sed -n 's/^AI duel: agent \([0-9]*\) (team 0, \(.*\)) and agent \([0-9]*\) (team 1, \(.*\)), \([0-9.]*\) m apart, for at most \([0-9]*\) frames$/\1 \3 \5 \6/p' <<< "$output")"
[ -n "$heading" ] || fail "no duel heading"$'\n'"$output"
read -r a b apart most <<< "$heading"
[ "$apart" = "20.00" ] && [ "$most" -eq "$frames" ] || fail "$apart m apart for $most frames"
for agent in "$a" "$b"; do
  grep "^AI duel: " <<< "$output" | grep -q -E "agent $agent \(team [01], ([a-z_]*, )*itm_arming_sword, ([a-z_]*, )*itm_round_shield[,)]" ||
    fail "agent $agent has no sword and shield"$'\n'"$(grep '^AI duel: ' <<< "$output")"
done

# Both calm at the start, 20 m apart.
for pair in "$a $b" "$b $a"; do
  read -r self foe <<< "$pair"
  grep -q -E "^  0\.00 s: agent $self \(team [01]\): behaviour [0-9]+, combat state -?[0-9]+, alarm 0, alive with [0-9]+ hp, 20\.00 m from agent $foe$" <<< "$output" ||
    fail "agent $self does not start calm 20 m from $foe"$'\n'"$output"
done

# A line a second for each, and the end.
over="$(sed -n 's/^AI duel over after \([0-9.]*\) s of battle (\([0-9]*\) frames): agent [0-9]* \([a-z ]*\), agent [0-9]* \([a-z ]*\)$/\2 \3|\4/p' <<< "$output")"
[ -n "$over" ] || fail "no end line"$'\n'"$output"
ran="${over%% *}"
[ "$ran" -le "$frames" ] || fail "ran $ran frames of $frames"
for agent in "$a" "$b"; do
  seconds="$(grep -c -E "^  [0-9]+\.[0-9]{2} s: agent $agent \(team [01]\): behaviour [0-9]+, combat state -?[0-9]+, alarm [01], [a-z ]+ with -?[0-9]+ hp, [0-9.]+ m from agent [0-9]+$" <<< "$output")"
  whole=$((ran / 60 + 1))
  [ "$seconds" -ge "$whole" ] && [ "$seconds" -le $((whole + 1)) ] || fail "agent $agent: $seconds lines in $ran frames"$'\n'"$output"
done
if [ "$ran" -lt "$frames" ]; then
  grep -q -E '(wounded|killed|left the battle)' <<< "${over#* }" || fail "the duel stopped early with both standing: $over"
fi
# The AI fights: each raises the alarm within a few seconds, chooses melee
# (behaviour 4) and readies, attacks or defends (a combat state other than
# the calm start's 0); they close to under 2 m, and one of them is wounded
# or killed before the minute is out.
for agent in "$a" "$b"; do
  lines="$(grep -E "^  [0-9]+\.[0-9]{2} s: agent $agent \(" <<< "$output")"
  awk '/alarm 1,/ { split($1, t, " "); if (t[1] + 0 <= 5) found = 1 } END { exit !found }' <<< "$lines" ||
    fail "agent $agent raises no alarm within 5 s"$'\n'"$lines"
  grep -q -E "behaviour 4, combat state -?[1-9][0-9]*, alarm 1," <<< "$lines" ||
    fail "agent $agent never fights in melee"$'\n'"$lines"
done
awk '/ m from agent / { for (i = 1; i < NF; ++i) if ($(i + 1) == "m" && $i + 0 < 2) close_in = 1 } END { exit !close_in }' <<< "$output" ||
  fail "the two never come within 2 m"$'\n'"$output"
# Once they have met they fight it out: neither walks away from the other
# farther than the AI's own fall-back of 15 m (swordsmen who did strolled
# 150 m apart in a minute).
awk '/ m from agent / { for (i = 1; i < NF; ++i) if ($(i + 1) == "m") { d = $i + 0; if (d < 2) met = 1; else if (met && d > 15) { print; bad = 1 } } } END { exit bad }' <<< "$output" >/dev/null ||
  fail "the two part more than 15 m after meeting"$'\n'"$output"
start_hp="$(sed -n 's/^  0\.00 s: .* with \([0-9]*\) hp, .*$/\1/p' <<< "$output" | sort -n | head -1)"
hurt="$(grep -E "^  [0-9]+\.[0-9]{2} s: agent " <<< "$output" | sed -n 's/^.* with \(-\?[0-9]*\) hp, .*$/\1/p' | sort -n | head -1)"
[ "$hurt" -lt "$start_hp" ] || grep -q -E '(wounded|killed)' <<< "${over#* }" ||
  fail "nobody is hit in a minute: $over"$'\n'"$output"
echo "zyn_battle --ai-duel: ok"

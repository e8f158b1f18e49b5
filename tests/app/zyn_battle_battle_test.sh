#!/usr/bin/env bash
# End to end: the headless battle runner's pitched battle on the Sample's
# battlefield. Two armies of 50 (30 swordsmen, 14 archers, 6 riders each;
# the kingdom's, and the outlaws' in their own colours),
# every man AI-controlled and alarmed, each kind in a division of its own,
# fight at 1/60 s a frame until a side
# has no man alive or the cap passes; the runner prints each side's
# casualties, the battle time, the mean and worst frame time and a digest of
# the end state. Two runs with one seed print the same battle; another seed
# another one. Words the runner refuses come back as the usage and code 2.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

# Arguments refused before the program starts.
expect_usage_for_each 'usage: zyn_battle' <<'CASES'
--battle --seed x
--battle --seed -1
--battle --seed 4294967296
--battle --cap-seconds 0
--battle --cap-seconds -5
--battle --cap-seconds 20s
--battle --seed
--seed 3
--cap-seconds 20
--ai-duel --seed 3
--ai-duel --frames -3
--ai-duel --scripted melee
--battle --ai-duel
--battle --frames 10
--battle --template mt_sample_field_battle
--battle --site scn_sample_meadow
--battle --riders
--riders
--battle --army-scale 0
--battle --army-scale 21
--battle --army-scale 2x
--battle --army-scale
--army-scale 2
--frames 10 --army-scale 2
CASES

cap=20
run() { timeout 900 "$battle" --battle --cap-seconds "$cap" --seed "$1" || fail "zyn_battle --battle --seed $1 failed"; }
first="$(run 7)"
second="$(run 7)"
other="$(run 8)"

grep -q -x "Pitched battle: mt_sample_pitched_battle on scn_sample_battlefield, seed 7, cap $cap s of battle" <<< "$first" ||
  fail "no battle heading"$'\n'"$first"
# The kingdom's army on team 0, the outlaws' (the same men in their own colours) on team 1.
for team in 0 1; do
  kind=trp_sample_
  [ "$team" -eq 1 ] && kind=trp_sample_outlaw_
  grep -q -x "Team $team: 50 men (14 ${kind}archer, 6 ${kind}cavalry, 30 ${kind}infantry), 50 AI-controlled, 50 alarmed" <<< "$first" ||
    fail "team $team's army is off"$'\n'"$(grep "^Team $team:" <<< "$first")"
  # The troops as a new campaign prepares them: each kind in its own division.
  grep -q -x "Team $team divisions: 30 ${kind}infantry in division 0, 14 ${kind}archer in division 1, 6 ${kind}cavalry in division 2" <<< "$first" ||
    fail "team $team's divisions are off"$'\n'"$(grep "^Team $team divisions:" <<< "$first")"
done

# How the battle ended agrees with who is left, and every man is accounted for.
ended="$(sed -n 's/^Battle ended after \([0-9.]*\) s of battle (\([0-9]*\) frames): \(.*\)$/\1 \2 \3/p' <<< "$first")"
[ -n "$ended" ] || fail "no end line"$'\n'"$first"
read -r seconds frames reason <<< "$ended"
declare -A alive
for team in 0 1; do
  counts="$(sed -n "s/^Team $team casualties: \([0-9]*\) killed, \([0-9]*\) wounded; \([0-9]*\) alive, \([0-9]*\) left the battle$/\1 \2 \3 \4/p" <<< "$first")"
  [ -n "$counts" ] || fail "no casualties of team $team"$'\n'"$first"
  read -r killed wounded standing left <<< "$counts"
  [ $((killed + wounded + standing + left)) -eq 50 ] || fail "team $team: $counts is not 50 men"
  alive[$team]=$standing
done
awk -v s="$seconds" -v f="$frames" 'BEGIN { exit !(f * 1 == int(f) && (s - f / 60) ^ 2 < 1e-4) }' ||
  fail "$seconds s is not $frames frames of 1/60 s"
case "$reason" in
  "the cap was reached")
    [ "$frames" -eq $((cap * 60)) ] && [ "${alive[0]}" -gt 0 ] && [ "${alive[1]}" -gt 0 ] ||
      fail "the cap ends the battle after $frames frames with ${alive[0]} and ${alive[1]} alive" ;;
  "team 0 has no live agent") [ "${alive[0]}" -eq 0 ] && [ "${alive[1]}" -gt 0 ] && [ "$frames" -le $((cap * 60)) ] || fail "$reason: ${alive[*]}" ;;
  "team 1 has no live agent") [ "${alive[1]}" -eq 0 ] && [ "${alive[0]}" -gt 0 ] && [ "$frames" -le $((cap * 60)) ] || fail "$reason: ${alive[*]}" ;;
  *) fail "unknown end: $reason" ;;
esac
# Left to the default cap of 600 s the armies fight it out: a side is
# wiped out well before the cap (within 300 s of battle; two armies of 50
# that close in and fight need about two minutes), and both sides lose men.
decided="$(timeout 900 "$battle" --battle --seed 7)" || fail "zyn_battle --battle --seed 7 failed"
grep -q -x "Pitched battle: mt_sample_pitched_battle on scn_sample_battlefield, seed 7, cap 600 s of battle" <<< "$decided" ||
  fail "no battle heading for the default cap"$'\n'"$decided"
ended="$(sed -n 's/^Battle ended after \([0-9.]*\) s of battle (\([0-9]*\) frames): team \([01]\) has no live agent$/\2 \3/p' <<< "$decided")"
[ -n "$ended" ] || fail "the battle is not decided"$'\n'"$decided"
read -r decided_frames loser <<< "$ended"
[ "$decided_frames" -lt $((300 * 60)) ] || fail "decided only after $decided_frames frames"$'\n'"$decided"
for team in 0 1; do
  counts="$(sed -n "s/^Team $team casualties: \([0-9]*\) killed, \([0-9]*\) wounded; \([0-9]*\) alive, \([0-9]*\) left the battle$/\1 \2 \3 \4/p" <<< "$decided")"
  read -r killed wounded standing left <<< "$counts"
  [ $((killed + wounded)) -gt 0 ] || fail "team $team lost nobody"$'\n'"$decided"
  [ $((killed + wounded + standing + left)) -eq 50 ] || fail "team $team: $counts is not 50 men"
  if [ "$team" -eq "$loser" ]; then
    [ "$standing" -eq 0 ] || fail "team $team lost with $standing alive"
  else
    [ "$standing" -gt 0 ] || fail "team $team won with nobody alive"
  fi
done

# The fallen become ragdolls (at most 10 at a time) and are purged once they lie still.
ragdolls="$(sed -n 's/^Ragdolls: \([0-9]*\) made, \([0-9]*\) purged$/\1 \2/p' <<< "$decided")"
[ -n "$ragdolls" ] || fail "no ragdoll count"$'\n'"$decided"
read -r made purged <<< "$ragdolls"
[ "$made" -gt 0 ] && [ "$purged" -le "$made" ] && [ "$purged" -ge $((made - 10)) ] ||
  fail "$made ragdolls made, $purged purged"
# Every one of them came to rest before its purge: none lay trembling
# until the purge by time took it.
grep -q -x 'Ragdolls purged awake: 0' <<< "$decided" ||
  fail "ragdolls purged while awake: $(grep '^Ragdolls purged awake' <<< "$decided")"

timing="$(sed -n 's/^Frame time: mean \([0-9.]*\) ms, worst \([0-9.]*\) ms over \([0-9]*\) frames of Mission::update on one thread$/\1 \2 \3/p' <<< "$first")"
[ -n "$timing" ] || fail "no frame time"$'\n'"$first"
read -r mean worst timed <<< "$timing"
[ "$timed" -eq "$frames" ] || fail "$timed frames timed of $frames"
awk -v m="$mean" -v w="$worst" 'BEGIN { exit !(m > 0 && m <= w) }' || fail "mean $mean ms, worst $worst ms"

# Each frame is booked to the phase the battle stood in: the approach
# comes first, and the phases' frames add up to the battle's.
phases="$(sed -n 's/^Phase \([a-z]*\): \([0-9.]*\) s of battle, frame mean \([0-9.]*\) ms, worst \([0-9.]*\) ms, physics step \([0-9.]*\)%, \([0-9.]*\) times real time$/\1 \2/p' <<< "$first")"
[ "$(head -n 1 <<< "$phases" | cut -d' ' -f1)" = approach ] || fail "no approach phase"$'\n'"$first"
awk -v s="$seconds" '{ sum += $2 } END { exit !((sum - s) ^ 2 < 1e-3) }' <<< "$phases" ||
  fail "the phases' $(awk '{ sum += $2 } END { print sum }' <<< "$phases") s are not the battle's $seconds s"

# The army-size switch multiplies both armies, kind by kind.
doubled="$(timeout 900 "$battle" --battle --cap-seconds 2 --army-scale 2)" || fail "zyn_battle --battle --army-scale 2 failed"
for team_troops in 0: 1:outlaw_; do
  team="${team_troops%%:*}" troops="trp_sample_${team_troops#*:}"
  grep -q -x "Team $team: 100 men (28 ${troops}archer, 12 ${troops}cavalry, 60 ${troops}infantry), 100 AI-controlled, 100 alarmed" <<< "$doubled" ||
    fail "team $team's doubled army is off"$'\n'"$(grep "^Team $team:" <<< "$doubled")"
done

# One seed, one battle: the same end, casualties and end state. Another seed
# spawns and fights another battle.
outcome() { grep -E '^(Battle ended|Team [01] casualties|Battle digest)' <<< "$1"; }
[ "$(outcome "$first" | wc -l)" -eq 4 ] || fail "no digest"$'\n'"$first"
[ "$(outcome "$first")" = "$(outcome "$second")" ] ||
  fail "two runs with seed 7 differ"$'\n'"$(outcome "$first")"$'\n---\n'"$(outcome "$second")"
[ "$(grep '^Battle digest' <<< "$first")" != "$(grep '^Battle digest' <<< "$other")" ] ||
  fail "seeds 7 and 8 end in the same state"
# The archers shoot: in pictures every half second of the first 30 s of
# battle, arrows are in the air in a good share of them (each side's 14
# archers start 60 m from the enemy; an arrow flies about a second). Drawn
# on EGL; without a device this part is left out.
pictures="$work/pictures"
set +e
drawn="$(env -u ZYN2_VIDEO timeout 900 "$battle" --battle --cap-seconds 30 --pictures "$pictures" --every 30 2>&1)"
code=$?
set -e
if [ "$code" -ne 0 ] && grep -q "pictures need an OpenGL device on EGL, and none can be made here" <<< "$drawn"; then
  echo "no EGL device: the arrows in flight are not counted"
else
  [ "$code" -eq 0 ] || fail "zyn_battle --battle --pictures exited with $code"$'\n'"$drawn"
  taken="$(grep -c '^Picture .*, mission frame [0-9]*, [0-9]* live agents, [0-9]* missiles' <<< "$drawn" || true)"
  flying="$(grep -c '^Picture .*, mission frame [0-9]*, [0-9]* live agents, [1-9][0-9]* missiles' <<< "$drawn" || true)"
  [ "$taken" -ge 60 ] || fail "only $taken pictures of the battle"$'\n'"$drawn"
  [ "$flying" -ge $((taken / 6)) ] || fail "arrows fly in only $flying of $taken pictures"
  # With --riders each picture of the battle is followed by a close view of
  # each team's first rider, where the riders stand in the middle of it.
  riders="$work/riders"
  close="$(env -u ZYN2_VIDEO timeout 900 "$battle" --battle --cap-seconds 6 --pictures "$riders" --every 300 --riders 2>&1)" ||
    fail "zyn_battle --battle --pictures --riders failed"$'\n'"$close"
  listed="$(cd "$riders" && ls | tr '\n' ' ')"
  [ "$listed" = "frame_0000.png frame_0302.png rider_0_0302.png rider_1_0302.png " ] ||
    fail "the riders' pictures folder holds: $listed"
  for team in 0 1; do
    grep -q "^Picture $riders/rider_${team}_0302.png: .*, agents in view within " <<< "$close" ||
      fail "team $team's rider is not in view"$'\n'"$close"
  done
fi
echo "zyn_battle --battle: ok"

#!/usr/bin/env bash
# End to end: the headless battle runner's scripted duel on the Sample's
# field battle, both duellists armed with the Sample's arming sword and the
# defender with its round shield too. For 480 frames the attacker holds an
# attack for 40 frames of every 120 and lets go, in the directions overswing,
# right, left, thrust in turn; the defender holds a block in frames 60-179
# and 240-359. Each frame's line shows the attacker readying the sword's
# attack of the cycle's direction (the one-handed attacks of a free shield
# hand: 290, 305, 300, 295) while it holds the attack, releasing it (the
# next number) from the frame it lets go, recovering, and idle again before
# the next;
# and the defender holding its shield block (319, then 320) in each window
# and in no other frame, answering a blow its block stopped with the block's
# reaction (321 to 323), its pose cleared between the windows, so that the
# second block is raised as the first was.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 900 "$battle" --scripted melee)" || fail "zyn_battle --scripted melee failed"$'\n'"$output"
grep -q "^Scripted melee: attacker agent [0-9]* (team 0) with itm_arming_sword, defender agent [0-9]* (team 1) with itm_arming_sword and itm_round_shield, 1.2 m apart, 480 frames$" <<< "$output" ||
  fail "no armed duel"$'\n'"$(grep -v '^  agent' <<< "$output" | head -20)"
frames="$(grep '^frame ' <<< "$output")"
[ "$(wc -l <<< "$frames")" -eq 480 ] || fail "not 480 frame lines"

problems="$(awk '
  function in_window(f) { return (f >= 60 && f < 180) || (f >= 240 && f < 360) }
  BEGIN { split("290 305 300 295", ready_of) }  # overswing, right, left, thrust
  {
    f = $2 + 0                      # "frame N:"
    held = ($4 == "attack")
    melee = $6; upper_a = $9
    block = ($13 == "block")
    defence = $15; upper_d = $18
    ready = ready_of[int(f / 120) % 4 + 1]
    if (held && !(melee == "readying" && upper_a == ready)) print "frame " f ": attack held but " melee " " upper_a ", not " ready
    if (f % 120 == 40 && !(melee == "releasing" && upper_a == ready + 1)) print "frame " f ": let go but " melee " " upper_a
    if (!held && melee == "idle") idle[int(f / 120)] = 1
    if (block != in_window(f)) print "frame " f ": the block key is off its window"
    if (in_window(f) && !(defence == "holding" && upper_d >= 319 && upper_d <= 323)) print "frame " f ": blocking but " defence " " upper_d
    if (upper_d >= 321 && upper_d <= 323) ++reactions
    if (!in_window(f) && defence != "none") print "frame " f ": not blocking but " defence
    if (defence == "holding" && upper_d == 319 && !was_raising) ++raised
    was_raising = (defence == "holding" && upper_d == 319)
    if (f >= 180 && f < 240 && upper_d == -1) cleared = 1
  }
  END {
    for (c = 0; c < 4; ++c) if (!idle[c]) print "cycle " c ": never idle before the next attack"
    if (raised != 2) print "the shield block was raised " raised + 0 " times, not once in each window"
    if (!cleared) print "the first block pose was never cleared before the second window"
    if (!reactions) print "a blocked blow drew no block reaction from the defender"
  }
' <<< "$frames")"
[ -z "$problems" ] || fail "$(head -20 <<< "$problems")"
echo "zyn_battle --scripted melee: ok"

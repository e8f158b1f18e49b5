#!/usr/bin/env bash
# End to end: the headless battle runner's scripted duel on the Sample's
# field battle. For 480 frames the attacker holds an overhead attack for
# 40 frames of every 80 and lets go; the defender holds an overhead block
# in frames 60-179. Each frame's line shows the attacker
# readying (action 210) while it holds the attack, releasing (211) from the
# frame it lets go, and idle again before the next; and the defender
# holding a block (310, then 311) in that window and in no other frame.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 900 "$battle" --scripted melee)" || fail "zyn_battle --scripted melee failed"$'\n'"$output"
grep -q "^Scripted melee: attacker agent [0-9]* (team 0), defender agent [0-9]* (team 1), empty-handed, 1.2 m apart, 480 frames$" <<< "$output" ||
  fail "no duel"$'\n'"$(grep -v '^  agent' <<< "$output" | head -20)"
frames="$(grep '^frame ' <<< "$output")"
[ "$(wc -l <<< "$frames")" -eq 480 ] || fail "not 480 frame lines"

problems="$(awk '
  function in_window(f) { return f >= 60 && f < 180 }
  {
    f = $2 + 0                      # "frame N:"
    held = ($4 == "attack")
    melee = $6; upper_a = $9
    block = ($13 == "block")
    defence = $15; upper_d = $18
    if (held && !(melee == "readying" && upper_a == 210)) print "frame " f ": attack held but " melee " " upper_a
    if (f % 80 == 40 && !(melee == "releasing" && upper_a == 211)) print "frame " f ": let go but " melee " " upper_a
    if (!held && melee == "idle") idle[int(f / 80)] = 1
    if (block != in_window(f)) print "frame " f ": the block key is off its window"
    if (in_window(f) && !(defence == "holding" && (upper_d == 310 || upper_d == 311))) print "frame " f ": blocking but " defence " " upper_d
    if (!in_window(f) && defence != "none") print "frame " f ": not blocking but " defence
  }
  END { for (c = 0; c < 6; ++c) if (!idle[c]) print "cycle " c ": never idle before the next attack" }
' <<< "$frames")"
[ -z "$problems" ] || fail "$(head -20 <<< "$problems")"
echo "zyn_battle --scripted melee: ok"

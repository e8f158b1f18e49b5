#!/usr/bin/env bash
# End to end: the headless battle runner starts the Sample's field battle
# and runs 600 frames of 1/60 s: the mission clock reads
# 10 s of battle (10.2 s since the start, whose two warm-up updates of 0.1 s
# run it on as any frame does), the periodic
# triggers are checked in every frame but the first, the two armies' AI
# has most of them off their stand actions and on the move by then, and the
# right hand of every human moves.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 600 "$battle" --frames 600)" || fail "zyn_battle --frames 600 failed"$'\n'"$output"
grep -q -x "Ran 600 frames of 0.0167 s: the mission clock reads 10.00 s of battle, 10.20 s since the start (its warm-up updates included); frame counter 602" <<< "$output" ||
  fail "the clock or the frame counter is off"$'\n'"$(grep '^Ran' <<< "$output")"
grep -q -x "Periodic triggers checked in 601 of 602 mission frames (with the start's), first in frame 2" <<< "$output" ||
  fail "the periodic triggers are off"$'\n'"$(grep '^Periodic' <<< "$output")"
summary="$(sed -n 's/^Agents playing a stand action: \([0-9]*\) of \([0-9]*\); right hands moved: \([0-9]*\) of \([0-9]*\)$/\1 \2 \3 \4/p' <<< "$output")"
read -r standing agents moved hands <<< "$summary"
[ -n "$summary" ] && [ "$agents" -gt 40 ] || fail "no agent summary"$'\n'"$output"
[ $((standing * 2)) -lt "$agents" ] || fail "$standing of $agents agents still stand: the armies did not advance"$'\n'"$output"
[ "$hands" -gt 40 ] && [ "$moved" -eq "$hands" ] || fail "$moved of $hands right hands moved"
echo "zyn_battle --frames 600: ok"

#!/usr/bin/env bash
# End to end: the headless battle runner's range on the Sample's
# battlefield. An archer 30 m from a standing dummy shoots 10 arrows; every
# arrow is accounted for as a hit or a miss, some arrows strike the dummy
# (staying in it or not) and cost it health, every arrow that landed is stuck in the
# ground and left a pick-up item of the Sample's arrows holding one round,
# and the archer's ammunition falls from 30 to 20.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

output="$(timeout 600 "$battle" --range)" || fail "zyn_battle --range failed"$'\n'"$output"
grep -q "^Range: archer agent [0-9]* (trp_sample_archer) .*, 30.0 m apart$" <<< "$output" ||
  fail "no archer 30 m from the dummy"$'\n'"$output"
summary="$(sed -n 's/^Arrows shot: \([0-9]*\) in [0-9.]* s; hits: \([0-9]*\); misses: \([0-9]*\); arrows stuck: \([0-9]*\); pick-up items where arrows landed: \([0-9]*\)$/\1 \2 \3 \4 \5/p' <<< "$output")"
[ -n "$summary" ] || fail "no summary"$'\n'"$output"
read -r shot hits misses stuck items <<< "$summary"
[ "$shot" -eq 10 ] || fail "$shot arrows shot"
[ $((hits + misses)) -eq 10 ] || fail "$hits hits and $misses misses"
arrow_lines="$(grep -c '^  arrow [0-9]*: ' <<< "$output")"
[ "$arrow_lines" -eq 10 ] || fail "$arrow_lines arrows reported"$'\n'"$output"
[ "$hits" -ge 1 ] || fail "no arrow struck the dummy"$'\n'"$output"
dummy="$(sed -n 's/^Range: .*, dummy agent \([0-9]*\) at .*$/\1/p' <<< "$output")"
struck="$(grep -c -E "^  arrow [0-9]+: hit(, stuck in agent $dummy| agent $dummy, did not stay in it)\$" <<< "$output" || true)"
[ "$struck" -eq "$hits" ] || fail "$struck arrows reported in the dummy, $hits hits counted"$'\n'"$output"
health="$(sed -n 's/^Dummy health: \([0-9.]*\) -> \([0-9.]*\)$/\1 \2/p' <<< "$output")"
[ -n "$health" ] || fail "no dummy health"$'\n'"$output"
read -r health_before health_after <<< "$health"
awk -v a="$health_before" -v b="$health_after" 'BEGIN { exit !(b < a) }' ||
  fail "the dummy's health did not fall ($health_before -> $health_after)"
landed="$(grep -c '^  arrow [0-9]*: miss, stuck in the ground at .*; pick-up item [0-9]* (itm_field_arrows, 1 left)$' <<< "$output" || true)"
[ "$landed" -eq "$items" ] || fail "$landed arrows in the ground with an item, $items counted"$'\n'"$output"
[ "$items" -gt 0 ] && [ "$stuck" -ge "$items" ] || fail "$stuck stuck, $items pick-up items"$'\n'"$output"
grep -q -x "Ammunition: 30 -> 20" <<< "$output" || fail "the ammunition did not fall from 30 to 20"$'\n'"$(grep '^Ammunition' <<< "$output")"
echo "zyn_battle --range: ok"

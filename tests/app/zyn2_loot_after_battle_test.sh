#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample, every frame a step of 0.1 s of game time: a new
# game's main party walks into the forest and meets the bandits' camp, whose
# encounter menu's "Fight." starts the battle that the AI fights out. Once
# no bandit stands, the menu after the battle offers "Take the loot."
# (tv1: its three options), which opens the inventory beside the band's
# spoils: the camp's stores and what the bandits carried in the left pane,
# the captain's own inventory on the right, his arms and outfit between
# them (tv2). The battle's random numbers come from the clock, so a run
# whose bandits win is skipped (77), as is one without an EGL context.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

menu=$(main_menu_frame)
f() { echo $((menu + $1)); }
# The walk and the fight as the encounter run plays them; the battle lasts
# about a minute of game time, the menu comes back when it is over.
new_game=$(at 850 350)
set_out=$(at 335 667)
forest=$(at 938 318)
camp=$(at 838 673)
fight=$(at 334 668)
take_loot=$(at 334 774)       # the third option, after a won battle
return_button=$(at 875 927)
clicks="$(f 4):$new_game,$(f 20):$set_out,$(f 45):$forest,$(f 135):$camp,$(f 180):$fight,$(f 905):$take_loot"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.1 ZYN2_FRAMES=$(f 923) \
  ZYN2_KEYS="$(f 900):0xB7,$(f 920):0xB7" ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
keep_pictures loot
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
! grep -q "STR NOT FOUND" "$log" || fail "a text is missing: $(grep 'STR NOT FOUND' "$log" | head -3)"
expect_no_script_error "the fight and the loot"
grep -q "The mission is over after" "$log" || fail "the battle did not end"
for shot in tv1.png tv2.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# tv1: a third option, the loot, below "Leave." only when the bandits were beaten.
third=$("$probe" "$shots/tv1.png" bright $(box 270 755 400 790) 80)
if [ "$third" -lt 150 ]; then
  echo "SKIP: the bandits won this run's battle; the menu after it offers no loot"
  exit 77
fi
# tv2: the inventory's Return button, which the menu lacks, and the spoils'
# pictures in the left pane's first row, whose last row stays empty.
button=$("$probe" "$shots/tv2.png" pixel "${return_button%,*}" "${return_button#*,}")
(( 16#${button:0:2} > 0x90 )) || fail "tv2.png shows no Return button: $button"
lit=$("$probe" "$shots/tv2.png" bright $(box 22 148 280 258) 80)
[ "$lit" -ge 3000 ] || fail "tv2.png shows $lit light pixels of the spoils in the left pane's first row"
lit=$("$probe" "$shots/tv2.png" bright $(box 22 620 280 730) 80)
[ "$lit" -lt 500 ] || fail "tv2.png's left pane holds more than the spoils ($lit light pixels in its last row)"
echo "PASS"

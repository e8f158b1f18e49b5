#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# keys and clicks on the Sample's layout: a new campaign is started from the
# main menu, then the debug console's key (Ctrl+Shift+B, in cheat mode)
# starts a custom battle whose player's agent wields the captain's bow. The
# inventory key opens the inventory window over the battle (tv2: the
# captain's equipment between his inventory and the empty discard pile);
# the bow is carried from the first weapon slot into the inventory, whose
# slot then describes it (tv3: the description's panel), and the bearded
# axe from the third weapon slot onto the first (tv4). Return goes back to
# the battle, the Leave key ends it, and a second custom battle's player's
# agent carries the axe in the first slot and wields it (tv6).
# The run draws with the render thread, which may still be drawing the
# window's last frame when leaving it frees the scroll panels.
# Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
battle_pictures_run_setup

# The first run's screenshot gives the picture size clicks are reckoned from.
size_run() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAMES=5 ZYN2_KEYS=3:0xB7 "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  size=$("$probe" "$shots/tv1.png" size) || fail "no screenshot"
  rm -rf "$work/game/Logs" "$log" "$shots"
}
size_run
width=${size%x*}
height=${size#*x}
# A point of the UI's screen space in pixels: x and y in thousandths, y
# from the bottom (0) to the top (750).
at() { echo "$(( width * $1 / 1000 )),$(( height * (750 - $2) / 750 ))"; }

start=$(main_menu_frame)
f() { echo $((start + $1)); }
# The Sample's layout (game_variables.txt): the main menu's new game button
# at (0.85, 0.487); in the inventory the player's pane from x 0.72 and the
# equipment panel's arms from x 0.36, both from y 0.64 down in slots of
# 0.088; the Return button at (0.8, 0.03), 0.15 wide and 0.05 high.
new_game=$(at 850 487)
weapon_slot_0=$(at 404 594)
weapon_slot_2=$(at 404 418)
inventory_slot_0=$(at 764 596)
no_cost=$(at 500 55)
return_button=$(at 875 55)
keys="$(f 35):0x1D,$(f 35):0x2A,$(f 35):0x30,$(f 50):0xB7,$(f 60):0x17,$(f 68):0xB7,$(f 78):0xB7,$(f 88):0xB7"
keys="$keys,$(f 100):0xB7,$(f 110):0x0F,$(f 130):0x1D,$(f 130):0x2A,$(f 130):0x30,$(f 145):0xB7"
clicks="$(f 4):$new_game,$(f 64):$no_cost,$(f 72):$weapon_slot_0,$(f 76):$inventory_slot_0,$(f 80):$weapon_slot_2"
clicks="$clicks,$(f 84):$weapon_slot_0,$(f 92):$return_button"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAMES=$(f 150) ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" \
  "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
# ZYN2_TEST_SHOTS names a folder that keeps the pictures for a person to look at.
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then mkdir -p "$ZYN2_TEST_SHOTS" && cp "$shots"/*.png "$ZYN2_TEST_SHOTS"/; fi
grep -q "ERROR" "$log" && fail "errors in the log: $(grep ERROR "$log" | head -3)"
grep -q "Starting game..." "$log" || fail "the new game did not start"
[ "$(grep -c -E "Custom battle: 8 men a side" "$log")" -eq 2 ] || fail "the console's key did not start two custom battles"
first="its weapons itm_hunting_bow, itm_field_arrows, itm_bearded_axe, itm_arming_sword"
second="its weapons itm_bearded_axe, itm_field_arrows, nothing, itm_arming_sword"
grep -q -F "$first" "$log" || fail "the first battle's player's agent did not carry the captain's weapons"
grep -q -F "$second" "$log" || fail "the second battle's player's agent does not carry the axe in the first slot"
grep -F "The player's agent wields" "$log" | tail -1 | grep -q -F "wields itm_bearded_axe" ||
  fail "the second battle's player's agent does not wield the axe: $(grep -F "The player's agent wields" "$log" | tail -1)"
for shot in tv2.png tv3.png tv4.png tv6.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# tv2: the inventory's board (dark brown) behind the panes, not the battle's
# sky or field; the Return button bronze. tv3: the bow's description, a dark
# panel with bright lines, beside the first inventory slot.
bright_in() { "$probe" "$1" bright "$2" "$3" "$4" "$5" 160; }
reddish_brown() { local c="$1"; (( 16#${c:0:2} >= 16#${c:2:2} && 16#${c:2:2} >= 16#${c:4:2} && 16#${c:0:2} < 0x80 )); }
board=$("$probe" "$shots/tv2.png" pixel $((width / 2)) $((height / 100 + 1)))
reddish_brown "$board" || fail "tv2.png shows no inventory board at the top: $board"
button=$("$probe" "$shots/tv2.png" pixel "${return_button%,*}" $((${return_button#*,} - height / 50)))
(( 16#${button:0:2} > 0x90 )) || fail "tv2.png shows no Return button: $button"
# The description's panel (0x101010) at three corners of its box, whose
# lines are bright; tv2, before, shows none of it there.
for corner in "665 174" "877 174" "645 371"; do
  set -- $corner
  x=$((width * $1 / 1000)); y=$((height * $2 / 1000))
  [ "$("$probe" "$shots/tv3.png" pixel $x $y)" = "101010" ] || fail "tv3.png shows no description's panel at ($x, $y)"
  [ "$("$probe" "$shots/tv2.png" pixel $x $y)" != "101010" ] || fail "tv2.png already shows a panel at ($x, $y)"
done
lines=$(bright_in "$shots/tv3.png" $((width * 645 / 1000)) $((height * 174 / 1000)) $((width * 887 / 1000)) $((height * 377 / 1000)))
[ "$lines" -gt 100 ] || fail "tv3.png's description shows $lines bright pixels of its lines"
exit 0

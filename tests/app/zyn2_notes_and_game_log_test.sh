#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# keys and clicks on the Sample: a new game sets out onto the campaign map,
# whose quests key opens the notes on the letter's quest (tv1: its note,
# which links to Westmarch, and the list of both quests); the link opens
# Westmarch's page (tv2: its two notes, the quests that link to it and the
# map button, since the notes came from the map); Back and Forward walk
# back to the quest and on to the town again; the game log button shows
# the campaign's log (tv3: the two lines the Sample's start logged); Return
# goes back to the map, whose game log key opens the recent messages (tv4).
# Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

# A point of the UI's screen space in pixels: x and y in thousandths, y
# from the bottom (0) to the top (750).
row() { echo $(( height * (750 - $1) / 750 )); }
column() { echo $(( width * $1 / 1000 )); }
ui_at() { echo "$(column "$1"),$(row "$2")"; }
# A box of the UI's screen space (x0 y0 x1 y1, thousandths, y up) as the probe's pixel box.
ui_box() { echo "$(column "$1") $(row "$4") $(column "$3") $(row "$2")"; }

menu=$(main_menu_frame)
# After "Set out." the character is created first; every later frame waits for it.
c=$((creation_frames + 4))
# The Sample's layout: the main menu's new game, the start menu's "Set
# out.", the Westmarch link of the quest's note (the page's first line from
# x 0.05, y 0.66), the notes' Back and Forward (y 0.105) and the bottom
# row's Game Log (y 0.025 to 0.061) and Return.
new_game=$(ui_at 850 487)
set_out=$(ui_at 335 249)
westmarch_link=$(ui_at 445 650)
back=$(ui_at 100 120)
forward=$(ui_at 210 120)
game_log=$(ui_at 80 43)
return_button=$(ui_at 940 43)
# Each frame a tenth of a second, so that the start's messages have faded
# from the screen before the notes open.
keys="$(creation_keys $((menu + 20))),$((menu + c + 130)):0x10,$((menu + c + 134)):0xB7,$((menu + c + 140)):0xB7,$((menu + c + 154)):0xB7,$((menu + c + 162)):0x26"
keys="$keys,$((menu + c + 166)):0xB7"
clicks="$((menu + 4)):$new_game,$((menu + 16)):$set_out,$(creation_clicks $((menu + 20))),$((menu + c + 136)):$westmarch_link,$((menu + c + 143)):$back"
clicks="$clicks,$((menu + c + 146)):$forward,$((menu + c + 150)):$game_log,$((menu + c + 158)):$return_button"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.1 ZYN2_FRAMES=$((menu + c + 170)) ZYN2_KEYS="$keys" \
  ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
keep_pictures notes
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
! grep -q "Unable to find m" "$log" || fail "a screen misses a mesh or material: $(grep 'Unable to find m' "$log")"
! grep -q "Could not find any definition" "$log" || fail "a widget has no layout: $(grep 'Could not find any' "$log")"
grep -q "Read 3 info pages from info_pages.txt." "$log" || fail "the Sample's info pages were not read"
expect_no_script_error "the notes run"
for shot in tv1.png tv2.png tv3.png tv4.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# The pages differ where their titles and texts are; the map button shows on
# the town's page only, which the click on the quest note's link opened.
differing=$("$probe" "$shots/tv1.png" differ "$shots/tv2.png" $(ui_box 40 500 660 730) 40)
[ "$differing" -ge 2000 ] || fail "the town's page (tv2) looks like the quest's (tv1): $differing pixels differ"
differing=$("$probe" "$shots/tv1.png" differ "$shots/tv2.png" $(ui_box 420 105 560 140) 40)
[ "$differing" -ge 300 ] || fail "no map button on the town's page (tv2): $differing pixels differ"
differing=$("$probe" "$shots/tv1.png" differ "$shots/tv3.png" $(ui_box 30 80 960 730) 40)
[ "$differing" -ge 2000 ] || fail "the game log (tv3) looks like the notes (tv1): $differing pixels differ"
differing=$("$probe" "$shots/tv3.png" differ "$shots/tv4.png" $(ui_box 30 80 960 730) 40)
[ "$differing" -ge 500 ] || fail "the recent messages (tv4) look like the game log (tv3): $differing pixels differ"
echo "PASS"

#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample: a new game from the main menu sets out from the
# Sample's start menu onto the campaign map, which shows the world map with the main party and the bar with its
# buttons, the time of day and the date (tv1). A click on the land to the
# party's right before the forest sends it there while the campaign's time
# runs, and the wait key lets time run on once it has arrived: the camera
# has followed it away from the start and the clock reads later (tv2); the
# quick-save key then saves the campaign, and the campaign
# runner, going on from that savegame, finds the main party away from
# where a new campaign puts it and the hour later than a new campaign's.
# In a second run a click on Westmarch shows the town's tooltip with its
# defenders (tv1 of that run). Exits 77 (skipped) when no EGL context can
# be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
campaign="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

run_zyn2() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl "$@" "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
  ! grep -q "Unable to find mesh" "$log" || fail "a screen misses a mesh: $(grep 'Unable to find mesh' "$log")"
  ! grep -q "STR NOT FOUND" "$log" || fail "a text is missing: $(grep 'STR NOT FOUND' "$log" | head -3)"
}

menu=$(main_menu_frame)
new_game=$(at 850 350)  # the Sample's new game button (x 0.72..0.98, y 0.465..0.51 of 0.75)
set_out=$(at 335 667)   # the start menu's "Set out."
# "Set out." opens the character window, where the character is created
# first; the map shows $c frames later than it did straight after it.
c=$((creation_frames + 4))
map_shown=$((menu + c + 39))
walk_click=$((menu + c + 46))
wait_held=$((menu + c + 160))  # the wait key (space) held 90 frames: the party has arrived, time runs on
walked_shown=$((menu + c + 255))
quick_save=$((menu + c + 257))
run_zyn2 ZYN2_FRAMES=$((menu + c + 260)) \
  ZYN2_KEYS="$(creation_keys $((menu + 24))),$map_shown:0xB7,$wait_held:0x39/90,$walked_shown:0xB7,$quick_save:0x58" \
  ZYN2_CLICKS="$((menu + 4)):$new_game,$((menu + 20)):$set_out,$(creation_clicks $((menu + 24))),$walk_click:$(at 859 508)"
! grep -q "does not exist" "$log" || fail "a screen was missing: $(grep 'does not exist' "$log")"
for shot in tv1.png tv2.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
keep_pictures walk
# tv1 and tv2: the bar's six buttons and their labels along the bottom, the
# time of day and the date at its right end.
for shot in tv1.png tv2.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 90 945 800 995) 150)
  [ "$lit" -ge 3000 ] || fail "$shot shows $lit light pixels of the bar's buttons"
  lit=$("$probe" "$shots/$shot" bright $(box 830 945 1000 1000))
  [ "$lit" -ge 60 ] || fail "$shot shows $lit bright pixels of the time of day and the date"
done
# The camera followed the party across the map: most of the view changed.
changed=$("$probe" "$shots/tv2.png" differ "$shots/tv1.png" $(box 0 150 1000 900) 40)
[ "$changed" -ge $((width * height / 10)) ] || fail "the view changed in only $changed pixels while the party walked"
grep -q "Renaming new savegame file..." "$log" || fail "the quick-save key saved nothing"

# Where the savegame's main party stands, and the hour, an hour later, and
# the same for a new campaign whose party was given no order.
fresh=$(ZYN2_VIDEO=headless timeout 300 "$campaign" --hours 1) || fail "zyn_campaign of a new campaign failed"
loaded=$(ZYN2_VIDEO=headless timeout 300 "$campaign" --load 0 --hours 1) || fail "zyn_campaign --load 0 failed"$'\n'"$loaded"
fresh_party=$(grep -m1 -E '^  party 0 ' <<< "$fresh" | sed -E 's/^(  party 0 "[^"]*": \([^)]*\)).*$/\1/')
loaded_party=$(grep -m1 -E '^  party 0 ' <<< "$loaded" | sed -E 's/^(  party 0 "[^"]*": \([^)]*\)).*$/\1/')
[ -n "$fresh_party" ] && [ -n "$loaded_party" ] || fail "no main party reported"$'\n'"$fresh"$'\n'"$loaded"
[ "$fresh_party" != "$loaded_party" ] || fail "the saved main party stands where a new campaign's does: $loaded_party"
echo "A new campaign an hour on:$fresh_party, $(grep -m1 -o -E 'day [0-9]+, [0-9:]+' <<< "$fresh")"
echo "The saved one an hour on:$loaded_party, $(grep -m1 -o -E 'day [0-9]+, [0-9:]+' <<< "$loaded")"
hour_of() { grep -m1 -o -E 'day [0-9]+, [0-9]{2}:[0-9]{2}' <<< "$1" | sed -E 's/day ([0-9]+), ([0-9]{2}):([0-9]{2})/\1 \2 \3/'; }
read -r fresh_day fresh_hour fresh_minute <<< "$(hour_of "$fresh")"
read -r loaded_day loaded_hour loaded_minute <<< "$(hour_of "$loaded")"
fresh_minutes=$(((10#$fresh_day * 24 + 10#$fresh_hour) * 60 + 10#$fresh_minute))
loaded_minutes=$(((10#$loaded_day * 24 + 10#$loaded_hour) * 60 + 10#$loaded_minute))
[ "$loaded_minutes" -gt "$fresh_minutes" ] ||
  fail "the saved campaign's clock did not run on the map: day $loaded_day $loaded_hour:$loaded_minute"
rm -rf "$work/game/Logs" "$log" "$shots"

# Westmarch's tooltip: a click on the town, and the mouse stays over it.
# The run ends at once: the party the click sent to the town must not reach it.
town_click=$((menu + 41))
tooltip_shown=$((menu + 45))
run_zyn2 ZYN2_FRAMES=$((menu + 46)) ZYN2_KEYS="$tooltip_shown:0xB7" ZYN2_CLICKS="$((menu + 4)):$new_game,$town_click:$(at 186 533)"
keep_pictures town
# The tooltip's dark panel below the town's label (where the land and the
# walls are lighter), with its light lines of text.
read -r x0 y0 x1 y1 <<< "$(box 135 545 285 640)"
lit=$("$probe" "$shots/tv1.png" bright "$x0" "$y0" "$x1" "$y1" 40)
dark=$(((x1 - x0) * (y1 - y0) - lit))
[ "$dark" -ge $(((x1 - x0) * (y1 - y0) / 2)) ] || fail "the town's tooltip panel shows in only $dark dark pixels"
lit=$("$probe" "$shots/tv1.png" bright "$x0" "$y0" "$x1" "$y1" 150)
[ "$lit" -ge 300 ] || fail "the town's tooltip shows $lit light pixels of its lines"
echo "PASS"

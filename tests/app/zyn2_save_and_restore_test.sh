#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# keys and clicks on the Sample: a new game's start menu sets out onto the
# campaign map;
# Escape opens the escape menu with its six buttons (tv2), whose "Save"
# saves the campaign into the new game's slot and returns to the map; a
# second Escape and "Quit Without Saving" go back to the main menu, whose
# restore loads that slot through the loading stages onto the map again
# (tv5, "The savegame of slot 0 is loaded."). The quick-save key then saves
# the restored campaign while its map stands paused, so both files hold the
# same moment: the campaign runner reads each and finds the same digest of
# the whole campaign (clock, parties, map events), and going on from each
# for an hour the same calendar and main party. Exits 77 (skipped) when no
# EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
campaign="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

# A point of the UI's screen space in pixels: x and y in thousandths, y
# from the bottom (0) to the top (750).
row() { echo $(( height * (750 - $1) / 750 )); }
column() { echo $(( width * $1 / 1000 )); }
at() { echo "$(column "$1"),$(row "$2")"; }
bright_in() { "$probe" "$1" bright "$(column "$2")" "$(row "$5")" "$(column "$4")" "$(row "$3")" "${6:-160}"; }

menu=$(main_menu_frame)
# The Sample's layout (game_variables.txt): the main menu's new game and
# restore buttons, the escape menu's column of 0.25 x 0.05 buttons from
# x 0.375 ("Save" at y 0.33, "Quit Without Saving" at 0.135), the save
# window's panel of slot 0 and its "Restore"; the start menu's "Set out.".
new_game=$(at 850 487)
set_out=$(at 335 249)
save=$(at 500 355)
quit=$(at 500 160)
restore=$(at 850 432)
slot=$(at 253 560)
load=$(at 275 75)
# "Set out." opens the character window, where the character is created
# first: what follows it comes $c frames later than it did.
c=$((creation_frames + 4))
keys="$(creation_keys $((menu + 18))),$((menu + c + 28)):0xB7,$((menu + c + 30)):0x01,$((menu + c + 34)):0xB7"
keys="$keys,$((menu + c + 45)):0x01,$((menu + c + 110)):0xB7,$((menu + c + 118)):0x58"
clicks="$((menu + 4)):$new_game,$((menu + 16)):$set_out,$(creation_clicks $((menu + 18))),$((menu + c + 37)):$save"
clicks="$clicks,$((menu + c + 52)):$quit,$((menu + c + 75)):$restore,$((menu + c + 82)):$slot,$((menu + c + 86)):$load"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$((menu + c + 125)) ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" \
  "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
! grep -q "Unable to find m" "$log" || fail "a screen misses a mesh or material: $(grep 'Unable to find m' "$log")"
! grep -q "does not exist" "$log" || fail "a screen was missing: $(grep 'does not exist' "$log")"
in_order "Starting game..." "Launching game..." "Saving game..." "Renaming new savegame file..." "Loading game..." \
  "Launching game..." "The savegame of slot 0 is loaded." "Saving game..." "Renaming new savegame file..."
for shot in tv1.png tv2.png tv3.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# tv2: the escape menu's six button texts down the middle.
lit=$(bright_in "$shots/tv2.png" 380 140 620 470)
[ "$lit" -ge 1500 ] || fail "tv2.png shows $lit bright pixels of the escape menu's buttons"
# tv3: the restored map with its bar of buttons along the bottom.
lit=$(bright_in "$shots/tv3.png" 90 4 800 41 150)
[ "$lit" -ge 3000 ] || fail "tv3.png shows $lit light pixels of the restored map's bar"

# The escape menu's save, kept as the backup when the quick save replaced
# it, and the quick save of the restored campaign.
expect_last_save_as_the_one_before "the escape menu's save"
report() {
  ZYN2_VIDEO=headless timeout 300 "$campaign" --load "$1" --hours 1 | grep -E '^Loaded slot|^Calendar|^  party 0 ' |
    sed -E 's/^Loaded slot [0-9]+/Loaded slot/'
}
saved=$(report 1) || fail "zyn_campaign --load 1 failed"
restored=$(report 0) || fail "zyn_campaign --load 0 failed"
grep -q '^Calendar' <<< "$saved" && grep -q '^  party 0 ' <<< "$saved" ||
  fail "the runner reported no calendar or main party"$'\n'"$saved"
[ "$saved" = "$restored" ] || fail "the restored campaign is not the saved one:"$'\n'"$saved"$'\n'"$restored"
echo "PASS"

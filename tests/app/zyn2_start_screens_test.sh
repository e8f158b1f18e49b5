#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample's layout: the main menu shows its buttons and
# versions beside the Sample's panel (tv1); "Start a New Game" goes through
# the loading screen's stages, each logged in order, with the status line
# and a hint (tv2), into the Sample's start menu (tv3), whose "Set out."
# leads onto the new campaign's map (tv4); the credits roll their lines. A
# campaign the campaign runner saved into slot 0 is then restored: the
# restore button opens the save and load window with the slot's panel and
# its date (tv5), the panel and "Restore" load it through the loading
# stages into the campaign map, and the module's hook names the slot.
# Exits 77 (skipped) when no EGL context can be made.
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
bright_in() { "$probe" "$1" bright "$(column "$2")" "$(row "$5")" "$(column "$4")" "$(row "$3")" 160; }

# Loading takes a frame for each module.ini line and each texture, and a
# few more; the menu then shows at frame $menu.
module_lines=$(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$work/game/Modules/Sample/module.ini" | grep -c .)
textures=$(cat "$source_dir"/tools/game_resources/CommonRes/*.txt "$source_dir"/tools/game_resources/Modules/Sample/Resource/*.txt |
           grep -c -E '^texture ')
menu=$((module_lines + textures + 30))
# The Sample's buttons (game_variables.txt): a column from x 0.72, 0.26 wide
# and 0.045 high; the new game's at y 0.465, the restore's at 0.41, the
# credits' at 0.245.
new_game=$(at 850 487)
restore=$(at 850 432)
credits=$(at 850 267)
# The start menu's one option, below its text.
set_out=$(at 335 249)

# The new game: clicked five frames after the menu shows; the loading
# screen's first stage frame follows the click's release.
run_zyn2() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 "$@" "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log")"
  ! grep -q "Unable to find mesh" "$log" || fail "a screen misses a mesh: $(grep 'Unable to find mesh' "$log")"
  ! grep -q "does not exist" "$log" || fail "a screen is missing: $(grep 'does not exist' "$log")"
}
run_zyn2 ZYN2_FRAMES=$((menu + 36)) ZYN2_KEYS=$menu:0xB7,$((menu + 8)):0xB7,$((menu + 18)):0xB7,$((menu + 32)):0xB7 \
  ZYN2_CLICKS="$((menu + 4)):$new_game,$((menu + 21)):$set_out"
in_order "Loading time:" "Creating game..." "Loading setting data..." "Read 4 factions" "Starting game..." \
  "Read 7 parties from parties.txt." "Loading map..." "Initializing map..." "Initializing meta mission..." \
  "Launching game..."
! grep -q "Loading game..." "$log" || fail "a new game read a savegame"
# The Sample's game_start writes this line: the new campaign runs it once,
# and the main menu's game of the start-up (no campaign) not at all.
starts=$(grep -c -F "The sum of 1 to 100 is 5050." "$log" || true)
[ "$starts" -eq 1 ] || fail "game_start ran $starts times for one new game"
in_order "Starting game..." "Initializing meta mission..." "The sum of 1 to 100 is 5050." "Launching game..."
for shot in tv1.png tv2.png tv3.png tv4.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# tv1: the menu's buttons in their column, the versions at the bottom right.
lit=$(bright_in "$shots/tv1.png" 720 190 990 520)
[ "$lit" -ge 400 ] || fail "tv1.png shows $lit bright pixels of the menu's buttons"
lit=$(bright_in "$shots/tv1.png" 800 8 990 60)
[ "$lit" -ge 100 ] || fail "tv1.png shows $lit bright pixels of the version texts"
# tv2: the loading screen's status line on its dark bar along the bottom,
# and the hint on its light plane at the right.
lit=$(bright_in "$shots/tv2.png" 300 10 700 45)
[ "$lit" -ge 100 ] || fail "tv2.png shows $lit bright pixels of the status line"
lit=$(bright_in "$shots/tv2.png" 620 195 950 225)
[ "$lit" -ge 2000 ] || fail "tv2.png shows $lit bright pixels of the hint's plane"
# tv3: the loading screen has gone: the start menu's text along the top
# and its option below, no map bar yet.
lit=$(bright_in "$shots/tv3.png" 620 195 950 225)
[ "$lit" -lt 1000 ] || fail "tv3.png still shows $lit bright pixels where the hint's plane was"
lit=$(bright_in "$shots/tv3.png" 20 640 660 690)
[ "$lit" -ge 300 ] || fail "tv3.png shows $lit bright pixels of the start menu's text"
lit=$(bright_in "$shots/tv3.png" 290 235 380 262)
[ "$lit" -ge 50 ] || fail "tv3.png shows $lit bright pixels of \"Set out.\""
lit=$("$probe" "$shots/tv3.png" bright "$(column 100)" "$(row 40)" "$(column 800)" "$(row 10)" 150)
[ "$lit" -lt 1000 ] || fail "tv3.png shows $lit light pixels of a map bar under the start menu"
# tv4: "Set out." leads onto the campaign map, its bar's buttons along the
# bottom (their light faces as the renderer decodes vertex colours).
lit=$("$probe" "$shots/tv4.png" bright "$(column 100)" "$(row 40)" "$(column 800)" "$(row 10)" 150)
[ "$lit" -ge 3000 ] || fail "tv4.png shows $lit light pixels of the map's bar"
# ZYN2_TEST_SHOTS names a folder that keeps the pictures for a person to look at.
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then mkdir -p "$ZYN2_TEST_SHOTS" && cp "$shots"/*.png "$log" "$ZYN2_TEST_SHOTS"/; fi
rm -rf "$work/game/Logs" "$log" "$shots"

# The credits: the title and the lines down the middle.
run_zyn2 ZYN2_FRAMES=$((menu + 20)) ZYN2_KEYS=$((menu + 15)):0xB7 ZYN2_CLICKS="$((menu + 4)):$credits"
cp "$shots/tv1.png" "$work/credits.png"
lit=$(bright_in "$work/credits.png" 300 440 700 620)
[ "$lit" -ge 300 ] || fail "the credits show $lit bright pixels of their lines"
lit=$(bright_in "$work/credits.png" 870 190 990 520)
[ "$lit" -eq 0 ] || fail "the credits still show $lit bright pixels of the menu's column"
rm -rf "$work/game/Logs" "$log" "$shots"

# A campaign of three hours saved into slot 0 by the campaign runner.
saved=$(ZYN2_VIDEO=headless timeout 300 "$campaign" --hours 3 --save 0) || fail "zyn_campaign --save 0 failed"$'\n'"$saved"
grep -q -x "Saved slot 0" <<< "$saved" || fail "no save reported"$'\n'"$saved"
rm -rf "$work/game/Logs" "$log"

# Restore: the window opens four frames after the click, the panel of slot
# 0 (x 0.16, y 0.5, 0.12 high) and "Restore" (x 0.2, y 0.05) are clicked.
run_zyn2 ZYN2_FRAMES=$((menu + 40)) ZYN2_KEYS=$((menu + 8)):0xB7 \
  ZYN2_CLICKS="$((menu + 4)):$restore,$((menu + 10)):$(at 253 560),$((menu + 14)):$(at 275 75)"
in_order "Loading time:" "Creating game..." "Loading setting data..." "Loading game..." "Loading map..." \
  "Initializing map..." "Initializing meta mission..." "Launching game..." "The savegame of slot 0 is loaded."
! grep -q "Starting game..." "$log" || fail "the restore started a new game"
# tv1 (the first picture of this run): the panel with its date, and the
# three buttons along the bottom.
lit=$(bright_in "$shots/tv1.png" 165 540 345 600)
[ "$lit" -ge 50 ] || fail "the save window shows $lit bright pixels of the panel's date"
# The buttons' light faces (their colour as the renderer decodes vertex colours).
lit=$("$probe" "$shots/tv1.png" bright "$(column 200)" "$(row 100)" "$(column 810)" "$(row 50)" 120)
[ "$lit" -ge 10000 ] || fail "the save window shows $lit light pixels of its buttons"
echo "PASS"

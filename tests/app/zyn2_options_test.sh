#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample's layout, each frame one fixed step of game time:
# the main menu's options button opens the options at the battle tab (tv1);
# the row of tabs leads to the campaign (tv2), video (tv3), sound (tv4) and
# input options (tv5), each drawn on the Sample's own background, tabs and
# control frames (a mesh the screens name that the Sample lacks fails the
# run). In the battle tab the block direction's arrow moves it on, in the
# sound tab the music switch is turned off, and Done shows the notice that
# the change needs a restart (notice.png), writes both to the configuration
# file and, once the notice is answered, returns to the main menu.
# In the input tab the language combo (its list opens below it) switches to
# German: language.txt says "de" and the tab is built again in German
# (german.png).
# ZYN2_OPTIONS_PICTURES=<folder> keeps the pictures there.
# Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

row() { echo $(( height * (750 - $1) / 750 )); }
column() { echo $(( width * $1 / 1000 )); }
at() { echo "$(column "$1"),$(row "$2")"; }
bright_in() { "$probe" "$1" bright "$(column "$2")" "$(row "$5")" "$(column "$4")" "$(row "$3")" 160; }

menu=$(main_menu_frame)
# The Sample's options button (x 0.72, y 0.3, 0.26 x 0.045); its tabs 0.125
# wide along y 0.705..0.745 from x 0 (game_variables.txt): battle, campaign,
# multiplayer, video, sound, input...; Done at (0.8, 0.05).
options=$(at 850 322)
campaign_tab=$(at 187 725)
video_tab=$(at 437 725)
sound_tab=$(at 562 725)
input_tab=$(at 687 725)

run_zyn2() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 "$@" "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log")"
  # Every mesh the tabs name is in the Sample: a missing one would draw the
  # fallback and cover the picture with the warning.
  ! grep -q "Unable to find" "$log" || fail "the options name what the Sample lacks: $(grep "Unable to find" "$log")"
}
# A shot four frames after each click.
shot_frames="$((menu + 8)):0xB7,$((menu + 14)):0xB7,$((menu + 20)):0xB7,$((menu + 26)):0xB7,$((menu + 32)):0xB7"
run_zyn2 ZYN2_FRAMES=$((menu + 36)) ZYN2_KEYS="$shot_frames" \
  ZYN2_CLICKS="$((menu + 4)):$options,$((menu + 10)):$campaign_tab,$((menu + 16)):$video_tab,$((menu + 22)):$sound_tab,$((menu + 28)):$input_tab"
tabs=(tv1.png tv2.png tv3.png tv4.png tv5.png)
for shot in "${tabs[@]}"; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
if [ -n "${ZYN2_OPTIONS_PICTURES:-}" ]; then
  mkdir -p "$ZYN2_OPTIONS_PICTURES"
  cp "$shots"/tv*.png "$ZYN2_OPTIONS_PICTURES/"
fi
# Each tab on the Sample's parchment (below the panel of rows), the chosen
# tab light and the others dark, its tab's texts along the top.
chosen_x=(15 140 390 515 640)
for i in "${!tabs[@]}"; do
  shot="$shots/${tabs[$i]}"
  [ "$("$probe" "$shot" pixel "$(column 500)" "$(row 12)")" = b99c60 ] ||
    fail "${tabs[$i]} is not drawn on the options' background: $("$probe" "$shot" pixel "$(column 500)" "$(row 12)")"
  chosen=$("$probe" "$shot" pixel "$(column "${chosen_x[$i]}")" "$(row 740)")
  other=$("$probe" "$shot" pixel "$(column 765)" "$(row 740)")
  [ "$chosen" != "$other" ] || fail "${tabs[$i]}: its tab looks like the controls tab ($chosen)"
  lit=$(bright_in "$shot" 0 700 1000 750)
  [ "$lit" -ge 300 ] || fail "${tabs[$i]} shows $lit bright pixels of the tabs"
done
# The battle tab's first row shows its slider's track (x 0.48, y 0.634):
# no control's frame further down spreads over the rows above it.
track=$("$probe" "$shots/tv1.png" pixel "$(column 480)" "$(row 634)")
[ "$track" = 30405b ] || fail "the battle tab's first slider shows $track instead of its track"
# Each tab's rows are its own: the panel of rows differs from the next tab's.
for i in 0 1 2 3; do
  differ=$("$probe" "$shots/${tabs[$i]}" differ "$shots/${tabs[$((i + 1))]}" \
           "$(column 40)" "$(row 650)" "$(column 740)" "$(row 420)" 40)
  [ "$differ" -ge 2000 ] || fail "${tabs[$i]} and ${tabs[$((i + 1))]} show the same rows ($differ pixels differ)"
done
rm -rf "$work/game/Logs" "$log" "$shots"

# The battle tab's block direction (its third row; the selector's right
# arrow at x 0.687, y 0.556) moved on to the next way; then the sound tab's
# second row, the music switch (its caption at x 0.09, y 0.61), turned off;
# Done (x 0.8, y 0.05) writes the configuration and tells that the music
# change needs a restart; the notice's button (the message window's layout)
# is left alone, so the options stay beneath it.
block_arrow=$(at 687 556)
music=$(at 110 607)
done_button=$(at 880 60)
run_zyn2 ZYN2_FRAMES=$((menu + 34)) ZYN2_KEYS="$((menu + 26)):0xB7" \
  ZYN2_CLICKS="$((menu + 4)):$options,$((menu + 8)):$block_arrow,$((menu + 12)):$sound_tab,$((menu + 16)):$music,$((menu + 20)):$done_button"
config=$(find "$HOME" -name qel_config.ini | head -1)
[ -n "$config" ] || fail "Done wrote no configuration file"
grep -q "^bMusic=false" "$config" || fail "the configuration does not hold the music switched off: $(grep -i music "$config")"
battle_section=$(sed -n '/^\[Battle\]/,/^\[/p' "$config" | tr -d '\r')
grep -qx "iDefendControl=1" <<< "$battle_section" ||
  fail "the configuration's [Battle] does not hold the block direction moved on: $(grep iDefendControl "$config")"
[ "$("$probe" "$shots/tv1.png" size)" = "$size" ] || fail "no picture of the notice"
if [ -n "${ZYN2_OPTIONS_PICTURES:-}" ]; then
  cp "$shots/tv1.png" "$ZYN2_OPTIONS_PICTURES/notice.png"
fi
rm -rf "$work/game/Logs" "$log" "$shots"

# The language combo at (0.435, 0.63); its open list shows the current
# language "en" in its first row and "de" 0.03 below.
combo=$(at 545 640)
second_row=$(at 545 576)
run_zyn2 ZYN2_FRAMES=$((menu + 30)) ZYN2_KEYS="$((menu + 24)):0xB7" \
  ZYN2_CLICKS="$((menu + 4)):$options,$((menu + 8)):$input_tab,$((menu + 12)):$combo,$((menu + 18)):$second_row"
language_file=$(find "$HOME" -name language.txt | head -1)
[ -n "$language_file" ] || fail "no language.txt"
chosen=$(cat "$language_file")
[ "$chosen" = "de" ] || fail "language.txt says \"$chosen\" after choosing de"
[ "$("$probe" "$shots/tv1.png" size)" = "$size" ] || fail "no picture of the German tab"
lit=$(bright_in "$shots/tv1.png" 0 700 1000 750)
[ "$lit" -ge 300 ] || fail "the German tab shows $lit bright pixels of the tabs"
if [ -n "${ZYN2_OPTIONS_PICTURES:-}" ]; then
  cp "$shots/tv1.png" "$ZYN2_OPTIONS_PICTURES/german.png"
fi
echo "PASS"

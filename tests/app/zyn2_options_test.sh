#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample's layout, each frame one fixed step of game time:
# the main menu's options button opens the options at their first tab, the
# video options (tv1); the row of tabs leads to the sound (tv2) and the
# input options (tv3); in the sound tab
# the music switch is turned off, and Done shows the notice that the change
# needs a restart (tv4), writes the configuration file with the new value
# and, once the notice is answered, returns to the main menu.
# In the input tab the language combo (its list opens below it) switches to
# German: language.txt says "de" and the tab is built again in German (tv5).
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
# wide along y 0.705..0.745 from x 0 (game_variables.txt), the video tab the
# fourth, sound the fifth, input the sixth; Done at (0.8, 0.05).
options=$(at 850 322)
sound_tab=$(at 562 725)
input_tab=$(at 687 725)
video_tab=$(at 437 725)
config="$HOME/.local/share/Torvane Kaldrin ZYN2/qel_config.ini"

run_zyn2() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 "$@" "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log")"
  # Every mesh the tabs name is in the Sample: a missing one would draw the
  # fallback and cover the picture with the warning.
  ! grep -q "Unable to find" "$log" || fail "the options name what the Sample lacks: $(grep "Unable to find" "$log")"
}
shot_frames="$((menu + 8)):0xB7,$((menu + 16)):0xB7,$((menu + 24)):0xB7"
run_zyn2 ZYN2_FRAMES=$((menu + 30)) ZYN2_KEYS="$shot_frames" \
  ZYN2_CLICKS="$((menu + 4)):$options,$((menu + 10)):$sound_tab,$((menu + 18)):$input_tab"
for shot in tv1.png tv2.png tv3.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
if [ -n "${ZYN2_OPTIONS_PICTURES:-}" ]; then
  mkdir -p "$ZYN2_OPTIONS_PICTURES"
  cp "$shots"/tv*.png "$ZYN2_OPTIONS_PICTURES/"
fi
# Each tab: its rows' texts in the panel at the left, the tabs along the top.
for shot in tv1.png tv2.png tv3.png; do
  lit=$(bright_in "$shots/$shot" 40 420 380 650)
  [ "$lit" -ge 300 ] || fail "$shot shows $lit bright pixels of its rows"
  lit=$(bright_in "$shots/$shot" 0 700 1000 750)
  [ "$lit" -ge 300 ] || fail "$shot shows $lit bright pixels of the tabs"
done
rm -rf "$work/game/Logs" "$log" "$shots"

# The sound tab's second row, the music switch (its caption at x 0.09, y
# 0.61), turned off; Done (x 0.8, y 0.05) writes the configuration and
# tells that the change needs a restart; the notice's button (the message
# window's layout) is left alone, so the options stay beneath it.
music=$(at 110 607)
done_button=$(at 880 60)
run_zyn2 ZYN2_FRAMES=$((menu + 30)) ZYN2_KEYS="$((menu + 22)):0xB7" \
  ZYN2_CLICKS="$((menu + 4)):$options,$((menu + 10)):$sound_tab,$((menu + 14)):$music,$((menu + 18)):$done_button"
config=$(find "$HOME" -name qel_config.ini | head -1)
[ -n "$config" ] || fail "Done wrote no configuration file"
grep -q "^bMusic=false" "$config" || fail "the configuration does not hold the music switched off: $(grep -i music "$config")"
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

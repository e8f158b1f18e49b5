#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks and keys on the Sample: a new game sets out from the start menu
# into the character window, which asks the saving policy and shows its
# tutorial; the player character is named, its attribute, skill and weapon
# points are spent (Done stays disabled until then) and Done goes on to
# the campaign map (tv1: the window at the start of the game, tv2: every
# point spent, tv3: the map). On the map the character key opens the
# character window again, with the troop's picture (tv4); its Statistics
# button opens the statistics window, whose Export writes the character
# file into the Characters folder (tv5: the export's message); back on the
# map, the bar's Character button opens the window too (tv6). Exits 77
# (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

menu=$(main_menu_frame)
f() { echo $((menu + $1)); }
new_game=$(at 850 350)     # the Sample's new game button
set_out=$(at 335 667)      # the start menu's "Set out."
realistic=$(at 493 574)    # the saving-policy question's first answer
tutorial_ok=$(at 502 657)  # the tutorial's Ok
name_box=$(at 150 154)
strength_plus=$(at 225 247)
crossbows_plus=$(at 958 329)
done_button=$(at 907 930)
stats_button=$(at 650 843)
export_button=$(at 693 174)
message_ok=$(at 502 657)
stats_done=$(at 773 853)
map_character=$(at 619 972)  # the map bar's Character button
face_done=$(at 915 909)      # the face generator's Done, which creation opens after the character's

clicks="$(f 4):$new_game,$(f 20):$set_out,$(f 24):$realistic,$(f 28):$tutorial_ok,$(f 44):$name_box"
for i in 0 1 2 3; do clicks="$clicks,$(f $((58 + 4 * i))):$strength_plus"; done
# The first four skills' "+", one level each.
for y in 128 169 208 249; do clicks="$clicks,$(f $((74 + (y - 128) / 10))):$(at 505 $y)"; done
for i in $(seq 0 9); do clicks="$clicks,$(f $((94 + 4 * i))):$crossbows_plus"; done
clicks="$clicks,$(f 140):$done_button,$(f 148):$face_done,$(f 190):$stats_button,$(f 200):$export_button"
clicks="$clicks,$(f 210):$message_ok,$(f 214):$stats_done,$(f 220):$done_button,$(f 230):$map_character"
# "ylva" and Enter into the name box; the screenshots.
keys="$(f 46):0x15,$(f 48):0x26,$(f 50):0x2F,$(f 52):0x1E,$(f 54):0x1C"
keys="$keys,$(f 40):0xB7,$(f 136):0xB7,$(f 170):0xB7,$(f 174):0x2E,$(f 186):0xB7,$(f 206):0xB7,$(f 240):0xB7"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$(f 244) \
  ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
keep_pictures character
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
! grep -q "Unable to find mesh" "$log" || fail "a screen misses a mesh: $(grep 'Unable to find mesh' "$log")"
! grep -q "STR NOT FOUND" "$log" || fail "a text is missing: $(grep 'STR NOT FOUND' "$log" | head -3)"
for shot in tv1.png tv2.png tv3.png tv4.png tv5.png tv6.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# The character window's parchment behind its right column (tv1, tv2, tv4,
# tv6), where the map (tv3) shows land and the statistics window (tv5) black.
for shot in tv1.png tv2.png tv4.png tv6.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 700 450 1000 530) 140)
  [ "$lit" -ge $((width * height / 50)) ] || fail "$shot shows no character window ($lit parchment pixels)"
done
for shot in tv3.png tv5.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 700 450 1000 530) 140)
  [ "$lit" -lt $((width * height / 50)) ] || fail "$shot shows a character window ($lit parchment pixels)"
done
characters="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/Characters"
[ -f "$characters/ylva.txt" ] || fail "no character file in $characters: $(ls -la "$characters" 2>&1)"
grep -q '^ name = ylva$' "$characters/ylva.txt" || fail "the file names another character: $(head -3 "$characters/ylva.txt")"
grep -q '^ strength = 18$' "$characters/ylva.txt" || fail "the spent strength is not in the file: $(grep strength "$characters/ylva.txt")"

#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display): once the
# Sample module has loaded, zyn2 opens the main menu, which runs the
# module's start presentation: the Sample's panel with its title, the
# "Greet" and "Close" buttons, the slider and its "Volume: 0" text. The
# screenshot key takes tv1.png of it; a scripted click of the left button on
# "Greet" (ZYN2_CLICKS, through the input layer as a real mouse's) changes
# the title, which tv2.png shows, while the rest of the panel stays as it
# was. Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

# The pixel row of a height of the UI's screen space (0 at the bottom, 0.75
# at the top), given in thousandths.
row() { echo $(( height * (750 - $1) / 750 )); }
column() { echo $(( width * $1 / 1000 )); }

# Once the menu shows, the screenshot key at `first`, the click on "Greet"
# (its centre: x 0.5, y 0.475) five frames later, the second screenshot five
# after that.
first=$(main_menu_frame)
click=$((first + 5))
second=$((first + 10))
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAMES=$((second + 5)) ZYN2_KEYS=$first:0xB7,$second:0xB7 \
  ZYN2_CLICKS="$click:$(column 500),$(row 475)" "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
grep -q "Loading time:" "$log" || fail "loading did not finish"
grep -q "ERROR" "$log" && fail "errors in the log"
grep -q "Unable to find mesh" "$log" && fail "the panel misses a mesh: $(grep 'Unable to find mesh' "$log")"
for shot in tv1.png tv2.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done

# Whether two colours "rrggbb" differ by at most 8 in each channel.
near_colour() {
  local a="$1" b="$2" i
  for i in 0 2 4; do
    local d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
    [ "${d#-}" -le 8 ] || return 1
  done
}
# Bright pixels (a channel at least 160) of a band of the picture: x and y
# in thousandths, y of the UI's screen space.
bright_in() {
  "$probe" "$1" bright "$(column "$2")" "$(row "$5")" "$(column "$4")" "$(row "$3")" 160
}
differ_in() {
  "$probe" "$1" differ "$2" "$(column "$3")" "$(row "$6")" "$(column "$5")" "$(row "$4")" 16
}

# The panel's parts where its scripts place them, each centred on x 0.5:
# the title above y 0.6, the buttons above 0.46 and 0.38, the slider's
# track (0.25 wide from x 0.375, 0.03 high from y 0.26) with its handle at
# the left end for the value 0, and the value's text above 0.18 (its
# digit: the module's message lines on the left reach below "Volume").
for part in "title 300 580 700 660" "Greet 400 455 600 500" "Close 400 375 600 420" "value 530 170 560 215"; do
  set -- $part
  lit=$(bright_in "$shots/tv1.png" "$2" "$3" "$4" "$5") || fail "no probe of tv1.png"
  [ "$lit" -ge 40 ] || fail "tv1.png shows $lit bright pixels of the panel's $1"
done
handle=$("$probe" "$shots/tv1.png" pixel "$(column 390)" "$(row 275)")
track=$("$probe" "$shots/tv1.png" pixel "$(column 590)" "$(row 275)")
# The meshes' vertex colours 0xD8B048 and 0x7888A0 as the renderer draws
# vertex colours (decoded with gamma 2.2).
near_colour "$handle" b1710f || fail "the slider's handle shows $handle"
near_colour "$track" 30405b || fail "the slider's track shows $track"
# Nothing drawn between the parts: the panel lies where its scripts put it.
gap=$(bright_in "$shots/tv1.png" 300 520 700 570)
[ "$gap" -eq 0 ] || fail "tv1.png shows $gap bright pixels between the title and the buttons"

# After the click the title reads otherwise and the rest of the panel is
# as it was (the button only lit by the mouse over it).
changed=$(differ_in "$shots/tv2.png" "$shots/tv1.png" 300 580 700 660)
[ "$changed" -ge 100 ] || fail "the title area differs in only $changed pixels after the click"
lit=$(bright_in "$shots/tv2.png" 300 580 700 660)
[ "$lit" -ge 40 ] || fail "tv2.png shows $lit bright pixels of the new title"
for part in "Close 400 375 600 420" "slider 370 255 630 295" "value 530 170 560 215"; do
  set -- $part
  moved=$(differ_in "$shots/tv2.png" "$shots/tv1.png" "$2" "$3" "$4" "$5")
  [ "$moved" -eq 0 ] || fail "the panel's $1 changed in $moved pixels with the click"
done
echo "PASS"

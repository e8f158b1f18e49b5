#!/usr/bin/env bash
# End to end with real pictures: the battle runner draws the Sample's field
# battle through the renderer on the OpenGL device without a window (EGL)
# and saves PNG files: the field before the first agents spawn (frame 0),
# the battle as it starts (frame 2) and every 30 frames after it. Each
# picture has the back buffer's size, which the configuration asked for;
# the field shows the sky above (pale blue, lit) and green ground below;
# where the runner says the agents stand, the battle's pictures differ from
# the empty field's, and nowhere above them; the battle moves on between
# its pictures. Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
battle="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
fail() { echo "FAIL: $*"; exit 1; }

# A window of 800 x 600 at (10, 10): the back buffer takes its client area.
user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$user_folder"
printf '[General]\nbFirstRun=false\n[Graphics]\nbWindowed=true\niWindowedDisplayX=10\niWindowedDisplayY=10\niWindowedDisplayWidth=800\niWindowedDisplayHeight=600\n' \
  > "$user_folder/qel_config.ini"

pictures="$work/pictures"
status=0
output="$(timeout 600 "$battle" --pictures "$pictures" --frames 60 --every 30 2>&1)" || status=$?
if [ "$status" -ne 0 ] && grep -q "pictures need an OpenGL device on EGL, and none can be made here" <<< "$output"; then
  echo "SKIP: $(grep 'pictures need' <<< "$output")"
  exit 77
fi
[ "$status" -eq 0 ] || fail "zyn_battle --pictures exited with $status"$'\n'"$output"
grep -q -F "Video: egl (ZYN2_VIDEO=egl)" "$log" || fail "the pictures were not drawn on the EGL device"
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep "ERROR" "$log" | head -3)"
grep -q -x "Pictures: 4 saved, 0 failed" <<< "$output" || fail "not every picture was saved"$'\n'"$output"

# The back buffer's size, as the log names it: the configured window's client area.
size="$(sed -n 's/^.* - Back buffer: [A-Z0-9_]* \([0-9]*x[0-9]*\) .*$/\1/p' "$log" | tail -1)"
[ -n "$size" ] || fail "the log names no back buffer"
width=${size%x*}
height=${size#*x}
[ "$width" -le 800 ] && [ "$width" -gt 700 ] && [ "$height" -le 600 ] && [ "$height" -gt 500 ] ||
  fail "the back buffer is $size, not the client area of an 800 x 600 window"

# Exactly the pictures asked for, each a PNG of that size, each named in the output.
listed="$(cd "$pictures" && ls | tr '\n' ' ')"
[ "$listed" = "frame_0000.png frame_0002.png frame_0032.png frame_0062.png " ] ||
  fail "the pictures folder holds: $listed"
for frame in 0000 0002 0032 0062; do
  file="$pictures/frame_$frame.png"
  [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "frame_$frame.png is not a PNG"
  [ "$("$probe" "$file" size)" = "$size" ] || fail "frame_$frame.png is $("$probe" "$file" size), not $size"
  grep -q -F "Picture $file: $size, mission frame $((10#$frame))," <<< "$output" || fail "frame_$frame.png is not reported"
done
grep -q -F "Picture $pictures/frame_0000.png: $size, mission frame 0, 0 live agents, 0 missiles, no agent in view" <<< "$output" ||
  fail "the first picture is not of the empty field"$'\n'"$output"

# Whether a pixel "rrggbb" is pale blue sky, or green ground that the sun lights.
is_sky() { local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2})); [ "$b" -gt "$r" ] && [ "$b" -ge 150 ] && [ "$((r + g + b))" -ge 400 ]; }
is_ground() { local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2})); [ "$g" -gt "$r" ] && [ "$g" -gt "$b" ] && [ "$g" -ge 60 ]; }
# The empty field the right way up: sky along the top, ground along the bottom.
for column in 1 3 5 7; do
  x=$((width * column / 8))
  top="$("$probe" "$pictures/frame_0000.png" pixel "$x" $((height / 20)))"
  bottom="$("$probe" "$pictures/frame_0000.png" pixel "$x" $((height * 19 / 20)))"
  is_sky "$top" || fail "the top of the empty field at x $x is $top, not the sky"
  is_ground "$bottom" || fail "the bottom of the empty field at x $x is $bottom, not lit ground"
done

# Where the agents stand in the battle's first picture, as the runner reports it.
box="$(sed -n "s|^Picture $pictures/frame_0002.png: .*, agents in view within (\([0-9]*\), \([0-9]*\))-(\([0-9]*\), \([0-9]*\))\$|\1 \2 \3 \4|p" <<< "$output")"
[ -n "$box" ] || fail "no agents in view in the battle's first picture"$'\n'"$output"
read -r x0 y0 x1 y1 <<< "$box"
area=$(( (x1 - x0) * (y1 - y0) ))
[ "$area" -ge $((width * height / 50)) ] || fail "the agents cover only ($x0, $y0)-($x1, $y1) of the picture"
# There the figures stand on the field: a good part of the region differs
# from the empty field; above it (the sky and the far ground) nothing does.
changed="$("$probe" "$pictures/frame_0002.png" differ "$pictures/frame_0000.png" "$x0" "$y0" "$x1" "$y1" 16)"
[ "$changed" -ge $((area / 20)) ] || fail "only $changed of $area pixels where the agents stand differ from the empty field"
[ "$y0" -gt 0 ] || fail "the agents reach the top of the picture"
above="$("$probe" "$pictures/frame_0002.png" differ "$pictures/frame_0000.png" 0 0 "$width" "$y0" 16)"
[ "$above" -eq 0 ] || fail "$above pixels above the agents differ from the empty field"
# A picture a second later shows the battle gone on (the agents' idle
# animation moves them) and the same sky.
moved="$("$probe" "$pictures/frame_0062.png" differ "$pictures/frame_0002.png" "$x0" "$y0" "$x1" "$y1" 16)"
[ "$moved" -gt 0 ] || fail "the battle's pictures a second apart are the same where the agents stand"
sky="$("$probe" "$pictures/frame_0062.png" differ "$pictures/frame_0002.png" 0 0 "$width" "$((height / 4))" 16)"
[ "$sky" -eq 0 ] || fail "$sky pixels of the sky changed in a second"

# Arrows in flight are drawn: on the range, where the runner says a flying
# arrow is, the picture differs from the empty field (the archer and his
# target stand elsewhere).
range="$work/range"
output="$(timeout 600 "$battle" --pictures "$range" --range 2>&1)" || fail "zyn_battle --pictures --range failed"$'\n'"$output"
flight="$(sed -n 's|^Picture \([^:]*\): .*; missiles in flight at (\([0-9]*\), \([0-9]*\)).*$|\1 \2 \3|p' <<< "$output" | head -1)"
[ -n "$flight" ] || fail "no picture of the range shows a missile in flight"$'\n'"$output"
read -r file mx my <<< "$flight"
arrow="$("$probe" "$file" differ "$range/frame_0000.png" $((mx - 4)) $((my - 4)) $((mx + 5)) $((my + 5)) 16)"
[ "$arrow" -ge 2 ] || fail "nothing is drawn where the missile flies at ($mx, $my) in $file"
echo "zyn_battle --pictures: ok"

#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display): the debug
# console's key starts a custom battle, and scripted keys and mouse go
# through the window layer's input path into the battle window's player
# input. The player's agent rides forward while W is held; with the bow in
# hand a mouse move and the held button draw the string and its release
# shoots; the keypad's 3 takes the axe and a click swings it; F1 opens the
# order menu's movement orders. The log of the battle (cheat mode traces the player's
# agent) shows how far the agent went, the attack's direction and weapon and
# the shot; screenshots show the third-person view while riding, the bow
# drawn with its crosshair, and the order menu with its lines. Exits 77
# (skipped) when no EGL context can be made. With --window as its fourth
# argument the same battle is played in an SDL2 window on an X server of its
# own (Xvfb), the keys and clicks pushed into SDL's event queue as a
# person's would arrive; skipped when Xvfb is not installed.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
in_window=false
[ "${4:-}" = "--window" ] && in_window=true
if $in_window && ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed: the battle in a window is left out"
  exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
battle_pictures_run_setup

# Frames after the main menu shows; the battle starts at once, the bow in
# the agent's hand (its first weapon slot). Every frame is a step of $step
# seconds of the game however long it takes to draw, so a loaded machine
# neither rides further nor holds the bow drawn longer (a bow held long
# sways and opens its crosshair).
step=0.04
start=$(main_menu_frame)
ride=$((start + 5))        # W held 60 frames: the agent rides forward
riding_shot=$((start + 50))
draw=$((start + 80))       # the mouse moves to the centre; the button held 50 frames draws, its release shoots
drawn_shot=$((start + 120))
axe=$((start + 150))       # keypad 3: the third weapon slot, the axe
swing=$((start + 180))     # a click swings it
orders=$((start + 240))    # F1: the order menu's movement orders
orders_shot=$((start + 245))
leave=$((start + 255))
after=$((leave + 20))
keys="$start:0x1D,$start:0x2A,$start:0x30,$ride:0x11/60,$riding_shot:0xB7,$drawn_shot:0xB7,$axe:0x51"
keys="$keys,$orders:0x3B,$orders_shot:0xB7,$leave:0x0F"
clicks="$draw:256,192/50,$swing:256,192"
if $in_window; then
  ZYN2_VIDEO=sdl ZYN2_FRAME_SECONDS=$step ZYN2_FRAMES=$((after + 5)) ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" \
    timeout 400 bash "$source_dir/tests/run_under_xvfb.sh" -s "-screen 0 1280x1024x24" \
    "$zyn2" --module Sample --no-intro || fail "zyn2 in a window under Xvfb exited non-zero"
  grep -q "Video: sdl" "$log" || fail "the SDL window was not chosen: $(grep 'Video:' "$log" | head -1)"
else
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=$step ZYN2_FRAMES=$((after + 5)) ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" \
    "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
fi
# ZYN2_TEST_SHOTS names a folder that keeps the pictures for a person to look at.
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then mkdir -p "$ZYN2_TEST_SHOTS" && cp "$shots"/*.png "$log" "$ZYN2_TEST_SHOTS"/; fi
grep -q "ERROR" "$log" && fail "errors in the log: $(grep ERROR "$log" | head -3)"
grep -q -E "Custom battle: [0-9]+ men a side" "$log" || fail "the console's key started no custom battle"
grep -q -E "The mission is over after" "$log" || fail "the battle did not end"

# The agent went forward: at least 3 units from its start along where it faced.
read -r sx sy fx fy < <(sed -n -E "s/.*The player's agent [0-9]+ starts at \(([-0-9.]+), ([-0-9.]+)\) facing \(([-0-9.]+), ([-0-9.]+)\).*/\1 \2 \3 \4/p" "$log" | head -1)
read -r ex ey < <(sed -n -E "s/.*The player's agent [0-9]+ ends at \(([-0-9.]+), ([-0-9.]+)\).*/\1 \2/p" "$log" | tail -1)
[ -n "${sx:-}" ] && [ -n "${ex:-}" ] || fail "the log does not trace the player's agent"
ahead=$(awk -v sx="$sx" -v sy="$sy" -v ex="$ex" -v ey="$ey" -v fx="$fx" -v fy="$fy" \
  'BEGIN { printf "%.2f", (ex - sx) * fx + (ey - sy) * fy }')
awk -v a="$ahead" 'BEGIN { exit !(a >= 3.0) }' || fail "the agent went only $ahead units forward"
# The bow in hand, drawn and shot; then the axe taken and swung.
grep -q "The player's agent wields itm_hunting_bow" "$log" || fail "the bow was not in hand"
grep -q "The player's agent readies an attack in direction [0-3] with itm_hunting_bow" "$log" ||
  fail "the bow was not drawn: $(grep "readies an attack" "$log" | head -3)"
grep -q "The player's agent shoots with itm_hunting_bow, 29 ammunition left" "$log" || fail "the bow did not shoot"
grep -q "The player's agent wields itm_bearded_axe" "$log" || fail "the axe was not taken in hand"
grep -q -E "The player's agent readies an attack in direction [0-3] with itm_bearded_axe" "$log" ||
  fail "no swing of the axe: $(grep "readies an attack" "$log" | head -3)"

size=$("$probe" "$shots/tv1.png" size) || fail "no screenshot of the battle"
for shot in tv2.png tv3.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
width=${size%x*}
height=${size#*x}
# The HUD's player health bar (red) in the lower left of each picture.
reddish() { local c="$1"; (( 16#${c:0:2} > 2 * 16#${c:2:2} && 16#${c:0:2} > 2 * 16#${c:4:2} )); }
for shot in tv1.png tv2.png tv3.png; do
  bar=$("$probe" "$shots/$shot" pixel $((width / 10)) $((height - height * 3 / 75)))
  reddish "$bar" || fail "$shot shows no health bar: $bar"
done
# The crosshair's white ticks round the screen's centre while the bow is in
# hand (riding and drawn), none once the axe has replaced it.
centre() { "$probe" "$shots/$1" bright $((width * 2 / 5)) $((height * 2 / 5)) $((width * 3 / 5)) $((height * 3 / 5)) 200; }
riding=$(centre tv1.png)
drawn=$(centre tv2.png)
with_axe=$(centre tv3.png)
[ "$riding" -ge 3 ] && [ "$drawn" -ge 3 ] || fail "no crosshair with the bow ($riding and $drawn white pixels round the centre)"
[ "$with_axe" -lt "$drawn" ] || fail "the crosshair stays with the axe ($with_axe white pixels round the centre)"
# The order menu's white lines in the upper left, which the picture before
# lacks (the box ends short of the screen's middle, where the far troops stand).
menu() { "$probe" "$shots/$1" bright 0 $((height / 10)) $((width * 3 / 10)) $((height * 4 / 10)) 200; }
lines=$(menu tv3.png)
before=$(menu tv2.png)
[ "$lines" -ge 20 ] && [ "$before" -lt 10 ] || fail "tv3.png shows no order menu ($lines white pixels, $before before)"
echo "PASS"

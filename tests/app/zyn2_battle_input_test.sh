#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display): the debug
# console's key starts a custom battle, and scripted keys and mouse go
# through the window layer's input path into the battle window's player
# input. The command line (bound to Insert in the test's controls.ini)
# takes "custom_battle 1", typed key by key, which starts a battle of one
# man a side in place of the first. The player's agent rides forward while
# W is held and S stops the horse; with the bow in hand a mouse move and
# the held button draw the string and its release shoots; the keypad's 3
# takes the axe and a click swings it; the Dismount key (Delete) puts the
# agent on foot and W walks it away from the horse; F1 opens the order
# menu's movement orders and Escape closes it; the one enemy, a swordsman
# with a shield, comes at the agent, which swings again and again at him
# (Ctrl+H heals it), and he blocks. The log of the battle (cheat mode
# traces the player's agent) shows how far the agent went, the attack's
# direction and weapon, the shot and an attack that recoiled off a block;
# screenshots show the third-person view while riding, the bow drawn with
# its crosshair, the order menu with its lines and the fight on foot (a
# picture every 60 frames). Exits 77 (skipped) when no EGL context can be
# made. With --window as its fourth argument the same battle is played in
# an SDL2 window on an X server of its own (Xvfb), the keys and clicks
# pushed into SDL's event queue as a person's would arrive; skipped when
# Xvfb is not installed.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
in_window=false
[ "${4:-}" = "--window" ] && in_window=true

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
! $in_window || skip_without_xvfb "the battle in a window"
battle_pictures_run_setup

# The game keys of the command line and of dismounting have no default key;
# the pictures of the fight go without the lines that name each picture.
printf 'CommandLine[0]=%d\r\nDismount[0]=%d\r\n' 0xD2 0xD3 > "$data/controls.ini"
printf '[Messages]\r\nbShowScreenshotPath=false\r\n' >> "$data/qel_config.ini"

# Frames after the main menu shows; Ctrl+Shift+B starts a battle at once,
# whose command line starts the battle of one man a side, the bow in the
# agent's hand (its first weapon slot). Every frame is a step of $step
# seconds of the game however long it takes to draw, so a loaded machine
# neither rides further nor holds the bow drawn longer (a bow held long
# sways and opens its crosshair), and the swordsman comes and blocks at the
# same frames.
step=0.04
start=$(main_menu_frame)
line=$((start + 20))
keys="$start:0x1D,$start:0x2A,$start:0x30,$line:0xD2"
# c u s t o m, then _ (shift and minus), then b a t t l e, space, 1 and
# Enter, a few frames apart for a window whose keys reach the game a frame
# or two late.
typed=$((line + 10))
for code in 0x2E 0x16 0x1F 0x14 0x18 0x32; do keys="$keys,$typed:$code"; typed=$((typed + 3)); done
keys="$keys,$typed:0x2A/3,$((typed + 1)):0x0C"
typed=$((typed + 5))
for code in 0x30 0x1E 0x14 0x14 0x26 0x12 0x39 0x02 0x1C; do keys="$keys,$typed:$code"; typed=$((typed + 3)); done
battle=$((typed + 5))
ride=$((battle + 5))        # W held 60 frames: the agent rides forward
riding_shot=$((battle + 50))
brake=$((battle + 66))      # S held 40 frames stops the horse, which keeps its pace without a key
draw=$((battle + 80))       # the mouse moves to the centre; the button held 50 frames draws, its release shoots
drawn_shot=$((battle + 120))
axe=$((battle + 150))       # keypad 3: the third weapon slot, the axe
swing=$((battle + 180))     # a click swings it
dismount=$((battle + 200))  # the Dismount key, pressed three times to be sure, puts the agent on foot
walk=$((battle + 225))      # W held: away from the horse, whose prompt would cover the view, and on to meet the swordsman
orders=$((battle + 240))    # F1: the order menu's movement orders
orders_shot=$((orders + 5))
close_orders=$((orders + 15))  # Escape closes it
# The fight: the button held 40 frames of every 50, a swing readied a long
# while before it goes, which gives the swordsman the time to raise his
# shield. Each press moves the mouse across the screen's middle, to 40
# pixels on one side of it and then on the other, which makes it a swing
# from the side: an overhead blow of the axe may crush through a block.
fight=$((battle + 265))
fight_end=$((fight + 640))
leave=$((fight_end + 20))
after=$((leave + 20))
keys="$keys,$ride:0x11/60,$riding_shot:0xB7,$brake:0x1F/40,$drawn_shot:0xB7,$axe:0x51"
keys="$keys,$dismount:0xD3,$((dismount + 8)):0xD3,$((dismount + 16)):0xD3,$walk:0x11/$((fight + 60 - walk))"
keys="$keys,$orders:0x3B,$orders_shot:0xB7,$close_orders:0x01"
clicks="$draw:256,192/50,$swing:256,192"
fight_shots=0
for ((frame = fight + 5; frame < fight_end; frame += 60)); do keys="$keys,$frame:0xB7"; fight_shots=$((fight_shots + 1)); done
# Ctrl+H (cheat mode) heals the player's agent every 100 frames of the fight, so that it lives to its end;
# pressed twice, as the same keys hide the HUD and show it again.
for ((frame = fight + 13; frame < fight_end; frame += 100)); do
  keys="$keys,$frame:0x1D/5,$((frame + 1)):0x23,$((frame + 3)):0x23"
done
keys="$keys,$leave:0x0F"
for ((frame = fight; frame < fight_end; frame += 50)); do
  clicks="$clicks,$frame:$((frame / 50 % 2 ? 216 : 296)),192/40"
done
if $in_window; then
  run_zyn2_in_xvfb_window 560 ZYN2_FRAME_SECONDS=$step ZYN2_FRAMES=$((after + 5)) ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks"
else
  timeout 400 env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=$step ZYN2_FRAMES=$((after + 5)) ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" \
    "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
fi
# ZYN2_TEST_SHOTS names a folder that keeps the pictures for a person to look at.
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then mkdir -p "$ZYN2_TEST_SHOTS" && cp "$shots"/*.png "$log" "$ZYN2_TEST_SHOTS"/; fi
grep -q "ERROR" "$log" && fail "errors in the log: $(grep ERROR "$log" | head -3)"
grep -q -E "Custom battle: [0-9]+ men a side" "$log" || fail "the console's key started no custom battle"
grep -q -E "Custom battle: 1 men a side" "$log" || fail "the command line started no battle of one man a side"
grep -q -E "The mission is over after" "$log" || fail "the battle did not end"

# The agent of the battle of one man a side went forward: at least 3 units from its start along where it faced.
read -r sx sy fx fy < <(sed -n -E "s/.*The player's agent [0-9]+ starts at \(([-0-9.]+), ([-0-9.]+)\) facing \(([-0-9.]+), ([-0-9.]+)\).*/\1 \2 \3 \4/p" "$log" | tail -1)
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
# On foot, a swing met the enemy's raised shield and recoiled off it.
grep -q "The player's agent's attack recoils off a block" "$log" ||
  fail "no swing recoiled off a block: $(grep -E "recoils|ends at" "$log" | tail -3)"

# Riding, the bow drawn, the order menu, and a picture every 60 frames of the fight.
menu_shot=tv3.png
size=$("$probe" "$shots/tv1.png" size) || fail "no screenshot of the battle"
for ((n = 2; n <= 3 + fight_shots; ++n)); do
  shot=tv$n.png
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
width=${size%x*}
height=${size#*x}
for shot in tv1.png tv2.png "$menu_shot"; do
  bar=$("$probe" "$shots/$shot" pixel $((width / 10)) $((height - height * 3 / 75)))
  reddish "$bar" || fail "$shot shows no health bar: $bar"
done
# The crosshair's white ticks round the screen's centre while the bow is in
# hand (riding and drawn), none once the axe has replaced it.
centre() { "$probe" "$shots/$1" bright $((width * 2 / 5)) $((height * 2 / 5)) $((width * 3 / 5)) $((height * 3 / 5)) 200; }
riding=$(centre tv1.png)
drawn=$(centre tv2.png)
with_axe=$(centre "$menu_shot")
[ "$riding" -ge 3 ] && [ "$drawn" -ge 3 ] || fail "no crosshair with the bow ($riding and $drawn white pixels round the centre)"
[ "$with_axe" -lt "$drawn" ] || fail "the crosshair stays with the axe ($with_axe white pixels round the centre)"
# The order menu's white lines in the upper left, which the picture before
# lacks (the box ends short of the screen's middle, where the far troops stand).
menu() { "$probe" "$shots/$1" bright 0 $((height / 10)) $((width * 3 / 10)) $((height * 4 / 10)) 200; }
lines=$(menu "$menu_shot")
before=$(menu tv2.png)
[ "$lines" -ge 20 ] && [ "$before" -lt 10 ] || fail "$menu_shot shows no order menu ($lines white pixels, $before before)"
echo "PASS"

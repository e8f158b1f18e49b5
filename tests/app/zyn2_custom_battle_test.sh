#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display): once the
# Sample module has loaded and the main menu shows, the debug console's key
# (Ctrl+Shift+B, in cheat mode) starts a custom battle on the Sample's
# battlefield, which the battle window shows through its scene view with
# the player's agent leading the first army. Screenshots after 10 and 200
# frames of the battle (about 1 s and 20 s of battle on a machine that
# takes a tenth of a second a frame or more) show the field under the sky,
# the armies on it, the HUD's health bars and ammunition count and, the
# second, the armies moved. The Leave key ends
# the battle; the main menu it was started from opens again, which the last
# screenshot shows. Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
battle_pictures_run_setup

# The battle starts once the main menu shows.
start=$(main_menu_frame)
early=$((start + 10))
late=$((start + 200))
leave=$((late + 5))
after=$((leave + 20))
keys="$start:0x1D,$start:0x2A,$start:0x30,$early:0xB7,$late:0xB7,$leave:0x0F,$after:0xB7"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAMES=$((after + 5)) ZYN2_KEYS="$keys" \
  "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
# ZYN2_TEST_SHOTS names a folder that keeps the pictures for a person to look at.
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then mkdir -p "$ZYN2_TEST_SHOTS" && cp "$shots"/*.png "$ZYN2_TEST_SHOTS"/; fi
grep -q "Loading time:" "$log" || fail "loading did not finish"
grep -q "ERROR" "$log" && fail "errors in the log: $(grep ERROR "$log" | head -3)"
grep -q -E "Custom battle: 8 men a side on scn_sample_battlefield, the player's agent [0-9]+" "$log" ||
  fail "the console's key started no custom battle"
grep -q -E "The mission is over after [0-9.]+ s and [0-9]+ frames" "$log" || fail "the battle did not end"
size=$("$probe" "$shots/tv1.png" size) || fail "no screenshot of the battle"
for shot in tv2.png tv3.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
width=${size%x*}
height=${size#*x}

# The field fills the lower half (green), the sky the top (blue), in both
# battle pictures; agents (darker, figures of brown and black) stand on the
# field; the armies move between them.
greenish() { local c="$1"; (( 16#${c:2:2} > 16#${c:0:2} && 16#${c:2:2} > 16#${c:4:2} )); }
blueish() { local c="$1"; (( 16#${c:4:2} > 16#${c:0:2} && 16#${c:4:2} >= 16#${c:2:2} )); }
for shot in tv1.png tv2.png; do
  ground=$("$probe" "$shots/$shot" pixel $((width / 10)) $((height * 8 / 10)))
  greenish "$ground" || fail "$shot shows no field below: $ground"
  sky=$("$probe" "$shots/$shot" pixel $((width / 2)) $((height / 20)))
  blueish "$sky" || fail "$shot shows no sky above: $sky"
done
# The HUD over both battle pictures: the player's and the horse's health
# bars (red) in the lower left, and beside them the count of the arrows of
# the bow the player's agent holds (white figures).
for shot in tv1.png tv2.png; do
  player_bar=$("$probe" "$shots/$shot" pixel $((width / 10)) $((height - height * 3 / 75)))
  reddish "$player_bar" || fail "$shot shows no health bar of the player: $player_bar"
  horse_bar=$("$probe" "$shots/$shot" pixel $((width * 7 / 100)) $((height - height * 6 / 75)))
  reddish "$horse_bar" || fail "$shot shows no health bar of the horse: $horse_bar"
  count=$("$probe" "$shots/$shot" bright $((width * 20 / 100)) $((height - height * 8 / 75)) \
    $((width * 26 / 100)) $((height - height * 5 / 75)) 180)
  [ "$count" -ge 5 ] || fail "$shot shows no ammunition count ($count white pixels)"
done
moved=$("$probe" "$shots/tv2.png" differ "$shots/tv1.png" 0 $((height * 35 / 100)) "$width" "$height" 24)
[ "$moved" -ge 200 ] || fail "the field changed in only $moved pixels between the two battle pictures"

# After the battle, the main menu's panel (its title and buttons in the
# middle) on the UI's black.
lit=$("$probe" "$shots/tv3.png" bright $((width * 3 / 10)) $((height * 3 / 10)) $((width * 7 / 10)) $((height * 6 / 10)) 100)
[ "$lit" -ge 40 ] || fail "tv3.png shows no main menu panel ($lit bright pixels)"
field=$("$probe" "$shots/tv3.png" pixel $((width / 10)) $((height * 8 / 10)))
greenish "$field" && fail "tv3.png still shows the field: $field"
echo "PASS"

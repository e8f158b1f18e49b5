#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample's layout: the main menu's Multiplayer opens the
# profile window (tv1: no
# profile yet, so only Create and Back are live), whose Create asks for a
# name; Ok takes the offered one and opens the face generator for the new
# profile (tv2: the lit preview of the profile's troop beside the chin and
# cheek sliders, the arrows and the age and hair colour sliders). Two
# clicks far along the chin and cheek sliders change the face in the
# preview (tv3), and Done writes profiles.dat with the new face and goes on
# to the banner selection.
# Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
battle_pictures_run_setup

# The first run's screenshot gives the picture size clicks are reckoned from.
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAMES=5 ZYN2_KEYS=3:0xB7 "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
size=$("$probe" "$shots/tv1.png" size) || fail "no screenshot"
rm -rf "$work/game/Logs" "$log" "$shots"
width=${size%x*}
height=${size#*x}
# A point of the UI's screen space in pixels: x and y in thousandths, y
# from the bottom (0) to the top (750); a box of them for the probe.
at() { echo "$(( width * $1 / 1000 )),$(( height * (750 - $2) / 750 ))"; }
box() { echo "$(( width * $1 / 1000 )) $(( height * (750 - $4) / 750 )) $(( width * $3 / 1000 )) $(( height * (750 - $2) / 750 ))"; }

start=$(main_menu_frame)
f() { echo $((start + $1)); }
# The Sample's layout (game_variables.txt): Multiplayer at (0.85, 0.157);
# the profile window's Create at (0.73, 0.472); the name box's Ok at
# (0.40, 0.257); the face generator's chin and cheek sliders (rows of its
# scroll panel, the first lowest) from x 0.73 at y 0.584 and 0.629, 0.225
# long; Done at (0.915, 0.068); the preview from
# (0.05, 0.27) to (0.51, 0.71).
multiplayer=$(at 850 157)
create=$(at 730 472)
ok=$(at 401 257)
chin=$(at 900 584)
cheek=$(at 900 629)
done_button=$(at 915 68)
clicks="$(f 4):$multiplayer,$(f 30):$create,$(f 45):$ok,$(f 80):$chin,$(f 90):$cheek,$(f 110):$done_button"
keys="$(f 20):0xB7,$(f 70):0xB7,$(f 100):0xB7"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$(f 120) ZYN2_KEYS="$keys" \
  ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
# ZYN2_TEST_SHOTS names a folder that keeps the pictures for a person to look at.
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then mkdir -p "$ZYN2_TEST_SHOTS" && cp "$shots"/*.png "$log" "$ZYN2_TEST_SHOTS"/; fi
grep -q "ERROR" "$log" && fail "errors in the log: $(grep ERROR "$log" | head -3)"
grep -q "Unable to find mesh" "$log" && fail "a mesh the screens name is missing: $(grep 'Unable to find mesh' "$log" | head -3)"
[ -f "$shots/tv3.png" ] || fail "no picture of the face after the sliders moved"
# The profile window shows its Create button's text.
created=$("$probe" "$shots/tv1.png" bright $(box 600 450 820 495) 120)
[ "$created" -ge 20 ] || fail "the profile window shows no Create button ($created bright pixels)"
# The preview is drawn and lit: some of it is brighter than its background.
lit=$("$probe" "$shots/tv2.png" bright $(box 51 267 510 707) 40)
[ "$lit" -ge 500 ] || fail "the preview shows only $lit lit pixels"
# The two sliders changed the face: the preview differs.
changed=$("$probe" "$shots/tv3.png" differ "$shots/tv2.png" $(box 51 267 510 707) 12)
[ "$changed" -ge 300 ] || fail "the face changed in only $changed pixels of the preview"
# Done wrote the new profile with its face.
profiles="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/profiles.dat"
[ -f "$profiles" ] || profiles="$(find "$HOME" -name profiles.dat | head -1)"
[ -n "$profiles" ] && [ -f "$profiles" ] || fail "Done wrote no profiles.dat"
grep -q "New_Player" "$profiles" || fail "profiles.dat does not hold the new profile"
echo "PASS"

#!/usr/bin/env bash
# End to end with real pictures: zyn2 chooses the OpenGL device on EGL when
# no display is present and loads the Sample module on it, showing the
# loading window's background and progress text; with a display
# (Xvfb) it opens its SDL2 window, and the screenshot key, pressed on the X
# server, reaches the game through the input layer and writes tv1.png of
# the window's size; after a resize and after alt-enter the device is reset
# and the screenshots take the new sizes. Loading ends in the main menu,
# which shows the Sample's panel in the middle and the message lines at the
# bottom left on black, and nothing that an earlier frame drew. Exits 77
# (skipped) when no EGL context can be made.
set -euo pipefail

# Waits, at most a minute, for the log to hold `count` lines matching the
# pattern: every step of the window run waits for what the game reports,
# however long a loaded machine takes.
wait_for_log() {
  local log="$1" pattern="$2" count="${3:-1}"
  local found
  for _ in $(seq 1 600); do
    found=$(grep -c -E "$pattern" "$log" 2>/dev/null || true)
    [ "${found:-0}" -ge "$count" ] && return 0
    sleep 0.1
  done
  echo "the log never showed $count x '$pattern'"
  return 1
}

# The SDL2 window on an X server without a screen (1280 x 1024).
window_run() {
  local zyn2="$1" log="$2" probe="$3"
  ZYN2_FRAMES=100000 "$zyn2" --module Sample --no-intro &
  game_pid=$!
  # However this run ends (a failed step, the time limit), the game goes with it.
  trap 'kill "$game_pid" 2>/dev/null || true' EXIT
  wait_for_log "$log" "Loading time:" || return 1
  # The window is looked for until it shows (at most a minute): on a loaded
  # machine the X server may list it a little after the game logged the load,
  # and a search that finds nothing fails.
  local window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --name "ZYN2" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window named ZYN2"; return 1; }
  xdotool windowfocus "$window" || { echo "the window could not take the focus"; return 1; }
  # tv1.png as the window opened, and the X screen at the same time;
  # tv2.png once every message line has gone (a line lasts 10 seconds of
  # game time, and a frame counts at most 0.1 s: below 10 frames a second,
  # as on a loaded machine, game time falls behind the clock, so the wait
  # leaves room for 5 frames a second);
  # tv3.png after the user sized it to 800 x 600, tv4.png after alt-enter
  # made it fullscreen.
  press_screenshot_key "$log" tv1.png || return 1
  xwd -root -silent > "$(dirname "$log")/screen.xwd" || { echo "xwd could not dump the screen"; return 1; }
  xdotool getwindowgeometry --shell "$window" > "$(dirname "$log")/window_geometry" ||
    { echo "no geometry for the window"; return 1; }
  sleep 25
  press_screenshot_key "$log" tv2.png || return 1
  xdotool windowsize "$window" 800 600 || { echo "the window could not be sized"; return 1; }
  wait_for_log "$log" "Back buffer: .* 800x600" || return 1
  press_screenshot_key "$log" tv3.png || return 1
  # Held past the keyboard's auto-repeat delay, as a player may: the mode
  # changes once, whatever repeats arrive while the device resets.
  xdotool keydown alt keydown Return
  wait_for_log "$log" "Toggling to fullscreen mode..." || return 1
  sleep 2
  xdotool keyup Return keyup alt
  wait_for_log "$log" "Back buffer: .* 1280x1024" || return 1
  press_screenshot_key "$log" tv4.png || return 1
  kill "$game_pid"
  wait "$game_pid" || true
}

# Holds the key, as a player presses it, until the screenshot is written
# whole (its PNG trailer is there): the game reads the key's state once a
# frame, so a press and release between two frames would go unseen. The
# game shows the path as a message line on screen, which the log does not
# keep, so the file itself is waited for.
press_screenshot_key() {
  local log="$1" name="$2"
  local shot="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/Screenshots/Sample/$name"
  xdotool keydown Print
  local written=""
  for _ in $(seq 1 600); do
    if [ -f "$shot" ] && [ "$(tail -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = "49454e44ae426082" ]; then
      written=yes
      break
    fi
    sleep 0.1
  done
  xdotool keyup Print
  [ -n "$written" ] || { echo "the screenshot key wrote no $name: $(ls "$(dirname "$shot")" 2>&1)"; return 1; }
}
# Run again by xvfb-run, inside the X server: the window part alone.
if [ "${1:-}" = "--window-run" ]; then
  window_run "$2" "$3" "$4"
  exit $?
fi
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
pictures_run_setup

# Whether two colours "rrggbb" differ by at most 8 in each channel.
near_colour() {
  local a="$1" b="$2" i
  for i in 0 2 4; do
    local d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
    [ "${d#-}" -le 8 ] || return 1
  done
}
# The centres of the board's squares in the picture, light and dark in turn.
shows_loading_background() {
  local size width height row column expected got
  size=$("$probe" "$1" size) || return 1
  width=${size%x*}
  height=${size#*x}
  for row in 0 1 2; do
    for column in 0 1 2 3; do
      expected=304050
      [ $(( (row + column) % 2 )) = 0 ] && expected=506070
      got=$("$probe" "$1" pixel $(( (2 * column + 1) * width / 8 )) $(( (2 * row + 1) * height / 6 ))) || return 1
      near_colour "$got" "$expected" || { echo "square ($column, $row) of $1 is $got, not $expected"; return 1; }
    done
  done
}

# The upper two rows of the board's squares black (the message lines lie
# below them, the main menu's panel between them, its buttons and logo in
# the right column): nothing draws there, and what the loading window drew
# before it closed is gone.
shows_no_screen() {
  local size width height row column got
  size=$("$probe" "$1" size) || return 1
  width=${size%x*}
  height=${size#*x}
  for row in 0 1; do
    for column in 0 1 2; do
      got=$("$probe" "$1" pixel $(( (2 * column + 1) * width / 8 )) $(( (2 * row + 1) * height / 6 ))) || return 1
      [ "$got" = 000000 ] || { echo "$1 shows $got at square ($column, $row), not black"; return 1; }
    done
  done
}

# The loading window's progress text below the bar, in the Sample's light
# text colour (0xDDCC88), and nothing as bright in the rest of the bottom
# strip beside it (the background squares and the bar are darker): in
# screen space the text lies in y 0.025..0.065, centred, the bar above it
# up to 0.1.
shows_loading_text() {
  local size width height top bottom text beside
  size=$("$probe" "$1" size) || return 1
  width=${size%x*}
  height=${size#*x}
  top=$(( height * 68 / 75 ))     # y 0.07
  bottom=$(( height * 73 / 75 ))  # y 0.02
  text=$("$probe" "$1" bright $(( width / 4 )) "$top" $(( width * 3 / 4 )) "$bottom" 160) || return 1
  beside=$("$probe" "$1" bright 0 "$top" $(( width / 8 )) "$bottom" 160) || return 1
  [ "$text" -ge 150 ] || { echo "$1 shows $text bright pixels of text under the bar"; return 1; }
  [ "$beside" -eq 0 ] || { echo "$1 shows $beside bright pixels left of the text"; return 1; }
}

# The progress bar (x 0.1..0.9, y 0.07..0.1) filled past its start: at
# x 0.12 the fill's vertex colour 0xD8B048 as the renderer draws vertex
# colours (decoded with gamma 2.2): b1710f.
shows_progress() {
  local size width height got
  size=$("$probe" "$1" size) || return 1
  width=${size%x*}
  height=${size#*x}
  got=$("$probe" "$1" pixel $(( width * 12 / 100 )) $(( height * 665 / 750 ))) || return 1
  near_colour "$got" b1710f || { echo "the progress bar of $1 shows $got where it is filled"; return 1; }
}

# Without a display and without ZYN2_VIDEO the EGL device is chosen.
unset ZYN2_VIDEO
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_FRAMES=5 "$zyn2" --module Sample --no-intro || fail "zyn2 without a display exited non-zero"
if grep -q "Video: headless" "$log"; then
  echo "SKIP: no EGL context can be made here: $(grep 'Video: headless' "$log")"
  exit 77
fi
grep -q "Video: egl (no display" "$log" || fail "the EGL device was not chosen without a display"
rm -rf "$work/game/Logs" "$log"

# The whole of module loading and some frames after it on the EGL device.
module_lines=$(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$work/game/Modules/Sample/module.ini" | grep -c .)
textures=$(cat "$source_dir"/tools/game_resources/CommonRes/*.txt "$source_dir"/tools/game_resources/Modules/Sample/Resource/*.txt |
           grep -c -E '^texture ')
frames=$((module_lines + textures + 20))
# The screenshot key, pressed through the input layer while the loading
# window shows: at the end of frame 5 (tv1.png) and, as it loads the
# textures (a step a frame after one for each module.ini line), at the end
# of frame module lines + 9 (tv2.png), with its text and the bar part full.
ZYN2_VIDEO=egl ZYN2_FRAMES=$frames ZYN2_KEYS=5:0xB7,$((module_lines + 9)):0xB7 "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
grep -q "Video: egl (ZYN2_VIDEO=egl)" "$log" || fail "ZYN2_VIDEO=egl was not followed"
grep -q "Loading time:" "$log" || fail "loading did not finish on the EGL device"
grep -q "ERROR" "$log" && fail "errors in the log of the EGL run"
# The log names what draws: OpenGL with the renderer's own strings, and the
# formats as GL keeps them.
names_opengl() {
  local using
  using=$(tr -d '\r' < "$1" | sed -n 's/^[0-9:]* - Using //p')
  [[ "$using" == "OpenGL 3.3 core: "?*", "?* ]] || { echo "the log does not name the OpenGL renderer: '$using'"; return 1; }
  grep -q -E " - Back buffer: GL_RGBA8 [0-9]+x[0-9]+ " "$1" || { echo "the back buffer is not named as GL keeps it"; return 1; }
  ! grep -E "Havok|FMOD|Direct3D|D3DFMT" "$1" || { echo "the log names a library that does not run"; return 1; }
}
names_opengl "$log" || fail "EGL run: $(names_opengl "$log")"
# The loading window's background is the core texture loading_back, a
# 4 x 3 board of squares 0x506070 and 0x304050 stretched over the window,
# the light one at the top left.
shots="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/Screenshots/Sample"
shows_loading_background "$shots/tv1.png" || fail "the EGL screenshot does not show the loading window's background"
shows_loading_text "$shots/tv2.png" || fail "the EGL screenshot tv2.png does not show the loading window's text"
shows_progress "$shots/tv2.png" || fail "the EGL screenshot tv2.png does not show the loading window's progress"
rm -rf "$work/game/Logs" "$log" "$shots"

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xwd >/dev/null; then
  echo "no Xvfb, xdotool or xwd: the window run is left out"
  exit 0
fi

unset ZYN2_VIDEO
timeout 400 bash "$source_dir/tests/run_under_xvfb.sh" -s "-screen 0 1280x1024x24" bash "$0" --window-run "$zyn2" "$log" "$probe" ||
  fail "the window run failed"
grep -q "Video: sdl (a display is present)" "$log" || fail "the SDL2 window was not chosen with a display"
names_opengl "$log" || fail "window run: $(names_opengl "$log")"
# PNGs of the back buffer's size: the signature, then IHDR's width and height.
png_size() {
  local header
  header=$(head -c 24 "$1" | od -An -tx1 | tr -d ' \n')
  [ "${header:0:16}" = "89504e470d0a1a0a" ] || { echo "not a PNG"; return; }
  echo "$((16#${header:32:8}))x$((16#${header:40:8}))"
}
shots="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/Screenshots/Sample"
for expected in "tv1.png 1024x768" "tv2.png 1024x768" "tv3.png 800x600" "tv4.png 1280x1024"; do
  set -- $expected
  [ -s "$shots/$1" ] || fail "the screenshot key wrote no $1"
  [ "$(png_size "$shots/$1")" = "$2" ] || fail "$1 is $(png_size "$shots/$1"), not $2"
done
# Loading has ended in the main menu: the message lines of the module's
# Lua at its load at the bottom left, on black, before and after the resets
# (the start-up runs no game_start, whose lines would join them).
for shot in tv1.png tv2.png tv3.png tv4.png; do
  shows_no_screen "$shots/$shot" || fail "the window's screenshot $shot: $(shows_no_screen "$shots/$shot")"
done
lines=$("$probe" "$shots/tv1.png" bright 0 384 640 768)
[ "$lines" -ge 150 ] || fail "tv1.png shows $lines bright pixels of message lines"
# Once the lines have gone nothing of them shows: a frame leaves no pixels
# of the frames before it, however the lines scrolled and faded. The menu's
# panel starts right of where they were (its slider at x 0.375), and its
# title still shows above.
left=$("$probe" "$shots/tv2.png" bright 0 384 370 768)
[ "$left" -eq 0 ] || fail "tv2.png still shows $left bright pixels after the message lines went"
title=$("$probe" "$shots/tv2.png" bright 307 108 717 174 160)
[ "$title" -ge 40 ] || fail "tv2.png shows $title bright pixels of the main menu's title"
# The X screen shows the window's picture where the window lies (the points
# of it that lie on the screen; the squares' centres and corners).
eval "$(sed -n 's/^\([XY]\)=\([0-9]*\)$/window_\1=\2/p' "$work/game/window_geometry")"
compared=0
for point in "128 128" "384 128" "128 384" "384 384" "640 128" "640 384" "250 250" "600 500" "900 700"; do
  set -- $point
  [ $((window_X + $1)) -lt 1280 ] && [ $((window_Y + $2)) -lt 1024 ] || continue
  shot=$("$probe" "$shots/tv1.png" pixel "$1" "$2")
  screen=$("$probe" "$work/game/screen.xwd" pixel $((window_X + $1)) $((window_Y + $2))) || fail "no X screen capture"
  near_colour "$shot" "$screen" || fail "the X screen shows $screen at ($1, $2) of the window, the screenshot $shot"
  compared=$((compared + 1))
done
[ "$compared" -ge 4 ] || fail "the window lies off the X screen at ($window_X, $window_Y)"
grep -q "Resizing window..." "$log" || fail "the resize did not reset the device"
grep -q "Toggling to fullscreen mode..." "$log" || fail "alt-enter did not switch to fullscreen"
[ "$(grep -c "Toggling to" "$log")" = 1 ] || fail "a held alt-enter toggled more than once: $(grep "Toggling to" "$log")"

# When the X server goes away the game ends at once, saying why, instead of
# ending from whichever thread noticed and hanging in its own exit.
rm -rf "$work/game/Logs" "$log"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 1 300); do
  grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
  sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$work/display" || { kill "$server"; fail "Xvfb did not start for the display-loss run"; }
DISPLAY=":$(cat "$work/display")" XAUTHORITY=/dev/null ZYN2_FRAMES=100000 "$zyn2" --module Sample --no-intro 2> "$work/display_lost.err" &
game=$!
wait_for_log "$log" "Loading time:" || { kill "$server" "$game"; fail "the game did not load on the second X server"; }
kill "$server"
for _ in $(seq 1 600); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then
  kill -9 "$game"
  fail "zyn2 still ran a minute after the X server went away"
fi
status=0
wait "$game" || status=$?
[ "$status" -ne 0 ] || fail "zyn2 reported success after losing its X server"
# The exit status tells an end by a signal (above 128) from one of our own.
grep -q "The connection to the X server was lost" "$work/display_lost.err" ||
  fail "zyn2 did not say why it ended (exit status $status): $(tail -3 "$work/display_lost.err")"
echo "PASS"

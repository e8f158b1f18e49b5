#!/usr/bin/env bash
# End to end in an SDL2 window on an X server of its own (Xvfb), as
# scripts/run.sh runs the game where a display exists: without a frame
# limit the main menu stays open (still running well after loading), until
# the player clicks its Quit button; the game then ends with exit code 0.
# Exits 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
zyn2="$1"
source_dir="$2"

if [ "${3:-}" = "--window-run" ]; then
  log="$4"
  wait_for_log() {
    for _ in $(seq 1 600); do
      grep -q -E "$1" "$log" 2>/dev/null && return 0
      sleep 0.1
    done
    echo "the log never showed '$1'"
    return 1
  }
  unset ZYN2_FRAMES
  # SDL2 and D-Bus keep a few blocks until the process ends; a sanitizer
  # build would count them as leaks of the exit code.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$zyn2" --module Sample --no-intro &
  game_pid=$!
  trap 'kill "$game_pid" 2>/dev/null || true' EXIT
  wait_for_log "Loading time:" || exit 1
  window=""
  for _ in $(seq 1 600); do
    window=$(xdotool search --name "ZYN2" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window named ZYN2"; exit 1; }
  xdotool windowfocus "$window" || { echo "the window could not take the focus"; exit 1; }
  # Far more frames than a frame limit would have allowed: the menu stays.
  sleep 8
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended by itself in the main menu"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The Sample's Quit button: x 0.72 to 0.98, y 0.19 to 0.235 of the UI's
  # 0.75 high screen (from the bottom); held over a few frames, as a
  # player's click is.
  x=$((WIDTH * 850 / 1000))
  y=$((HEIGHT * (750 - 212) / 750))
  # The game reads the mouse once a frame, and a loaded machine draws few
  # frames a second: the click is held for a while, and made again while
  # the game has not seen it. The game closes its window at the window
  # message after the frame that asked to quit, so the mouse moves on, as
  # a player's hand does.
  for _ in $(seq 1 10); do
    xdotool mousemove --window "$window" "$x" "$y"
    sleep 0.5
    xdotool mousedown 1
    sleep 0.5
    xdotool mouseup 1
    for step in $(seq 1 40); do
      kill -0 "$game_pid" 2>/dev/null || break 2
      xdotool mousemove --window "$window" "$x" "$((y + 1 + step % 2))" 2>/dev/null || true
      sleep 0.1
    done
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    echo "the game still runs after ten clicks of its Quit button"
    exit 1
  fi
  trap - EXIT
  code=0
  wait "$game_pid" || code=$?
  [ "$code" -eq 0 ] || { echo "the game exited with $code"; exit 1; }
  grep -q "Exiting..." "$log" || { echo "the game did not shut down in order"; exit 1; }
  exit 0
fi

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
printf '[wave]\nfile=\n' > "$work/alsoft.conf"
export ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave
unset ZYN2_VIDEO
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIP: no Xvfb or xdotool"
  exit 77
fi
timeout 300 bash "$source_dir/tests/run_under_xvfb.sh" -s "-screen 0 1280x1024x24" \
  bash "$0" "$zyn2" "$source_dir" --window-run "$log" || fail "the window run failed: $(tail -5 "$log")"
grep -q "Video: sdl (a display is present)" "$log" || fail "the SDL2 window was not chosen with a display"
echo "PASS"

#!/usr/bin/env bash
# scripts/run.sh without a display: it says so on the terminal, names the
# two runs without a window (ZYN2_VIDEO=egl and headless) and ends with exit
# code 2, before it installs or builds anything and without starting the
# game. With ZYN2_VIDEO named the run goes on to the game, offscreen for
# 120 frames, and with a display it starts the game without a frame limit.
# run.sh runs here from a copy whose installer, build and zyn2 are stand-ins
# that note they ran.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/scripts" "$work/build"
cp "$source_dir/scripts/run.sh" "$work/scripts/run.sh"
printf '#!/bin/sh\necho deps >> "%s/ran"\n' "$work" > "$work/scripts/deps.sh"
printf '#!/bin/sh\necho build >> "%s/ran"\n' "$work" > "$work/scripts/build.sh"
printf '#!/bin/sh\necho "zyn2 video=${ZYN2_VIDEO:-} frames=${ZYN2_FRAMES:-none} args=$*" >> "%s/ran"\n' "$work" \
  > "$work/build/zyn2"
chmod +x "$work/scripts/"*.sh "$work/build/zyn2"

run() {
  rm -f "$work/ran"
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u ZYN2_VIDEO -u ZYN2_FRAMES -u ZYN_BUILD_DIR "$@" \
    bash "$work/scripts/run.sh" > "$work/out" 2>&1 || code=$?
}

# No display, no backend named: the message and exit code 2, nothing run.
run
[ "$code" -eq 2 ] || fail "without a display run.sh ended with $code, not 2: $(cat "$work/out")"
[ ! -e "$work/ran" ] || fail "without a display run.sh still ran: $(cat "$work/ran")"
for text in "needs a display" "neither DISPLAY nor WAYLAND_DISPLAY is set" "ZYN2_VIDEO=egl scripts/run.sh" \
  "ZYN2_VIDEO=headless scripts/run.sh"; do
  grep -qF "$text" "$work/out" || fail "the message lacks '$text': $(cat "$work/out")"
done

# An offscreen run asked for: the game runs on the Sample for 120 frames.
for video in egl headless; do
  run ZYN2_VIDEO="$video"
  [ "$code" -eq 0 ] || fail "ZYN2_VIDEO=$video run.sh ended with $code: $(cat "$work/out")"
  grep -qxF "zyn2 video=$video frames=120 args=--module Sample --no-intro" "$work/ran" ||
    fail "ZYN2_VIDEO=$video did not start the game offscreen for 120 frames: $(cat "$work/ran")"
done

# A display: the game runs without a frame limit, until the player quits it.
for display in "DISPLAY=:99" "WAYLAND_DISPLAY=wayland-9"; do
  run "$display"
  [ "$code" -eq 0 ] || fail "with $display run.sh ended with $code: $(cat "$work/out")"
  grep -qxF "zyn2 video= frames=none args=--module Sample --no-intro" "$work/ran" ||
    fail "with $display the game did not start without a frame limit: $(cat "$work/ran")"
  [ "$(head -2 "$work/ran" | tr '\n' ' ')" = "deps build " ] || fail "with $display run.sh did not install and build first"
done
echo "PASS"

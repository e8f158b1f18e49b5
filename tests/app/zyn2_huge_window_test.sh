#!/usr/bin/env bash
# End to end: a configuration asking for a window far larger than any device
# makes (30000 x 20000). zyn2 warns, makes its window the default size,
# loads the Sample module and runs its frames, on the headless device and,
# where an EGL context can be made, on the OpenGL device.
set -euo pipefail
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent
fail() { echo "FAIL: $*"; [ -f "$log" ] && tail -20 "$log"; exit 1; }

user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
config="$user_folder/qel_config.ini"
mkdir -p "$user_folder"
log_lines() { sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$log"; }

# The whole of module loading and some frames after it.
module_lines=$(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$work/game/Modules/Sample/module.ini" | grep -c .)
textures=$(cat "$source_dir"/tools/game_resources/CommonRes/*.txt "$source_dir"/tools/game_resources/Modules/Sample/Resource/*.txt |
           grep -c -E '^texture ')
frames=$((module_lines + textures + 20))

huge_window_run() {
  local video="$1"
  printf '[General]\nbFirstRun=false\n[Graphics]\nbWindowed=true\niWindowedDisplayX=10\niWindowedDisplayY=10\niWindowedDisplayWidth=30000\niWindowedDisplayHeight=20000\n' > "$config"
  rm -rf "$work/game/Logs" "$log"
  local status=0
  ZYN2_VIDEO="$video" ZYN2_FRAMES=$frames timeout 300 "$zyn2" --module Sample --no-intro || status=$?
  [ "$status" -eq 0 ] || fail "zyn2 with a 30000 x 20000 window on $video exited with $status"
  local lines
  lines="$(log_lines)"
  if [ "$video" = egl ] && ! grep -q -F "Video: egl (ZYN2_VIDEO=egl)" <<< "$lines"; then
    echo "no EGL context can be made here: the OpenGL run is left out"
    return 0
  fi
  grep -q "ERROR" <<< "$lines" && fail "$video: $(grep "ERROR" <<< "$lines" | head -1)"
  grep -q -E -x "WARNING: The window's client area [0-9]+x[0-9]+ is larger than the device takes \(8192x8192\); it is made 1024x768" <<< "$lines" ||
    fail "$video: no warning of the window's size"
  grep -q -E "^Back buffer: [A-Z0-9_]+ 1024x[0-9]+ " <<< "$lines" || fail "$video: the back buffer is not of the default size"
  grep -q -E -x "Loading time: [0-9]+" <<< "$lines" || fail "$video: the module did not load"
  grep -q -F -x "Closing log file..." <<< "$lines" || fail "$video: zyn2 did not reach the end of its exit"
  echo "$video: started at the default size and ran $frames frames"
}

huge_window_run headless
huge_window_run egl

echo "zyn2 huge window: 1 passed, 0 failed"

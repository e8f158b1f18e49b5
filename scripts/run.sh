#!/usr/bin/env bash
# Sets up, builds and runs zyn2 on the bundled game folder and its
# Sample module. Arguments are passed on to zyn2.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${ZYN_BUILD_DIR:-$root/build}"
export ZYN2_HOME="${ZYN2_HOME:-$root/game}"
# With a display the game stays until the player quits it; a run without
# one (offscreen) ends after a few seconds of frames.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export ZYN2_FRAMES="${ZYN2_FRAMES:-120}"
fi
if [ $# -eq 0 ]; then
  set -- --module Sample --no-intro
fi
exec "$build/zyn2" "$@"

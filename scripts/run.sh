#!/usr/bin/env bash
# Sets up, builds and runs zyn2 on the bundled game folder and its
# Sample module. Arguments are passed on to zyn2.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Without a display there is no window to open: rather than draw the game
# where nobody sees it, say so and how to run it without a window. Naming a
# video backend (ZYN2_VIDEO=egl or headless) asks for such a run on purpose.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${ZYN2_VIDEO:-}" ]; then
  cat >&2 <<'MESSAGE'
zyn2 needs a display to open its window, and neither DISPLAY nor WAYLAND_DISPLAY is set.
To run it without a window, name how it draws:
  ZYN2_VIDEO=egl scripts/run.sh        # OpenGL offscreen through EGL (ZYN2_KEYS=5:0xB7 takes a screenshot)
  ZYN2_VIDEO=headless scripts/run.sh   # no drawing at all
Such a run ends after ZYN2_FRAMES frames (120 unless set).
MESSAGE
  exit 2
fi
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${ZYN_BUILD_DIR:-$root/build}"
export ZYN2_HOME="${ZYN2_HOME:-$root/game}"
# With a display the game stays until the player quits it; a run without
# one (offscreen, asked for by ZYN2_VIDEO) ends after a few seconds of frames.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export ZYN2_FRAMES="${ZYN2_FRAMES:-120}"
fi
if [ $# -eq 0 ]; then
  set -- --module Sample --no-intro
fi
exec "$build/zyn2" "$@"

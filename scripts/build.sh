#!/usr/bin/env bash
# Configures and builds into build/ (or $ZYN_BUILD_DIR), with warnings as errors.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZYN_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZYN_BUILD_TYPE:-RelWithDebInfo}" -DZYN_WERROR=ON \
  ${ZYN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "${ZYN_BUILD_JOBS:-$(nproc)}"

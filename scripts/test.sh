#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
ZYN_CMAKE_ARGS="-DZYN_WERROR=ON ${ZYN_CMAKE_ARGS:-}" "$root/scripts/build.sh"
build="${ZYN_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300

#!/usr/bin/env bash
# For developers: builds with ThreadSanitizer into build-tsan/ (or
# $ZYN_TSAN_BUILD_DIR) and runs the suites whose code runs on several threads:
# the task pool, the log and its thread, the render thread and render calls,
# the sound system, the on-demand texture threads, the configuration saved from another thread, and the
# platform's threads. Any data race fails the run. Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
build="${ZYN_TSAN_BUILD_DIR:-$root/build-tsan}"
ZYN_BUILD_DIR="$build" \
ZYN_CMAKE_ARGS="-DZYN_SANITIZE=thread -DZYN_BUILD_BENCH=OFF ${ZYN_CMAKE_ARGS:-}" \
  "$root/scripts/build.sh"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
suites='(^|/)(TaskPool|LogWriteTest|LogFrontEndTest|LogEventTest|StoredLogTest|RenderCallTest|Sound[A-Za-z]*Test|MusicPlayerTest|OnDemandTexture[A-Za-z]*Test|Thread|ThreadId|ThreadName|Event|CriticalSection)\.|^ConfigFilesTest\.ASaveOnAnotherThread'
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -R "$suites" "$@"

#!/usr/bin/env bash
# Sets up, builds with warnings as errors and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in that build, so every run
# checks memory safety. The build has its own folder, build-asan/ (or
# $ZYN_TEST_BUILD_DIR); the optimised build of scripts/run.sh stays in build/.
# Then the threaded suites run under ThreadSanitizer (scripts/tsan.sh, in
# build-tsan/: a few minutes with ccache), so every run checks for races.
# The benchmarks are left out here: they only measure, and the optimised
# build still builds them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
build="${ZYN_TEST_BUILD_DIR:-$root/build-asan}"
ZYN_BUILD_DIR="$build" \
ZYN_CMAKE_ARGS="-DZYN_SANITIZE=address,undefined -DZYN_BUILD_BENCH=OFF ${ZYN_CMAKE_ARGS:-}" \
  "$root/scripts/build.sh"
# A sanitizer's finding fails the test that met it, with a call stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
"$root/scripts/tsan.sh"

#!/usr/bin/env bash
# Deletes each single set_ line of wire_program() in turn, builds the wiring
# test, runs it and puts the line back: every deletion must make it fail.
# Usage: scripts/check_wiring_lines.sh [build folder] (default build-asan).
set -u
cd "$(dirname "$0")/.."
build=${1:-build-asan}
wiring=src/app/program_wiring.cpp
saved=$(mktemp)
cp "$wiring" "$saved"
trap 'cp "$saved" "$wiring"; rm -f "$saved"' EXIT
status=0
mapfile -t lines < <(grep -nE '^    ([a-z_]+::)*set_' "$wiring" | cut -d: -f1)
for line in "${lines[@]}"; do
    text=$(sed -n "${line}p" "$saved" | sed 's/^ *//')
    sed "${line}d" "$saved" > "$wiring"
    if ! cmake --build "$build" -j3 --target zyn_app_tests > /dev/null 2>&1; then
        echo "does not build without: $text"
        status=1
    elif "$build/tests/zyn_app_tests" --gtest_filter='ProgramWiringTest.EverySeamHoldsItsRealImplementation' > /dev/null 2>&1; then
        echo "STILL PASSES without: $text"
        status=1
    else
        echo "fails without: $text"
    fi
    cp "$saved" "$wiring"
done
cmake --build "$build" -j3 --target zyn_app_tests > /dev/null 2>&1
exit $status

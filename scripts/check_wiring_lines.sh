#!/usr/bin/env bash
# Deletes each single set_ line of wire_program() in turn, builds the wiring
# test, runs it and puts the line back: every deletion must make it fail.
# The lines of build_game_windows() that make a screen in its registry slot
# are held to the same rule, by the test of the screens start-up makes.
# Usage: scripts/check_wiring_lines.sh [build folder] (default build-asan).
set -u
cd "$(dirname "$0")/.."
build=${1:-build-asan}
status=0
# check_lines <file> <pattern of the lines> <the test that must fail without each>
check_lines() {
    local wiring="$1" pattern="$2" test="$3" line text saved
    local -a lines
    saved=$(mktemp)
    cp "$wiring" "$saved"
    trap 'cp "$saved" "$wiring"; rm -f "$saved"' EXIT
    mapfile -t lines < <(grep -nE "$pattern" "$saved" | cut -d: -f1)
    if [ "${#lines[@]}" -eq 0 ]; then
        echo "no line of $wiring matches $pattern"
        status=1
    fi
    for line in "${lines[@]}"; do
        text=$(sed -n "${line}p" "$saved" | sed 's/^ *//')
        sed "${line}d" "$saved" > "$wiring"
        if ! cmake --build "$build" -j3 --target zyn_app_tests > /dev/null 2>&1; then
            echo "does not build without: $text"
            status=1
        elif "$build/tests/zyn_app_tests" --gtest_filter="$test" > /dev/null 2>&1; then
            echo "STILL PASSES without: $text"
            status=1
        else
            echo "fails without: $text"
        fi
        cp "$saved" "$wiring"
    done
    rm -f "$saved"
    trap - EXIT
}
check_lines src/app/program_wiring.cpp '^    ([a-z_]+::)*set_' 'ProgramWiringTest.EverySeamHoldsItsRealImplementation'
check_lines src/windows/game_windows.cpp '^    stack\.register_window\(' \
    'ProgramWiringTest.TheWindowRegistryMakesEveryScreenInItsSlot'
cmake --build "$build" -j3 --target zyn_app_tests > /dev/null 2>&1
exit $status

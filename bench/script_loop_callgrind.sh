#!/usr/bin/env bash
# Instructions per round of each loop of bench/script_operations.cpp: the
# script machine, Lua 5.1 and LuaJIT's interpreter, each counted by callgrind
# over its loop alone (the programs toggle the collection around it), so the
# figures do not depend on the machine's load.
#
#   bench/script_loop_callgrind.sh [build folder] [rounds]
#
# The build folder (default: build) holds the optimised benchmarks; rounds
# (default: 100000) is the outer loop's count for every loop.
set -euo pipefail

build=${1:-build}
rounds=${2:-100000}
bench="$build/bench/zyn_bench_script_operations"
lua51="$build/bench/zyn_bench_lua51_loop"
luajit="$build/bench/zyn_bench_luajit_loop"
for program in "$bench" "$lua51" "$luajit"; do
    [[ -x $program ]] || { echo "missing $program (cmake --build $build --target zyn_bench_script_operations)" >&2; exit 1; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The instructions a callgrind output file counted.
instructions() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }

callgrind() {
    local file=$1
    shift
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" "$@" >/dev/null 2>&1
}

per_round() { awk -v n="$1" -v r="$rounds" 'BEGIN { printf "%.1f", n / r }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-20s %10s %10s %10s %12s %12s\n' loop script lua51 luajit script/lua51 script/luajit
shapes=$("$bench" --benchmark_list_tests | sed -n 's|^shape/\([a-z_]*\)/script.*|\1|p')
for shape in anchor $shapes; do
    if [[ $shape == anchor ]]; then
        ZYN_BENCH_ROUNDS=$rounds ZYN_BENCH_REPETITIONS=1 \
            callgrind "$out/script.$shape" "$bench" --benchmark_filter='^BM_ScriptOperations/'
    else
        ZYN_BENCH_SHAPE_ROUNDS=$rounds ZYN_BENCH_REPETITIONS=1 \
            callgrind "$out/script.$shape" "$bench" --benchmark_filter="^shape/$shape/script/"
    fi
    callgrind "$out/lua51.$shape" "$lua51" "$shape" "$rounds" "$out/result"
    callgrind "$out/luajit.$shape" "$luajit" "$shape" "$rounds" "$out/result"
    script=$(instructions "$out/script.$shape")
    l51=$(instructions "$out/lua51.$shape")
    ljit=$(instructions "$out/luajit.$shape")
    printf '%-20s %10s %10s %10s %12s %12s\n' "$shape" "$(per_round "$script")" "$(per_round "$l51")" \
        "$(per_round "$ljit")" "$(ratio "$script" "$l51")" "$(ratio "$script" "$ljit")"
done

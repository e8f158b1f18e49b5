#!/usr/bin/env bash
# The format check itself: it accepts a file laid out as .clang-format says
# and rejects one with a planted line past 120 columns, naming the file and
# line; a named file that is missing fails too. Without files it checks
# the whole repository but the planted files of tests/fixtures/.
# usage: format_check_test.sh <repository root>
set -euo pipefail
root="${1:?usage: format_check_test.sh <repository root>}"
check="$root/scripts/check_format.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/clean.cpp" <<'CPP'
namespace zyn::core {

int add_one(int value) { return value + 1; }

}  // namespace zyn::core
CPP
cp "$work/clean.cpp" "$work/long_line.cpp"
# A line of 127 columns after line 4 of the copy.
sed -i '4a int long_name_that_runs_on(int first_value, int second_value, int third_value, int fourth_value, int fifth_value) { return 0; }' \
  "$work/long_line.cpp"

source "$(dirname "${BASH_SOURCE[0]}")/check_expectations.sh"

expect "a formatted file passes" pass "1 files formatted" bash "$check" "$work/clean.cpp"
expect "a planted long line fails" fail "long_line.cpp:5:" bash "$check" "$work/long_line.cpp"
expect "one bad file among good ones fails" fail "long_line.cpp:5:" bash "$check" "$work/clean.cpp" "$work/long_line.cpp"
expect "a missing file fails" fail "gone.cpp: no such file" bash "$check" "$work/gone.cpp"

# The whole-tree mode, on a small repository of its own.
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/src" "$tree/tests/fixtures"
cp "$root/.clang-format" "$tree/"
cp "$check" "$tree/scripts/"
cp "$work/clean.cpp" "$tree/src/clean.cpp"
cp "$work/long_line.cpp" "$tree/tests/fixtures/planted_as_written.cpp"
git -C "$tree" init -q
git -C "$tree" add -A
expect "the whole tree passes, its fixtures left as written" pass "1 files formatted" bash "$tree/scripts/check_format.sh"
cp "$work/long_line.cpp" "$tree/src/long_line.cpp"
git -C "$tree" add -A
expect "a planted long line in the tree fails" fail "long_line.cpp:5:" bash "$tree/scripts/check_format.sh"
exit "$failed"

#!/usr/bin/env bash
# A plain configure, with no options given, compiles with warnings as errors,
# and -DZYN_WERROR=OFF turns that off.
# usage: build_defaults_test.sh <repository root>
set -euo pipefail
root="${1:?usage: build_defaults_test.sh <repository root>}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# configure <folder> <options>...: a build of the libraries alone.
configure() {
  local folder="$1"
  shift
  cmake -S "$root" -B "$work/$folder" -G Ninja -DZYN_BUILD_TESTS=OFF -DZYN_BUILD_BENCH=OFF "$@" >/dev/null
}

failed=0
configure plain
if ! grep -q -- '-Werror' "$work/plain/build.ninja"; then
  echo "FAIL a plain configure compiles without -Werror"; failed=1
else
  echo "ok   a plain configure compiles with -Werror"
fi
configure lenient -DZYN_WERROR=OFF
if grep -q -- '-Werror' "$work/lenient/build.ninja"; then
  echo "FAIL -DZYN_WERROR=OFF still compiles with -Werror"; failed=1
else
  echo "ok   -DZYN_WERROR=OFF compiles without -Werror"
fi
exit "$failed"

#!/usr/bin/env bash
# Fails when a C++ file is not laid out as the repository's .clang-format
# says (Debian's clang-format), naming each file and line that differs.
# usage: check_format.sh [file...]
# Without files it checks every C++ file of the repository (those git
# tracks, or every one below the tree outside a git checkout), except the
# planted files of tests/fixtures/, which the order checks read as written.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
style="$root/.clang-format"
formatter="${ZYN_CLANG_FORMAT:-clang-format}"
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "check_format: $formatter is not installed (scripts/deps.sh installs it)" >&2
  exit 2
fi

files=("$@")
if [ "${#files[@]}" -eq 0 ]; then
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t relative < <(git -C "$root" ls-files '*.h' '*.cpp' | grep -v '^tests/fixtures/')
  else
    mapfile -t relative < <(cd "$root" && find src tests tools bench -name '*.h' -o -name '*.cpp' | grep -v '^tests/fixtures/' | sort)
  fi
  for line in "${relative[@]}"; do
    files+=("$root/$line")
  done
fi

failed=0
present=()
for f in "${files[@]}"; do
  if [ ! -f "$f" ]; then
    echo "check_format: $f: no such file" >&2
    failed=1
    continue
  fi
  present+=("$f")
done
# One formatter process checks many files (it names each file and line that
# differs); starting one per file cost most of the check's time. The style is
# named explicitly, so a file outside the tree is judged by the same rules as
# one inside it.
if [ "${#present[@]}" -gt 0 ] &&
  ! printf '%s\0' "${present[@]}" | xargs -0 -n 256 "$formatter" --style="file:$style" --dry-run --Werror 2>&1; then
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "check_format: some files are not formatted; run: clang-format -i <file>" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"

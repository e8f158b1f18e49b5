#!/usr/bin/env bash
# The game folder's resource files and textures are what their descriptions
# make: each is written again with the tools and compared byte for byte.
set -euo pipefail
brf_writer="$1"
texture_writer="$2"
source_dir="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

descriptions="$source_dir/tools/game_resources"
count=0
while IFS= read -r description; do
  relative="${description#"$descriptions"/}"
  shipped="$source_dir/game/${relative%.txt}.brf"
  [ -f "$shipped" ] || fail "$relative has no resource file in the game folder"
  "$brf_writer" "$description" "$work/out.brf" || fail "$relative does not build"
  cmp -s "$work/out.brf" "$shipped" || fail "game/${relative%.txt}.brf differs from its description"
  count=$((count + 1))
done < <(find "$descriptions" -name '*.txt' ! -name textures.txt | sort)

mkdir -p "$work/game"
"$texture_writer" "$descriptions/textures.txt" "$work/game" || fail "the texture list does not build"
while IFS= read -r made; do
  relative="${made#"$work/game"/}"
  cmp -s "$made" "$source_dir/game/$relative" || fail "game/$relative differs from the texture list"
  count=$((count + 1))
done < <(find "$work/game" -type f | sort)
echo "game assets: $count files match"

#!/usr/bin/env bash
# The library order as a checked rule: a file of src/<library>/ includes
# headers of its own library and of the libraries before it only, each
# named by its folder ("core/log.h"). src/main.cpp, the executable, may
# include anything. Prints every include that breaks the rule and fails.
set -euo pipefail
src="${1:?usage: check_include_order.sh <src folder>}"

order=(platform core config input graphics sound script resources scene mission campaign ui windows network
       operations extension app)
declare -A rank
for i in "${!order[@]}"; do
  rank[${order[$i]}]=$i
done

broken=0
for folder in "$src"/*/; do
  library="$(basename "$folder")"
  if [ -z "${rank[$library]+set}" ]; then
    echo "src/$library: not a library of the order"
    broken=1
  fi
done

checked=0
pattern='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
while IFS= read -r found; do
  [[ "$found" =~ $pattern ]] || continue
  relative="${BASH_REMATCH[1]#"$src"/}"
  line="${BASH_REMATCH[2]}"
  header="${BASH_REMATCH[3]}"
  [ "$relative" = "main.cpp" ] && continue
  library="${relative%%/*}"
  folder="${header%%/*}"
  checked=$((checked + 1))
  if [ -z "${rank[$library]+set}" ]; then
    continue  # reported above
  elif [ "$folder" = "$header" ]; then
    echo "$relative:$line: \"$header\" does not name its library folder"
    broken=1
  elif [ -z "${rank[$folder]+set}" ]; then
    echo "$relative:$line: \"$header\" is in no library of the order"
    broken=1
  elif [ "${rank[$folder]}" -gt "${rank[$library]}" ]; then
    echo "$relative:$line: $library includes \"$header\" of the later library $folder"
    broken=1
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" || true)

[ "$checked" -gt 0 ] || { echo "no include found below $src"; exit 1; }
[ "$broken" -eq 0 ] || exit 1
echo "include order: $checked includes follow the library order"

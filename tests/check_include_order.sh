#!/usr/bin/env bash
# The library order as a checked rule: a file of src/<library>/ includes
# headers of its own library and of the libraries before it only, each
# named by its folder ("core/log.h"). src/main.cpp, the executable, may
# include anything. Prints every include that breaks the rule and fails.
#
# Every spelling of an include is held to it: quoted ("core/log.h"), in
# angle brackets (<core/log.h>: any path whose first folder is one of the
# libraries, the others are system headers), and paths through ".." (which
# are resolved to the library they reach, and refused even when that one is
# allowed, since a header is named by its library folder). An include the
# check cannot read (a macro) is refused too.
#
# usage: check_include_order.sh <src folder> [<library>...]
# with the libraries in the link order, the lowest first; the build passes
# its own list (ZYN_LIBRARIES), so the two checks hold the same order.
set -euo pipefail
src="${1:?usage: check_include_order.sh <src folder> [<library>...]}"
src="$(cd "$src" && pwd)"

order=(platform core config input graphics sound script resources scene ui wire mission campaign network
       operations extension windows app)
if [ $# -gt 1 ]; then
  order=("${@:2}")
fi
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

# The library a path below src/ lies in, or nothing for src/ itself and outside it.
library_of() {
  local relative="$1"
  case "$relative" in
    ..|../*|/*) return ;;
  esac
  [ "${relative%%/*}" = "$relative" ] && return
  echo "${relative%%/*}"
}

# Reports one include of $relative (a file of $library) that names $header and
# reaches the library $folder; $spelled is the include as written.
check_rank() {
  local folder="$1"
  if [ -z "$folder" ]; then
    echo "$relative:$line: $spelled is in no library of the order"
    broken=1
  elif [ -z "${rank[$folder]+set}" ]; then
    echo "$relative:$line: $spelled is in no library of the order"
    broken=1
  elif [ "${rank[$folder]}" -gt "${rank[$library]}" ]; then
    echo "$relative:$line: $library includes $spelled of the later library $folder"
    broken=1
  fi
}

checked=0
pattern='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$'
quoted='^"([^"]*)"'
angled='^<([^>]*)>'
while IFS= read -r found; do
  [[ "$found" =~ $pattern ]] || continue
  relative="${BASH_REMATCH[1]#"$src"/}"
  line="${BASH_REMATCH[2]}"
  rest="${BASH_REMATCH[3]}"
  [ "$relative" = "main.cpp" ] && continue
  library="${relative%%/*}"
  [ -z "${rank[$library]+set}" ] && continue  # reported above
  if [[ "$rest" =~ $quoted ]]; then
    header="${BASH_REMATCH[1]}"
    spelled="\"$header\""
    # A quoted path is looked up beside its file first, then from the library folders.
    bases=("$src/${relative%/*}" "$src")
  elif [[ "$rest" =~ $angled ]]; then
    header="${BASH_REMATCH[1]}"
    spelled="<$header>"
    bases=("$src")
    first="${header%%/*}"
    # System headers keep their angle brackets; a path whose first folder is
    # a library (or any folder of src/) is one of ours.
    if [ "$first" = "$header" ] || { [ -z "${rank[$first]+set}" ] && [ ! -d "$src/$first" ]; }; then
      [[ "/$header/" == */../* ]] || continue
    fi
  else
    checked=$((checked + 1))
    echo "$relative:$line: #include $rest: an include the check cannot read"
    broken=1
    continue
  fi
  checked=$((checked + 1))
  if [[ "/$header/" == */../* ]]; then
    # Every place the path may be found counts: the highest library it reaches.
    highest=
    for base in "${bases[@]}"; do
      reached="$(realpath -ms --relative-to="$src" "$base/$header")"
      folder="$(library_of "$reached")"
      if [ -n "$folder" ] && [ -n "${rank[$folder]+set}" ] && [ "${rank[$folder]}" -gt "${rank[$library]}" ]; then
        highest="$folder"
      fi
    done
    if [ -n "$highest" ]; then
      check_rank "$highest"
    else
      echo "$relative:$line: $spelled goes through \"..\": name the header by its library folder"
      broken=1
    fi
    continue
  fi
  folder="${header%%/*}"
  if [ "$folder" = "$header" ]; then
    echo "$relative:$line: $spelled does not name its library folder"
    broken=1
  else
    check_rank "$folder"
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' "$src" || true)

[ "$checked" -gt 0 ] || { echo "no include found below $src"; exit 1; }
[ "$broken" -eq 0 ] || exit 1
echo "include order: $checked includes follow the library order"

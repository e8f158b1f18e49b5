#!/usr/bin/env bash
# The library order as the linker sees it: every symbol a library needs is
# defined in that library or in one before it (or outside our libraries, in
# the system's), never only in a later one. A later library's symbol would
# tie the lower library to it behind the include check's back (a declaration
# written by hand, an extern variable, a class whose virtual functions live
# higher up), and with static libraries the program links only by luck.
#
# usage: check_link_order.sh <nm> <name>=<static library>...
# with the libraries in the link order, the lowest first. Prints every
# symbol that breaks the rule, with the member that needs it, and fails.
set -euo pipefail
nm_tool="${1:?usage: check_link_order.sh <nm> <name>=<static library>...}"
shift
[ $# -gt 0 ] || { echo "usage: check_link_order.sh <nm> <name>=<static library>..."; exit 2; }

symbols="$(mktemp)"
trap 'rm -f "$symbols"' EXIT

rank=0
for pair in "$@"; do
  name="${pair%%=*}"
  archive="${pair#*=}"
  [ -f "$archive" ] || { echo "$name: no library at $archive"; exit 2; }
  # -P -A: one line a symbol, "archive[member]: symbol type value size".
  "$nm_tool" -g -P -A "$archive" |
    awk -v rank="$rank" -v name="$name" '{
      member = $1
      sub(/^.*\[/, "", member)
      sub(/\]:$/, "", member)
      print rank, name, member, $2, $3
    }' >> "$symbols"
  rank=$((rank + 1))
done

report="$(awk '
  # A strong undefined symbol (U) must be found; weak references (w, v)
  # may stay unresolved. Every other type is a definition, weak ones (an
  # inline function or template emitted where it is used) included.
  $5 == "U" { need[++needed] = $0; next }
  $5 == "w" || $5 == "v" { next }
  {
    if (!($4 in first) || $1 < first[$4]) { first[$4] = $1; first_library[$4] = $2 }
  }
  END {
    for (i = 1; i <= needed; i++) {
      split(need[i], field, " ")
      symbol = field[4]
      if ((symbol in first) && first[symbol] > field[1])
        printf "%s (%s) needs %s, defined only in the later library %s\n",
               field[2], field[3], symbol, first_library[symbol]
    }
  }' "$symbols" | sort -u)"

libraries=$#
checked="$(awk '$5 == "U"' "$symbols" | wc -l)"
if [ -n "$report" ]; then
  if command -v c++filt > /dev/null; then
    c++filt <<< "$report"
  else
    echo "$report"
  fi
  exit 1
fi
[ "$checked" -gt 0 ] || { echo "no undefined symbol in the $libraries libraries: nothing was checked"; exit 1; }
echo "link order: $checked needed symbols of $libraries libraries are defined in their own or an earlier library, or outside them"

#!/usr/bin/env bash
# Counts the program's seams (the core::Seam objects src/ makes) and their
# methods (the virtual functions of each seam's interface; a seam that holds
# a function type counts one), and lists them.
# Usage: scripts/count_seams.sh [source folder] (default src).
set -eu
cd "$(dirname "$0")/.."
source_dir=${1:-src}

seam_lines=$(grep -rhoE 'static (core::)?Seam<(const )?[A-Za-z_]+> [a-z_]+\("[^"]+"' "$source_dir" --include='*.cpp' | sort -u)
seams=0
methods=0
while IFS= read -r line; do
    [ -n "$line" ] || continue
    interface=$(sed -E 's/.*Seam<(const )?([A-Za-z_]+)>.*/\2/' <<<"$line")
    name=$(sed -E 's/.*\("([^"]+)"/\1/' <<<"$line")
    if grep -rqE "using $interface = " "$source_dir" --include='*.h'; then
        count=1
    else
        header=$(grep -rlE "^class $interface( final)? *(\{|:|$)" "$source_dir" --include='*.h' | head -n 1)
        if [ -z "$header" ]; then
            echo "no interface found for $interface" >&2
            exit 1
        fi
        # The virtual functions between the class line and its closing brace, the destructor left out.
        count=$(awk -v cls="$interface" '
            $0 ~ "^class " cls "( final)? *(\\{|:|$)" { inside = 1; next }
            inside && /^};/ { inside = 0 }
            inside && /(^|[[:space:]\]])virtual / && !/virtual ~/ { n++ }
            END { print n + 0 }' "$header")
    fi
    seams=$((seams + 1))
    methods=$((methods + count))
    printf '%-40s %-28s %d\n' "$name" "$interface" "$count"
done <<<"$seam_lines"
echo "seams: $seams, methods: $methods"

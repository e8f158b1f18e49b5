#!/usr/bin/env bash
# End to end, headless: the Sample's main.lua adds a condition with five
# arguments to the custom battle's template and, in it, counts the battle's
# live agents and mission objects with the game table's iterators. The
# debug console's key (Ctrl+Shift+B, in cheat mode) starts a custom battle
# of eight men a side at the main menu; within the battle's first seconds
# the condition logs what it counted, once.
set -euo pipefail
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
data="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$data"
printf '[General]\r\nbCheatMode=true\r\n' > "$data/qel_config.ini"

start=$(main_menu_frame)
ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$((start + 90)) ZYN2_KEYS="$start:0x1D,$start:0x2A,$start:0x30" \
  "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero"
grep -q "Loading time:" "$log" || fail "loading did not finish"
expect_no_script_error "the run"
grep -q -E "Custom battle: 8 men a side on scn_sample_battlefield" "$log" || fail "no custom battle started"
grep -q "Lua trigger [0-9]* added to mt_sample_village_walk" "$log" || fail "main.lua's first trigger is missing"
line=$(grep -E "Lua trigger: the custom battle holds [0-9]+ live agents and [0-9]+ mission objects\." "$log" || true)
[ -n "$line" ] || fail "the iterators' condition logged nothing: $(grep -i lua "$log" | tail -5)"
[ "$(grep -c "Lua trigger: the custom battle holds" "$log")" -eq 1 ] || fail "the condition logged more than once"
agents=$(sed -E 's/.*holds ([0-9]+) live agents.*/\1/' <<< "$line")
objects=$(sed -E 's/.* and ([0-9]+) mission objects.*/\1/' <<< "$line")
# Sixteen men, and the horses of those who ride.
[ "$agents" -ge 16 ] || fail "agentsIt counted $agents live agents of a battle of 16 men"
[ "$objects" -ge 1 ] || fail "propInstIt counted no mission object on the battlefield"
echo "PASS: $line"

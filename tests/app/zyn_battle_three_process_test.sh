#!/usr/bin/env bash
# Three processes on 127.0.0.1: the server's battle runs headless and waits
# for two players of other processes; each joins from a machine of its own
# (its own game folder, home and runtime folder), one of them drawing its
# own mission offscreen into pictures as it plays. Both play the battle to
# the server's end and check themselves against the server's mirror lines:
# the same agents, sides and end. The pictures are PNG files of the
# client's view of the field. Exits 77 (skipped) when no EGL context can be
# made for the pictures.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_battle --join' <<'CASES'
--join 127.0.0.1:7240 --mirror-file x --every 5
--join 127.0.0.1:7240 --mirror-file x --pictures
--join 127.0.0.1:7240 --mirror-file x --pictures p --every 0
--join 127.0.0.1:7240 --mirror-file x --pictures p --every x
CASES

# Each joining player plays from a machine of its own.
other_machine plain
other_machine drawing

mirror="$work/mirror.txt"
server_out="$work/server.txt"
timeout 900 "$battle" --server --seed 5 --players 2 --mirror-file "$mirror" > "$server_out" 2>&1 &
server_pid=$!
port="$(server_port "$server_pid" "$server_out")"
[ -n "$port" ] || { kill "$server_pid" 2>/dev/null || true; fail "the server does not listen"$'\n'"$(cat "$server_out")"; }

pictures="${ZYN2_TEST_SHOTS:-$work/pictures}"
on_machine plain "$battle" --join "127.0.0.1:$port" --mirror-file "$mirror" > "$work/plain.txt" 2>&1 &
plain_pid=$!
set +e
on_machine drawing "$battle" --join "127.0.0.1:$port" --mirror-file "$mirror" --pictures "$pictures" --every 3000 > "$work/drawing.txt" 2>&1
drawing_code=$?
wait "$plain_pid"
plain_code=$?
wait "$server_pid"
server_code=$?
set -e
run="$(cat "$server_out")"
plain="$(cat "$work/plain.txt")"
drawing="$(cat "$work/drawing.txt")"
if [ "$drawing_code" -ne 0 ] && grep -q "pictures need an OpenGL device on EGL, and none can be made here" <<< "$drawing"; then
  echo "SKIP: $(grep 'pictures need' <<< "$drawing")"
  exit 77
fi
[ "$server_code" -eq 0 ] || fail "the server exits $server_code"$'\n'"$run"$'\n'"$plain"$'\n'"$drawing"
[ "$plain_code" -eq 0 ] || fail "the plain client exits $plain_code"$'\n'"$plain"$'\n'"$run"
[ "$drawing_code" -eq 0 ] || fail "the drawing client exits $drawing_code"$'\n'"$drawing"$'\n'"$run"

grep -q -x "2 of 2 players of other processes joined" <<< "$run" || fail "the other processes did not join"$'\n'"$run"
grep -q -x "The players of other processes left the game" <<< "$run" || fail "the other processes stayed"$'\n'"$run"
end="$(sed -n 's/^Battle ended after [0-9.]* s of battle ([0-9]* frames): //p' <<< "$run")"
grep -q -E "^team [01] has no live agent$" <<< "$end" || fail "the battle was not decided: $end"
alive="$(sed -n 's/^Server casualties: team 0: 20 men, [0-9]* fallen, \([0-9]*\) alive; team 1: 20 men, [0-9]* fallen, \([0-9]*\) alive$/team 0: \1 alive; team 1: \2 alive/p' <<< "$run")"
[ -n "$alive" ] || fail "no server casualties"$'\n'"$run"
# Two different slots, each client mirroring the server to its end.
plain_slot="$(sed -n "s/^Joined 127\.0\.0\.1:$port as player \([0-9]*\)$/\1/p" <<< "$plain")"
drawing_slot="$(sed -n "s/^Joined 127\.0\.0\.1:$port as player \([0-9]*\)$/\1/p" <<< "$drawing")"
[ -n "$plain_slot" ] && [ -n "$drawing_slot" ] && [ "$plain_slot" != "$drawing_slot" ] ||
  fail "the clients did not join in two slots ($plain_slot, $drawing_slot)"$'\n'"$plain"$'\n'"$drawing"
for output in "$plain" "$drawing"; do
  grep -q -E "^Join mirrors the server: [0-9]+ agents; sides: $alive; end: $end$" <<< "$output" ||
    fail "a client does not mirror the server ($alive; $end)"$'\n'"$output"
done

# The drawing client's pictures: its view during the battle and at its end, each a PNG.
[ -f "$pictures/join_0000.png" ] && [ -f "$pictures/join_end_0000.png" ] ||
  fail "the drawing client left no pictures: $(ls "$pictures" 2>/dev/null | tr '\n' ' ')"$'\n'"$drawing"
for file in "$pictures"/join_*.png; do
  [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$file is not a PNG"
done
grep -q -E "^Picture $pictures/join_end_0000.png: .*, [1-9][0-9]* live agents" <<< "$drawing" ||
  fail "the client's last picture shows no agents"$'\n'"$drawing"
echo "zyn_battle three processes: ok"

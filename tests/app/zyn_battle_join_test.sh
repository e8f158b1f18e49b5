#!/usr/bin/env bash
# End to end across processes: the server's battle listens on 127.0.0.1 and
# waits for one player of another process; `zyn_battle --join` joins it
# from a process of its own (a game folder, home and runtime folder of its
# own, as on another machine), plays the battle the server fights and, once
# the server has written its mirror lines, checks itself against them: the
# same agents with the same troops, teams, lives, riders and mounts and the
# same items in their hands, the same men standing, the same end. Words
# the join refuses come back as its usage and code 2; a join where no
# server listens does not mirror anything.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_battle --join' <<'CASES'
--join
--join 127.0.0.1
--join 127.0.0.1:0 --mirror-file x
--join 127.0.0.1:65536 --mirror-file x
--join 127.0.0.300:7240 --mirror-file x
--join 127.0.0.1:7240
--join 127.0.0.1:7240 --mirror-file
--join 127.0.0.1:7240 --seed 1
CASES
while read -r words; do
  set +e
  refused="$("$battle" $words 2>&1)"
  code=$?
  set -e
  [ "$code" -eq 2 ] && grep -q '^usage: zyn_battle --server' <<< "$refused" || fail "zyn_battle $words: exit $code"$'\n'"$refused"
done <<'CASES'
--server --players 1
--server --mirror-file x
--server --players 5 --mirror-file x
--server --port 65536
--server --port -1
CASES

# The joining player's machine: a game folder, home and runtime folder of its own.
joiner="$work/joiner"
mkdir -p "$joiner/home" "$joiner/run"
cp -r "$work/game" "$joiner/game"
join() {
  HOME="$joiner/home" XDG_CONFIG_HOME="$joiner/home/.config" XDG_DATA_HOME="$joiner/home/.local/share" \
    XDG_RUNTIME_DIR="$joiner/run" ZYN2_HOME="$joiner/game" timeout 600 "$battle" --join "$@"
}

mirror="$work/mirror.txt"
server_out="$work/server.txt"
timeout 900 "$battle" --server --seed 3 --players 1 --mirror-file "$mirror" > "$server_out" 2>&1 &
server_pid=$!
port="$(server_port "$server_pid" "$server_out")"
[ -n "$port" ] || { kill "$server_pid" 2>/dev/null || true; fail "the server does not listen"$'\n'"$(cat "$server_out")"; }

set +e
joined="$(join "127.0.0.1:$port" --mirror-file "$mirror" 2>&1)"
join_code=$?
wait "$server_pid"
server_code=$?
set -e
run="$(cat "$server_out")"
[ "$server_code" -eq 0 ] || fail "the server exits $server_code"$'\n'"$run"$'\n'"$joined"
[ "$join_code" -eq 0 ] || fail "the join exits $join_code"$'\n'"$joined"$'\n'"$run"

grep -q -x "1 of 1 players of other processes joined" <<< "$run" || fail "the other process did not join"$'\n'"$run"
grep -q -x "The players of other processes left the game" <<< "$run" || fail "the other process stayed"$'\n'"$run"
grep -q -E "^Joined 127\.0\.0\.1:$port as player [3-9]$" <<< "$joined" || fail "no join"$'\n'"$joined"
end="$(sed -n 's/^Battle ended after [0-9.]* s of battle ([0-9]* frames): //p' <<< "$run")"
grep -q -E "^team [01] has no live agent$" <<< "$end" || fail "the battle was not decided: $end"
# What the join saw: the server's men standing on each side and its end.
alive="$(sed -n 's/^Server casualties: team 0: 20 men, [0-9]* fallen, \([0-9]*\) alive; team 1: 20 men, [0-9]* fallen, \([0-9]*\) alive$/team 0: \1 alive; team 1: \2 alive/p' <<< "$run")"
[ -n "$alive" ] || fail "no server casualties"$'\n'"$run"
grep -q -E "^Join mirrors the server: [0-9]+ agents; sides: $alive; end: $end$" <<< "$joined" ||
  fail "the join does not mirror the server ($alive; $end)"$'\n'"$joined"

# No server at the port once it has gone: the join says so and fails.
set +e
alone="$(join "127.0.0.1:$port" --mirror-file "$work/none.txt" 2>&1)"
alone_code=$?
set -e
[ "$alone_code" -ne 0 ] && grep -q -x "Did not join 127.0.0.1:$port" <<< "$alone" || fail "a join without a server: exit $alone_code"$'\n'"$alone"
echo "zyn_battle --join: ok"

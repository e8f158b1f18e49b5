#!/usr/bin/env bash
# A player who joins a battle 30 s after it began: the headless server
# fights its battle in real time (each battle frame its 1/60 s at least)
# and starts it once its first player of another process has joined; a
# second zyn_battle --join process, started 30 s after the battle began,
# joins the running battle, receives the full state and what follows, and
# at the end mirrors the server: every agent where the server has it, the
# same sides and the same end. Both players come from machines of their own.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_battle --server' <<'CASES'
--server --real-time --players
--server --players 1 --real-time
CASES

other_machine first
other_machine late

mirror="$work/mirror.txt"
server_out="$work/server.txt"
# 75 s of battle at most: the late player has 45 s of it.
timeout 900 "$battle" --server --seed 5 --players 1 --cap-seconds 75 --real-time --mirror-file "$mirror" \
  > "$server_out" 2>&1 &
server_pid=$!
port="$(server_port "$server_pid" "$server_out")"
[ -n "$port" ] || { kill "$server_pid" 2>/dev/null || true; fail "the server does not listen"$'\n'"$(cat "$server_out")"; }

on_machine first "$battle" --join "127.0.0.1:$port" --mirror-file "$mirror" > "$work/first.txt" 2>&1 &
first_pid=$!
started=""
for _ in $(seq 1 3000); do
  grep -q -x "Battle starts" "$server_out" && { started=yes; break; }
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$started" ] || { kill "$server_pid" "$first_pid" 2>/dev/null || true; fail "the battle did not start"$'\n'"$(cat "$server_out")"; }
sleep 30
kill -0 "$server_pid" 2>/dev/null || fail "the battle was over within 30 s"$'\n'"$(cat "$server_out")"
grep -q '^Battle ended after' "$server_out" && fail "the battle was over within 30 s"$'\n'"$(cat "$server_out")"
set +e
on_machine late "$battle" --join "127.0.0.1:$port" --mirror-file "$mirror" > "$work/late.txt" 2>&1
late_code=$?
wait "$first_pid"
first_code=$?
wait "$server_pid"
server_code=$?
set -e
run="$(cat "$server_out")"
first="$(cat "$work/first.txt")"
late="$(cat "$work/late.txt")"
[ "$server_code" -eq 0 ] || fail "the server exits $server_code"$'\n'"$run"$'\n'"$first"$'\n'"$late"
[ "$first_code" -eq 0 ] || fail "the first player exits $first_code"$'\n'"$first"$'\n'"$run"
[ "$late_code" -eq 0 ] || fail "the late player exits $late_code"$'\n'"$late"$'\n'"$run"

grep -q -x "1 of 1 players of other processes joined" <<< "$run" || fail "the first player did not join"$'\n'"$run"
grep -q -x "The players of other processes left the game" <<< "$run" || fail "the players stayed"$'\n'"$run"
# The late player joined while the battle ran: after 30 s of it, before its end.
battle_seconds="$(sed -n 's/^Battle ended after \([0-9]*\)\.[0-9]* s of battle .*/\1/p' <<< "$run")"
[ -n "$battle_seconds" ] && [ "$battle_seconds" -gt 30 ] || fail "the battle lasted ${battle_seconds:-no} s"$'\n'"$run"
first_slot="$(sed -n "s/^Joined 127\.0\.0\.1:$port as player \([0-9]*\)$/\1/p" <<< "$first")"
late_slot="$(sed -n "s/^Joined 127\.0\.0\.1:$port as player \([0-9]*\)$/\1/p" <<< "$late")"
[ -n "$first_slot" ] && [ -n "$late_slot" ] && [ "$first_slot" != "$late_slot" ] ||
  fail "the players did not join in two slots: '$first_slot' and '$late_slot'"$'\n'"$first"$'\n'"$late"
for who in first late; do
  text="$(cat "$work/$who.txt")"
  grep -q "^Join mirrors the server: " <<< "$text" || fail "the $who player does not mirror the server"$'\n'"$text"$'\n'"$run"
done
# Both saw the same end as the server, with its men.
server_sides="$(sed -n 's/^Server casualties: //p' <<< "$run")"
[ -n "$server_sides" ] || fail "no server casualties"$'\n'"$run"
late_line="$(grep "^Join mirrors the server: " <<< "$late")"
first_line="$(grep "^Join mirrors the server: " <<< "$first")"
[ "$late_line" = "$first_line" ] || fail "the late player saw another battle: $late_line / $first_line"
echo "PASS"

#!/usr/bin/env bash
# Three processes on 127.0.0.1, one of them the program: a headless server's
# battle (zyn_battle --server) waits for two players of other processes;
# zyn2, started with --address, loads the Sample, joins from its
# game-starting window, prepares the server's mission as a client and plays
# it through its battle window on the OpenGL device offscreen (EGL), while a
# zyn_battle --join client plays it too and checks itself against the
# server's mirror lines. The battle is fought to its end; the server waits
# for its players to leave, zyn2 leaves when its run ends, and the server
# goes. Screenshots during the battle show the field, the sky and the
# armies from the client's camera. Exits 77 (skipped) when no EGL context
# can be made.
set -euo pipefail
zyn2="$1"
battle="$2"
source_dir="$3"
probe="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
battle_pictures_run_setup

other_machine server
other_machine plain

mirror="$work/mirror.txt"
server_out="$work/server.txt"
# zyn2 sends a packet a frame, and its network thread's pings beside them:
# when a loaded machine slows its frames to a few a second, it sends about
# two packets a frame of 0.04 s. A pace of 0.03 s of battle a packet keeps
# the server's battle near zyn2's own through its last picture (at 0.1 s
# the battle was over by then in a loaded run).
on_machine server "$battle" --server --seed 5 --players 2 --mirror-file "$mirror" --pace-seconds 0.03 > "$server_out" 2>&1 &
server_pid=$!
port="$(server_port "$server_pid" "$server_out")"
[ -n "$port" ] || { kill "$server_pid" 2>/dev/null || true; fail "the server does not listen"$'\n'"$(cat "$server_out")"; }

# zyn2's pictures during the battle, which starts a few frames after loading.
start=$(main_menu_frame)
frames=$((start + 700))
keys="$((start + 60)):0xB7,$((start + 200)):0xB7,$((start + 400)):0xB7,$((frames - 10)):0xB7"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$frames ZYN2_KEYS="$keys" \
  timeout 600 "$zyn2" --module Sample --no-intro --address "127.0.0.1:$port" > "$work/zyn2.txt" 2>&1 &
zyn2_pid=$!
set +e
on_machine plain "$battle" --join "127.0.0.1:$port" --mirror-file "$mirror" > "$work/plain.txt" 2>&1
plain_code=$?
wait "$zyn2_pid"
zyn2_code=$?
wait "$server_pid"
server_code=$?
set -e
run="$(cat "$server_out")"
plain="$(cat "$work/plain.txt")"
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then
  mkdir -p "$ZYN2_TEST_SHOTS"
  cp "$shots"/*.png "$log" "$server_out" "$work/plain.txt" "$ZYN2_TEST_SHOTS"/ 2>/dev/null || true
fi
# What the three processes said, for a failure's message.
said() {
  printf '%s\n' "$run" "the plain client:" "$plain" "zyn2's network lines:"
  grep -E "Network|ERROR" "$log" | tail -12 || true
  echo "zyn2's log from its join to its exit:"
  sed -n '/Joined the server as player/,/Exiting game at frame/p' "$log" | tail -20 || true
}
[ "$zyn2_code" -eq 0 ] || fail "zyn2 exits $zyn2_code"$'\n'"$(tail -5 "$work/zyn2.txt")"$'\n'"$(said)"
[ "$plain_code" -eq 0 ] || fail "the plain client exits $plain_code"$'\n'"$(said)"
[ "$server_code" -eq 0 ] || fail "the server exits $server_code"$'\n'"$(said)"

grep -q -x "2 of 2 players of other processes joined" <<< "$run" || fail "the other processes did not join"$'\n'"$(said)"
end="$(sed -n 's/^Battle ended after [0-9.]* s of battle ([0-9]* frames): //p' <<< "$run")"
grep -q -E "^team [01] has no live agent$" <<< "$end" || fail "the battle was not decided: $end"$'\n'"$run"
grep -q "^Join mirrors the server: " <<< "$plain" || fail "the plain client does not mirror the server"$'\n'"$plain"
grep -q -x "The players of other processes left the game" <<< "$run" || fail "the players stayed"$'\n'"$run"

# zyn2 joined in a slot of its own and played the server's battle as a client.
grep -q "Network: joining 127.0.0.1:$port as " "$log" || fail "zyn2 did not join the server"
grep -q -E "Network: the mission is prepared on site [0-9]+ with template [0-9]+" "$log" ||
  fail "zyn2 prepared no client mission"$'\n'"$(grep Network "$log" | tail -5)"
grep -q "ERROR" "$log" && fail "errors in zyn2's log: $(grep ERROR "$log" | head -3)"
plain_slot="$(sed -n "s/^Joined 127\.0\.0\.1:$port as player \([0-9]*\)$/\1/p" <<< "$plain")"
[ -n "$plain_slot" ] || fail "the plain client names no slot"$'\n'"$plain"

size=$("$probe" "$shots/tv1.png" size) || fail "no screenshot of the battle"
width=${size%x*}
height=${size#*x}
greenish() { local c="$1"; (( 16#${c:2:2} > 16#${c:0:2} && 16#${c:2:2} > 16#${c:4:2} )); }
blueish() { local c="$1"; (( 16#${c:4:2} > 16#${c:0:2} && 16#${c:4:2} >= 16#${c:2:2} )); }
for shot in tv1.png tv2.png tv3.png tv4.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
  ground=$("$probe" "$shots/$shot" pixel $((width * 9 / 10)) $((height * 8 / 10)))
  greenish "$ground" || fail "$shot shows no field below: $ground"$'\n'"$(said)"
  sky=$("$probe" "$shots/$shot" pixel $((width / 2)) $((height / 20)))
  blueish "$sky" || fail "$shot shows no sky above: $sky"$'\n'"$(said)"
done
# The men move between the battle's pictures.
moved=$("$probe" "$shots/tv2.png" differ "$shots/tv1.png" 0 $((height * 35 / 100)) "$width" "$height" 24)
[ "$moved" -ge 100 ] || fail "the field changed in only $moved pixels between the first two battle pictures"
echo "PASS"

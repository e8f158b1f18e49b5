#!/usr/bin/env bash
# The Sample's multiplayer battle on 127.0.0.1, played as a person starts
# it from the main menu, end to end on the OpenGL device offscreen (EGL, no
# display) with scripted keys and clicks and a fixed step of game time a
# frame: one zyn2 hosts it (Multiplayer, a new profile through the face
# generator, Host, the hosting panel's first game: a listen server and the
# battle window; tv1 the panel, tv2 the hosted battle), and the zyn2 of a
# second machine, started to join that server, finds it through its server
# browser and plays in it: the server gives its player a horseman of the
# first army, whose battle its pictures show (tv1, tv2: the agent's health
# bar, the men moving on the field). The server is announced to a fake
# master server on 127.0.0.1, so that nothing leaves the machine. Exits 77
# (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

# Both players play with cheat mode, which traces the player's agent in the
# log; their pictures go without the lines that name them.
player_settings='[General]\r\nbCheatMode=true\r\n[Messages]\r\nbShowScreenshotPath=false\r\n'
data="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$data"
printf "$player_settings" > "$data/qel_config.ini"
menu=$(main_menu_frame)
m() { echo $((menu + $1)); }

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The server on that port of 127.0.0.1, announced to a fake master server
# there, so that nothing leaves the machine.
start_fake_master_server
printf '[Network]\r\nsServerAddress=127.0.0.1\r\niServerPort=%s\r\nsMasterServerUrl=http://127.0.0.1:%s/ms/\r\n' \
  "$port" "$master_port" >> "$data/qel_config.ini"
multiplayer=$(at 850 791)
create=$(at 730 371)
ok=$(at 401 657)
face_done=$(at 915 909)
host=$(at 730 797)
first_game=$(at 510 367)
rm -rf "$work/game/Logs" "$log" "$shots"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES="$(m 560)" \
  ZYN2_KEYS="$(m 130):0xB7,$(m 300):0xB7" \
  ZYN2_CLICKS="$(m 4):$multiplayer,$(m 30):$create,$(m 45):$ok,$(m 70):$face_done,$(m 120):$host,$(m 140):$first_game" \
  timeout 600 "$zyn2" --module Sample --no-intro > "$work/host_out.txt" 2>&1 &
host_pid=$!
wait_for_listen_server "$host_pid"
grep -q "Listen server started on port $port" "$log" || fail "the main menu's Host started no listen server on $port"
other_machine joiner
# The joiner plays with the host's settings.
joiner_data="$work/joiner/home/.local/share/Torvane Kaldrin ZYN2"
mkdir -p "$joiner_data"
printf "$player_settings" > "$joiner_data/qel_config.ini"
joined=0
on_machine joiner env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES="$(m 210)" \
  ZYN2_KEYS="$(m 120):0xB7,$(m 200):0xB7" "$zyn2" --module Sample --no-intro --address "127.0.0.1:$port" \
  > "$work/joiner_out.txt" 2>&1 || joined=$?
wait "$host_pid" || fail "the hosting zyn2 exited non-zero: $(tail -5 "$work/host_out.txt")"
[ "$joined" -eq 0 ] || fail "the joining zyn2 exited $joined: $(tail -5 "$work/joiner_out.txt")"
joiner_log="$work/joiner/game/qel_log.txt"
joiner_shots=$(dirname "$(find "$work/joiner/home" -name tv1.png | head -1)")
keep_pictures multiplayer_host
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then
  for file in "$joiner_shots"/*.png "$joiner_log"; do cp "$file" "$ZYN2_TEST_SHOTS/multiplayer_joiner_$(basename "$file")"; done
fi
for each in "$log" "$joiner_log"; do
  ! grep -q "ERROR" "$each" || fail "errors in a multiplayer log: $(grep ERROR "$each" | head -3)"
  ! grep -q "Unable to find m" "$each" || fail "a multiplayer screen misses a mesh: $(grep 'Unable to find m' "$each" | head -3)"
done
grep -q "Starting map scn_sample_battlefield in mode mt_sample_multiplayer_battle" "$log" ||
  fail "the hosted battle did not start on the battlefield"
grep -q "Network: joining 127.0.0.1:$port as " "$joiner_log" ||
  fail "the second zyn2 did not join the server; its log's network lines and end:"$'\n'"$(grep -E "Network|ERROR|WARNING" "$joiner_log" 2>/dev/null | tail -12)"$'\n'"$(tail -6 "$joiner_log" 2>/dev/null)"
grep -q -E "Network: the mission is prepared on site [0-9]+ with template [0-9]+" "$joiner_log" ||
  fail "the second zyn2 prepared no client mission: $(grep Network "$joiner_log" | tail -5)"
grep -q -E "Network: .* joined in slot [0-9]+" "$log" || fail "the host's log does not tell the player joined"
[ -f "$shots/tv2.png" ] || fail "no picture of the hosted battle"
[ -f "$joiner_shots/tv2.png" ] || fail "no picture of the joined battle"
changed=$("$probe" "$shots/tv2.png" differ "$shots/tv1.png" $(box 0 0 1000 1000) 30)
[ "$changed" -ge 20000 ] || fail "the hosted battle looks like the hosting panel ($changed pixels differ)"
# The joiner was given its horseman of the server's battle: its log traces
# the agent, its pictures show the agent's health bar, and the men move on
# the field between them (an empty field stays the same).
grep -q -E "The player's agent [0-9]+ starts at" "$joiner_log" ||
  fail "the joining zyn2 was given no agent: $(grep -E 'Network|Synchronization' "$joiner_log" | tail -5)"
expect_health_bars "the joined battle" "$joiner_shots/tv1.png" "$joiner_shots/tv2.png"
changed=$("$probe" "$joiner_shots/tv2.png" differ "$joiner_shots/tv1.png" $(box 0 350 1000 1000) 24)
[ "$changed" -ge 20000 ] || fail "the joined battle's field changed in only $changed pixels between its pictures"
echo "PASS"

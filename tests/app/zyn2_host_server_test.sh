#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample's layout, each frame one fixed step of game time.
# First run: the main menu's options open at the battle tab, whose row of
# tabs leads to the multiplayer tab (tv1: the chat switches, the kill
# messages, randomize, the two ports); a click on randomize switches it off
# and enables the client port box (tv2), and Done writes the switch to the
# configuration.
# Second run, with the server on 127.0.0.1 at a free port and a fake master
# server on 127.0.0.1 in the configuration: the main menu's Multiplayer
# opens the profile window; a new profile (Create, Ok, the face generator's Done) enables
# Host, which opens the host-server window with the Sample's hosting panel
# (tv2); its first game starts a listen server on that port and the battle
# window on the battlefield (tv3). A zyn_battle client of another process
# joins that server. The server registers with the master and leaves it when
# the program ends.
# ZYN2_TEST_SHOTS=<folder> keeps the pictures and logs there.
# Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
battle="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

# A point of the UI's screen space: x and y in thousandths, y from the bottom (0) to the top (750).
row() { echo $(( height * (750 - $1) / 750 )); }
column() { echo $(( width * $1 / 1000 )); }
ui_at() { echo "$(column "$1"),$(row "$2")"; }
ui_box() { echo "$(column "$1") $(row "$4") $(column "$3") $(row "$2")"; }

menu=$(main_menu_frame)
f() { echo $((menu + $1)); }
# $1 names the run's pictures; the rest is the run's environment.
run_zyn2() {
  local name="$1"
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 "$@" "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
  ! grep -q "Unable to find mesh" "$log" || fail "a mesh the screens name is missing: $(grep 'Unable to find mesh' "$log" | head -3)"
  if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then
    mkdir -p "$ZYN2_TEST_SHOTS" && for file in "$shots"/*.png "$log"; do cp "$file" "$ZYN2_TEST_SHOTS/${name}_$(basename "$file")"; done
  fi
}

# The Sample's options button (0.85, 0.322); its tabs along y 0.725, the
# multiplayer tab third from x 0.25; the tab's fourth row, randomize (its
# caption at x 0.11, y 0.527); the client port box's field (x 0.435..0.535,
# y 0.485..0.515); Done at (0.88, 0.06).
options=$(ui_at 850 322)
multiplayer_tab=$(ui_at 312 725)
randomize=$(ui_at 110 527)
done_button=$(ui_at 880 60)
run_zyn2 options ZYN2_FRAMES=$(f 30) ZYN2_KEYS="$(f 12):0xB7,$(f 18):0xB7" \
  ZYN2_CLICKS="$(f 4):$options,$(f 8):$multiplayer_tab,$(f 14):$randomize,$(f 20):$done_button"
[ -f "$shots/tv2.png" ] || fail "no picture of the multiplayer tab after the click"
lit=$("$probe" "$shots/tv1.png" bright $(ui_box 50 460 370 660) 120)
[ "$lit" -ge 500 ] || fail "the multiplayer tab shows only $lit bright pixels of its row labels"
changed=$("$probe" "$shots/tv2.png" differ "$shots/tv1.png" $(ui_box 30 470 700 545) 12)
[ "$changed" -ge 50 ] || fail "randomize and the client port box look the same after the click ($changed pixels differ)"
config=$(find "$HOME" -name qel_config.ini | head -1)
[ -n "$config" ] || fail "Done wrote no configuration file"
grep -q "^bAutoSelectClientPort=false" <(tr -d '\r' < "$config") ||
  fail "the configuration does not hold randomize switched off: $(grep -a AutoSelect "$config")"
rm -rf "$work/game/Logs" "$log" "$shots"

start_fake_master_server
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i -E -e "s|^sServerAddress=[^\r]*|sServerAddress=127.0.0.1|" -e "s|^iServerPort=[^\r]*|iServerPort=$port|" \
  -e "s|^sMasterServerUrl=[^\r]*|sMasterServerUrl=http://127.0.0.1:$master_port/ms/|" "$config"

# Multiplayer at (0.85, 0.157); the profile window's Create at (0.73,
# 0.472); the name box's Ok at (0.40, 0.257); the face generator's Done at
# (0.915, 0.068); Host at (0.73, 0.1525); the hosting panel's first game
# at (0.51, 0.475).
multiplayer=$(ui_at 850 157)
create=$(ui_at 730 472)
ok=$(ui_at 401 257)
face_done=$(ui_at 915 68)
host=$(ui_at 730 152)
first_game=$(ui_at 510 475)
# The host runs in the background while a player of another process (a
# game folder and home of its own) joins its server.
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$(f 700) \
  ZYN2_KEYS="$(f 20):0xB7,$(f 130):0xB7,$(f 180):0xB7" \
  ZYN2_CLICKS="$(f 4):$multiplayer,$(f 30):$create,$(f 45):$ok,$(f 70):$face_done,$(f 120):$host,$(f 140):$first_game" \
  "$zyn2" --module Sample --no-intro > "$work/host_out.txt" 2>&1 &
host_pid=$!
wait_for_listen_server "$host_pid"
joiner="$work/joiner"
mkdir -p "$joiner/home" "$joiner/run"
cp -r "$source_dir/game" "$joiner/game"
HOME="$joiner/home" XDG_CONFIG_HOME="$joiner/home/.config" XDG_DATA_HOME="$joiner/home/.local/share" \
  XDG_RUNTIME_DIR="$joiner/run" ZYN2_HOME="$joiner/game" \
  timeout 120 "$battle" --join "127.0.0.1:$port" --mirror-file "$joiner/no_mirror" > "$work/join_out.txt" 2>&1 || true
wait "$host_pid" || fail "zyn2 on EGL exited non-zero: $(tail -5 "$work/host_out.txt")"
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
! grep -q "Unable to find mesh" "$log" || fail "a mesh the screens name is missing: $(grep 'Unable to find mesh' "$log" | head -3)"
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then
  mkdir -p "$ZYN2_TEST_SHOTS" && for file in "$shots"/*.png "$log" "$work/join_out.txt"; do cp "$file" "$ZYN2_TEST_SHOTS/host_$(basename "$file")"; done
fi
grep -q "^Joined 127.0.0.1:$port as player [0-9]" "$work/join_out.txt" ||
  fail "the player of another process did not join: $(cat "$work/join_out.txt")"
grep -q "Network: Joiner_[0-9]* joined in slot" "$log" || fail "the host's log does not tell the player joined"
grep -q "Listen server started on port $port" "$log" || fail "no listen server on port $port: $(grep -i server "$log" | head -5)"
grep -q "Network server started on port $port" "$log" || fail "the session did not listen on port $port"
grep -q "Starting map scn_sample_battlefield in mode mt_sample_multiplayer_battle" "$log" ||
  fail "the hosted battle did not start on the battlefield"
grep -q "Failed to open" "$log" && fail "a master-server request failed: $(grep 'Failed to open' "$log" | head -2)"
[ -f "$shots/tv3.png" ] || fail "no picture of the hosted battle"
panel=$("$probe" "$shots/tv2.png" bright $(ui_box 300 440 720 630) 200)
[ "$panel" -ge 300 ] || fail "the hosting panel shows only $panel bright pixels of its title and games"
battle_changed=$("$probe" "$shots/tv3.png" differ "$shots/tv2.png" $(ui_box 0 0 1000 750) 30)
[ "$battle_changed" -ge 20000 ] || fail "the battle window looks like the hosting panel ($battle_changed pixels differ)"
[ -f "$master_log" ] || fail "the server never asked the master server"
grep -q -x "/ms/handlerservers.ashx?type=ping&port=$port" "$master_log" ||
  fail "the server did not register with the master: $(cat "$master_log")"
[ "$(tail -1 "$master_log")" = "/ms/handlerservers.ashx?type=remove&port=$port" ] ||
  fail "the server did not leave the master when the program ended: $(cat "$master_log")"
echo "PASS"

#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), in a network
# namespace of the test's own that holds only the loopback interface: a
# zyn_battle server listens on every interface of the namespace at the
# default game port and waits for one player of another process. zyn2 (from
# a game folder and home of its own, the loopback network searched) goes
# from the main menu's Multiplayer through
# the profile window (whose profile a first run creates through the face
# generator) to the server browser with Join Game; the source combo's Local
# Network starts the LAN search, whose loopback broadcast finds the server:
# its row shows (sb2) and Connect joins it, which the server reports (sb3).
# Exits 77 (skipped) when no EGL context or no network namespace can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
battle="$4"

# Every datagram of the run stays inside a namespace of its own.
if [ -z "${ZYN2_BROWSER_NAMESPACE:-}" ]; then
  if ! unshare -n true 2>/dev/null; then
    echo "SKIP: no network namespace can be made here"
    exit 77
  fi
  ZYN2_BROWSER_NAMESPACE=1 exec unshare -n bash "$0" "$@"
fi
ip link set lo up || { echo "SKIP: the namespace's loopback cannot be brought up"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
battle_pictures_run_setup
printf '[Network]\r\nbLoopbackServer=true\r\n' >> "$data/qel_config.ini"

# The server's machine: a game folder, home and runtime folder of its own.
mkdir -p "$work/server/home" "$work/server/run"
cp -r "$source_dir/game" "$work/server/game"
server_out="$work/server.txt"
HOME="$work/server/home" XDG_CONFIG_HOME="$work/server/home/.config" XDG_DATA_HOME="$work/server/home/.local/share" \
  XDG_RUNTIME_DIR="$work/server/run" ZYN2_HOME="$work/server/game" ZYN2_VIDEO=headless \
  timeout 600 "$battle" --server --seed 3 --port 7240 --address 0.0.0.0 --players 1 --mirror-file "$work/mirror.txt" \
  > "$server_out" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 600); do
  grep -q '^Server listens on' "$server_out" && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended"$'\n'"$(cat "$server_out")"
  sleep 0.1
done
grep -q '^Server listens on' "$server_out" || fail "the server does not listen"$'\n'"$(cat "$server_out")"

# The first run's screenshot gives the picture size clicks are reckoned from.
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAMES=5 ZYN2_KEYS=3:0xB7 "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
size=$("$probe" "$shots/tv1.png" size) || fail "no screenshot"
rm -rf "$work/game/Logs" "$log" "$shots"
width=${size%x*}
height=${size#*x}
at() { echo "$(( width * $1 / 1000 )),$(( height * (750 - $2) / 750 ))"; }
box() { echo "$(( width * $1 / 1000 )) $(( height * (750 - $4) / 750 )) $(( width * $3 / 1000 )) $(( height * (750 - $2) / 750 ))"; }

start=$(main_menu_frame)
f() { echo $((start + $1)); }
# The Sample's layout (game_variables.txt): Multiplayer at (0.85, 0.157);
# the profile window's Create at (0.73, 0.472), its Join Game at (0.73,
# 0.222); the name box's Ok at (0.40, 0.257); the face generator's Done at
# (0.915, 0.068); the browser's source combo at (0.25, 0.697), its second
# item (Local Network) below it, Connect at (0.877, 0.061).
multiplayer=$(at 850 157)
create=$(at 730 472)
ok=$(at 401 257)
done_button=$(at 915 68)
join=$(at 730 222)
source_combo=$(at 250 697)
local_network=$(at 250 639)
connect=$(at 877 61)

# A profile first: Create, the offered name, the face generator's Done.
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$(f 60) \
  ZYN2_CLICKS="$(f 4):$multiplayer,$(f 30):$create,$(f 45):$ok,$(f 55):$done_button" "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero while making a profile"
grep -rq "New_Player" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" 2>/dev/null || fail "no profile was made"
rm -rf "$work/game/Logs" "$log" "$shots"

# The browser: Join Game, then the local network, then Connect.
clicks="$(f 4):$multiplayer,$(f 30):$join,$(f 60):$source_combo,$(f 70):$local_network,$(f 200):$connect"
keys="$(f 45):0xB7,$(f 65):0xB7,$(f 190):0xB7,$(f 300):0xB7"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$(f 310) ZYN2_KEYS="$keys" \
  ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero in the browser"
if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then mkdir -p "$ZYN2_TEST_SHOTS" && cp "$shots"/*.png "$log" "$server_out" "$ZYN2_TEST_SHOTS"/; fi
grep -q "ERROR" "$log" && fail "errors in the log: $(grep ERROR "$log" | head -3)"
grep -q "Unable to find mesh" "$log" && fail "a mesh the screens name is missing: $(grep 'Unable to find mesh' "$log" | head -3)"
[ -f "$shots/tv4.png" ] || fail "no picture after the join"
# What the browser and the server said, for a failure's message.
said() { grep -E "Network|[Ss]erver|[Ss]earch|[Cc]onnect" "$log" | tail -20 || true; printf '%s\n' "the server:"; cat "$server_out"; }
grep -q "Connecting to the server 127.0.0.1:7240" "$log" || fail "the browser did not connect to the server"$'\n'"$(said)"
grep -q "Joined the server as player" "$log" || fail "the join was not accepted"$'\n'"$(said)"
# The found server's row: the table's first row differs from the empty table's.
row=$("$probe" "$shots/tv3.png" differ "$shots/tv1.png" $(box 40 590 960 625) 40)
[ "$row" -ge 50 ] || fail "the browser lists no server (its first row differs in $row pixels)"
kill "$server_pid" 2>/dev/null || true
echo "PASS"

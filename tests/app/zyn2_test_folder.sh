# Sourced by the end-to-end tests of zyn2: a copy of the game folder in a
# temporary folder that goes when the test ends, a home and runtime folder of
# its own there, the headless video, and fail(). Sets $work and $log.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/game" "$work/game"
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
export ZYN2_HOME="$work/game"
log="$work/game/qel_log.txt"
# The headless window and device, whatever the machine offers: the runs
# check what the program does, not what it draws (zyn2_gl_run_test.sh
# chooses the OpenGL device itself).
export ZYN2_VIDEO=headless

fail() { echo "FAIL: $*"; exit 1; }

# Runs "$battle" with each line of standard input as its words and fails
# unless every one is refused with the usage line that starts with $1 and
# code 2.
expect_usage_for_each() {
  local usage="$1" words refused code
  while read -r words; do
    set +e
    refused="$("$battle" $words 2>&1)"
    code=$?
    set -e
    [ "$code" -eq 2 ] && grep -q "^$usage" <<< "$refused" || fail "zyn_battle $words: exit $code"$'\n'"$refused"
  done
}
# Bullet's version as the log names it: it numbers them major * 100 + minor.
bullet_version() {
  local number
  number=$(sed -n 's/^#define BT_BULLET_VERSION \([0-9]*\)$/\1/p' /usr/include/bullet/LinearMath/btScalar.h)
  printf '%d.%02d' $((number / 100)) $((number % 100))
}
# Fails if any log the runs so far wrote (the current one and those stored
# in Logs) holds a script error; $1 names the runs in the message.
expect_no_script_error() {
  local found
  found="$(grep -rh "SCRIPT ERROR" "$log" "$work/game/Logs" 2>/dev/null | head -3 || true)"
  [ -z "$found" ] || fail "$1 logged a script error:"$'\n'"$found"
}

# Fails unless the log holds each line given, in this order (each after the one before it).
# awk reads the log itself: a reader that stops at the first match, fed
# through a pipe, would end the writer with SIGPIPE, which pipefail counts
# as a failure whenever the log outgrows the pipe. A failure shows how the
# log ends, for what the run did instead.
in_order() {
  local at=1 line found
  for line in "$@"; do
    found=$(awk -v from="$at" -v text="$line" 'NR >= from && index($0, text) { print NR - from + 1; exit }' "$log") ||
      found=""
    [ -n "$found" ] || fail "\"$line\" is not logged after line $at; the log ends:"$'\n'"$(tail -8 "$log" 2>/dev/null)"
    at=$((at + found))
  done
}
# Fails unless the game's last save (sg00.sav) and the backup of the save it
# replaced hold the same moment: the campaign runner reads each, no campaign
# time run, and finds the same calendar and digest of the whole campaign
# (clock, parties, map events). The backup is copied into slot 1 for the
# runner; $1 names the earlier save in the message. Sets $saved_moment.
expect_last_save_as_the_one_before() {
  local saves earlier later
  saves=$(dirname "$(find "$HOME" -name 'sg00.sav' | head -1)")
  [ -f "$saves/last_savegame_backup.sav" ] || fail "no backup of $1 in $saves"
  cp "$saves/last_savegame_backup.sav" "$saves/sg01.sav"
  as_saved() {
    ZYN2_VIDEO=headless timeout 300 "$campaign" --load "$1" --hours 0 | grep -E '^Calendar|^Campaign digest' | tail -2
  }
  earlier=$(as_saved 1) || fail "zyn_campaign --load 1 --hours 0 failed"
  later=$(as_saved 0) || fail "zyn_campaign --load 0 --hours 0 failed"
  grep -q '^Campaign digest' <<< "$earlier" || fail "the runner reported no digest"$'\n'"$earlier"
  [ "$earlier" = "$later" ] || fail "the restored campaign's digest is not that of $1:"$'\n'"$earlier"$'\n'"$later"
  saved_moment="$earlier"
}
# Exits 77 (skipped) when Xvfb is not installed; $1 names what is left out.
skip_without_xvfb() {
  command -v Xvfb >/dev/null && return 0
  echo "SKIP: Xvfb is not installed: $1 is left out"
  exit 77
}
# Runs "$zyn2" on the Sample in an SDL2 window on an X server of its own
# (Xvfb) within $1 seconds, the words after it set in its environment.
# Under Xvfb the software rasterizer (llvmpipe) at times never returns
# from a draw: one of its threads spins in its compiled fragment code
# while the render thread waits in glDrawElements. A run that the time
# limit ends so is told as skipped, not passed; every other failure fails.
run_zyn2_in_xvfb_window() {
  local limit="$1" status=0
  shift
  env ZYN2_VIDEO=sdl "$@" timeout "$limit" bash "$source_dir/tests/run_under_xvfb.sh" -s "-screen 0 1280x1024x24" \
    "$zyn2" --module Sample --no-intro || status=$?
  if [ "$status" = 124 ]; then
    echo "SKIP: zyn2 under Xvfb did not finish within $limit s (the software rasterizer's stall in a draw)"
    exit 77
  fi
  [ "$status" = 0 ] || fail "zyn2 in a window under Xvfb exited with $status"
  grep -q "Video: sdl" "$log" || fail "the SDL window was not chosen: $(grep 'Video:' "$log" | head -1)"
}
# Whether a colour "rrggbb" is red: its red over twice its green and twice its blue.
reddish() { local c="$1"; (( 16#${c:0:2} > 2 * 16#${c:2:2} && 16#${c:0:2} > 2 * 16#${c:4:2} )); }

# For the runs with real pictures: OpenAL writes to a wave file instead of a
# sound device, and a failure shows the end of the game's log.
pictures_run_setup() {
  printf '[wave]\nfile=\n' > "$work/alsoft.conf"
  export ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave
  # The leak checker's end-of-run scan reads the dynamic TLS blocks it saw
  # handed out; one of a library the GL driver loaded and unloaded again can
  # be gone by then and the scan itself crashes, so it leaves them out (the
  # leaks are still looked for everywhere else).
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
  fail() { echo "FAIL: $*"; [ -f "$log" ] && tail -20 "$log"; exit 1; }
}

# The frame by which loading has ended and the main menu shows: loading
# takes a frame for each module.ini line and each texture, and a few more.
main_menu_frame() {
  local module_lines textures
  module_lines=$(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$work/game/Modules/Sample/module.ini" | grep -c .)
  textures=$(cat "$source_dir"/tools/game_resources/CommonRes/*.txt "$source_dir"/tools/game_resources/Modules/Sample/Resource/*.txt |
             grep -c -E '^texture ')
  echo $((module_lines + textures + 30))
}

# The scripted input by which a run starts the Sample's new campaign from
# its main menu (the new game button at x 0.85, y 0.487 of the default
# 1024 x 768 window, clicked four frames after the menu shows) and runs on
# into the campaign's map; each frame one step of game time. For env.
new_campaign_run_env() {
  local menu
  menu=$(main_menu_frame)
  echo "ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$((menu + 40)) ZYN2_CLICKS=$((menu + 4)):870,269"
}

# For the runs that play a custom battle with real pictures: the pictures'
# set-up, cheat mode for the console's key and a small window that keeps the
# software renderer's frames short; a short run learns whether EGL works
# here (exit 77, skipped, when it does not). Sets $data and $shots; needs $zyn2.
battle_pictures_run_setup() {
  pictures_run_setup
  unset ZYN2_VIDEO
  data="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
  shots="$data/Screenshots/Sample"
  mkdir -p "$data"
  printf '[General]\r\nbCheatMode=true\r\n[Graphics]\r\niWindowedDisplayX=8\r\niWindowedDisplayY=8\r\niWindowedDisplayWidth=512\r\niWindowedDisplayHeight=384\r\n' \
    > "$data/qel_config.ini"
  if ! env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_FRAMES=3 "$zyn2" --module Sample --no-intro; then
    fail "zyn2 without a display exited non-zero"
  fi
  if grep -q "Video: headless" "$log"; then
    echo "SKIP: no EGL context can be made here: $(grep 'Video: headless' "$log")"
    exit 77
  fi
  rm -rf "$work/game/Logs" "$log" "$shots"
}

# For the runs of several processes on one machine: another player's
# machine, a copy of the game folder and a home and runtime folder of its
# own below $work/<name> (so that no single-instance lock is shared).
other_machine() {
  mkdir -p "$work/$1/home" "$work/$1/run"
  cp -r "$work/game" "$work/$1/game"
}
# Runs the command on that machine (its home, runtime and game folders), for 600 s at most.
on_machine() {
  local name="$1"
  shift
  HOME="$work/$name/home" XDG_CONFIG_HOME="$work/$name/home/.config" XDG_DATA_HOME="$work/$name/home/.local/share" \
    XDG_RUNTIME_DIR="$work/$name/run" ZYN2_HOME="$work/$name/game" timeout 600 "$@"
}
# The port that a zyn_battle server started in the background (its pid $1)
# prints into its output file $2 once it listens; nothing when it stopped
# or said nothing within a minute.
server_port() {
  local pid="$1" out="$2" port=""
  for _ in $(seq 1 600); do
    port="$(sed -n 's/^Server listens on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$out")"
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "$port"
}

# Waits, two minutes at most, until the zyn2 of process $1 has logged that
# its listen server started, or has ended.
wait_for_listen_server() {
  for _ in $(seq 1200); do
    grep -q "Listen server started" "$log" 2>/dev/null && return 0
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
}
# A fake master server on 127.0.0.1 for the runs that host a server: it
# answers every request with "OK" and notes its path in $master_log. Sets
# $master_port; it stops when the test ends.
start_fake_master_server() {
  master_log="$work/master_requests.txt"
  python3 -u - "$work/master_port.txt" "$master_log" <<'PY' &
import http.server, os, sys
class Master(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as out:
            out.write(self.path + "\n")
        body = b"OK"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Master)
with open(sys.argv[1] + ".part", "w") as out:
    out.write(str(server.server_address[1]))
os.rename(sys.argv[1] + ".part", sys.argv[1])
server.serve_forever()
PY
  master_pid=$!
  trap 'kill "$master_pid" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 100); do [ -f "$work/master_port.txt" ] && break; sleep 0.1; done
  [ -f "$work/master_port.txt" ] || fail "the fake master server did not start"
  master_port=$(cat "$work/master_port.txt")
}

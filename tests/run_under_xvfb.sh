#!/bin/bash
# Runs a command on an X server of its own: Xvfb chooses a free display
# itself (-displayfd), so two of these started at once, here or by another
# build on the same machine, never share a server or kill each other's.
# xvfb-run -a guesses a number from the lock files and races exactly there.
# Usage: run_under_xvfb.sh [-s "server args"] command [args...]
set -u

server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then
  server_args=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s \"server args\"] command [args...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!

# The server writes its display number once it listens; bounded wait.
for _ in $(seq 1 300); do
  if grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 2
  fi
  sleep 0.1
done
display=$(head -n 1 "$dir/display")
if [ -z "$display" ]; then
  echo "Xvfb gave no display number in 30 s" >&2
  kill "$server" 2>/dev/null
  exit 2
fi

# The command runs in the background so that a timeout's TERM (or an
# interrupt) reaching this script ends the command and the server with it,
# rather than leaving the program spinning on a display that has gone.
DISPLAY=":$display" XAUTHORITY=/dev/null "$@" &
command_pid=$!
stop() {
  kill -TERM "$command_pid" 2>/dev/null
  sleep 2
  kill -KILL "$command_pid" 2>/dev/null
  kill "$server" 2>/dev/null
  exit 124
}
trap stop TERM INT
wait "$command_pid"
status=$?
trap - TERM INT
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status

#!/usr/bin/env bash
# End to end: what zyn2 writes is whole or says it is not. The screenshot key
# in a folder that cannot take the picture leaves no file and says so instead
# of "Screenshot taken"; a log that meets a file-size limit (as on a full
# disk) says once on standard error and at its end where it stops; a game
# folder that cannot take the log at all says so on standard error; and the
# start-up log names the libraries that really run. Folder permissions are
# made to hold for root too, by dropping the capabilities that pass over them.
set -euo pipefail
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent
log_lines() { sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$1"; }
# Runs zyn2 as a user whom the permission bits bind, root included.
bound_by_permissions() {
  if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: root without setpriv cannot be bound by folder permissions"; exit 77; }
    setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search,-fowner -- "$@"
  else
    "$@"
  fi
}
count_lines() { grep -c -F -x -- "$1" <<< "$2" || true; }

# The start-up log names what runs: Bullet, the silent mixer (ZYN2_AUDIO=silent),
# the headless device and its formats, in the places of the version lines and
# of the graphics interface's line; nothing names a library the engine does not use.
ZYN2_FRAMES=5 "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero"
lines="$(log_lines "$log")"
# Each group of lines follows one another in the log.
in_a_row() {
  local previous="" want got
  for want in "$@"; do
    got=$(grep -n -F -x -- "$want" <<< "$lines" | head -1 | cut -d: -f1 || true)
    [ -n "$got" ] || fail "no line: $want"
    [ -z "$previous" ] || [ "$got" -eq $((previous + 1)) ] || fail "'$want' does not follow the line before it"
    previous=$got
  done
}
in_a_row "Torvane Kaldrin ZYN2 version: 1.174 1136 May 16 2025 11:49:38" "Physics: Bullet $(bullet_version)" \
         "Sound: the silent mixer" "ZYN netcode version: 10" "Command line: --module Sample --no-intro"
in_a_row "Video: headless (ZYN2_VIDEO=headless)" "Using the headless device" "Adapter: X8R8G8B8 1920x1080 60Hz"
grep -q -E -x "Back buffer: X8R8G8B8 [0-9]+x[0-9]+ 0X" <<< "$lines" || fail "the back buffer's line is missing"
grep -q -E -x "Depth stencil: D24X8 [0-9]+x[0-9]+ 0X" <<< "$lines" || fail "the depth stencil's line is missing"
grep -E "Havok|FMOD|Direct3D|D3DFMT" <<< "$lines" && fail "the log names a library that does not run"
rm -rf "$work/game/Logs" "$log"

# The screenshot key with a screenshot folder that cannot take the picture.
shots="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/Screenshots/Sample"
mkdir -p "$shots"
chmod 555 "$shots"
status=0
ZYN2_FRAMES=12 ZYN2_KEYS=5:0xB7 bound_by_permissions "$zyn2" --module Sample --no-intro || status=$?
chmod 755 "$shots"
[ "$status" -eq 0 ] || fail "zyn2 exited with $status when the screenshot could not be written"
lines="$(log_lines "$log")"
[ "$(count_lines "WARNING: Could not save $shots/tv1.png: Permission denied; no file was made" "$lines")" = 1 ] ||
  fail "no warning naming the screenshot that was not written: $(grep -i screenshot <<< "$lines" || true)"
[ "$(count_lines "Could not take the screenshot." "$lines")" = 1 ] || fail "the player was not told the screenshot failed"
grep -q "Screenshot taken" <<< "$lines" && fail "a screenshot that was not written was reported as taken"
[ -z "$(ls -A "$shots")" ] || fail "the screenshot folder holds $(ls -A "$shots")"
# The same folder, writable: the picture is taken and reported.
ZYN2_FRAMES=12 ZYN2_KEYS=5:0xB7 "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero"
[ -s "$shots/tv1.png" ] || fail "the screenshot key wrote no tv1.png to a writable folder"
grep -q -F "Screenshot taken to $shots/tv1.png" "$log" || fail "the screenshot taken was not reported"
rm -rf "$work/game/Logs" "$log" "$shots"

# A log that meets a file-size limit: whatever fits, then a note at its end;
# one line on standard error; the program runs on and exits normally.
limit=8000
status=0
ZYN2_FRAMES=40 prlimit --fsize=$limit "$zyn2" --module Sample --no-intro 2> "$work/stderr" || status=$?
[ "$status" -eq 0 ] || fail "zyn2 exited with $status when the log could not grow: $(cat "$work/stderr")"
said="Warning: the log $log could not take more lines (File too large); the lines after that are lost"
[ "$(grep -c -F -x -- "$said" "$work/stderr" || true)" = 1 ] || fail "standard error did not say once that the log stopped: $(cat "$work/stderr")"
[ "$(stat -c %s "$log")" -le $limit ] || fail "the log grew past the limit"
tail -c 200 "$log" | tr -d '\r' | tail -1 | grep -q -E "^[0-9:]+ - WARNING: The log could not take more lines \(File too large\); the lines after this one are lost$" ||
  fail "the log does not end with a note of why: $(tail -c 200 "$log")"
head -1 "$log" | grep -q "Build: Release" || fail "the log lost its first lines"
rm -rf "$work/game/Logs" "$log"

# A game folder that cannot take the log at all: standard error says so, with the reason.
chmod a-w "$work/game"
status=0
ZYN2_FRAMES=5 bound_by_permissions "$zyn2" --module Sample --no-intro 2> "$work/stderr" || status=$?
chmod u+w "$work/game"
[ "$status" -eq 0 ] || fail "zyn2 exited with $status on a game folder that cannot take the log"
[ ! -e "$log" ] || fail "a log was written into the read-only folder"
said="Warning: Failed to initialize logging ($log: Permission denied)"
[ "$(grep -c -F -x -- "$said" "$work/stderr" || true)" = 1 ] || fail "standard error did not say why there is no log: $(cat "$work/stderr")"

echo "zyn2 lost writes: 1 passed, 0 failed"

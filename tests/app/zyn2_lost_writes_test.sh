#!/usr/bin/env bash
# End to end: what zyn2 writes is whole or says it is not. The screenshot key
# in a folder that cannot take the picture leaves no file and says so instead
# of "Screenshot taken"; a log that meets a file-size limit (as on a full
# disk) says once on standard error and at its end where it stops; a game
# folder that cannot take the log at all says so on standard error; a
# profile is put in place whole; a script's dictionary save that fails says
# so; and the start-up log names the libraries that really run. Folder permissions are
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
# What the player is told ("Could not take the screenshot.", "Screenshot
# taken to ...") is a message line on screen, which the log does not keep:
# ScreenshotTest checks the lines, the window run of zyn2_gl_run_test.sh
# the pictures.
[ -z "$(ls -A "$shots")" ] || fail "the screenshot folder holds $(ls -A "$shots")"
# The same folder, writable: the picture is taken.
ZYN2_FRAMES=12 ZYN2_KEYS=5:0xB7 "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero"
[ -s "$shots/tv1.png" ] || fail "the screenshot key wrote no tv1.png to a writable folder"
rm -rf "$work/game/Logs" "$log" "$shots"

# A log that meets a file-size limit: whatever fits, then a note at its end;
# one line on standard error; the program runs on and exits normally. A
# hundred updates take module loading past its textures (one an update),
# into the stages that log most.
limit=8000
status=0
ZYN2_FRAMES=100 prlimit --fsize=$limit "$zyn2" --module Sample --no-intro 2> "$work/stderr" || status=$?
[ "$status" -eq 0 ] || fail "zyn2 exited with $status when the log could not grow: $(cat "$work/stderr")"
said="Warning: the log $log could not take more lines (File too large); the lines after that are lost"
[ "$(grep -c -F -x -- "$said" "$work/stderr" || true)" = 1 ] || fail "standard error did not say once that the log stopped: $(cat "$work/stderr")"
[ "$(stat -c %s "$log")" -le $limit ] || fail "the log grew past the limit"
tail -c 200 "$log" | tr -d '\r' | tail -1 | grep -q -E "^[0-9:]+ - WARNING: The log could not take more lines \(File too large\); the lines after this one are lost$" ||
  fail "the log does not end with a note of why: $(tail -c 200 "$log")"
head -1 "$log" | grep -q "Build: Release" || fail "the log lost its first lines"
rm -rf "$work/game/Logs" "$log"

# The runs below need the module's data loaded (the profiler starts there,
# the module's Lua runs there): a hundred updates cover it.
loaded() { grep -q -E "Loading time: [0-9]+" "$log" || fail "zyn2 ($1) did not finish loading"; }

# Profiling on: the profile appears whole (magic at both ends) and only at the
# stop; no temporary file stays in the game folder.
user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$user_folder"
printf '[General]\nbFirstRun=false\n[Profiling]\nbEnabled=true\n' > "$user_folder/qel_config.ini"
ZYN2_FRAMES=100 "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero while profiling"
loaded "profiling"
profiles=("$work"/game/Sample-*.zynprfb)
[ -f "${profiles[0]}" ] && [ "${#profiles[@]}" = 1 ] || fail "no single profile in the game folder: $(ls "$work/game")"
profile="${profiles[0]}"
[ "$(head -c 4 "$profile" | od -An -tx1 | tr -d ' ')" = "fecaadde" ] || fail "the profile does not start with its magic"
[ "$(tail -c 4 "$profile" | od -An -tx1 | tr -d ' ')" = "fecaadde" ] || fail "the profile does not end with its trailer"
ls "$work/game" | grep -q "\.tmp" && fail "a temporary file stayed: $(ls "$work/game")"
grep -q -F "Profiling: started (Sample-" "$log" || fail "the profile's start was not logged"
grep -q -F "Profiling: stopped" "$log" || fail "the profile's stop was not logged"
rm -rf "$work/game/Logs" "$log" "$profile"

# The same under a file-size limit that the log stays below and the profile
# does not (a module script runs a block many times at start-up): no cut
# profile, and the log names it and why.
module="$work/game/Modules/Sample"
cp "$module/lua/main.lua" "$work/main.lua"
mkdir -p "$module/lua/msfiles"
printf 'call_script = 1\ndict_create = 3200\ndict_free = 3201\ndict_save = 3204\ndict_set_str = 3212\nlhs_operations = [dict_create]\n' \
  > "$module/lua/msfiles/header_operations.py"
cat > "$module/lua/main.lua" <<'EOF'
local block = game.getScriptNo("sample_note")
for i = 1, 80000 do game.execOperation("call_script", block, i) end
EOF
limit=100000
status=0
ZYN2_FRAMES=100 prlimit --fsize=$limit "$zyn2" --module Sample --no-intro 2> "$work/stderr" || status=$?
[ "$status" -eq 0 ] || fail "zyn2 exited with $status when the profile could not be written: $(cat "$work/stderr")"
[ "$(stat -c %s "$log")" -lt $limit ] || fail "the log met the limit itself; the test needs a higher one"
loaded "profiling at a size limit"
lines="$(log_lines "$log")"
grep -q -E -x "WARNING: Could not save Sample-[0-9.-]+\.zynprfb: File too large; no file was made" <<< "$lines" ||
  fail "no warning naming the profile that was not written: $(grep -i profil <<< "$lines" || true)"
ls "$work/game" | grep -q "zynprfb" && fail "a cut profile stayed: $(ls "$work/game")"
rm -rf "$work/game/Logs" "$log"
printf '[General]\nbFirstRun=false\n' > "$user_folder/qel_config.ini"

# A script's dictionary: saved whole in the binary form; the text form cannot
# hold a line break, so that save is refused and the script is told, as it
# is when the storage folder cannot take the file (module Lua through the
# operations it may run, and the Sample's own script).
storage="$user_folder/ZYN/Sample"
cat > "$module/lua/main.lua" <<'EOF'
local d = game.execOperation("dict_create", 0)
game.execOperation("dict_set_str", d, "motto", "first line\nsecond line")
game.execOperation("dict_save", d, "kept", 0)
game.execOperation("dict_save", d, "refused", 1)
game.execOperation("dict_free", d)
EOF
ZYN2_FRAMES=100 "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero saving dictionaries"
loaded "saving dictionaries"
lines="$(log_lines "$log")"
[ -s "$storage/kept.zyndict" ] && grep -q -F "second line" "$storage/kept.zyndict" || fail "the binary form lost the value"
[ ! -e "$storage/refused.ini" ] || fail "the text form wrote a changed value: $(cat "$storage/refused.ini")"
# Each failed save: a warning naming the file and why, then the script's error.
told() {
  [ "$(grep -A1 -F -x -- "WARNING: Could not save $1" <<< "$lines" | tail -1)" = "SCRIPT ERROR: failed to save dictionary" ] ||
    fail "no warning and script error for $1: $(grep -F -A1 "$(dirname "$1")" <<< "$lines" || true)"
}
told "$storage/refused.ini: the value of key 'motto' holds a line break, which a key=value text file cannot hold; no file was made"
grep -q -F "$storage/kept.zyndict" <<< "$lines" && fail "the binary save was reported as failed"
rm -rf "$work/game/Logs" "$log"
chmod 555 "$storage"
status=0
# A new campaign, whose game_start runs the Sample's own saving script.
bound_by_permissions env $(new_campaign_run_env) "$zyn2" --module Sample --no-intro || status=$?
chmod 755 "$storage"
[ "$status" -eq 0 ] || fail "zyn2 exited with $status when the storage folder could not take a dictionary"
loaded "a read-only storage folder"
lines="$(log_lines "$log")"
told "$storage/kept.zyndict: Permission denied; the old file was kept"
# The Sample's own statement-block script saves one too, and is told the same way.
told "$storage/hoard.zyndict: Permission denied; no file was made"
cp "$work/main.lua" "$module/lua/main.lua"
rm -rf "$module/lua/msfiles" "$work/game/Logs" "$log"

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

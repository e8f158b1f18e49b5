#!/usr/bin/env bash
# End to end: the post effects of a run of zyn2. With HDR and auto exposure
# switched on in the user's file, the module's post-effect settings load and
# the post-effect shaders are built for the options in force; the game
# folder (made read-only, the log kept outside it and its backup off) is
# left exactly as it was. A module without postfx.txt runs with its one
# default record.
set -euo pipefail
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent ZYN2_FRAMES=100

user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
log="$work/qel_log.txt"
mkdir -p "$user_folder"
write_user_config() {
  printf '[Log]\nsLogPath=%s\nbBackupOnExit=false\n[PostFx]\niHighDynamicRange=1\nbAutoExposure=true\n' "$log" > "$user_folder/qel_config.ini"
}
log_lines() { sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$1"; }
snapshot() { (cd "$work/game" && find . -print0 | sort -z | xargs -0 ls -ld --time-style=+%s.%N | awk '{$2=""; print}'; find . -type f -print0 | sort -z | xargs -0 md5sum); }

write_user_config
before="$(snapshot)"
chmod -R a-w "$work/game"
status=0
"$zyn2" --module Sample --no-intro || status=$?
chmod -R u+w "$work/game"
[ "$status" -eq 0 ] || fail "zyn2 exited with $status on a read-only game folder"
lines="$(log_lines "$log")"
grep -q "ERROR" <<< "$lines" && fail "$(grep "ERROR" <<< "$lines" | head -1)"
grep -q -F -x "Loading post effects..." <<< "$lines" || fail "postfx.txt was not loaded: $(tail -5 <<< "$lines")"
grep -q -F -x "Loading post effect shaders (HDR: 1, DoF: 0, FXAA: 0, PP: 0)..." <<< "$lines" ||
  fail "the post-effect shaders were not loaded for HDR"
grep -q -F -x "Loaded PostFx shaders..." <<< "$lines" || fail "the post-effect shaders did not load"
grep -q -F "Failed to restore post effects" <<< "$lines" && fail "the post-effect targets could not be made"
grep -q -F "invalid PostFX effect handle" <<< "$lines" && fail "the shipped PostFx.fx lacks a parameter"
after="$(snapshot)"
[ "$before" = "$after" ] || fail "the run changed the game folder: $(diff <(echo "$before") <(echo "$after") | head -20)"

# Without postfx.txt the module still loads, with the default record current.
rm "$work/game/Modules/Sample/postfx.txt"
write_user_config
rm -f "$log"
"$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero without postfx.txt"
lines="$(log_lines "$log")"
grep -q "ERROR" <<< "$lines" && fail "without postfx.txt: $(grep "ERROR" <<< "$lines" | head -1)"
grep -q -F -x "Loaded PostFx shaders..." <<< "$lines" || fail "without postfx.txt the shaders did not load"
grep -q -E -x "Loading time: [0-9]+" <<< "$lines" || fail "without postfx.txt the module did not load"

echo "zyn2 post effects: 1 passed, 0 failed"

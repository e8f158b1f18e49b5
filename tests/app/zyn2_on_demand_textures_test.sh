#!/usr/bin/env bash
# End to end: zyn2 with textures on demand. The loader and creator threads
# start with the program and are stopped and joined at exit, so the run
# ends by itself (a thread left waiting would hang it until the time-out).
set -euo pipefail
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent ZYN2_FRAMES=100

user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$user_folder"
printf '[General]\nbFirstRun=false\n[Graphics]\nbOnDemandTextures=true\n' > "$user_folder/qel_config.ini"

timeout 120 "$zyn2" --module Sample --no-intro || fail "zyn2 with textures on demand exited with $?"
lines="$(sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$log")"
grep -q "ERROR" <<< "$lines" && fail "$(grep "ERROR" <<< "$lines" | head -1)"
grep -q -F "Unable to start the texture loader threads" <<< "$lines" && fail "the texture threads did not start"
grep -q -E -x "Ondemand textures: [0-9]+" <<< "$lines" || fail "the usage report lacks the on-demand textures"
grep -q -F -x "Closing log file..." <<< "$lines" || fail "zyn2 did not reach the end of its exit"
# The file is read whole first: grep -q leaving a pipe early would end tr
# with a broken pipe, which pipefail reports as a failure.
config_lines="$(tr -d '\r' < "$user_folder/qel_config.ini")"
grep -q -F -x "bOnDemandTextures=true" <<< "$config_lines" || fail "the switch was not kept"

echo "zyn2 on-demand textures: 1 passed, 0 failed"

#!/usr/bin/env bash
# End to end: what a module's scripts reach in a run of zyn2 (translated
# strings, sounds and music, setting switches that leave the user's file
# alone, the script call stack of a crash report), the first run's settings,
# and module names that name no module.
set -euo pipefail
# grep -q stops reading at its first match; fed by a pipe, the writer may then
# die of SIGPIPE and pipefail fail the check: grep -q never reads a pipe here.
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent ZYN2_FRAMES=100

module="$work/game/Modules/Sample"
user_config="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/qel_config.ini"

log_lines() { sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$1"; }
fresh_run() { rm -rf "$work/game/Logs" "$log"; "$zyn2" "$@"; }

# The Sample module's game_start, which runs when a new campaign launches
# (the runs below start one from the main menu), gets the statements of this test after its own; a module string is added
# after the module's.
[ "$(sed -n 3p "$module/scripts.txt")" = "game_start 0" ] || fail "game_start moved in scripts.txt"
own_statements=$(sed -n 4p "$module/scripts.txt")
string_count=$(sed -n 2p "$module/strings.txt")
register_20=72057594037927956  # register operand 20
channel_text=$(( (3 << 56) + string_count ))  # the module string added below
sed -i -e "4s/^$own_statements\$/$((own_statements + 9))/" -e "$((4 + own_statements))r /dev/stdin" \
  "$module/scripts.txt" <<EOF
4301 1 0
4303 1 1
4305 1 1
2133 2 $register_20 -5
600 2 0 0
615 1 $register_20
1106 2 $channel_text 0
601 2 1 2
602 1 2
EOF
sed -i -e "2s/^$string_count\$/$((string_count + 1))/" -e '$a str_test_channel Channel_{reg20}.' "$module/strings.txt"
printf 'str_sample_sum|Die Summe von 1 bis 100 ist {reg1}.\n' > "$module/languages/en/zz_test.csv"

rm -rf "$work/game/Logs" "$log"
env $(new_campaign_run_env) "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero"
lines="$(log_lines "$log")"
grep -q -F -x "Die Summe von 1 bis 100 ist 5050." <<< "$lines" || fail "the module string was not translated"
grep -q -F -x "5050 / 7 is 721 remainder 3." <<< "$lines" || fail "an untranslated string lost its text"
grep -q -E -x "Channel [0-9]+\." <<< "$lines" || fail "the played sound's channel was not stored"
grep -q "SCRIPT ERROR" "$log" && fail "a script error: $(grep "SCRIPT ERROR" "$log" | head -1)"
# The switches the script flipped stay as the user's file had them; the
# first run chose the texture setting from the machine alone.
for want in "bShowCasualties=true" "bCheatMode=false" "bRagdollHeadshots=false" "bFirstRun=false"; do
  grep -q -F -x "$want" < <(tr -d '\r' < "$user_config") || fail "qel_config.ini lacks $want"
done
if [ "$(getconf LONG_BIT)" = 64 ]; then
  grep -q -F -x "bOnDemandTextures=false" < <(tr -d '\r' < "$user_config") || fail "textures on demand on a 64-bit machine"
fi

# A Workshop title that no listed item has (there are none here) is ignored
# like any unknown module name: from the command line in both forms and from
# the registry's last module, the Sample module runs.
printf 'last_module_kaldrin=Ghost (Steam Workshop)\n' > "$XDG_CONFIG_HOME/TorvaneKaldrinKeys.ini"
for arguments in "--module|Ghost (Steam Workshop)" "--module=Ghost (Steam Workshop)" ""; do
  IFS='|' read -r -a words <<< "$arguments"
  fresh_run "${words[@]}" --no-intro || fail "zyn2 ${arguments} exited non-zero"
  grep -q "ERROR" "$log" && fail "zyn2 ${arguments}: $(grep "ERROR" "$log" | head -1)"
  grep -q -F "Reading resource file Modules\\Sample\\Resource\\sample_props.brf" "$log" ||
    fail "zyn2 ${arguments} did not run the Sample module"
  grep -q -E -x "Loading time: [0-9]+" < <(log_lines "$log") || fail "zyn2 ${arguments} did not load"
done

# A script that fails fatally: the crash report shows the script call stack,
# innermost first. The operations script's first statement becomes one that
# is no statement at all.
line=$(grep -n -x "sample_operations 0" "$module/scripts.txt" | cut -d: -f1)
sed -i "$((line + 2))s/.*/2 0/" "$module/scripts.txt"
set +e
rm -rf "$work/game/Logs" "$log"
env $(new_campaign_run_env) "$zyn2" --module Sample --no-intro 2>/dev/null
status=$?
set -e
[ "$status" -ne 0 ] || fail "the fatal script error did not end zyn2"
crash_copy=$(ls "$work/game/Logs/"*_crash.txt 2>/dev/null | head -1)
[ -n "$crash_copy" ] || fail "no crash copy of the log"
stack="$(log_lines "$crash_copy" | grep -A2 -F -x "Dumping script call stack...")" || fail "no script call stack"
expected_stack="Dumping script call stack...
- Script [5] sample_operations (line 0, opcode 2, modifier 0x0)
- Script [0] game_start (line 2)"
[ "$stack" = "$expected_stack" ] || fail "script call stack: $stack"

echo "zyn2 module run: 1 passed, 0 failed"

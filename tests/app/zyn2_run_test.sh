#!/usr/bin/env bash
# End to end: zyn2 starts headless on a copy of the game folder, writes its
# log in the documented order, keeps a dated copy, and a second instance
# started while the first runs exits 0 at once.
set -euo pipefail
# grep -q stops reading at its first match; fed by a pipe, the writer then dies of
# SIGPIPE and pipefail fails the check. So grep -q reads files, here-strings or
# process substitutions here, never a pipe.
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
# No sound device, whatever the machine has: OpenAL Soft's only output is its
# file writer, without a file to write.
printf '[wave]\nfile=\n' > "$work/alsoft.conf"
export ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave

# A long first run, so a second instance can start while it holds the lock.
ZYN2_FRAMES=1000000 "$zyn2" --module Sample --no-intro &
first=$!
# A loaded machine can take a while to get there; the lock is held from the start.
started=0
for _ in $(seq 1 600); do
  grep -q "Creating game windows" "$work/game/qel_log.txt" 2>/dev/null && { started=1; break; }
  sleep 0.1
done
[ "$started" = 1 ] || { kill "$first"; fail "the first instance never created its windows"; }
# A failed check stops the first instance too, so no run outlives the test.
# The second instance names itself on its command line: had it started
# instead of leaving at once, the log (the same file) would show that line.
# What it did is checked, not how fast a loaded machine let it do it.
ZYN2_FRAMES=1 "$zyn2" --module Sample --no-intro --second-instance || { kill "$first"; fail "second instance exited non-zero"; }
grep -q -- "--second-instance" "$work/game/qel_log.txt" && { kill "$first"; fail "the second instance started instead of leaving at once"; }
grep -q "Creating game windows" "$work/game/qel_log.txt" || { kill "$first"; fail "the first instance's log was lost to the second"; }
kill "$first"; wait "$first" || true
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"

# The loading window takes one update per frame: n + t + 10 of them for the
# Sample module (its configuration sets bMainMenuScene, which adds the four
# campaign stages), n its cleaned module.ini lines and t its textures: the
# texture records of the core and shared resource files and the module's
# (the run reads all of them).
module_lines=$(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$work/game/Modules/Sample/module.ini" | grep -c .)
textures=$(cat "$source_dir"/tools/game_resources/CommonRes/*.txt "$source_dir"/tools/game_resources/Modules/Sample/Resource/*.txt |
           grep -c -E '^texture ')
load_updates=$((module_lines + textures + 10))
ZYN2_FRAMES=$((load_updates - 1)) "$zyn2" --module Sample --no-intro || fail "zyn2 exited non-zero"
grep -q "Loading time:" "$work/game/qel_log.txt" && fail "loading ended before update $load_updates"
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"

ZYN2_FRAMES=$((load_updates + 10)) "$zyn2" --module Sample --password "my secret" --no-intro || fail "zyn2 exited non-zero"
[ -f "$log" ] || fail "no log"

expected=(
  "Build: Release"
  "Torvane Kaldrin ZYN2 version: 1.174 1136 May 16 2025 11:49:38"
  "Physics: Bullet $(bullet_version)"
  "Sound: the silent mixer"
  "ZYN netcode version: 10"
  "Command line: --module Sample --password --no-intro"
  "Initializing timer..."
  "Collecting system info..."
  "Initializing language..."
  "Loading language files..."
  "Initializing resource manager..."
  "Initializing network manager..."
  "Initializing task pool..."
  "Initializing sound..."
  "Initializing physics..."
  "Initializing mission..."
  "Initializing game key manager..."
  "Initializing render thread manager..."
  "Loading resource blacklist..."
  "Reading resource file CommonRes\\core_shaders.brf"
  "Reading resource file CommonRes\\core_physics_materials.brf"
  "Creating game windows..."
  "Loading settings..."
  "Loading resource common_props"
  "Reading resource file CommonRes\\common_props.brf"
  "Loading module resource sample_props"
  "Reading resource file Modules\\Sample\\Resource\\sample_props.brf"
  "Loading music..."
  "Loading textures..."
  "Reading module data..."
  "Reading settings data..."
  "Loading scripts..."
  "Unable to map script game_quick_start"
  "Loading strings..."
  "Loading mission templates..."
  "Loading actions..."
  "Initializing lua..."
  "Lua trigger 1 added to mt_sample_village_walk, which now has 2 triggers."
  "Exiting..."
  "Saving configuration..."
  "Exiting sound manager..."
  "Deleting mission..."
  "Deleting game windows..."
  "Exiting sound manager..."
  "Exiting physics manager..."
  "Exiting graphics manager..."
  "Releasing graphics system..."
  "Closing log file..."
)
lines="$(sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$log")"
position=0
for want in "${expected[@]}"; do
  found=$(printf '%s\n' "$lines" | tail -n +$((position + 1)) | grep -n -F -x -m1 -- "$want" | cut -d: -f1 || true)
  [ -n "$found" ] || fail "missing or out of order: $want"
  position=$((position + found))
done
grep -q -E "Renderer: [1-9][0-9]* frames drawn" "$log" || fail "the renderer drew no frame"
grep -q "my secret" "$log" && fail "the password was logged"
grep -q "Unable to load resource file" "$log" && fail "a shipped resource file was not found"
grep -q "load_menu_back_a" "$log" && fail "the loading window's background mesh is missing"
grep -q -E "Unable to (open texture file|find (mesh|material|texture|shader|technique))" "$log" &&
  fail "a shipped resource names something the game folder lacks"
grep -q -E "WARNING: Mesh .* is left out" "$log" && fail "a shipped mesh was left out"
grep -q "Duplicate" "$log" && fail "a shipped resource is defined twice"
grep -q "PERFORMANCE WARNING" "$log" && fail "a shipped mesh and its shader disagree on skinning"
grep -q "Render target total memory usage: [0-9]* MB" "$log" || fail "no resource usage report"
grep -q "Failed to initialize FMOD" "$log" && fail "sound did not start"
grep -q -E -x "Loading time: [0-9]+" <<< "$lines" || fail "no loading time"
[ "$(printf '%s\n' "$lines" | grep -n -E -x "Loading time: [0-9]+" | cut -d: -f1)" -lt \
  "$(printf '%s\n' "$lines" | grep -n -F -x "Exiting..." | cut -d: -f1)" ] || fail "loading time out of order"
module_config="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/Sample/module_config.ini"
for want in "fMissileDamageSpeedPower=2.000000" "bHasTutorial=false" "iBattleSizeMin=40" \
            "vMapCameraMinPosition=-180.000000,-120.000000" "bHasMultiplayer=true"; do
  grep -q -F -x -- "$want" < <(tr -d "\r" < "$module_config") || fail "module_config.ini lacks $want"
done
[ "$(printf '%s\n' "$lines" | grep -c -F -x "No sound device could be opened: sound runs on the silent mixer")" -eq 1 ] ||
  fail "not one line for sound on the silent mixer"
ls "$work/game/Logs/"qel_log_*.txt >/dev/null 2>&1 || fail "no dated copy of the log"
[ -f "$XDG_DATA_HOME/Torvane Kaldrin ZYN2/qel_config.ini" ] || fail "no configuration written"
for want in "Loading item modifiers..." "Loading flora kinds..." "Loading ground specs..." "Loading skyboxes..." \
            "Loading scene props..." "Loading item kinds..." "Loading particle systems..." "Loading mission templates..." \
            "Unable to map particle system psys_game_water_splash_1"; do
  grep -q -F -x -- "$want" <<< "$lines" || fail "no line: $want"
done
# The Sample module's main.lua: its log handler, its database and a
# trigger added to a mission template read by the loader.
for want in "Lua saw the module finish loading." \
            "Lua SQLite: the troops' strength adds up to 21." \
            "Lua SQLite: a database outside the Lua folder is refused with code 14." \
            "Lua trigger 1 added to mt_sample_village_walk, which now has 2 triggers."; do
  grep -q -F -x -- "$want" <<< "$lines" || fail "no line: $want"
done
grep -q "Lua error" <<< "$lines" && fail "a Lua error was logged"
grep -q "SCRIPT ERROR" <<< "$lines" && fail "a script error was logged"
for file in item_modifiers.txt flora_kinds.txt ground_specs.txt skyboxes.txt scene_props.txt item_kinds1.txt skills.txt \
            troops.txt scenes.txt particle_systems.txt mission_templates.txt skins.txt skeleton_bodies.xml presentations.txt; do
  grep -q "Skipping .*$file" "$log" && fail "$file was skipped"
done
grep -q -E "WARNING: skins.txt" "$log" && fail "the Sample's skin was refused in part"
# (factions.txt ends in "actions.txt": the module's actions are checked by their whole name.)
grep -q -F 'Skipping Modules\Sample\actions.txt' "$log" && fail "actions.txt was skipped"
# The data stages log their lines in their order, read every file of the
# module database, resources and scene (none skipped) and count its records.
stage_lines=(
  "Reading module data..." "Loading item modifiers..." "Loading flora kinds..." "Loading ground specs..."
  "Loading skyboxes..." "Reading settings data..." "Loading sounds..." "Loading particle systems..."
  "Loading skins..." "Loading scene props..." "Loading menus..." "Loading tableau materials..."
  "Loading presentations..." "Loading scripts..." "Loading map icons..." "Loading strings..."
  "Loading quick strings..." "Loading meshes..." "Loading item kinds..." "Loading conversations..."
  "Loading mission templates..." "Loading party templates..." "Loading post effects..." "Loading actions..."
  "Initializing lua..."
)
position=0
for want in "${stage_lines[@]}"; do
  found=$(printf '%s\n' "$lines" | tail -n +$((position + 1)) | grep -n -F -x -m1 -- "$want" | cut -d: -f1 || true)
  [ -n "$found" ] || fail "stage line missing or out of order: $want"
  position=$((position + found))
done
for file in item_modifiers.txt flora_kinds.txt ground_specs.txt skyboxes.txt sounds.txt particle_systems.txt skins.txt \
            scene_props.txt tableau_materials.txt scripts.txt map_icons.txt strings.txt quick_strings.txt item_kinds1.txt \
            mission_templates.txt postfx.txt skills.txt troops.txt scenes.txt triggers.txt simple_triggers.txt \
            skeleton_bodies.xml party_templates.txt factions.txt quests.txt; do
  grep -q -F "$file: its reader is not built yet" <<< "$lines" && fail "$file has no reader"
done
sample="$work/game/Modules/Sample"
# awk reads the whole file itself: fed by a pipe and leaving at line n, it
# would let the writer die of SIGPIPE whenever the file outgrows one write.
first_word() { awk -v n="$2" 'NR == n { sub(/\r$/, ""); word = $1 } END { print word }' "$1"; }
counts=(
  "43 item modifiers from Data\\item_modifiers.txt"
  "$(first_word "$sample/Data/flora_kinds.txt" 1) flora kinds from Data\\flora_kinds.txt"
  "11 ground specs from Data\\ground_specs.txt"
  "$(first_word "$sample/Data/skyboxes.txt" 1) skyboxes from Data\\skyboxes.txt"
  "$(first_word "$sample/particle_systems.txt" 2) particle systems from particle_systems.txt"
  "$(first_word "$sample/scene_props.txt" 2) scene props from scene_props.txt"
  "$(first_word "$sample/tableau_materials.txt" 1) tableau materials from tableau_materials.txt"
  "$(first_word "$sample/scripts.txt" 2) scripts from scripts.txt"
  "$(first_word "$sample/map_icons.txt" 2) map icons from map_icons.txt"
  "$(first_word "$sample/strings.txt" 2) strings from strings.txt"
  "$(first_word "$sample/quick_strings.txt" 1) quick strings from quick_strings.txt"
  "$(first_word "$sample/item_kinds1.txt" 2) item kinds from item_kinds1.txt"
  "$(first_word "$sample/mission_templates.txt" 2) mission templates from mission_templates.txt"
  "$(first_word "$sample/postfx.txt" 2) post effects from postfx.txt"
  "$(first_word "$sample/skills.txt" 1) skills from skills.txt"
  "$(first_word "$sample/troops.txt" 2) troops from troops.txt"
  "$(first_word "$sample/scenes.txt" 2) scenes from scenes.txt"
  "$(first_word "$sample/skins.txt" 2) skins from skins.txt"
  "$(first_word "$sample/triggers.txt" 2) triggers from triggers.txt"
  "$(first_word "$sample/simple_triggers.txt" 2) simple triggers from simple_triggers.txt"
  "$(first_word "$sample/actions.txt" 1) actions from actions.txt"
  "$(first_word "$sample/party_templates.txt" 2) party templates from party_templates.txt"
  "$(first_word "$sample/factions.txt" 2) factions from factions.txt"
  "$(first_word "$sample/quests.txt" 2) quests from quests.txt"
)
# parties.txt: one record line per live party, "1 <slot> <id> <string id> ...".
counts+=("$(grep -c -E '^1 [0-9]+ [0-9]+ [A-Za-z_]' "$sample/parties.txt") parties from parties.txt")
for want in "${counts[@]}"; do
  grep -q -F -x -- "Read $want." <<< "$lines" || fail "no count line: Read $want."
done
# The campaign game is created after the module data and before its own
# records (factions, quests) are read into it.
game_line=$(printf '%s\n' "$lines" | grep -n -F -x -m1 "Creating game..." | cut -d: -f1 || true)
[ -n "$game_line" ] || fail "the campaign game was not created"
[ "$(printf '%s\n' "$lines" | grep -n -F -x -m1 "Initializing lua..." | cut -d: -f1)" -lt "$game_line" ] ||
  fail "the game was created before the module data was read"
[ "$game_line" -lt "$(printf '%s\n' "$lines" | grep -n -E -x -m1 "Read [0-9]+ factions from factions.txt." | cut -d: -f1)" ] ||
  fail "the factions were read before the game was created"
# A new game reads the module's parties into the Game it created.
[ "$game_line" -lt "$(printf '%s\n' "$lines" | grep -n -E -x -m1 "Read [0-9]+ parties from parties.txt." | cut -d: -f1)" ] ||
  fail "the parties were read before the game was created"
grep -q -F "Unable to map tableau material" <<< "$lines" && fail "an engine tableau is missing from the Sample"
# The Sample's skeletons load from its resource file and take their bodies from its Data folder.
grep -q -E "Unable To Load Skeleton Body File|Unable to find skeleton model|Failed to get skeleton" "$log" &&
  fail "the Sample's skeletons or their bodies did not load"

# A password typed as "--password=value": that form is left
# out of the logged command line too.
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
ZYN2_FRAMES=1 "$zyn2" --module=Sample --password=swordfish --no-intro || fail "zyn2 exited non-zero"
grep -q -F -e "Command line: --module=Sample --password --no-intro" < <(tr -d "\r" < "$log") ||
  fail "the command line with --password=value is not logged without the value"
grep -q "swordfish" "$log" && fail "the password given as --password=value was logged"

# A save cut short by a file-size limit keeps the old configuration whole and
# is logged (the log and the module's small file stay below the limit).
config="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/qel_config.ini"
cp "$config" "$work/config_before"
[ "$(stat -c %s "$config")" -gt 8192 ] || fail "the configuration is too small to meet the limit"
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
(ulimit -f 8; ZYN2_FRAMES=1 exec "$zyn2" --module Sample --no-intro) || fail "zyn2 under a file-size limit exited non-zero"
cmp -s "$config" "$work/config_before" || fail "the configuration was changed by a failed save"
grep -q -E "WARNING: Could not save .*/qel_config.ini: File too large; the old file was kept" < <(tr -d "\r" < "$log") ||
  fail "the failed save was not logged"
grep -q "\.tmp" < <(ls "$(dirname "$config")") && fail "a temporary file was left behind"

# Settings that size threads, channel tables and the window, far too large:
# cut to what can be held, with a warning each, and the program runs as usual.
printf '%s\r\n' "[Threads]" "iNumTaskThreads=2147483647" "[Sound]" "iMaxNumVirtualChannels=2147483647" \
  "iMaxNumChannels=2147483647" "[Graphics]" "iWindowedDisplayX=2147483000" "iWindowedDisplayY=2147483000" \
  "iWindowedDisplayWidth=2147483000" "iWindowedDisplayHeight=2147483000" >> "$config"
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
timeout 120 env ZYN2_FRAMES=5 "$zyn2" --module Sample --no-intro || fail "zyn2 with oversized settings failed or hung"
for want in "[Threads] iNumTaskThreads of 2147483647 is outside 0..64; using 64" \
            "[Sound] iMaxNumVirtualChannels of 2147483647 is outside 1..4093; using 4093" \
            "[Sound] iMaxNumChannels of 2147483647 is outside 0..4093; using 4093" \
            "[Graphics] iWindowedDisplayX of 2147483000 is outside -32767..32767; using 32767" \
            "[Graphics] iWindowedDisplayHeight of 2147483000 is outside -32767..32767; using 32767"; do
  grep -q -F -- "WARNING: $want" < <(tr -d "\r" < "$log") || fail "no warning: $want"
done
grep -q -x "iNumTaskThreads=64" < <(tr -d "\r" < "$config") || fail "the bounded thread count was not saved"
# With a device (the file writer given a file) sound plays through OpenAL Soft.
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
printf '[wave]\nfile=%s\n' "$work/sound.wav" > "$work/alsoft.conf"
ZYN2_FRAMES=30 "$zyn2" --module Sample --no-intro || fail "zyn2 with a sound device exited non-zero"
grep -q -E "silent mixer|Failed to initialize FMOD" "$log" && fail "sound did not start on the sound device"
[ "$(stat -c %s "$work/sound.wav" 2>/dev/null || echo 0)" -gt 44 ] || fail "the sound device wrote no sound"

# The campaign stage reads the module's sites: without scenes.txt loading stops there.
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
mv "$work/game/Modules/Sample/scenes.txt" "$work/scenes.txt"
ZYN2_FRAMES=$((load_updates + 10)) "$zyn2" --module Sample --no-intro && fail "zyn2 ran without scenes.txt"
grep -q -F 'Unable to open file Modules\Sample\scenes.txt' "$log" || fail "scenes.txt was not read"
mv "$work/scenes.txt" "$work/game/Modules/Sample/scenes.txt"

# The module stage reads the skins with their meshes: without skins.txt loading
# stops there, and a skin naming a missing head mesh ends the program.
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
mv "$work/game/Modules/Sample/skins.txt" "$work/skins.txt"
ZYN2_FRAMES=$((load_updates + 10)) "$zyn2" --module Sample --no-intro && fail "zyn2 ran without skins.txt"
grep -q -F 'Unable to open file Modules\Sample\skins.txt' "$log" || fail "skins.txt was not read"
sed 's/ skin_head$/ no_such_head/' "$work/skins.txt" > "$work/game/Modules/Sample/skins.txt"
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
ZYN2_FRAMES=$((load_updates + 10)) "$zyn2" --module Sample --no-intro && fail "zyn2 ran with a skin without its head"
grep -q -F 'Unable to find face mesh: no_such_head' "$log" || fail "the missing head mesh was not named"
mv "$work/skins.txt" "$work/game/Modules/Sample/skins.txt"

# A missing required file of either data stage ends the program with the file
# named; without the optional postfx.txt the default post effect is current.
for file in "Data/item_modifiers.txt" "tableau_materials.txt" "map_icons.txt" "Data/skyboxes.txt" "postfx.txt"; do
  rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
  mv "$work/game/Modules/Sample/$file" "$work/moved_file"
  if [ "$file" = postfx.txt ]; then
    ZYN2_FRAMES=$((load_updates + 10)) "$zyn2" --module Sample --no-intro || fail "zyn2 without postfx.txt exited non-zero"
    grep -q -F "Without postfx.txt the post effect is pfx_default." "$log" || fail "no default post effect without postfx.txt"
  else
    ZYN2_FRAMES=$((load_updates + 10)) "$zyn2" --module Sample --no-intro && fail "zyn2 ran without $file"
    # An engine Data file is looked for below the game folder last, and named there.
    named="${file//\//\\}"
    [[ "$file" == Data/* ]] || named="Modules\\Sample\\$named"
    grep -q -F "Unable to open file $named" "$log" || fail "the missing $file was not named as $named"
    grep -q "Loading time:" "$log" && fail "loading went on without $file"
  fi
  mv "$work/moved_file" "$work/game/Modules/Sample/$file"
done

# The start-up runs no game_start (the main menu's game is no campaign); a
# new campaign runs it once: the Sample's keeps a dictionary and an array in
# files, sorts, and measures and matches text, through the program's own
# executors, and main.lua's hook sees it.
rm -rf "$work/game/Logs" "$work/game/qel_log.txt"
env $(new_campaign_run_env) "$zyn2" --module Sample --no-intro || fail "zyn2 starting a new campaign exited non-zero"
lines="$(sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$log")"
grep -q -F -x "Launching game..." <<< "$lines" || fail "the new campaign did not launch"
for want in "The saved dictionary came back with gold=350 in 1 key." \
            "Sorted (3, 1, 2, 1) starts with 1 and ends with 3; the loaded copy holds 4." \
            "'Ærøskøbing' is 10 letters long; the digit runs of a1b22c333 are 1, 22 and 333." \
            "Lua hook: game_start runs with 2 parameters."; do
  [ "$(grep -c -F -x -- "$want" <<< "$lines" || true)" -eq 1 ] || fail "not once: $want"
done
grep -q "SCRIPT ERROR" <<< "$lines" && fail "the new campaign logged a script error"

echo "zyn2 run: 1 passed, 0 failed"

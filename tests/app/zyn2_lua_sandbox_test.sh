#!/usr/bin/env bash
# End to end: the Sample module's Lua as an attacker would write it. An
# endless main.lua and one that takes all memory are stopped with an error
# that names them and start-up goes on; bytecode a script wrote does not load;
# links in the Lua folder lead nowhere outside it, and a link back to its own
# folder does not make the constants walk endless.
set -euo pipefail
# grep -q stops reading at its first match; fed by a pipe, the writer may then
# die of SIGPIPE and pipefail fail the check: grep -q never reads a pipe here.
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent ZYN2_FRAMES=100

module="$work/game/Modules/Sample"
user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$user_folder"
printf '[General]\nbFirstRun=false\niLuaTimeBudgetMs=500\niLuaMemoryLimitMB=64\n' > "$user_folder/qel_config.ini"

log_lines() { sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$1"; }
# A hang is a failure, not a test that never ends.
run_sample() {
  rm -rf "$work/game/Logs" "$log"
  timeout 300 "$zyn2" --module Sample --no-intro || fail "zyn2 ($1) exited non-zero or hung"
  grep -q -E "Loading time: [0-9]+" "$log" || fail "zyn2 ($1) did not finish loading"
}

# An endless main.lua: stopped at its budget, named with its line.
printf -- '-- spins\nwhile true do end\n' > "$module/lua/main.lua"
run_sample "endless main.lua"
grep -q -E "Lua error: .*main\.lua:2: stopped: the script ran over its time budget of 500 ms" "$log" ||
  fail "the endless main.lua was not reported: $(grep "Lua error" "$log" | head -1)"

# One that catches every error and goes on is stopped all the same.
printf 'while true do pcall(function() while true do end end) end\n' > "$module/lua/main.lua"
run_sample "stubborn main.lua"
grep -q "stopped: the script ran over its time budget of 500 ms" "$log" || fail "the stubborn main.lua was not stopped"

# A growing table: stopped at the memory limit, and the state takes the next
# call. Time is no bound here, however slow the build.
printf '[General]\nbFirstRun=false\niLuaTimeBudgetMs=60000\niLuaMemoryLimitMB=64\n' > "$user_folder/qel_config.ini"
cat > "$module/lua/main.lua" <<'EOF'
function game.OnQelLogWrite(line)
  if not sawLoadingTime and line:find("Loading time: ", 1, true) then
    sawLoadingTime = true
    _log("Lua still answers after the memory error.")
  end
end
local t = {}
while true do t[#t + 1] = {} end
EOF
run_sample "growing main.lua"
grep -q -E "Lua error: .*main\.lua:8: stopped: the script went over the Lua memory limit of 64 MB" "$log" ||
  fail "the growing table was not reported: $(grep "Lua error" "$log" | head -1)"
grep -q -F "Lua still answers after the memory error." "$log" || fail "the state did not go on after the memory error"

# Bytecode the script writes itself, and links out of the Lua folder: a file,
# a folder, and in msfiles a link to itself and one out.
printf 'far away\n' > "$work/outside.txt"
mkdir -p "$work/outside" "$module/lua/msfiles"
printf 'far_value = 7\n' > "$work/outside/ID_far.py"
printf 'trp_guard = 2\n' > "$module/lua/msfiles/ID_troops.py"
ln -s "$work/outside.txt" "$module/lua/far.txt"
ln -s "$work/outside" "$module/lua/out"
ln -s . "$module/lua/msfiles/loop"
ln -s "$work/outside" "$module/lua/msfiles/far"
cat > "$module/lua/main.lua" <<'EOF'
local f = assert(io.open("code.luac", "wb"))
f:write(string.dump(function() _log("Lua bytecode ran.") end))
f:close()
local chunk = loadfile("code.luac")
if chunk then chunk() end
pcall(dofile, "code.luac")
_log("Lua loadfile of bytecode: " .. tostring(select(2, loadfile("code.luac"))))
_log("Lua read through a file link: " .. tostring(io.open("far.txt")))
_log("Lua read through a folder link: " .. tostring(io.open("out/ID_far.py")))
_log("Lua constants: " .. tostring(game.const.troops.trp_guard) .. " " .. tostring(game.const.far))
EOF
run_sample "bytecode and links"
lines="$(log_lines "$log")"
grep -q -F "Lua bytecode ran." <<< "$lines" && fail "bytecode the script wrote ran"
grep -q -E "^Lua loadfile of bytecode: .*wrong mode" <<< "$lines" || fail "loadfile did not refuse the bytecode"
grep -q -F -x "Lua read through a file link: nil" <<< "$lines" || fail "a file link led out of the Lua folder"
grep -q -F -x "Lua read through a folder link: nil" <<< "$lines" || fail "a folder link led out of the Lua folder"
grep -q -F -x "Lua constants: 2 nil" <<< "$lines" || fail "the constants walk: $(grep "Lua constants" <<< "$lines")"

echo "zyn2 Lua sandbox: 1 passed, 0 failed"

#!/usr/bin/env bash
# End to end: module Lua that used to end or stall the game. Recursion
# through C functions (a gsub callback, a chain of coroutine resumes) fails
# with a Lua error instead of overflowing the C stack; a backtracking pattern
# and a loop of slow finds stop at the time budget; an endless log handler is
# switched off once instead of costing its budget at every log line. Each
# time zyn2 goes on: no crash, the module loads, and the state answers after.
set -euo pipefail
# grep -q never reads a pipe here: see zyn2_lua_sandbox_test.sh.
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent ZYN2_FRAMES=100

module="$work/game/Modules/Sample"
user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$user_folder"
budget_ms=500
printf '[General]\nbFirstRun=false\niLuaTimeBudgetMs=%d\n' "$budget_ms" > "$user_folder/qel_config.ini"

# Answers once loading has ended, so each case shows the state goes on.
answer='function game.OnQelLogWrite(line)
  if not answered and line:find("Loading time: ", 1, true) then
    answered = true
    _log("Lua still answers.")
  end
end
'

# Runs zyn2 on main.lua $2 and checks it went on; a hang is a failure.
run_case() {
  local name="$1"
  printf '%s' "$2" > "$module/lua/main.lua"
  rm -rf "$work/game/Logs" "$log"
  local started=$SECONDS
  timeout 300 "$zyn2" --module Sample --no-intro > "$work/out.txt" 2>&1 || fail "zyn2 ($name) exited non-zero or hung"
  took=$((SECONDS - started))
  [ -z "$(ls "$work/game/Logs" 2>/dev/null | grep crash || true)" ] || fail "zyn2 ($name) wrote a crash report"
  grep -q -E "Loading time: [0-9]+" "$log" || fail "zyn2 ($name) did not finish loading"
}
expect_log() { grep -q -E -e "$2" "$log" || fail "$1: no line like '$2' in the log: $(grep "Lua error" "$log" | head -2)"; }

too_deep="stopped: the script nests calls through C functions deeper than 200 levels"
run_case "gsub callback" "$answer"'local function f(s) return (s:gsub(".", f)) end
f("x")
'
expect_log "gsub callback" "Lua error: .*main\.lua:7: $too_deep"
expect_log "gsub callback" "- Lua still answers\."

run_case "coroutine chain" "$answer"'local function nest() coroutine.resume(coroutine.create(nest)) end
nest()
local function wrapped() coroutine.wrap(wrapped)() end
wrapped()
'
expect_log "coroutine chain" "Lua error: .*main\.lua:9: $too_deep"
expect_log "coroutine chain" "- Lua still answers\."

# Minutes of backtracking in the library's matcher; a loop of slow finds in
# an event. Margins are generous: what they guard against took minutes.
run_case "backtracking find" "$answer"'local s = string.rep("a", 50)
print(s:find(string.rep("a?", 50) .. s))
'
expect_log "backtracking find" "Lua error: .*main\.lua:8: stopped: the script ran over its time budget of $budget_ms ms"
expect_log "backtracking find" "- Lua still answers\."
[ "$took" -lt 120 ] || fail "the backtracking find ran ${took} s"

run_case "slow finds" "$answer"'function game.OnGameLoad()
  local s = string.rep("a", 3000)
  while true do s:find("a-b") end
end
'
expect_log "slow finds" "Lua error in game\.OnGameLoad: .*main\.lua:9: stopped: the script ran over its time budget of $budget_ms ms"
expect_log "slow finds" "- Lua still answers\."
[ "$took" -lt 120 ] || fail "the loop of slow finds ran ${took} s"

# An endless log handler: stopped at the first line, then switched off.
run_case "endless log handler" 'function game.OnQelLogWrite(line) while true do end end
'
switched_off="Lua error in game\.OnQelLogWrite: .*main\.lua:1: stopped: the script ran over its time budget of $budget_ms ms; the handler is switched off for this session"
expect_log "endless log handler" "$switched_off"
[ "$(grep -c -E -e "$switched_off" "$log")" -eq 1 ] || fail "the log handler was reported more than once"
[ "$took" -lt 120 ] || fail "the endless log handler cost ${took} s"

echo "zyn2 Lua hostile scripts: 1 passed, 0 failed"

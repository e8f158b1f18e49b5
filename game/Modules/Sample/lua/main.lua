-- The Sample module's Lua: an event handler and a hook, each leaving one line in the log.

-- Every log line passes here; the loading time is answered once.
function game.OnQelLogWrite(line)
  if not sawLoadingTime and line:find("Loading time: ", 1, true) then
    sawLoadingTime = true
    _log("Lua saw the module finish loading.")
  end
end

-- game_start runs as before; the hook only counts its parameters.
local gameStart = game.getScriptNo("game_start")
if gameStart then
  game.hookScript(gameStart, function(...)
    _log(string.format("Lua hook: game_start runs with %d parameters.", select("#", ...)))
    return true
  end)
end

-- A small database through the program's lsqlite3: rows bound as values,
-- read back by SQL; a file outside the module's folders is refused.
local sqlite3 = require("lsqlite3")
local db = sqlite3.open_memory()
db:exec("CREATE TABLE troops(name TEXT, strength INTEGER)")
local insert = db:prepare("INSERT INTO troops VALUES (?, ?)")
for _, troop in ipairs({{"guard", 12}, {"archer", 9}}) do
  insert:bind_values(troop[1], troop[2])
  insert:step()
  insert:reset()
end
insert:finalize()
for total in db:urows("SELECT sum(strength) FROM troops") do
  _log(string.format("Lua SQLite: the troops' strength adds up to %d.", total))
end
db:close()
local outside, code = sqlite3.open("../outside.db")
_log(string.format("Lua SQLite: a database outside the Lua folder is refused with code %d.", code))

-- A Lua trigger on the village walk's list: it runs once that mission has started.
local walk = "mt_sample_village_walk"
local added = game.addTrigger(walk, -20, 0, 0, function()
  _log("Lua trigger: the village walk has started.")
end)
_log(string.format("Lua trigger %d added to %s, which now has %d triggers.", added, walk, game.getNumTriggers(walk)))

-- A Lua condition on the custom battle's template, added with five
-- arguments (no consequences): once a second it counts what the battle
-- holds with the iterators, and logs it the first time there is anyone.
local countedBattle = false
game.addTrigger("mt_sample_custom_battle", 1, 0, 0, function()
  if countedBattle then return false end
  local agents, objects = 0, 0
  for _ in game.agentsIt() do agents = agents + 1 end
  for _ in game.propInstIt() do objects = objects + 1 end
  if agents == 0 then return false end
  countedBattle = true
  _log(string.format("Lua trigger: the custom battle holds %d live agents and %d mission objects.", agents, objects))
  return true
end)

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

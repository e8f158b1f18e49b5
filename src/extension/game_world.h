#pragma once
// The running game as the script machine and the operations see it: the
// program's script host and operation world, which answer from the
// campaign, the mission, the window stack, the UI and the Lua state.

#include "operations/operation_world.h"
#include "script/script_host.h"

class GameScriptHost final : public ScriptHost {};

class GameOperationWorld final : public OperationWorld {};

GameScriptHost& game_script_host();
GameOperationWorld& game_operation_world();

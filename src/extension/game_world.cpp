#include "extension/game_world.h"

// The campaign's parties, the mission's agents and objects, the running
// presentation, the Lua state, the scene views and the UI's mouse are not
// built yet, so every answer of the host and the world is still the one
// their interfaces give for a program without them (the world's input
// entries read the input state and game keys already).

GameScriptHost& game_script_host()
{
    static GameScriptHost host;
    return host;
}

GameOperationWorld& game_operation_world()
{
    static GameOperationWorld world;
    return world;
}

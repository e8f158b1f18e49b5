#include "core/game_context.h"

GameContext& game_context()
{
    static GameContext context;
    return context;
}

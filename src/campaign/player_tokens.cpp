#include "campaign/player_tokens.h"

const PlayerTroopTokens& player_troop_tokens()
{
    static const PlayerTroopTokens tokens;
    return tokens;
}

// There are no troop records yet: the player has no name and the first skin.
EngineString PlayerTroopTokens::player_name() const { return EngineString(); }
int32_t PlayerTroopTokens::player_skin() const { return 0; }

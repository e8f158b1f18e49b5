#include "campaign/player_tokens.h"

namespace zyn::campaign {

const PlayerTroopTokens& player_troop_tokens()
{
    static const PlayerTroopTokens tokens;
    return tokens;
}

// There are no troop records yet: the player has no name and the first skin.
core::EngineString PlayerTroopTokens::player_name() const { return core::EngineString(); }
int32_t PlayerTroopTokens::player_skin() const { return 0; }

}  // namespace zyn::campaign

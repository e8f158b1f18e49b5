#include "campaign/player_tokens.h"

namespace zyn::campaign {

// There are no troop records yet: the player has no name and the first skin.
PlayerTokens player_troop_tokens() { return PlayerTokens{}; }

}  // namespace zyn::campaign

// Placeholder, replaced by its real implementation before this branch merges.
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

float Game::get_party_strength(int32_t) const { return 0.0f; }

}  // namespace zyn::campaign

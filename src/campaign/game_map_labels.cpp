// Placeholder, replaced by its real implementation before this branch merges.
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

void Game::layout_map_label(resources::Mesh*, const core::EngineString&, bool, uint32_t, float) const {}

}  // namespace zyn::campaign

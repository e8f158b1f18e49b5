// Placeholder, replaced by its real implementation before this branch merges.
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

void Party::collect_spotted_parties(int32_t*, int32_t& count) const { count = 0; }
float Party::get_strength_visibility() const { return 0.0f; }
bool Game::party_sees_party(int32_t, int32_t) const { return true; }

}  // namespace zyn::campaign

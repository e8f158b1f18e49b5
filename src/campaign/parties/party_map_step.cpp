// Placeholder, replaced by its real implementation before this branch merges.
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

void Party::map_step(float) {}

}  // namespace zyn::campaign

// Placeholder, replaced by its real implementation before this branch merges.
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

float Party::compute_base_speed() const { return 0.0f; }
void Party::update_speed_multiplier() {}
float Party::get_current_speed() const { return 0.0f; }

}  // namespace zyn::campaign

// Placeholder, replaced by its real implementation before this branch merges.
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

void Party::place_on_map() {}
void Party::update_path() {}
bool Party::plan_path(int32_t, const core::Vec2&) { return false; }
void Party::advance_path() {}
void Party::clear_path() {}
void Party::move_to_point(const core::Vec2&) {}
void Party::move_to_point_on_face(const core::Vec2&, int32_t) {}
void Party::follow_party(int32_t) {}
void Party::accompany_party(int32_t) {}
bool Party::is_at_waypoint() const { return false; }

}  // namespace zyn::campaign

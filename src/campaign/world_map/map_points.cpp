// Placeholder, replaced by its real implementation before this branch merges.
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"

namespace zyn::campaign {

int32_t find_map_face_id(float, float, int32_t) { return -1; }
bool map_faces_connect(int32_t, int32_t) { return false; }
float map_face_height(int32_t, float, float) { return 0.0f; }
core::Vec2 random_point_near(float, const core::Vec2& center) { return center; }
bool random_point_with_terrain(float, const core::Vec2& center, bool, core::Vec2& point)
{
    point = center;
    return false;
}

}  // namespace zyn::campaign

#include <algorithm>
#include <cfloat>

#include "campaign/game.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "core/math/vec4.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

// Bodies with any of these flags are not ground for the map's height query.
constexpr uint32_t kMapGroundSkipMask = 0x1200100;
// A face body with this flag is no ground unless it also has kMapGroundKeptFlag.
constexpr uint32_t kMapGroundSkippedFlag = 1u << 2;
constexpr uint32_t kMapGroundKeptFlag = 1u << 16;

constexpr float kWeightRadiusSquared = 18.0f * 18.0f;
constexpr float kWeightScale = 10.0f;
constexpr float kWeightWithoutScene = 0.2f;

bool is_map_ground(const resources::Body& body)
{
    return body.owner >= 0 && ((body.flags & kMapGroundSkippedFlag) == 0 || (body.flags & kMapGroundKeptFlag) != 0) &&
           body.type() == resources::BodyType::face;
}

}  // namespace

const resources::FaceBody* find_map_face(float x, float y)
{
    const scene::Scene* map = map_scene();
    if (!map)
        return nullptr;
    // The grid holds thousands of bodies; one list, not one on the stack per query.
    static scene::BodyList found;
    // The whole column over the point, at any height.
    const core::Vec4 low{x, y, -FLT_MAX, 0.0f};
    const core::Vec4 high{x, y, FLT_MAX, 0.0f};
    map->collect_objects_in_rect(low, high, kMapGroundSkipMask, found);
    for (const resources::Body* body : found) {
        if (!is_map_ground(*body))
            continue;
        const auto& face = static_cast<const resources::FaceBody&>(*body);
        if (face.contains_xy(x, y))
            return &face;
    }
    return nullptr;
}

bool get_map_ground_height(float x, float y, float& z)
{
    const resources::FaceBody* face = find_map_face(x, y);
    if (!face)
        return false;
    z = face->plane_height_at(x, y);
    return true;
}

std::array<float, 16> get_terrain_weights_near_main_party(const Game& game)
{
    std::array<float, kWeightedTerrainCodes> weights{};
    const resources::Manifold* mesh = map_scene() ? map_mesh() : nullptr;
    if (!mesh) {
        weights.fill(kWeightWithoutScene);
        return weights;
    }
    const Party* main = game.get_party(game.main_party);
    if (!main)
        return weights;
    const core::Vec3& at = main->get_position();
    for (const resources::ManifoldFace& face : mesh->faces) {
        if (face.kind < 0 || face.kind >= kWeightedTerrainCodes)
            continue;
        const float dx = face.centre.x - at.x;
        const float dy = face.centre.y - at.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 < kWeightRadiusSquared)
            weights[static_cast<size_t>(face.kind)] += kWeightScale / std::max(d2, 1.0f);
    }
    return weights;
}

}  // namespace zyn::campaign

// What module scripts read of the game windows on top: whether the in-battle
// window's aim marker found a point this frame, and where the mouse points
// on the world map's ground.

#include <algorithm>
#include <cfloat>
#include <memory>

#include "campaign/world_map/world_map.h"
#include "core/math/position.h"
#include "extension/extension_families.h"
#include "extension/system/script_window_queries.h"
#include "operations/operand_values.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/bodies/manifold.h"
#include "scene/scene.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::extension {

namespace {

// What the map pick passes over: everything that is not ground.
constexpr uint32_t kMapPointSkippedBodies = 0x1200110;

// 3023: false unless the in-battle window is on top and its marker is valid.
void battle_aim_marker_is_valid(script::OperationCall& call)
{
    call.condition = ui::window_stack().is_on_top(ui::WindowId::battle) &&
                     script_window_queries().battle_aim_marker_valid();
}

// Moves an end of the segment that lies above or below the heights onto
// the height it passes, along the segment.
void clip_map_ray_end(core::Vec3& moved, const core::Vec3& other, float low, float high)
{
    const float height = moved.z > high ? high : (moved.z < low ? low : moved.z);
    if (height == moved.z || moved.z == other.z)
        return;
    const float t = (height - moved.z) / (other.z - moved.z);
    moved = moved + (other - moved) * t;
}

core::Vec4 map_point4(const core::Vec3& p) { return core::Vec4{p.x, p.y, p.z, 0.0f}; }

// The ground point of the map scene nearest to the ray's start; with no
// ground on the ray, the ray itself (end minus start).
core::Vec3 map_ground_point(const scene::Scene& map, core::Vec3 start, core::Vec3 end)
{
    if (const resources::Manifold* mesh = campaign::map_mesh()) {
        clip_map_ray_end(start, end, mesh->min.z, mesh->max.z);
        clip_map_ray_end(end, start, mesh->min.z, mesh->max.z);
    }
    const resources::CapsuleBody ray(0.0f, map_point4(start), map_point4(end));
    // Too large for a frame's stack: the list holds up to 8,192 bodies.
    const auto found = std::make_unique<scene::BodyList>();
    const core::Vec4 low{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z), 0.0f};
    const core::Vec4 high{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z), 0.0f};
    map.collect_objects_in_rect(low, high, kMapPointSkippedBodies, *found);
    float nearest = FLT_MAX;
    core::Vec3 point = end - start;
    for (resources::Body* body : *found) {
        if (body->type() != resources::BodyType::face)
            continue;
        resources::Contact contact;
        int32_t counter = 0;
        resources::collide_bodies_recursive(ray, *body, 1, &contact, counter, false);
        if (counter == 0)
            continue;
        const float d = (contact.point - start).length_squared();
        if (d < nearest) {
            nearest = d;
            point = contact.point;
        }
    }
    return point;
}

// 3039: position register. Only while the map window is on top; the
// register's axes stay as they are.
void store_map_mouse_point(script::OperationCall& call)
{
    core::Position* target = operations::get_position_register(call, 0);
    if (target == nullptr || !ui::window_stack().is_on_top(ui::WindowId::campaign_map))
        return;
    const scene::Scene* map = campaign::map_scene();
    core::Vec3 start;
    core::Vec3 end;
    if (map == nullptr || !script_window_queries().map_mouse_ray(start, end))
        return;
    const core::Vec3 point = map_ground_point(*map, start, end);
    target->origin = core::Vec4{point.x, point.y, point.z, target->origin.w};
}

constexpr operations::OperationEntry kWindowStateOperations[] = {
    {script::kOpBattleAimMarkerIsValid, battle_aim_marker_is_valid},
    {script::kOpStoreMapMousePoint, store_map_mouse_point},
};
static_assert(operations::entries_match(kWindowStateOperations, kWindowStateOpcodes));

}  // namespace

std::span<const operations::OperationEntry> window_state_operations() { return kWindowStateOperations; }

}  // namespace zyn::extension

/*
 * Answers geometry questions by fetching the running mission's scene anew on each call and passing
 * the question to the scene or the mission. Without a scene the area and height queries return
 * false and leave their outputs untouched, so callers must test the result before reading them.
 */
#include "operations/mission/mission_scene_queries.h"

#include "mission/mission.h"
#include "operations/mission/mission_operands.h"
#include "resources/bodies/body.h"
#include "scene/scene.h"

namespace zyn::operations {

namespace {

// Longest segment a script may test.
constexpr float kMaxSegmentLength = 100000.0f;
// Probe height above every ground face, so the highest one counts as below it.
constexpr float kAboveAllGround = 100000.0f;

scene::Scene* running_scene()
{
    mission::Mission* m = running_mission();
    return m != nullptr ? m->scene.get() : nullptr;
}

}  // namespace

bool has_mission_scene() { return running_scene() != nullptr; }

bool is_segment_clear(const core::Vec3& a, const core::Vec3& b)
{
    const scene::Scene* s = running_scene();
    if (s == nullptr)
        return true;
    // cast_ray needs somewhere to put the body it struck; only its yes or no is used here.
    resources::Body* hit = nullptr;
    return s->cast_ray(a, b, hit, kMaxSegmentLength);
}

bool get_mission_area(core::Vec2& min, core::Vec2& max)
{
    const mission::Mission* m = running_mission();
    if (m == nullptr || m->scene == nullptr)
        return false;
    // outer_bounds is ordered min x, min y, max x, max y.
    min = {m->outer_bounds[0], m->outer_bounds[1]};
    max = {m->outer_bounds[2], m->outer_bounds[3]};
    return true;
}

bool get_terrain_height(float x, float y, float& height)
{
    const mission::Mission* m = running_mission();
    if (m == nullptr || m->scene == nullptr)
        return false;
    height = m->get_ground_height(x, y);
    return true;
}

bool get_ground_height(float x, float y, float& height)
{
    const scene::Scene* s = running_scene();
    if (s == nullptr)
        return false;
    resources::FaceBody* face = nullptr;
    s->find_ground_below(core::Vec3{x, y, kAboveAllGround}, height, face);
    // With no face under the probe, the terrain's height overwrites whatever the search left in
    // height.
    if (face == nullptr)
        return get_terrain_height(x, y, height);
    return true;
}

bool find_ground_below(const core::Vec3& point, float& height, core::Vec3& normal)
{
    const scene::Scene* s = running_scene();
    if (s == nullptr)
        return false;
    resources::FaceBody* face = nullptr;
    s->find_ground_below(point, height, face);
    // Straight up stands in for a missing face. Unlike get_ground_height, height then stays as the
    // search left it.
    normal = face != nullptr ? face->normal.to_vec3() : core::Vec3{0.0f, 0.0f, 1.0f};
    return true;
}

}  // namespace zyn::operations

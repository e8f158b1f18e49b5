/*
 * Passes the generator's results on to their owners and answers its questions about light, in two
 * forms. The detached target answers with a constant light and keeps the collision manifold
 * itself, while the scene target forwards light and collision to a real scene. Both store the
 * height grid in their scene by moving the pointer. The shadow calls accumulate in the caster's
 * own data, so begin, widening and finish must run in that order.
 */
#include "scene/terrain/terrain_scene_target.h"

#include <algorithm>

#include "core/math/color.h"
#include "core/math/position.h"
#include "core/math/vec3.h"
#include "resources/bodies/manifold.h"
#include "resources/renderer/shadow_maps.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::scene {

DetachedTerrainScene::DetachedTerrainScene() : m_scene(std::make_unique<Scene>()) {}
// Defined here because the header only declares Scene and Manifold, and unique_ptr needs the
// complete types to delete them.
DetachedTerrainScene::~DetachedTerrainScene() = default;

void DetachedTerrainScene::light_at(const core::Vec3& point, core::Vec3& direction, core::Color& color)
{
    // The direction is the way the light travels, hence downwards; the point plays no part.
    direction = {0.0f, 0.0f, -1.0f};
    color = {1.0f, 1.0f, 1.0f, 1.0f};
}

void DetachedTerrainScene::replace_height_grid(std::unique_ptr<TerrainGrid> grid)
{
    m_scene->terrain_grid = std::move(grid);
}

const TerrainGrid* DetachedTerrainScene::height_grid() const { return m_scene->terrain_grid.get(); }

void DetachedTerrainScene::replace_static_collision(std::unique_ptr<resources::Manifold> manifold)
{
    m_manifold = std::move(manifold);
}

void SceneTerrainTarget::light_at(const core::Vec3& point, core::Vec3& direction, core::Color& color)
{
    m_scene.light_direction_at(point, direction, color);
}

void SceneTerrainTarget::replace_height_grid(std::unique_ptr<TerrainGrid> grid)
{
    m_scene.terrain_grid = std::move(grid);
}

void SceneTerrainTarget::replace_static_collision(std::unique_ptr<resources::Manifold> manifold)
{
    m_scene.set_static_collision(std::move(manifold));
}

void SceneTerrainTarget::shadow_bounds_begin()
{
    // The full qualification is needed: inside the class the plain name finds this member and not
    // the free function.
    if (m_shadow_caster)
        ::zyn::resources::shadow_bounds_begin(*m_shadow_caster);
}

// The light frame is a rotation about the world origin: a point's light-space
// coordinates are its projections on the frame's axes.
void SceneTerrainTarget::widen_shadow_bounds(const core::Vec3& point)
{
    if (!m_shadow_caster)
        return;
    resources::SunShadowData& data = m_shadow_caster->sun_shadow();
    const core::Position& frame = data.light_frame;
    const core::Vec3 local{point.dot(frame.s.to_vec3()), point.dot(frame.f.to_vec3()), point.dot(frame.u.to_vec3())};
    // The box only ever grows here, so bounds left from an earlier terrain would remain in it
    // without a new begin.
    data.bounds_min = {std::min(data.bounds_min.x, local.x), std::min(data.bounds_min.y, local.y),
                       std::min(data.bounds_min.z, local.z)};
    data.bounds_max = {std::max(data.bounds_max.x, local.x), std::max(data.bounds_max.y, local.y),
                       std::max(data.bounds_max.z, local.z)};
}

void SceneTerrainTarget::shadow_bounds_finish()
{
    if (m_shadow_caster)
        ::zyn::resources::shadow_bounds_finish(*m_shadow_caster);
}

}  // namespace zyn::scene

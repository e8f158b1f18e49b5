/*
 * Stands in for a real scene: it answers light queries with fixed white light and keeps the latest
 * grid and manifold, each replacement freeing the one before.
 */
#include "scene/terrain_scene_target.h"

#include "core/color.h"
#include "core/vec3.h"
#include "resources/manifold.h"
#include "scene/scene.h"
#include "scene/terrain_grid.h"

DetachedTerrainScene::DetachedTerrainScene() : m_scene(std::make_unique<Scene>()) {}
// Defaulted here because unique_ptr needs the complete Scene and Manifold to delete them.
DetachedTerrainScene::~DetachedTerrainScene() = default;

void DetachedTerrainScene::light_at(const Vec3& point, Vec3& direction, Color& color)
{
    direction = {0.0f, 0.0f, -1.0f};
    color = {1.0f, 1.0f, 1.0f, 1.0f};
}

void DetachedTerrainScene::replace_height_grid(std::unique_ptr<TerrainGrid> grid)
{
    m_scene->terrain_grid = std::move(grid);
}

const TerrainGrid* DetachedTerrainScene::height_grid() const { return m_scene->terrain_grid.get(); }

void DetachedTerrainScene::replace_static_collision(std::unique_ptr<Manifold> manifold)
{
    m_manifold = std::move(manifold);
}

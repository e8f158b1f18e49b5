// The outer terrain: the site's landscape meshes (its outer-terrain name,
// with or without a suffix) stretched over the generated area and placed in
// a 3 x 3 block of entities around it. Near the playable edge they are bent
// down to meet the terrain just below its border; further out they keep
// their own shape. Meshes of a water shader become a flat sheet at the
// river's level instead.

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"

namespace zyn::scene {

namespace {

constexpr int32_t kMinOuterNameLength = 4;
constexpr uint32_t kShaderPrelit = 0x40;
constexpr float kOuterWaterLevel = -0.3f;
constexpr float kOuterWaterUvScale = 0.0875f;
constexpr int32_t kOuterWaterRenderOrder = 200;
constexpr int32_t kOuterRenderOrder = 10;
constexpr int32_t kOuterWaterBlockRenderOrder = 128;
// The stretched meshes leave this margin inside the area's edges.
constexpr float kOuterMargin = 5.0f;

uint32_t mesh_shader_flags(const resources::Mesh& mesh)
{
    return mesh.material && mesh.material->shader ? mesh.material->shader->flags : 0u;
}

// 0 below the area, 1 over it, 2 beyond it.
int32_t block_of(float centre, float extent)
{
    if (centre < 0.0f)
        return 0;
    return centre <= extent ? 1 : 2;
}

// The point at `at` on the segment a..b along one coordinate; an end when
// `at` lies outside the segment.
core::Vec3 point_between(const core::Vec3& a, const core::Vec3& b, float a_at, float b_at, float at)
{
    if (at <= a_at)
        return a;
    if (at >= b_at)
        return b;
    const float t = (at - a_at) / (b_at - a_at);
    return a + (b - a) * t;
}

}  // namespace

Entity* TerrainGenerator::outer_entity(int32_t column, int32_t row) const
{
    if (column < 0 || column >= kOuterTerrainBlocks || row < 0 || row >= kOuterTerrainBlocks)
        return nullptr;
    return m_outer_entities[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

void TerrainGenerator::add_outer_terrain()
{
    if (outer_terrain_name.get_length() < kMinOuterNameLength || !m_scene)
        return;
    const std::vector<resources::Mesh*> found = resources::resource_manager().find_meshes_with_base_name(
        outer_terrain_name);
    for (auto& column : m_outer_entities) {
        for (Entity*& entity : column) {
            entity = m_scene->scene().add_entity();
            entity->bounds.reset();
        }
    }
    const core::Vec3 stretch{extent_x - 2.0f * kOuterMargin, extent_y - 2.0f * kOuterMargin,
                             (extent_x + extent_y) * 0.5f};
    for (const resources::Mesh* source : found) {
        std::unique_ptr<resources::Mesh> mesh = source->create_copy();
        mesh->scale_axes(stretch, false, 1.0f);
        mesh->translate({kOuterMargin, kOuterMargin, 0.0f});
        fit_outer_mesh(*mesh);
        mesh->compute_bounds();
        const uint32_t flags = mesh_shader_flags(*mesh);
        mesh->render_order_base = (flags & resources::kShaderWater) ? kOuterWaterBlockRenderOrder : kOuterRenderOrder;
        mesh->sort_key_valid = false;
        const int32_t column = block_of(mesh->bounds.center.x, extent_x);
        const int32_t row = block_of(mesh->bounds.center.y, extent_y);
        Entity& entity = *m_outer_entities[static_cast<size_t>(column)][static_cast<size_t>(row)];
        if (flags & kShaderPrelit)
            m_scene->scene().prelight_mesh(*mesh, entity.frame);
        entity.add_mesh(std::move(mesh));
    }
}

void TerrainGenerator::fit_outer_mesh(resources::Mesh& mesh)
{
    mesh.unshare_geometry();
    if (mesh_shader_flags(mesh) & resources::kShaderWater) {
        for (resources::MeshPosition& p : mesh.positions)
            p.rest.z = p.current.z = kOuterWaterLevel;
        for (resources::MeshVertex& v : mesh.vertices) {
            const core::Vec3& p = mesh.positions[v.position_index].rest;
            v.uv[0] = p.x * kOuterWaterUvScale;
            v.uv[1] = p.y * kOuterWaterUvScale;
        }
        mesh.render_order_base = kOuterWaterRenderOrder;
        mesh.sort_key_valid = false;
        mesh.mark_vertices_dirty();
        return;
    }
    const float blend_distance = config::settings::terrain_generator.fOuterTerrainMaxBlendDistance;
    const float height_offset = config::settings::terrain_generator.fOuterTerrainHeightOffset;
    for (resources::MeshPosition& p : mesh.positions) {
        const core::Vec3 q = terrain_point_near(p.rest.x, p.rest.y);
        const float distance = std::hypot(p.rest.x - q.x, p.rest.y - q.y);
        const float f = std::min(1.0f, distance / blend_distance);
        p.rest.z = (1.0f - f) * (q.z - height_offset) + p.rest.z * f;
        p.current.z = p.rest.z;
    }
    mesh.mark_vertices_dirty();
}

core::Vec3 TerrainGenerator::terrain_point_near(float x, float y) const
{
    if (cells_x <= 0 || cells_y <= 0)
        return {x, y, 0.0f};
    const int32_t cx = std::clamp(core::truncate_float_to_int32(x / cell_size), 0, cells_x - 1);
    const int32_t cy = std::clamp(core::truncate_float_to_int32(y / cell_size), 0, cells_y - 1);
    auto position = [this](int32_t vx, int32_t vy) {
        const TerrainVertex& v = vertex(vx, vy);
        return core::Vec3{v.x, v.y, v.z};
    };
    const float low_y = vertex(cx, cy).y;
    const float high_y = vertex(cx, cy + 1).y;
    const core::Vec3 left = point_between(position(cx, cy), position(cx, cy + 1), low_y, high_y, y);
    const core::Vec3 right = point_between(position(cx + 1, cy), position(cx + 1, cy + 1), low_y, high_y, y);
    return point_between(left, right, left.x, right.x, x);
}

}  // namespace zyn::scene

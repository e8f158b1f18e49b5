// Flora light baked into vertex colours ([Flora] iFloraShadows): 0 lights
// each instance at build time, testing one ray towards the sun; 1 lights
// every vertex from the processor copy of the sun's shadow map once it has
// been rendered; 2 bakes nothing. Only batches whose material takes baked
// light (material flag 0x40) are touched.

#include <algorithm>

#include "config/campaign_settings.h"
#include "core/math/numeric_helpers.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/shadow_maps.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_grid.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/records/flora_kind.h"

namespace zyn::scene {

namespace {

constexpr uint32_t kMaterialTakesBakedLight = 0x40;
constexpr int32_t kRayCastLight = 0;
constexpr int32_t kShadowMapLight = 1;
constexpr int32_t kNoBakedLight = 2;
constexpr float kLowestTestHeight = 0.3f;
constexpr float kTallestTestHeight = 1.5f;  // taller plants are not tested
// Starts the ray slightly off the tested point, on the side facing the sun.
constexpr float kRayStartOffset = 0.05f;
constexpr float kRayLength = 1000.0f;
constexpr float kRayReach = 50.0f;
constexpr float kShadowedLight = 0.1f;

// Whether the instance's ground triangle has a collision face in the height grid.
bool on_collision_face(const TerrainGrid* grid, const FloraInstance& instance)
{
    // Tested before grid->at, which is given only cells inside the grid; a missing grid counts as
    // no face.
    if (!grid || instance.cell_x < 0 || instance.cell_x >= grid->cells_x() || instance.cell_y < 0 ||
        instance.cell_y >= grid->cells_y())
        return false;
    const TerrainGridCell& cell = grid->at(instance.cell_x, instance.cell_y);
    // The grid holds two face numbers per cell, one per triangle, and a negative number means that
    // triangle has none.
    return (instance.triangle == 0 ? cell.face0 : cell.face1) >= 0;
}

// Takes one byte out of the packed colour, multiplies it by the light and returns it unshifted.
// 128 at light 0.5 gives 64.25 and so 64; light above 1 brightens, up to 255.
uint32_t lit_channel(uint32_t colour, int32_t shift, float light)
{
    const float c = static_cast<float>((colour >> shift) & 0xFFu);
    return static_cast<uint32_t>(std::clamp(core::truncate_float_to_int32(c / 255.0f * light * 256.0f), 0, 255));
}

}  // namespace

void TerrainGenerator::bake_flora_lighting(FloraList& list)
{
    for (int32_t i = 0; i < static_cast<int32_t>(list.instances.size()); ++i)
        bake_instance_lighting(list, i);
}

// Finds one light value for the instance, then multiplies it into the vertices of its recorded
// ranges. The result replaces the colour it was computed from, so a second bake over the same
// vertices darkens or brightens them again.
void TerrainGenerator::bake_instance_lighting(FloraList& list, int32_t index)
{
    const int32_t mode = config::settings::flora.iFloraShadows;
    if (mode == kNoBakedLight || index < 0 || index >= static_cast<int32_t>(list.instances.size()) || !m_scene)
        return;
    FloraInstance& instance = list.instances[static_cast<size_t>(index)];
    const script::FloraVariation* variation = flora_instance_variation(instance);
    if (!variation)
        return;
    Scene& scene = m_scene->scene();
    const uint64_t flags = script::flora_kinds()[static_cast<size_t>(instance.kind)].flags;

    // The light is worked out at the first batch that takes baked light and reused for the others,
    // so an instance without such a batch costs no ray.
    bool light_known = false;
    float light = 1.0f;
    for (int32_t b = 0; b < std::min(instance.batch_count, static_cast<int32_t>(instance.batches.size())); ++b) {
        const FloraBatchRange& range = instance.batches[static_cast<size_t>(b)];
        resources::Mesh* mesh = range.mesh;
        if (!mesh || !mesh->material || !(mesh->material->flags & kMaterialTakesBakedLight))
            continue;
        if (!light_known) {
            light_known = true;
            // Grass on such a face is lit by the angle between its up axis and the sun: up (0, 0,
            // 1) with light_direction (0.6, 0, -0.8) gives 0.8. A plant facing away gets 0, not a
            // negative value.
            if ((flags & kFloraGrass) && on_collision_face(scene.terrain_grid.get(), instance))
                light = std::max(0.0f, -instance.frame.u.to_vec3().dot(light_direction));
            // A box with its minimum beyond its maximum has no extent to take a test height from.
            if (mode == kRayCastLight && variation->box_min.x <= variation->box_max.x) {
                const core::Vec3 centre = (variation->box_min + variation->box_max) * 0.5f;
                // A centre at 0.1 is raised to 0.3, away from the ground; one at 1.6 is over the
                // limit and casts no ray.
                const float height = std::max(centre.z, kLowestTestHeight);
                if (height < kTallestTestHeight) {
                    const core::Vec3 point = instance.frame.transform_point({centre.x, centre.y, height});
                    resources::Body* hit = nullptr;
                    if (!scene.cast_ray(point - light_direction * kRayStartOffset, point - light_direction * kRayLength,
                                        hit, kRayReach))
                        light *= kShadowedLight;
                }
            }
        }
        // Positions in a chunk batch are relative to the chunk entity, while the shadow map is
        // sampled at scene positions.
        const core::Position placed = flora_mesh_frame(mesh);
        std::vector<resources::MeshVertex>& vertices = mesh->vertices;
        const std::vector<resources::MeshPosition>& positions = mesh->get_positions();
        // Range ends are cut to the vertices the mesh really has, so an outdated range cannot
        // index past them.
        const int32_t end = std::min(range.end_vertex, static_cast<int32_t>(vertices.size()));
        for (int32_t v = std::max(range.first_vertex, 0); v < end; ++v) {
            resources::MeshVertex& vertex = vertices[static_cast<size_t>(v)];
            float vertex_light = light;
            // When the sampler gives no answer for a point, the vertex keeps the instance's light.
            if (mode == kShadowMapLight && vertex.position_index < positions.size()) {
                float lit = 1.0f;
                if (resources::sample_sun_shadow(placed.transform_point(positions[vertex.position_index].rest), lit))
                    vertex_light *= lit;
            }
            const uint32_t c = vertex.color;
            // Ambient light is added apart from the sun, so a fully shadowed vertex does not go
            // black. With ambient 0.2, sun 0.8 and light 1 the factor is 1.1 and a channel of 128
            // becomes 141; with light 0 the factor is 0.3 and it becomes 38.
            vertex.color = 0xFF000000u | lit_channel(c, 16, ambient_color.r * 1.5f + sun_color.r * vertex_light) << 16 |
                           lit_channel(c, 8, ambient_color.g * 1.5f + sun_color.g * vertex_light) << 8 |
                           lit_channel(c, 0, ambient_color.b * 1.5f + sun_color.b * vertex_light);
        }
        mesh->mark_vertices_dirty();
    }
}

// The shadow map is made again in every mode, and before the baking, which samples it. Grass is
// not baked here: build_grass_cell does that when it fills a cell.
void TerrainGenerator::refresh_flora_lighting()
{
    // The render thread must not draw while the shadow map is made again.
    resources::shadow_mapper().recreate_locked();
    if (config::settings::flora.iFloraShadows != kShadowMapLight)
        return;
    bake_flora_lighting(bush_flora);
    bake_flora_lighting(tree_flora);
}

}  // namespace zyn::scene

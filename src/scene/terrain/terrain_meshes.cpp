// The terrain's render meshes: one blended mesh per ground layer and render
// chunk, and the water surface where the ground lies under the river's level.

#include <algorithm>

#include "config/campaign_settings.h"
#include "core/math/numeric_helpers.h"
#include "resources/bodies/manifold.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_code.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"

namespace zyn::scene {

namespace {

// Serves both as the test for a wet corner and as the height of the whole water sheet, so the two
// stay in step. make_heightmap leaves its lowest vertex at 0, so a corner gets this low only if a
// later step lowers it.
constexpr float kWaterLevel = -0.3f;
constexpr float kWaterUvScale = 0.125f;
constexpr uint32_t kWaterAlpha = 243;
constexpr uint32_t kShallowWaterAlpha = 128;
// For a unit normal this means a slope of less than about 49 degrees.
constexpr float kFlatShoreNormalZ = 0.65f;
// Serves as the limit both for a layer's own weight and for what the layers above leave uncovered.
constexpr float kLayerShowsWeight = 0.01f;
constexpr uint32_t kShaderSecondAlphaFirst = 0x40000;  // the first colour carries the second alpha
constexpr uint32_t kShaderOwnRenderOrder = 0x100;
constexpr uint32_t kTerrainVisibilityMask = 0x1FFFF;
constexpr int32_t kLayerRenderOrderBase = 11;

// Scaling by 256 and cutting off gives every byte back unchanged at factor 1: 128 / 255 * 256 is
// 128.5 and becomes 128, while 255 gives 256 and needs the clamp.
uint32_t channel_byte(float c)
{
    return static_cast<uint32_t>(std::clamp(core::truncate_float_to_int32(c * 256.0f), 0, 255));
}

uint32_t pack_argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A mesh without a material or shader counts as having no flags, so callers can test bits without
// checking for null first.
uint32_t shader_flags(const resources::Mesh& mesh)
{
    return mesh.material && mesh.material->shader ? mesh.material->shader->flags : 0u;
}

bool is_region(int32_t region, TerrainRegion a, TerrainRegion b)
{
    return region == static_cast<int32_t>(a) || region == static_cast<int32_t>(b);
}

}  // namespace

core::Color TerrainGenerator::ground_tint(const core::Vec3& point)
{
    const int32_t region = code.region_type();
    if (is_region(region, TerrainRegion::kSnow, TerrainRegion::kSnowForest))
        return {1.0f, 1.0f, 1.0f, 1.0f};
    const core::Vec3 p{point.x + tint_noise_offset.x, point.y + tint_noise_offset.y, point.z + tint_noise_offset.z};
    const core::Vec3 n = octave_noise(p, 15.0f, 4);
    float r = std::min(1.0f, n.x * 1.2f + 0.97f);
    float g = std::min(1.0f, n.y + 0.975f);
    float b = std::min(1.0f, n.z + 0.97f);
    // The order matters: green is first held to at least red - 0.022, then red to at least green -
    // 0.2, and blue is cut last, against the final values of both, so it never exceeds either.
    g = std::max(g, r - 0.022f);
    r = std::max(r, g - 0.2f);
    b = std::min(b, r);
    b = std::min(b, g);
    // Desert ground also caps green just above red. As blue is already no higher than red, this
    // can't push green below blue.
    if (is_region(region, TerrainRegion::kDesert, TerrainRegion::kDesertForest))
        g = std::min(g, r + 0.02f);
    return {r * r, g * g, b * b, 1.0f};
}

namespace {

// The entity lets go of the mesh and deletes it.
void remove_entity_mesh(Entity& entity, const resources::Mesh* mesh)
{
    auto& meshes = entity.meshes;
    const auto it = std::find_if(meshes.begin(), meshes.end(),
                                 [mesh](const std::unique_ptr<resources::Mesh>& held) { return held.get() == mesh; });
    if (it == meshes.end())
        return;
    meshes.erase(it);
    entity.update_bounds();
}

}  // namespace

// Returns null both for indices out of range and for a chunk where the layer has no mesh. The
// pointer is borrowed: the chunk's entity owns the mesh, and a later build may delete it.
resources::Mesh* TerrainGenerator::layer_mesh(int32_t layer, int32_t chunk_column, int32_t chunk_row) const
{
    if (layer < 0 || layer >= kGroundLayerCount || chunk_column < 0 || chunk_column >= kMaxTerrainChunks ||
        chunk_row < 0 || chunk_row >= kMaxTerrainChunks)
        return nullptr;
    return m_layer_meshes[static_cast<size_t>(layer)][static_cast<size_t>(chunk_column)]
                         [static_cast<size_t>(chunk_row)];
}

void TerrainGenerator::build_terrain_meshes()
{
    // One water entity per generation, refilled by every build.
    if (!water_entity && m_scene)
        water_entity = m_scene->scene().add_entity();
    // 0.33 makes this roughly the mean of the three channels: white light gives 0.99.
    const float light_sum = (light_color.r + light_color.g + light_color.b) * 0.33f;
    if (collision_manifold) {
        for (int32_t y = 0; y <= cells_y; ++y) {
            // Each collision vertex gets the diffuse light of its terrain vertex: a normal
            // pointing straight against light_direction gets the full light_sum, one turned away
            // gets 0. The range check skips terrain vertices with no counterpart in the manifold.
            for (int32_t x = 0; x <= cells_x; ++x) {
                const TerrainVertex& v = vertex(x, y);
                if (v.collision_vertex >= 0 &&
                    v.collision_vertex < static_cast<int32_t>(collision_manifold->vertices.size()))
                    collision_manifold->vertices[static_cast<size_t>(v.collision_vertex)].light =
                        std::max(0.0f, -v.normal.dot(light_direction)) * light_sum;
            }
        }
    }
    // When layer 1 names a detail material, layers 1 and 2 share one mesh per chunk, so layer 2
    // gets no pass of its own.
    const bool combined_detail = layers[1].ground_spec >= 0 && !layers[1].detail_material_name.empty();
    for (int32_t layer = 0; layer < kGroundLayerCount; ++layer) {
        if (layers[static_cast<size_t>(layer)].ground_spec < 0)
            continue;
        if (combined_detail && layer == 2)
            continue;
        for (int32_t row = 0; row < chunks_y; ++row) {
            for (int32_t column = 0; column < chunks_x; ++column) {
                if (combined_detail && layer == 1)
                    build_layer_chunk_mesh(1, 2, column, row);
                else
                    build_layer_chunk_mesh(layer, -1, column, row);
            }
        }
    }
    // Has to wait for all layer 0 chunks, since each of them widens the bounds.
    if (m_scene)
        m_scene->shadow_bounds_finish();
    build_water_mesh();
}

// The mesh lies in its chunk entity's frame (vertices relative to the
// entity's origin); layer 0 spans the ground, so its corners bound the
// sun's shadow casters.
void TerrainGenerator::build_layer_chunk_mesh(int32_t layer, int32_t second_layer, int32_t chunk_column,
                                              int32_t chunk_row)
{
    // A reference into the table, so the assignments further down update the stored pointer. An
    // existing mesh is emptied and refilled in place, which keeps its entity's ownership and
    // outside pointers valid.
    resources::Mesh*& slot =
        m_layer_meshes[static_cast<size_t>(layer)][static_cast<size_t>(chunk_column)][static_cast<size_t>(chunk_row)];
    Entity* entity = m_chunk_entities[static_cast<size_t>(chunk_column)][static_cast<size_t>(chunk_row)];
    std::unique_ptr<resources::Mesh> made;
    if (!slot)
        made = std::make_unique<resources::Mesh>();
    resources::Mesh& mesh = slot ? *slot : *made;
    mesh.clear_geometry();
    core::Position frame;
    frame.set_identity();
    if (entity)
        frame = entity->frame;
    const core::Vec3 origin = frame.origin.to_vec3();
    const GroundLayer& ground = layers[static_cast<size_t>(layer)];
    mesh.material_name = second_layer >= 0 ? ground.detail_material_name : ground.material_name;
    mesh.set_material(resources::resource_manager().get_material(mesh.material_name));
    // mesh_vertex caches an index into the mesh under construction. Values left by another chunk,
    // layer or the water would point into the wrong mesh, so every build starts by clearing them
    // all.
    for (TerrainVertex& v : m_vertices)
        v.mesh_vertex = -1;

    const auto l = static_cast<size_t>(layer);
    // A corner shows a layer when it has weight there and the layers above
    // leave some of it uncovered.
    auto shows = [this](const TerrainVertex& v, int32_t m) {
        if (v.layer_weight[static_cast<size_t>(m)] < kLayerShowsWeight)
            return false;
        float uncovered = 1.0f;
        // Each layer above lets 1 - weight through, and the shares multiply: weights of 0.9 and
        // 0.95 leave 0.1 * 0.05 = 0.005, below the limit, so the corner counts as hidden.
        for (int32_t above = m + 1; above < kGroundLayerCount; ++above) {
            uncovered *= 1.0f - v.layer_weight[static_cast<size_t>(above)];
            if (uncovered < kLayerShowsWeight)
                return false;
        }
        return true;
    };
    // Read after set_material, because the flags come from the material just assigned.
    const bool second_alpha_first = (shader_flags(mesh) & kShaderSecondAlphaFirst) != 0;
    const ChunkSpan columns = chunk_columns(chunk_column);
    const ChunkSpan rows = chunk_rows(chunk_row);
    for (int32_t x = columns.first; x < columns.first + columns.count; ++x) {
        for (int32_t y = rows.first; y < rows.first + rows.count; ++y) {
            const TerrainCell& c = cell(x, y);
            for (int32_t t = 0; t < 2; ++t) {
                // The cell's split picks the diagonal, and with it the corners of its two
                // triangles.
                const auto& corners = kTriangleCorners[c.split][t];
                bool any = false;
                for (const GridOffset& o : corners) {
                    const TerrainVertex& v = vertex(x + o.x, y + o.y);
                    // One showing corner is enough to keep the whole triangle, which lets the
                    // layer fade out through the alpha of the other corners.
                    any = any || shows(v, layer) || (second_layer >= 0 && shows(v, second_layer));
                    // Done before the skip below, so ground fully hidden by upper layers still
                    // counts towards the bounds.
                    if (layer == 0 && m_scene)
                        m_scene->widen_shadow_bounds({v.x, v.y, v.z});
                }
                if (!any)
                    continue;
                int32_t ids[3];
                for (int32_t i = 0; i < 3; ++i) {
                    TerrainVertex& v = vertex(x + corners[i].x, y + corners[i].y);
                    // Triangles of this mesh that meet at a corner share one mesh vertex: the
                    // first to reach it creates it, later ones reuse the index.
                    if (v.mesh_vertex < 0) {
                        float w = v.layer_weight[l];
                        uint32_t alpha2 = 0;
                        if (second_layer >= 0) {
                            const float w2 = v.layer_weight[static_cast<size_t>(second_layer)];
                            // Joint coverage of both layers, with the second on top: w2 = 0.4 over
                            // w = 0.25 gives 0.4 + 0.6 * 0.25 = 0.55, so alpha is 140 at full
                            // border and alpha2 is 102.
                            w = w2 + (1.0f - w2) * w;
                            alpha2 = static_cast<uint32_t>(std::clamp(core::round_to_int(w2 * 255.0f), 0, 255));
                        }
                        // make_heightmap sets border to 0 on the outermost vertices, which takes
                        // the alpha there to 0 whatever the weight.
                        const auto alpha = static_cast<uint32_t>(
                            std::clamp(core::round_to_int(w * v.border * 255.0f), 0, 255));
                        uint32_t rgb = 0xFFFFFFu;
                        uint32_t tint_alpha = 255;
                        // Layer 0 keeps plain white; the layers above multiply the vertex's own
                        // tint by the noise tint at its position.
                        if (layer != 0) {
                            const core::Color tint = ground_tint({v.x, v.y, v.z});
                            const auto channel = [](uint32_t packed, int shift, float factor) {
                                return channel_byte(static_cast<float>((packed >> shift) & 0xFFu) / 255.0f * factor);
                            };
                            rgb = channel(v.tint, 16, tint.r) << 16 | channel(v.tint, 8, tint.g) << 8 |
                                  channel(v.tint, 0, tint.b);
                            tint_alpha = v.tint >> 24;
                        }
                        (void)tint_alpha;  // the alpha carries the layer weight instead
                        const uint32_t first = pack_argb(second_alpha_first ? alpha2 : alpha, 0, 0, 0) | rgb;
                        const uint32_t second = pack_argb(alpha, 0, 0, 0) | rgb;
                        // Taken from the terrain position, not the chunk-relative one, so the
                        // texture runs on across chunk borders. At uv_scale 1 it advances by one
                        // repeat every 40 units.
                        const float uv[2] = {v.x / 40.0f * ground.uv_scale, v.y / 40.0f * ground.uv_scale};
                        const int32_t p = mesh.add_position(core::Vec3{v.x, v.y, v.z} - origin);
                        v.mesh_vertex = mesh.add_vertex(p, uv, first, v.normal, second_layer >= 0 ? second : 0u);
                    }
                    ids[i] = v.mesh_vertex;
                }
                mesh.add_face(ids[0], ids[1], ids[2]);
            }
        }
    }
    // A newly made mesh is simply dropped on return. An existing one is deleted through its
    // entity, and the slot must then be cleared so layer_mesh does not hand out a dead pointer.
    if (mesh.faces.empty()) {
        // A mesh left without faces leaves its chunk.
        if (slot && entity)
            remove_entity_mesh(*entity, slot);
        slot = nullptr;
        return;
    }
    mesh.compute_tangents();
    mesh.compute_bounds();
    // The vertices are relative to the chunk's origin, so the lighting needs the frame to place
    // them.
    if (m_scene)
        m_scene->scene().prelight_mesh(mesh, frame);
    mesh.set_visibility_mask(kTerrainVisibilityMask);
    // Unless the shader sets its own order, the value rises with the layer: 11 for layer 0, 13 for
    // layer 2. The cached sort key depends on it and is marked stale.
    if (!(shader_flags(mesh) & kShaderOwnRenderOrder)) {
        mesh.render_order_base = layer + kLayerRenderOrderBase;
        mesh.sort_key_valid = false;
    }
    // made is set only when the slot was empty. The raw pointer is stored before the move hands
    // ownership to the entity; without an entity the mesh dies on return, so the slot goes back to
    // null.
    if (made) {
        slot = made.get();
        if (entity)
            entity->add_mesh(std::move(made));
        else
            slot = nullptr;  // no scene to hold it
    } else if (entity) {
        // The entity already holds a refilled mesh, so adding it again would be wrong; its bounds
        // just have to follow the new geometry.
        entity->update_bounds();
    }
}

// Water lies at a fixed level over every triangle with a corner below it;
// shallow water over flat ground is half transparent, so the bed shows.
void TerrainGenerator::build_water_mesh()
{
    // Unlike the layer meshes, the water is made anew each time. The pointer is cleared at once,
    // so the early returns below leave null instead of a deleted mesh.
    if (water_entity && water_mesh)
        remove_entity_mesh(*water_entity, water_mesh);
    water_mesh = nullptr;
    auto mesh = std::make_unique<resources::Mesh>();
    // The water colour is baked from the ambient and sun light: ambient 0.4 and sun 0.6 give 0.82
    // * 256 = 209.9, so 209. Bright light is capped at 255.
    const uint32_t r = std::min(255,
                                core::truncate_float_to_int32((ambient_color.r * 1.3f + sun_color.r * 0.5f) * 256.0f));
    const uint32_t g = std::min(255,
                                core::truncate_float_to_int32((ambient_color.g * 1.3f + sun_color.g * 0.5f) * 256.0f));
    const uint32_t b = std::min(255,
                                core::truncate_float_to_int32((ambient_color.b * 1.3f + sun_color.b * 0.5f) * 256.0f));
    const uint32_t rgb = r << 16 | g << 8 | b;
    // Drops the indices left by the last layer mesh, which mean nothing in this one.
    for (TerrainVertex& v : m_vertices)
        v.mesh_vertex = -1;
    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            const TerrainCell& c = cell(x, y);
            const bool outer_ring = x == 0 || y == 0 || x == cells_x - 1 || y == cells_y - 1;
            // Both triangles of the cell must be flat; one steep half gives the whole cell the
            // deep-water alpha.
            const bool flat = c.normal[0].z > kFlatShoreNormalZ && c.normal[1].z > kFlatShoreNormalZ;
            for (int32_t t = 0; t < 2; ++t) {
                const auto& corners = kTriangleCorners[c.split][t];
                TerrainVertex* v[3];
                bool wet = false;
                for (int32_t i = 0; i < 3; ++i) {
                    v[i] = &vertex(x + corners[i].x, y + corners[i].y);
                    wet = wet || v[i]->z <= kWaterLevel;
                }
                if (!wet)
                    continue;
                uint32_t alpha = kWaterAlpha;
                if (outer_ring) {
                    // Almost invisible in the outermost cells, whatever their depth.
                    alpha = 1;
                } else if (flat) {
                    // Corners above the water count as negative depth, so a triangle on the
                    // shoreline comes out shallower.
                    const float depth_sum = -(v[0]->z - kWaterLevel) - (v[1]->z - kWaterLevel) -
                                            (v[2]->z - kWaterLevel);
                    // Alpha grows with the mean depth: three corners 0.3 deep give 0.9 * 168.3 =
                    // 151, while 0.2 deep gives 100 and is raised to 128. It reaches the cap of
                    // 243 at a mean depth of about 0.48.
                    const int32_t a = core::truncate_float_to_int32(depth_sum * 0.33f * 510.0f);
                    alpha = a <= 127 ? kShallowWaterAlpha : static_cast<uint32_t>(std::min<int32_t>(a, kWaterAlpha));
                }
                int32_t ids[3];
                for (int32_t i = 0; i < 3; ++i) {
                    // A shared corner keeps the alpha of the first wet triangle that reaches it,
                    // in row order.
                    if (v[i]->mesh_vertex < 0) {
                        const float uv[2] = {v[i]->river_u * kWaterUvScale, v[i]->river_v * kWaterUvScale};
                        const int32_t p = mesh->add_position({v[i]->x, v[i]->y, kWaterLevel});
                        v[i]->mesh_vertex = mesh->add_vertex(p, uv, alpha << 24 | rgb, core::Vec3{0.0f, 0.0f, 1.0f});
                    }
                    ids[i] = v[i]->mesh_vertex;
                }
                mesh->add_face(ids[0], ids[1], ids[2]);
            }
        }
    }
    // Dry terrain ends here, with the mesh discarded and water_mesh still null.
    if (mesh->faces.empty())
        return;
    mesh->material_name = "river";
    mesh->set_material(resources::resource_manager().get_material(mesh->material_name));
    mesh->compute_tangents();
    mesh->compute_bounds();
    if (!water_entity)
        return;  // no scene to hold it
    // Kept as a borrowed pointer for the next rebuild; the entity owns the mesh from the following
    // line on.
    water_mesh = mesh.get();
    water_entity->add_mesh(std::move(mesh));
}

// Rebuilds what depends on the finished terrain, starting by clearing the old flora render data.
// The flora meshes come before the lighting bake that works on them, and the terrain body comes
// last, after build_terrain_meshes has written light into the collision manifold.
void TerrainGenerator::build_flora_and_meshes(bool with_physics)
{
    remove_flora_render_data();
    build_flora_bodies(tree_flora, with_physics);
    build_flora_bodies(bush_flora, with_physics);
    // Stays true once a build has run with physics, even if a later one runs without.
    flora_meshes.bodies_built = flora_meshes.bodies_built || with_physics;
    build_terrain_meshes();
    build_flora_meshes(bush_flora);
    build_flora_meshes(tree_flora);
    build_grass_cells();
    if (config::settings::flora.iFloraShadows == 0) {
        bake_flora_lighting(bush_flora);
        bake_flora_lighting(tree_flora);
    }
    // The code stores at most 1023 per side: an extent of 1200 is recorded as 1023, while the
    // meshes keep the full size.
    code.set_size_x(std::min(extent_x, 1023.0f));
    code.set_size_y(std::min(extent_y, 1023.0f));
    if (with_physics)
        create_terrain_body();
}

}  // namespace zyn::scene

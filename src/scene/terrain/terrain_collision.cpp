// The terrain's render chunks, its height grid and static collision, and the
// rigid body the physics world collides with.

#include <algorithm>
#include <memory>

#include "config/application_settings.h"
#include "core/math/position.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/scene_static_collision.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_grid.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/records/ground_spec.h"
#include "sound/sound_system.h"

namespace zyn::scene {

namespace {

// Neighbouring triangle normals closer than this make one collision face of the cell.
constexpr float kFlatCellDot = 0.999f;
constexpr uint32_t kMarkedGroundFaceFlag = 0x4000;
// The marked ground must weigh more than this, summed over a face's corners.
constexpr float kMarkedGroundShare = 1.5f;
constexpr uint32_t kTerrainBodyLayer = 5;
constexpr float kChunkRaise = 2.0f;
// The ground muffles sound less than walls do.
constexpr float kTerrainOcclusionFactor = 0.2f;

// Quad corners in the order (0,0), (1,0), (1,1), (0,1).
constexpr GridOffset kQuadCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Chunks along an axis: one per 40 cells, a remainder above 20 its own chunk.
int32_t chunk_count(int32_t cells, int32_t chunk_size)
{
    const int32_t count = cells / chunk_size + (cells % chunk_size > chunk_size / 2 ? 1 : 0);
    return std::clamp(count, 1, kMaxTerrainChunks);
}

// The last chunk of an axis reaches to the end of the grid, so the whole
// terrain is covered even where the count was clamped.
ChunkSpan chunk_span(int32_t index, int32_t chunks, int32_t cells, int32_t chunk_size)
{
    const int32_t first = index * chunk_size;
    if (index < chunks - 1)
        return {first, chunk_size};
    return {first, cells - first};
}

}  // namespace

// A chunk's entity sits over the middle of its cells, 2 m up; its meshes
// are laid out around that point. The last chunk's width is the remainder
// (with 40 more when that is at most 20), whatever the clamp left it.
void TerrainGenerator::make_chunks()
{
    chunks_x = chunk_count(cells_x, chunk_size);
    chunks_y = chunk_count(cells_y, chunk_size);
    if (!m_scene)
        return;
    auto chunk_width = [this](int32_t index, int32_t chunks, int32_t cells) {
        if (index < chunks - 1)
            return chunk_size;
        const int32_t remainder = cells % chunk_size;
        return remainder <= chunk_size / 2 ? remainder + chunk_size : remainder;
    };
    for (int32_t row = 0; row < chunks_y; ++row) {
        for (int32_t column = 0; column < chunks_x; ++column) {
            Entity* entity = m_scene->scene().add_entity();
            entity->bounds.reset();
            const int32_t x = std::min(cells_x, column * chunk_size + chunk_width(column, chunks_x, cells_x) / 2);
            const int32_t y = std::min(cells_y, row * chunk_size + chunk_width(row, chunks_y, cells_y) / 2);
            const TerrainVertex& middle = vertex(x, y);
            core::Position frame;
            frame.set_identity();
            frame.origin = {middle.x, middle.y, middle.z + kChunkRaise, 1.0f};
            entity->frame = frame;
            m_chunk_entities[static_cast<size_t>(column)][static_cast<size_t>(row)] = entity;
        }
    }
}

Entity* TerrainGenerator::chunk_entity(int32_t chunk_column, int32_t chunk_row) const
{
    if (chunk_column < 0 || chunk_column >= kMaxTerrainChunks || chunk_row < 0 || chunk_row >= kMaxTerrainChunks)
        return nullptr;
    return m_chunk_entities[static_cast<size_t>(chunk_column)][static_cast<size_t>(chunk_row)];
}

ChunkSpan TerrainGenerator::chunk_columns(int32_t chunk_column) const
{
    return chunk_span(chunk_column, chunks_x, cells_x, chunk_size);
}

ChunkSpan TerrainGenerator::chunk_rows(int32_t chunk_row) const
{
    return chunk_span(chunk_row, chunks_y, cells_y, chunk_size);
}

// A cell whose two triangles are nearly coplanar is one collision face, else
// two; faces are numbered in cell order (rows outer, columns inner), and the
// height grid records them so that ground queries and collision agree.
void TerrainGenerator::build_grid_and_collision()
{
    collision_points.clear();
    collision_indices.clear();
    auto manifold = std::make_unique<resources::Manifold>();
    auto grid = std::make_unique<TerrainGrid>();
    grid->origin_x = 0.0f;
    grid->origin_y = 0.0f;
    grid->cell_size = cell_size;
    grid->init(cells_x, cells_y);
    // Every vertex becomes a collision vertex and every cell six indices;
    // the faces are counted first, so that no list is copied as it grows.
    const size_t vertex_count = m_vertices.size();
    const auto one_face = [](const TerrainCell& c) { return c.normal[0].dot(c.normal[1]) > kFlatCellDot; };
    size_t face_count = 0;
    for (const TerrainCell& c : m_cells)
        face_count += one_face(c) ? 1 : 2;
    manifold->vertices.reserve(vertex_count);
    manifold->faces.reserve(face_count);
    collision_points.reserve(vertex_count);
    collision_indices.reserve(m_cells.size() * 6);
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            grid->at(x, y).height = vertex(x, y).z;
            vertex(x, y).collision_vertex = -1;
        }
    }

    // The share of marked ground at a vertex: from the top layer down, each
    // present layer covers what the layers above left uncovered.
    auto marked_share = [this](const TerrainVertex& v) {
        float share = 0.0f;
        float remaining = 1.0f;
        for (int32_t m = kGroundLayerCount - 1; m >= 0; --m) {
            const GroundLayer& layer = layers[static_cast<size_t>(m)];
            if (layer.ground_spec < 0)
                continue;
            const float w = v.layer_weight[static_cast<size_t>(m)];
            if (layer.spec_flags & script::kGroundSpecMarksCollision)
                share += w * remaining;
            remaining *= 1.0f - w;
        }
        return share;
    };
    auto add_face = [&](int32_t x, int32_t y, const GridOffset* corners, int32_t count, int16_t kind) {
        resources::ManifoldFace face;
        face.count = count;
        float marked = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            TerrainVertex& v = vertex(x + corners[i].x, y + corners[i].y);
            if (v.collision_vertex < 0) {
                v.collision_vertex = static_cast<int32_t>(manifold->vertices.size());
                resources::ManifoldVertex mv;
                mv.position = {v.x, v.y, v.z};
                mv.normal = v.normal;
                mv.light = 0.0f;
                manifold->vertices.push_back(mv);
                collision_points.push_back({v.x, v.y, v.z});
            }
            face.vertex[static_cast<size_t>(i)] = v.collision_vertex;
            marked += marked_share(v);
        }
        face.kind = kind;
        face.flags = kTerrainFaceFlag | (marked > kMarkedGroundShare ? kMarkedGroundFaceFlag : 0u);
        for (int32_t i = 0; i < 3; ++i)
            collision_indices.push_back(face.vertex[static_cast<size_t>(i)]);
        if (count == 4) {
            collision_indices.push_back(face.vertex[0]);
            collision_indices.push_back(face.vertex[2]);
            collision_indices.push_back(face.vertex[3]);
        }
        manifold->faces.push_back(face);
        return manifold->face_count() - 1;
    };

    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            const TerrainCell& terrain_cell = cell(x, y);
            // The kind of the ground covering most of the cell (the first on ties).
            int32_t top = -1;
            for (int32_t m = 0; m < kGroundLayerCount; ++m) {
                if (layers[static_cast<size_t>(m)].ground_spec < 0)
                    continue;
                if (top < 0 ||
                    terrain_cell.coverage[static_cast<size_t>(m)] > terrain_cell.coverage[static_cast<size_t>(top)])
                    top = m;
            }
            const int32_t top_ground = top >= 0 ? layers[static_cast<size_t>(top)].ground_spec : -1;
            const auto kind = static_cast<int16_t>(top_ground >= 0 && top_ground < script::kGroundSpecCount
                                                       ? script::ground_specs()[static_cast<size_t>(top_ground)].kind
                                                       : 0);

            TerrainGridCell& grid_cell = grid->at(x, y);
            if (one_face(terrain_cell)) {
                const int32_t face = add_face(x, y, kQuadCorners, 4, kind);
                grid_cell.face0 = face;
                grid_cell.face1 = face;
            } else {
                grid_cell.flags = kGridCellTwoFaces | (terrain_cell.split == 1 ? kGridCellDiagonal00 : 0u);
                const auto& corners = kTriangleCorners[terrain_cell.split];
                grid_cell.face0 = add_face(x, y, corners[0], 3, kind);
                grid_cell.face1 = add_face(x, y, corners[1], 3, kind);
            }
        }
    }
    grid->note_heights();
    manifold->build_adjacency();
    manifold->compute_bounds();
    collision_manifold = nullptr;
    if (m_scene) {
        collision_manifold = manifold.get();
        m_scene->replace_static_collision(std::move(manifold));
        m_scene->replace_height_grid(std::move(grid));
        m_scene->scene().prelight_collision_vertices();
    }
}

// A body of a world that has gone since is forgotten, not removed.
void TerrainGenerator::remove_terrain_body()
{
    PhysicsBridge& bridge = physics_bridge();
    if (terrain_body && bridge.world() == m_terrain_body_world)
        bridge.remove_rigid_body(terrain_body);
    terrain_body = nullptr;
    m_terrain_body_world = nullptr;
}

bool TerrainGenerator::has_terrain_body_in_world() const
{
    const PhysicsBridge& bridge = physics_bridge();
    return terrain_body && bridge.has_world() && bridge.world() == m_terrain_body_world;
}

void TerrainGenerator::create_terrain_body()
{
    PhysicsBridge& bridge = physics_bridge();
    if (!bridge.has_world() || !bridge.kit() || !collision_manifold || collision_indices.empty())
        return;
    remove_terrain_body();
    platform::PhysicsShapeRef shape = make_mesh_shape(*bridge.kit(), collision_points, collision_indices);
    if (!shape)
        return;
    platform::PhysicsBodyInfo info;
    info.shape = std::move(shape);
    info.motion = platform::PhysicsMotion::fixed;
    info.collision_layer = kTerrainBodyLayer;
    terrain_body = bridge.world()->add_body(info);
    m_terrain_body_world = terrain_body ? bridge.world() : nullptr;
    create_terrain_sound_geometry(sound::sound_system());
}

void TerrainGenerator::remove_terrain_sound_geometry()
{
    if (sound_body && m_sound_geometry_owner)
        m_sound_geometry_owner->release_body_sound_geometry(sound_body.get());
    sound_body.reset();
    sound_geometry = platform::GeometryHandle{};
    m_sound_geometry_owner = nullptr;
}

// The sound system builds nothing while sound or occlusion is off; the
// composite is then not kept either.
void TerrainGenerator::create_terrain_sound_geometry(sound::SoundSystem& sound)
{
    remove_terrain_sound_geometry();
    if (!collision_manifold || !sound.is_sound_on() || !config::settings::sound.bOcclusion)
        return;
    auto body = std::make_unique<resources::CompositeBody>();
    const auto vertex_count = static_cast<int32_t>(collision_manifold->vertices.size());
    for (const resources::ManifoldFace& face : collision_manifold->faces) {
        if (!(face.flags & kTerrainFaceFlag))
            continue;
        core::Vec4 points[resources::FaceBody::kMaxPoints];
        int32_t count = 0;
        for (int32_t k = 0; k < face.count && k < resources::FaceBody::kMaxPoints; ++k) {
            const int32_t v = face.vertex[static_cast<size_t>(k)];
            if (v >= 0 && v < vertex_count)
                points[count++] = collision_manifold->vertices[static_cast<size_t>(v)].position.to_vec4();
        }
        auto part = std::make_unique<resources::FaceBody>(points, count);
        part->flags = face.flags;
        body->add_part(std::move(part));
    }
    if (body->parts.empty())
        return;
    core::Position identity;
    identity.set_identity();
    sound_geometry = create_entity_sound_geometry(sound, *body, identity, core::Vec3{1.0f, 1.0f, 1.0f},
                                                  kTerrainOcclusionFactor);
    if (!sound_geometry)
        return;
    sound_body = std::move(body);
    m_sound_geometry_owner = &sound;
}

}  // namespace zyn::scene

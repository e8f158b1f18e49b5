#pragma once
// The terrain generator: turns a terrain code into the ground of a scene, a
// square-cell grid of vertices with heights, normals and fifteen ground-layer
// weights, split into triangles, optionally cut by a river and repainted by
// the site's ground paint, then handed to the scene as its height grid.
// Stored scene objects, AI meshes and multiplayer peers rely on getting the
// same ground from the same code on every machine, so generation is a fixed
// sequence of stages drawing from the C runtime random sequence
// (core/random/crt_random.h) in a fixed order, with the engine's gradient noise.
// One global generator lives for the whole run and keeps its last result.
//
// rnd() below means crt_rand() % 15817 / 15817 as a float.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/color.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "platform/audio/audio_system.h"
#include "platform/physics/physics_kit.h"
#include "scene/flora/flora_list.h"
#include "scene/terrain/terrain_code.h"
#include "scene/terrain/terrain_records.h"

namespace zyn::platform {
class PhysicsBody;
class PhysicsWorld;
}  // namespace zyn::platform
namespace zyn::sound {
class SoundSystem;
}
namespace zyn::resources {
class CompositeBody;
class Manifold;
class Mesh;
class MetaMesh;
}  // namespace zyn::resources

namespace zyn::scene {

struct GroundPaint;
class Entity;
class TerrainSceneTarget;

constexpr int32_t kMaxTerrainChunks = 4;    // per axis
constexpr int32_t kOuterTerrainBlocks = 3;  // per axis: before, over and beyond the terrain
// The flag of every collision face the terrain makes.
inline constexpr uint32_t kTerrainFaceFlag = 0x10;

// The cells of one row or column of render chunks: the first cell and how many.
struct ChunkSpan {
    int32_t first = 0;
    int32_t count = 0;
};
// The stages of generate, in their order.
enum class TerrainStage : int32_t {
    kSetup,        // reset, seeds, sizes, layer choice, the grid at height 0
    kHeightmap,    // border ridges and hills (terrain seed)
    kRiver,        // the river (river seed)
    kSurface,      // smoothing, normals, layer weights, splits, dominant layers, jitter
    kGroundPaint,  // default paint, tint noise offsets (flora seed), the paint layers
    kFinish,       // normals again, coverage, the outer terrain, the flora choice and placement, the scene's light
    kHeightGrid,   // the render chunk entities, the shadow bounds begun, the height grid and the collision manifold
                   // handed to the scene
    kCount,
};
constexpr int32_t kTerrainStageCount = static_cast<int32_t>(TerrainStage::kCount);
const char* terrain_stage_name(TerrainStage stage);

class TerrainGenerator {
public:
    TerrainGenerator();
    ~TerrainGenerator();
    TerrainGenerator(const TerrainGenerator&) = delete;
    TerrainGenerator& operator=(const TerrainGenerator&) = delete;

    // Runs every stage. `paint` may be null; with make_default_paint the
    // paint is first reset to its default, empty layers sized to the terrain.
    void generate(TerrainSceneTarget& scene, GroundPaint* paint, bool make_default_paint);
    // generate, a stage at a time: begin, then each stage in order.
    void begin_generation(TerrainSceneTarget& scene, GroundPaint* paint, bool make_default_paint);
    void run_stage(TerrainStage stage);

    // Frees the vertex and cell arrays; the cell counts become 0.
    void free_layers();
    // Cells away from the border (columns 20..cells_x - 21, rows 20..cells_y - 21)
    // whose first triangle's normal z is below 0.6 or second's below 0.45; 0
    // when cells_y <= 40. A mission builds its AI mesh from the terrain only
    // when this is at least 11.
    [[nodiscard]] int32_t count_steep_cells() const;
    // Replaces the terrain's static physics body after scene editing.
    void rebuild_terrain_body();

    // Render chunks and collision (terrain_collision.cpp).
    void make_chunks();
    [[nodiscard]] ChunkSpan chunk_columns(int32_t chunk_column) const;
    [[nodiscard]] ChunkSpan chunk_rows(int32_t chunk_row) const;
    void build_grid_and_collision();
    // The fixed rigid body of the collision manifold in the physics bridge's
    // world (layer 5); nothing without a world or a manifold.
    void create_terrain_body();
    void remove_terrain_body();
    // Whether the terrain's rigid body stands in the physics bridge's
    // current world: its collision faces are then ground physics bodies meet.
    [[nodiscard]] bool has_terrain_body_in_world() const;
    // The terrain's sound occlusion: its faces as one composite body, whose
    // geometry the sound system builds (nothing while occlusion is off).
    void create_terrain_sound_geometry(sound::SoundSystem& sound);
    void remove_terrain_sound_geometry();

    // Flora (terrain_flora.cpp).
    void reset_flora_lists();
    void choose_flora();
    void choose_flora_kinds(FloraList& list, FloraCategory category, int32_t count);
    void place_flora(FloraList& list, FloraCategory category);
    // A flora object of the site: joins the list of its category unless that
    // is full; a kind without variations is skipped with a warning.
    void add_flora_instance(int32_t kind, int32_t variation, const core::Position& frame, const core::Vec3& scale,
                            bool from_site);
    // Flora render data, bodies and light (flora_bodies.cpp, flora_meshes.cpp,
    // flora_grass.cpp, flora_lighting.cpp), into the scene of the last generation.
    // Once per generation: a second build with physics adds no bodies.
    void build_flora_bodies(FloraList& list, bool with_physics);
    void build_flora_meshes(FloraList& list);
    void build_grass_cells();
    // Each frame of a mission or of the terrain window: grass cells are
    // built when the camera first comes near, and shown only while it is.
    void update_grass_cells(const core::Position& camera);
    void build_grass_cell(int32_t column, int32_t row);
    void bake_flora_lighting(FloraList& list);
    void bake_instance_lighting(FloraList& list, int32_t index);
    // After a mission start or the window's generation: the shadow map
    // again, then, when flora is lit from it, the bushes and trees.
    void refresh_flora_lighting();

    // Terrain meshes (terrain_meshes.cpp).
    // The second half of a site's ground: render meshes, then, with physics, the terrain body.
    void build_flora_and_meshes(bool with_physics);
    // The ground colour's drift at a point (white on snow).
    [[nodiscard]] core::Color ground_tint(const core::Vec3& point);
    void build_terrain_meshes();
    void build_water_mesh();
    [[nodiscard]] resources::Mesh* layer_mesh(int32_t layer, int32_t chunk_column, int32_t chunk_row) const;
    [[nodiscard]] Entity* chunk_entity(int32_t chunk_column, int32_t chunk_row) const;

    // Outer terrain (terrain_outer.cpp): the site's landscape meshes around
    // the playable area, bent to meet its edge.
    void add_outer_terrain();
    void fit_outer_mesh(resources::Mesh& mesh);
    // The point of the terrain's surface nearest above or below (x, y); on
    // the border for points outside.
    [[nodiscard]] core::Vec3 terrain_point_near(float x, float y) const;
    [[nodiscard]] Entity* outer_entity(int32_t column, int32_t row) const;

    // Ground paint (terrain_paint.cpp).
    void reset_ground_paint(GroundPaint& paint) const;
    void apply_ground_paint_layer(const GroundPaint& paint, int32_t index);

    // Heightmap (terrain_heightmap.cpp).
    void make_heightmap();

    // River (terrain_river.cpp): draws random numbers even when no river is asked for.
    void make_river();
    float walk_river(GridOffset start, GridOffset goal, float heading_weight, float slope_weight);
    void spread_river(int32_t mode, uint32_t from_flag, uint32_t to_flag);
    void clear_river();
    void set_river_depth(float depth);
    void lower_banks(float factor);
    [[nodiscard]] float river_start_score(const TerrainVertex& v);

    // Surface stages (terrain_surface.cpp).
    void choose_layers();
    void smooth_heights();
    void compute_normals();
    void compute_layer_weights();
    void choose_splits();
    void choose_dominant_layers();
    void jitter_heights();
    void compute_coverage();
    // The highest layer 1..14 whose weight exceeds 0.4, else 0; -1 outside the grid.
    [[nodiscard]] int32_t top_layer(int32_t x, int32_t y) const;

    // Octave sum of gradient noise at `point`: octave i at scale base x w_i
    // with weight w_i (w_1 = 1, w_2 = second_weight, each later one x 0.61);
    // each component the weighted average. Counts the noise calls.
    core::Vec3 octave_noise(const core::Vec3& point, float base_scale, int32_t octaves, float second_weight = 0.6f);

    [[nodiscard]] TerrainVertex& vertex(int32_t x, int32_t y) { return m_vertices[vertex_index(x, y)]; }
    [[nodiscard]] const TerrainVertex& vertex(int32_t x, int32_t y) const { return m_vertices[vertex_index(x, y)]; }
    [[nodiscard]] TerrainCell& cell(int32_t x, int32_t y) { return m_cells[cell_index(x, y)]; }
    [[nodiscard]] const TerrainCell& cell(int32_t x, int32_t y) const { return m_cells[cell_index(x, y)]; }
    [[nodiscard]] bool has_vertex(int32_t x, int32_t y) const
    {
        return x >= 0 && x <= cells_x && y >= 0 && y <= cells_y;
    }

    TerrainCode code;
    std::array<GroundLayer, kGroundLayerCount> layers;
    float extent_x = 0.0f;  // cells_x x cell_size, metres
    float extent_y = 0.0f;
    int32_t cells_x = 0;  // 40..250 while generated, 0 when freed
    int32_t cells_y = 0;
    int32_t river_widen_steps = 0;  // 0..2
    float cell_size = 2.0f;         // 2, 3, 4 or 5 metres
    float slope_threshold = 0.19f;  // 0.19, or 0.26 in deserts
    core::Vec3 light_direction;     // the scene's light at the origin, read at the end
    core::Color light_color;
    core::Color ambient_color{0.2f, 0.2f, 0.2f, 1.0f};  // a mission copies its scene's ambient colour here
    core::Color ground_color{0.2f, 0.2f, 0.2f, 1.0f};   // set by the layer choice
    core::Color sun_color{0.6f, 0.55f, 0.5f, 1.0f};     // a mission copies its sun light's colour here
    float height_noise_scale = 0.0f;
    core::Vec3 river_noise_offset;  // never set
    core::Vec3 tint_noise_offset;   // rnd() x 1000 each, after the flora seed
    FloraList tree_flora;
    FloraList bush_flora;
    FloraList grass_flora;
    FloraMeshBuild flora_meshes;
    GrassGrid grass_cells;
    int32_t chunk_size = 40;  // cells per render chunk
    int32_t chunks_x = 0;     // 1..4 once generated
    int32_t chunks_y = 0;
    // The static collision, owned by the scene once handed over; null before.
    resources::Manifold* collision_manifold = nullptr;
    // The manifold's triangles for the rigid body: each vertex once, a quad as two triangles.
    std::vector<platform::PhysicsVector> collision_points;
    std::vector<int32_t> collision_indices;
    // The terrain's entities and meshes belong to the scene; these point at
    // them until the next generation.
    resources::Mesh* water_mesh = nullptr;  // null when no triangle lies under water
    Entity* water_entity = nullptr;
    core::EngineString outer_terrain_name;  // the site's; fewer than 4 characters: none
    platform::PhysicsBody* terrain_body = nullptr;
    std::unique_ptr<resources::CompositeBody> sound_body;  // the faces the sound geometry was built from
    platform::GeometryHandle sound_geometry;
    bool place_river = false;
    core::EngineString site_name;  // the site being generated, for warnings
    int64_t noise_calls = 0;       // gradient-noise calls since the last reset (counted, never reset by generation)

private:
    // Rows one after another: the stages walk rows outer and columns inner
    // (the order their random draws and in-place updates are made in), so
    // each walks the storage front to back, whatever the terrain's size.
    [[nodiscard]] size_t vertex_index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(cells_x + 1) + static_cast<size_t>(x);
    }
    [[nodiscard]] size_t cell_index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(cells_x) + static_cast<size_t>(x);
    }
    void reset_generator();
    void setup_grid();
    void apply_ground_paint();
    void read_scene_light();
    void append_flora_instance(FloraList& list, int32_t kind, int32_t x, int32_t y, int32_t triangle);
    void add_flora_batch_meshes(FloraInstance& instance, const resources::MetaMesh& meta, bool projected,
                                const core::Position& frame);
    void add_billboard_meshes(const resources::MetaMesh& meta, const core::Position& frame);
    [[nodiscard]] Entity* flora_chunk_entity(int32_t chunk);
    void remove_flora_render_data();
    // The frame of the entity that draws a flora mesh (a batch's chunk entity), else the identity.
    [[nodiscard]] core::Position flora_mesh_frame(const resources::Mesh* mesh) const;
    void build_layer_chunk_mesh(int32_t layer, int32_t second_layer, int32_t chunk_column, int32_t chunk_row);
    // The heightmap's hills (terrain_heightmap.cpp), added to m_hill_heights.
    void add_hills(float size, float fraction, float strength);
    void add_hill(float radius, float height, float centre_x, float centre_y);
    [[nodiscard]] core::Vec3 triangle_normal(int32_t x, int32_t y, int32_t triangle) const;

    std::vector<TerrainVertex> m_vertices;  // cells_y + 1 rows of cells_x + 1
    std::vector<TerrainCell> m_cells;       // cells_y rows of cells_x
    // While the hills are made: every vertex's height and hill amplitude, in
    // the vertices' order (terrain_heightmap.cpp says why).
    std::vector<float> m_hill_heights;
    std::vector<float> m_hill_amplitudes;
    // [layer][chunk column][chunk row], each in its chunk entity
    std::array<std::array<std::array<resources::Mesh*, kMaxTerrainChunks>, kMaxTerrainChunks>, kGroundLayerCount>
        m_layer_meshes{};
    std::array<std::array<Entity*, kMaxTerrainChunks>, kMaxTerrainChunks> m_chunk_entities{};      // [column][row]
    std::array<std::array<Entity*, kOuterTerrainBlocks>, kOuterTerrainBlocks> m_outer_entities{};  // [column][row]
    sound::SoundSystem* m_sound_geometry_owner = nullptr;    // where sound_geometry was made
    platform::PhysicsWorld* m_terrain_body_world = nullptr;  // where terrain_body was made
    TerrainSceneTarget* m_scene = nullptr;
    GroundPaint* m_paint = nullptr;
    bool m_make_default_paint = false;
};

TerrainGenerator& terrain_generator();

}  // namespace zyn::scene

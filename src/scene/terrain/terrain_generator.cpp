/*
 * Runs the generation of a terrain as a fixed series of stages and holds the small steps they
 * share. A generation first stores its scene and paint, then the stages run in enum order, either
 * all in one call or one at a time by the caller. They work on shared vertex and cell lists,
 * ground layers and one random sequence, so skipping or reordering a stage changes the result.
 * Setup discards the previous terrain and sizes the grid; the last stage builds the chunks, height
 * grid and collision from the finished surface.
 */
#include "scene/terrain/terrain_generator.h"

#include <algorithm>
#include <memory>

#include "core/log/log.h"
#include "core/math/numeric_helpers.h"
#include "core/random/crt_random.h"
#include "core/random/noise.h"
#include "core/random/random_draws.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_grid.h"
#include "scene/terrain/terrain_scene_target.h"

namespace zyn::scene {

namespace {

constexpr const char* kStageNames[] = {"setup",        "heightmap", "river",      "surface",
                                       "ground paint", "finish",    "height grid"};
static_assert(std::size(kStageNames) == kTerrainStageCount, "a name for every terrain stage");

// Factor from each octave's weight to the next, from the third octave on; the caller of
// octave_noise chooses the second weight.
constexpr float kLaterOctaveFactor = 0.61f;

}  // namespace

const char* terrain_stage_name(TerrainStage stage)
{
    const auto index = static_cast<size_t>(stage);
    // A negative stage turns into a huge unsigned index, so this one comparison covers both ends.
    return index < std::size(kStageNames) ? kStageNames[index] : "unknown";
}

TerrainGenerator& terrain_generator()
{
    static TerrainGenerator generator;
    return generator;
}

TerrainGenerator::TerrainGenerator() = default;
TerrainGenerator::~TerrainGenerator() = default;

// Needs the collision left by the height grid stage. Without a physics world or collision
// triangles, the present body stays as it is.
void TerrainGenerator::rebuild_terrain_body() { create_terrain_body(); }

void TerrainGenerator::generate(TerrainSceneTarget& scene, GroundPaint* paint, bool make_default_paint)
{
    begin_generation(scene, paint, make_default_paint);
    for (int32_t stage = 0; stage < kTerrainStageCount; ++stage)
        run_stage(static_cast<TerrainStage>(stage));
}

void TerrainGenerator::begin_generation(TerrainSceneTarget& scene, GroundPaint* paint, bool make_default_paint)
{
    // Only pointers are kept, so the scene and the paint have to outlive the stages. A null paint
    // is allowed and leaves the ground unpainted.
    m_scene = &scene;
    m_paint = paint;
    m_make_default_paint = make_default_paint;
}

// The stages draw from the one random sequence in this order; each seed is
// set where its stage begins, so a stage never depends on how many numbers
// an earlier one drew.
void TerrainGenerator::run_stage(TerrainStage stage)
{
    switch (stage) {
    case TerrainStage::kSetup:
        reset_generator();
        cell_size = static_cast<float>(code.polygon_size() + 2);
        // No seed is set at the start of the heightmap stage, which carries on this sequence; a
        // draw added to setup would shift it.
        core::crt_srand(static_cast<uint32_t>(code.terrain_seed()));
        place_river = code.place_river();
        cells_x = std::clamp(core::truncate_float_to_int32(static_cast<float>(code.size_x()) / cell_size),
                             kMinTerrainCells, kMaxTerrainCells);
        cells_y = std::clamp(core::truncate_float_to_int32(static_cast<float>(code.size_y()) / cell_size),
                             kMinTerrainCells, kMaxTerrainCells);
        // The extent comes from the whole cells, not from the requested size: 500 m in 3 m cells
        // makes 166 cells and 498 m, if the clamp leaves the count alone.
        extent_x = static_cast<float>(cells_x) * cell_size;
        extent_y = static_cast<float>(cells_y) * cell_size;
        choose_layers();
        setup_grid();
        break;
    case TerrainStage::kHeightmap:
        make_heightmap();
        break;
    case TerrainStage::kRiver:
        // This seed also serves the surface stage, which sets none, so a change in the number of
        // river draws reaches that stage too.
        core::crt_srand(static_cast<uint32_t>(code.river_seed()));
        make_river();
        break;
    case TerrainStage::kSurface:
        smooth_heights();
        // These normals are provisional: the splits, the jitter and painted elevation can still
        // change the triangles, so the finish stage computes them again.
        compute_normals();
        compute_layer_weights();
        choose_splits();
        choose_dominant_layers();
        jitter_heights();
        break;
    case TerrainStage::kGroundPaint:
        if (m_paint && m_make_default_paint)
            reset_ground_paint(*m_paint);
        // Seeding after the default paint is made keeps the tint offsets the same whether or not
        // that step ran.
        core::crt_srand(static_cast<uint32_t>(code.flora_seed()));
        // Separate statements fix the order of the three draws; as arguments of one call their
        // order would be unspecified.
        tint_noise_offset.x = core::random_unit_float() * 1000.0f;
        tint_noise_offset.y = core::random_unit_float() * 1000.0f;
        tint_noise_offset.z = core::random_unit_float() * 1000.0f;
        apply_ground_paint();
        break;
    case TerrainStage::kFinish:
        compute_normals();
        compute_coverage();
        add_outer_terrain();
        choose_flora();
        // Flora placement follows the sequence seeded in the ground paint stage, so the order of
        // these three calls belongs to the reproducible result.
        place_flora(tree_flora, FloraCategory::tree);
        place_flora(bush_flora, FloraCategory::bush);
        place_flora(grass_flora, FloraCategory::grass);
        read_scene_light();
        break;
    case TerrainStage::kHeightGrid:
        make_chunks();
        if (m_scene)
            m_scene->shadow_bounds_begin();
        // Comes last because it reads the final heights, normals and coverage. It hands the
        // collision and height grid to the scene, and the generator keeps just a plain pointer to
        // the collision.
        build_grid_and_collision();
        break;
    case TerrainStage::kCount:
        break;
    }
}

void TerrainGenerator::reset_generator()
{
    free_layers();
    for (GroundLayer& layer : layers) {
        layer = GroundLayer();
        // Spec 0 makes every layer count as present at first; a negative spec marks an absent
        // layer, which the collision step passes over.
        layer.ground_spec = 0;
    }
    river_widen_steps = 0;
    reset_flora_lists();
    // The body and the sound geometry are released here because the generator created them,
    // whereas the collision belongs to the scene and its pointer is merely dropped.
    remove_terrain_body();
    remove_terrain_sound_geometry();
    collision_manifold = nullptr;
    // What the last generation made belongs to its scene: only forgotten here.
    water_mesh = nullptr;
    water_entity = nullptr;
    for (auto& layer : m_layer_meshes)
        for (auto& column : layer)
            column.fill(nullptr);
    for (auto& column : m_chunk_entities)
        column.fill(nullptr);
    for (auto& column : m_outer_entities)
        column.fill(nullptr);
}

void TerrainGenerator::setup_grid()
{
    // Each axis has one more vertex than cells: 166 x 100 cells need 167 x 101 vertices. Assigning
    // fresh elements also wipes the values of an earlier terrain.
    m_vertices.assign(static_cast<size_t>(cells_x + 1) * static_cast<size_t>(cells_y + 1), TerrainVertex{});
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            TerrainVertex& v = vertex(x, y);
            v.x = static_cast<float>(x) * cell_size;
            v.y = static_cast<float>(y) * cell_size;
            // Derived from metres rather than cell indices, so the scale does not change with the
            // cell size.
            v.river_u = v.x * 0.7f;
            v.river_v = v.y * 0.7f;
            // The first layer starts at full weight; the surface stage works out the real weights
            // later.
            v.layer_weight[0] = 1.0f;
        }
    }
    m_cells.assign(static_cast<size_t>(cells_x) * static_cast<size_t>(cells_y), TerrainCell{});
}

void TerrainGenerator::free_layers()
{
    m_vertices.clear();
    // Clearing alone keeps the capacity; this asks for the memory back as well.
    m_vertices.shrink_to_fit();
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_hill_heights.clear();
    m_hill_heights.shrink_to_fit();
    m_hill_amplitudes.clear();
    m_hill_amplitudes.shrink_to_fit();
    // The counts bound the loops over both lists, so they are reset together with them.
    cells_x = 0;
    cells_y = 0;
}

// Weighted mean of several noise octaves, where each weight also multiplies the scale passed to
// the noise. With three octaves and a second weight of 0.5 the weights are 1, 0.5 and 0.305, and
// the sum is divided by 1.805. At least one octave is required, since the weight sum is the
// divisor.
core::Vec3 TerrainGenerator::octave_noise(const core::Vec3& point, float base_scale, int32_t octaves,
                                          float second_weight)
{
    core::Vec3 sum;
    float weight_sum = 0.0f;
    float weight = 1.0f;
    for (int32_t i = 0; i < octaves; ++i) {
        const core::Vec3 n = core::gradient_noise(point, base_scale * weight);
        ++noise_calls;
        sum.x += n.x * weight;
        sum.y += n.y * weight;
        sum.z += n.z * weight;
        weight_sum += weight;
        weight *= i == 0 ? second_weight : kLaterOctaveFactor;
    }
    return {sum.x / weight_sum, sum.y / weight_sum, sum.z / weight_sum};
}

core::Vec3 TerrainGenerator::triangle_normal(int32_t x, int32_t y, int32_t triangle) const
{
    // The corners depend on the cell's split, so a normal is out of date once the split or a
    // corner height changes. Their order decides which side the normal points to.
    const auto& corners = kTriangleCorners[cell(x, y).split][triangle];
    const TerrainVertex& a = vertex(x + corners[0].x, y + corners[0].y);
    const TerrainVertex& b = vertex(x + corners[1].x, y + corners[1].y);
    const TerrainVertex& c = vertex(x + corners[2].x, y + corners[2].y);
    const core::Vec3 pa{a.x, a.y, a.z};
    return (core::Vec3{b.x, b.y, b.z} - pa).cross(core::Vec3{c.x, c.y, c.z} - pa).normalized();
}

void TerrainGenerator::apply_ground_paint()
{
    if (!m_paint)
        return;
    // A terrain has one more vertex than cells, hence the >=: 166 cells need 167 painted vertices.
    // This only warns, and the layers are still applied.
    if (cells_x >= m_paint->vertices_x || cells_y >= m_paint->vertices_y)
        core::log_warning_once("Ground paint is smaller than terrain for site %s", site_name.c_str());
    for (int32_t i = 0; i < m_paint->layer_count; ++i)
        apply_ground_paint_layer(*m_paint, i);
}

void TerrainGenerator::read_scene_light()
{
    // The light is sampled once, at the origin, for the whole terrain; without a scene the
    // previous values stay.
    if (m_scene)
        m_scene->light_at(core::Vec3{0.0f, 0.0f, 0.0f}, light_direction, light_color);
}

int32_t TerrainGenerator::count_steep_cells() const
{
    if (cells_y <= 40)
        return 0;
    int32_t count = 0;
    // A border of 20 cells on every side is left out: a 100 x 100 grid checks indices 20 to 79,
    // which is 3600 cells.
    for (int32_t y = 20; y <= cells_y - 21; ++y) {
        for (int32_t x = 20; x <= cells_x - 21; ++x) {
            const TerrainCell& c = cell(x, y);
            // For a unit normal, z is the cosine of the slope: 0.6 is about 53 degrees and 0.45
            // about 63. A cell counts once even when both triangles are steep.
            if (c.normal[0].z < 0.6f || c.normal[1].z < 0.45f)
                ++count;
        }
    }
    return count;
}

}  // namespace zyn::scene

/*
 * Runs the terrain generator on fixed site codes, whole or up to a chosen stage, and compares the
 * vertices, cells, layers and scene grid it leaves with expected values. The fixture gives a test
 * one generator and one recording scene, so a code set for one case stays in force until the next
 * parse or setter. Partial runs begin afresh and replay the earlier stages, which lets a test edit
 * vertices or cells by hand and then call a single step. Whole terrains are pinned by hashes,
 * which hold because the stages seed the shared C random sequence themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/math/vec2.h"
#include "core/random/crt_random.h"
#include "scene/scene_fixture.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/flora_kind.h"
#include "script/records/ground_spec.h"
#include "support/painted_band.h"

namespace zyn::scene {

namespace {

// The base code for many tests, which parse it and then change single settings. Recorded hashes
// below belong to it, so changing a digit breaks them as well.
constexpr const char* kMeadowCode = "0x00000000364a321480019064000007770005432100012345";

class TerrainGeneratorTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The ground specs that tests look up by index come from these records, so they are loaded
        // before a test body can generate anything.
        load_sample_records();
        m_generator.site_name = "scn_test";
    }

    // Tests that loop over cases parse again at the start of a case, so that settings changed for
    // the previous one do not carry over.
    void set_code(const char* text) { m_generator.code.parse(core::EngineString(text)); }
    void generate() { m_generator.generate(m_scene, nullptr, false); }
    // Runs the stages before `stage`.
    void run_until(TerrainStage stage)
    {
        // Begins afresh, then runs the stages whose enum value is below the given one; the named
        // stage itself has not run when this returns. A test that wants it calls run_stage
        // afterwards. This relies on the enum values starting at 0 and following the running
        // order.
        m_generator.begin_generation(m_scene, nullptr, false);
        for (int32_t s = 0; s < static_cast<int32_t>(stage); ++s)
            m_generator.run_stage(static_cast<TerrainStage>(s));
    }

    TerrainGenerator m_generator;
    RecordingScene m_scene;
};

TEST_F(TerrainGeneratorTest, CellsFollowSizeAndPolygonSize)
{
    struct Case {
        int32_t size;
        int32_t polygon;
        int32_t cells;
        float cell_size;
    };
    // The cell size is the polygon size plus 2 m, and the cell count is the size divided by it,
    // rounded down: 200 / 3 gives 66 and 170 / 4 gives 42. The limits apply to that count: 30 / 2
    // = 15 becomes 40, and 1023 / 2 = 511 becomes 250.
    const Case cases[] = {
        {30, 0, 40, 2.0f},                           // too small: at least 40 cells
        {1023, 3, 204, 5.0f}, {1023, 0, 250, 2.0f},  // at most 250 cells
        {200, 1, 66, 3.0f},   {170, 2, 42, 4.0f},
    };
    for (const Case& c : cases) {
        m_generator.code = TerrainCode();
        m_generator.code.set_size_x(static_cast<float>(c.size));
        m_generator.code.set_size_y(static_cast<float>(c.size));
        m_generator.code.set_polygon_size(c.polygon);
        run_until(TerrainStage::kHeightmap);
        EXPECT_EQ(m_generator.cells_x, c.cells) << c.size << " m, polygon " << c.polygon;
        EXPECT_EQ(m_generator.cells_y, c.cells);
        EXPECT_EQ(m_generator.cell_size, c.cell_size);
        // The extent follows from the cells, not from the requested size: the 30 m site becomes 40
        // * 2 = 80 m wide, and 1023 m at 5 m becomes 1020 m. The last vertex column and row must
        // lie exactly on it.
        EXPECT_EQ(m_generator.extent_x, static_cast<float>(c.cells) * c.cell_size);
        EXPECT_EQ(m_generator.vertex(c.cells, 1).x, m_generator.extent_x);
        EXPECT_EQ(m_generator.vertex(1, c.cells).y, m_generator.extent_y);
    }
}

TEST_F(TerrainGeneratorTest, TheSameCodeGivesTheSameTerrain)
{
    set_code(kMeadowCode);
    generate();
    const uint64_t first = hash_terrain(m_generator);
    ASSERT_NE(m_scene.grid, nullptr);
    // Moving the grid out keeps it for the comparison and leaves the scene's pointer null, so the
    // null check after the second run proves that a new grid arrived.
    const std::unique_ptr<TerrainGrid> first_grid = std::move(m_scene.grid);

    // Whatever was drawn in between: every stage seeds the sequence itself.
    core::crt_srand(4242);
    core::crt_rand();
    m_generator.free_layers();
    generate();
    EXPECT_EQ(hash_terrain(m_generator), first);
    ASSERT_NE(m_scene.grid, nullptr);
    for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
        for (int32_t y = 0; y <= m_generator.cells_y; ++y) {
            ASSERT_EQ(m_scene.grid->at(x, y).height, first_grid->at(x, y).height);
            ASSERT_EQ(m_scene.grid->at(x, y).flags, first_grid->at(x, y).flags);
        }
    }
    EXPECT_EQ(m_scene.grids_received, 2);
}

// Stored scene objects and AI meshes lie on these exact terrains: a change of
// any hash is a change of the stored format.
TEST_F(TerrainGeneratorTest, GoldenTerrainsHoldTheirHashes)
{
    struct Case {
        const char* code;
        const char* what;
        uint64_t hash;
    };
    const Case cases[] = {
        {kMeadowCode, "plain, 100 x 100 m at 2 m, a short river", 0xb91e9f7448967f83ull},
        {"0x0000000086428a008004b12c000007778000000500002222", "river region, 300 x 300 m at 2 m, deep river",
         0xc266888ac030787eull},
        {"0x00000001d3d8de000003c0c8000007770000123400005eed", "desert forest, 200 x 240 m at 3 m, rugged, no river",
         0xd143ddf0f4eee5eeull},
    };
    for (const Case& c : cases) {
        set_code(c.code);
        // The same generator takes the next code without free_layers in between, so a run must not
        // let the previous terrain, which may have had other dimensions, show in its result.
        generate();
        EXPECT_EQ(hash_terrain(m_generator), c.hash) << c.what << std::hex << ": 0x" << hash_terrain(m_generator);
    }
}

// FNV-1a over everything generate leaves behind: every field of every
// vertex and cell, the layers and colours, the flora choices and instances,
// the scene's height grid and the collision points and indices.
class OutputHash {
public:
    template <class T>
    void add(const T& value)
    {
        // A struct passed here fails to compile instead of hashing indeterminate padding bytes.
        // The width of a type counts too: the same number held in 4 or in 8 bytes hashes
        // differently, so changing a field's type changes the recorded values.
        static_assert(std::is_arithmetic_v<T>, "fields one by one: padding has no value");
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        for (size_t i = 0; i < sizeof value; ++i) {
            // The byte is mixed in before the multiplication. With the two steps swapped this
            // would be FNV-1, and the recorded hashes would no longer match. The product wraps
            // modulo 2^64, which is well defined for an unsigned type.
            m_hash ^= bytes[i];
            m_hash *= 1099511628211ull;
        }
    }
    void add(const core::Vec3& v) { add(v.x), add(v.y), add(v.z); }
    void add(const core::Vec4& v) { add(v.x), add(v.y), add(v.z), add(v.w); }
    // More specialised than the plain template, so arrays land here and their elements go through
    // overload resolution again; an array of Vec3 is hashed component by component. The element
    // count is not mixed in.
    template <class T, size_t N>
    void add(const std::array<T, N>& values)
    {
        for (const T& value : values)
            add(value);
    }
    [[nodiscard]] uint64_t value() const { return m_hash; }

private:
    // The 64-bit FNV offset basis, which belongs with the prime used in add.
    uint64_t m_hash = 14695981039346656037ull;
};

// The hash depends on the order of the calls as well as on the values. Adding, dropping or moving
// a field here invalidates the recorded hashes even when the terrain is unchanged.
uint64_t hash_generated_output(const TerrainGenerator& g, const RecordingScene& scene)
{
    OutputHash h;
    h.add(g.cells_x), h.add(g.cells_y), h.add(g.cell_size), h.add(g.extent_x), h.add(g.extent_y);
    h.add(g.river_widen_steps), h.add(g.slope_threshold), h.add(g.height_noise_scale), h.add(g.tint_noise_offset);
    h.add(g.ground_color.r), h.add(g.ground_color.g), h.add(g.ground_color.b), h.add(g.ground_color.a);
    h.add(g.chunks_x), h.add(g.chunks_y);
    for (const GroundLayer& layer : g.layers)
        h.add(layer.ground_spec), h.add(layer.spec_flags), h.add(layer.uv_scale);
    // Vertices run up to the cell count inclusive, one more per axis than the cells further down:
    // 50 x 50 cells have 51 x 51 vertices.
    for (int32_t x = 0; x <= g.cells_x; ++x) {
        for (int32_t y = 0; y <= g.cells_y; ++y) {
            const TerrainVertex& v = g.vertex(x, y);
            h.add(v.x), h.add(v.y), h.add(v.z), h.add(v.mesh_vertex), h.add(v.collision_vertex);
            h.add(v.hill_amplitude), h.add(v.flags), h.add(v.normal), h.add(v.river_u), h.add(v.river_v);
            h.add(v.flow_x), h.add(v.flow_y), h.add(v.river_step), h.add(v.layer_weight), h.add(v.base_height);
            h.add(v.elevation), h.add(v.tint), h.add(v.border);
        }
    }
    for (int32_t x = 0; x < g.cells_x; ++x) {
        for (int32_t y = 0; y < g.cells_y; ++y) {
            const TerrainCell& c = g.cell(x, y);
            h.add(c.split), h.add(c.dominant_layer), h.add(c.normal[0]), h.add(c.normal[1]), h.add(c.coverage);
        }
    }
    for (const FloraList* list : {&g.tree_flora, &g.bush_flora, &g.grass_flora}) {
        // The sizes go in before the elements, so an empty list still leaves its mark and the
        // border between one list and the next counts.
        h.add(list->choices.size()), h.add(list->instances.size());
        for (const FloraChoice& c : list->choices)
            h.add(c.kind), h.add(c.noise_scale), h.add(c.threshold), h.add(c.noise_offset), h.add(c.density);
        for (const FloraInstance& i : list->instances) {
            h.add(i.kind), h.add(i.cell_x), h.add(i.cell_y), h.add(i.triangle), h.add(i.variation);
            h.add(i.frame.s), h.add(i.frame.f), h.add(i.frame.u), h.add(i.frame.origin), h.add(i.scale);
        }
    }
    // Without a grid this part adds nothing and the hash comes out different, rather than the
    // function reading through a null pointer.
    if (scene.grid) {
        for (int32_t x = 0; x <= g.cells_x; ++x) {
            for (int32_t y = 0; y <= g.cells_y; ++y) {
                const TerrainGridCell& cell = scene.grid->at(x, y);
                h.add(cell.height), h.add(cell.flags), h.add(cell.face0), h.add(cell.face1);
            }
        }
    }
    h.add(g.collision_points.size());
    for (const platform::PhysicsVector& p : g.collision_points)
        h.add(p.x), h.add(p.y), h.add(p.z);
    for (const int32_t index : g.collision_indices)
        h.add(index);
    return h.value();
}

// The generator's every output for these codes, as it was before its stages
// were reworked for speed; stored sites lie on exactly this ground. Flora
// kinds of every category grow in every region here (the Sample's have no density).
TEST_F(TerrainGeneratorTest, GeneratedTerrainsKeepEveryOutputTheyHadWhenRecorded)
{
    // The density sits in the upper 32 bits of the flags. The operand has to be 64 bits wide,
    // because shifting a 32-bit int by 32 is undefined.
    constexpr uint64_t kDensity400 = uint64_t{400} << 32;
    constexpr uint64_t kEveryRegion = kFloraPlain | kFloraSteppe | kFloraForest | kFloraSteppeForest;
    // The bush has neither the tree nor the grass flag, and the test still expects the bush list
    // to fill: a kind with neither flag counts as a bush.
    const std::pair<const char*, uint64_t> kinds[] = {
        {"golden_tree", kFloraTree | kEveryRegion | kDensity400},
        {"golden_bush", kEveryRegion | kFloraThinnedByLayer2 | kDensity400},
        {"golden_grass", kFloraGrass | kEveryRegion | kDensity400},
    };
    for (const auto& [id, flags] : kinds) {
        script::FloraKind kind;
        kind.id = id;
        kind.flags = flags;
        // The count and the number of variation objects are kept equal, with one default-built
        // object for each counted variation.
        kind.variation_count = 3;
        for (int32_t i = 0; i < kind.variation_count; ++i)
            kind.variations.push_back(std::make_unique<script::FloraVariation>());
        // Moved because the variations are held by unique_ptr and cannot be copied. The kinds have
        // to be registered before the first generate below, or no flora would grow from them.
        script::flora_kinds().push_back(std::move(kind));
    }
    struct Case {
        const char* code;
        const char* what;
        bool painted;  // a raised band and a painted layer over the first quarter of the rows
        uint64_t hash;
    };
    const Case cases[] = {
        {kMeadowCode, "plain, 100 x 100 m at 2 m, a short river", false, 0xd35c633ffd3b51b5ull},
        {"0x00000000b78a321e8003e8fa000012340000567800009abc", "forest, 250 x 250 m at 2 m, a river", false,
         0x5a36262b3d42b9a8ull},
        {"0x000000008647851e8007d1f4000007770000000100001111", "river region, 500 x 500 m at 2 m, painted", true,
         0x65b49abe7380cc51ull},
    };
    for (const Case& c : cases) {
        set_code(c.code);
        GroundPaint paint;
        // Each case has a paint of its own. The painted case generates twice: the band is laid on
        // the paint that the first run was given, and the second run receives it with the last
        // argument false. The hash then describes the second run.
        m_generator.generate(m_scene, &paint, true);
        if (c.painted) {
            test_support::paint_band_over_first_quarter(paint);
            m_generator.generate(m_scene, &paint, false);
        }
        const uint64_t hash = hash_generated_output(m_generator, m_scene);
        EXPECT_EQ(hash, c.hash) << c.what << std::hex << ": 0x" << hash;
        // Without tree and bush instances a matching hash would say nothing about where plants are
        // placed.
        EXPECT_FALSE(m_generator.tree_flora.instances.empty()) << c.what;
        EXPECT_FALSE(m_generator.bush_flora.instances.empty()) << c.what;
    }
}

TEST_F(TerrainGeneratorTest, TheRiverStageWithoutARiverDrawsOnce)
{
    set_code(kMeadowCode);
    m_generator.code.set_place_river(0);
    run_until(TerrainStage::kRiver);
    m_generator.run_stage(TerrainStage::kRiver);
    // Saved before the reseeding below overwrites the shared state. Equal states mean that the
    // stage left the sequence where seeding with the river seed and one draw puts it; a second
    // draw, or none, would show.
    const uint32_t after_stage = core::crt_rand_state();
    core::crt_srand(static_cast<uint32_t>(m_generator.code.river_seed()));
    core::crt_rand();
    EXPECT_EQ(after_stage, core::crt_rand_state());
    for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
        for (int32_t y = 0; y <= m_generator.cells_y; ++y)
            ASSERT_EQ(m_generator.vertex(x, y).flags, 0u);
    }
}

TEST_F(TerrainGeneratorTest, LargeCellsAreNeverWidenedAndThreeMetreCellsAtMostOnce)
{
    for (int32_t polygon = 0; polygon <= 3; ++polygon) {
        // The largest step count over the 24 seeds of one polygon size. The equality below asks
        // that the limit is reached, not just kept, so at least one of these seeds has to widen
        // fully.
        int32_t widest = 0;
        for (int32_t seed = 1; seed <= 24; ++seed) {
            set_code(kMeadowCode);
            // Even with the river switched off, river_widen_steps has its value once the stage has
            // run, so the limit can be seen without a river being found.
            m_generator.code.set_place_river(0);
            m_generator.code.set_polygon_size(polygon);
            m_generator.code.set_seed(1, seed);
            run_until(TerrainStage::kRiver);
            m_generator.run_stage(TerrainStage::kRiver);
            widest = std::max(widest, m_generator.river_widen_steps);
        }
        // Indexed by polygon size: 2 m cells reach two steps, 3 m cells one, and cells of 4 and 5
        // m none.
        const int32_t expected[] = {2, 1, 0, 0};
        EXPECT_EQ(widest, expected[polygon]) << "polygon size " << polygon;
    }
}

TEST_F(TerrainGeneratorTest, ADeepRiverLiesLowerAndIsNotWidened)
{
    const char* deep_code = "0x0000000086428a008004b12c000007778000000500002222";
    for (bool deep : {true, false}) {
        set_code(deep_code);
        // The code is otherwise the same in both passes, so the difference in the bed's height,
        // -2.3 against -1.3, comes from this switch alone.
        m_generator.code.set_deep_water(deep ? 1 : 0);
        run_until(TerrainStage::kSurface);
        int32_t bed = 0;
        for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
            for (int32_t y = 0; y <= m_generator.cells_y; ++y) {
                const TerrainVertex& v = m_generator.vertex(x, y);
                if (v.flags & kVertexRiverBed) {
                    ++bed;
                    ASSERT_EQ(v.z, deep ? -2.3f : -1.3f);
                    // The bed's height has to be in both fields; a base height left at the old
                    // ground level would fail here.
                    ASSERT_EQ(v.base_height, v.z);
                }
            }
        }
        // If no river were found, the checks inside the loop would never run and the test would
        // pass on nothing.
        EXPECT_GT(bed, 100) << "the walk found its way";
        if (deep) {
            EXPECT_EQ(m_generator.river_widen_steps, 0);
        }
    }
}

TEST_F(TerrainGeneratorTest, ARiverThatStaysHighIsDiscarded)
{
    // Hills of 60 % over 500 m: every walk's lowest vertex is 3.5 m or more above the lowest point.
    set_code("0x0000000086479e1e8007d1f4000007770000000200001111");
    // The code has to ask for a river, otherwise the missing river flags would not show that one
    // was discarded.
    ASSERT_TRUE(m_generator.code.place_river());
    run_until(TerrainStage::kSurface);
    for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
        for (int32_t y = 0; y <= m_generator.cells_y; ++y)
            ASSERT_EQ(m_generator.vertex(x, y).flags & (kVertexRiverBed | kVertexRiverBank), 0u);
    }
}

TEST_F(TerrainGeneratorTest, TheHeightmapStartsAtZeroAndFollowsItsSliders)
{
    // A heightmap's heights by code; the lowest is always exactly 0.
    const auto heights = [this](int32_t ruggedness, int32_t hill_height, int32_t valley) {
        // Parsing again restores the seeds and the other settings, so two calls differ only in the
        // three arguments.
        set_code(kMeadowCode);
        m_generator.code.set_ruggedness(ruggedness);
        m_generator.code.set_hill_height(static_cast<float>(hill_height));
        // The argument is in percent and the code takes a fraction: 20 becomes 0.2.
        m_generator.code.set_valley(static_cast<float>(valley) / 100.0f);
        run_until(TerrainStage::kRiver);
        std::vector<float> z;
        float lowest = 1e9f;
        for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
            for (int32_t y = 0; y <= m_generator.cells_y; ++y) {
                // The heights are collected in a fixed vertex order, so two results can be
                // compared element by element with the vector's own equality.
                z.push_back(m_generator.vertex(x, y).z);
                lowest = std::min(lowest, z.back());
                EXPECT_EQ(m_generator.vertex(x, y).base_height, z.back());
            }
        }
        EXPECT_EQ(lowest, 0.0f);
        return z;
    };
    EXPECT_EQ(heights(99, 100, 20), heights(127, 100, 20)) << "ruggedness above 99 reads as 99";
    EXPECT_NE(heights(40, 100, 20), heights(70, 100, 20));
    // Without hills only the border ridges remain, whatever the ruggedness.
    const std::vector<float> ridges = heights(0, 0, 20);
    // This call also leaves the terrain that the next three checks read, the one without hills. On
    // 50 x 50 cells vertex (25, 25) is the middle, far from the ridges, while column 6 lies close
    // to the edge.
    EXPECT_EQ(heights(80, 0, 20), ridges);
    EXPECT_GT(m_generator.vertex(6, 25).z, m_generator.vertex(25, 25).z) << "the ridge rises inside the border";
    EXPECT_EQ(m_generator.vertex(0, 25).border, 0.0f);
    // The border value goes from 0 on the outermost column to 1 just one vertex further in.
    EXPECT_EQ(m_generator.vertex(1, 25).border, 1.0f);
    // The returned heights are not needed; the call is made for the hill amplitudes it leaves in
    // the generator.
    heights(40, 100, 0);
    for (int32_t x = 0; x <= m_generator.cells_x; ++x)
        EXPECT_EQ(m_generator.vertex(x, 17).hill_amplitude, 1.0f) << "valley 0 keeps every hill whole";
}

TEST_F(TerrainGeneratorTest, TheRegionChoosesTheGroundLayers)
{
    struct Case {
        int32_t region;
        int32_t layer_1;
        int32_t layer_2;
        float slope_threshold;
        int32_t color_spec;
        const char* detail;
    };
    // The two layer columns are ground spec indices for layers 1 and 2, with -1 for no layer. The
    // colour comes from the spec of layer 2 on steppe and plain, and from that of layer 1 in the
    // other rows.
    const Case cases[] = {
        {2, 5, 3, 0.19f, 3, ""},                           // steppe
        {3, 5, 2, 0.19f, 2, "sample_ground_turf_detail"},  // plain
        {4, 4, -1, 0.19f, 4, ""},                          // snow
        {12, 4, -1, 0.19f, 4, ""},
        {5, 6, -1, 0.26f, 6, ""},  // desert
        {13, 6, -1, 0.26f, 6, ""},
        {10, 7, 3, 0.19f, 7, ""},                             // steppe forest: the colour of layer 1
        {11, 7, 2, 0.19f, 7, "sample_ground_forest_detail"},  // forest
        {6, 5, 2, 0.19f, 5, ""},                              // the unnamed ones as plain open ground
        {7, 5, 2, 0.19f, 5, ""},
        {14, 5, 2, 0.19f, 5, ""},
        {15, 5, 2, 0.19f, 5, ""},
        {1, 5, 2, 0.19f, 5, ""},
    };
    for (const Case& c : cases) {
        set_code(kMeadowCode);
        m_generator.code.set_region_type(c.region);
        // The layers are already chosen when the heightmap stage is due, so stopping in front of
        // it is enough.
        run_until(TerrainStage::kHeightmap);
        EXPECT_EQ(m_generator.layers[1].ground_spec, c.layer_1) << c.region;
        EXPECT_EQ(m_generator.layers[2].ground_spec, c.layer_2) << c.region;
        EXPECT_EQ(m_generator.layers[3].ground_spec, 8) << c.region;
        EXPECT_EQ(m_generator.layers[4].ground_spec, -1) << c.region;
        EXPECT_EQ(m_generator.slope_threshold, c.slope_threshold) << c.region;
        EXPECT_EQ(m_generator.ground_color, script::ground_specs()[static_cast<size_t>(c.color_spec)].color)
            << c.region;
        EXPECT_EQ(m_generator.layers[1].detail_material_name, c.detail) << c.region;
        EXPECT_EQ(m_generator.layers[1].material_name,
                  script::ground_specs()[static_cast<size_t>(c.layer_1)].material_name);
    }

    // The steppe draws one number more than the plain from the same seed.
    set_code(kMeadowCode);
    m_generator.code.set_region_type(3);
    run_until(TerrainStage::kHeightmap);
    // Both runs start from the same seed, so the plain's state moved on by one draw has to equal
    // the steppe's state.
    core::crt_rand();
    const uint32_t plain_plus_one = core::crt_rand_state();
    m_generator.code.set_region_type(2);
    run_until(TerrainStage::kHeightmap);
    EXPECT_EQ(core::crt_rand_state(), plain_plus_one);
    const int32_t layer_0 = m_generator.layers[0].ground_spec;
    EXPECT_TRUE(layer_0 == 0 || layer_0 == 1);
}

TEST_F(TerrainGeneratorTest, SplitsCutOffAnOddCornerElseTakeTheLowerSurface)
{
    set_code(kMeadowCode);
    m_generator.code.set_region_type(4);
    run_until(TerrainStage::kHeightmap);  // flat at height 0, every top layer 0
    // Makes one layer the top one at a vertex. The weights are cleared first, because a layer set
    // by an earlier case would otherwise keep its weight of 1 beside the new one.
    const auto set_top = [this](int32_t x, int32_t y, int32_t layer) {
        TerrainVertex& v = m_generator.vertex(x, y);
        v.layer_weight.fill(0.0f);
        v.layer_weight[static_cast<size_t>(layer)] = 1.0f;
    };
    struct Case {
        const char* what;
        int32_t t00, t10, t11, t01;
        float z11;
        int32_t split;
    };
    // Split 1 runs the diagonal from (0,0) to (1,1), split 0 from (1,0) to (0,1). An odd corner
    // has to lie off the diagonal: (0,1) gives 1 and (1,1) gives 0. Otherwise the lower diagonal
    // wins: with (1,1) raised by 1, split 1 passes the middle at 0.5 and split 0 at 0, so 0 is
    // chosen. A tie gives 1.
    const Case cases[] = {
        {"checkerboard of two layers", 1, 2, 1, 2, 0.0f, 1},
        {"odd corner (0,1)", 1, 1, 1, 2, 0.0f, 1},
        {"odd corner (1,1)", 1, 1, 2, 1, 0.0f, 0},
        {"odd corner (1,0)", 1, 2, 1, 1, 0.0f, 1},
        {"odd corner (0,0)", 2, 1, 1, 1, 0.0f, 0},
        {"one layer, flat", 1, 1, 1, 1, 0.0f, 1},
        {"one layer, raised far corner", 1, 1, 1, 1, 1.0f, 0},
        {"one layer, sunken far corner", 1, 1, 1, 1, -1.0f, 1},
    };
    for (const Case& c : cases) {
        set_top(10, 10, c.t00);
        set_top(11, 10, c.t10);
        set_top(11, 11, c.t11);
        set_top(10, 11, c.t01);
        // Written for each case, level ones included, so that a corner moved by one case does not
        // decide the next.
        m_generator.vertex(11, 11).z = c.z11;
        m_generator.choose_splits();
        EXPECT_EQ(m_generator.cell(10, 10).split, c.split) << c.what;
    }

    // Dominant layers: the first corner of the triangle with a layer above 0.
    set_top(10, 10, 0);
    set_top(11, 10, 3);
    set_top(11, 11, 0);
    set_top(10, 11, 2);
    m_generator.choose_splits();
    // Has to follow choose_splits, because the split decides which corners make up each triangle.
    m_generator.choose_dominant_layers();
    ASSERT_EQ(m_generator.cell(10, 10).split, 1) << "(0,1) is odd";
    EXPECT_EQ(m_generator.cell(10, 10).dominant_layer[0], 3) << "(0,0) has none, (1,0) has 3";
    EXPECT_EQ(m_generator.cell(10, 10).dominant_layer[1], 2) << "(0,0) and (1,1) have none: (0,1) decides";
    // A position outside the grid has no top layer and answers -1.
    EXPECT_EQ(m_generator.top_layer(-1, 0), -1);
}

TEST_F(TerrainGeneratorTest, SteepGroundFadesFromLayerOneToLayerZero)
{
    set_code(kMeadowCode);
    m_generator.code.set_region_type(4);  // no layer 2, threshold 0.19
    run_until(TerrainStage::kHeightmap);
    struct Case {
        float normal_z;
        float weight;
    };
    // The weight is 1 - (1 - normal_z - 0.19) * 12, held between 0 and 1. At 0.81 the slope just
    // meets the threshold and the weight stays 1; at 0.78 it is 1 - 0.03 * 12 = 0.64; at 0.7 it
    // would be 1 - 0.11 * 12 = -0.32, so it is 0.
    const Case cases[] = {{1.0f, 1.0f}, {0.81f, 1.0f}, {0.78f, 1.0f - (1.0f - 0.78f - 0.19f) * 12.0f}, {0.7f, 0.0f}};
    for (const Case& c : cases) {
        // The y component is worked out from normal_z so that the normal keeps unit length.
        m_generator.vertex(5, 5).normal = {0.0f, std::sqrt(1.0f - c.normal_z * c.normal_z), c.normal_z};
        m_generator.compute_layer_weights();
        EXPECT_FLOAT_EQ(m_generator.vertex(5, 5).layer_weight[1], c.weight) << c.normal_z;
        EXPECT_EQ(m_generator.vertex(5, 5).layer_weight[0], 1.0f);
    }
}

TEST_F(TerrainGeneratorTest, SteepCellsCountOnlyAwayFromTheBorder)
{
    const auto steep_count = [this](int32_t size, std::initializer_list<GridOffset> steep) {
        set_code(kMeadowCode);
        m_generator.code.set_size_x(static_cast<float>(size));
        m_generator.code.set_size_y(static_cast<float>(size));
        run_until(TerrainStage::kHeightmap);
        // Only the second triangle is tilted, so one steep triangle has to be enough for the cell
        // to count.
        for (const GridOffset& at : steep)
            m_generator.cell(at.x, at.y).normal[1] = {0.0f, 0.9f, 0.44f};
        return m_generator.count_steep_cells();
    };
    EXPECT_EQ(steep_count(80, {{20, 20}}), 0) << "40 cells: none counted";
    // Cells within 20 of an edge are left out. On 50 cells the counted range is 20 to 29, so (20,
    // 20) and (29, 29) count and the three cells with a 19 or a 30 do not. On 40 cells the range
    // is empty.
    EXPECT_EQ(steep_count(100, {{20, 20}, {29, 29}, {19, 20}, {30, 25}, {25, 30}}), 2);
    // The call before this one tilted some normals, so a count of 0 also shows that a new run
    // resets them.
    EXPECT_EQ(steep_count(100, {}), 0);
}

TEST_F(TerrainGeneratorTest, TheSceneGetsItsHeightGridAndLightsTheGround)
{
    set_code(kMeadowCode);
    generate();
    EXPECT_EQ(m_scene.light_queries, 1);
    EXPECT_EQ(m_generator.light_direction, (core::Vec3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(m_generator.light_color, (core::Color{1.0f, 0.9f, 0.8f, 1.0f}));
    ASSERT_NE(m_scene.grid, nullptr);
    const TerrainGrid& grid = *m_scene.grid;
    ASSERT_EQ(grid.cells_x(), m_generator.cells_x);
    EXPECT_EQ(grid.cell_size, m_generator.cell_size);
    // Faces are numbered row by row with x running fastest, so the loops have to nest in this
    // order. A bent cell takes two numbers and a level one takes one: after a bent cell with 7 and
    // 8, the next cell starts at 9.
    int32_t next_face = 0;
    int32_t two_face_cells = 0;
    for (int32_t y = 0; y < m_generator.cells_y; ++y) {
        for (int32_t x = 0; x < m_generator.cells_x; ++x) {
            const TerrainCell& cell = m_generator.cell(x, y);
            const TerrainGridCell& grid_cell = grid.at(x, y);
            EXPECT_EQ(grid_cell.height, m_generator.vertex(x, y).z);
            EXPECT_EQ(grid_cell.face0, next_face);
            // Triangles whose normals differ by less than about 2.6 degrees, a dot product above
            // 0.999, share one face.
            const bool two = cell.normal[0].dot(cell.normal[1]) <= 0.999f;
            ASSERT_EQ((grid_cell.flags & kGridCellTwoFaces) != 0, two) << x << ", " << y;
            if (!two) {
                EXPECT_EQ(grid_cell.flags, 0u);
                EXPECT_EQ(grid_cell.face1, next_face);
                next_face += 1;
                continue;
            }
            ++two_face_cells;
            // The grid's diagonal flag has to mirror the generator's split, otherwise sampled
            // heights would come from triangles that the ground does not have.
            EXPECT_EQ((grid_cell.flags & kGridCellDiagonal00) != 0, cell.split == 1);
            EXPECT_EQ(grid_cell.face1, next_face + 1);
            next_face += 2;
            // Inside each triangle the grid's height is the triangle's plane.
            for (int32_t t = 0; t < 2; ++t) {
                // The centroid lies well inside its triangle, so rounding cannot carry the sample
                // across the diagonal. Its height on the triangle's plane is the mean of the three
                // corner heights.
                core::Vec3 centre;
                for (const GridOffset& corner : kTriangleCorners[cell.split][t]) {
                    const TerrainVertex& v = m_generator.vertex(x + corner.x, y + corner.y);
                    centre += core::Vec3{v.x, v.y, v.z} * (1.0f / 3.0f);
                }
                float height = 0.0f;
                int32_t face = -1;
                grid.sample(core::Vec2{centre.x, centre.y}, height, face);
                EXPECT_NEAR(height, centre.z, 1e-3f);
                EXPECT_EQ(face, t == 0 ? grid_cell.face0 : grid_cell.face1);
            }
        }
    }
    // The terrain has 2500 cells; this makes sure that the two-face checks above ran on a fair
    // number of them.
    EXPECT_GT(two_face_cells, 100);
}

}  // namespace

}  // namespace zyn::scene

/*
 * Checks how a ground paint changes the generated terrain. With its last argument true, generate()
 * fills the paint with empty default layers; with false it applies the paint's layers over the
 * ground it has just generated. Most tests take the default paint, give some layers an id and
 * data, generate again and read the result from vertices, cells and ground layers. Layer data is
 * one 32-bit word per vertex, holding float bits or a packed colour, and on the 51 x 51 grid
 * vertex (x, y) is at y + x * 51.
 */
#include <gtest/gtest.h>

#include "core/files/little_endian.h"
#include "scene/scene_fixture.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/ground_spec.h"

namespace zyn::scene {

namespace {

constexpr const char* kMeadowCode = "0x00000000364a321480019064000007770005432100012345";

class TerrainPaintTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load_sample_records();
        m_generator.code.parse(core::EngineString(kMeadowCode));
    }

    // The default paint of the meadow, made by a first generation.
    GroundPaint default_paint()
    {
        // The member generator does the work, so when this returns its vertices still hold the
        // unpainted ground. The elevation test reads its starting height from there.
        GroundPaint paint;
        m_generator.generate(m_scene, &paint, true);
        return paint;
    }

    TerrainGenerator m_generator;
    RecordingScene m_scene;
};

TEST_F(TerrainPaintTest, TheDefaultPaintLeavesTheGeneratedGround)
{
    GroundPaint paint;
    // The paint starts with a wrong layer count and leftover data, which the default generation
    // has to replace.
    paint.layer_count = 2;
    paint.layers[0].data = {1, 2, 3};
    m_generator.generate(m_scene, &paint, true);
    EXPECT_EQ(paint.layer_count, 13);
    EXPECT_EQ(paint.vertices_x, 51);
    EXPECT_EQ(paint.vertices_y, 51);
    EXPECT_EQ(paint.elevation_layer, 11);
    EXPECT_EQ(paint.leveling_layer, 12);
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(paint.layers[static_cast<size_t>(i)].name, "none");
        EXPECT_EQ(paint.layers[static_cast<size_t>(i)].id, -1);
        EXPECT_FALSE(paint.layers[static_cast<size_t>(i)].has_data());
    }
    EXPECT_EQ(paint.layers[11].name, "ground_elevation");
    EXPECT_EQ(paint.layers[11].id, kElevationLayerId);
    EXPECT_EQ(paint.layers[12].name, "ground_leveling");
    EXPECT_EQ(paint.layers[12].id, kLevelingLayerId);

    for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
        for (int32_t y = 0; y <= m_generator.cells_y; ++y) {
            const TerrainVertex& v = m_generator.vertex(x, y);
            ASSERT_EQ(v.z, v.base_height);
            ASSERT_EQ(v.tint, 0xFFFFFFFFu);
            for (int32_t m = 4; m < kGroundLayerCount; ++m)
                ASSERT_EQ(v.layer_weight[static_cast<size_t>(m)], 0.0f);
        }
    }
    // Ordinary paint layers go to ground layers from 4 up, so with nothing painted those have no
    // ground spec.
    for (int32_t m = 4; m < kGroundLayerCount; ++m)
        EXPECT_EQ(m_generator.layers[static_cast<size_t>(m)].ground_spec, -1) << m;
}

TEST_F(TerrainPaintTest, ElevationIsAddedToTheGeneratedHeight)
{
    GroundPaint paint = default_paint();
    const float generated = m_generator.vertex(10, 12).z;
    paint.layers[11].data.assign(51 * 51, 0);
    paint.layers[11].data[12 + 10 * 51] = core::float_bits(2.5f);
    // The second round shows that elevation does not pile up: the height is again generated + 2.5,
    // not generated + 5, because base_height stays without the paint.
    for (int round = 0; round < 2; ++round) {
        m_generator.generate(m_scene, &paint, false);
        EXPECT_EQ(m_generator.vertex(10, 12).z, generated + 2.5f) << "generation " << round;
        EXPECT_EQ(m_generator.vertex(10, 12).base_height, generated);
        EXPECT_EQ(m_generator.vertex(10, 12).elevation, 2.5f);
        EXPECT_EQ(m_scene.grid->at(10, 12).height, generated + 2.5f) << "the height grid sees the paint";
    }
}

TEST_F(TerrainPaintTest, PaintedLayersAndTintsSitAboveTheGeneratedOnes)
{
    GroundPaint paint = default_paint();
    paint.layers[0].name = "desert";
    paint.layers[0].id = 6;
    paint.layers[0].data.assign(51 * 51, 0);
    paint.layers[0].data[7 + 3 * 51] = core::float_bits(1.0f);
    // Filled with 0xFFFFFFFF, the tint of an unpainted vertex, so that only the one entry set next
    // changes anything.
    paint.layers[12].data.assign(51 * 51, 0xFFFFFFFFu);
    paint.layers[12].data[7 + 3 * 51] = 0xFF806040u;
    m_generator.generate(m_scene, &paint, false);
    const GroundLayer& layer = m_generator.layers[4];
    EXPECT_EQ(layer.ground_spec, 6);
    EXPECT_EQ(layer.material_name, script::ground_specs()[6].material_name);
    EXPECT_EQ(layer.spec_flags, script::ground_specs()[6].flags);
    EXPECT_EQ(layer.uv_scale, script::ground_specs()[6].uv_scale);
    EXPECT_EQ(m_generator.top_layer(3, 7), 4);
    EXPECT_EQ(m_generator.vertex(3, 7).tint, 0xFF806040u);
    EXPECT_EQ(m_generator.vertex(3, 8).tint, 0xFFFFFFFFu);
    // Coverage is the mean over the cell's corners: only vertex (3, 7) has weight 1, so (1 + 0 + 0
    // + 0) / 4 = 0.25.
    EXPECT_FLOAT_EQ(m_generator.cell(3, 7).coverage[4], 0.25f) << "one of four corners, nothing above it";
    EXPECT_EQ(m_generator.layers[5].ground_spec, -1) << "layers without data keep their spec: none";
}

// Only paint layers 0 to 10 have a ground layer (4 to 14) to receive them.
TEST_F(TerrainPaintTest, OrdinaryLayersPastTheLastGroundLayerAreIgnored)
{
    GroundPaint paint = default_paint();
    paint.layers[11].name = "earth";
    // An ordinary id in slot 11 makes it an ordinary layer, whose target would be ground layer 11
    // + 4 = 15, one past the last.
    paint.layers[11].id = 5;
    paint.layers[11].data.assign(51 * 51, core::float_bits(1.0f));
    paint.layers[12].data.assign(51 * 51, 0xFF102030u);
    m_generator.site_name = "scn_eleven_layers";
    clear_log();
    m_generator.generate(m_scene, &paint, false);
    m_generator.generate(m_scene, &paint, false);
    // Two generations but one message: the warning is not repeated for the same site.
    EXPECT_EQ(count_logged("Ground paint layer 11 of site scn_eleven_layers has no ground layer"), 1);
    EXPECT_EQ(m_generator.vertex(4, 4).elevation, 0.0f);
    EXPECT_EQ(m_generator.vertex(4, 4).tint, 0xFF102030u) << "the layers after it still apply";
    EXPECT_EQ(m_generator.layers[14].ground_spec, -1);
}

TEST_F(TerrainPaintTest, ASmallerPaintWarnsOnceAndPaintsWhatItCovers)
{
    GroundPaint paint;
    paint.layer_count = 13;
    paint.elevation_layer = 11;
    paint.leveling_layer = 12;
    // The paint is too narrow in x (20 of 51 vertices) and longer than needed in y (60). Column 19
    // is the last one it covers, so column 20 keeps the plain tint.
    paint.vertices_x = 20;
    paint.vertices_y = 60;
    paint.layers[11].id = kElevationLayerId;
    paint.layers[12].id = kLevelingLayerId;
    paint.layers[12].data.assign(20 * 60, 0xFF00FF00u);
    m_generator.site_name = "scn_small_paint";
    clear_log();
    m_generator.generate(m_scene, &paint, false);
    m_generator.generate(m_scene, &paint, false);
    EXPECT_EQ(count_logged("Ground paint is smaller than terrain for site scn_small_paint"), 1);
    EXPECT_EQ(m_generator.vertex(19, 50).tint, 0xFF00FF00u);
    EXPECT_EQ(m_generator.vertex(20, 50).tint, 0xFFFFFFFFu);
}

}  // namespace

}  // namespace zyn::scene

// The ground paint of a site's scene-object file as the mission reads it:
// a fixture section decoded (weights as byte / 255, the leveling layer's
// marker for cells without a value, more than 13 layers read as 13), and
// sections whose size does not fit the site's terrain refused.

#include "mission/start/mission_ground_paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/little_endian.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_code.h"
#include "script/record_fixture.h"

namespace zyn::mission {
namespace {

// Writes a section the way scene-object files hold it: little-endian words.
class SectionWriter {
public:
    SectionWriter& word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    SectionWriter& integer(int32_t value) { return word(static_cast<uint32_t>(value)); }
    SectionWriter& real(float value) { return word(core::float_bits(value)); }
    SectionWriter& byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    SectionWriter& name(const std::string& text)
    {
        integer(static_cast<int32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // A layer without painted values.
    SectionWriter& empty_layer(int32_t id, const std::string& layer_name)
    {
        return integer(id).name(layer_name).integer(0);
    }

    std::vector<uint8_t> bytes;
};

// 20 layers declared over 3 x 2 vertices: a weight layer, ten empty ones,
// the elevation and the leveling layers, then seven the reader never reaches.
std::vector<uint8_t> fixture_section()
{
    SectionWriter w;
    w.integer(20).integer(3).integer(2);
    // Layer 0: one default, two bytes (255, 51), three defaults.
    w.integer(-1).name("gravel").integer(1).integer(1).integer(2).byte(255).byte(51).integer(3);
    for (int32_t i = 1; i <= 10; ++i)
        w.empty_layer(-1, "none");
    // Layer 11, the elevation: six floats, no default run first.
    w.integer(scene::kElevationLayerId).name("ground_elevation").integer(1).integer(0).integer(6);
    for (float height : {0.5f, -1.0f, 2.0f, 0.0f, 0.25f, 3.0f})
        w.real(height);
    // Layer 12, the leveling: two cells without a value, one colour, three without.
    w.integer(scene::kLevelingLayerId)
        .name("ground_leveling")
        .integer(1)
        .integer(2)
        .integer(1)
        .word(0xFF102030u)
        .integer(3);
    for (int32_t i = 13; i < 20; ++i)
        w.empty_layer(-1, "never_read");
    return w.bytes;
}

class MissionGroundPaintTest : public script::RecordTest {
protected:
    static constexpr GroundPaintLimits kLimits{41, 41};
};

TEST_F(MissionGroundPaintTest, TheFixtureDecodes)
{
    scene::GroundPaint paint;
    ASSERT_TRUE(read_ground_paint(fixture_section(), kLimits, core::EngineString("scn_fixture"), paint));
    EXPECT_EQ(paint.layer_count, 13) << "20 layers read as 13";
    EXPECT_EQ(paint.elevation_layer, 11);
    EXPECT_EQ(paint.leveling_layer, 12);
    EXPECT_EQ(paint.vertices_x, 3);
    EXPECT_EQ(paint.vertices_y, 2);
    EXPECT_EQ(paint.layers[0].name, "gravel");
    EXPECT_EQ(paint.layers[0].id, -1);
    // Values fill the vertices in stored order: index y + x * 2.
    const float weights[] = {0.0f, 1.0f, 51.0f / 255.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(paint.float_at(0, i / 2, i % 2), weights[i]) << i;
    EXPECT_FALSE(paint.layers[5].has_data());
    EXPECT_FLOAT_EQ(paint.float_at(11, 2, 1), 3.0f);
    EXPECT_FLOAT_EQ(paint.float_at(11, 0, 1), -1.0f);
    EXPECT_EQ(paint.layers[12].id, scene::kLevelingLayerId);
    const uint32_t leveling[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF102030u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(paint.word_at(12, i / 2, i % 2), leveling[i]) << i;
}

TEST_F(MissionGroundPaintTest, PaintTheSitesTerrainCannotHoldIsRefused)
{
    struct Case {
        const char* what;
        int32_t layers;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"wider than the terrain", 1, 42, 2},
        {"taller than the terrain", 1, 3, 1000000},
        {"a negative width", 1, -3, 2},
        {"a negative layer count", -2, 3, 2},
    };
    for (const Case& c : cases) {
        SectionWriter w;
        w.integer(c.layers).integer(c.width).integer(c.height).empty_layer(-1, "none");
        scene::GroundPaint paint;
        paint.layer_count = 4;
        EXPECT_FALSE(read_ground_paint(w.bytes, kLimits, core::EngineString("scn_far"), paint)) << c.what;
        EXPECT_EQ(paint.layer_count, 0) << c.what;
        EXPECT_TRUE(logged("Ground paint of site scn_far refused: " + std::to_string(c.layers) + " layers of " +
                           std::to_string(c.width) + " x " + std::to_string(c.height) +
                           " vertices on a terrain of 41 x 41"))
            << c.what;
    }
    // A run that promises more values than the section holds.
    SectionWriter damaged;
    damaged.integer(1).integer(3).integer(2).integer(-1).name("gravel").integer(1).integer(0).integer(6).byte(1);
    scene::GroundPaint paint;
    EXPECT_FALSE(read_ground_paint(damaged.bytes, kLimits, core::EngineString("scn_short"), paint));
    EXPECT_TRUE(logged("Ground paint of site scn_short refused: "));
}

TEST_F(MissionGroundPaintTest, LimitsFollowTheTerrainsCells)
{
    struct Case {
        float size_x;
        float size_y;
        int32_t polygon;
        GroundPaintLimits limits;
    };
    const Case cases[] = {
        {300.0f, 300.0f, 1, {101, 101}},  // cells of 3 m
        {50.0f, 900.0f, 0, {41, 251}},    // at least 40 cells, at most 250
        {240.0f, 120.0f, 2, {61, 41}},
    };
    for (const Case& c : cases) {
        scene::TerrainCode code;
        code.set_size_x(c.size_x);
        code.set_size_y(c.size_y);
        code.set_polygon_size(c.polygon);
        const GroundPaintLimits limits = ground_paint_limits(code);
        EXPECT_EQ(limits.vertices_x, c.limits.vertices_x) << c.size_x;
        EXPECT_EQ(limits.vertices_y, c.limits.vertices_y) << c.size_y;
    }
}

}  // namespace
}  // namespace zyn::mission

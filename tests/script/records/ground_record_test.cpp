// The ground specs of Data\ground_specs.txt: a record with flags 0 takes
// the default green and reads no colour, so the next record starts at its
// name; flag 4 reads three colour numbers; "none" names no detail
// material; the table is found by name. (The materials the names find, or
// the default and one warning for a missing one, are looked up by the
// resources library: tests/resources/files/record_lookups_test.cpp.)

#include "script/records/ground_spec.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/text_file_reader.h"
#include "script/record_fixture.h"

namespace zyn::script {

namespace {

class GroundSpecTest : public RecordTest {
protected:
    void TearDown() override
    {
        ground_specs() = {};
        RecordTest::TearDown();
    }
};

TEST_F(GroundSpecTest, OnlyTheColourFlagReadsAColour)
{
    std::string text = "gray_stone 0 ground_stone 2.5 none\n"
                       "green_grass 4 ground_grass 1.0 ground_grass_detail 0.1 0.2 0.3\n"
                       "dry_earth 6 ground_earth 0.5 none 0.9 0.8 0.7\n";
    for (int32_t i = 3; i < kGroundSpecCount; ++i)
        text += "ground_" + std::to_string(i) + " 0 ground_stone 1.0 none\n";
    core::TextFileReader reader;
    open_text(reader, text);
    read_ground_specs(reader);
    struct Case {
        int32_t index;
        const char* name;
        uint32_t flags;
        const char* material;
        float scale;
        const char* detail;
        core::Color color;
    } cases[] = {
        {0, "gray_stone", 0, "ground_stone", 2.5f, "", kDefaultGroundSpecColor},
        {1, "green_grass", 4, "ground_grass", 1.0f, "ground_grass_detail", {0.1f, 0.2f, 0.3f, 1.0f}},
        {2, "dry_earth", 6, "ground_earth", 0.5f, "", {0.9f, 0.8f, 0.7f, 1.0f}},
        {10, "ground_10", 0, "ground_stone", 1.0f, "", kDefaultGroundSpecColor},
    };
    for (const Case& c : cases) {
        const GroundSpec& ground = ground_specs()[static_cast<size_t>(c.index)];
        EXPECT_EQ(std::string(ground.name.c_str()), c.name) << c.index;
        EXPECT_EQ(ground.flags, c.flags) << c.name;
        EXPECT_EQ(std::string(ground.material_name.c_str()), c.material) << c.name;
        EXPECT_FLOAT_EQ(ground.uv_scale, c.scale) << c.name;
        EXPECT_EQ(std::string(ground.detail_material_name.c_str()), c.detail) << c.name;
        EXPECT_EQ(ground.has_detail_material(), c.detail[0] != '\0') << c.name;
        EXPECT_FLOAT_EQ(ground.color.r, c.color.r) << c.name;
        EXPECT_FLOAT_EQ(ground.color.g, c.color.g) << c.name;
        EXPECT_FLOAT_EQ(ground.color.b, c.color.b) << c.name;
        EXPECT_FLOAT_EQ(ground.color.a, c.color.a) << c.name;
    }
    EXPECT_EQ(find_ground_spec_by_name(core::EngineString("dry_earth")), 2);
    EXPECT_EQ(find_ground_spec_by_name(core::EngineString("Dry_Earth")), -1) << "names match exactly";
}

}  // namespace

}  // namespace zyn::script

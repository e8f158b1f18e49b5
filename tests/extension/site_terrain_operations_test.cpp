// The extension set's site terrain operations through both executors: the
// terrain code's fields set within their bounds and written back as the
// site's text, an empty text taken as the all-zero code, the site's other
// terrain values, bad site ids refused, and the edit-mode switch.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "extension_fixture.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_code.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"

namespace zyn::extension {
namespace {

constexpr int32_t kCoded = 0;  // a site with a terrain code
constexpr int32_t kBlank = 1;  // a site whose code text is empty

// Loads two sites from a small scenes file, so that site ids 0 and 1 are valid and 2 is the first
// invalid one. The terrain code is kept as text in the site, and the tests parse that text to see
// what an operation did.
class SiteTerrainTest : public ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        // The site table is program-wide, so sites left from elsewhere would shift the ids used
        // here.
        scene::clear_sites();
        core::TextFileReader sites;
        ASSERT_TRUE(
            sites.open(m_home
                           .write_file("scenes.txt", "2\nscn_coded Coded 0 none none -40 -30 60 50 -10 "
                                                     "0x000000010000000200000003000000040000000580000006\n 0\n 0\n 0\n"
                                                     "scn_blank Blank 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n")
                           .c_str()));
        scene::read_sites(sites);
        // The file's line needs some token for the code, so the text is emptied only after
        // reading.
        scene::find_site(kBlank)->terrain_code = "";
    }
    void TearDown() override
    {
        scene::clear_sites();
        config::settings::general.bEditMode = false;
        ExtensionTest::TearDown();
    }
    // Parses the site's text afresh on each call, so a field counts as set only if it was written
    // back to the text.
    static scene::TerrainCode code_of(int32_t site)
    {
        scene::TerrainCode code;
        code.parse(scene::find_site(site)->terrain_code);
        return code;
    }
};

TEST_F(SiteTerrainTest, EachFieldIsSetWithinItsBoundsAndTheRestOfTheCodeKept)
{
    struct Case {
        script::Opcode opcode;
        int64_t value;
        int32_t (scene::TerrainCode::*field)() const;
        int32_t stored;
    };
    // Values above a field's bound are cut to it: 150 becomes 99 for the valley, 20 becomes 15 for
    // the region type and 9 becomes 3 for the polygon size. Negative values also end at the upper
    // bound, not at 0, as the -1 and -3 cases show.
    const Case cases[] = {
        {script::kOpSetSiteTerrainSeed, 123456, &scene::TerrainCode::terrain_seed, 123456},
        {script::kOpSetSiteRiverSeed, 77, &scene::TerrainCode::river_seed, 77},
        {script::kOpSetSiteFloraSeed, 9, &scene::TerrainCode::flora_seed, 9},
        {script::kOpSetSiteValley, 150, &scene::TerrainCode::valley, 99},
        {script::kOpSetSiteValley, -1, &scene::TerrainCode::valley, 99},
        {script::kOpSetSiteHillHeight, 200, &scene::TerrainCode::hill_height, 127},
        {script::kOpSetSiteHillHeight, -1, &scene::TerrainCode::hill_height, 127},
        {script::kOpSetSiteRuggedness, 50, &scene::TerrainCode::ruggedness, 50},
        {script::kOpSetSiteVegetation, 100, &scene::TerrainCode::vegetation, 99},
        {script::kOpSetSiteVegetation, -3, &scene::TerrainCode::vegetation, 99},
        {script::kOpSetSiteRegionType, 20, &scene::TerrainCode::region_type, 15},
        {script::kOpSetSitePolygonSize, 9, &scene::TerrainCode::polygon_size, 3},
        {script::kOpSetSiteDisableGrass, 5, &scene::TerrainCode::disable_grass, 2},
    };
    // All cases change the same site in turn, so each one starts from the code left by the one
    // before.
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.opcode, {kCoded, c.value}));
        EXPECT_EQ((code_of(kCoded).*c.field)(), c.stored) << c.opcode << " " << c.value;
    }
    ASSERT_TRUE(run(script::kOpSetSiteDeepWater, {kCoded, 4}));
    EXPECT_TRUE(code_of(kCoded).deep_water());
    // The seed set in the loop must survive the later flag change, as each operation replaces its
    // own bits and keeps the others.
    EXPECT_EQ(code_of(kCoded).river_seed(), 77);
    ASSERT_TRUE(run(script::kOpSetSitePlaceRiver, {kCoded, 0}));
    EXPECT_FALSE(code_of(kCoded).place_river());
    EXPECT_EQ(scene::find_site(kCoded)->terrain_code.get_length(), scene::kTerrainCodeTextLength);
}

TEST_F(SiteTerrainTest, TheSizeIsCappedPerAxisAndTheTerrainSeedKeepsItsTopBit)
{
    // The text puts the highest word first, so the last eight digits are words[0], here with only
    // its top bit set.
    scene::find_site(kCoded)->terrain_code = "0x000000000000000000000000000000000000000080000000";
    // Each axis has its own cap: 2000 is cut to 1023 while 5 stays as given.
    ASSERT_TRUE(run(script::kOpSetSiteSize, {kCoded, 2000, 5}));
    EXPECT_EQ(code_of(kCoded).size_x(), 1023);
    EXPECT_EQ(code_of(kCoded).size_y(), 5);
    ASSERT_TRUE(run(script::kOpSetSiteTerrainSeed, {kCoded, 42}));
    // 42 is 0x2A; joined with the kept top bit 0x80000000 it makes 0x8000002A.
    EXPECT_EQ(code_of(kCoded).words[0], 0x8000002Au);
}

TEST_F(SiteTerrainTest, AnEmptyCodeIsTheAllZeroCodeWrittenBackWithTheChangedField)
{
    ASSERT_TRUE(run(script::kOpSetSiteVegetation, {kBlank, 40}));
    // The text is six words of eight digits, so the 05000000 is words[4]. It equals 40 shifted
    // left by 21 bits; all other bits stay 0.
    EXPECT_STREQ(scene::find_site(kBlank)->terrain_code.c_str(), "0x000000000500000000000000000000000000000000000000");
}

TEST_F(SiteTerrainTest, FlagsWaterBoundsAndOuterTerrainAreSetAndTheChecksumDropped)
{
    scene::Site& site = *scene::find_site(kCoded);
    // Set to a nonzero value first, so the check for 0 shows that changing the flags cleared it.
    site.record_crc = 1234;
    ASSERT_TRUE(run(script::kOpSetSiteFlags, {kCoded, 0x300}));
    EXPECT_EQ(site.flags, 0x300);
    EXPECT_EQ(site.record_crc, 0u);
    ASSERT_TRUE(run(script::kOpSetSiteWaterLevel, {kCoded, -250}));
    // Lengths come in as fixed point with multiplier 100: -250 is -2.5, and a bound of 2000 below
    // is 20.
    EXPECT_FLOAT_EQ(site.water_level, -2.5f);
    // The bounds follow the site id in the order min x, min y, max x, max y.
    const script::Statement bounds = test_support::make_statement(script::kOpSetSiteBounds,
                                                                  {kCoded, -1000, -500, 2000, 1500});
    ASSERT_TRUE(script::execute_operation(bounds, nullptr, 0, false));
    EXPECT_FLOAT_EQ(site.area_min_x, -10.0f);
    EXPECT_FLOAT_EQ(site.area_min_y, -5.0f);
    EXPECT_FLOAT_EQ(site.area_max_x, 20.0f);
    EXPECT_FLOAT_EQ(site.area_max_y, 15.0f);
    // The operation takes the number of a string register, not a text, so the name is put in
    // register 2 first.
    context().string_registers[2] = "outer_mountains";
    ASSERT_TRUE(run(script::kOpSetSiteOuterTerrain, {kCoded, 2}));
    EXPECT_STREQ(site.outer_terrain.c_str(), "outer_mountains");
}

TEST_F(SiteTerrainTest, ABadSiteIsReportedAndNothingChanges)
{
    // Copied into its own string, because a reference into the site would change along with it and
    // hide a difference.
    const std::string before = scene::find_site(kCoded)->terrain_code.c_str();
    ASSERT_TRUE(run(script::kOpSetSiteValley, {2, 10}));
    EXPECT_TRUE(logged("Invalid Scene ID: 2"));
    ASSERT_TRUE(run(script::kOpSetSiteFlags, {-1, 10}));
    EXPECT_TRUE(logged("Invalid Scene ID: -1"));
    EXPECT_EQ(scene::find_site(kCoded)->terrain_code.c_str(), before);
}

TEST_F(SiteTerrainTest, EditModeIsSwitchedOnAndOff)
{
    // Any nonzero value switches edit mode on, not just 1.
    ASSERT_TRUE(run(script::kOpSetEditMode, {3}));
    EXPECT_TRUE(config::settings::general.bEditMode);
    ASSERT_TRUE(run(script::kOpSetEditMode, {0}));
    EXPECT_FALSE(config::settings::general.bEditMode);
}

}  // namespace
}  // namespace zyn::extension

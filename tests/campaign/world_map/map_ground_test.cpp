// The map's ground on the writer's small map: the height and the terrain at
// map points through the map scene's grid, the Sample's towns and camp on
// land, and the terrain mix around the main party.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/terrain_codes.h"
#include "support/temp_home.h"

namespace zyn::campaign {

namespace {

using MapGroundTest = WorldMapTest;

float fixture_height(float x, float y) { return 0.1f * x + 0.05f * y; }

}  // namespace

TEST_F(MapGroundTest, TheGroundHeightIsTheFacesPlaneAtThePointAndNothingOffTheMap)
{
    load_fixture_map();
    struct Case {
        float x, y;
    };
    const Case inside[] = {{0.5f, 0.5f}, {15.25f, 3.75f}, {7.5f, 4.5f},  {3.0f, 9.0f} /* a corner */,
                           {0.0f, 0.0f}, {16.0f, 16.0f},  {12.5f, 8.5f}, {9.9f, 13.1f}};
    for (const Case& c : inside) {
        float z = -100.0f;
        ASSERT_TRUE(get_map_ground_height(c.x, c.y, z)) << c.x << ", " << c.y;
        EXPECT_NEAR(z, fixture_height(c.x, c.y), 1e-4f) << c.x << ", " << c.y;
    }
    const Case outside[] = {{-0.5f, 3.0f}, {16.5f, 3.0f}, {4.0f, -0.01f}, {4.0f, 40.0f}};
    for (const Case& c : outside) {
        float z = -100.0f;
        EXPECT_FALSE(get_map_ground_height(c.x, c.y, z)) << c.x << ", " << c.y;
        EXPECT_EQ(z, -100.0f);
    }
}

TEST_F(MapGroundTest, WithoutTheMapSceneNoGroundIsFound)
{
    load_fixture_map(false);
    float z = 0.0f;
    EXPECT_FALSE(get_map_ground_height(4.0f, 4.0f, z));
    EXPECT_EQ(find_map_face(4.0f, 4.0f), nullptr);
}

TEST_F(MapGroundTest, TheTerrainAtAPointIsTheCodeOfTheFaceUnderIt)
{
    load_fixture_map();
    struct Case {
        float x, y;
        int32_t code;
    };
    const Case cases[] = {
        {7.5f, 4.5f, kTerrainBridge}, {7.5f, 2.5f, kTerrainRiver},   {7.5f, 15.5f, kTerrainRiver},
        {8.0f, 13.0f, kTerrainOcean}, {12.5f, 8.5f, kTerrainPlain},  {12.5f, 3.5f, kTerrainMountain},
        {3.5f, 3.5f, kTerrainPlain},  {14.0f, 3.0f, kTerrainSteppe}, {-3.0f, 3.0f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terrain_at(c.x, c.y), c.code) << c.x << ", " << c.y;
}

TEST_F(MapGroundTest, TheSamplesPartiesStandOnLandOfTheSamplesWorld)
{
    load_map(test_support::source_dir() + "/game/Modules/Sample/map.txt", true);
    ASSERT_GT(map_mesh()->face_count(), 2000);
    // Every placed party of the Sample's source, as the module writer reads it.
    std::ifstream source(test_support::source_dir() + "/tools/module_writer/sample/parties.zmod");
    ASSERT_TRUE(source);
    std::string line;
    std::string party;
    int32_t placed = 0;
    while (std::getline(source, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "party")
            words >> party;
        if (word != "position")
            continue;
        float x = 0.0f;
        float y = 0.0f;
        words >> x >> y;
        const int32_t code = terrain_at(x, y);
        EXPECT_TRUE(core::is_land_terrain(code) && code != kTerrainBridge) << party << " stands on terrain " << code;
        float z = 0.0f;
        EXPECT_TRUE(get_map_ground_height(x, y, z)) << party;
        ++placed;
    }
    EXPECT_GE(placed, 5);  // the player's two parties, the two towns and the bandits
}

TEST_F(MapGroundTest, TerrainWeightsWithoutAMapSceneAreAllAFifth)
{
    load_fixture_map(false);
    const std::array<float, 16> weights = get_terrain_weights_near_main_party(campaign());
    for (float weight : weights)
        EXPECT_EQ(weight, 0.2f);
}

TEST_F(MapGroundTest, AFaceUnderTheMainPartyAddsTenAndOneEighteenAwayNothing)
{
    const test_support::TempHome home;
    // One desert square centred on (0, 0) and one plain square centred on (18, 0).
    const std::string path = home.write_file("map.txt", "8\n"
                                                        "-1 -1 0  1 -1 0  1 1 0  -1 1 0\n"
                                                        "17 -1 0  19 -1 0  19 1 0  17 1 0\n"
                                                        "2\n"
                                                        "5 0 4 0 1 2 3\n"
                                                        "3 0 4 4 5 6 7\n");
    load_map(path, true);
    campaign().main_party = make_party({regulars(3)}, 0.0f, 0.0f);
    std::array<float, 16> weights = get_terrain_weights_near_main_party(campaign());
    EXPECT_EQ(weights[kTerrainDesert], 10.0f);
    EXPECT_EQ(weights[kTerrainPlain], 0.0f);

    // Far from every face centre: no weight at all.
    campaign().get_main_party()->position = core::Vec3(100.0f, 100.0f, 0.0f);
    weights = get_terrain_weights_near_main_party(campaign());
    for (float weight : weights)
        EXPECT_EQ(weight, 0.0f);

    // At (9, 0.5): d² = 81.25 to both centres.
    campaign().get_main_party()->position = core::Vec3(9.0f, 0.5f, 0.0f);
    weights = get_terrain_weights_near_main_party(campaign());
    EXPECT_FLOAT_EQ(weights[kTerrainDesert], 10.0f / 81.25f);
    EXPECT_FLOAT_EQ(weights[kTerrainPlain], 10.0f / 81.25f);
}

TEST_F(MapGroundTest, TheFixtureMapsWeightsCountOnlyCodesBelowSixteenNearTheParty)
{
    load_fixture_map();
    campaign().main_party = make_party({regulars(3)}, 3.5f, 3.5f);
    const std::array<float, 16> weights = get_terrain_weights_near_main_party(campaign());
    // The party's own face adds 10; its eight neighbours at d² 1 and 2 add more plain.
    EXPECT_GT(weights[kTerrainPlain], 10.0f + 4 * 10.0f + 4 * 5.0f - 1e-3f);
    EXPECT_GT(weights[kTerrainRiver], 0.0f);
    EXPECT_GT(weights[kTerrainBridge], 0.0f);
    EXPECT_EQ(weights[kTerrainDesert], 0.0f);
}

}  // namespace zyn::campaign

// The map scene's mesh on the writer's small map: regions that keep the
// banks, the wall's two sides and the water apart as the map's codes ask,
// routes over the bridge and through the pass, and straight walks.

#include <algorithm>

#include <gtest/gtest.h>

#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map_fixture.h"
#include "config/campaign_settings.h"
#include "support/settings_guard.h"

namespace zyn::campaign {

namespace {

// Checks the map's face mesh after load_fixture_map has run, both by reading per-face values and
// by asking the mesh for routes and straight walks. The helpers turn a column and row into an
// index with fixture_face and use it unchecked, so the map must be loaded and the face must exist.
// The land and water regions found here agree with the route tests: faces of one region can be
// joined, while no land route leads to a water face. The ship test loads the map a second time to
// read a cost under another setting.
class MapRegionsTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        load_fixture_map();
    }

    static int16_t region(int32_t column, int32_t row)
    {
        return map_mesh()->faces[static_cast<size_t>(fixture_face(column, row))].region;
    }
    static bool route_visits(const resources::ManifoldRoute& route, int32_t face)
    {
        // The search stops at route.length, so entries the array holds beyond the route do not
        // count as visited.
        return std::find(route.faces.begin(), route.faces.begin() + route.length, face) !=
               route.faces.begin() + route.length;
    }
    static core::Vec3 centre(int32_t column, int32_t row)
    {
        return map_mesh()->faces[static_cast<size_t>(fixture_face(column, row))].centre;
    }
};

}  // namespace

TEST_F(MapRegionsTest, TheMapSceneOwnsTheMeshAsItsStaticCollisionOverItsBounds)
{
    ASSERT_NE(map_scene(), nullptr);
    EXPECT_EQ(map_mesh(), map_scene()->collision_manifold.get());
    EXPECT_EQ(world_map_cells().world_map_mesh, nullptr);
    EXPECT_EQ(map_mesh()->min.x, 0.0f);
    EXPECT_EQ(map_mesh()->max.y, 16.0f);
}

TEST_F(MapRegionsTest, LandAcrossTheBridgeAndThroughThePassIsOneRegionAndTheWaterAnother)
{
    const int16_t land = region(2, 2);
    EXPECT_GE(land, 0);
    EXPECT_EQ(region(10, 2), land);   // the river's other bank
    EXPECT_EQ(region(14, 14), land);  // beyond the wall
    const int16_t water = region(7, 2);
    EXPECT_NE(water, land);
    EXPECT_EQ(region(8, 13), water);  // the lake joins its river
    EXPECT_EQ(region(7, 15), water);
}

TEST_F(MapRegionsTest, ARouteCrossesTheRiverOnTheBridgeAndTheWallThroughThePass)
{
    resources::ManifoldRoute route;
    // Both ends lie in row 2, but the bridge is in row 4 and the pass in row 8, so the route has
    // to leave its row and come back.
    ASSERT_TRUE(map_mesh()->find_path(fixture_face(2, 2), fixture_face(14, 2), route, {}, true));
    EXPECT_TRUE(route_visits(route, fixture_face(7, 4)));
    EXPECT_TRUE(route_visits(route, fixture_face(12, 8)));
    for (int32_t i = 0; i < route.length; ++i) {
        const int32_t code = map_mesh()->faces[static_cast<size_t>(route.faces[static_cast<size_t>(i)])].kind;
        EXPECT_NE(code, kTerrainRiver);
        EXPECT_NE(code, kTerrainMountain);
        EXPECT_NE(code, kTerrainOcean);
    }
    // The route's last entry is the target face itself, not the face before it.
    EXPECT_EQ(route.faces[static_cast<size_t>(route.length - 1)], fixture_face(14, 2));
}

TEST_F(MapRegionsTest, NoLandRouteLeadsOntoTheLake)
{
    resources::ManifoldRoute route;
    EXPECT_FALSE(map_mesh()->find_path(fixture_face(2, 2), fixture_face(8, 13), route, {}, true));
}

TEST_F(MapRegionsTest, AStraightWalkIsClearOnOneBankAndBlockedByTheRiverOrTheWall)
{
    resources::Manifold& mesh = *map_mesh();
    struct Case {
        int32_t from_column, from_row, to_column, to_row;
        bool clear;
    };
    // The blocked walks differ from clear ones mainly by row: row 4 crosses column 7 on the bridge
    // and row 2 meets the river, just as row 8 goes through column 12 and row 2 meets the wall.
    const Case cases[] = {
        {1, 1, 5, 6, true},   {2, 4, 10, 4, true} /* along the bridge's row */, {2, 2, 10, 2, false},
        {9, 2, 14, 2, false}, {9, 8, 14, 8, true} /* through the pass */,
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mesh.is_straight_path_clear(fixture_face(c.from_column, c.from_row),
                                              centre(c.from_column, c.from_row), fixture_face(c.to_column, c.to_row),
                                              centre(c.to_column, c.to_row), 64),
                  c.clear)
            << c.from_column << "," << c.from_row << " to " << c.to_column << "," << c.to_row;
    }
}

TEST_F(MapRegionsTest, StrictShipPathsMakeTheBridgeTheLinkBetweenWaterAndLand)
{
    // The setting is global and outlives the fixture, hence the guard taken before it is changed.
    const test_support::SettingsGuard<config::settings::CampaignAiSettings> guard{config::settings::campaign_ai};
    // Copied as a number before the second load, so it still holds the cost from the first. The
    // flag must be off at that point, or this cost would not be a blocked one.
    const float lenient = map_mesh()->faces[static_cast<size_t>(fixture_face(7, 4))].cost[0];
    config::settings::campaign_ai.bUseStrictPathfindingForShips = true;
    load_fixture_map();
    // Side 0 of the bridge runs to the river face below it.
    EXPECT_GE(lenient, resources::Manifold::kBlockedCost);
    EXPECT_LT(map_mesh()->faces[static_cast<size_t>(fixture_face(7, 4))].cost[0], resources::Manifold::kBlockedCost);
}

}  // namespace zyn::campaign

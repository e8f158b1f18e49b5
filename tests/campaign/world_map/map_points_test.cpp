// The face under a point with the caller's face tried first, the region
// rule of a step, the plane height of a face and the random points near a
// centre, on the test map.

#include <gtest/gtest.h>

#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/random/crt_random.h"

namespace zyn::campaign {

namespace {

class MapPointsTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        load_fixture_map();
        core::crt_srand(11);
    }
    static int16_t region_at(float x, float y)
    {
        return map_mesh()->faces[static_cast<size_t>(find_map_face_id(x, y, -1))].region;
    }
};

}  // namespace

TEST_F(MapPointsTest, TheFaceUnderAPointIsTheHintWhenItHoldsThePoint)
{
    struct Case {
        float x, y;
        int32_t hint;
        int32_t face;
    };
    const Case cases[] = {
        {2.5f, 3.5f, fixture_face(2, 3), fixture_face(2, 3)},
        {2.5f, 3.5f, fixture_face(9, 9), fixture_face(2, 3)},  // a wrong hint: the grid's answer
        {2.5f, 3.5f, -1, fixture_face(2, 3)},
        {2.5f, 3.5f, 100000, fixture_face(2, 3)},
        {15.9f, 0.1f, -1, fixture_face(15, 0)},
        {-0.5f, 3.5f, fixture_face(0, 3), -1},
        {20.0f, 20.0f, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_map_face_id(c.x, c.y, c.hint), c.face) << c.x << "," << c.y << " hint " << c.hint;
}

TEST_F(MapPointsTest, AStepKeepsToOneRegionOrCrossesABridgeBetweenTwo)
{
    struct Case {
        int32_t new_column, new_row, current_column, current_row;
        bool connect;
    };
    const Case cases[] = {
        {3, 3, 2, 3, true},    // plain to plain
        {7, 3, 6, 3, false},   // plain onto the river
        {7, 4, 6, 4, true},    // plain onto the bridge
        {8, 4, 7, 4, true},    // bridge onto the far bank
        {7, 4, 7, 3, true},    // river onto the bridge
        {7, 3, 7, 4, true},    // bridge onto the river
        {7, 2, 7, 1, true},    // along the river
        {12, 8, 11, 8, true},  // into the pass
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map_faces_connect(fixture_face(c.new_column, c.new_row),
                                    fixture_face(c.current_column, c.current_row)),
                  c.connect)
            << c.current_column << "," << c.current_row << " to " << c.new_column << "," << c.new_row;
    }
    EXPECT_FALSE(map_faces_connect(-1, fixture_face(2, 3)));
}

TEST_F(MapPointsTest, AFacesHeightIsItsPlanesOverThePoint)
{
    EXPECT_NEAR(map_face_height(fixture_face(4, 6), 4.25f, 6.75f), 0.1f * 4.25f + 0.05f * 6.75f, 1e-5f);
    EXPECT_NEAR(map_face_height(fixture_face(14, 1), 14.9f, 1.1f), 0.1f * 14.9f + 0.05f * 1.1f, 1e-5f);
}

TEST_F(MapPointsTest, ARandomPointNearACentreStaysInItsRegionAndRadius)
{
    const core::Vec2 centre{5.5f, 4.5f};
    const int16_t land = region_at(centre.x, centre.y);
    for (int32_t i = 0; i < 200; ++i) {
        const core::Vec2 point = random_point_near(3.0f, centre);
        EXPECT_LE(std::hypot(point.x - centre.x, point.y - centre.y), 3.0f) << i;
        EXPECT_EQ(region_at(point.x, point.y), land) << point.x << "," << point.y;
    }
    const core::Vec2 off_map{-5.0f, -5.0f};
    EXPECT_EQ(random_point_near(3.0f, off_map), off_map);
}

TEST_F(MapPointsTest, ARandomPointWithTerrainFindsWaterOrLand)
{
    for (int32_t i = 0; i < 50; ++i) {
        core::Vec2 point;
        ASSERT_TRUE(random_point_with_terrain(2.0f, {5.5f, 4.5f}, true, point));
        EXPECT_TRUE(is_water_terrain(terrain_at(point.x, point.y)) || terrain_at(point.x, point.y) == kTerrainBridge);
        ASSERT_TRUE(random_point_with_terrain(2.0f, {7.5f, 10.5f}, false, point));
        EXPECT_TRUE(is_land_terrain(terrain_at(point.x, point.y)));
    }
    core::Vec2 point;
    EXPECT_FALSE(random_point_with_terrain(0.2f, {2.5f, 2.5f}, true, point)) << "no water within reach";
    EXPECT_LE(std::hypot(point.x - 2.5f, point.y - 2.5f), 0.2f);
}

}  // namespace zyn::campaign

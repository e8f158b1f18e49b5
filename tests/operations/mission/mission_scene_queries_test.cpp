// The position operations that ask the running mission's scene, run by the
// script machine against a mission with a floor in its scene: a clear
// segment, the heights above terrain and ground, standing a register on the
// ground inside the mission's area.

#include <gtest/gtest.h>

#include <memory>

#include "mission/scene_floor.h"
#include "operations/mission_operation_fixture.h"
#include "operations/mission/mission_scene_queries.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"

namespace zyn::operations {

namespace {

constexpr float kFloorHeight = 2.0f;

class MissionSceneQueriesTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // The floor is a site prop: a body in the physics bridge's world too.
        scene::physics_bridge().start();
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        mission::Mission& m = the_mission();
        m.scene = std::make_unique<scene::Scene>();
        m.outer_bounds = {-10.0f, -10.0f, 10.0f, 10.0f};
        // A floor over the left half of the area; the scene has no terrain (height 0).
        mission::add_scene_floor(*m.scene, -10.0f, -10.0f, 0.0f, 10.0f, kFloorHeight);
    }
    void TearDown() override
    {
        MissionOperationTest::TearDown();
        scene::physics_bridge().shut_down();
    }
};

TEST_F(MissionSceneQueriesTest, SegmentsThroughTheFloorAreBlocked)
{
    struct Case {
        const char* what;
        core::Vec4 a, b;
        bool clear;
    };
    const Case cases[] = {
        {"above the floor", {-5.0f, 0.0f, 5.0f, 0.0f}, {-3.0f, 1.0f, 6.0f, 0.0f}, true},
        {"down through the floor", {-5.0f, 0.0f, 5.0f, 0.0f}, {-5.0f, 0.0f, -1.0f, 0.0f}, false},
        {"beside the floor", {5.0f, 0.0f, 5.0f, 0.0f}, {5.0f, 0.0f, 1.0f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        pos(1).origin = c.a;
        pos(2).origin = c.b;
        EXPECT_EQ(run(script::kOpSegmentIsClear, {1, 2}), c.clear) << c.what;
    }
}

TEST_F(MissionSceneQueriesTest, HeightsAboveTerrainAndGround)
{
    struct Case {
        const char* what;
        core::Vec4 at;
        int64_t above_terrain, above_ground;
    };
    const Case cases[] = {
        {"over the floor", {-5.0f, 1.0f, 5.0f, 0.0f}, 500, 300},
        {"off the floor: the terrain is the ground", {5.0f, 1.0f, 5.0f, 0.0f}, 500, 500},
    };
    for (const Case& c : cases) {
        pos(1).origin = c.at;
        reg(0) = kUntouched;
        ASSERT_TRUE(run(script::kOpStoreHeightAboveTerrain, {register_operand(0), 1}));
        EXPECT_EQ(reg(0), c.above_terrain) << c.what;
        ASSERT_TRUE(run(script::kOpStoreHeightAboveGround, {register_operand(0), 1}));
        EXPECT_EQ(reg(0), c.above_ground) << c.what;
    }
}

TEST_F(MissionSceneQueriesTest, SetZToGroundOnlyInsideTheArea)
{
    pos(1).origin = {-5.0f, 1.0f, 5.0f, 0.0f};
    EXPECT_TRUE(run(script::kOpSetZToGround, {1}));
    EXPECT_FLOAT_EQ(pos(1).origin.z, kFloorHeight);
    pos(1).origin = {10.0f, 1.0f, 5.0f, 0.0f};  // x at the area's end: outside
    EXPECT_TRUE(run(script::kOpSetZToGround, {1}));
    EXPECT_FLOAT_EQ(pos(1).origin.z, 5.0f);
}

TEST_F(MissionSceneQueriesTest, GroundBelowAPointAndItsNormal)
{
    float height = 0.0f;
    core::Vec3 normal;
    ASSERT_TRUE(find_ground_below({-5.0f, 1.0f, 5.0f}, height, normal));
    EXPECT_FLOAT_EQ(height, kFloorHeight);
    EXPECT_NEAR(normal.z, 1.0f, 1e-5f);
    ASSERT_TRUE(find_ground_below({5.0f, 1.0f, 5.0f}, height, normal)) << "the scene is there, the face is not";
    EXPECT_EQ(normal, (core::Vec3{0.0f, 0.0f, 1.0f}));
}

}  // namespace

}  // namespace zyn::operations

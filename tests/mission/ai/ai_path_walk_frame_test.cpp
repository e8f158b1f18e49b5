// An AI soldier of a started battle over a flat site walks to a move target
// on the mission's navigation mesh: a row of faces is cut out between it
// and the target, so the straight line is no way; it plans a path through
// the gap, follows its points while Mission::update steps it, and arrives.
// The steering between way points stands in for the action layer: it
// looks at the way point and holds the forward key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "scene/navigation/nav_mesh_fixture.h"
#include "scene/scene.h"

namespace zyn::mission {
namespace {

constexpr float kFrame = 0.05f;
// The flat site: x from -40 to 60, y from -30 to 50; faces of 10 m.
constexpr float kSiteMinX = -40.0f;
constexpr float kSiteMinY = -30.0f;
constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 8;
constexpr float kFace = 10.0f;
// The wall: the faces of y 0..10 left of x 20.
constexpr int32_t kWallRow = 3;
constexpr int32_t kGapColumn = 6;

class AiPathWalkFrameTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        prepare_soldier_against_soldier();
    }
    // The mission's mesh over the whole site, 0.25 above the ground, with the wall cut out.
    static void build_mesh_with_wall(float ground)
    {
        Mission& m = the_mission();
        m.ai_mesh.clear();
        const std::vector<scene::NavFace*> faces = scene::build_grid_mesh(m.ai_mesh, kColumns, kRows, kFace,
                                                                          ground + scene::kNavMeshLift);
        for (scene::NavVertex* vertex : m.ai_mesh.vertices) {
            vertex->position.x += kSiteMinX;
            vertex->position.y += kSiteMinY;
        }
        m.ai_mesh.update_face_centres();
        m.ai_mesh.compute_slope_costs();
        for (int32_t column = 0; column < kGapColumn; ++column)
            faces[static_cast<size_t>(kWallRow * kColumns + column)]->enabled = false;
        m.scene->register_nav_faces();
    }
};

TEST_F(AiPathWalkFrameTest, AnAiSoldierPlansAroundAWallAndWalksItsPathToTheTarget)
{
    Mission& m = the_mission();
    m.start();
    Agent* walker = human_of_team(1);
    Agent* other = human_of_team(0);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(walker->controller, kControllerAi);
    // The test takes the action layer's part itself: the walker's own AI
    // (which would see the enemy and fight) stays out of it.
    walker->controller = kControllerRemotePlayer;
    place(*other, -35.0f, 45.0f);
    place(*walker, 5.0f, -15.0f);
    ASSERT_NE(m.scene, nullptr);
    ASSERT_EQ(m.scene->ai_mesh, &m.ai_mesh);
    build_mesh_with_wall(walker->position.z);

    ASSERT_NE(walker->update_nav_face(), nullptr);
    const core::Vec4 target{5.0f, 35.0f, walker->position.z, 0.0f};
    walker->move_to_position(0.0f, target);
    ASSERT_NE(walker->ai.move_target_face, nullptr);
    EXPECT_EQ(walker->ai.repath, 1) << "no path yet";

    float widest_x = walker->position.x;
    bool planned = false;
    int32_t points_taken = 0;
    int32_t frame = 0;
    for (; frame < 1200 && (walker->position - target).to_vec3().length() > 1.5f; ++frame) {
        // The action layer's part: plan when asked, advance, steer to the way point.
        walker->update_nav_face();
        if (walker->ai.repath != 0 && walker->nav_face != walker->ai.move_target_face) {
            walker->ai.path_valid = walker->plan_path() ? 1 : 0;
            walker->ai.repath = 0;
            planned = planned || walker->ai.path_valid != 0;
        }
        const int32_t index_before = walker->ai.path_index;
        walker->advance_path(false);
        if (walker->ai.path_valid != 0)
            points_taken += std::max(0, walker->ai.path_index - index_before);
        const core::Vec4 way = walker->ai.path_valid != 0
                                   ? walker->ai.path_points[static_cast<size_t>(walker->ai.path_index)].point
                                   : walker->ai.move_target_position;
        walker->look.set_yaw(std::atan2(-(way.x - walker->position.x), way.y - walker->position.y));
        walker->action_controls = kInputForward;
        m.update(kFrame, true);
        widest_x = std::max(widest_x, walker->position.x);
        ASSERT_FALSE(walker->position.y > 0.0f && walker->position.y < 10.0f && walker->position.x < 19.0f)
            << "walked through the wall at frame " << frame;
    }
    EXPECT_TRUE(planned);
    EXPECT_GT(points_taken, 0);
    EXPECT_GT(widest_x, 20.0f) << "went round through the gap";
    EXPECT_LE((walker->position - target).to_vec3().length(), 1.5f) << "arrived within " << frame << " frames";
    EXPECT_EQ(walker->nav_face, walker->ai.move_target_face);
    EXPECT_GE(m.path_search_stats[1] + m.path_search_stats[3], 1u) << "counted as searched";
}

TEST_F(AiPathWalkFrameTest, TheFaceUnderTheAgentFollowsItAndAJumpAcrossTheMeshAsksForANewPath)
{
    Mission& m = the_mission();
    m.start();
    Agent* walker = human_of_team(1);
    ASSERT_NE(walker, nullptr);
    place(*walker, 5.0f, -15.0f);
    build_mesh_with_wall(walker->position.z);
    const scene::NavFace* start = walker->update_nav_face();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->contains_point(walker->position.to_vec3()));
    walker->move_to_position(0.0f, core::Vec4{5.0f, 35.0f, walker->position.z, 0.0f});
    walker->ai.path_valid = walker->plan_path() ? 1 : 0;
    walker->ai.repath = 0;
    ASSERT_EQ(walker->ai.path_valid, 1);

    struct Case {
        const char* what;
        float x;
        float y;
        bool path_kept;
    };
    const Case cases[] = {
        {"the same face", 6.0f, -14.0f, true},
        {"the next face", 15.0f, -14.0f, true},
        {"across a corner", 25.0f, -5.0f, true},
        {"far across the mesh", 45.0f, 25.0f, false},
    };
    for (const Case& c : cases) {
        walker->ai.path_valid = 1;
        walker->ai.repath = 0;
        walker->position.x = c.x;
        walker->position.y = c.y;
        const scene::NavFace* now = walker->update_nav_face();
        ASSERT_NE(now, nullptr) << c.what;
        EXPECT_TRUE(now->contains_point(walker->position.to_vec3())) << c.what;
        EXPECT_EQ(walker->ai.path_valid != 0, c.path_kept) << c.what;
        EXPECT_EQ(walker->ai.repath, c.path_kept ? 0 : 1) << c.what;
        EXPECT_EQ(walker->update_nav_face(), now) << c.what << ": unmoved, the cached face";
    }
}

}  // namespace
}  // namespace zyn::mission

// Move targets and paths on a real navigation mesh: whether a new target
// keeps the old path, the scatter that shrinks until it lands inside the
// field, paths copied from a crowd only above the agent-count setting,
// each copy spread across the edges by the agent's formation side, and
// the walk along a path taking the next point once it can be walked to.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mission/agent/agent.h"
#include "mission/ai/ai_fixture.h"
#include "mission/ai/ai_move_flags.h"
#include "scene/navigation/nav_mesh_fixture.h"

namespace zyn::mission {
namespace {

// Twelve columns by three rows of 10 m faces make a field 120 m long and 30 m wide, so a point's
// column and row are its x and y divided by ten.
constexpr int32_t kAiPathsColumns = 12;
constexpr int32_t kAiPathsRows = 3;
constexpr float kAiPathsFace = 10.0f;
// Path statistics: far with a reused path, far without.
constexpr size_t kFarReused = 0;
// These two index the mission's path_search_stats. Both count plans for far targets, so one
// plan_path call shows up in one or the other depending on whether it copied a path.
constexpr size_t kFarSearched = 1;

// Lays a flat grid mesh over the test mission and puts fighters on it. No frame runs here: the
// tests set nav_face, path_valid and repath themselves and call the path methods directly.
class AiPathsTest : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        m_faces = scene::build_grid_mesh(the_mission().ai_mesh, kAiPathsColumns, kAiPathsRows, kAiPathsFace);
        the_mission().ai_mesh.compute_slope_costs();
        // The field's bounds match the mesh exactly, so a point inside the field also has a face
        // under it.
        the_mission().outer_bounds = {0.0f, 0.0f, kAiPathsColumns * kAiPathsFace, kAiPathsRows * kAiPathsFace};
    }
    void TearDown() override
    {
        the_mission().ai_mesh.clear();
        AiTest::TearDown();
    }
    [[nodiscard]] scene::NavFace* face(int32_t column, int32_t row) const
    {
        // The faces are stored row after row: face(11, 2) is 2 * 12 + 11 = 35, the last of the 36.
        // There is no range check, and column 12 would silently give the first face of the next
        // row.
        return m_faces[static_cast<size_t>(row * kAiPathsColumns + column)];
    }
    // A fighter standing on the face that holds (x, y).
    Agent& add_walker(float x, float y)
    {
        Agent& agent = add_fighter(kOwnTeam, x, y);
        // The cast truncates, so (95, 15) gives column 9, row 1. This holds for x from 0 to below
        // 120 and y from 0 to below 30.
        agent.nav_face = face(static_cast<int32_t>(x / kAiPathsFace), static_cast<int32_t>(y / kAiPathsFace));
        return agent;
    }
    // Planned as the action layer plans: the path is valid when one was found.
    static void plan(Agent& agent, const core::Vec4& target, const scene::NavFace* target_face)
    {
        // The target comes first because plan_path works from the target stored in the agent. The
        // request to plan is cleared even when no path was found.
        agent.set_move_target(target, target_face);
        agent.ai.path_valid = agent.plan_path() ? 1 : 0;
        agent.ai.repath = 0;
    }

    std::vector<scene::NavFace*> m_faces;
};

// Each case first plans to (115, 15), except the one that must start without a path, then sets a
// second target and checks only what set_move_target decided, without planning again.
TEST_F(AiPathsTest, ANewTargetKeepsThePathOnlyWhenItStillServes)
{
    // The first target lies at (115, 15) on face (11, 1).
    struct Case {
        const char* what;
        float start_x;
        bool planned_first;
        float target_x;
        float target_y;
        bool path_valid;
        int32_t repath;
    };
    // In the third case the target is 99 m from the agent, so 12 % allows 11.9 m and the path's
    // end is 11 m off; it lies on column 10, so only the distance rule can keep the path. In the
    // fourth, 16.3 m allows just 2 m while the end is 5 m off, so only the shared face keeps it.
    const Case cases[] = {
        {"a target on the agent's own face needs no path", 5.0f, true, 6.0f, 15.0f, false, 0},
        {"without a valid path a new one is planned", 5.0f, false, 95.0f, 15.0f, false, 1},
        {"a target within 12 % of its distance from the path's end keeps it", 5.0f, true, 104.0f, 15.0f, true, 0},
        {"a target on the face the path leads to keeps it", 95.0f, true, 111.0f, 12.0f, true, 0},
        {"a target far from the end needs a new path", 5.0f, true, 65.0f, 5.0f, false, 1},
    };
    for (const Case& c : cases) {
        Agent& agent = add_walker(c.start_x, 15.0f);
        if (c.planned_first)
            plan(agent, core::Vec4{115.0f, 15.0f, 0.0f, 0.0f}, face(11, 1));
        ASSERT_EQ(agent.ai.path_valid, c.planned_first ? 1 : 0) << c.what;
        const scene::NavFace* target_face = face(static_cast<int32_t>(c.target_x / kAiPathsFace),
                                                 static_cast<int32_t>(c.target_y / kAiPathsFace));
        agent.set_move_target(core::Vec4{c.target_x, c.target_y, 0.0f, 0.0f}, target_face);
        EXPECT_EQ(agent.ai.path_valid != 0, c.path_valid) << c.what;
        EXPECT_EQ(agent.ai.repath, c.repath) << c.what;
        EXPECT_EQ(agent.ai.move_flags, kMoveToPosition) << c.what;
        EXPECT_EQ(agent.ai.move_target_face, target_face) << c.what;
        EXPECT_EQ(agent.ai.followed_agent, -1) << c.what;
        the_mission().agent_pool.clear();
    }
}

TEST_F(AiPathsTest, AScatterThatMissesTheFieldShrinksAndTheLastTryIsUsed)
{
    Agent& agent = add_walker(5.0f, 15.0f);
    const core::Vec4 outside{500.0f, 500.0f, 0.0f, 0.0f};
    agent.move_to_position(10.0f, outside);
    // After 31 shrinks by a tenth, 10 m is down to about 0.38 m. The bound therefore fails if the
    // scatter stops shrinking early or a wider try is used.
    const float last_radius = 10.0f * std::pow(0.9f, 31.0f);
    EXPECT_LE(std::fabs(agent.ai.move_target_position.x - outside.x), last_radius + 1e-3f);
    EXPECT_LE(std::fabs(agent.ai.move_target_position.y - outside.y), last_radius + 1e-3f);
    EXPECT_EQ(agent.ai.move_target_face, nullptr) << "no face out there";

    const core::Vec4 inside{60.0f, 15.0f, 0.0f, 0.0f};
    // The scatter is random, hence the repeated draws. Within 4 m of (60, 15) each lands inside
    // the field, so the full radius is the limit.
    for (int32_t i = 0; i < 20; ++i) {
        agent.move_to_position(4.0f, inside);
        EXPECT_LE(std::fabs(agent.ai.move_target_position.x - inside.x), 4.0f);
        EXPECT_LE(std::fabs(agent.ai.move_target_position.y - inside.y), 4.0f);
    }
}

TEST_F(AiPathsTest, PathsAreCopiedFromTheCrowdOnlyWithMoreAgentsThanTheSetting)
{
    struct Case {
        const char* what;
        int32_t agents;
        int32_t setting;
        bool reused;
    };
    const Case cases[] = {
        {"12 agents: each searches", 12, 12, false},
        {"13 agents: the path is copied", 13, 12, true},
        {"the setting raised to 13", 13, 13, false},
    };
    for (const Case& c : cases) {
        config::settings::battle_ai.iMinNumAgentsForNavMeshReuse = c.setting;
        // The counters add up over plans, so they start from zero in each case. The leader's own
        // search then accounts for one, and the follower brings either a reuse or a second search.
        the_mission().path_search_stats = {};
        const core::Vec4 target{115.0f, 15.0f, 0.0f, 0.0f};
        Agent& leader = add_walker(5.0f, 15.0f);
        plan(leader, target, face(11, 1));
        // A straight run along the row has one path entry per face crossed, the start's and the
        // target's included: twelve for twelve columns.
        ASSERT_EQ(leader.ai.path_length, kAiPathsColumns) << c.what;
        Agent& follower = add_walker(6.0f, 12.0f);
        follower.ai.formation_offset[0] = 5.0f;
        // The extra fighters only raise the live count and are given no path, so the leader's is
        // the one to copy. They must be there before the follower plans, since the count has to
        // exceed the setting: 13 against 12 copies, 12 against 12 does not.
        while (the_mission().agent_pool.live_count() < c.agents)
            add_fighter(kOwnTeam, 50.0f, 5.0f);
        follower.set_move_target(target, face(11, 1));
        ASSERT_TRUE(follower.plan_path()) << c.what;
        EXPECT_EQ(the_mission().path_search_stats[kFarReused], c.reused ? 1u : 0u) << c.what;
        EXPECT_EQ(the_mission().path_search_stats[kFarSearched], c.reused ? 1u : 2u) << c.what;
        EXPECT_EQ(follower.ai.path_index, 0) << c.what;
        EXPECT_EQ(follower.ai.path_faces[static_cast<size_t>(follower.ai.path_length - 1)], face(11, 1)) << c.what;
        the_mission().agent_pool.clear();
    }
}

TEST_F(AiPathsTest, EdgeFractionsSpreadACrowdBetweenTwoAndEightTenthsOfEachEdge)
{
    struct Case {
        float side;
        float fraction;
    };
    // The values follow 0.2 + 0.6 times the fractional part of 0.09 * |side|. Side 5 gives 0.45
    // and so 0.47; side -111 gives 9.99, of which 0.99 remains, and so 0.794; side -100 gives
    // exactly 9 and wraps back to 0.2.
    const Case cases[] = {
        {0.0f, 0.2f}, {1.0f, 0.254f}, {5.0f, 0.47f}, {10.0f, 0.74f}, {-111.0f, 0.794f}, {-100.0f, 0.2f}, {2.5f, 0.335f},
    };
    for (const Case& c : cases) {
        const float f = ai_edge_fraction(c.side);
        EXPECT_NEAR(f, c.fraction, 1e-3f) << "side " << c.side;
        EXPECT_GE(f, 0.2f) << "side " << c.side;
        EXPECT_LT(f, 0.8f) << "side " << c.side;
    }
    // Two agents of a crowd copying one path walk on different lines, each
    // crossing every edge at its own fraction.
    config::settings::battle_ai.iMinNumAgentsForNavMeshReuse = 2;
    const core::Vec4 target{115.0f, 15.0f, 0.0f, 0.0f};
    Agent& leader = add_walker(5.0f, 15.0f);
    plan(leader, target, face(11, 1));
    const float sides[2] = {0.0f, 5.0f};
    std::vector<Agent*> copies;
    // Both copies are added before either plans: with the leader they make three agents, above the
    // setting of 2. Planning the first one straight away would find only two agents and search
    // instead.
    for (const float side : sides) {
        Agent& copy = add_walker(6.0f, 14.0f);
        copy.ai.formation_offset[0] = side;
        copies.push_back(&copy);
    }
    for (Agent* copy : copies) {
        copy->set_move_target(target, face(11, 1));
        ASSERT_TRUE(copy->plan_path());
    }
    ASSERT_EQ(the_mission().path_search_stats[kFarReused], 2u);
    for (size_t i = 0; i < copies.size(); ++i) {
        const AgentAi& ai = copies[i]->ai;
        const float f = ai_edge_fraction(sides[i]);
        // The loop stops before the last point, because twelve faces have only eleven edges
        // between them to cross.
        for (int32_t k = 0; k + 1 < ai.path_length; ++k) {
            const AiPathPoint& point = ai.path_points[static_cast<size_t>(k)];
            ASSERT_NE(point.edge, nullptr);
            const core::Vec3 expected = point.edge->a->position +
                                        (point.edge->b->position - point.edge->a->position) * f;
            EXPECT_NEAR(point.point.x, expected.x, 1e-4f);
            EXPECT_NEAR(point.point.y, expected.y, 1e-4f);
        }
    }
    // The fractions 0.2 and 0.47 on a 10 m edge lie 2.7 m apart.
    EXPECT_GT(std::fabs(copies[0]->ai.path_points[1].point.y - copies[1]->ai.path_points[1].point.y), 2.0f);
}

TEST_F(AiPathsTest, AWalkerTakesThePathPointsInTurnUntilItCanWalkStraightToItsTarget)
{
    Agent& agent = add_walker(5.0f, 5.0f);
    const core::Vec4 target{115.0f, 25.0f, 0.0f, 0.0f};
    plan(agent, target, face(11, 2));
    ASSERT_EQ(agent.ai.path_valid, 1);
    ASSERT_GE(agent.ai.path_length, 13) << "eleven columns and two rows to cross";
    // Step the agent a metre at a time towards its way point, as steering
    // would: the path point while the path is valid, then the target.
    int32_t last_index = agent.ai.path_index;
    int32_t points_taken = 0;
    int32_t steps = 0;
    for (; steps < 400 && (agent.position - target).to_vec3().length() > 0.5f; ++steps) {
        const core::Vec4 goal = agent.ai.path_valid != 0
                                    ? agent.ai.path_points[static_cast<size_t>(agent.ai.path_index)].point
                                    : target;
        const core::Vec4 towards = goal - agent.position;
        const float distance = towards.to_vec3().length();
        // A goal less than a metre away is taken exactly, which avoids overshooting it and
        // dividing by a zero distance. Otherwise the offset is scaled to one metre.
        agent.position = distance < 1.0f ? goal : agent.position + towards * (1.0f / distance);
        // The face is kept up to date by hand after each move and before advance_path. The agent
        // keeps its current face while that still contains it, so a shared edge does not switch
        // faces needlessly.
        if (!agent.nav_face->contains_point(agent.position.to_vec3())) {
            for (scene::NavFace* f : m_faces) {
                if (f->contains_point(agent.position.to_vec3()))
                    agent.nav_face = f;
            }
        }
        agent.advance_path(false);
        // The index is compared only while the path is valid, so the step that ends the path adds
        // nothing to the count.
        if (agent.ai.path_valid != 0) {
            EXPECT_GE(agent.ai.path_index, last_index) << "the walk never goes back";
            points_taken += agent.ai.path_index - last_index;
            last_index = agent.ai.path_index;
        }
    }
    EXPECT_GT(points_taken, 0);
    EXPECT_EQ(agent.ai.path_valid, 0) << "the path is done";
    // The path ended because the rest could be walked straight, not because a new one was asked
    // for.
    EXPECT_EQ(agent.ai.repath, 0);
    EXPECT_EQ(agent.nav_face, face(11, 2));
    EXPECT_LT(steps, 400);
}

// Takes away the target's face, then the agent's, and finally supplies both, so no_path is seen
// being set by each failure and cleared by the success.
TEST_F(AiPathsTest, NoPathWithoutAFaceUnderTheAgentOrItsTarget)
{
    Agent& agent = add_walker(5.0f, 5.0f);
    agent.set_move_target(core::Vec4{115.0f, 25.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_FALSE(agent.plan_path());
    EXPECT_EQ(agent.ai.no_path, 1);
    agent.nav_face = nullptr;
    agent.set_move_target(core::Vec4{115.0f, 25.0f, 0.0f, 0.0f}, face(11, 2));
    EXPECT_FALSE(agent.plan_path());
    EXPECT_EQ(agent.ai.no_path, 1);
    // Only the agent's face is restored. The target and its face are still stored from the failed
    // attempt, so plan_path succeeds without setting them again.
    agent.nav_face = face(0, 0);
    EXPECT_TRUE(agent.plan_path());
    EXPECT_EQ(agent.ai.no_path, 0);
    EXPECT_EQ(agent.ai.planned_face, face(11, 2));
}

}  // namespace
}  // namespace zyn::mission

// What an agent sees: 300 units and no farther, nothing through a wall,
// nothing behind its head unless it stands very close, and only enemy
// humans count as enemies in sight. The eye of a skinned agent sits in
// front of its head bone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "mission/ai/ai_think_fixture.h"
#include "mission/sample_battle_resources.h"
#include "resources/bodies/body.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::mission {
namespace {

class AgentSightTest : public AiThinkTest {
protected:
    // A sphere in the scene's static world, as a wall or a tree is.
    void add_obstacle(const core::Vec4& centre, float radius)
    {
        Mission& m = the_mission();
        if (!m.scene)
            m.scene = std::make_unique<scene::Scene>();
        m.scene->static_bodies.push_back(std::make_unique<resources::SphereBody>(radius, centre));
        m.scene->bin_body(*m.scene->static_bodies.back());
    }
};

TEST_F(AgentSightTest, SightReachesThreeHundredUnitsAndStopsAtWalls)
{
    struct Case {
        const char* what;
        float x, y;  // the target, the looker standing at the origin facing +y
        bool wall;   // a wall half way at eye height
        bool seen;
    };
    const Case cases[] = {
        {"299 ahead", 0.0f, 299.0f, false, true},
        {"301 ahead", 0.0f, 301.0f, false, false},
        {"299 ahead behind a wall", 0.0f, 299.0f, true, false},
        {"to the side", 200.0f, 0.0f, false, true},
        {"1.5 behind the head", 0.0f, -1.5f, false, true},
        {"3 behind the head", 0.0f, -3.0f, false, false},
        {"3 behind and a little to the side", 3.0f, -0.5f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        the_mission().scene.reset();
        Agent& looker = place(0.0f, 0.0f, 0);
        Agent& target = place(c.x, c.y, 1);
        if (c.wall)
            add_obstacle(core::Vec4{0.0f, 150.0f, looker.get_height(), 0.0f}, 1.0f);
        EXPECT_EQ(looker.has_line_of_sight(target.id(), nullptr), c.seen);
        float distance = 0.0f;
        EXPECT_EQ(looker.can_see(target, 1000.0f, kSeeLineOfSight, distance), c.seen) << "the target test's sight flag";
        EXPECT_TRUE(looker.can_see(target, 1000.0f, 0, distance)) << "without the flag sight is not asked";
    }
}

// Over generated ground the terrain's height grid decides: its tile tops
// (noted as the generator notes them) pass over low ground unread, and an
// agent sees exactly what it would with every cell edge read.
TEST_F(AgentSightTest, SightOverTheGroundStopsAtARidgeWhetherOrNotTheTilesAreNoted)
{
    struct Case {
        const char* what;
        float ridge;  // the ground's height along y = 20 m; 0 elsewhere
        float target_y;
        bool seen;
    };
    const Case cases[] = {
        {"over flat ground", 0.0f, 36.0f, true},
        {"over a low bank", 0.5f, 36.0f, true},
        {"behind a ridge above the eyes", 4.0f, 36.0f, false},
        {"short of the ridge", 4.0f, 16.0f, true},
    };
    for (const Case& c : cases) {
        for (bool noted : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (noted ? ", tile tops noted" : ", every edge read"));
            kill_everyone();
            Mission& m = the_mission();
            m.scene = std::make_unique<scene::Scene>();
            auto grid = std::make_unique<scene::TerrainGrid>();
            grid->cell_size = 2.0f;
            grid->init(24, 24);
            for (int32_t x = 0; x <= 24; ++x) {
                for (int32_t y = 0; y <= 24; ++y)
                    grid->at(x, y).height = y == 10 ? c.ridge : 0.0f;
            }
            if (noted)
                grid->note_heights();
            m.scene->terrain_grid = std::move(grid);
            Agent& looker = place(20.0f, 4.0f, 0);
            Agent& target = place(20.0f, c.target_y, 1);
            EXPECT_EQ(looker.has_line_of_sight(target.id(), nullptr), c.seen);
        }
    }
}

TEST_F(AgentSightTest, AGivenBodyAcrossTheLineBlocksSight)
{
    Agent& looker = place(0.0f, 0.0f, 0);
    Agent& target = place(0.0f, 20.0f, 1);
    const float eye = looker.get_height();
    resources::SphereBody across(0.5f, core::Vec4{0.0f, 10.0f, eye, 0.0f});
    resources::SphereBody aside(0.5f, core::Vec4{5.0f, 10.0f, eye, 0.0f});
    EXPECT_FALSE(looker.has_line_of_sight(target.id(), &across));
    EXPECT_TRUE(looker.has_line_of_sight(target.id(), &aside));
}

TEST_F(AgentSightTest, NoSightWithoutBothEntitiesOrOfAnAgentThatIsGone)
{
    Agent& looker = place(0.0f, 0.0f, 0);
    Agent& target = place(0.0f, 5.0f, 1);
    EXPECT_FALSE(looker.has_line_of_sight(-1, nullptr));
    EXPECT_FALSE(looker.has_line_of_sight(999, nullptr));
    target.entity = nullptr;
    EXPECT_FALSE(looker.has_line_of_sight(target.id(), nullptr));
    target.entity = looker.entity;
    looker.entity = nullptr;
    EXPECT_FALSE(looker.has_line_of_sight(target.id(), nullptr));
}

TEST_F(AgentSightTest, TheEnemyListNotesWhetherTheWayToAListedEnemyWasBlocked)
{
    Agent& looker = place(0.0f, 0.0f, 0);
    Agent& near = place(0.0f, 20.0f, 1);
    Agent& hidden = place(20.0f, 0.0f, 1);
    add_obstacle(core::Vec4{10.0f, 0.0f, looker.get_height(), 0.0f}, 1.0f);
    looker.collect_nearby_enemies();
    ASSERT_EQ(looker.ai.enemy_count, 2);
    EXPECT_TRUE(looker.has_line_of_sight(near.id(), nullptr));
    EXPECT_FALSE(looker.has_line_of_sight(hidden.id(), nullptr));
    EXPECT_EQ(looker.ai.enemies[looker.ai.enemy_list().find(near.id())].spare, 0);
    EXPECT_EQ(looker.ai.enemies[looker.ai.enemy_list().find(hidden.id())].spare, 1);
}

TEST_F(AgentSightTest, OnlyEnemyHumansInSightCountAsEnemiesSeen)
{
    struct Case {
        const char* what;
        int32_t team;
        int32_t kind;
        float distance;
        bool seen;
    };
    const Case cases[] = {
        {"an enemy", 1, kAgentHuman, 50.0f, true},
        {"a friend", 0, kAgentHuman, 50.0f, false},
        {"a neutral", kNeutralTeam, kAgentHuman, 50.0f, false},
        {"an enemy's horse", 1, kAgentHorse, 50.0f, false},
        {"an enemy too far", 1, kAgentHuman, 305.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kill_everyone();
        Agent& looker = place(0.0f, 0.0f, 0);
        place(0.0f, c.distance, c.team, c.kind);
        EXPECT_EQ(looker.sees_any_enemy(), c.seen);
    }
}

// With the Sample's human skeleton the eye lies in front of the head bone,
// at a man's eye height, and looks where the head faces.
TEST_F(AgentSightTest, ASkinnedAgentLooksFromInFrontOfItsHead)
{
    std::unique_ptr<resources::ResourceManager> resources;
    load_sample_battle_data(resources);
    Agent& looker = place(3.0f, 4.0f, 0);
    resources::SkeletonAnimator* skeleton = animate_sample_human(*resources, *looker.entity);
    ASSERT_NE(skeleton, nullptr);
    skeleton->evaluate();
    core::Vec4 eye;
    core::Vec4 direction;
    looker.get_eye(eye, direction);
    const core::Vec4 head = looker.entity->frame.origin + skeleton->get_bone_frame(9).origin;
    EXPECT_NEAR(std::sqrt((eye - head).dot3(eye - head)), 0.2f, 1e-3f) << "0.2 in front of the head bone";
    EXPECT_GT(eye.z, 1.3f);
    EXPECT_LT(eye.z, 2.0f);
    EXPECT_NEAR(direction.dot3(direction), 1.0f, 1e-4f);
    looker.entity->set_animator(nullptr);
    unload_sample_battle_data(resources);
}

}  // namespace
}  // namespace zyn::mission

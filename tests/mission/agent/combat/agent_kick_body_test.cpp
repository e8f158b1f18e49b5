// A kick that meets no man pushes the loose body on the foot's path: a
// post standing upright in a physics world half a metre in front of the
// kicker is shoved forward when its kind lets the world move it, and a man
// standing at the kick point takes the kick instead.

#include <gtest/gtest.h>

#include <vector>

#include "mission/agent/combat/combat_hooks.h"
#include "core/seam.h"
#include "mission/objects/mission_object_fixture.h"
#include "mission/teams/team_relations.h"
#include "platform/physics/physics_world.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::mission {
namespace {

std::vector<int32_t>* g_kicked = nullptr;

void spy_on_kick_hit(Agent& attacker, Agent& victim, const Hit& hit)
{
    (void)attacker;
    (void)hit;
    g_kicked->push_back(victim.id());
}

class AgentKickBodyTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        scene::physics_bridge().start();
        g_kicked = &kicked;
        m_previous = queue_hit_seam().current();
        queue_hit_seam().set(spy_on_kick_hit);
        for (int32_t team = 0; team < kRelationTeamCount; ++team)
            the_mission().get_team_relations(team).reset(team);
    }
    void TearDown() override
    {
        queue_hit_seam().set(m_previous);
        g_kicked = nullptr;
        the_mission().clear();
        PlacedObjectTest::TearDown();
        scene::physics_bridge().shut_down();
    }

    // An upright post 0.2 m thick and 1 m high.
    resources::BodyResource& make_post_body()
    {
        auto resource = std::make_unique<resources::BodyResource>();
        resource->body = std::make_unique<resources::CapsuleBody>(0.1f, core::Vec4{0, 0, 0.1f, 0},
                                                                  core::Vec4{0, 0, 1, 0});
        m_bodies.push_back(std::move(resource));
        return *m_bodies.back();
    }

    static Agent& add_standing(int32_t team, float x, float y)
    {
        Agent& agent = add_agent(kAgentHuman, team);
        agent.position = core::Vec4{x, y, 0.0f, 0.0f};
        agent.set_facing_yaw(0.0f);  // facing +y
        agent.grounded = 1;
        agent.grid_cell = the_mission().agent_grid.add(&agent, agent.position);
        return agent;
    }

    std::vector<int32_t> kicked;
    QueueHitStep* m_previous = nullptr;
};

TEST_F(AgentKickBodyTest, AKickThatMeetsNoManShovesTheLooseBodyOnItsPath)
{
    struct Case {
        const char* what;
        uint64_t prop_flags;  // kind code 5 (used by agents), and 0x40000: moved by the physics world in single player
        bool man_at_the_kick_point;
        bool pushed;
    };
    const Case cases[] = {
        {"a loose post", 0x40005, false, true},
        {"a fixed post", 0x5, false, false},
        {"a man standing at the kick point takes the kick", 0x40005, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission& m = the_mission();
        m.clear();  // which lets the physics world go: each case has its own
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        give_scene();
        kicked.clear();
        script::clear_scene_prop_kinds();
        load_props("1\nspr_post " + std::to_string(c.prop_flags) + " 0 none none 0\n");
        script::get_scene_prop_kind(0).body = &make_post_body();
        const int32_t post = m.add_mission_object(kObjectSceneProp, 0, 0, frame_at(5, 5, 0), -1, -1);
        const scene::Entity* entity = m.get_mission_object(post).entity;
        ASSERT_NE(entity, nullptr);
        ASSERT_TRUE(scene::physics_bridge().has_world());
        ASSERT_NE(entity->rigid_body, nullptr);

        Agent& kicker = add_standing(0, 5.0f, 4.6f);  // the foot's path runs from y 4.6 to 5.3
        int32_t victim = -1;
        if (c.man_at_the_kick_point)
            victim = add_standing(1, 5.0f, 4.6f + 0.7f).id();
        kicker.melee.kick_request = 1;
        kicker.kick();

        const platform::PhysicsVector v = entity->rigid_body->linear_velocity();
        if (c.pushed) {
            EXPECT_GT(v.y, 0.0f) << "shoved the way the kicker faces";
        } else {
            EXPECT_FLOAT_EQ(v.y, 0.0f);
        }
        if (c.man_at_the_kick_point) {
            ASSERT_EQ(kicked.size(), 1u);
            EXPECT_EQ(kicked[0], victim);
        } else {
            EXPECT_TRUE(kicked.empty());
        }
    }
}

}  // namespace
}  // namespace zyn::mission

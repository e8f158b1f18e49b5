// The agent's small operations, by their edge cases: reaching a prop to use
// it and the triggers a change of the prop in use runs, running away (to a
// point or to the best edge of the scene), the navigation face kept between
// steps, whether the camera may follow an agent, the enemies following it,
// the entity it stands on, and the first scene body a body touches.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/agent.h"
#include "mission/objects/mission_object.h"
#include "mission/objects/mission_object_fixture.h"
#include "mission/scene_body_contact.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/scene.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::mission {

namespace {

// Codes of the two triggers that add_door writes into the prop kind's text, each followed by its
// script block.
constexpr int32_t kStopUseTrigger = -48;
constexpr int32_t kStartUseTrigger = -47;
// Values of ai.behaviour: the first is expected after start_running_away, the second after
// stop_running_away.
constexpr int32_t kRunAway = 15;
constexpr int32_t kMelee = 4;

class AgentOperationsTest : public PlacedObjectTest {
protected:
    // The agents' entities are owned by the test and not by the mission, so the pointers are
    // dropped before clear() runs. The base class tears down last.
    void TearDown() override
    {
        Mission& m = the_mission();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            m.get_agent(id).entity = nullptr;
        m.clear();
        // The network mode belongs to the shared game context, and some tests change it. Without
        // this the next test would start in the mode of the last case.
        core::game_context().network_mode = core::NetworkMode::single_player;
        PlacedObjectTest::TearDown();
    }

    // spr_door (kind 0), a 2 x 2 floor square at its origin that is used
    // (kind code 5: it has a use body); its stop trigger traces register 1
    // (the object left) and its start trigger register 0 (the agent).
    int32_t add_door(float x, float y)
    {
        // The kind is loaded with the first door. Later doors of the same test find it there and
        // share kind 0, so they run the same triggers.
        if (script::scene_prop_kind_count() == 0) {
            load_props("1\nspr_door 5 0 none none 2\n" + std::to_string(kStopUseTrigger) + "\n" +
                       script::block_text({{script::kTestTrace, {register_operand(1)}}}) +
                       std::to_string(kStartUseTrigger) + "\n" +
                       script::block_text({{script::kTestTrace, {register_operand(0)}}}));
            // The kind's text names no body ("none none"), so one is given by hand: a half side of
            // 1 at height 0 makes the 2 x 2 square. It has to be set before the object is added
            // below.
            script::get_scene_prop_kind(0).body = &make_square_body(1.0f, 0.0f);
        }
        return the_mission().add_mission_object(kObjectAddedProp, 0, 0, frame_at(x, y, 0.0f), -1, -1);
    }

    // An agent at (x, y, 0) with an entity and a body capsule of its own.
    Agent& add_bodied_agent(float x, float y, int32_t team = 0)
    {
        Agent& agent = add_agent(kAgentHuman, team);
        agent.position = core::Vec4{x, y, 0.0f, 0.0f};
        auto entity = std::make_unique<scene::Entity>();
        // With radius 0.4 and axis ends at 0.4 and 1.4 the capsule spans z 0 to 1.8, so it stands
        // on the ground at the agent's feet.
        entity->collision_body = std::make_unique<resources::CapsuleBody>(0.4f, core::Vec4{x, y, 0.4f, 0.0f},
                                                                          core::Vec4{x, y, 1.4f, 0.0f});
        // The agent holds a plain pointer while m_entities takes the ownership. Moving the
        // unique_ptr, or growing the vector, leaves the entity itself in place, so the pointer
        // stays good.
        agent.entity = entity.get();
        m_entities.push_back(std::move(entity));
        return agent;
    }

    // Each team keeps its own row of relations, so hostility is written from both sides. Setting
    // one row would leave the other team's view unchanged.
    static void make_enemies(int32_t a, int32_t b)
    {
        the_mission().get_team_relations(a).relations[static_cast<size_t>(b)] = kRelationHostile;
        the_mission().get_team_relations(b).relations[static_cast<size_t>(a)] = kRelationHostile;
    }

    // Owner of what add_bodied_agent makes, newest last. It outlives the test body, so the agents'
    // pointers hold until TearDown drops them.
    std::vector<std::unique_ptr<scene::Entity>> m_entities;
};

TEST_F(AgentOperationsTest, APropIsReachedFromCloseByWhenNobodyStandsOnIt)
{
    give_scene();
    Mission& m = the_mission();
    struct Case {
        const char* name;
        // Measured from the square's edge, 3.0 leaves 2.0 along the floor and 2.5 from the eyes,
        // within 2.7; 3.5 leaves 2.5 along the floor and about 2.92 from the eyes, out of reach.
        float distance;    // of the agent from the door's centre, along x
        bool usable_body;  // the door's body lacks flag 2
        bool stood_on;     // a living agent stands on the door
        bool agent_body;   // the agent has its body capsule
        bool reached;
    };
    // Eyes 1.5 up, the reach 2.7: the square's edge (1 from its centre) is reached up to 3.24 away.
    const Case cases[] = {
        {"close", 3.0f, true, false, true, true},
        {"too far", 3.5f, true, false, true, false},
        {"a body that cannot be used", 1.0f, false, false, true, false},
        {"someone stands on it", 1.0f, true, true, true, false},
        {"an agent without a body", 1.0f, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mission is not cleared between cases, so doors and agents pile up. The index
        // returned here keeps the check on this case's own door.
        const int32_t door = add_door(0.0f, 0.0f);
        resources::Body& body = *m.get_mission_object(door).entity->physics_body;
        if (!c.usable_body)
            body.flags |= 0x2;
        Agent& agent = add_bodied_agent(c.distance, 0.0f);
        // The last entity is this agent's, since add_agent() below puts nothing into m_entities.
        // The entity stays and loses just its body.
        if (!c.agent_body)
            m_entities.back()->collision_body.reset();
        Agent& other = add_agent();
        // The cast relies on the door's body being the square face that add_door gave its kind.
        // The agent counts as standing on the door through this pointer alone; its position is not
        // set.
        if (c.stood_on)
            other.ground_face = static_cast<const resources::FaceBody*>(&body);
        // Asked twice: first while there is no player's agent, then with this agent as the
        // player's. With nothing between the eyes and the door both answers must agree.
        EXPECT_EQ(agent.can_reach_scene_prop(door), c.reached);
        m.player_agent = agent.id();
        EXPECT_EQ(agent.can_reach_scene_prop(door), c.reached) << "the player's agent, nothing in between";
        m.player_agent = -1;
        // This agent lives on into the next cases, so it has to step off the door or it would go
        // on counting as someone standing there.
        other.ground_face = nullptr;
    }
    EXPECT_FALSE(add_bodied_agent(0.0f, 0.0f).can_reach_scene_prop(-1)) << "no object";
}

TEST_F(AgentOperationsTest, ChangingThePropInUseRunsTheStopAndStartTriggers)
{
    give_scene();
    (void)add_door(10.0f, 0.0f);  // ids apart from the agent's
    const int32_t a = add_door(0.0f, 0.0f);
    const int32_t b = add_door(5.0f, 0.0f);
    Agent& agent = add_agent();
    // The trace mixes object ids and agent ids in one list. If they were equal, a trigger that got
    // the wrong register would still pass.
    ASSERT_NE(agent.id(), a);
    ASSERT_NE(agent.id(), b);
    struct Case {
        const char* name;
        core::NetworkMode mode;
        int32_t from;
        int32_t to;
        // The order matters: moving from a to b must give a first, from the stop trigger, and then
        // the agent's id, from the start trigger.
        std::vector<int64_t> trace;  // stop: the object left; start: the agent
    };
    // On a client the prop in use still changes, but no trigger runs. Setting the prop already in
    // use runs none either.
    const Case cases[] = {
        {"starting", core::NetworkMode::single_player, -1, a, {agent.id()}},
        {"moving on", core::NetworkMode::single_player, a, b, {a, agent.id()}},
        {"the same prop again", core::NetworkMode::single_player, b, b, {}},
        {"stopping", core::NetworkMode::single_player, b, -1, {b}},
        {"a client follows the server", core::NetworkMode::client, a, b, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::game_context().network_mode = c.mode;
        // Written straight into the field, so the case's starting state is reached without running
        // a trigger.
        agent.used_prop = c.from;
        m_executor.trace.clear();
        agent.set_used_scene_prop(c.to);
        EXPECT_EQ(m_executor.trace, c.trace);
        EXPECT_EQ(agent.used_prop, c.to);
    }
}

TEST_F(AgentOperationsTest, RunningAwayGoesToAPointOrToTheBestEdge)
{
    Mission& m = the_mission();
    struct Enemy {
        float x, y;
        bool rides;
    };
    struct Case {
        const char* name;
        core::Vec3 agent;
        // {} is the zero vector, which start_running_away takes as no point given; it then picks
        // an edge.
        core::Vec3 point;
        std::vector<Enemy> enemies;
        core::Vec3 target;
    };
    // An edge target keeps the agent's other coordinate: from (10, 50) the low-x edge gives (0,
    // 50) and the low-y edge (10, 0). Enemies on foot 45 and 46 m away leave the choice at the
    // near edge. The rider is about 60.8 m away, halved to 30.4, and together with the enemy at
    // 5.4 m turns the agent to low y.
    const Case cases[] = {
        {"to the point given", {50, 50, 0}, {70, 20, 3}, {}, {70, 20, 3}},
        {"the centre of a square, all edges equal: low y", {50, 50, 0}, {}, {}, {50, 0, 0}},
        {"near the low-x edge", {10, 50, 0}, {}, {}, {0, 50, 0}},
        {"near the low-x edge with two enemies on that side",
         {10, 50, 0},
         {},
         {{5, 52, false}, {2, 40, false}},
         {10, 0, 0}},
        {"enemies on that side but far away", {10, 50, 0}, {}, {{5, 95, false}, {0, 5, false}}, {0, 50, 0}},
        {"a rider 60 m away counts as 30", {10, 50, 0}, {}, {{5, 52, false}, {0, 110, true}}, {10, 0, 0}},
        {"near the high-x edge", {95, 50, 0}, {}, {}, {100, 50, 0}},
        {"near the high-y edge", {50, 99, 0}, {}, {}, {50, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bounds and relations are set anew in each round, because the mission is cleared at the
        // end of the one before.
        m.outer_bounds = {0.0f, 0.0f, 100.0f, 100.0f};
        make_enemies(0, 1);
        Agent& agent = add_agent(kAgentHuman, 0);
        agent.position = core::Vec4{c.agent.x, c.agent.y, c.agent.z, 0.0f};
        agent.local_speed = {1.0f, 3.0f};
        for (const Enemy& e : c.enemies) {
            Agent& enemy = add_agent(kAgentHuman, 1);
            enemy.position = core::Vec4{e.x, e.y, 0.0f, 0.0f};
            if (e.rides) {
                Agent& horse = add_agent(kAgentHorse, 1);
                // Riding is told by the mount's agent id, so the horse has to be an agent of its
                // own.
                enemy.mount = horse.id();
            }
        }
        agent.start_running_away(c.point);
        EXPECT_EQ(agent.ai.behaviour, kRunAway);
        EXPECT_EQ(agent.leaving, 1);
        EXPECT_NEAR(agent.ai.move_target_position.x, c.target.x, 1e-4f);
        EXPECT_NEAR(agent.ai.move_target_position.y, c.target.y, 1e-4f);
        EXPECT_NEAR(agent.ai.move_target_position.z, c.target.z, 1e-4f);
        EXPECT_EQ(agent.ai.look_target_position.x, agent.ai.move_target_position.x);
        EXPECT_EQ(agent.ai.move_flags, 0x21) << "to a position, running";
        EXPECT_EQ(agent.ai.look_flags, 1);
        // Both parts of the speed grow by the factor 1.333: 1 becomes 1.333 and 3 becomes 3.999.
        EXPECT_NEAR(agent.local_speed[0], 1.333f, 1e-5f);
        EXPECT_NEAR(agent.local_speed[1], 3.999f, 1e-5f);
        m.clear();
    }
}

TEST_F(AgentOperationsTest, RunningAwayWithoutAPointLeavesThePlayerAndTheFleeingAlone)
{
    Mission& m = the_mission();
    m.outer_bounds = {0.0f, 0.0f, 100.0f, 100.0f};
    Agent& player = add_agent();
    m.player_agent = player.id();
    // With no point given, the player's agent must keep its behaviour; the call has no effect on
    // it.
    player.start_running_away(core::Vec3{});
    EXPECT_NE(player.ai.behaviour, kRunAway);
    player.start_running_away(core::Vec3{10, 10, 0});
    EXPECT_EQ(player.ai.behaviour, kRunAway) << "a point is obeyed even by the player's agent";
    m.player_agent = -1;

    Agent& fleeing = add_agent();
    fleeing.local_speed = {0.0f, 2.0f};
    fleeing.start_running_away(core::Vec3{20, 20, 0});
    // This second call must change nothing. Were the factor applied again, the speed would be 2 x
    // 1.333 x 1.333, about 3.55, and not 2.666.
    fleeing.start_running_away(core::Vec3{});
    EXPECT_EQ(fleeing.ai.move_target_position.x, 20.0f) << "already running: the target stays";
    EXPECT_NEAR(fleeing.local_speed[1], 2.666f, 1e-4f) << "sped up once";

    // A path is planted by hand, so that the checks below can tell that stopping drops it.
    fleeing.ai.path_valid = 1;
    fleeing.ai.path_length = 7;
    fleeing.stop_running_away();
    EXPECT_EQ(fleeing.ai.behaviour, kMelee);
    EXPECT_EQ(fleeing.ai.move_flags, 0);
    EXPECT_EQ(fleeing.ai.path_valid, 0);
    EXPECT_EQ(fleeing.ai.path_length, 0);
    EXPECT_EQ(fleeing.leaving, 1) << "still leaving";
}

TEST_F(AgentOperationsTest, TheNavigationFaceFollowsTheAgentAndAJumpBreaksThePath)
{
    give_scene();
    Mission& m = the_mission();
    // Five unit squares in a row along x.
    scene::AiMesh& mesh = m.ai_mesh;
    mesh.clear();
    std::vector<scene::NavVertex*> low;
    std::vector<scene::NavVertex*> high;
    // Six pairs of vertices bound five squares. The pointers are kept while more vertices are
    // added, so the mesh must not move its vertices.
    for (int32_t i = 0; i <= 5; ++i) {
        low.push_back(&mesh.add_vertex(core::Vec3{static_cast<float>(i), 0.0f, 0.0f}));
        high.push_back(&mesh.add_vertex(core::Vec3{static_cast<float>(i), 1.0f, 0.0f}));
    }
    std::vector<scene::NavFace*> faces;
    // Face i covers x from i to i + 1. Squares in a row use the same two vertices for their common
    // side, which makes them neighbours.
    for (size_t i = 0; i < 5; ++i)
        faces.push_back(&mesh.add_face({low[i], low[i + 1], high[i + 1], high[i]}));
    mesh.update_face_centres();
    // The scene borrows the mission's mesh for this test. It is detached again before the mesh is
    // cleared at the end.
    m.scene->ai_mesh = &mesh;

    Agent& agent = add_agent();
    agent.ai.path_valid = 1;
    struct Step {
        const char* name;
        float x;
        bool disable_current;
        int32_t face;  // expected, -1 none
        int32_t path_valid;
    };
    // The steps build on each other, as the agent keeps its face from one to the next. From face 1
    // to 3 both touch face 2, so the path holds; from 3 to 0 they share no neighbour, so it
    // breaks. Leaving the mesh, or coming back onto it with no face kept, does not break it.
    const Step steps[] = {
        {"first search", 0.5f, false, 0, 1},
        {"into the next face", 1.5f, false, 1, 1},
        {"two faces on, beside a shared neighbour", 3.5f, false, 3, 1},
        {"back to the first, not beside", 0.5f, false, 0, 0},
        {"off the mesh", 40.0f, false, -1, 1},
        {"onto the last face", 4.5f, false, 4, 1},
        {"unmoved, the face disabled under it", 4.5f, true, -1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Path and repath flags are reset for each step, so a break shows in the step that caused
        // it; nav_face is left as it was.
        agent.ai.path_valid = 1;
        agent.ai.repath = 0;
        // The agent holds its face as const, but the mesh made it as a changeable object, so
        // casting the const away is allowed.
        if (s.disable_current && agent.nav_face)
            const_cast<scene::NavFace*>(agent.nav_face)->enabled = false;
        agent.position = core::Vec4{s.x, 0.5f, 0.0f, 0.0f};
        const scene::NavFace* found = agent.update_nav_face();
        EXPECT_EQ(found, s.face < 0 ? nullptr : faces[static_cast<size_t>(s.face)]);
        EXPECT_EQ(agent.nav_face, found);
        EXPECT_EQ(agent.ai.path_valid, s.path_valid);
        // A new path is asked for exactly when the old one was broken.
        EXPECT_EQ(agent.ai.repath, s.path_valid == 0 ? 1 : 0);
    }
    m.scene->ai_mesh = nullptr;
    mesh.clear();
}

TEST_F(AgentOperationsTest, TheCameraFollowsHumansWithAFigureAndTheFallenForAWhileOnline)
{
    struct Case {
        const char* name;
        int32_t kind;
        bool entity;
        int32_t status;
        core::NetworkMode mode;
        float seconds_dead;
        bool valid;
    };
    // Online, the fallen are still followed after 2 s and no longer after 5 s; in single player 10
    // s is not too long. The living agent's 50 s on the death timer must not count.
    const Case cases[] = {
        {"a living human", kAgentHuman, true, kAgentAlive, core::NetworkMode::single_player, 0.0f, true},
        {"a horse", kAgentHorse, true, kAgentAlive, core::NetworkMode::single_player, 0.0f, false},
        {"no figure", kAgentHuman, false, kAgentAlive, core::NetworkMode::single_player, 0.0f, false},
        {"fallen in single player", kAgentHuman, true, kAgentKilled, core::NetworkMode::single_player, 10.0f, true},
        {"fallen online, 2 s ago", kAgentHuman, true, kAgentKilled, core::NetworkMode::client, 2.0f, true},
        {"fallen online, 5 s ago", kAgentHuman, true, kAgentKilled, core::NetworkMode::client, 5.0f, false},
        {"knocked out on a server, 5 s ago", kAgentHuman, true, kAgentWounded, core::NetworkMode::standalone_server,
         5.0f, false},
        {"living online", kAgentHuman, true, kAgentAlive, core::NetworkMode::client, 50.0f, true},
    };
    // One figure on the stack serves all cases. The pointer is taken back at the end of each
    // round, since the figure is gone by the time TearDown runs.
    scene::Entity figure;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::game_context().network_mode = c.mode;
        Agent& agent = add_agent(c.kind);
        agent.entity = c.entity ? &figure : nullptr;
        agent.status = c.status;
        agent.state_timers[kTimerDeath].set_elapsed(c.seconds_dead);
        EXPECT_EQ(agent.is_camera_target_valid(), c.valid);
        agent.entity = nullptr;
    }
}

TEST_F(AgentOperationsTest, EnemiesFollowingCountTwiceOnHorseback)
{
    make_enemies(0, 1);
    Agent& hunted = add_agent(kAgentHuman, 0);
    EXPECT_EQ(hunted.count_enemies_following(), 0);
    Agent& on_foot = add_agent(kAgentHuman, 1);
    on_foot.ai.followed_agent = hunted.id();
    Agent& rider = add_agent(kAgentHuman, 1);
    rider.ai.followed_agent = hunted.id();
    rider.mount = add_agent(kAgentHorse, 1).id();
    Agent& friend_ = add_agent(kAgentHuman, 0);
    friend_.ai.followed_agent = hunted.id();
    Agent& elsewhere = add_agent(kAgentHuman, 1);
    elsewhere.ai.followed_agent = friend_.id();
    // Hostile and following, but a horse without a rider, so it adds nothing.
    Agent& loose_horse = add_agent(kAgentHorse, 1);
    loose_horse.ai.followed_agent = hunted.id();
    // One for the enemy on foot and two for the rider. The friend, the enemy after someone else
    // and the loose horse add none.
    EXPECT_EQ(hunted.count_enemies_following(), 3);
}

TEST_F(AgentOperationsTest, TheGroundEntityIsThePropStoodOn)
{
    give_scene();
    Mission& m = the_mission();
    const int32_t door = add_door(0.0f, 0.0f);
    scene::Entity* entity = m.get_mission_object(door).entity;
    Agent& agent = add_agent();
    EXPECT_EQ(agent.get_ground_entity(), nullptr) << "no ground face";
    agent.ground_face = static_cast<const resources::FaceBody*>(entity->physics_body);
    EXPECT_EQ(agent.get_ground_entity(), entity);
    resources::FaceBody loose_face;
    agent.ground_face = &loose_face;
    EXPECT_EQ(agent.get_ground_entity(), nullptr) << "a face no entity holds";
    // loose_face ends with the test body, before TearDown clears the mission, so the agent must
    // not keep pointing at it.
    agent.ground_face = nullptr;
}

TEST_F(AgentOperationsTest, TheFirstSceneBodyTouchedIsFound)
{
    give_scene();
    Mission& m = the_mission();
    const int32_t door = add_door(0.0f, 0.0f);
    resources::Body& floor = *m.get_mission_object(door).entity->physics_body;
    struct Case {
        const char* name;
        core::Vec4 centre;
        uint32_t floor_flags;  // added to the floor's
        bool touches;
    };
    // The ball's radius is 0.3: centred at 0.2 it dips 0.1 below the floor, and at 2.0 its lowest
    // point is 1.7 above it. At (5, 5) it is well past the square, which ends at 1. Flag 0x8000
    // takes the floor out of the search.
    const Case cases[] = {
        {"resting on the floor", {0.5f, 0.0f, 0.2f, 0.0f}, 0, true},
        {"above it", {0.5f, 0.0f, 2.0f, 0.0f}, 0, false},
        {"beside it", {5.0f, 5.0f, 0.0f, 0.0f}, 0, false},
        {"on a floor left out", {0.5f, 0.0f, 0.2f, 0.0f}, 0x8000, false},
    };
    const uint32_t flags = floor.flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built from the saved flags, so a flag added for one case does not stay on for the next.
        floor.flags = flags | c.floor_flags;
        resources::SphereBody ball(0.3f, c.centre);
        ball.update_bounds();
        resources::Contact contact;
        const int32_t count = find_first_body_contact(*m.scene, ball, contact);
        EXPECT_EQ(count > 0, c.touches);
        if (c.touches) {
            // The contact may lie anywhere within the ball's radius of the floor point under its
            // centre, hence 0.3 and a little slack.
            EXPECT_NEAR(contact.point.x, 0.5f, 0.31f);
            EXPECT_NEAR(contact.point.z, 0.0f, 0.31f);
        }
    }
    floor.flags = flags;
}

}  // namespace

}  // namespace zyn::mission

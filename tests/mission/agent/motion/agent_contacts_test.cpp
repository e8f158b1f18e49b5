// Agent contacts on a flat floor, agents standing in the scene's object
// grid with their body capsules as the body-frame step leaves them: the
// push-back between agents and the turn it refuses, a horse pressing
// through infantry by its rider's relation, charge and skill, horses
// side-stepping each other, the horse bump's damage and when a friendly
// rider's horse deals it, the capsules themselves and their template
// replacement, the prop touch trigger once per touch, and two humans
// walking into each other through the movement step.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "config/battle_settings.h"
#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/mission_fixture.h"
#include "mission/physics_scene_fixture.h"
#include "mission/objects/mission_object_fixture.h"
#include "mission/scene_floor.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "support/seam_guard.h"

namespace zyn::mission {
namespace {

using core::kPi;
// Seconds advanced by one movement step. The bump cases turn a speed into a displacement with it,
// so 4 m/s becomes 0.08 m.
constexpr float kStep = 0.02f;
// Agents look their actions up by index in a table of this size, filled with default entries, so
// indices 0 to 599 exist.
constexpr int32_t kActionCount = 600;
constexpr int32_t kHorseItem = 0;
constexpr float kApart = 5.0f;  // metres between the cases of a table

// The base for the contact tests. stand() builds agents, place_bodies() brings their capsules and
// the grid up to date, and contact() runs a single contact step on one agent and hands back what
// is left of its displacement and turn. Agents are not removed between the cases of a table, which
// is why the tests move on by kApart for each case.
class AgentContactTest : public PhysicsSceneTest {
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        add_scene_floor(*the_mission().scene, -50, -50, 50, 50, 0);
        m_actions.actions.resize(kActionCount);
        // The clock array is shared by the whole process, so the old value is kept here and put
        // back in TearDown. Without that, later tests would start from the time set below.
        m_saved_clock = core::clock_ticks[core::kMissionClock];
        core::clock_ticks[core::kMissionClock] = 1000ull * core::kClockTicksPerUnit;  // stamps set ahead stay positive
        load_horse(10);
        script::TroopText troop;
        // The same troop twice, as troops 0 and 1. stand() gives humans troop 0, so a skill set on
        // that troop reaches the riders.
        load_troops(troop.text() + troop.text(), 2);
        // Teams 0 and 1 are enemies.
        Mission& m = the_mission();
        // The inner loop fills both directions of the pair, since a relation is stored per team
        // looking at another. Left one-sided, the answer would depend on which agent asks.
        for (int32_t a = 0; a < 2; ++a) {
            for (int32_t b = 0; b < 2; ++b)
                m.get_team_relations(a).relations[static_cast<size_t>(b)] = a == b ? kRelationFriendly
                                                                                   : kRelationHostile;
        }
    }
    void TearDown() override
    {
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
        PhysicsSceneTest::TearDown();
    }

    // The charge travels in the item's thrust damage. The horse is the one kind handed over, so
    // its index is 0, the value of kHorseItem. Calling this again in the middle of a test changes
    // the charge for horses that stand afterwards.
    void load_horse(int32_t charge)
    {
        script::ItemText horse;
        horse.flags = script::kItemTypeHorse;
        horse.thrust_damage = charge;
        load_item_kinds({horse});
    }

    // An agent standing at (x, y) facing the yaw, with a scene entity whose
    // collision body is its body capsule, in the object grid.
    Agent& stand(int32_t kind, int32_t team, float x, float y, float yaw)
    {
        Agent& agent = add_agent(kind, team);
        // A plain pointer into the fixture. The table is a member and not a local so that it
        // outlives the agents of the test.
        agent.actions = &m_actions;
        agent.position = core::Vec4{x, y, 0.0f, 0.0f};
        agent.set_facing_yaw(yaw);
        agent.look.set_yaw(yaw);
        // Humans belong to troop 0 and horses to none (-1), so a skill level can come from a
        // rider's troop and not from the horse.
        agent.troop = kind == kAgentHuman ? 0 : -1;
        if (kind == kAgentHorse)
            agent.horse_item = script::ItemSlot(kHorseItem, 0);
        scene::Entity* entity = the_mission().scene->add_entity();
        entity->kind = scene::kAgentEntityKind;
        // The owner index leads from an entity found in the grid back to its agent. The capsule
        // made below has no useful shape yet; it gets one when place_bodies() runs the body-frame
        // step.
        entity->owner_index = agent.id();
        entity->collision_body = std::make_unique<resources::CapsuleBody>();
        agent.entity = entity;
        return agent;
    }

    // Both ends of the link are set, because the code may start from the rider or from the horse.
    // Setting one alone would leave a pair that disagrees about itself.
    static void ride(Agent& rider, Agent& horse)
    {
        rider.mount = horse.id();
        horse.rider = rider.id();
    }

    // The body-frame step of every agent, then the scene's frame, which
    // places the moved capsules in the grid again.
    void place_bodies()
    {
        Mission& m = the_mission();
        // The loop has no increment of its own: next_live_index takes the id by reference and
        // moves it to the next live agent.
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            m.get_agent(id).update_body_frame();
        m.scene->update(0.0f);
    }

    // What the contact step left of a movement step.
    struct ContactResult {
        core::Vec3 displacement;
        float turn = 0.0f;
        bool may_rear = true;
        core::Vec4 frame_origin;
    };

    // The contact step of the agent with displacement d, as its movement step runs it.
    ContactResult contact(Agent& agent, const core::Vec3& d, float turn = 0.0f)
    {
        // The bodies are placed first, so the other agents are met where they stand now and not
        // where an earlier case or frame left them.
        place_bodies();
        core::Position work = agent.frame;
        // The capsule is tested at the end of the step, not at its start. An agent at y 0 with a
        // displacement of 0.05 is tried at y 0.05. The frame is a copy, so the agent's own frame
        // is not moved by this line.
        work.origin = core::Vec4{agent.position.x + d.x, agent.position.y + d.y, agent.position.z + d.z, 1.0f};
        resources::CapsuleBody body;
        place_body_capsule(agent, work, body);
        AgentContactStep step;
        step.displacement = d;
        step.turn = turn;
        // The facing turned a quarter to the right: facing (0, 1) gives (1, 0). The turn and
        // side-step cases depend on this sign.
        step.side_direction = core::Vec3{agent.facing.y, -agent.facing.x, 0.0f};
        // The step keeps a pointer to the local frame and corrects its origin through it, so the
        // frame has to live until the origin is copied into the result.
        step.frame = &work;
        agent.resolve_agent_contacts(body, step);
        return {step.displacement, step.turn, step.may_rear, work.origin};
    }

    ActionTable m_actions;
    uint64_t m_saved_clock = 0;
};

TEST_F(AgentContactTest, AnotherAgentTakesAwayTheDisplacementRunningIntoIt)
{
    // The capsules have a radius of 0.37 m, so they touch below 0.74 m between centres; the four
    // steps end 0.55 to 0.65 m apart, all in contact. In the slanting case the 0.05 towards the
    // other is removed and 0.03 sideways becomes 0.0294. The last two rows show that contact alone
    // costs nothing: the step must also run into the other agent.
    struct Case {
        const char* what;
        core::Vec3 d;
        core::Vec3 expected;
    };
    // The other human stands 0.6 m ahead of where the step ends sideways:
    // the contact normal is -y.
    const Case cases[] = {
        {"straight into it: stopped", {0.0f, 0.05f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"slanting into it: the side part stays, 2 % shorter", {0.03f, 0.05f, 0.0f}, {0.03f * 0.98f, 0.0f, 0.0f}},
        {"along it", {0.05f, 0.0f, 0.0f}, {0.05f, 0.0f, 0.0f}},
        {"away from it", {0.0f, -0.05f, 0.0f}, {0.0f, -0.05f, 0.0f}},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Agents of earlier cases are still in the scene. Five metres is far beyond the 0.74 m at
        // which two of them touch, so the cases do not disturb each other.
        x += kApart;
        Agent& agent = stand(kAgentHuman, 0, x, 0.0f, 0.0f);
        stand(kAgentHuman, 0, x + c.d.x, 0.6f, kPi);
        const ContactResult result = contact(agent, c.d);
        EXPECT_NEAR(result.displacement.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(result.displacement.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(result.displacement.z, c.expected.z, 1e-5f);
        // The origin was already moved by the full displacement before the contact, so the
        // correction has to be applied to it too. In the slanting case it goes from x + 0.03 back
        // to x + 0.0294.
        EXPECT_NEAR(result.frame_origin.x, x + result.displacement.x, 1e-5f) << "the working frame follows";
    }
}

TEST_F(AgentContactTest, AHorseMayNotTurnIntoTheAgentAtItsSide)
{
    struct Case {
        const char* what;
        float turn;
        float expected;
    };
    // The human stands at the horse's right: turning right (negative) runs into it.
    const Case cases[] = {
        {"turning towards it", -0.02f, 0.0f},
        {"turning away", 0.02f, 0.02f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += kApart;
        Agent& horse = stand(kAgentHorse, 0, x, 0.0f, 0.0f);
        // The centres are 0.7 m apart sideways, less than the 0.4 m of the horse plus the 0.37 m
        // of the human, so they are in contact from the start. The human is 0.3 m ahead of the
        // horse's origin, on the side towards which a right turn swings the forehand. The
        // displacement is zero, leaving the turn as the one thing to refuse.
        stand(kAgentHuman, 0, x + 0.7f, 0.3f, 0.0f);
        EXPECT_FLOAT_EQ(contact(horse, core::Vec3{}, c.turn).turn, c.expected);
    }
}

TEST_F(AgentContactTest, AHorsePressesThroughInfantryByItsRidersRelationChargeAndSkill)
{
    // The kept share starts at 0.25 against an enemy. Charge 10 adds 0.14 and riding 5 adds 0.07,
    // giving 0.46, so 0.023 m of the 0.05 m step is left. At the same rates charge 30 and riding
    // 10 would reach 0.81, which is why the fourth case shows the bound of 0.7.
    struct Case {
        const char* what;
        int32_t rider_team;  // -1: no rider
        int32_t charge;
        int32_t riding;
        float kept;  // share of the displacement left
        bool may_rear;
    };
    // The infantry of team 1 stands 1.2 m ahead of a horse walking into it.
    const Case cases[] = {
        {"a friendly rider presses through with 40 % of the push-back", 1, 0, 0, 0.6f, false},
        {"an enemy rider, no charge, no skill: 75 %", 0, 0, 0, 0.25f, true},
        {"charge and skill lessen the push-back", 0, 10, 5, 0.25f + 0.14f + 0.07f, true},
        {"at most down to 30 %", 0, 30, 10, 0.7f, true},
        {"without a rider as against an enemy", -1, 0, 0, 0.25f, true},
    };
    // The levels in the table go up to 10, so the ceiling for skills is raised to match before any
    // level is set.
    set_all_skill_max_levels(10);
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += kApart;
        // The charge and the riding level are in shared records, not in the agents, so both are
        // written anew for each case before the horse and the rider are made.
        load_horse(c.charge);
        script::get_troop(0).set_skill_level(script::kSkillRiding, c.riding);
        Agent& horse = stand(kAgentHorse, 0, x, 0.0f, 0.0f);
        // Index 1 is the forward part of the speed. At 2 m/s the horse is moving forward but stays
        // under the 3.5 m/s at which the bump test still expects no hit.
        horse.local_speed[1] = 2.0f;
        // The rider stands at the very spot of the horse, so their capsules are close together.
        // The expected shares hold because a horse's own rider does not push it back; the link has
        // to be made before the contact step.
        if (c.rider_team >= 0)
            ride(stand(kAgentHuman, c.rider_team, x, 0.0f, 0.0f), horse);
        stand(kAgentHuman, 1, x, 1.2f, kPi);
        const ContactResult result = contact(horse, core::Vec3{0.0f, 0.05f, 0.0f});
        EXPECT_NEAR(result.displacement.y, 0.05f * c.kept, 1e-5f);
        EXPECT_EQ(result.may_rear, c.may_rear);
    }
}

TEST_F(AgentContactTest, HorsesSideStepEachOtherOrTheOneBehindIsHeld)
{
    // The sign of side_step is opposite to the side of the other horse: 1 when it stands at
    // negative x, -1 when it stands at positive x. may_rear comes out true in the three rows where
    // the horse is held, and false both when it side-steps and when nothing holds it.
    struct Case {
        const char* what;
        float other_x, other_y, other_yaw, other_speed;
        int32_t side_step;  // 0: none
        bool may_rear;
    };
    const Case cases[] = {
        {"side by side at a small angle to the left: steer away", -0.5f, 0.9f, 0.1f, 3.0f, 1, false},
        {"at a small angle to the right", 0.5f, 0.9f, -0.1f, 3.0f, -1, false},
        {"behind a standing horse: held", 0.0f, 1.6f, 0.0f, 0.0f, 0, true},
        {"head on: held", 0.0f, 1.6f, kPi, 3.0f, 0, true},
        {"across its path: held", 0.0f, 1.3f, kPi / 2.0f, 3.0f, 0, true},
        {"a horse behind it holds nothing", 0.0f, -1.6f, 0.0f, 3.0f, 0, false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += kApart;
        Agent& horse = stand(kAgentHorse, 0, x, 0.0f, 0.0f);
        horse.local_speed[1] = 3.0f;
        // In the last case the horses do touch: the front of the one behind ends at y -0.93 and
        // the rear of the tested one at -0.24, about 0.7 m apart against two radii of 0.8 m. The
        // step is left alone because the contact is not ahead, not because there is none.
        Agent& other = stand(kAgentHorse, 0, x + c.other_x, c.other_y, c.other_yaw);
        other.local_speed[1] = c.other_speed;
        const ContactResult result = contact(horse, core::Vec3{0.0f, 0.06f, 0.0f});
        // A side-step sets its timer ahead of the clock, so negative elapsed time means it is
        // still running, with 0.21 s to go right after the contact. The state word is read just in
        // that case and counts as 0 otherwise.
        const bool stepping = horse.state_timers[kTimerActionState2].get_elapsed_seconds() < 0.0f;
        EXPECT_EQ(stepping ? horse.action_state_word : 0, c.side_step);
        if (stepping) {
            EXPECT_NEAR(horse.state_timers[kTimerActionState2].get_elapsed_seconds(), -0.21f, 1e-4f);
        }
        EXPECT_EQ(result.may_rear, c.may_rear);
    }
}

TEST_F(AgentContactTest, AFastHorseBumpsTheInfantryItRunsInto)
{
    struct Case {
        const char* what;
        float speed;
        int32_t rider_team;  // -1: no rider
        bool friendly_fire;  // single player: the setting; a network game: the mission option
        bool network;
        float damage;  // raw, before armour; 0: no hit
    };
    // Charge 10, head-on at 4 m/s: 15 x 4.1 x 4 x 0.007.
    const Case cases[] = {
        {"a riderless horse at 4 m/s", 4.0f, -1, false, false, 1.722f},
        {"an enemy's horse", 4.0f, 0, false, false, 1.722f},
        {"at the least speed of a bump nothing", 3.5f, -1, false, false, 0.0f},
        {"a friend's horse without friendly fire", 4.0f, 1, false, false, 0.0f},
        {"a friend's horse with friendly fire", 4.0f, 1, true, false, 1.722f},
        {"a player's friendly horse in a network game without the option", 4.0f, 1, false, true, 0.0f},
        {"a player's friendly horse in a network game with the option", 4.0f, 1, true, true, 1.722f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two sources of friendly fire are kept apart. In a network case the single-player
        // setting is off even when friendly fire is wanted, so a hit there can come from the
        // mission option alone, and the other way round.
        config::settings::battle.bHorseFriendlyFire = c.friendly_fire && !c.network;
        core::game_context().network_mode = c.network ? core::NetworkMode::hosted_server
                                                      : core::NetworkMode::single_player;
        // Bit 3 of the mission options is the friendly-fire option. It is written for each case,
        // so a bit set by one case does not leak into the next.
        the_mission().network_values.options = c.friendly_fire && c.network ? 1u << 3 : 0u;
        x += kApart;
        Agent& horse = stand(kAgentHorse, 0, x, 0.0f, 0.0f);
        horse.local_speed[1] = c.speed;
        // The horse faces +y, so its world velocity is the same as its local forward speed. Both
        // are set, since changing one alone would describe a horse moving in two ways at once.
        horse.velocity = {0.0f, c.speed, 0.0f};
        if (c.rider_team >= 0) {
            Agent& rider = stand(kAgentHuman, c.rider_team, x, 0.0f, 0.0f);
            rider.controller = kControllerRemotePlayer;
            ride(rider, horse);
        }
        Agent& infantry = stand(kAgentHuman, 1, x, 1.2f, kPi);
        (void)contact(horse, core::Vec3{0.0f, c.speed * kStep, 0.0f});
        // Cases without a hit stop here, because the fields of pending_hit mean nothing until the
        // flag is set.
        if (c.damage == 0.0f) {
            EXPECT_EQ(infantry.has_pending_hit, 0);
            continue;
        }
        // A fatal check: without a pending hit the lines below would compare the fields of a hit
        // that was not dealt.
        ASSERT_EQ(infantry.has_pending_hit, 1);
        const Hit& hit = infantry.pending_hit;
        EXPECT_NEAR(hit.raw_damage, c.damage, 1e-4f);
        EXPECT_EQ(hit.kind, kHitContactOther);
        // The horse is named as the attacker even in the cases that have a rider. Code that wants
        // the rider has to follow the horse's link to it.
        EXPECT_EQ(hit.attacker, horse.id());
        EXPECT_EQ(hit.bone, 7);
        EXPECT_EQ(hit.damage_type, 2);
        EXPECT_EQ(hit.kill_icon, 3);
        EXPECT_NEAR(hit.impact_direction.y, 1.0f, 1e-4f) << "pointing from the horse to the infantry";
    }
}

TEST_F(AgentContactTest, TwoHumansWalkingIntoEachOtherStop)
{
    struct Case {
        const char* what;
        bool facing_another;
    };
    const Case cases[] = {{"alone the walker walks on", false}, {"face to face they stop", true}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += kApart;
        Agent& a = stand(kAgentHuman, 0, x, -1.5f, 0.0f);
        // The pointer is null in the lone case, which shows that the walker is stopped by the
        // other human and not by something else in the scene.
        Agent* b = c.facing_another ? &stand(kAgentHuman, 1, x, 1.5f, kPi) : nullptr;
        float y_before_last_second = 0.0f;
        for (int32_t frame = 0; frame < 150; ++frame) {
            // 100 frames of 0.02 s are 2 s, so the position noted here is compared with the one a
            // full second later. Standing still for that second shows that they stop and do not
            // slowly push through each other.
            if (frame == 100)
                y_before_last_second = a.position.y;
            // The grid is refreshed before either human moves in a frame. Without this they would
            // be tested against the places where they stood at the start.
            place_bodies();
            // The speed is written afresh in each frame, so both keep walking at 2.5 m/s even if
            // the last step changed it. Alone, that is 7.5 m in 3 s, from y -1.5 to about 6, well
            // past the 3.0 checked below.
            a.local_speed = {0.0f, 2.5f};
            a.update_movement(kStep, false);
            if (b) {
                b->local_speed = {0.0f, 2.5f};
                b->update_movement(kStep, false);
            }
        }
        if (!b) {
            EXPECT_GT(a.position.y, 3.0f);
            continue;
        }
        // They meet where their capsules (0.37 m each) touch, and stay.
        const float apart = b->position.y - a.position.y;
        // Two radii are 0.74 m. The bounds leave 0.14 m for overlap and 0.06 m for a gap, while
        // one frame brings the two 0.1 m closer.
        EXPECT_GT(apart, 0.6f);
        EXPECT_LT(apart, 0.8f);
        EXPECT_NEAR(a.position.y, y_before_last_second, 0.01f);
        EXPECT_NEAR(a.position.x, x, 0.01f);
    }
}

TEST_F(AgentContactTest, CapsulesFollowTheKindTheMountTheCountdownAndDeath)
{
    // The ends are in the agent's own frame, which is why a push-out of +0.2 shows up as -0.2. A
    // rider's capsule is the same 0.7 m long axis raised by 0.55 m. A dead agent's capsule has no
    // radius and lies 1000 m below the floor, so it meets nothing while the body object still
    // exists.
    struct Case {
        const char* what;
        int32_t kind;
        bool mounted;
        float push_x;
        bool dismounting;
        bool dead;
        core::Vec3 a;
        core::Vec3 b;
        float radius;
    };
    const Case cases[] = {
        {"a human on foot", kAgentHuman, false, 0.0f, false, false, {0.0f, 0.0f, 0.75f}, {0.0f, 0.0f, 1.45f}, 0.37f},
        {"a rider sits higher", kAgentHuman, true, 0.0f, false, false, {0.0f, 0.0f, 1.3f}, {0.0f, 0.0f, 2.0f}, 0.37f},
        {"the push-out offset is taken back",
         kAgentHuman,
         false,
         0.2f,
         false,
         false,
         {-0.2f, 0.0f, 0.75f},
         {-0.2f, 0.0f, 1.45f},
         0.37f},
        {"narrow while dismounting",
         kAgentHuman,
         false,
         0.0f,
         true,
         false,
         {0.0f, 0.0f, 0.75f},
         {0.0f, 0.0f, 1.45f},
         0.25f},
        {"a dying human has none",
         kAgentHuman,
         false,
         0.0f,
         false,
         true,
         {0.0f, 0.0f, -1000.0f},
         {0.0f, 0.0f, -1001.0f},
         0.0f},
        {"a horse", kAgentHorse, false, 0.0f, false, false, {0.0f, -0.3f, 1.05f}, {0.0f, 0.67f, 1.15f}, 0.4f},
        {"a dead horse has none",
         kAgentHorse,
         false,
         0.0f,
         false,
         true,
         {0.0f, 0.0f, -1000.0f},
         {0.0f, 0.0f, -1001.0f},
         0.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += kApart;
        Agent& agent = stand(c.kind, 0, x, 0.0f, 0.0f);
        if (c.mounted)
            ride(agent, stand(kAgentHorse, 0, x, 0.0f, 0.0f));
        agent.push_offset = {c.push_x, 0.0f, 0.0f};
        // The narrow capsule needs both the armed flag and a countdown that has not run out. The
        // timer is set 2 s ahead and the clock does not move in this test, so it is still running
        // when the capsule is asked for.
        if (c.dismounting) {
            agent.contact_timer.reset_delayed(2.0f);
            agent.contact_timer_armed = 1;
        }
        if (c.dead) {
            agent.status = kAgentKilled;
            agent.death_state = kDeathDying;
        }
        resources::CapsuleBody body;
        agent.get_body_capsule(body);
        EXPECT_NEAR(body.local_end1.x, c.a.x, 1e-5f);
        EXPECT_NEAR(body.local_end1.y, c.a.y, 1e-5f);
        EXPECT_NEAR(body.local_end1.z, c.a.z, 1e-5f);
        EXPECT_NEAR(body.local_end2.x, c.b.x, 1e-5f);
        EXPECT_NEAR(body.local_end2.y, c.b.y, 1e-5f);
        EXPECT_NEAR(body.local_end2.z, c.b.z, 1e-5f);
        EXPECT_FLOAT_EQ(body.radius, c.radius);
        // The movement step places the capsule by its working frame in one
        // go: every bit as the capsule made and then placed.
        core::Position turned = agent.frame;
        // A turned and shifted frame makes the world ends differ from the local ones, so that a
        // mistake in the placing shows in the comparison below.
        turned.rotate_z(0.7f);
        turned.origin = core::Vec4{x + 0.25f, -0.5f, 0.125f, 1.0f};
        resources::CapsuleBody made;
        agent.get_body_capsule(made);
        made.set_frame(turned);
        resources::CapsuleBody placed;
        place_body_capsule(agent, turned, placed);
        EXPECT_EQ(std::memcmp(&placed.radius, &made.radius, sizeof made.radius), 0);
        // The six vectors are copied into one array, so a single memcmp covers them and no other
        // member of the body. Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are
        // equal as numbers but differ here.
        const auto points = [](const resources::CapsuleBody& body) {
            return std::array<core::Vec4, 6>{body.local_end1, body.local_end2, body.world_end1,
                                             body.world_end2, body.min,        body.max};
        };
        EXPECT_EQ(std::memcmp(points(placed).data(), points(made).data(), sizeof(core::Vec4) * 6), 0);
    }
}

TEST_F(AgentContactTest, HeadCapsulesStandInWorldPlaceAndWarnWithoutAnEntity)
{
    // These ends are world places, unlike those of the body capsule, so the agent's position is
    // subtracted before the comparison. The agents face yaw 1.0. If the horse's capsule followed
    // the heading, its front end 0.8 m ahead would lie about 0.67 m off in x, where the table
    // expects 0.
    struct Case {
        const char* what;
        int32_t kind;
        bool mounted;
        bool entity;
        core::Vec3 a;  // from the agent's position
        core::Vec3 b;
        float radius;
        bool warns;
    };
    const Case cases[] = {
        {"a human without a skeleton", kAgentHuman, false, true, {0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 1.3f}, 0.4f, false},
        {"a rider", kAgentHuman, true, true, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}, 0.4f, false},
        {"a human without an entity", kAgentHuman, false, false, {0.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 1.3f}, 0.4f, true},
        {"a horse, along the world's y whatever its heading",
         kAgentHorse,
         false,
         true,
         {0.0f, -0.3f, 0.8f},
         {0.0f, 0.8f, 0.85f},
         0.6f,
         false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += kApart;
        // The log is emptied for each case, otherwise the warning of the case without an entity
        // would still be found in the one after it.
        clear_log();
        Agent& agent = stand(c.kind, 0, x, 2.0f, 1.0f);
        if (c.mounted)
            ride(agent, stand(kAgentHorse, 0, x, 2.0f, 1.0f));
        // The entity is taken away after the agent was fully set up. The capsule keeps the same
        // numbers as with one; the warning is the one difference.
        if (!c.entity)
            agent.entity = nullptr;
        resources::CapsuleBody body;
        agent.get_head_capsule(body);
        EXPECT_NEAR(body.local_end1.x - x, c.a.x, 1e-5f);
        EXPECT_NEAR(body.local_end1.y - 2.0f, c.a.y, 1e-5f);
        EXPECT_NEAR(body.local_end1.z, c.a.z, 1e-5f);
        EXPECT_NEAR(body.local_end2.x - x, c.b.x, 1e-5f);
        EXPECT_NEAR(body.local_end2.y - 2.0f, c.b.y, 1e-5f);
        EXPECT_NEAR(body.local_end2.z, c.b.z, 1e-5f);
        EXPECT_FLOAT_EQ(body.radius, c.radius);
        const std::vector<std::string> shown = screen_lines();
        const bool warned = std::find(shown.begin(), shown.end(), "WARNING:CHECK INVALID ENTITY") != shown.end();
        EXPECT_EQ(warned, c.warns);
    }
}

// Stands in for the template's capsule triggers: notes what they were
// given and, with an answer of 0 or more, gives another capsule back.
class CapsuleScript final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement&, int64_t*, int32_t, bool) override
    {
        core::ScriptRegisters& registers = core::script_registers();
        agent = registers.registers[0];
        radius = registers.registers[1];
        end1 = registers.position_registers[0].origin;
        end2 = registers.position_registers[1].origin;
        // A 0 counts as an answer, so a trigger can set a radius of 0; -1 leaves the registers as
        // they were given. An answer is in hundredths, so 50 becomes a radius of 0.5 m.
        if (answer >= 0) {
            registers.trigger_result = answer;
            registers.position_registers[0].origin = core::Vec4{1.0f, 2.0f, 3.0f, 0.0f};
            registers.position_registers[1].origin = core::Vec4{4.0f, 5.0f, 6.0f, 0.0f};
        }
        return script::OperationResult::kTrue;
    }

    int64_t answer = -1;
    int64_t agent = -1;
    int64_t radius = -1;
    core::Vec4 end1;
    core::Vec4 end2;
};

TEST_F(AgentContactTest, TheTemplatesCapsuleTriggersMayReplaceTheCapsules)
{
    std::ostringstream text;
    // One template with two triggers. The first block of each holds a single statement, which is
    // enough to have the executor called; CapsuleScript ignores which operation it is.
    text << "1\nmt_duel Duel 0 0 Duel\n0\n2\n"
         << "-110 0 0\n"
         << script::block_text({{script::kTestTrace, {0}}}) << script::block_text({}) << "-109 0 0\n"
         << script::block_text({{script::kTestTrace, {0}}}) << script::block_text({});
    core::TextFileReader reader;
    open_text(reader, text.str());
    script::read_mission_templates(reader);
    the_mission().template_no = 0;
    CapsuleScript script;
    // The guard is declared after the script it points to, so it is destroyed first and the
    // executor is not left pointing at a dead object.
    test_support::SeamGuard<script::OperationExecutor> executor{script::operation_executor_seam(), &script};
    // The kept capsules show the two frames: the body's first end has x 0, in the agent's own
    // frame, and the head's has x 5, the agent's place in the world. The radius is handed to the
    // script as hundredths, 0.37 m as 37. The agents share one spot, which does no harm as no
    // contact step runs.
    struct Case {
        const char* what;
        bool head;
        int64_t answer;
        int64_t radius_given;  // fixed point, x 100
        float radius;
        core::Vec3 end1;
    };
    const Case cases[] = {
        {"the body capsule kept", false, -1, 37, 0.37f, {0.0f, 0.0f, 0.75f}},
        {"the body capsule replaced", false, 50, 37, 0.5f, {1.0f, 2.0f, 3.0f}},
        {"the head capsule kept", true, -1, 40, 0.4f, {kApart, 0.0f, 0.3f}},
        {"the head capsule replaced", true, 0, 40, 0.0f, {1.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = stand(kAgentHuman, 0, kApart, 0.0f, 0.0f);
        script.answer = c.answer;
        resources::CapsuleBody body;
        if (c.head)
            agent.get_head_capsule(body);
        else
            agent.get_body_capsule(body);
        EXPECT_EQ(script.agent, agent.id());
        EXPECT_EQ(script.radius, c.radius_given);
        EXPECT_FLOAT_EQ(body.radius, c.radius);
        EXPECT_NEAR(body.local_end1.x, c.end1.x, 1e-5f);
        EXPECT_NEAR(body.local_end1.y, c.end1.y, 1e-5f);
        EXPECT_NEAR(body.local_end1.z, c.end1.z, 1e-5f);
    }
    // The templates are global, so they are cleared here; otherwise the triggers would stay loaded
    // for the tests that follow.
    script::clear_mission_templates();
}

class AgentPropTouchTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        scene::physics_bridge().start();
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
    }
    void TearDown() override
    {
        // The reverse of the order in SetUp: the base class takes down its scene and objects while
        // the physics bridge is still running, and the bridge goes last.
        PlacedObjectTest::TearDown();
        scene::physics_bridge().shut_down();
    }
};

// A plate (a prop with a touch trigger) lies on the floor across a
// walker's path; its trigger notes the agent, the prop and the standing flag.
TEST_F(AgentPropTouchTest, StandingOnAPropFiresItsTouchTriggerOncePerVisit)
{
    give_scene();
    add_scene_floor(*the_mission().scene, -20, -20, 20, 20, 0);
    // One prop kind with a single trigger, whose statements trace registers 0, 1 and 2 in that
    // order. Each firing therefore adds three numbers to the trace.
    load_props("1\nspr_plate 0 0 none none 1\n-100\n" +
               script::block_text({{script::kTestTrace, {register_operand(0)}},
                                   {script::kTestTrace, {register_operand(1)}},
                                   {script::kTestTrace, {register_operand(2)}}}));
    script::get_scene_prop_kind(0).body = &make_square_body(1.0f, 0.0f);
    Mission& m = the_mission();
    // The plate lies at y 3, half way along a walk of 6 m, and 1 cm above the floor so that the
    // walker stands on it and not on the floor.
    const int32_t plate = m.add_mission_object(kObjectAddedProp, 0, 0, frame_at(0, 3, 0.01f), -1, -1);
    ActionTable actions;
    actions.actions.resize(600);
    Agent& walker = add_agent();
    walker.actions = &actions;
    walker.position = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    const std::vector<int64_t> one_visit = {walker.id(), plate, 1};
    // 150 frames of 0.02 s at 2 m/s cover 6 m, so the first walk ends near y 6 and the second near
    // y 0. The speed is set again in each frame to keep the pace even.
    auto walk = [&](float yaw, int32_t frames) {
        walker.set_facing_yaw(yaw);
        for (int32_t i = 0; i < frames; ++i) {
            walker.local_speed = {0.0f, 2.0f};
            walker.update_movement(0.02f, false);
        }
    };
    walk(0.0f, 150);  // over the plate and 2 m past it
    EXPECT_GT(walker.position.y, 5.0f);
    EXPECT_EQ(m_executor.trace, one_visit) << "once, not every frame on it";
    walk(kPi, 150);  // back over it
    EXPECT_LT(walker.position.y, 1.0f);
    // The trace is not cleared between the walks, so the whole of it has to be the first visit's
    // three numbers followed by the same three again.
    std::vector<int64_t> two_visits = one_visit;
    two_visits.insert(two_visits.end(), one_visit.begin(), one_visit.end());
    EXPECT_EQ(m_executor.trace, two_visits) << "stepping on it again fires again";
}

}  // namespace
}  // namespace zyn::mission

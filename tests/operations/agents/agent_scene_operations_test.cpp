// Agents in the scene through the script machine: the prop under an agent,
// relation overrides as the mission's hit queue reads them, item slots and
// their amounts, the AI's alert bit, the voice channel, a carried prop's
// height, sight past the scene's props, hits under the friendly-fire rules,
// missiles a script launches, and AI-mesh face groups.

#include <gtest/gtest.h>

#include <string>

#include "mission/agent/agent.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "scene/entities/entity.h"
#include "scene/navigation/nav_face.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Sets up agents, props, items and navigation faces directly, runs one statement at a time, then
// reads the result from a register, the agent, the missile pool or the recorded network events.
// Here reg(0) builds the operand that names register 0 as a statement's destination; inside the
// tests reg(0) is the register itself, which can be assigned and read. Most checks of a stored
// result first put kUntouched there, so that a stored 0 or -1 can be told from nothing stored.
constexpr int64_t kDestination = reg(0);
constexpr int32_t kAgentSceneOperationsSword = 0;
// The sword is loaded as kind 0 too, so a scripted hit given that number counts as a hit without a
// weapon.
constexpr int32_t kNoWeapon = 0;  // item kind 0 names no weapon for a scripted hit
constexpr int32_t kBow = 1;
constexpr int32_t kAgentSceneOperationsArrows = 2;
constexpr int32_t kAgentSceneOperationsArrowCount = 30;
// The three relation values run from -1 to 1; the override test tries -2 and 2, just outside them.
constexpr int32_t kHostile = -1;
constexpr int32_t kNeutral = 0;
constexpr int32_t kFriendly = 1;

// Adds to the mission fixture three item kinds, two prop kinds with collision bodies, and short
// helpers for props, AI agents and the recorded events.
class AgentSceneOperationTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        sword.swing_damage = 20;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        bow.missile_speed = 40;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = kAgentSceneOperationsArrowCount;
        // The order gives the kind numbers that the constants use: sword 0, bow 1, arrows 2.
        load_item_kinds({sword, bow, arrows});
        script::script_record_counts().item_kinds = script::item_kind_count();
        // spr_wall (kind 0): a ball of radius 1 about its origin; spr_floor
        // (kind 1): a square face 2 across at its height.
        load_props("2\nspr_wall 0 0 none none 0\nspr_floor 0 0 none none 0\n");
        // The prop kinds hold bare pointers to these bodies, so the resources are kept by the
        // fixture. The bodies must be set before a test adds a prop, whose entity is expected to
        // have a physics body.
        script::get_scene_prop_kind(0).body = &make_ball_body(1.0f);
        script::get_scene_prop_kind(1).body = &make_square_body(1.0f, 0.0f);
        // Counted after loading, as for the item kinds, so that the id checks know both props.
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
    }
    // Builds a ball about the local origin and hands its resource to m_bodies, which owns it from
    // then on. The returned reference is to the resource on the heap, so it stays good when more
    // bodies are added to the list.
    resources::BodyResource& make_ball_body(float radius)
    {
        auto resource = std::make_unique<resources::BodyResource>();
        resource->body = std::make_unique<resources::SphereBody>(radius, core::Vec4{0.0f, 0.0f, 0.0f, 0.0f});
        m_bodies.push_back(std::move(resource));
        return *m_bodies.back();
    }
    // Places a prop of the given kind at height 0 and returns its instance id, which is what the
    // statements take, not the kind.
    static int32_t add_prop(int32_t kind, float x, float y)
    {
        return the_mission().add_mission_object(mission::kObjectAddedProp, kind, 0, frame_at(x, y, 0.0f), -1, -1);
    }
    // A human agent under AI control. The alert bit and the search for a new way apply to such
    // agents and not to the local player's, so those tests need one of each.
    static mission::Agent& add_ai(int32_t team = 0)
    {
        mission::Agent& agent = add_agent(mission::kAgentHuman, team);
        agent.controller = mission::kControllerAi;
        return agent;
    }
    // What the mission sent to the recording network, in order.
    const std::vector<mission::MissionEvent>& events() const { return m_network.events; }
};

// The overrides come before the teams' relations, and the hit queue reads
// them: a neutral override spares b from a's scripted hit.
TEST_F(AgentSceneOperationTest, RelationOverridesAreSetUpdatedAndClearedAndTheHitQueueHeedsThem)
{
    // Both agents are on team 0, so without an override their relation comes from the team.
    mission::Agent& a = add_agent(mission::kAgentHuman, 0);
    mission::Agent& b = add_agent(mission::kAgentHuman, 0);
    b.max_health = 100.0f;
    b.set_health(100.0f);
    const int32_t ai = a.id(), bi = b.id();
    // Recorded before any override, to be compared after the overrides are cleared.
    const int32_t team_relation = the_mission().get_agent_relation(ai, bi);

    ASSERT_TRUE(run(script::kOpSetAgentRelation, {ai, bi, kHostile}));
    EXPECT_EQ(the_mission().get_agent_relation(ai, bi), kHostile);
    EXPECT_EQ(a.relations_changed, 1);
    ASSERT_TRUE(run(script::kOpSetAgentRelation, {ai, bi, kNeutral}));
    EXPECT_EQ(a.relation_override_agents.size(), 1u) << "an existing entry is updated";
    EXPECT_EQ(the_mission().get_agent_relation(ai, bi), kNeutral);
    // Values outside -1..1 raise no failure: the statement still succeeds, and the neutral
    // override set before it stays in force.
    for (const int64_t refused : {-2, 2}) {
        ASSERT_TRUE(run(script::kOpSetAgentRelation, {ai, bi, refused}));
        EXPECT_EQ(the_mission().get_agent_relation(ai, bi), kNeutral) << refused;
    }

    // Without this mark, a register that already held 0 would look the same as a stored damage of
    // 0.
    reg(0) = kUntouched;
    ASSERT_TRUE(run(script::kOpStoreQueuedAgentHit, {kDestination, ai, bi, 30, kNoWeapon}));
    EXPECT_EQ(reg(0), 0) << "neutrals take nothing";
    EXPECT_FLOAT_EQ(b.health, b.max_health);

    ASSERT_TRUE(run(script::kOpClearAgentRelations, {ai}));
    // The overrides are two lists side by side, agents and values, so clearing must empty both to
    // keep their entries paired.
    EXPECT_TRUE(a.relation_override_agents.empty());
    EXPECT_TRUE(a.relation_override_values.empty());
    EXPECT_EQ(a.relations_changed, 0);
    EXPECT_EQ(the_mission().get_agent_relation(ai, bi), team_relation);
}

// A hostile target takes the damage the queue lets through at once, and
// register 0 holds that damage though the hit's trigger is handed the
// weapon there; in a networked game without friendly fire a friend takes none.
TEST_F(AgentSceneOperationTest, AQueuedHitStoresTheDamageLetThroughAndLandsAtOnce)
{
    mission::Agent& a = add_agent(mission::kAgentHuman, 0);
    mission::Agent& b = add_agent(mission::kAgentHuman, 1);
    b.max_health = 100.0f;
    b.set_health(100.0f);
    // Sets the relation outright, so the result does not depend on how the two teams stand to each
    // other.
    ASSERT_TRUE(run(script::kOpSetAgentRelation, {a.id(), b.id(), kHostile}));
    ASSERT_TRUE(run(script::kOpStoreQueuedAgentHit, {kDestination, a.id(), b.id(), 30, kNoWeapon}));
    // 30 is the damage asked for; what the queue lets through may be less, so the test checks the
    // range and not an exact number.
    EXPECT_GT(reg(0), 0);
    EXPECT_LE(reg(0), 30);
    // Kept as the level that the friend's refused hit must leave unchanged.
    const float health = b.health;
    // The register holds a whole number while health is a float, hence the tolerance of one point.
    EXPECT_NEAR(health, 100.0f - static_cast<float>(reg(0)), 1.0f) << "the pending hit is applied at once";

    // The rule that spares friends needs both conditions: a networked game and friendly fire
    // switched off. The relation below then turns from hostile to friendly by updating the same
    // override.
    set_server();
    the_mission().friendly_fire.enabled = 0;
    ASSERT_TRUE(run(script::kOpSetAgentRelation, {a.id(), b.id(), kFriendly}));
    ASSERT_TRUE(run(script::kOpStoreQueuedAgentHit, {kDestination, a.id(), b.id(), 30, kNoWeapon}));
    EXPECT_EQ(reg(0), 0);
    EXPECT_FLOAT_EQ(b.health, health);

    b.set_health(0.0f);
    b.status = mission::kAgentKilled;
    // A refused target differs from a spared one: the friend above stores 0, while the dead target
    // leaves the register as it was.
    reg(0) = kUntouched;
    ASSERT_TRUE(run(script::kOpStoreQueuedAgentHit, {kDestination, a.id(), b.id(), 30, kNoWeapon}));
    EXPECT_EQ(reg(0), kUntouched) << "a dead target takes no hit";
}

TEST_F(AgentSceneOperationTest, ItemSlotsAndTheirAmountsAreReadWithinTheirRanges)
{
    mission::Agent& agent = add_agent();
    agent.items[0] = script::ItemSlot(kAgentSceneOperationsSword);
    // The amount added next counts arrows used, so the slot then reads 30 - 5 = 25.
    agent.items[3] = script::ItemSlot(kAgentSceneOperationsArrows);
    (void)agent.items[3].add_amount(5);
    // Slot 9 lies beyond what the item-slot statement reads but within the range of the amount
    // statement, so it tells the two ranges apart.
    agent.items[9] = script::ItemSlot(kAgentSceneOperationsArrows);
    struct Case {
        uint32_t opcode;
        int64_t slot;
        int64_t stored;  // kUntouched: the slot is out of range
    };
    // Slots count from 0 here, unlike the 1-based operands for giving and taking items. The item
    // statement accepts 0..7 and the amount statement 0..9. An empty slot within range stores -1
    // as its item or 0 as its amount; one outside stores nothing.
    const Case cases[] = {
        {script::kOpStoreAgentItemSlot, 0, kAgentSceneOperationsSword},
        {script::kOpStoreAgentItemSlot, 3, kAgentSceneOperationsArrows},
        {script::kOpStoreAgentItemSlot, 1, -1},
        {script::kOpStoreAgentItemSlot, 7, -1},
        {script::kOpStoreAgentItemSlot, 8, kUntouched},
        {script::kOpStoreAgentItemSlot, -1, kUntouched},
        {script::kOpStoreAgentItemAmount, 3, kAgentSceneOperationsArrowCount - 5},
        {script::kOpStoreAgentItemAmount, 9, kAgentSceneOperationsArrowCount},
        {script::kOpStoreAgentItemAmount, 1, 0},
        {script::kOpStoreAgentItemAmount, 10, kUntouched},
    };
    for (const Case& c : cases) {
        // Set again for each row, or the value stored by the row before could pass for this one's.
        reg(0) = kUntouched;
        EXPECT_TRUE(run(c.opcode, {kDestination, agent.id(), c.slot})) << c.opcode << " slot " << c.slot;
        EXPECT_EQ(reg(0), c.stored) << c.opcode << " slot " << c.slot;
    }
    EXPECT_FALSE(logged("SCRIPT ERROR")) << "slots out of range are refused silently";
}

TEST_F(AgentSceneOperationTest, TheAlertBitIsAnAiAgentsOnlyAndWakesItsAiSteps)
{
    mission::Agent& ai = add_ai();
    mission::Agent& player = add_agent();
    player.controller = mission::kControllerLocalPlayer;
    // Starts the timers from zero, so the large elapsed times below can only come from the alert.
    ai.ai.behaviour_timer.reset();
    ai.ai.decision_timer.reset();

    EXPECT_FALSE(run(script::kOpAgentIsAlerted, {ai.id()}));
    ASSERT_TRUE(run(script::kOpSetAgentAlerted, {ai.id(), 1}));
    EXPECT_TRUE(run(script::kOpAgentIsAlerted, {ai.id()}));
    EXPECT_NE(ai.ai.ai_flags & mission::kAiFlagAlarmed, 0);
    // The alert moves the timers far ahead instead of running the AI itself; any step that waits
    // for its timer to pass an interval then finds it due.
    EXPECT_GE(ai.ai.behaviour_timer.get_elapsed_seconds(), 9999.0f) << "its AI decides again next step";
    EXPECT_GE(ai.ai.movement_timer.get_elapsed_seconds(), 9999.0f);
    EXPECT_GE(ai.ai.decision_timer.get_elapsed_seconds(), 9999.0f);
    ASSERT_TRUE(run(script::kOpSetAgentAlerted, {ai.id(), 0}));
    EXPECT_FALSE(run(script::kOpAgentIsAlerted, {ai.id()}));

    // The bit is set by hand, so the question must be refused because of who controls the agent
    // and not because the bit is clear.
    player.ai.ai_flags = mission::kAiFlagAlarmed;
    EXPECT_FALSE(run(script::kOpAgentIsAlerted, {player.id()})) << "a player's agent is never alerted";
    ASSERT_TRUE(run(script::kOpSetAgentAlerted, {player.id(), 0}));
    EXPECT_EQ(player.ai.ai_flags, mission::kAiFlagAlarmed) << "nor is its bit changed";
}

TEST_F(AgentSceneOperationTest, TheVoiceStopsAndACarriedPropsHeightIsSet)
{
    mission::Agent& agent = add_agent();
    // Channel 0 is the one the voice statement stops; 5 stands for a playing sound and -1 for
    // none.
    agent.sound_channels[0].set(5);
    ASSERT_TRUE(run(script::kOpStopAgentVoice, {agent.id()}));
    EXPECT_EQ(agent.sound_channels[0].get(), -1);
    ASSERT_TRUE(run(script::kOpStopAgentVoice, {agent.id()})) << "nothing plays: nothing to stop";

    // The height is taken as a plain number, so 35 becomes 35.0 with no fixed-point division, and
    // the last operand is the 0-based index of the carried prop.
    ASSERT_TRUE(run(script::kOpSetAttachedPropOffsetY, {agent.id(), 35, 2}));
    EXPECT_FLOAT_EQ(agent.attached_props.offsets[2].y, 35.0f);
    // Both slots are out of range. The value 99 is then looked for in all the offsets, so a write
    // to a neighbouring one would show too.
    for (const int64_t slot : {-1, 4}) {
        ASSERT_TRUE(run(script::kOpSetAttachedPropOffsetY, {agent.id(), 99, slot}));
        for (const core::Vec3& offset : agent.attached_props.offsets)
            EXPECT_NE(offset.y, 99.0f) << slot;
    }
}

// A floor prop under one agent; the other stands on the ground.
TEST_F(AgentSceneOperationTest, AnAgentStandsOnThePropWhoseBodyIsItsGround)
{
    // Two props of one kind, so the answer must depend on the prop instance and not on the kind
    // they share.
    const int32_t floor = add_prop(1, 0.0f, 0.0f);
    const int32_t other_floor = add_prop(1, 5.0f, 0.0f);
    mission::Agent& on = add_agent();
    mission::Agent& off = add_agent();
    const scene::Entity* entity = the_mission().get_mission_object(floor).entity;
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(entity->physics_body, nullptr);
    // Puts the agent on the floor by hand, with no movement step to find the ground. The cast
    // holds because a floor prop's body is a face; a wall's ball would not do here.
    on.ground_face = static_cast<const resources::FaceBody*>(entity->physics_body);

    EXPECT_TRUE(run(script::kOpAgentStandsOnProp, {floor, on.id()}));
    EXPECT_FALSE(run(script::kOpAgentStandsOnProp, {other_floor, on.id()}));
    EXPECT_FALSE(run(script::kOpAgentStandsOnProp, {floor, off.id()}));
    // The ground face is still set, so the answer can change only because of the status.
    on.status = mission::kAgentKilled;
    EXPECT_FALSE(run(script::kOpAgentStandsOnProp, {floor, on.id()})) << "the dead stand nowhere";
}

// A wall (a ball of radius 1 at the origin) between the agent at y = -5 and
// points beyond it: a point at 1.3 is seen over it from standing eyes
// (1.2), not from crouching ones (0.6).
TEST_F(AgentSceneOperationTest, SightIsBlockedByTheScenesBodiesAndLowerWhileCrouching)
{
    (void)add_prop(0, 0.0f, 0.0f);
    mission::Agent& agent = add_agent();
    agent.position = core::Vec4{0.0f, -5.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        core::Vec4 target;
        bool crouching;
        bool seen;
    };
    // The last two rows can be followed by the height of the sight line at y = 0, halfway to the
    // target. From 1.2 to 1.3 it passes at 1.25, above the ball's top at 1. From 0.6 to 1.3 it
    // passes at 0.95 and meets the ball. Beside the wall, the line stays at y = -5 and keeps clear
    // of it.
    const Case cases[] = {
        {"behind the wall", {0.0f, 5.0f, 0.0f, 0.0f}, false, false},
        {"beside the wall", {5.0f, -5.0f, 0.0f, 0.0f}, false, true},
        {"over the wall", {0.0f, 5.0f, 1.3f, 0.0f}, false, true},
        {"over the wall, crouching", {0.0f, 5.0f, 1.3f, 0.0f}, true, false},
    };
    for (const Case& c : cases) {
        agent.crouching = c.crouching ? 1 : 0;
        // The statement takes the number of a position register, so the target goes into register
        // 1 first.
        pos(1) = frame_at(c.target.x, c.target.y, c.target.z);
        EXPECT_EQ(run(script::kOpAgentSeesPosition, {agent.id(), 1}), c.seen) << c.what;
    }
}

TEST_F(AgentSceneOperationTest, ALaunchedMissileFliesFromTheRegisterAndAServerAnnouncesIt)
{
    mission::Agent& archer = add_agent();
    // Must come before the launch, since the announcement is made as the missile is launched.
    set_server();
    pos(1) = frame_at(2.0f, 3.0f, 1.5f);
    // After the shooter and the position register come the speed, the bow with its modifier, and
    // the arrows with theirs. The speed is in fixed point: 2500 / 100 = 25.
    ASSERT_TRUE(run(script::kOpLaunchMissile, {archer.id(), 1, 2500, kBow, 7, kAgentSceneOperationsArrows, 43}));
    mission::Mission& m = the_mission();
    const int32_t id = m.missile_pool.first_live_index();
    // An index at or past the count in use means that no missile is live; the last test reads the
    // same comparison the other way round.
    ASSERT_LT(id, m.missile_pool.count_in_use()) << "a missile is in the pool";
    const mission::Missile& missile = m.get_missile(id);
    EXPECT_EQ(missile.shooter, archer.id());
    EXPECT_EQ(missile.launcher.kind, kBow);
    EXPECT_EQ(missile.launcher.get_modifier(), 7);
    EXPECT_EQ(missile.ammunition.kind, kAgentSceneOperationsArrows);
    EXPECT_EQ(missile.ammunition.get_modifier(), 0) << "a modifier beyond 42 leaves the item plain";
    EXPECT_FLOAT_EQ(missile.speed, 25.0f) << "speed over the fixed-point multiplier";
    EXPECT_FLOAT_EQ(missile.launch_position.x, 2.0f);
    EXPECT_FLOAT_EQ(missile.launch_position.z, 1.5f);
    // The register's frame is not turned, so its forward axis is y and the whole speed lies along
    // it.
    EXPECT_NEAR(missile.get_velocity().y, 25.0f, 1e-3f) << "along the register's forward axis";
    // One launch gives exactly one event, and the event names the missile by its pool index.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, mission::MissionEventKind::missile_launched);
    EXPECT_EQ(events()[0].missile, id);
}

// Two faces of group 3 and one of group 4; closing group 3 makes every AI
// agent look for its way again, and leaves players alone.
TEST_F(AgentSceneOperationTest, FaceGroupsCloseAndOpenAndTheAiLooksForItsWayAgain)
{
    scene::AiMesh& mesh = the_mission().ai_mesh;
    scene::NavVertex* v[6];
    // Makes two rows of three points: 0 to 2 at y = 0 and 3 to 5 at y = 1. For i = 4 this gives x
    // = 4 % 3 = 1 and y = 4 / 3 = 1.
    for (int32_t i = 0; i < 6; ++i)
        v[i] = &mesh.add_vertex({static_cast<float>(i % 3), static_cast<float>(i / 3), 0.0f});
    // This face and the next split the left square along its diagonal from vertex 0 to vertex 4;
    // the third lies in the right square and gets the other group.
    scene::NavFace& a = mesh.add_face({v[0], v[1], v[4]});
    scene::NavFace& b = mesh.add_face({v[0], v[4], v[3]});
    scene::NavFace& c = mesh.add_face({v[1], v[2], v[5]});
    a.group = 3;
    b.group = 3;
    c.group = 4;
    mission::Agent& ai = add_ai();
    // Both marks start opposite to what closing the group should leave, so the checks below see a
    // real change.
    ai.ai.path_valid = 1;
    ai.ai.repath = 0;
    mission::Agent& player = add_agent();
    player.controller = mission::kControllerLocalPlayer;
    player.ai.path_valid = 1;

    ASSERT_TRUE(run(script::kOpSetFaceGroupEnabled, {3, 0}));
    EXPECT_FALSE(a.enabled);
    EXPECT_FALSE(b.enabled);
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(ai.ai.path_valid, 0);
    EXPECT_EQ(ai.ai.repath, 1);
    // The player's path was marked valid above as well, so a statement that reset all agents alike
    // would fail here.
    EXPECT_EQ(player.ai.path_valid, 1);
    ASSERT_TRUE(run(script::kOpSetFaceGroupEnabled, {3, 1}));
    EXPECT_TRUE(a.enabled);
    EXPECT_TRUE(b.enabled);
}

TEST_F(AgentSceneOperationTest, AnOperandNamingNoLiveAgentIsAScriptErrorAndChangesNothing)
{
    mission::Agent& agent = add_ai();
    agent.max_health = 100.0f;
    agent.set_health(100.0f);
    mission::Agent& gone = add_agent();
    // The id is copied before the agent is freed, so the statements can name one that was good
    // once and is live no longer.
    const int32_t gone_id = gone.id();
    (void)the_mission().agent_pool.free(gone_id);
    const int32_t floor = add_prop(1, 0.0f, 0.0f);
    const auto bad_agent = [](int32_t id) { return "Invalid Agent ID: " + std::to_string(id); };
    // The refused agent ids are of several sorts: freed, negative and far too large. A statement
    // with more than one id has each checked, so a good shooter does not excuse a missing target,
    // nor a good bow unknown arrows. The register and the prop instance are checked in the same
    // way.
    const RefusedCase cases[] = {
        {script::kOpAgentStandsOnProp, {floor, gone_id}, bad_agent(gone_id)},
        {script::kOpAgentStandsOnProp, {4000, agent.id()}, "Invalid Scene_prop Instance ID: 4000"},
        {script::kOpClearAgentRelations, {-1}, bad_agent(-1)},
        {script::kOpSetAgentRelation, {agent.id(), 900, 1}, bad_agent(900)},
        {script::kOpStoreAgentItemSlot, {kDestination, gone_id, 0}, bad_agent(gone_id)},
        {script::kOpAgentIsAlerted, {gone_id}, bad_agent(gone_id)},
        {script::kOpSetAgentAlerted, {gone_id, 1}, bad_agent(gone_id)},
        {script::kOpStopAgentVoice, {gone_id}, bad_agent(gone_id)},
        {script::kOpSetAttachedPropOffsetY, {gone_id, 1, 0}, bad_agent(gone_id)},
        {script::kOpStoreAgentItemAmount, {kDestination, 1000, 0}, bad_agent(1000)},
        {script::kOpAgentSeesPosition, {gone_id, 1}, bad_agent(gone_id)},
        {script::kOpAgentSeesPosition, {agent.id(), 128}, "Invalid Register ID: 128"},
        {script::kOpStoreQueuedAgentHit, {kDestination, agent.id(), gone_id, 10, kNoWeapon}, bad_agent(gone_id)},
        {script::kOpStoreQueuedAgentHit, {kDestination, agent.id(), agent.id(), 10, 77}, "Invalid Item Kind ID: 77"},
        {script::kOpLaunchMissile, {gone_id, 1, 2500, kBow, 0, kAgentSceneOperationsArrows, 0}, bad_agent(gone_id)},
        {script::kOpLaunchMissile, {agent.id(), 1, 2500, kBow, 0, 99, 0}, "Invalid Item Kind ID: 99"},
    };
    for (const RefusedCase& c : cases)
        expect_refused(c);
    // The refused relation named a good first agent, so this shows that no entry was added before
    // the second one was found wrong.
    EXPECT_TRUE(agent.relation_override_agents.empty());
    // The agent was also both shooter and target of a hit with an unknown weapon; its full health
    // shows that the hit was refused before any damage.
    EXPECT_FLOAT_EQ(agent.health, agent.max_health);
    EXPECT_GE(the_mission().missile_pool.first_live_index(), the_mission().missile_pool.count_in_use())
        << "no missile was launched";
}

}  // namespace
}  // namespace zyn::operations

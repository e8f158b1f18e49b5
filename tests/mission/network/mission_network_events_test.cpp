// The server's spawn, missile and object events as a client mission
// receives them: each state written, read back and applied to a client-mode
// mission; the writers clamping what does not fit its field; and hostile
// payloads (ids out of range or already live, kinds and teams that name
// nothing) changing nothing and leaving a line in the log.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "mission/network/mission_network_state.h"
#include "mission/objects/mission_object_fixture.h"
#include "mission/scene_floor.h"
#include "scene/physics/physics_bridge.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "wire/bits/bit_stream.h"

namespace zyn::mission {
namespace {

// Item kinds are numbered by their place in the list SetUp loads, so these four must follow that
// order.
constexpr int32_t kSword = 0;
constexpr int32_t kHorse = 1;
constexpr int32_t kBow = 2;
constexpr int32_t kArrows = 3;
constexpr int32_t kNetworkEventsSoldier = 0;
// Height of the flat floor SetUp lays under the scene, and the height at which a spawned agent is
// expected to stand.
constexpr float kFloorHeight = 1.0f;

// The widths are kept small so that limits are easy to reach. A kind or troop travels as its
// number plus one, with 0 for -1: 2 bits carry troops -1 to 2, and 3 bits carry items -1 to 6.
wire::EventBitWidths module_widths()
{
    wire::EventBitWidths widths;
    widths.player = 5;
    widths.troop = 2;
    widths.item = 3;
    widths.scene_prop = 3;
    return widths;
}

// Gives a client-mode mission just enough of a world to receive events: four item kinds, one
// troop, one site and a floor. Most tests build a state, pass it through the bit stream and apply
// it; the hostile ones hand the state over directly.
class MissionNetworkEventsTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        horse.hit_points = 90;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        arrows.weapon_length = 100;
        // The order matters: it gives the numbers the kind constants above stand for, and 4 is the
        // first number past the table.
        load_item_kinds({sword, horse, bow, arrows});
        script::TroopText soldier;
        soldier.id = "trp_soldier";
        // A single troop is loaded, so 0 is the one valid troop number and 1 is already past the
        // table.
        load_troops(soldier.text(), 1);
        load_site(0, "none", "none", -100.0f, -100.0f, 100.0f, 100.0f);
        // The bridge must be running and have a world before the scene gets its floor. The world
        // spans 200 units each way, which leaves room around the site's 100 and the floor's 90.
        scene::physics_bridge().start();
        // A fatal failure here ends SetUp, and the test framework then skips the test body instead
        // of running it without a physics world.
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        give_scene();
        add_scene_floor(*the_mission().scene, -90.0f, -90.0f, 90.0f, 90.0f, kFloorHeight);
        // Set once the scene stands, so that the events which follow are applied to a mission in a
        // client's role.
        core::game_context().network_mode = core::NetworkMode::client;
    }
    void TearDown() override
    {
        // The base class takes its mission and scene down while the physics bridge is still
        // running; the bridge goes last, the reverse of the order in SetUp.
        PlacedObjectTest::TearDown();
        scene::physics_bridge().shut_down();
    }

    // The event as it travels: written, then read back from the bits.
    static AgentSpawnState through_the_wire(const AgentSpawnState& sent)
    {
        wire::BitStream stream;
        write_agent_spawn_event(stream, sent, module_widths());
        // Writing leaves the cursor behind the last bit, so the stream is rewound before the
        // reader starts.
        stream.set_cursor(0);
        AgentSpawnState received;
        // Reader and writer must be given the same widths: a field read with another width would
        // shift every field after it.
        read_agent_spawn_event(stream, module_widths(), received);
        // The reader did not run past what was written, so the two agree on the total length at
        // least; the tests compare the values.
        EXPECT_FALSE(stream.read_failed());
        return received;
    }
    static MissileFlightState through_the_wire(const MissileFlightState& sent)
    {
        wire::BitStream stream;
        write_missile_event(stream, sent, module_widths());
        stream.set_cursor(0);
        MissileFlightState received;
        read_missile_event(stream, module_widths(), received);
        EXPECT_FALSE(stream.read_failed());
        return received;
    }
    static MissionObjectState through_the_wire(const MissionObjectState& sent)
    {
        wire::BitStream stream;
        write_mission_object_event(stream, sent, module_widths());
        stream.set_cursor(0);
        MissionObjectState received;
        read_mission_object_event(stream, module_widths(), received);
        EXPECT_FALSE(stream.read_failed());
        return received;
    }

    // A valid soldier under the given id, which tests then spoil or change one field at a time.
    // The 777 serves as a marker: the clamping test looks for it to see that later fields kept
    // their places.
    static AgentSpawnState soldier_state(int32_t id)
    {
        AgentSpawnState state;
        state.agent = id;
        state.troop = kNetworkEventsSoldier;
        state.team = 1;
        state.command_group = 1;
        state.party_member = 777;
        state.items[0] = kSword;
        state.position = core::Vec3(10.25f, -20.5f, 1.0f);
        state.facing = 1.0f;
        state.cell = {0, -2, 0};
        return state;
    }
    // The type, kind and value set here are the three numbers the duplicate message prints, in
    // that order.
    static MissionObjectState dropped_arrows(int32_t id)
    {
        MissionObjectState state;
        state.object = id;
        state.type = kObjectDroppedItem;
        state.kind = kArrows;
        state.value = 12;
        state.timed = true;
        state.frame = frame_at(3.0f, 4.0f, 0.5f);
        return state;
    }
    // The direction has length 1 (0.36 + 0.64), so it can be compared with the launch direction
    // part by part. A valid missile needs an ammunition kind; without one it is refused.
    static MissileFlightState flying_arrow(int32_t id)
    {
        MissileFlightState state;
        state.missile = id;
        state.position = core::Vec3(1.0f, 2.0f, 3.0f);
        state.direction = core::Vec3(0.6f, 0.8f, 0.0f);
        state.speed = 50.0f;
        state.missile_kind = kArrows;
        state.launcher_kind = kBow;
        return state;
    }

    // The folder in which the log captures look for the log.
    test_support::TempHome m_home;
};

TEST_F(MissionNetworkEventsTest, AnAgentSpawnArrivesUnderTheServersIdWithItsTroopTeamAndPlace)
{
    Mission& m = the_mission();
    ASSERT_TRUE(apply_agent_spawn_state(m, through_the_wire(soldier_state(37))));
    // Checked before get_agent, so the reference below is taken only for an id that is live.
    ASSERT_TRUE(m.is_live_agent(37));
    const Agent& agent = m.get_agent(37);
    EXPECT_EQ(agent.troop, kNetworkEventsSoldier);
    EXPECT_EQ(agent.team, 1);
    EXPECT_EQ(agent.command_group, 1);
    EXPECT_EQ(agent.party_member, 777);
    EXPECT_EQ(agent.items[0].kind, kSword);
    // Positions and angles are rounded to the steps of their bit fields, so they come back close
    // to what was sent and are compared with a tolerance.
    EXPECT_NEAR(agent.position.x, 10.25f, 0.011f);
    EXPECT_NEAR(agent.position.y, -20.5f, 0.011f);
    EXPECT_NEAR(agent.position.z, kFloorHeight, 0.011f) << "on the client's own ground";
    EXPECT_NEAR(agent.facing_yaw, 1.0f, 0.006f);
    EXPECT_EQ(agent.network_cell, (std::array<int32_t, 3>{0, -2, 0}));
    EXPECT_TRUE(agent.is_alive());
    EXPECT_NE(agent.entity, nullptr);
}

TEST_F(MissionNetworkEventsTest, AHorseArrivesCarryingItsRiderAndADeadAgentArrivesKilledWithoutABody)
{
    Mission& m = the_mission();
    AgentSpawnState rider = soldier_state(4);
    // The rider is applied first, naming a mount that is not live yet. Such an id only has to lie
    // in range, which lets the two halves of a pair arrive one after the other.
    rider.mount = 5;
    AgentSpawnState horse = soldier_state(5);
    horse.team = -1;
    horse.command_group = -1;
    horse.items[0] = -1;
    // Naming a horse item is what makes the spawned agent a horse; the team, group and weapon of
    // the soldier are taken off above.
    horse.horse_kind = kHorse;
    horse.rider = 4;
    ASSERT_TRUE(apply_agent_spawn_state(m, through_the_wire(rider)));
    ASSERT_TRUE(apply_agent_spawn_state(m, through_the_wire(horse)));
    EXPECT_EQ(m.get_agent(4).mount, 5);
    EXPECT_EQ(m.get_agent(5).kind, kAgentHorse);
    EXPECT_EQ(m.get_agent(5).rider, 4);
    EXPECT_EQ(m.get_agent(5).horse_item.kind, kHorse);

    AgentSpawnState fallen = soldier_state(9);
    // The flag alone turns a soldier's spawn into a corpse: the agent takes its slot and id but
    // gets no entity.
    fallen.dead = true;
    ASSERT_TRUE(apply_agent_spawn_state(m, through_the_wire(fallen)));
    const Agent& dead = m.get_agent(9);
    EXPECT_EQ(dead.status, kAgentKilled);
    EXPECT_EQ(dead.death_state, kDeathCorpse);
    EXPECT_EQ(dead.entity, nullptr);
}

TEST_F(MissionNetworkEventsTest, AMissileFliesFromTheServersPlaceAtTheServersSpeed)
{
    Mission& m = the_mission();
    ASSERT_TRUE(apply_missile_state(m, through_the_wire(flying_arrow(7))));
    ASSERT_TRUE(m.is_live_missile(7));
    const Missile& missile = m.get_missile(7);
    EXPECT_NEAR(missile.launch_position.x, 1.0f, 0.011f);
    EXPECT_NEAR(missile.launch_position.y, 2.0f, 0.011f);
    EXPECT_NEAR(missile.launch_position.z, 3.0f, 0.011f);
    // The tolerances for speed and direction are wider than the one for speed's neighbours would
    // suggest is exact: both are rounded on the wire, so neither is compared for equality.
    EXPECT_NEAR(missile.speed, 50.0f, 0.5f);
    EXPECT_NEAR(missile.launch_direction.x, 0.6f, 0.01f);
    EXPECT_NEAR(missile.launch_direction.y, 0.8f, 0.01f);
    EXPECT_EQ(missile.ammunition.kind, kArrows);
    EXPECT_EQ(missile.launcher.kind, kBow);
}

TEST_F(MissionNetworkEventsTest, AnObjectArrivesAndADuplicateLeavesTheFirstAndReportsBothTriples)
{
    // Opened before any event is applied, so the message about the duplicate falls inside the
    // capture.
    test_support::LogCapture log{m_home.path()};
    Mission& m = the_mission();
    ASSERT_TRUE(apply_mission_object_state(m, through_the_wire(dropped_arrows(21))));
    ASSERT_TRUE(m.is_live_mission_object(21));
    const MissionObject& object = m.get_mission_object(21);
    EXPECT_EQ(object.type, kObjectDroppedItem);
    EXPECT_EQ(object.kind, kArrows);
    EXPECT_EQ(object.value, 12);
    EXPECT_TRUE(object.timed);
    EXPECT_NEAR(object.current_frame.origin.x, 3.0f, 0.011f);
    EXPECT_NEAR(object.current_frame.origin.y, 4.0f, 0.011f);

    // The same id with another kind and value, so that overwriting the first object would be
    // visible in both fields.
    MissionObjectState again = dropped_arrows(21);
    again.kind = kSword;
    again.value = 3;
    EXPECT_FALSE(apply_mission_object_state(m, through_the_wire(again)));
    // Each triple is type, kind and value: 6, 3, 12 is the object already live, and 6, 0, 3 the
    // one that was turned away.
    EXPECT_TRUE(log.logged("Synchronization error: duplicate object 21 (6, 3, 12 => 6, 0, 3)"));
    EXPECT_EQ(m.get_mission_object(21).kind, kArrows);
    EXPECT_EQ(m.get_mission_object(21).value, 12);

    MissionObjectState untimed = dropped_arrows(22);
    // The other value of the flag is sent as well, so a reader that always set it would be caught.
    untimed.timed = false;
    ASSERT_TRUE(apply_mission_object_state(m, through_the_wire(untimed)));
    EXPECT_FALSE(m.get_mission_object(22).timed);
}

// What does not fit a field is clamped into it: it never spills into the
// fields after it, which arrive as sent.
TEST_F(MissionNetworkEventsTest, WritersClampEachValueIntoItsField)
{
    struct Case {
        const char* name;
        std::function<void(AgentSpawnState&)> change;
        std::function<void(const AgentSpawnState&)> check;
    };
    // Values are held to the nearest end of their field. Troop 1000 would travel as 1001, but 2
    // bits end at 3, which reads back as 2; item 77 ends at 7 in 3 bits and reads back as 6; a
    // mount of -20 is held at 0 and reads back as -1.
    const std::vector<Case> cases = {
        {"x below the field", [](AgentSpawnState& s) { s.position.x = -60.0f; },
         [](const AgentSpawnState& s) { EXPECT_FLOAT_EQ(s.position.x, -50.0f); }},
        {"z above the field", [](AgentSpawnState& s) { s.position.z = 5000.0f; },
         [](const AgentSpawnState& s) { EXPECT_NEAR(s.position.z, 1260.71f, 0.001f); }},
        {"facing below the field", [](AgentSpawnState& s) { s.facing = -9.0f; },
         [](const AgentSpawnState& s) { EXPECT_NEAR(s.facing, -4.0f, 0.001f); }},
        {"facing above the field", [](AgentSpawnState& s) { s.facing = 9.0f; },
         [](const AgentSpawnState& s) { EXPECT_NEAR(s.facing, 6.23f, 0.001f); }},
        {"a cell below the field", [](AgentSpawnState& s) { s.cell[1] = -40; },
         [](const AgentSpawnState& s) { EXPECT_EQ(s.cell[1], -3); }},
        {"a troop past its width", [](AgentSpawnState& s) { s.troop = 1000; },
         [](const AgentSpawnState& s) { EXPECT_EQ(s.troop, 2); }},
        {"an item past its width", [](AgentSpawnState& s) { s.items[3] = 77; },
         [](const AgentSpawnState& s) { EXPECT_EQ(s.items[3], 6); }},
        {"a negative id", [](AgentSpawnState& s) { s.mount = -20; },
         [](const AgentSpawnState& s) { EXPECT_EQ(s.mount, -1); }},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so exactly one field is out of its range at a time.
        AgentSpawnState sent = soldier_state(3);
        c.change(sent);
        const AgentSpawnState received = through_the_wire(sent);
        c.check(received);
        // The fields written after every changed one arrive untouched.
        EXPECT_EQ(received.rider, -1) << c.name;
        EXPECT_EQ(received.dead, false) << c.name;
        EXPECT_EQ(received.party_member, 777) << c.name;
        EXPECT_EQ(received.items[0], kSword) << c.name;
    }
    MissileFlightState fast = flying_arrow(1);
    // The speed field ends at 4095 steps of 0.05, so a million arrives as 204.75. The ammunition
    // kind is checked afterwards to show that the excess did not reach it.
    fast.speed = 1.0e6f;
    fast.position.x = -60.0f;
    const MissileFlightState arrived = through_the_wire(fast);
    EXPECT_FLOAT_EQ(arrived.position.x, -50.0f);
    EXPECT_NEAR(arrived.speed, 4095 * 0.05f, 0.01f);
    EXPECT_EQ(arrived.missile_kind, kArrows);
    MissionObjectState far = dropped_arrows(2);
    far.frame.origin.y = -60.0f;
    // An object's origin is held to the same lower bound of -50 as the positions of agents and
    // missiles.
    EXPECT_FLOAT_EQ(through_the_wire(far).frame.origin.y, -50.0f);
}

TEST_F(MissionNetworkEventsTest, AStreamCutShortReadsItsMissingFieldsAsZero)
{
    wire::BitStream stream;
    write_agent_spawn_event(stream, soldier_state(3), module_widths());
    wire::BitStream cut;
    stream.set_cursor(0);
    // Ten bits are enough to bring agent id 3 through; everything the reader asks for after them
    // is missing.
    cut.write_bits(stream.read_bits(10), 10);
    cut.set_cursor(0);
    AgentSpawnState received;
    read_agent_spawn_event(cut, module_widths(), received);
    EXPECT_EQ(received.agent, 3);
    EXPECT_EQ(received.troop, -1) << "an id + 1 past the end reads as -1";
    // A zero in a position field stands for its lower bound, not for the coordinate 0, so a
    // missing x reads as -50.
    EXPECT_FLOAT_EQ(received.position.x, -50.0f);
}

// Payloads no honest server sends: each changes nothing in the client's
// mission and says why in the log.
TEST_F(MissionNetworkEventsTest, HostilePayloadsChangeNothingAndAreLogged)
{
    Mission& m = the_mission();
    // One live record of each sort, put in before the cases run. They are what the live-id cases
    // collide with, and the end of the test checks that they were left alone.
    ASSERT_TRUE(apply_agent_spawn_state(m, soldier_state(2)));
    ASSERT_TRUE(apply_missile_state(m, flying_arrow(3)));
    ASSERT_TRUE(apply_mission_object_state(m, dropped_arrows(4)));
    // Kept from the agent itself, so the later comparison does not depend on how spawning places
    // it.
    const float live_agent_x = m.get_agent(2).position.x;

    struct Case {
        const char* name;
        std::function<bool(Mission&)> apply;
    };
    // Turns a change to one field into a function that applies the spoiled state. The state skips
    // the bit stream on purpose, as the writer would clamp many of these values back into range.
    // The inner function captures change by value because the parameter is gone by the time a case
    // runs.
    const auto agent_with = [](std::function<void(AgentSpawnState&)> change) {
        return [change](Mission& mission) {
            // Id 11 is valid and free, so unless a case changes the id, only the spoiled field can
            // be the reason for refusal, and a wrongly accepted agent would turn up as live agent
            // 11.
            AgentSpawnState state = soldier_state(11);
            change(state);
            return apply_agent_spawn_state(mission, state);
        };
    };
    const auto missile_with = [](std::function<void(MissileFlightState&)> change) {
        return [change](Mission& mission) {
            // Id 12 plays the same part for missiles, and 13 for objects below.
            MissileFlightState state = flying_arrow(12);
            change(state);
            return apply_missile_state(mission, state);
        };
    };
    const auto object_with = [](std::function<void(MissionObjectState&)> change) {
        return [change](Mission& mission) {
            MissionObjectState state = dropped_arrows(13);
            change(state);
            return apply_mission_object_state(mission, state);
        };
    };
    // Some limits come from what SetUp loaded: troop 1 and item 4 are each the first number past
    // their table. The added-prop case changes only the type, so the arrows' kind 3 is now looked
    // up as a scene prop and names none.
    const std::vector<Case> cases = {
        {"a live agent id", agent_with([](AgentSpawnState& s) {
             // The position changes along with the id, so an event that overwrote the live agent
             // would move it and be noticed at the end.
             s.agent = 2;
             s.position.x = 40.0f;
         })},
        {"an agent id past the range", agent_with([](AgentSpawnState& s) { s.agent = 5000; })},
        {"a negative agent id", agent_with([](AgentSpawnState& s) { s.agent = -1; })},
        {"a troop past the table", agent_with([](AgentSpawnState& s) { s.troop = 1; })},
        {"an item past the table", agent_with([](AgentSpawnState& s) { s.items[5] = 4; })},
        {"a horse item past the table", agent_with([](AgentSpawnState& s) { s.horse_kind = 99; })},
        {"a team past the relations", agent_with([](AgentSpawnState& s) { s.team = 8; })},
        {"a command group past the teams", agent_with([](AgentSpawnState& s) { s.command_group = 1 << 20; })},
        {"a player past the limit", agent_with([](AgentSpawnState& s) { s.network_player = 1 << 20; })},
        {"a mount past the range", agent_with([](AgentSpawnState& s) { s.mount = 1 << 20; })},
        {"a live missile id", missile_with([](MissileFlightState& s) { s.missile = 3; })},
        {"a missile id past the range", missile_with([](MissileFlightState& s) { s.missile = 1024; })},
        {"a missile without ammunition", missile_with([](MissileFlightState& s) { s.missile_kind = -1; })},
        {"a missile item past the table", missile_with([](MissileFlightState& s) { s.missile_kind = 4; })},
        {"a launcher past the table", missile_with([](MissileFlightState& s) { s.launcher_kind = 1 << 20; })},
        {"a shooter past the range", missile_with([](MissileFlightState& s) { s.shooter = 1 << 20; })},
        {"an object id past the range", object_with([](MissionObjectState& s) { s.object = 1 << 14; })},
        {"an object type past the types", object_with([](MissionObjectState& s) { s.type = 14; })},
        {"an item object past the table", object_with([](MissionObjectState& s) { s.kind = 4; })},
        {"a scene prop kind past the table", object_with([](MissionObjectState& s) { s.type = kObjectAddedProp; })},
        {"a resting object past the range", object_with([](MissionObjectState& s) { s.rests_on = -7; })},
        {"an object agent past the range", object_with([](MissionObjectState& s) { s.agent = 1 << 20; })},
    };
    test_support::LogCapture log{m_home.path()};
    for (const Case& c : cases) {
        // Emptied for each case, so the line looked for below must come from this payload and not
        // from an earlier one.
        log.clear();
        // All three counts are taken before each case. They catch a slot that was claimed before
        // the payload was refused and then not given back, which the live-id checks alone could
        // miss.
        const int32_t agents = m.agent_pool.count_in_use();
        const int32_t missiles = m.missile_pool.count_in_use();
        const int32_t objects = m.mission_object_pool.count_in_use();
        EXPECT_FALSE(c.apply(m)) << c.name;
        EXPECT_EQ(m.agent_pool.count_in_use(), agents) << c.name;
        EXPECT_EQ(m.missile_pool.count_in_use(), missiles) << c.name;
        EXPECT_EQ(m.mission_object_pool.count_in_use(), objects) << c.name;
        EXPECT_FALSE(m.is_live_agent(11)) << c.name;
        EXPECT_FALSE(m.is_live_missile(12)) << c.name;
        EXPECT_FALSE(m.is_live_mission_object(13)) << c.name;
        EXPECT_FALSE(log.lines().empty()) << c.name << " leaves no line in the log";
    }
    // Checked after the whole run, so damage to the first records by any of the cases shows here.
    EXPECT_FLOAT_EQ(m.get_agent(2).position.x, live_agent_x) << "the live agent was not reset";
    EXPECT_EQ(m.get_missile(3).ammunition.kind, kArrows);
    EXPECT_EQ(m.get_mission_object(4).kind, kArrows);
}

}  // namespace
}  // namespace zyn::mission

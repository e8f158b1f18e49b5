// What the agent's frame step hands on to the rest of the game: the pending
// hit applied where decisions are taken, the server's replicated values and
// agent events through the mission's network, the client's record of its
// own agent for corrections, and the mission template's turning trigger.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent_network_events.h"
#include "mission/mission.h"
#include "mission/flat_site_battle_fixture.h"
#include "scene/entities/entity.h"

namespace zyn::mission {
namespace {

using core::NetworkMode;

// Shared setup for the frame-step cases. A test picks a network mode, calls one agent or mission
// step directly, and reads the result from the agent itself or from what the recording network
// kept. The two entities belong to the fixture and are only lent to agents, so they must be let go
// before the mission is torn down.
class AgentFrameWiringTest : public MissionTest {
protected:
    void TearDown() override
    {
        // Walks the live agents in the pool, with next_live_index moving id on in place, and drops
        // their entity pointers. They may point at m_entity or m_horse_entity, which the mission
        // must not treat as its own during the base TearDown.
        for (int32_t id = the_mission().agent_pool.first_live_index(); id < the_mission().agent_pool.count_in_use();
             the_mission().agent_pool.next_live_index(id))
            the_mission().get_agent(id).entity = nullptr;
        // The clock is a process-wide array, so a value left here would carry over into later
        // tests.
        core::clock_ticks[core::kMissionClock] = m_clock;
        MissionTest::TearDown();
    }
    static void set_mode(NetworkMode mode) { core::game_context().network_mode = mode; }

    // Member initializers run before SetUp and the test body, so this holds the clock as it stood
    // before the test changed it.
    uint64_t m_clock = core::clock_ticks[core::kMissionClock];
    scene::Entity m_entity;
    scene::Entity m_horse_entity;
};

TEST_F(AgentFrameWiringTest, TheStepAppliesAPendingHitWhereDecisionsAreTakenAndTimeRuns)
{
    // A hit of 12 on a health of 30 leaves 18 where it is applied. Where it is not, health stays
    // at 30 and the hit stays pending.
    struct Case {
        const char* what;
        NetworkMode mode;
        float time_factor;
        bool applied;
    };
    const Case cases[] = {
        {"single player", NetworkMode::single_player, 1.0f, true},
        {"a server", NetworkMode::standalone_server, 1.0f, true},
        {"a client waits for the server", NetworkMode::client, 1.0f, false},
        {"a stopped agent's step skips it", NetworkMode::single_player, 0.0f, false},
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        // Every case gets a new agent. Those of earlier cases stay in the pool but do not
        // interfere, since only this victim is updated.
        Agent& victim = add_agent();
        victim.set_health(30.0f);
        victim.time_factor = c.time_factor;
        Hit hit;
        hit.damage = 12.0f;
        victim.keep_strongest_hit(hit);
        victim.update(0.05f);
        EXPECT_FLOAT_EQ(victim.health, c.applied ? 18.0f : 30.0f) << c.what;
        // Applying the hit also uses it up, so a second step could not take the same damage again.
        // On the client and for the stopped agent the flag stays 1.
        EXPECT_EQ(victim.has_pending_hit, c.applied ? 0 : 1) << c.what;
    }
}

TEST_F(AgentFrameWiringTest, AServerReplicatesAHumansLookAndAHorsesHeading)
{
    for (const NetworkMode mode : {NetworkMode::single_player, NetworkMode::standalone_server}) {
        set_mode(mode);
        // The recorder keeps adding to its list, so it is emptied to count only this mode's
        // values.
        m_network.replicated_floats.clear();
        Agent& human = add_agent(kAgentHuman);
        human.look.set_yaw(0.5f);
        human.look.direction.z = 0.2f;
        Agent& horse = add_agent(kAgentHorse);
        horse.set_facing_yaw(1.2f);
        human.update(0.05f);
        horse.update(0.05f);
        using Value = RecordingNetwork::ReplicatedFloat;
        // The expected values are read from the agents after their updates, so they match even if
        // the step itself turned a look or heading. The comparison covers the order too: yaw
        // before look height, and the human before the horse, as they were updated.
        const std::vector<Value> expected = {
            {human.id(), kReplicatedLookYaw, human.look.yaw},
            {human.id(), kReplicatedLookZ, human.look.direction.z},
            {horse.id(), kReplicatedHorseYaw, horse.facing_yaw},
        };
        // The speed field is the action state's; this case looks at the look and heading.
        std::vector<Value> sent;
        for (const Value& value : m_network.replicated_floats)
            if (value.field != kReplicatedHorseSpeed)
                sent.push_back(value);
        // Single player runs the same updates but must send none of these fields.
        EXPECT_EQ(sent, mode == NetworkMode::standalone_server ? expected : std::vector<Value>{});
    }
}

TEST_F(AgentFrameWiringTest, AServerTellsOfFadesAndOfAHorseLettingItsDeadRiderGo)
{
    // Sending and detaching are separate results: single player detaches without an event, the
    // server does both, and the client does neither.
    struct Case {
        NetworkMode mode;
        bool sent;
        bool detached;
    };
    const Case cases[] = {
        {NetworkMode::single_player, false, true},
        {NetworkMode::standalone_server, true, true},
        {NetworkMode::client, false, false},  // the server's events detach them there
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        m_network.events.clear();
        Agent& rider = add_agent(kAgentHuman);
        Agent& horse = add_agent(kAgentHorse);
        // The link is held on both sides, the rider's mount and the horse's rider, and letting go
        // has to clear both to -1.
        rider.mount = horse.id();
        rider.network_cell = {1, 2, 0};
        horse.rider = rider.id();
        // A horse that is leaving starts at 1 and goes to 2 once it has let its rider go. On the
        // client it stays at 1.
        horse.leaving = 1;
        horse.state_timers[kTimerDeath].reset_delayed(-3.5f);  // the rider fell 3.5 s ago
        horse.update_leaving();
        EXPECT_EQ(horse.rider == -1, c.detached) << static_cast<int>(c.mode);
        EXPECT_EQ(rider.mount == -1, c.detached);
        EXPECT_EQ(horse.leaving, c.detached ? 2 : 1);
        // A fatal check, because the lines below index the events directly.
        ASSERT_EQ(m_network.events.size(), c.sent ? 2u : 0u);
        if (c.sent) {
            const MissionEvent& mount = m_network.events[0];
            EXPECT_EQ(mount.kind, MissionEventKind::agent_mount);
            EXPECT_EQ(mount.agent, rider.id());
            EXPECT_EQ(mount.other_agent, -1);
            // The mount event carries the rider's network cell as set above, along with the new
            // mount of -1.
            EXPECT_EQ(mount.cells, (std::array<int32_t, 3>{1, 2, 0}));
            const MissionEvent& carried = m_network.events[1];
            EXPECT_EQ(carried.kind, MissionEventKind::horse_rider);
            EXPECT_EQ(carried.agent, horse.id());
            EXPECT_EQ(carried.other_agent, -1);
        }

        // Drops the two detach events so that the fade is counted alone.
        m_network.events.clear();
        rider.start_fade_out();
        // The rider becomes a corpse in all three modes. Only the event depends on being the
        // server.
        EXPECT_EQ(rider.death_state, kDeathCorpse);
        ASSERT_EQ(m_network.events.size(), c.mode == NetworkMode::standalone_server ? 1u : 0u);
        if (!m_network.events.empty()) {
            EXPECT_EQ(m_network.events[0].kind, MissionEventKind::agent_fade);
            EXPECT_EQ(m_network.events[0].agent, rider.id());
        }
    }
}

TEST_F(AgentFrameWiringTest, AServerStepsTheNetworkCellsOneAtATimeAndSendsThePlaceInTheCell)
{
    set_mode(NetworkMode::standalone_server);
    Agent& agent = add_agent();
    agent.network_player = 4;
    // Cells are 20 m wide in x and y. 45 lies in cell 2 with 5 left over, and -5 lies in cell -1
    // with 15 left over, because the place within a cell is counted up from its lower edge. The
    // height of 3 stays in cell 0.
    agent.position = core::Vec4{45.0f, -5.0f, 3.0f, 0.0f};
    agent.replicate_position_cells();
    // A step event moves one axis by one cell: value names the axis and flags is 1 for a step
    // down. Crossing two cells in x therefore takes two events.
    struct Step {
        int32_t axis;
        uint32_t negative;
    };
    const Step steps[] = {{0, 0}, {0, 0}, {1, 1}};  // x from cell 0 to 2, y from 0 to -1
    ASSERT_EQ(m_network.events.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(m_network.events[i].kind, MissionEventKind::agent_cell_step);
        EXPECT_EQ(m_network.events[i].agent, agent.id());
        EXPECT_EQ(m_network.events[i].value, steps[i].axis) << i;
        EXPECT_EQ(m_network.events[i].flags, steps[i].negative) << i;
    }
    // The agent's own cell must end where the steps lead, since the next call counts its steps
    // from there.
    EXPECT_EQ(agent.network_cell, (std::array<int32_t, 3>{2, -1, 0}));
    ASSERT_EQ(m_network.replicated_vectors.size(), 1u);
    EXPECT_EQ(m_network.replicated_vectors[0].field, kReplicatedCellOffset);
    EXPECT_NEAR(m_network.replicated_vectors[0].value.x, 5.0f, 1e-5f);
    EXPECT_NEAR(m_network.replicated_vectors[0].value.y, 15.0f, 1e-5f);
    EXPECT_NEAR(m_network.replicated_vectors[0].value.z, 3.0f, 1e-5f);

    // A fall goes to every peer but the agent's own player, with the fall action or without.
    m_network.events.clear();
    send_agent_fall(agent, true);
    ASSERT_EQ(m_network.events.size(), 1u);
    EXPECT_EQ(m_network.events[0].kind, MissionEventKind::agent_fall);
    EXPECT_EQ(m_network.events[0].value, 1);
    // The excluded peer is the agent's network_player, set to 4 above.
    EXPECT_EQ(m_network.events[0].except_player, 4);
}

// A rider's place is its horse's, so only agents on their own feet (and
// horses) send the place in their cell; the horse with id 0 is a horse
// like any other.
TEST_F(AgentFrameWiringTest, OnlyAgentsNotRidingSendThePlaceInTheirCell)
{
    set_mode(NetworkMode::standalone_server);
    Mission& m = the_mission();
    // Index 0 is claimed explicitly so that one horse really has id 0. This bypasses add_agent, so
    // the agent is reset and given its kind and status by hand.
    ASSERT_TRUE(m.agent_pool.allocate_at(0));
    Agent& first_horse = m.get_agent(0);
    first_horse.reset();
    first_horse.kind = kAgentHorse;
    first_horse.status = kAgentAlive;
    ASSERT_EQ(first_horse.id(), 0);
    Agent& second_horse = add_agent(kAgentHorse);
    struct Case {
        const char* name;
        int32_t kind;
        int32_t mount;
        bool sends;
    };
    // No mount is -1, not 0. A test such as mount > 0 would take the rider of horse 0 for a
    // footman and send its place.
    const Case cases[] = {
        {"footman", kAgentHuman, -1, true},
        {"rider of horse 0", kAgentHuman, first_horse.id(), false},
        {"rider of another horse", kAgentHuman, second_horse.id(), false},
        {"horse", kAgentHorse, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Agent& agent = add_agent(c.kind);
        agent.mount = c.mount;
        agent.position = core::Vec4{3.0f, 4.0f, 0.5f, 0.0f};
        // Emptied before the call so that the count covers this agent alone.
        m_network.replicated_vectors.clear();
        agent.replicate_position_cells();
        ASSERT_EQ(m_network.replicated_vectors.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(m_network.replicated_vectors[0].agent, agent.id());
        }
    }
}

TEST_F(AgentFrameWiringTest, AClientRecordsItsBodyEachFrameAndItsStepWritesTheTime)
{
    set_mode(NetworkMode::client);
    Mission& m = the_mission();
    // Set well ahead of zero because a time stamp 2020000 ticks earlier is taken from it below,
    // and the clock is unsigned.
    core::clock_ticks[core::kMissionClock] = 100ull * core::kClockTicksPerUnit;
    Agent& player = add_agent(kAgentHuman);
    player.entity = &m_entity;
    player.position = core::Vec4{3.0f, 4.0f, 5.0f, 0.0f};
    player.movement_controls = 0x10;
    m.player_agent = player.id();
    // The record is stamped with previous_clock, not the current clock. The odd value tells the
    // two apart.
    m.previous_clock = 12345;

    // On foot the body is the player's agent.
    the_mission().network_values.last_server_time_stamp = core::clock_ticks[core::kMissionClock];
    m.record_player_state();
    ASSERT_EQ(m.player_state_ring.count, 1);
    const PlayerStateRecord& first = m.player_state_ring.newest();
    EXPECT_EQ(first.body_kind, kAgentHuman);
    EXPECT_EQ(first.stamp, 12345u);
    EXPECT_EQ(first.position, player.position);
    EXPECT_EQ(first.controls[0], 0x10u);
    // Recording and stepping are two halves of one frame: record_player_state adds the entry with
    // no time, then the body's update fills in the newest entry. The record must come first.
    EXPECT_EQ(first.step_time, 0.0f) << "left for the step";
    player.update(0.05f);
    // The server was heard at this very tick, so the step time is written unscaled.
    EXPECT_FLOAT_EQ(m.player_state_ring.newest().step_time, 0.05f);

    // Riding, the body is the horse, whose step writes the time; a server
    // silent for 20.2 s halves it (10.1 s over the time since it was heard).
    Agent& horse = add_agent(kAgentHorse);
    horse.entity = &m_horse_entity;
    horse.facing_yaw = 0.7f;
    // Both sides of the link are set, since the record goes from player to horse and the horse's
    // step has to know whom it carries.
    horse.rider = player.id();
    player.mount = horse.id();
    the_mission().network_values.last_server_time_stamp = core::clock_ticks[core::kMissionClock] - 2020000;
    m.record_player_state();
    ASSERT_EQ(m.player_state_ring.count, 2);
    EXPECT_EQ(m.player_state_ring.newest().body_kind, kAgentHorse);
    EXPECT_FLOAT_EQ(m.player_state_ring.newest().facing_yaw, 0.7f);
    EXPECT_EQ(m.player_state_ring.newest().position, player.position) << "the player's own place";
    horse.update(0.05f);
    // 10.1 / 20.2 is 0.5, and half of the 0.05 s step is 0.025.
    EXPECT_FLOAT_EQ(m.player_state_ring.newest().step_time, 0.025f);

    // Without a live player agent the ring only drops its old entries.
    m.player_agent = -1;
    m.record_player_state();
    // Nothing was added, and the two entries are recent enough to be kept.
    EXPECT_EQ(m.player_state_ring.count, 2);
}

// The mission template's turning trigger (code -102) on a loaded template.
class TurningTriggerTest : public FlatSiteBattleTest {
protected:
    static constexpr int64_t kResultVariable = 0;

    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        using test_support::gvar;
        using test_support::reg;
        std::ostringstream text;
        // Builds a template with one trigger: an empty first block, then a block that traces
        // registers 0 and 1 and sets the result from a global variable. Each case can then choose
        // the trigger's answer by writing that variable, without loading a new template.
        text << "1\nmt_battle Battle 0 0 Battle\n0\n"
             << "1\n-102 0 0\n"
             << script::block_text({})
             << script::block_text({{script::kTestTrace, {reg(0)}},
                                    {script::kTestTrace, {reg(1)}},
                                    {script::kTestSetResult, {gvar(kResultVariable)}}});
        load_flat_site_battle(text.str());
        // The trigger reads this slot whenever it runs, so it has to exist before the first turn.
        core::script_registers().global_variables.assign(1, 0);
    }
};

TEST_F(TurningTriggerTest, TheTriggerSeesTheAgentAndTheCapAndMayReplaceIt)
{
    // -1 and 0 mean different things: -1 keeps the cap the trigger was given, while 0 is a real
    // cap that stops the turn.
    struct Case {
        const char* what;
        int64_t result;  // what the trigger sets, fixed point (multiplier 100)
        float cap;       // radians per second
    };
    const Case cases[] = {
        {"leaves it unset", -1, 40.0f},
        {"sets 2 rad/s", 200, 2.0f},
        {"raises it", 6000, 60.0f},
        {"stops turning", 0, 0.0f},
    };
    for (const Case& c : cases) {
        Agent& agent = add_agent();
        core::script_registers().global_variables[kResultVariable] = c.result;
        m_executor.trace.clear();
        agent.turn_towards(0.01f, 2.0f);
        // Register 0 holds the agent's id and register 1 the cap before any change: 40 rad/s times
        // the multiplier 100 is 4000.
        EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{agent.id(), 4000})) << c.what;
        // The cap in force ends up in contact_smoothing. The caps here lie below the limit of 100,
        // so 6000 gives the full 60.
        EXPECT_FLOAT_EQ(agent.contact_smoothing, std::min(c.cap, 100.0f)) << c.what;
        if (c.cap == 0.0f) {
            // Compared exactly, because with a cap of 0 no turn at all may be added to the
            // heading.
            EXPECT_EQ(agent.facing_yaw, 0.0f) << c.what;
        }
    }
}

}  // namespace
}  // namespace zyn::mission

// Ground and riding under scripted control words: the slope of the ground
// face slows a walker (open ground without a face counts as flat), a human
// mounts the horse ahead and dismounts a standing horse, not again within
// the 2 s countdown, and a rider's lance readiness.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <vector>

#include "mission/agent/combat/agent_combat_fixture.h"
#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/script_host.h"
#include "script/records/mission_template.h"
#include "support/seam_guard.h"
#include "resources/bodies/body.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

class AgentRidingTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        script::ItemText horse_kind;
        // The only item loaded, and the one the horses from add_horse are meant to carry.
        horse_kind.flags = script::kItemTypeHorse;
        load_items({horse_kind});
    }

    Agent& add_horse(const core::Vec4& at)
    {
        Agent& horse = add_agent(kAgentHorse, 0);
        horse.position = at;
        horse.horse_item = script::ItemSlot(0, 0);
        // Comes after the position is set, because the grid files the horse by where it stands.
        horse.grid_cell = the_mission().agent_grid.add(&horse, horse.position);
        return horse;
    }
};

// A square face rising `rise` metres over one metre along +y.
resources::FaceBody make_face(float rise)
{
    // The corners run counter-clockwise seen from above whatever the rise, so the face points up
    // on both slopes.
    const core::Vec4 points[4] = {{0.0f, 0.0f, 0.0f, 0.0f},
                                  {1.0f, 0.0f, 0.0f, 0.0f},
                                  {1.0f, 1.0f, rise, 0.0f},
                                  {0.0f, 1.0f, rise, 0.0f}};
    resources::FaceBody face(points, 4);
    // An identity frame leaves the corners where they are given, so the rise stays along +y.
    core::Position identity;
    identity.set_identity();
    face.set_frame(identity);
    return face;
}

TEST_F(AgentRidingTest, TheGroundsSlopeSlowsAWalkerAndOpenGroundCountsAsFlat)
{
    // Rising 0.5 over 1 gives a slope length of sqrt(1.25), about 1.118, so s is about 0.447.
    const float s = 0.5f / std::sqrt(1.25f);  // the sine of a 0.5 in 1 slope
    struct Case {
        const char* what;
        bool has_face;
        float rise;
        float factor;
    };
    // Uphill costs 0.8 of the sine and downhill 0.5 of it: from 2.875 flat, about 1.85 up and 2.23
    // down. Going down is slower than flat ground too.
    const Case cases[] = {
        {"no face under the agent", false, 0.0f, 1.0f},
        {"a flat face", true, 0.0f, 1.0f},
        {"uphill", true, 0.5f, 1.0f - 0.8f * s},
        {"downhill", true, -0.5f, 1.0f - 0.5f * s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const resources::FaceBody face = make_face(c.rise);
        Agent& agent = add_human();
        // A null face stands for open ground and has to give the full speed.
        agent.ground_face = c.has_face ? &face : nullptr;
        agent.action_controls = kInputForward;
        agent.update_action_state(kFrame, false);
        EXPECT_NEAR(agent.target_velocity[1], 2.875f * c.factor, 1e-4f);
    }
}

TEST_F(AgentRidingTest, AHumanMountsTheHorseAheadAndDismountsOnceItStands)
{
    script::TroopText troop;
    load_troops(troop.text(), 1);
    Agent& rider = add_human();
    rider.controller = kControllerAi;
    rider.troop = 0;
    // Within reach along +y, the direction the rider faces.
    Agent& horse = add_horse(core::Vec4{0.0f, 1.5f, 0.0f, 0.0f});
    rider.movement_controls = kCommandMount;
    step(rider);
    ASSERT_EQ(rider.mount, horse.id());
    EXPECT_EQ(horse.rider, rider.id());
    EXPECT_EQ(rider.channels[kLowerChannel].action, 140);

    // A moving horse keeps its rider.
    horse.local_speed[1] = 1.0f;
    rider.movement_controls = kCommandDismount;
    step(rider);
    EXPECT_EQ(rider.mount, horse.id());

    // The dismount word from the refused try is still set, so stopping the horse is enough for the
    // next step to obey it.
    horse.local_speed[1] = 0.0f;
    step(rider);
    EXPECT_EQ(rider.mount, -1);
    EXPECT_EQ(horse.rider, -1);
    EXPECT_EQ(rider.channels[kLowerChannel].action, 141);
    EXPECT_EQ(rider.contact_timer_armed, 1);

    // Up again at once; the countdown keeps it from dismounting for 2 s.
    rider.channels[kLowerChannel].reset();
    rider.movement_controls = kCommandMount;
    step(rider);
    // The armed countdown holds back only dismounting; mounting works at once.
    ASSERT_EQ(rider.mount, horse.id());
    rider.movement_controls = kCommandDismount;
    step(rider);
    EXPECT_EQ(rider.mount, horse.id());
    // Without this the held dismount word would take effect inside the loop as soon as the
    // countdown ran out.
    rider.movement_controls = 0;
    // The 200 steps have to span the 2 s, so steps shorter than 0.01 s would leave the countdown
    // armed.
    for (int32_t i = 0; i < 200; ++i)
        step(rider);
    EXPECT_EQ(rider.contact_timer_armed, 0);
    rider.movement_controls = kCommandDismount;
    step(rider);
    EXPECT_EQ(rider.mount, -1);
}

// Stands in for the template's scripts: notes each trigger code it runs
// with the first two trigger parameters of that moment.
class TriggerLog final : public script::OperationExecutor {
public:
    struct Run {
        int32_t code;
        int64_t param1;
        int64_t param2;
        // Lets whole lists of runs be compared, order included.
        bool operator==(const Run&) const = default;
    };
    script::OperationResult run_operation(const script::Statement&, int64_t*, int32_t trigger_code, bool) override
    {
        // Read during the call, since the registers are shared and the next trigger writes its own
        // values over them.
        const core::ScriptRegisters& registers = core::script_registers();
        runs.push_back({trigger_code, registers.trigger_params[0], registers.trigger_params[1]});
        return script::OperationResult::kTrue;
    }
    std::vector<Run> runs;
};

TEST_F(AgentRidingTest, MountingAndDismountingRaiseTheirTriggersAndServersTellThePeers)
{
    std::ostringstream text;
    // One template with two triggers, -55 and -56. Each has a single trace statement in its first
    // block and an empty second block, so one firing logs exactly one run.
    text << "1\nmt_ride Ride 0 0 Ride\n0\n2\n"
         << "-55 0 0\n"
         << script::block_text({{script::kTestTrace, {0}}}) << script::block_text({}) << "-56 0 0\n"
         << script::block_text({{script::kTestTrace, {0}}}) << script::block_text({});
    core::TextFileReader reader;
    open_text(reader, text.str());
    script::read_mission_templates(reader);
    the_mission().template_no = 0;
    TriggerLog log;
    // Declared after the log, so it is destroyed first and the executor seam never points at a
    // dead log.
    test_support::SeamGuard<script::OperationExecutor> executor{script::operation_executor_seam(), &log};
    script::TroopText troop;
    load_troops(troop.text(), 1);
    struct Case {
        const char* what;
        core::NetworkMode mode;
        bool events;
    };
    const Case cases[] = {
        {"in single player", core::NetworkMode::single_player, false},
        {"on a server", core::NetworkMode::standalone_server, true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::game_context().network_mode = c.mode;
        log.runs.clear();
        m_network.events.clear();
        // Each case plays 10 m further along x, out of reach of the horse left by the case before.
        x += 10.0f;
        Agent& rider = add_human(0, core::Vec4{x, 0.0f, 0.0f, 0.0f});
        rider.controller = kControllerAi;
        rider.troop = 0;
        // Given distinct values so they can be recognised in the mount event's cells below.
        rider.network_cell = {1, 2, 0};
        Agent& horse = add_horse(core::Vec4{x, 1.5f, 0.0f, 0.0f});
        rider.movement_controls = kCommandMount;
        step(rider);
        ASSERT_EQ(rider.mount, horse.id());
        rider.movement_controls = kCommandDismount;
        step(rider);
        ASSERT_EQ(rider.mount, -1);
        // Both triggers get the rider first and the horse second; the dismount still has to name
        // the horse although the link is gone after the step.
        const std::vector<TriggerLog::Run> expected = {{-55, rider.id(), horse.id()}, {-56, rider.id(), horse.id()}};
        EXPECT_EQ(log.runs, expected);
        // Other events sent during the same steps are left out, so only the order among these two
        // kinds matters.
        std::vector<MissionEvent> riding;
        for (const MissionEvent& event : m_network.events)
            if (event.kind == MissionEventKind::agent_mount || event.kind == MissionEventKind::horse_rider)
                riding.push_back(event);
        if (!c.events) {
            EXPECT_TRUE(riding.empty());
            continue;
        }
        struct Sent {
            MissionEventKind kind;
            int32_t agent;
            int32_t other;
        };
        // Each change is told twice, from the rider's side and then from the horse's, with -1 for
        // a link that ended.
        const Sent sent[] = {
            {MissionEventKind::agent_mount, rider.id(), horse.id()},
            {MissionEventKind::horse_rider, horse.id(), rider.id()},
            {MissionEventKind::agent_mount, rider.id(), -1},
            {MissionEventKind::horse_rider, horse.id(), -1},
        };
        // Fatal, because the loop indexes both lists by the same number and riding[0] is read
        // after it.
        ASSERT_EQ(riding.size(), std::size(sent));
        for (size_t i = 0; i < riding.size(); ++i) {
            EXPECT_EQ(riding[i].kind, sent[i].kind) << i;
            EXPECT_EQ(riding[i].agent, sent[i].agent) << i;
            EXPECT_EQ(riding[i].other_agent, sent[i].other) << i;
            EXPECT_EQ(riding[i].player, -1) << "to every peer";
        }
        EXPECT_EQ(riding[0].cells, (std::array<int32_t, 3>{1, 2, 0}));
    }
    // The templates are global and would otherwise still be loaded for later tests.
    script::clear_mission_templates();
}

TEST_F(AgentRidingTest, LanceReadinessRisesForTheAiAndFallsWhileAPlayerCouches)
{
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    config::settings::battle.iLanceControl = 1;
    Agent& rider = add_human();
    rider.lance_readiness = 0.0f;
    rider.controller = kControllerAi;
    for (int32_t i = 0; i < 100; ++i)
        rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.15f, 1e-4f);
    EXPECT_EQ(rider.melee.lance_couch_allowed, 0);

    // A player in single player with control 1 readies twice as fast, and a
    // couch spends 0.11 at once from full readiness, then 0.115 a second.
    rider.controller = kControllerLocalPlayer;
    // Goes on from the AI's 0.15: the same 100 updates at double rate add 0.30, making 0.45.
    for (int32_t i = 0; i < 100; ++i)
        rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.45f, 1e-4f);
    rider.lance_readiness = 1.0f;
    // Action 132 on the upper channel is what counts as couching here.
    rider.channels[kUpperChannel].action = 132;
    rider.update_lance_readiness(kFrame);
    // The 0.11 is spent over two updates of 0.055 whatever the frame time: 1.0 to 0.945, then to
    // 0.89. From there the loss follows the frame time, 0.23 / 2 = 0.115 a second.
    EXPECT_NEAR(rider.lance_readiness, 1.0f - 0.055f, 1e-5f);
    rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.945f - 0.055f, 1e-5f);
    rider.update_lance_readiness(kFrame);
    EXPECT_NEAR(rider.lance_readiness, 0.89f - 0.23f * kFrame / 2.0f, 1e-5f);
}

}  // namespace
}  // namespace zyn::mission

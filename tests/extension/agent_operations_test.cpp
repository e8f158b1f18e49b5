// The extension set's agent operations run by the script machine through
// both executors on a mission's agents: item slots, mounts, behaviour
// periods, an agent's own action table, the action-speed factor and the
// scripted jump with the event a server sends for it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/context/game_context.h"
#include "extension/extension_operation_executor.h"
#include "operations/agent_operation_fixture.h"
#include "script/items/item_kind.h"

namespace zyn::extension {

namespace {

using test_support::reg;
using test_support::TestStatement;

// Runs script statements that change or query agents and checks the agents' fields, the value
// stored in a register, the log and the network events recorded by the fixture. Statements given
// together run in order, so a query placed after a setter reads what the setter left. Ids that
// name no live agent are reported as script errors and change nothing, while an item slot outside
// the agent's range is passed over quietly. The register is preset to -777 where a test has to
// tell a stored result from no store.
constexpr int64_t kAgentOperationsUntouched = -777;
// Far above the number of agents a test adds, so it names none of them; the error text quotes it.
constexpr int32_t kAgentOperationsNoAgent = 99;

class AgentOperationsTest : public operations::AgentOperationTest {
protected:
    void SetUp() override
    {
        operations::AgentOperationTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
    }
};

TEST_F(AgentOperationsTest, AmmunitionOfASlotSetWithinItsMaximum)
{
    script::ItemText arrows;
    arrows.id = "itm_arrows";
    arrows.flags = script::kItemTypeArrows;
    // The count left and the amount used are both measured against this maximum.
    arrows.max_ammo = 30;
    load_items({arrows});
    struct Case {
        const char* what;
        int64_t count;
        int64_t left;
    };
    // The count is held between 0 and the maximum of 30: -1 becomes 0, 500 becomes 30, and 12
    // stays.
    const Case cases[] = {
        {"a negative count empties it", -1, 0},
        {"above the maximum fills it", 500, 30},
        {"a count within", 12, 12},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = add_fighter(10.0f, 10.0f);
        agent.items[2] = script::ItemSlot(0);
        r(0) = kAgentOperationsUntouched;
        run_statements({{script::kOpSetItemSlotAmmo, {agent.id(), 2, c.count}},
                        {script::kOpStoreItemSlotAmount, {reg(0), agent.id(), 2}}});
        EXPECT_EQ(agent.items[2].get_ammo_left(), c.left) << c.what;
        // With 12 arrows left the query gives 30 - 12 = 18.
        EXPECT_EQ(r(0), 30 - c.left) << c.what;  // the amount field counts what was used
    }
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    agent.items[2] = script::ItemSlot(0);
    // A copy to compare with, because slots 10 and -1 must leave slot 2 as it was.
    const script::ItemSlot before = agent.items[2];
    run_statements(
        {{script::kOpSetItemSlotAmmo, {agent.id(), 10, 5}}, {script::kOpSetItemSlotAmmo, {agent.id(), -1, 5}}});
    EXPECT_EQ(agent.items[2], before);
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

TEST_F(AgentOperationsTest, MountingMovesTheRiderFromItsOldHorse)
{
    mission::Agent& rider = add_fighter(10.0f, 10.0f);
    mission::Agent& old_horse = add_agent(mission::kAgentHorse);
    mission::Agent& new_horse = add_agent(mission::kAgentHorse);
    // The pair is linked from both sides, so a valid start needs the rider's mount and the horse's
    // rider to agree.
    rider.mount = old_horse.id();
    old_horse.rider = rider.id();
    old_horse.ai.behaviour = mission::kBehaviorMelee;

    run_statements({{script::kOpSetAgentMount, {rider.id(), new_horse.id()}}});
    EXPECT_EQ(rider.mount, new_horse.id());
    EXPECT_EQ(new_horse.rider, rider.id());
    // The horse left behind loses its rider and its melee order together: it goes to behaviour 0
    // with a period of 10 seconds. Without this it would still name a rider who sits elsewhere.
    EXPECT_EQ(old_horse.rider, -1);
    EXPECT_EQ(old_horse.ai.behaviour, 0);
    EXPECT_FLOAT_EQ(old_horse.ai.behaviour_period, 10.0f);

    // A mount that is no live agent is reported, and neither agent changes.
    run_statements({{script::kOpSetAgentMount, {rider.id(), kAgentOperationsNoAgent}}});
    EXPECT_TRUE(reported("Invalid Agent ID: 99"));
    EXPECT_EQ(rider.mount, new_horse.id());
    EXPECT_EQ(new_horse.rider, rider.id());

    // As a mount, -1 is a valid value and means dismounting; it clears the link on both sides.
    run_statements({{script::kOpSetAgentMount, {rider.id(), -1}}});
    EXPECT_EQ(rider.mount, -1);
    EXPECT_EQ(new_horse.rider, -1);
}

TEST_F(AgentOperationsTest, BehaviourPeriodBelowASecondLastsForGood)
{
    struct Case {
        int64_t seconds;
        float period;
    };
    // 0 is replaced by ten million seconds, about 115 days, which no mission outlasts; 5 is taken
    // as it is.
    const Case cases[] = {{0, 10000000.0f}, {5, 5.0f}};
    for (const Case& c : cases) {
        mission::Agent& agent = add_fighter(10.0f, 10.0f);
        run_statements({{script::kOpSetAgentBehavior, {agent.id(), mission::kBehaviorHold, c.seconds}}});
        EXPECT_EQ(agent.ai.behaviour, mission::kBehaviorHold) << c.seconds;
        EXPECT_FLOAT_EQ(agent.ai.behaviour_period, c.period) << c.seconds;
    }
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    agent.ai.behaviour = mission::kBehaviorMelee;
    // 16 is not accepted as a behaviour, so the order set just before must survive.
    run_statements({{script::kOpSetAgentBehavior, {agent.id(), 16, 5}}});
    EXPECT_EQ(agent.ai.behaviour, mission::kBehaviorMelee);
}

TEST_F(AgentOperationsTest, OwnActionTableMapsActionsToTheirSources)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // Gives entry 9 contents of its own, so that a copy left behind in entry 5 after the reset
    // would show in the comparison below.
    mission::action_table().actions[9].channel_flags = 0x2A;
    struct Step {
        TestStatement statement;
        int64_t source;  // what the source query stores after the statement
    };
    // The steps build on one another with the same agent. Action 5 first has itself as its source,
    // copying 9 over it makes the source 9, and the reset brings back 5.
    const Step steps[] = {
        {{script::kOpStoreAgentActionSource, {reg(0), agent.id(), 5}}, 5},
        {{script::kOpCopyAgentAction, {agent.id(), 5, 9}}, 9},
        {{script::kOpResetAgentActions, {agent.id()}}, 5},
    };
    for (const Step& step : steps) {
        r(0) = kAgentOperationsUntouched;
        run_statements({step.statement, {script::kOpStoreAgentActionSource, {reg(0), agent.id(), 5}}});
        EXPECT_EQ(r(0), step.source) << step.statement.word;
    }
    // The reset restores the entries but does not return the agent to the shared table: it keeps
    // using its own, which now matches the shared one.
    EXPECT_EQ(agent.has_own_actions, 1);
    EXPECT_EQ(agent.actions, &agent.own_actions);
    EXPECT_EQ(agent.own_actions.get(5).channel_flags, mission::action_table().get(5).channel_flags);

    // The count is one past the last valid action, 130 according to the message, so it is the
    // smallest id that must be refused.
    run_statements({{script::kOpCopyAgentAction, {agent.id(), 5, kActionCount}}});
    EXPECT_TRUE(reported("Invalid Animation ID: 130"));
}

TEST_F(AgentOperationsTest, ActionSpeedFactorOutsideItsRangeChangesNothing)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // 1001 is dropped and not cut down to the limit, so the query still finds the 150 set before
    // it.
    run_statements({{script::kOpSetActionSpeedFactor, {agent.id(), 150}},
                    {script::kOpSetActionSpeedFactor, {agent.id(), 1001}},
                    {script::kOpStoreActionSpeedFactor, {reg(0), agent.id()}}});
    EXPECT_EQ(r(0), 150);
}

// The value every movement step shrinks by (1 - 5 dt) is the turn rate.
TEST_F(AgentOperationsTest, DecayingMovementIsTheTurnRateInFixedPoint)
{
    mission::Agent& horse = add_agent(mission::kAgentHorse);
    const float rates[] = {0.0f, 0.426f, -1.5f};
    for (const float rate : rates) {
        horse.turn_rate = rate;
        r(0) = kAgentOperationsUntouched;
        run_statements({{script::kOpStoreDecayingMovement, {reg(0), horse.id()}}});
        // Two decimals are kept, rounded to the nearest: 0.426 gives 43, where a plain cast would
        // give 42, and -1.5 gives -150.
        EXPECT_EQ(r(0), static_cast<int64_t>(std::lround(rate * 100.0f))) << rate;
    }
}

TEST_F(AgentOperationsTest, JumpOfAMountedAgentDoesNothing)
{
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    mission::Agent& rider = add_fighter(10.0f, 10.0f);
    mission::Agent& horse = add_agent(mission::kAgentHorse);
    // The cooldown is long over, as in the test of a jump that succeeds, so the mount is what
    // holds this jump back.
    rider.state_timers[mission::kTimerKickCooldown].set_elapsed(5.0f);
    rider.mount = horse.id();
    horse.rider = rider.id();
    run_statements({{script::kOpMakeAgentJump, {rider.id()}}});
    EXPECT_EQ(rider.script_values.jump_requested, 0);
    EXPECT_TRUE(m_network.events.empty());
}

TEST_F(AgentOperationsTest, JumpOnAServerIsToldToThePlayers)
{
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    agent.state_timers[mission::kTimerKickCooldown].set_elapsed(5.0f);  // long past its last kick
    run_statements({{script::kOpMakeAgentJump, {agent.id()}}});
    EXPECT_EQ(agent.script_values.jump_requested, 1);
    ASSERT_EQ(m_network.events.size(), 1u);
    EXPECT_EQ(m_network.events[0].kind, mission::MissionEventKind::agent_scripted_jump) << "a jump, not a leap";
    EXPECT_EQ(m_network.events[0].agent, agent.id());
    EXPECT_EQ(m_network.events[0].except_player, -1) << "every peer";
    // The jump has set the timer ahead of the present: its elapsed time was 5 seconds and is now
    // negative.
    EXPECT_GT(-agent.state_timers[mission::kTimerKickCooldown].get_elapsed_seconds(), 0.0f);

    // One that may not jump stays down.
    mission::Agent& kept = add_fighter(10.0f, 10.0f);
    // Same timer state as the first agent, so only the may-jump setting can stop this one.
    kept.state_timers[mission::kTimerKickCooldown].set_elapsed(5.0f);
    run_statements({{script::kOpSetAgentMayJump, {kept.id(), 0}}, {script::kOpMakeAgentJump, {kept.id()}}});
    EXPECT_EQ(kept.script_values.jump_requested, 0);
    // Still the single event of the first agent: a refused jump is not sent either.
    EXPECT_EQ(m_network.events.size(), 1u);
}

TEST_F(AgentOperationsTest, AgentThatIsNotLiveIsReportedAndNothingChanges)
{
    // Queries and setters share one outcome: the error is logged, the run still succeeds and the
    // register stays unwritten. In the mount statement -1 is a valid mount, so only the agent id
    // can be at fault; -2 shows that negative ids are refused too.
    const std::vector<TestStatement> statements = {
        {script::kOpStoreHorseModifier, {reg(0), kAgentOperationsNoAgent}},
        {script::kOpSetItemSlotAmmo, {kAgentOperationsNoAgent, 0, 3}},
        {script::kOpSetAgentMount, {kAgentOperationsNoAgent, -1}},
        {script::kOpCopyAgentAction, {-2, 1, 1}},
        {script::kOpStoreMovementFactor, {reg(0), kAgentOperationsNoAgent}},
        {script::kOpStoreDecayingMovement, {reg(0), kAgentOperationsNoAgent}},
        {script::kOpMakeAgentJump, {kAgentOperationsNoAgent}},
    };
    for (const TestStatement& statement : statements) {
        // Without this, the first error line would satisfy the log check for all the statements
        // after it.
        clear_log();
        r(0) = kAgentOperationsUntouched;
        EXPECT_TRUE(run_statements({statement})) << statement.word;
        EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Agent ID: ")) << statement.word;
        EXPECT_EQ(r(0), kAgentOperationsUntouched) << statement.word;
    }
}

}  // namespace

}  // namespace zyn::extension

// Trigger parameters and agent values run by the script machine: the
// parameters and the result, maximum hit points, the factors and the
// clients a server tells of them, crouching and the list of enemies near.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "operations/agent_operation_fixture.h"

namespace zyn::operations {

namespace {

using test_support::reg;
using test_support::TestStatement;

// Put in register 0 before a statement runs. None of the cases stores this value, so finding it
// afterwards proves that the statement wrote nothing.
constexpr int64_t kAgentValuesUntouched = -777;
// The test that uses this id adds no agents, so the id cannot name a live one.
constexpr int32_t kAgentValuesNoAgent = 99;

class AgentValueOperationsTest : public AgentOperationTest {};

// Scripts number the parameters from 1 while the context stores them from 0, so parameter n is
// read from slot n - 1. The cases stand on both edges of the range, 1 and 16, and one step outside
// each.
TEST_F(AgentValueOperationsTest, TriggerParametersReadByNumberWithinOneToSixteen)
{
    // Each slot gets a value of its own, so a read that is off by one shows: parameter 16 must
    // come from slot 15 and give 115.
    for (int32_t i = 0; i < core::ScriptRegisters::kTriggerParamCount; ++i)
        script::script_context().trigger_params[i] = 100 + i;
    struct Case {
        const char* what;
        TestStatement statement;
        int64_t stored;
        // Null means that the statement must log no script error at all.
        const char* error;
    };
    const Case cases[] = {
        {"parameter 1", {script::kOpStoreTriggerParam, {reg(0), 1}}, 100, nullptr},
        {"parameter 16", {script::kOpStoreTriggerParam, {reg(0), 16}}, 115, nullptr},
        {"parameter 0",
         {script::kOpStoreTriggerParam, {reg(0), 0}},
         kAgentValuesUntouched,
         "Invalid Trigger Parameter ID: 0"},
        {"parameter 17",
         {script::kOpStoreTriggerParam, {reg(0), 17}},
         kAgentValuesUntouched,
         "Invalid Trigger Parameter ID: 17"},
        {"the first", {script::kOpStoreTriggerParam1, {reg(0)}}, 100, nullptr},
        {"the second", {script::kOpStoreTriggerParam2, {reg(0)}}, 101, nullptr},
        {"the third", {script::kOpStoreTriggerParam3, {reg(0)}}, 102, nullptr},
    };
    for (const Case& c : cases) {
        // The cases that read a valid parameter come after the failing ones and expect an empty
        // error log, so an earlier case's message must not remain.
        clear_log();
        r(0) = kAgentValuesUntouched;
        run_statements({c.statement});
        EXPECT_EQ(r(0), c.stored) << c.what;
        EXPECT_EQ(logged("SCRIPT ERROR"), c.error != nullptr) << c.what;
        if (c.error) {
            EXPECT_TRUE(reported(c.error)) << c.what;
        }
    }
    // The value needs 33 bits. A result cut to 32 bits would come back as 0x23456789.
    run_statements({{script::kOpSetTriggerResult, {0x123456789LL}}});
    EXPECT_EQ(script::script_context().trigger_result, 0x123456789LL);
}

// The last operand chooses the meaning of the value: 1 takes it as hit points, 0 as a percentage
// of the present maximum. Either way health is raised to the new maximum.
TEST_F(AgentValueOperationsTest, MaximumHitPointsSetWholeOrAsPercentHealTheAgent)
{
    struct Case {
        const char* what;
        int64_t value;
        int64_t absolute;
        float maximum;
    };
    // The agents start with a maximum of 80, so 50 percent gives 40, and 33 percent gives 26.4, of
    // which only the whole 26 is kept.
    const Case cases[] = {
        {"absolute", 50, 1, 50.0f},
        {"half the maximum", 50, 0, 40.0f},
        {"a third, truncated", 33, 0, 26.0f},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh agent, because the statement changes the very maximum that a
        // percentage is taken from.
        mission::Agent& agent = add_fighter(10.0f, 80.0f);
        run_statements({{script::kOpSetAgentMaxHitPoints, {agent.id(), c.value, c.absolute}}});
        EXPECT_FLOAT_EQ(agent.max_health, c.maximum) << c.what;
        EXPECT_FLOAT_EQ(agent.health, c.maximum) << c.what;
    }
}

// Each factor set in percent reads back in percent; values outside 0..1000
// change nothing. A server tells its clients of the four factors they keep.
TEST_F(AgentValueOperationsTest, FactorsSetInPercentReadBackAndReachClientsFromAServer)
{
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    struct Case {
        script::Opcode set;
        script::Opcode read;  // 0: read from the record
        // Index into the agent's own factors array.
        int32_t factor;
        // The number expected in the event's value. It is listed apart from the array index
        // because the two are checked separately.
        int32_t network_factor;  // -1: not sent
    };
    const Case cases[] = {
        {script::kOpSetAgentDamageFactor, script::kOpStoreAgentDamageFactor, mission::kFactorMeleeDamage, -1},
        {script::kOpSetAgentAccuracyFactor, script::kOpStoreAgentAccuracyFactor, mission::kFactorRangedAccuracy, 0},
        {script::kOpSetAgentSpeedFactor, script::kOpStoreAgentSpeedFactor, mission::kFactorMovementSpeed, 1},
        {script::kOpSetAgentReloadFactor, script::kOpStoreAgentReloadFactor, mission::kFactorReloadSpeed, 2},
        {script::kOpSetAgentUseTimeFactor, script::kOpStoreAgentUseTimeFactor, mission::kFactorPropUseTime, 3},
        {script::kOpSetAgentSpareFactor, script::Opcode{}, mission::kFactorRangedDamage, -1},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count below covers this factor's three statements alone.
        m_network.events.clear();
        // 250 is accepted, then 1001 and -1 miss the range by one at either end. The factor must
        // still be 2.5 after the refused values, so these have to come last.
        run_statements({{c.set, {agent.id(), 250}}, {c.set, {agent.id(), 1001}}, {c.set, {agent.id(), -1}}});
        EXPECT_FLOAT_EQ(agent.factors[static_cast<size_t>(c.factor)], 2.5f) << c.set;
        if (c.read != script::Opcode{}) {
            r(0) = kAgentValuesUntouched;
            run_statements({{c.read, {reg(0), agent.id()}}});
            EXPECT_EQ(r(0), 250) << c.read;
        }
        if (c.network_factor < 0) {
            EXPECT_TRUE(m_network.events.empty()) << c.set;
            continue;
        }
        // Three statements ran but one event is expected, so a refused value sends nothing. The
        // assertion also ends the test before an empty list could be indexed.
        ASSERT_EQ(m_network.events.size(), 1u) << c.set;
        const mission::MissionEvent& event = m_network.events[0];
        EXPECT_EQ(event.kind, mission::MissionEventKind::agent_factor);
        EXPECT_EQ(event.agent, agent.id());
        EXPECT_EQ(event.value, c.network_factor);
        // The event carries the stored factor, 2.5, and not the 250 percent the script gave.
        EXPECT_FLOAT_EQ(event.strength, 2.5f);
        EXPECT_EQ(event.player, -1);  // every client
    }
}

// Speed is one of the factors a server sends, so the empty event list here comes from the client
// mode and not from the choice of factor.
TEST_F(AgentValueOperationsTest, FactorOnAClientChangesTheLocalAgentOnly)
{
    core::game_context().network_mode = core::NetworkMode::client;
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    run_statements({{script::kOpSetAgentSpeedFactor, {agent.id(), 80}}});
    EXPECT_FLOAT_EQ(agent.factors[mission::kFactorMovementSpeed], 0.8f);
    EXPECT_TRUE(m_network.events.empty());
}

TEST_F(AgentValueOperationsTest, FactorRangeTestsTheLowHalfAndTakesTheWholeValue)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // The value is 4294967796. Its low 32 bits hold 500, which passes the 0..1000 test, yet the
    // factor is made from the full number and comes to about 42949678 instead of 5.
    const int64_t wide = (int64_t{1} << 32) + 500;  // low half 500
    run_statements({{script::kOpSetAgentDamageFactor, {agent.id(), wide}}});
    EXPECT_FLOAT_EQ(agent.factors[mission::kFactorMeleeDamage], static_cast<float>(wide) / 100.0f);
}

TEST_F(AgentValueOperationsTest, CrouchingStartsAnActionOnlyWhenItChanges)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    // The new agent is not crouching, so 0 asks for no change and channel 0 must keep -1, its
    // value when nothing has been requested.
    run_statements(
        {{script::kOpSetAgentCrouching, {agent.id(), 0}}, {script::kOpStoreAgentCrouching, {reg(0), agent.id()}}});
    EXPECT_EQ(r(0), 0);
    EXPECT_EQ(agent.channels[0].requested, -1);
    // The nonzero operand 7 is kept as 1, both in the agent's field and in what the script reads
    // back.
    run_statements(
        {{script::kOpSetAgentCrouching, {agent.id(), 7}}, {script::kOpStoreAgentCrouching, {reg(0), agent.id()}}});
    EXPECT_EQ(r(0), 1);
    EXPECT_EQ(agent.crouching, 1);
}

TEST_F(AgentValueOperationsTest, NearbyAgentsListedAreReadWhileLive)
{
    mission::Agent& agent = add_fighter(10.0f, 10.0f);
    mission::Agent& near = add_fighter(10.0f, 10.0f, 1);
    mission::Agent& gone = add_fighter(10.0f, 10.0f, 1);
    // The list is filled by hand, which fixes the order of the entries and with it the index each
    // case asks for.
    agent.ai.enemies[0].agent = near.id();
    agent.ai.enemies[1].agent = gone.id();
    agent.ai.enemy_count = 2;
    // Freeing the agent leaves its id in the list and the count at 2. The entry is thus stale,
    // which is what the read at index 1 must notice.
    ASSERT_TRUE(the_mission().agent_pool.free(gone.id()));
    struct Case {
        TestStatement statement;
        int64_t stored;
    };
    // The count includes the stale entry. Index 0 gives the live agent, index 1 gives -1 because
    // its agent is gone, and index 2 lies past the count and leaves the register as it was.
    const Case cases[] = {
        {{script::kOpStoreNearbyAgentCount, {reg(0), agent.id()}}, 2},
        {{script::kOpStoreNearbyAgent, {reg(0), agent.id(), 0}}, near.id()},
        {{script::kOpStoreNearbyAgent, {reg(0), agent.id(), 1}}, -1},
        {{script::kOpStoreNearbyAgent, {reg(0), agent.id(), 2}}, kAgentValuesUntouched},
    };
    for (const Case& c : cases) {
        r(0) = kAgentValuesUntouched;
        run_statements({c.statement});
        EXPECT_EQ(r(0), c.stored) << c.statement.operands.back();
    }
}

TEST_F(AgentValueOperationsTest, AgentThatIsNotLiveIsReportedAndNothingChanges)
{
    // Server mode is needed for the last check: outside it, a missing factor event would prove
    // nothing.
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    // Covers both an id with no agent behind it and a negative one, over statements that read and
    // statements that write.
    const std::vector<TestStatement> statements = {
        {script::kOpStoreAgentDamageFactor, {reg(0), kAgentValuesNoAgent}},
        {script::kOpSetAgentAccuracyFactor, {kAgentValuesNoAgent, 50}},
        {script::kOpSetAgentMaxHitPoints, {kAgentValuesNoAgent, 50, 1}},
        {script::kOpStoreNearbyAgent, {reg(0), -3, 0}},
        {script::kOpSetAgentCrouching, {kAgentValuesNoAgent, 1}},
    };
    for (const TestStatement& statement : statements) {
        clear_log();
        r(0) = kAgentValuesUntouched;
        // The error is only logged. The statement still succeeds, so a block would carry on after
        // it.
        EXPECT_TRUE(run_statements({statement})) << statement.word;
        // Only the start of the message is compared, since the ids differ between statements.
        EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Agent ID: ")) << statement.word;
        EXPECT_EQ(r(0), kAgentValuesUntouched) << statement.word;
    }
    // The events are not cleared inside the loop, so this one check covers all the statements.
    EXPECT_TRUE(m_network.events.empty());
}

}  // namespace

}  // namespace zyn::operations

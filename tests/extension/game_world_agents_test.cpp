// The program's script host over a started battle: a module block's agent
// loops walk the mission's agent pool (every live slot in id order, dead
// agents included, the agents near a position register, the agent grid's
// search) and the interpreter's agent id check asks the same pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "extension/game_world.h"
#include "mission/agent/agent.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "operations/base_operation_executor.h"
#include "operations/checks/id_checks.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "support/test_statements.h"

namespace zyn::extension {

namespace {

using test_support::gvar;
using test_support::reg;

constexpr int64_t kCount = 0;  // global variable: the rounds a loop ran
constexpr int64_t kTrace = 1;  // global variable: the ids it yielded, two digits each
constexpr int32_t kNear = 5;   // position register at the first agent
constexpr int32_t kAway = 6;   // position register far from it
constexpr int64_t kIdBase = 100;

class GameWorldAgentsTest : public mission::FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        script::set_script_host(&game_script_host());
        script::set_operation_executor(&operations::base_operation_executor());
        prepare_soldier_against_soldier();
        the_mission().start();
    }
    void TearDown() override
    {
        script::set_script_host(nullptr);
        FlatSiteBattleTest::TearDown();
    }

    // Runs `loop` with a body that counts its rounds and appends the agent
    // (register 1) to the trace; `filter` statements may end a round first.
    static void run_counting_loop(const test_support::TestStatement& loop,
                                  const std::vector<test_support::TestStatement>& filter = {})
    {
        std::vector<test_support::TestStatement> statements = {
            {script::kOpAssign, {gvar(kCount), 0}},
            {script::kOpAssign, {gvar(kTrace), 0}},
            loop,
        };
        statements.insert(statements.end(), filter.begin(), filter.end());
        statements.push_back({script::kOpAdd, {gvar(kCount), 1}});
        statements.push_back({script::kOpMultiply, {gvar(kTrace), kIdBase}});
        statements.push_back({script::kOpAdd, {gvar(kTrace), reg(1)}});
        statements.push_back({script::kOpTryEnd});
        script::StatementBlock block;
        block.name = "agent loop";
        for (const test_support::TestStatement& s : statements)
            block.statements.push_back(test_support::to_statement(s));
        (void)script::run_block(block);
    }
    static int64_t global(int64_t index) { return script::script_context().get_global_variable(index); }

    // The ids of the pool's live agents, ascending, folded as the loop folds them.
    static int64_t pool_trace(const std::vector<int32_t>& ids)
    {
        int64_t trace = 0;
        for (const int32_t id : ids)
            trace = trace * kIdBase + id;
        return trace;
    }
    static std::vector<int32_t> live_ids()
    {
        std::vector<int32_t> ids;
        const mission::AgentPool& pool = the_mission().agent_pool;
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id))
            ids.push_back(id);
        return ids;
    }
};

TEST_F(GameWorldAgentsTest, AModuleLoopCountsEveryAgentOfTheBattleInPoolOrderTheDeadIncluded)
{
    const std::vector<int32_t> ids = live_ids();
    ASSERT_GE(ids.size(), 2u);
    run_counting_loop({script::kOpLoopAgents, {reg(1)}});
    EXPECT_EQ(global(kCount), static_cast<int64_t>(ids.size()));
    EXPECT_EQ(global(kTrace), pool_trace(ids)) << "ascending ids, not the order they spawned in";

    mission::Agent* fallen = human_of_team(1);
    ASSERT_NE(fallen, nullptr);
    fallen->die(-1, 0);
    ASSERT_FALSE(fallen->is_alive());
    run_counting_loop({script::kOpLoopAgents, {reg(1)}});
    EXPECT_EQ(global(kCount), static_cast<int64_t>(ids.size())) << "a body stays in the pool, and in the loop";

    // The loop's body is the one to ask about life.
    run_counting_loop({script::kOpLoopAgents, {reg(1)}}, {{script::kOpAgentIsAlive, {reg(1)}}});
    EXPECT_EQ(global(kCount), static_cast<int64_t>(ids.size()) - 1);
}

TEST_F(GameWorldAgentsTest, LoopsNearAPositionRegisterFindTheAgentsWithinTheRadius)
{
    mission::Agent* first = human_of_team(0);
    mission::Agent* second = human_of_team(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    place(*first, 0.5f, 0.5f);
    place(*second, 30.0f, 30.0f);
    // Horses or others of the battle stay out of the way.
    for (const int32_t id : live_ids()) {
        if (id != first->id() && id != second->id())
            place(the_mission().get_agent(id), -30.0f, 40.0f);
    }
    the_mission().update(0.02f, false);  // the step files every agent in the grid where it stands
    script::script_context().position_registers[kNear].set_identity();
    script::script_context().position_registers[kNear].origin = first->position;

    struct Case {
        const char* what;
        std::vector<int64_t> operands;  // after the destination
        int64_t count;
        int64_t trace;
    };
    const int64_t far = pool_trace(first->id() < second->id() ? std::vector<int32_t>{first->id(), second->id()}
                                                              : std::vector<int32_t>{second->id(), first->id()});
    const Case cases[] = {
        {"within 5 m", {kNear, 500}, 1, first->id()},
        {"within 5 m, a zero grid flag", {kNear, 500, 0}, 1, first->id()},
        {"the grid's cells around it", {kNear, 500, 1}, 1, first->id()},
        {"within 50 m both", {kNear, 5000}, 2, far},
        {"a radius of 0 finds none but at the very point", {kNear, 0}, 1, first->id()},
    };
    for (const Case& c : cases) {
        std::vector<int64_t> operands = {reg(1)};
        operands.insert(operands.end(), c.operands.begin(), c.operands.end());
        run_counting_loop({script::kOpLoopAgents, operands});
        EXPECT_EQ(global(kCount), c.count) << c.what;
        EXPECT_EQ(global(kTrace), c.trace) << c.what;
    }
}

// A grid search as wide as the grid or wider (a script's radius reaches the
// grid unclamped) walks every cell once: every agent of the battle comes
// once, the one at the position included.
TEST_F(GameWorldAgentsTest, AGridLoopOfAWideRadiusFindsEveryAgentOnce)
{
    mission::Agent* first = human_of_team(0);
    ASSERT_NE(first, nullptr);
    place(*first, 0.5f, 0.5f);
    the_mission().update(0.02f, false);
    script::script_context().position_registers[kNear].set_identity();
    script::script_context().position_registers[kNear].origin = first->position;
    const int64_t everyone = static_cast<int64_t>(live_ids().size());
    for (const int64_t centimetres : {20000LL, 100000LL, 1000000000LL}) {
        SCOPED_TRACE(centimetres);
        run_counting_loop({script::kOpLoopAgents, {reg(1), kNear, centimetres, 1}});
        EXPECT_EQ(global(kCount), everyone);
        run_counting_loop({script::kOpLoopAgents, {reg(1), kNear, centimetres, 1}},
                          {{script::kOpEqual, {reg(1), first->id()}}});
        EXPECT_EQ(global(kCount), 1) << "the agent at the position, once";
    }
}

// The grid walk keeps only ids between rounds: a body that moves the agent
// it stands on out of the cell (the move files it in its new cell at once)
// does not lose the rest of the cell, nor walk into the new cell's agents.
TEST_F(GameWorldAgentsTest, AGridLoopWalksOnWhenItsBodyMovesTheAgentItStandsOnAway)
{
    const std::vector<int32_t> ids = live_ids();
    ASSERT_GE(ids.size(), 2u);
    for (const int32_t id : ids)
        place(the_mission().get_agent(id), 10.2f, 10.2f);
    core::Position& near = script::script_context().position_registers[kNear];
    near.set_identity();
    near.origin = the_mission().get_agent(ids[0]).position;
    core::Position& away = script::script_context().position_registers[kAway];
    away.set_identity();
    away.origin = core::Vec4{40.0f, 40.0f, 0.0f, 0.0f};

    run_counting_loop({script::kOpLoopAgents, {reg(1), kNear, 100, 1}}, {{script::kOpSetAgentFrame, {reg(1), kAway}}});
    EXPECT_EQ(global(kCount), static_cast<int64_t>(ids.size())) << "every agent of the cell, each once";
    for (const int32_t id : ids)
        EXPECT_NEAR(the_mission().get_agent(id).position.x, 40.0f, 0.01f) << id;
}

// Through the program's host and the base executor: a loop over the
// battle's agents whose body names an agent that is none. Each round the
// operation is refused with its message and the block's line, and the
// round goes on (a refused operation keeps the condition).
TEST_F(GameWorldAgentsTest, ALoopBodyNamingNoAgentIsRefusedWithItsMessageEachRound)
{
    const std::vector<int32_t> ids = live_ids();
    clear_log();
    run_counting_loop({script::kOpLoopAgents, {reg(1)}}, {{script::kOpAgentIsAlive, {4096}}});
    EXPECT_EQ(global(kCount), static_cast<int64_t>(ids.size()));
    const std::string line = "- agent loop (line 3, opcode " + std::to_string(script::kOpAgentIsAlive) +
                             ", modifier 0x0)";
    std::vector<std::string> expected;
    for (size_t i = 0; i < ids.size(); ++i) {
        expected.push_back("SCRIPT ERROR: Invalid Agent ID: 4096");
        expected.push_back(line);
    }
    EXPECT_EQ(log_lines(), expected);
}

TEST_F(GameWorldAgentsTest, TheAgentIdCheckAsksTheMissionsPool)
{
    const std::vector<int32_t> ids = live_ids();
    mission::Agent& fallen = the_mission().get_agent(ids.back());
    fallen.die(-1, 0);
    int32_t free_slot = 0;
    while (the_mission().is_live_agent(free_slot))
        ++free_slot;
    struct Case {
        const char* what;
        int32_t id;
        bool valid;
    };
    const Case cases[] = {
        {"a live agent", ids.front(), true}, {"a dead agent still in the pool", fallen.id(), true},
        {"a free slot", free_slot, false},   {"-1", -1, false},
        {"beyond the pool", 4096, false},
    };
    for (const Case& c : cases) {
        clear_log();
        EXPECT_EQ(operations::check_agent_id(c.id), c.valid) << c.what;
        EXPECT_EQ(logged("SCRIPT ERROR: Invalid Agent ID: " + std::to_string(c.id)), !c.valid) << c.what;
    }
}

}  // namespace

}  // namespace zyn::extension

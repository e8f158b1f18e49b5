// Running the engine hooks: what an unbound hook does (nothing), what a
// bound one is handed (its arguments as parameters, the hook context) and
// how its answer reaches the caller (the trigger result and the result
// string, taken only from a run that ended).

#include <gtest/gtest.h>

#include "core/context/script_registers.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/opcodes.h"
#include "script/script_fixture.h"

namespace zyn::script {

namespace {

using test_support::local;

class EngineHooksTest : public ScriptTest {
protected:
    // scripts.txt holding one script of this name and block.
    void load_one(const char* name, std::initializer_list<test_support::TestStatement> block)
    {
        load_scripts("1\n" + std::string(name) + " 0\n" + block_text(block));
    }
};

TEST_F(EngineHooksTest, AnUnboundHookRunsNothingAndLeavesTheCallersDefault)
{
    load_one("helper", {{kTestSucceed}});
    core::script_registers().trigger_result = 9;

    EXPECT_FALSE(run_engine_script(kHookGameGetJoinCost, 1, 2));
    EXPECT_FALSE(run_engine_script6(kHookGameGetJoinCost, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(ask_engine_hook_number(kHookGameGetJoinCost, 77, {1, 2}), 77);
    core::EngineString text = "kept";
    EXPECT_FALSE(ask_engine_hook_text(kHookGameGetMoneyText, text, {5}));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(m_executor.runs, 0);
    // Out of the table's range is unbound too.
    EXPECT_FALSE(run_engine_script(-1, 0, 0));
    EXPECT_FALSE(run_engine_script(kEngineHookCount, 0, 0));
}

TEST_F(EngineHooksTest, ABoundHookGetsItsArgumentsSignExtendedAndRunsInTheHookContext)
{
    load_one("game_missile_dives_into_water", {{kOpStoreParameter, {local(0), 1}},
                                               {kTestTrace, {local(0)}},
                                               {kOpStoreParameter, {local(0), 2}},
                                               {kTestTrace, {local(0)}},
                                               {kOpStoreParameter, {local(0), 6}},
                                               {kTestTrace, {local(0)}}});
    EXPECT_TRUE(run_engine_script6(kHookGameMissileDivesIntoWater, -5, 2147483647, 3, 4, 5, -2147483647 - 1));
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{-5, 2147483647, -2147483648LL}));
    ASSERT_FALSE(m_executor.trigger_codes.empty());
    for (const int32_t code : m_executor.trigger_codes)
        EXPECT_EQ(code, kHookRunContext);
}

// A module's hire-cost hook: missing, failing its first condition, or
// ending without a word keeps the engine's cost; one that sets the result
// and ends gives its cost, 0 included.
TEST_F(EngineHooksTest, ANumberIsTakenOnlyFromAHookThatRanToItsEnd)
{
    constexpr int64_t kBuiltInCost = 250;
    struct Case {
        const char* name;
        std::initializer_list<test_support::TestStatement> block;
        int64_t answer;
    };
    const Case cases[] = {
        {"not_the_hook", {{kTestSetResult, {0}}}, kBuiltInCost},
        {"game_get_join_cost", {{kTestFail}, {kTestSetResult, {0}}}, kBuiltInCost},
        {"game_get_join_cost", {{kTestSetResult, {40}}, {kTestFail}}, kBuiltInCost},
        {"game_get_join_cost", {{kTestSucceed}}, kBuiltInCost},
        {"game_get_join_cost", {{kTestSetResult, {0}}}, 0},
        {"game_get_join_cost", {{kTestSetResult, {-3}}}, -3},
    };
    for (const Case& c : cases) {
        load_one(c.name, c.block);
        EXPECT_EQ(ask_engine_hook_number(kHookGameGetJoinCost, kBuiltInCost, {7, 0}), c.answer) << c.name;
    }
}

TEST_F(EngineHooksTest, ATextIsTakenFromAnEndedRunThatLeftOne)
{
    core::ScriptRegisters& registers = core::script_registers();
    registers.string_registers[3] = "12 denars";
    struct Case {
        std::initializer_list<test_support::TestStatement> block;
        bool answered;
    };
    const Case cases[] = {
        {{{kTestSetResultText, {3}}}, true},
        {{{kTestSetResultText, {3}}, {kTestFail}}, false},
        {{{kTestSucceed}}, false},  // the result string was cleared before the run
    };
    for (const Case& c : cases) {
        load_one("game_get_money_text", c.block);
        registers.result_string = "left over";
        core::EngineString text;
        EXPECT_EQ(ask_engine_hook_text(kHookGameGetMoneyText, text, {12}), c.answered);
        EXPECT_EQ(text, c.answered ? "12 denars" : "");
    }
}

TEST_F(EngineHooksTest, AScriptRunByIndexGetsThreeArgumentsAndAnIndexOutsideTheModuleRunsNothing)
{
    load_scripts("2\nfirst 0\n" + block_text({{kTestFail}}) + "game_get_item_extra_text 0\n" +
                 block_text({{kOpStoreParameter, {local(0), 3}}, {kTestTrace, {local(0)}}}));
    EXPECT_TRUE(run_script3(4, 5, 6, 1));
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{6}));
    EXPECT_FALSE(run_script3(4, 5, 6, 0));
    const int32_t runs = m_executor.runs;
    EXPECT_FALSE(run_script3(4, 5, 6, 2));
    EXPECT_FALSE(run_script3(4, 5, 6, -1));
    EXPECT_EQ(m_executor.runs, runs);
}

}  // namespace

}  // namespace zyn::script

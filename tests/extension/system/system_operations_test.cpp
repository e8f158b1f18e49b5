// The extension set's engine values: registers by index, the versions, the
// trigger code, the system time, script timers and the campaign clock.

#include <gtest/gtest.h>

#include <ctime>

#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "extension/extension_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/statement.h"
#include "support/test_statements.h"

namespace zyn::extension {

namespace {

using test_support::reg;

class SystemOperationsTest : public ExtensionTest {
protected:
    void TearDown() override
    {
        // The clocks are shared by the process and the tests below move them, so both go back to 0
        // before the base class cleans up.
        core::clock_ticks[core::kCampaignClock] = 0;
        core::clock_ticks[core::kMissionClock] = 0;
        ExtensionTest::TearDown();
    }
};

TEST_F(SystemOperationsTest, RegistersByIndexAreChecked)
{
    // The value does not fit into 32 bits, so a narrowing on the way would show.
    context().registers[7] = -12345678901;
    context().registers[3] = 7;
    // The operand is itself a register: 3 holds 7, so register 7 is read.
    EXPECT_EQ(compute(script::kOpStoreRegisterByIndex, 0, {reg(3)}), -12345678901);
    ASSERT_TRUE(run(script::kOpSetRegisterByIndex, {9, int64_t{1} << 40}));
    EXPECT_EQ(context().registers[9], int64_t{1} << 40);
    clear_log();
    EXPECT_EQ(compute(script::kOpStoreRegisterByIndex, 5, {128}), 5);
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 128"));
}

TEST_F(SystemOperationsTest, VersionsAndTheTriggerCode)
{
    // The preset 9 is none of the expected parts, so even the 0 at the end has to have been
    // stored.
    EXPECT_EQ(compute(script::kOpStoreVersion, 9, {0}), 5);
    EXPECT_EQ(compute(script::kOpStoreVersion, 9, {1}), 1136);
    EXPECT_EQ(compute(script::kOpStoreVersion, 9, {2}), 0);
    struct Case {
        int32_t code;
        int64_t stored;
    };
    // Only the negative code is stored as it is; 0 and 5 both read as 0.
    for (const Case c : {Case{-26, -26}, Case{0, 0}, Case{5, 0}}) {
        context().registers[0] = 99;
        // The statement is run directly because the trigger code is an argument of
        // execute_operation.
        const script::Statement statement = test_support::make_statement(script::kOpStoreTriggerCode, {reg(0)});
        (void)script::execute_operation(statement, m_locals, c.code, false);
        EXPECT_EQ(context().registers[0], c.stored) << c.code;
    }
}

TEST_F(SystemOperationsTest, TheSystemTimeIsUtcSecondsUnlessAskedForLocal)
{
    // Taken before the operation, this is the lower bound; the 2 seconds above it allow for a slow
    // run.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t utc = compute(script::kOpStoreSystemTime, 0, {0});
    EXPECT_GE(utc, static_cast<int64_t>(static_cast<int32_t>(before)));
    EXPECT_LE(utc, before + 2);
    // tzset fills the global timezone with the seconds west of UTC, so it is subtracted: one hour
    // east is -3600 and puts local time 3600 ahead.
    tzset();
    const int64_t local = compute(script::kOpStoreSystemTime, 0, {1});
    EXPECT_NEAR(static_cast<double>(local), static_cast<double>(utc - timezone), 2.0);
}

TEST_F(SystemOperationsTest, ScriptTimersCountOnTheirClock)
{
    // The second operand picks the clock, 0 for mission time and 1 for the application's.
    ASSERT_TRUE(run(script::kOpStartScriptTimer, {4, 0}));
    ASSERT_TRUE(run(script::kOpStartScriptTimer, {5, 1}));
    // 60000 ticks are 0.6 of a second, and 7.6 gives 8 where cutting the fraction would give 7.
    core::clock_ticks[core::kMissionClock] += 7 * core::kClockTicksPerUnit + 60000;  // 7.6 s of mission time
    EXPECT_EQ(compute(script::kOpStoreScriptTimerSeconds, 0, {4}), 8) << "rounded";
    EXPECT_EQ(compute(script::kOpStoreScriptTimerSeconds, 0, {5}), 0) << "the application clock stood still";
    clear_log();
    ASSERT_TRUE(run(script::kOpStartScriptTimer, {128, 0}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 128"));
}

TEST_F(SystemOperationsTest, TheCampaignClockIsReadAndSetRaw)
{
    // The ticks are stored and read back unscaled, 3000000 both ways.
    ASSERT_TRUE(run(script::kOpSetCampaignClock, {30 * 100000}));
    EXPECT_EQ(core::clock_ticks[core::kCampaignClock], 3000000u);
    EXPECT_EQ(compute(script::kOpStoreCampaignClock, 0, {}), 3000000);
}

}  // namespace

}  // namespace zyn::extension

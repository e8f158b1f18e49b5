/*
 * Runs script operations that shift and combine bits, then those that read and flip game settings.
 * Operands and results pass through the script registers of the fixture's context: compute puts a
 * start value in register 0, runs one operation and returns what register 0 then holds, while run
 * reports whether the operation succeeded. The setting tests also look at the config values
 * directly, and the last one loads and saves the user's file around the changes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "config/config_files.h"
#include "extension/extension_fixture.h"
#include "support/file_text.h"

namespace zyn::extension {

namespace {

// Just the sign bit is set: the result of 1 shifted left by 63, and a source that a logical right
// shift by 63 brings down to 1.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

class BitOperationsTest : public ExtensionTest {};

TEST_F(BitOperationsTest, ShiftsAndBits)
{
    struct Case {
        uint32_t opcode;
        int64_t d, a, b;  // d starts in register 0; a and b from registers 1 and 2
        int64_t expected;
    };
    // Right shifts by 64 or more give what is left when every bit has moved out: the sign for the
    // arithmetic kind (-8 gives -1, 8 gives 0) and 0 for the logical one. A left shift by 257
    // counts as 1, so 3 becomes 6.
    const Case cases[] = {
        {script::kOpBitShiftRight, -8, 1, 0, -4},
        {script::kOpBitShiftRight, -8, 70, 0, -1},
        {script::kOpBitShiftRight, 8, 70, 0, 0},
        {script::kOpBitStoreShiftRight, 0, -16, 2, -4},
        {script::kOpBitShiftRightLogical, -1, 60, 0, 0xF},
        {script::kOpBitShiftRightLogical, -1, 64, 0, 0},
        {script::kOpBitStoreShiftRightLogical, 0, kMin, 63, 1},
        {script::kOpBitShiftLeft, 3, 64, 0, 0},
        {script::kOpBitShiftLeft, 3, 256, 0, 3},  // the count is taken mod 256
        {script::kOpBitShiftLeft, 3, 257, 0, 6},
        {script::kOpBitShiftLeft, 1, 63, 0, kMin},
        {script::kOpBitStoreShiftLeft, 0, 5, 2, 20},
        {script::kOpBitExclusiveOr, 0xF0, 0xFF, 0, 0x0F},
        {script::kOpBitStoreExclusiveOr, 0, 0xF0, 0x0F, 0xFF},
        {script::kOpBitComplement, 0, 0, 0, -1},
        {script::kOpBitStoreComplement, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        context().registers[1] = c.a;
        context().registers[2] = c.b;
        EXPECT_EQ(compute(c.opcode, c.d, {test_support::reg(1), test_support::reg(2)}), c.expected)
            << c.opcode << " " << c.d << " " << c.a;
    }
}

TEST_F(BitOperationsTest, ComplementTwiceRestores)
{
    // The value needs more than 32 bits, so losing the upper half would be noticed.
    context().registers[0] = 0x123456789;
    EXPECT_TRUE(run(script::kOpBitComplement, {test_support::reg(0)}));
    EXPECT_TRUE(run(script::kOpBitComplement, {test_support::reg(0)}));
    EXPECT_EQ(context().registers[0], 0x123456789);
}

TEST_F(BitOperationsTest, SettingTogglesChangeOnlyTheValueInUse)
{
    struct Case {
        uint32_t get, set;
        bool* setting;
    };
    const Case cases[] = {
        {script::kOpStoreShowCasualties, script::kOpSetShowCasualties, &config::settings::messages.bShowCasualties},
        {script::kOpStoreCheatMode, script::kOpSetCheatMode, &config::settings::general.bCheatMode},
        {script::kOpStoreRagdollHeadshots, script::kOpSetRagdollHeadshots,
         &config::settings::physics.bRagdollHeadshots},
    };
    for (const Case& c : cases) {
        // Any nonzero operand means on: 5 is read back as 1. The -1 given to compute shows that
        // the getter really wrote its result.
        EXPECT_TRUE(run(c.set, {5}));
        EXPECT_TRUE(*c.setting) << c.set;
        EXPECT_EQ(compute(c.get, -1, {}), 1) << c.get;
        EXPECT_TRUE(run(c.set, {0}));
        EXPECT_FALSE(*c.setting) << c.set;
        EXPECT_EQ(compute(c.get, -1, {}), 0) << c.get;
    }
}

// The save at exit writes the user's file again: a switch a script flipped
// keeps what the file held.
TEST_F(BitOperationsTest, SettingTogglesLeaveTheUsersFileAsItWas)
{
    config::load_config_files(core::EngineString(), core::EngineString("Mod"), core::EngineString("Modules\\Mod\\"));
    const std::string user_file = config::get_user_config_path().c_str();
    const std::string before = test_support::read_file_text(user_file);
    ASSERT_NE(before.find("bShowCasualties=true"), std::string::npos);
    ASSERT_NE(before.find("bCheatMode=false"), std::string::npos);
    ASSERT_NE(before.find("bRagdollHeadshots=false"), std::string::npos);

    // Each switch is set to the opposite of what the file holds, so a save that wrote the values
    // in use would change the text.
    EXPECT_TRUE(run(script::kOpSetShowCasualties, {0}));
    EXPECT_TRUE(run(script::kOpSetCheatMode, {1}));
    EXPECT_TRUE(run(script::kOpSetRagdollHeadshots, {1}));
    config::save_config_files();
    EXPECT_EQ(test_support::read_file_text(user_file), before);
    EXPECT_TRUE(config::settings::general.bCheatMode) << "the value in use stays";
}

}  // namespace

}  // namespace zyn::extension

/*
 * Runs script operations by opcode and checks what they leave behind: shifts, exclusive or and
 * complement on 64-bit registers, then the paired operations that set and store three game
 * settings. The arithmetic and the settings are driven from tables of cases, where compute gives
 * the destination its starting value and returns what it holds afterwards. The last test loads and
 * saves the real config files, so it depends on the temporary user folder that the load step
 * fills.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "config/config_files.h"
#include "extension/extension_fixture.h"
#include "support/file_text.h"

namespace {

// Just the sign bit is set, so a logical shift right by 63 gives 1, and 1 shifted left by 63 gives
// this value back.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

class BitOperationsTest : public ExtensionTest {};

TEST_F(BitOperationsTest, ShiftsAndBits)
{
    struct Case {
        uint32_t opcode;
        int64_t d, a, b;  // d starts in register 0; a and b from registers 1 and 2
        int64_t expected;
    };
    const Case cases[] = {
        {kOpBitShiftRight, -8, 1, 0, -4},
        {kOpBitShiftRight, -8, 70, 0, -1},
        {kOpBitShiftRight, 8, 70, 0, 0},
        {kOpBitStoreShiftRight, 0, -16, 2, -4},
        {kOpBitShiftRightLogical, -1, 60, 0, 0xF},
        {kOpBitShiftRightLogical, -1, 64, 0, 0},
        {kOpBitStoreShiftRightLogical, 0, kMin, 63, 1},
        {kOpBitShiftLeft, 3, 64, 0, 0},
        {kOpBitShiftLeft, 3, 256, 0, 3},      // the count is taken mod 256
        {kOpBitShiftLeft, 3, 257, 0, 6},
        {kOpBitShiftLeft, 1, 63, 0, kMin},
        {kOpBitStoreShiftLeft, 0, 5, 2, 20},
        {kOpBitExclusiveOr, 0xF0, 0xFF, 0, 0x0F},
        {kOpBitStoreExclusiveOr, 0, 0xF0, 0x0F, 0xFF},
        {kOpBitComplement, 0, 0, 0, -1},
        {kOpBitStoreComplement, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        // The operands are register references, so the registers must be filled before each call.
        // In-place operations take d as their input: -8 shifted by a = 1 gives -4.
        context().registers[1] = c.a;
        context().registers[2] = c.b;
        EXPECT_EQ(compute(c.opcode, c.d, {reg(1), reg(2)}), c.expected) << c.opcode << " " << c.d << " " << c.a;
    }
}

TEST_F(BitOperationsTest, ComplementTwiceRestores)
{
    // The value needs 33 bits, so a complement cut to 32 bits would lose the top one.
    context().registers[0] = 0x123456789;
    EXPECT_TRUE(run(kOpBitComplement, {reg(0)}));
    EXPECT_TRUE(run(kOpBitComplement, {reg(0)}));
    EXPECT_EQ(context().registers[0], 0x123456789);
}

TEST_F(BitOperationsTest, SettingTogglesChangeOnlyTheValueInUse)
{
    struct Case {
        uint32_t get, set;
        bool* setting;
    };
    const Case cases[] = {
        {kOpStoreShowCasualties, kOpSetShowCasualties, &settings::messages.bShowCasualties},
        {kOpStoreCheatMode, kOpSetCheatMode, &settings::general.bCheatMode},
        {kOpStoreRagdollHeadshots, kOpSetRagdollHeadshots, &settings::physics.bRagdollHeadshots},
    };
    for (const Case& c : cases) {
        // A nonzero operand such as 5 turns the switch on, and the getter then answers 1, not 5.
        // The -1 start shows up a getter that stores nothing.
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
    load_config_files(EngineString(), EngineString("Mod"), EngineString("Modules\\Mod\\"));
    const std::string user_file = get_user_config_path().c_str();
    const std::string before = read_file_text(user_file);
    ASSERT_NE(before.find("bShowCasualties=true"), std::string::npos);
    ASSERT_NE(before.find("bCheatMode=false"), std::string::npos);
    ASSERT_NE(before.find("bRagdollHeadshots=false"), std::string::npos);

    // Each switch is set to the opposite of what the file holds, so a save that wrote the values
    // in use would change the text.
    EXPECT_TRUE(run(kOpSetShowCasualties, {0}));
    EXPECT_TRUE(run(kOpSetCheatMode, {1}));
    EXPECT_TRUE(run(kOpSetRagdollHeadshots, {1}));
    save_config_files();
    EXPECT_EQ(read_file_text(user_file), before);
    EXPECT_TRUE(settings::general.bCheatMode) << "the value in use stays";
}

}  // namespace

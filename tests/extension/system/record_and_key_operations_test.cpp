// Slot tests on the records, the skill flag, the player party, key
// bindings and named screenshots' refusals through the extension set.

#include <gtest/gtest.h>

#include "campaign/game.h"
#include "extension/extension_fixture.h"
#include "input/game_keys.h"
#include "script/interpreter/opcodes.h"
#include "script/records/skill.h"
#include "support/test_statements.h"

namespace zyn::extension {

namespace {

using test_support::reg;

class RecordAndKeyOperationsTest : public ExtensionTest {};

TEST_F(RecordAndKeyOperationsTest, ASlotTestIsStrictlyAboveAndFalseOnAFailedCheck)
{
    campaign::Game& game = install_game();
    const int32_t party = game.parties.create_party();
    // Slot 4 holds 10, the value that the first two cases compare with 9 and with 10.
    ASSERT_TRUE(run(script::kOpSetPartySlot, {party, 4, 10}));
    struct Case {
        int64_t party;
        int64_t slot;
        int64_t value;
        bool holds;
    };
    // Slots end at 1048575. The cases beyond either end compare with -5, which an unwritten slot
    // reading 0 would exceed, so false there can only come from the range check.
    const Case cases[] = {
        {party, 4, 9, true},        {party, 4, 10, false},        // equal is not above
        {party, 5, -1, true},                                     // a slot never written reads 0
        {party, 1048575, 0, false}, {party, 1048576, -5, false},  // past the slots: false, no message
        {party, -1, -5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(script::kOpPartySlotIsAbove, {c.party, c.slot, c.value}), c.holds)
            << c.party << " " << c.slot << " " << c.value;
    EXPECT_TRUE(log_lines().empty());
    EXPECT_FALSE(run(script::kOpPartySlotIsAbove, {party + 7, 4, 0})) << "no such party";
    EXPECT_FALSE(log_lines().empty()) << "the party's check reports";
    clear_log();
    // Comparing with -1 has the same purpose: a slot reading 0 would give true, so false shows
    // that the team itself was not found.
    EXPECT_FALSE(run(script::kOpTeamSlotIsAbove, {3, 0, -1})) << "no mission: no team";
    EXPECT_FALSE(run(script::kOpTeamSlotIsAbove, {8, 0, -1}));
    EXPECT_TRUE(log_lines().empty()) << "teams are tested without a message";
}

TEST_F(RecordAndKeyOperationsTest, ThePlayerPartyIsSetAfterItsCheck)
{
    campaign::Game& game = install_game();
    (void)game.parties.create_party();
    // Taking the second party makes sure the id is not simply that of the first one created.
    const int32_t second = game.parties.create_party();
    ASSERT_TRUE(run(script::kOpSetPlayerParty, {second}));
    EXPECT_EQ(game.main_party, second);
    EXPECT_EQ(compute(script::kOpStorePlayerParty, -1, {}), second);
    // The operation returns true even when it refuses the party, so the field is checked as well
    // as the result.
    ASSERT_TRUE(run(script::kOpSetPlayerParty, {second + 5}));
    EXPECT_EQ(game.main_party, second) << "a bad party changes nothing";
}

TEST_F(RecordAndKeyOperationsTest, TheSkillFlagAndKeyBindings)
{
    // Two different bits on two skills show that the test looks at 0x10 and is not satisfied by
    // just any flag.
    script::skills()[3].flags = 0x10;
    script::skills()[4].flags = 0x100;
    EXPECT_TRUE(run(script::kOpSkillHasTestedFlag, {3}));
    EXPECT_FALSE(run(script::kOpSkillHasTestedFlag, {4}));
    EXPECT_TRUE(run(script::kOpSkillHasTestedFlag, {42})) << "out of range: nothing, true";
    // The skill table is shared by the process, so both flags are cleared again.
    script::skills()[3].flags = 0;
    script::skills()[4].flags = 0;

    input::GameKey saved = input::game_key_bindings[7][1];
    // The last operand of the reads below picks a part: 0 gives 0x1E, 1 and 2 give the two codes
    // in the inner braces, and 3 lies past them.
    input::game_key_bindings[7][1] = input::GameKey{0x1E, 2, {0x1D, 0x2A}};
    EXPECT_EQ(compute(script::kOpStoreGameKeyBinding, -1, {7, 1, 0}), 0x1E);
    EXPECT_EQ(compute(script::kOpStoreGameKeyBinding, -1, {7, 1, 1}), 0x1D);
    EXPECT_EQ(compute(script::kOpStoreGameKeyBinding, -1, {7, 1, 2}), 0x2A);
    EXPECT_EQ(compute(script::kOpStoreGameKeyBinding, -1, {7, 1, 3}), -1) << "no such part: nothing stored";
    EXPECT_EQ(compute(script::kOpStoreGameKeyBinding, -1, {95, 0, 0}), -1);
    input::game_key_bindings[7][1] = saved;
    // Keys run up to 255. An invalid key counts as released, while the valid key on the next line
    // does not, since the test releases nothing.
    EXPECT_TRUE(run(script::kOpKeyIsReleased, {256, 0})) << "out of range: true";
    EXPECT_FALSE(run(script::kOpKeyIsReleased, {0x1E, 0}));
    EXPECT_TRUE(run(script::kOpGameKeyIsReleased, {95, 1}));
}

TEST_F(RecordAndKeyOperationsTest, ANamedScreenshotRefusesBadFormatsAndNames)
{
    struct Case {
        int64_t format;
        const char* name;
        const char* message;
    };
    // Formats 4 and -1 lie just outside the valid 0 to 3 and carry a good name, and the bad names
    // carry a good format, so each case has one cause. Slash, backslash, colon and question mark
    // are each refused.
    const Case cases[] = {
        {4, "battle", "SCRIPT ERROR: Support only BMP - 0, JPG - 1, TGA - 2, PNG - 3 formats."},
        {-1, "battle", "SCRIPT ERROR: Support only BMP - 0, JPG - 1, TGA - 2, PNG - 3 formats."},
        {3, "", "SCRIPT ERROR: invalid empty file path"},
        {3, "../../.bashrc", "SCRIPT ERROR: invalid character in file path"},
        {1, "a\\b", "SCRIPT ERROR: invalid character in file path"},
        {1, "c:shot", "SCRIPT ERROR: invalid character in file path"},
        {0, "what?", "SCRIPT ERROR: invalid character in file path"},
    };
    for (const Case& c : cases) {
        // Several cases expect the same message, so one left over from an earlier case would hide
        // a missing one.
        clear_log();
        context().string_registers[1] = c.name;
        // A refusal still returns true; only the log shows it.
        ASSERT_TRUE(run(script::kOpSaveNamedScreenshot, {c.format, 1}));
        EXPECT_TRUE(logged(c.message)) << c.format << " " << c.name;
    }
}

}  // namespace

}  // namespace zyn::extension

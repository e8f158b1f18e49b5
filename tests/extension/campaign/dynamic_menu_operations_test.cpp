// Game menus and options scripts add: consecutive numbers and their ids,
// blocks that call a script with the menu and the argument (none for script
// 0), clearing a module menu's options, and the removal of every added menu
// after which their numbers are refused.

#include <gtest/gtest.h>

#include <vector>

#include "campaign/menus/game_menu.h"
#include "core/files/text_file_reader.h"
#include "extension/extension_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/loading/module_file_frame.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"
#include "script/script_fixture.h"
#include "support/test_statements.h"

namespace zyn::extension {

namespace {

using test_support::reg;

// Gives each test three empty scripts, numbers 0 to 2, and one module menu, mnu_town, with number
// 0 and one option. The first added menu is therefore number 1, and script 3 is the first one past
// the table.
class DynamicMenuOperationsTest : public ExtensionTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the tables are filled, and TearDown mirrors that order by
        // emptying them before the base tear-down.
        ExtensionTest::SetUp();
        const std::string none = script::block_text({});
        const std::string path = m_home.write_file("scripts.txt", "scriptsfile version 1\n3\nzero 0\n" + none +
                                                                      "one 0\n" + none + "two 0\n" + none);
        core::TextFileReader scripts;
        ASSERT_TRUE(scripts.open(path.c_str()));
        script::read_scripts(scripts);
        const std::string menus = m_home.write_file("menus.txt", "menusfile version 1\n1\nmnu_town 0 Town. none\n" +
                                                                     none + "1\nmno_leave\n" + none + "Leave.\n" +
                                                                     none + ".\n");
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(menus.c_str()));
        (void)script::read_file_header(reader);
        // The header line must be consumed first, because read_game_menus starts at the menu
        // count.
        ASSERT_EQ(campaign::read_game_menus(reader), 1);
        // The operations name their texts by string register, so an operand list such as {1, 2,
        // ...} means this title and this mesh, and {0, 3} means menu 0 with the option text.
        context().string_registers[1] = "Added menu";
        context().string_registers[2] = "mesh_town";
        context().string_registers[3] = "An option";
    }
    void TearDown() override
    {
        // Menus and scripts are reached through free functions rather than through the fixture, so
        // they are emptied here to keep one test's menus from affecting the numbers in the next.
        campaign::clear_game_menus();
        script::clear_scripts();
        ExtensionTest::TearDown();
    }
};

TEST_F(DynamicMenuOperationsTest, AddedMenusGetConsecutiveNumbersAndCallTheirScript)
{
    // The operands are title register, mesh register, flags, script and argument. The result is
    // the new menu's number, 1 here because the module's menu holds 0.
    EXPECT_EQ(compute(script::kOpAddMenu, 0, {1, 2, 0x10, 2, 77}), 1);
    EXPECT_EQ(compute(script::kOpAddMenu, 0, {1, 2, 0, 0}), 2) << "script 0: no block";
    const campaign::GameMenu* first = campaign::find_game_menu(1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->id.c_str(), "auto_menu_1");
    EXPECT_STREQ(first->text.c_str(), "Added menu");
    EXPECT_STREQ(first->mesh_name.c_str(), "mesh_town");
    EXPECT_EQ(first->flags, 0x10u);
    EXPECT_STREQ(first->operations.name.c_str(), "Menu [1] auto_menu_1");
    ASSERT_EQ(first->operations.count(), 1);
    // The block is a single call with three operands: script 2, then menu 1, then the argument 77.
    const script::Statement& call = first->operations.statements[0];
    EXPECT_EQ(call.opcode(), static_cast<uint32_t>(script::kOpCallScript));
    EXPECT_EQ(call.operand_count, 3);
    EXPECT_EQ(call.operands[0], 2);
    EXPECT_EQ(call.operands[1], 1) << "the new menu's number";
    EXPECT_EQ(call.operands[2], 77);
    EXPECT_EQ(campaign::find_game_menu(2)->operations.count(), 0);
    // An unusable script number does not stop the menu from being added. It still takes the next
    // number, 3, with an empty block.
    EXPECT_EQ(compute(script::kOpAddMenu, 0, {1, 2, 0, 3}), 3) << "a script past the table: no block";
    EXPECT_EQ(campaign::find_game_menu(3)->operations.count(), 0);
    context().string_registers[1] = "";
    // Operand 200 is no usable string register, so the destination gets -1 instead of a menu
    // number.
    EXPECT_EQ(compute(script::kOpAddMenu, 0, {200, 2, 0}), -1) << "a bad string";
}

TEST_F(DynamicMenuOperationsTest, AddedOptionsAreNamedAfterTheirMenuAndCallTheirScripts)
{
    // The operands are menu, text register, condition script, consequence script and argument.
    ASSERT_TRUE(run(script::kOpAddMenuItem, {0, 3, 1, 2, 9}));
    const campaign::GameMenu& town = *campaign::find_game_menu(0);
    // The module's own option has index 0, so the added one has index 1, and that index is what
    // ends its id, mnu_town_item_1.
    ASSERT_EQ(town.items.size(), 2u);
    const campaign::GameMenuItem& added = town.items[1];
    EXPECT_STREQ(added.id.c_str(), "mnu_town_item_1");
    EXPECT_STREQ(added.text.c_str(), "An option");
    EXPECT_STREQ(added.conditions.name.c_str(), "Menu [0] mnu_town Menu Item [1] mnu_town_item_1 Conditions");
    EXPECT_STREQ(added.consequences.name.c_str(), "Menu [0] mnu_town Menu Item [1] mnu_town_item_1 Consequences");
    ASSERT_EQ(added.conditions.count(), 1);
    // The two blocks differ in the script they call, 1 for the conditions and 2 for the
    // consequences, while the menu number and the argument follow as further operands.
    EXPECT_EQ(added.conditions.statements[0].operands[0], 1);
    EXPECT_EQ(added.conditions.statements[0].operands[1], 0) << "the menu";
    EXPECT_EQ(added.conditions.statements[0].operands[2], 9);
    ASSERT_EQ(added.consequences.count(), 1);
    EXPECT_EQ(added.consequences.statements[0].operands[0], 2);
    // With no scripts given the option still exists but both blocks stay empty. The reference to
    // the earlier option is not used after this, since adding to the list may move its entries.
    ASSERT_TRUE(run(script::kOpAddMenuItem, {0, 3}));
    EXPECT_EQ(town.items[2].conditions.count(), 0);
    EXPECT_EQ(town.items[2].consequences.count(), 0);
    clear_log();
    // A bad menu number does not make run return false, so the log line is what shows the refusal.
    // The log is cleared first so that the line must come from this call.
    ASSERT_TRUE(run(script::kOpAddMenuItem, {5, 3}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Menu ID: 5"));
}

TEST_F(DynamicMenuOperationsTest, ClearingAndRemovingKeepTheModulesMenus)
{
    EXPECT_EQ(compute(script::kOpAddMenu, 0, {1, 2, 0}), 1);
    EXPECT_EQ(compute(script::kOpAddMenu, 0, {1, 2, 0}), 2);
    ASSERT_TRUE(run(script::kOpClearMenuItems, {0}));
    EXPECT_TRUE(campaign::find_game_menu(0)->items.empty()) << "a module menu's options go too";
    ASSERT_TRUE(run(script::kOpRemoveAddedMenus, {}));
    EXPECT_EQ(campaign::game_menu_count(), 1);
    // Numbers 1 and 2 were valid before the removal and must now be refused exactly like a number
    // that was not given out.
    for (const int64_t menu : {1, 2}) {
        clear_log();
        ASSERT_TRUE(run(script::kOpAddMenuItem, {menu, 3}));
        EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Menu ID: " + std::to_string(menu)));
    }
    EXPECT_EQ(compute(script::kOpAddMenu, 0, {1, 2, 0}), 1) << "numbers start again after the module's";
}

// An option's consequences that grow and then clear its own menu's options
// run on to their end: the block being run is kept until the menu window's
// next frame.
TEST_F(DynamicMenuOperationsTest, AnOptionThatChangesItsOwnMenuRunsToItsEnd)
{
    // Eight additions take the list from one option to nine while a block belonging to its first
    // option is running. The clear then empties it, one more addition leaves a single option, and
    // the assignment to register 5 proves that the last statement was reached.
    std::vector<test_support::TestStatement> statements(8, {script::kOpAddMenuItem, {0, 3}});
    statements.push_back({script::kOpClearMenuItems, {0}});
    statements.push_back({script::kOpAddMenuItem, {0, 3}});
    statements.push_back({script::kOpAssign, {reg(5), 1}});
    campaign::GameMenu& town = *campaign::find_game_menu(0);
    // This reference is good for filling the block but not after the run, when the option that
    // owned it has been cleared from the menu.
    script::StatementBlock& consequences = town.items[0].consequences;
    for (const test_support::TestStatement& statement : statements)
        consequences.statements.push_back(test_support::to_statement(statement));
    ASSERT_TRUE(
        script::run_statement_block(town.items[0].consequences, campaign::kMenuScriptContext, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[5], 1);
    // Called once the block has returned, in place of the menu window's next frame. Collecting
    // earlier would take away the statements still being run.
    campaign::collect_retired_game_menus();
    ASSERT_EQ(town.items.size(), 1u);
    // Ids count from the list's current length, so the first option added after the clear is item
    // 0. The module's mno_leave is gone.
    EXPECT_STREQ(town.items[0].id.c_str(), "mnu_town_item_0");

    EXPECT_EQ(compute(script::kOpAddMenu, 0, {1, 2, 0}), 1);
    campaign::GameMenu& added = *campaign::find_game_menu(1);
    // The block is replaced by hand so that a statement follows the removal. Register 6 becomes 1
    // if that statement still runs after the menu owning it has been removed.
    added.operations = test_support::make_block({{script::kOpRemoveAddedMenus}, {script::kOpAssign, {reg(6), 1}}});
    ASSERT_TRUE(script::run_statement_block(added.operations, campaign::kMenuScriptContext, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[6], 1) << "a menu's block that removes its menu runs to its end";
    EXPECT_EQ(campaign::game_menu_count(), 1);
    // The removed menu's block is given up here, after its run has ended. The reference to the
    // added menu must not be used once the removal has run.
    campaign::collect_retired_game_menus();
}

}  // namespace

}  // namespace zyn::extension

// Game menus as menus.txt gives them: the texts with blanks for
// underscores and the ids as written, the blocks named after their menu and
// option, the language's texts in place of the stored ones, the menu id
// check told the count, and a negative count refusing the file by name.

#include "campaign/menus/game_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/campaign_record_fixture.h"
#include "script/interpreter/script_host.h"

namespace zyn::campaign {
namespace {

// Two menus: a town with two options, a report without any.
std::string game_menus_text()
{
    // The empty and the one-statement block change places between the two options. The first has a
    // statement in its conditions, the second in its consequences, so a reader that confused them
    // would give wrong statement counts.
    const std::string none = script::block_text({});
    const std::string succeed = script::block_text({{script::kTestSucceed}});
    // After the version line comes the count of menus. A menu is its id, a number, its text and
    // its mesh, then its block and the count of its options. An option is its id, the conditions,
    // its text, the consequences and the door's text.
    return "menusfile version 1\n2\n"
           "mnu_town 71963036037939472 You_are_in_town. town_mesh\n" +
           succeed + "2\n" + "mno_walk_around\n" + succeed + "Walk_around.\n" + none + "To_the_streets\n" +
           "mno_trade\n" + none + "Trade.\n" + succeed + ".\n" + "mnu_reports 0 Reports. none\n" + none + "0\n";
}

class GameMenuTest : public CampaignRecordTest {
protected:
    void TearDown() override
    {
        // The menu table is not part of the fixture and would outlast the test, so it is emptied
        // before the base is taken down.
        clear_game_menus();
        CampaignRecordTest::TearDown();
    }
    // Returns what read_game_menus gives: the number of menus, or -1 for a refused file. Reading
    // again replaces the table of the earlier call, and the reader lives only as long as this
    // call.
    int32_t read_text(const std::string& text)
    {
        core::TextFileReader reader;
        open_record_file(reader, text);
        return read_game_menus(reader);
    }
};

TEST_F(GameMenuTest, TheTextFormGivesEveryFieldWithBlanksForUnderscoresAndIdsAsWritten)
{
    ASSERT_EQ(read_text(game_menus_text()), 2);
    EXPECT_EQ(game_menu_count(), 2);
    EXPECT_EQ(script::script_record_counts().menus, 2);
    const GameMenu* town = find_game_menu(0);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->id, "mnu_town");
    EXPECT_EQ(town->text, "You are in town.");
    EXPECT_EQ(town->mesh_name, "town_mesh");
    // The flags and the text colour share the one number in the menu's line. Its upper 32 bits are
    // 0xFFAA00, which the check below expects with full alpha in front.
    EXPECT_EQ(town->menu_flags(), kMenuAutoSelect | kMenuWindowKeys);
    EXPECT_EQ(town->text_color(), 0xFFFFAA00u);
    EXPECT_EQ(town->operations.statements.size(), 1u);
    ASSERT_EQ(town->items.size(), 2u);
    // Ids keep their underscores, while the option's text and door name have blanks in their
    // place.
    EXPECT_EQ(town->items[0].id, "mno_walk_around");
    EXPECT_EQ(town->items[0].text, "Walk around.");
    EXPECT_EQ(town->items[0].door_name, "To the streets");
    EXPECT_EQ(town->items[0].conditions.statements.size(), 1u);
    EXPECT_EQ(town->items[0].consequences.statements.size(), 0u);
    EXPECT_EQ(town->items[1].consequences.statements.size(), 1u);
    // The lookup by id gives the menu's number, here 1 for the second menu.
    EXPECT_EQ(find_game_menu_id(core::EngineString("mnu_reports")), 1);
    EXPECT_EQ(find_game_menu(1)->items.size(), 0u);
    // With two menus only 0 and 1 are valid; the numbers just outside on either side give null.
    EXPECT_EQ(find_game_menu(2), nullptr);
    EXPECT_EQ(find_game_menu(-1), nullptr);
}

TEST_F(GameMenuTest, EveryBlockIsNamedAfterItsMenuAndOption)
{
    ASSERT_EQ(read_text(game_menus_text()), 2);
    const GameMenu& town = *find_game_menu(0);
    EXPECT_EQ(town.operations.name, "Menu [0] mnu_town");
    // An option's blocks carry the menu's name first, then the option's own index and id, both
    // counted from 0. mno_trade is the second option and so has index 1.
    EXPECT_EQ(town.items[1].conditions.name, "Menu [0] mnu_town Menu Item [1] mno_trade Conditions");
    EXPECT_EQ(town.items[1].consequences.name, "Menu [0] mnu_town Menu Item [1] mno_trade Consequences");
    EXPECT_EQ(find_game_menu(1)->operations.name, "Menu [1] mnu_reports");
}

TEST_F(GameMenuTest, TheLanguagesTextsReplaceTheStoredOnesWhereItHasThem)
{
    // Menus and options are looked up by their id, and a door by its option's id with _door added.
    // The second menu, the first option's text and the second option's door are left out on
    // purpose, to show the stored texts.
    use_language("mnu_town|The town gates stand open.\n"
                 "mno_trade|Visit the market.\n"
                 "mno_walk_around_door|Into the alleys\n");
    ASSERT_EQ(read_text(game_menus_text()), 2);
    const GameMenu& town = *find_game_menu(0);
    struct Case {
        const char* what;
        core::EngineString shown;
        const char* expected;
    };
    // Each kind of text appears once with a translation and once without, so a fallback that
    // failed for one kind alone is seen.
    const Case cases[] = {
        {"menu with a translation", town.shown_text(), "The town gates stand open."},
        {"menu without one", find_game_menu(1)->shown_text(), "Reports."},
        {"option with a translation", town.items[1].shown_text(), "Visit the market."},
        {"option without one", town.items[0].shown_text(), "Walk around."},
        {"door with a translation", town.items[0].get_door_text(), "Into the alleys"},
        {"door without one", town.items[1].get_door_text(), "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.shown.c_str()), c.expected) << c.what;
}

TEST_F(GameMenuTest, ANegativeCountRefusesTheFileByNameAndLeavesNoMenus)
{
    // The table is filled first, so that the zero counts below show the refused file emptied it
    // and not that it was empty all along.
    ASSERT_EQ(read_text(game_menus_text()), 2);
    // Drops anything logged by the good read, since exactly one line is expected from the refused
    // one.
    clear_log();
    EXPECT_EQ(read_text("menusfile version 1\n-3\n"), -1);
    EXPECT_EQ(game_menu_count(), 0);
    // The count that menu ids are checked against must drop together with the table, or ids of
    // menus no longer there would still pass.
    EXPECT_EQ(script::script_record_counts().menus, 0);
    ASSERT_EQ(log_lines().size(), 1u);
    // The message is searched for within the line, so it need not stand at the very start.
    EXPECT_NE(log_lines()[0].find("WARNING: module_2.txt: menu count -3 is negative; the file is refused"),
              std::string::npos)
        << log_lines()[0];
}

}  // namespace
}  // namespace zyn::campaign

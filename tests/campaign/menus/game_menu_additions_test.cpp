// Menus and options added while the game runs: numbers follow the table,
// removing the added menus keeps the module's own, and threads adding at
// once each get a number of their own with nothing lost.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "campaign/campaign_record_fixture.h"
#include "campaign/menus/game_menu.h"
#include "script/interpreter/script_host.h"

namespace zyn::campaign {
namespace {

// Grows the menu table while it is in use, through append calls that pass each new record and its
// number to a callback that names it. The callbacks build the id from that number, so the id alone
// later shows whether a record stands where its number says. Every test starts from a table with
// one menu read from text, which is number 0, and clears the table afterwards.
void name_menu_by_number(GameMenu& menu, int32_t number, const void*)
{
    menu.id = core::EngineString::format("added_%d", number);
}

// Joins the menu's id and the option's index, so the first option added to menu 0 becomes
// mnu_town_0.
void name_item_by_index(const GameMenu& menu, int32_t, GameMenuItem& item, int32_t index, const void*)
{
    item.id = core::EngineString::format("%s_%d", menu.id.c_str(), index);
}

class GameMenuAdditionsTest : public CampaignRecordTest {
protected:
    void SetUp() override
    {
        CampaignRecordTest::SetUp();
        core::TextFileReader reader;
        // One menu with an empty block and no options, so the first menu added gets number 1 and
        // the first option index 0.
        open_record_file(reader, "menusfile version 1\n1\nmnu_town 0 Town. none\n" + script::block_text({}) + "0\n");
        ASSERT_EQ(read_game_menus(reader), 1);
    }
    void TearDown() override
    {
        clear_game_menus();
        CampaignRecordTest::TearDown();
    }
};

TEST_F(GameMenuAdditionsTest, AddedMenusFollowTheModulesAndGoWithoutThem)
{
    EXPECT_EQ(append_game_menu(name_menu_by_number, nullptr), 1);
    EXPECT_EQ(append_game_menu(name_menu_by_number, nullptr), 2);
    EXPECT_EQ(script::script_record_counts().menus, 3) << "the menu check follows the table";
    EXPECT_EQ(append_game_menu_item(0, name_item_by_index, nullptr), 0);
    // Three menus make 2 the highest number, so menu 3 is refused with -1.
    EXPECT_EQ(append_game_menu_item(3, name_item_by_index, nullptr), -1);
    // Cuts the table back to the single menu that was read. The option added to that menu is not a
    // menu of its own and stays.
    truncate_game_menus(module_game_menu_count());
    EXPECT_EQ(game_menu_count(), 1);
    EXPECT_EQ(script::script_record_counts().menus, 1);
    EXPECT_STREQ(find_game_menu(0)->items.at(0).id.c_str(), "mnu_town_0") << "the module's menu keeps its options";
    EXPECT_TRUE(clear_game_menu_items(0));
    EXPECT_TRUE(find_game_menu(0)->items.empty());
    // Number 1 belonged to an added menu that is now gone, so there is nothing to clear.
    EXPECT_FALSE(clear_game_menu_items(1));
}

TEST_F(GameMenuAdditionsTest, ThreadsAddingAtOnceLoseNothingAndShareNoNumber)
{
    constexpr int32_t kThreads = 8;
    constexpr int32_t kEach = 200;
    // Sized before the threads start and never resized, so each thread can fill its own list
    // without a lock.
    std::vector<std::vector<int32_t>> numbers(kThreads);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &numbers] {
            for (int32_t i = 0; i < kEach; ++i) {
                // Every thread adds to the same menu table, and next to the options of the same
                // menu 0, so both kinds of addition compete.
                numbers[static_cast<size_t>(t)].push_back(append_game_menu(name_menu_by_number, nullptr));
                (void)append_game_menu_item(0, name_item_by_index, nullptr);
            }
        });
    }
    // All threads must be done before the lists and the table are read.
    for (std::thread& thread : threads)
        thread.join();
    // One menu read plus 8 times 200 added makes 1601.
    ASSERT_EQ(game_menu_count(), 1 + kThreads * kEach);
    std::set<int32_t> distinct;
    for (const std::vector<int32_t>& list : numbers)
        distinct.insert(list.begin(), list.end());
    // A number given out twice would fall together in the set and leave fewer than 1600.
    EXPECT_EQ(static_cast<int32_t>(distinct.size()), kThreads * kEach);
    EXPECT_EQ(*distinct.begin(), 1);
    // The id holds the number the callback was given, so this shows that each menu ended up at
    // that very place.
    for (int32_t number = 1; number < game_menu_count(); ++number)
        ASSERT_STREQ(find_game_menu(number)->id.c_str(), ("added_" + std::to_string(number)).c_str());
    const std::vector<GameMenuItem>& items = find_game_menu(0)->items;
    ASSERT_EQ(static_cast<int32_t>(items.size()), kThreads * kEach);
    for (int32_t index = 0; index < static_cast<int32_t>(items.size()); ++index)
        ASSERT_STREQ(items[static_cast<size_t>(index)].id.c_str(), ("mnu_town_" + std::to_string(index)).c_str());
    EXPECT_EQ(script::script_record_counts().menus, 1 + kThreads * kEach);
}

}  // namespace
}  // namespace zyn::campaign

// Items of a troop's inventory: the player's new item, items added to and
// taken from a troop, and the item kinds' abundance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/campaign_loading.h"
#include "campaign/game_party_services_fixture.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {
namespace {

// Items are given to, added to and taken from troops over a table of three item kinds, whose ids
// are their positions in the list that SetUp loads. The tests write inventory and equipment slots
// directly, make one call on the Game and compare the slots, the returned count and, for the
// player, the message lines. Those lines pass through the global UI manager, so its queue is
// switched on and its log emptied before each test, then drained and put back afterwards. A slot
// whose kind is -1 is empty.
constexpr int32_t kPlainItem = 0;
constexpr int32_t kUniqueItem = 1;
constexpr int32_t kHelmet = 2;
constexpr int32_t kHeroCapacity = 30;  // a hero without inventory management
// Has to lie below kItemModifierCount and differ from 0, the value that a modifier outside the
// table turns into.
constexpr int32_t kModifier = 7;
constexpr uint64_t kTroopGuaranteesHeadArmour = 0x400000;

class GameInventoryTest : public GamePartyServicesTest {
protected:
    void SetUp() override
    {
        GamePartyServicesTest::SetUp();
        script::ItemText plain;
        plain.id = "itm_plain";
        // The underscore is shown as a space, so the messages read "Plain Sword".
        plain.name = "Plain_Sword";
        plain.price = 100;
        script::ItemText unique;
        unique.id = "itm_unique";
        unique.name = "Unique_Crown";
        // Sets this kind apart from the plain one, so tests that run over both show that the flag
        // makes no difference there.
        unique.flags = script::kItemFlagNoMerchants;
        unique.price = 50;
        script::ItemText helmet;
        helmet.id = "itm_helmet";
        helmet.flags = script::kItemTypeHeadArmor;
        helmet.head_armor = 10;
        load_item_kinds({plain, unique, helmet});
        campaign.player_troop = kPlayerHero;
        ui::UiManager& ui = ui::ui_manager();
        // Read before the queue is switched on, so that TearDown can restore the earlier setting.
        m_queue_was_enabled = ui.message_queue_enabled();
        ui.set_message_queue_enabled(true);
        // Flushing moves waiting messages into the log, so it must come before the clear, or
        // leftovers would show up in the first test that reads the log.
        ui.flush_queued_messages();
        ui.message_log.clear();
    }
    void TearDown() override
    {
        ui::UiManager& ui = ui::ui_manager();
        ui.flush_queued_messages();
        ui.message_log.clear();
        ui.set_message_queue_enabled(m_queue_was_enabled);
        GamePartyServicesTest::TearDown();
    }

    static script::Troop& player() { return script::get_troop(kPlayerHero); }
    // The lines the queued messages showed.
    static std::vector<std::string> shown_messages()
    {
        ui::UiManager& ui = ui::ui_manager();
        // The log is read but not cleared, so a later call returns the earlier lines too.
        ui.flush_queued_messages();
        std::vector<std::string> lines;
        for (const core::EngineString& line : ui.message_log)
            lines.emplace_back(line.c_str());
        return lines;
    }

private:
    bool m_queue_was_enabled = false;
};

TEST_F(GameInventoryTest, TheItemGoesIntoThePlayersFirstEmptySlotWithItsModifier)
{
    ASSERT_EQ(player().get_inventory_capacity(), kHeroCapacity);
    // With slot 0 taken, the first empty slot is 1.
    player().inventory[0] = script::ItemSlot(kUniqueItem);
    EXPECT_TRUE(campaign.give_item_to_player(kPlainItem, kModifier));
    EXPECT_EQ(player().inventory[1].kind, kPlainItem);
    EXPECT_EQ(player().inventory[1].get_modifier(), kModifier);
    EXPECT_EQ(player().inventory[0].kind, kUniqueItem);
    EXPECT_EQ(shown_messages(), (std::vector<std::string>{"<c=-8323200>Got Plain Sword."}));

    campaign.show_gold_changes = 0;
    // The count is one past the last valid modifier. The item is still given, only without the
    // modifier.
    EXPECT_TRUE(campaign.give_item_to_player(kPlainItem, script::kItemModifierCount));
    EXPECT_EQ(player().inventory[2].kind, kPlainItem);
    EXPECT_EQ(player().inventory[2].get_modifier(), 0) << "no modifier beyond the table";
    // The one line is the message of the first gift, still in the log; a second line would mean
    // this gift was announced.
    EXPECT_TRUE(shown_messages().size() == 1) << "no message while gold changes are hidden";
    EXPECT_FALSE(campaign.give_item_to_player(99, 0)) << "no such item";
}

// A full inventory keeps every item, unique or not, and tells the player
// the new one was not taken.
TEST_F(GameInventoryTest, AFullInventoryRefusesTheItemAndKeepsEveryItem)
{
    struct Case {
        const char* what;
        int32_t held;
    };
    const Case cases[] = {{"every item unique", kUniqueItem}, {"every item plain", kPlainItem}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < kHeroCapacity; ++i)
            player().inventory[static_cast<size_t>(i)] = script::ItemSlot(c.held);
        const auto before = player().inventory;
        // Without this clear the second case would also count the line of the first.
        ui::ui_manager().message_log.clear();
        EXPECT_FALSE(campaign.give_item_to_player(kPlainItem, kModifier)) << c.what;
        EXPECT_EQ(player().inventory, before) << c.what;
        const std::vector<std::string> lines = shown_messages();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find("Plain Sword was not taken"), std::string::npos) << lines[0];
    }
}

TEST_F(GameInventoryTest, AddedItemsFillOnlyEmptySlotsWithinTheCapacity)
{
    // Fills the even slots, leaving the 15 odd ones from 1 to 29 free.
    for (int32_t i = 0; i < kHeroCapacity; i += 2)
        player().inventory[static_cast<size_t>(i)] = script::ItemSlot(kUniqueItem);
    // The three items go into slots 1, 3 and 5, so slot 7 is the next one free.
    EXPECT_EQ(campaign.add_items_to_troop(kPlayerHero, kPlainItem, 3), 3);
    EXPECT_EQ(player().inventory[1].kind, kPlainItem);
    EXPECT_EQ(player().inventory[5].kind, kPlainItem);
    EXPECT_EQ(player().inventory[7].kind, -1);
    // The result is the number placed, not the number asked for: of 100 items only 15 - 3 = 12
    // find a slot.
    EXPECT_EQ(campaign.add_items_to_troop(kPlayerHero, kPlainItem, 100), kHeroCapacity / 2 - 3);
    EXPECT_EQ(player().inventory[kHeroCapacity].kind, -1) << "nothing beyond the capacity";
    EXPECT_EQ(campaign.add_items_to_troop(kTroopCount, kPlainItem, 1), 0) << "no such troop";
}

TEST_F(GameInventoryTest, RemovedItemsComeFromTheInventoryThenTheEquipmentWithTheirPrice)
{
    player().inventory[3] = script::ItemSlot(kPlainItem);
    player().inventory[4] = script::ItemSlot(kUniqueItem);
    player().inventory[kHeroCapacity] = script::ItemSlot(kPlainItem);  // beyond the capacity: not reached
    player().equipment[0] = script::ItemSlot(kPlainItem);
    player().equipment[1] = script::ItemSlot(kPlainItem);
    int32_t value = -1;
    // One item comes from inventory slot 3 and one from equipment slot 0, at 100 each. Equipment
    // is searched in slot order, so slot 1 keeps its item.
    EXPECT_EQ(campaign.remove_items_from_troop(kPlayerHero, kPlainItem, 2, value), 2);
    EXPECT_EQ(value, 200);
    EXPECT_EQ(player().inventory[3].kind, -1);
    EXPECT_EQ(player().inventory[4].kind, kUniqueItem);
    EXPECT_EQ(player().inventory[kHeroCapacity].kind, kPlainItem);
    EXPECT_EQ(player().equipment[0].kind, -1);
    EXPECT_EQ(player().equipment[1].kind, kPlainItem);
    // Five are asked for, but only the one in equipment slot 1 can be reached.
    EXPECT_EQ(campaign.remove_items_from_troop(kPlayerHero, kPlainItem, 5, value), 1);
    EXPECT_EQ(value, 100) << "the value starts again at every call";
    EXPECT_EQ(campaign.remove_items_from_troop(kTroopCount, kPlainItem, 1, value), 0);
    // The value held 100 before this call, so 0 shows that it is reset even when the troop does
    // not exist.
    EXPECT_EQ(value, 0);
}

TEST_F(GameInventoryTest, TheAbundanceFactorReachesEveryItemKind)
{
    campaign.set_abundance_factors(0.25f);
    for (const int32_t kind : {kPlainItem, kUniqueItem})
        EXPECT_FLOAT_EQ(script::find_item_kind(kind)->abundance_multiplier, 0.25f) << kind;
}

// After a load every regular troop dresses again from its inventory; a
// hero keeps what it wears.
TEST_F(GameInventoryTest, ALoadReequipsTheRegularTroopsButNotTheHeroes)
{
    // Both troops get the same flag, helmet and empty head slot, so being a hero is the only thing
    // that can explain a different result.
    for (const int32_t troop : {kHero, kVeteran}) {
        script::get_troop(troop).flags |= kTroopGuaranteesHeadArmour;
        script::get_troop(troop).inventory[0] = script::ItemSlot(kHelmet);
        script::get_troop(troop).equipment[script::kEquipmentHead] = script::ItemSlot();
    }
    campaign_loading().reequip_regular_troops();
    EXPECT_EQ(script::get_troop(kVeteran).equipment[script::kEquipmentHead].kind, kHelmet);
    EXPECT_EQ(script::get_troop(kHero).equipment[script::kEquipmentHead].kind, -1);
    // The helmet must also stay where it was, not leave the inventory without being worn.
    EXPECT_EQ(script::get_troop(kHero).inventory[0].kind, kHelmet);
}

}  // namespace
}  // namespace zyn::campaign

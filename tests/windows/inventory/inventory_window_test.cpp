// The inventory window through the real window stack and UI manager, on
// the Sample's layout: the panes and equipment panels of each mode, the
// discard pile, a large inventory's scroll panel, items carried from slot
// to slot with synthetic clicks (swaps, merges, the quick transfer), the
// refusals and their messages, the item description on hover and the
// companion's equipment when the window is left.

#include "windows/inventory/inventory_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/game.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/scroll_panel.h"
#include "windows/battle/tactical_values.h"
#include "windows/inventory/inventory_window_fixture.h"

namespace zyn::windows {

namespace {

// The Ctrl-click test pushes this key code, first as pressed and then as released, into the main
// window's input queue.
constexpr int32_t kInvTestLeftCtrl = 0x1D;
// Index of the skill that the scrolling test raises to level 10, which gives the player an
// inventory of 96 slots.
constexpr int32_t kInvTestInventoryManagement = 12;

// Every case passes the merchant as subject, so the subject column shows what the mode itself does
// with it: the dump puts the discard pile in its place, the others keep it. Mode 7 stands for a
// number the table has no constant for and ends with one pane and one panel.
TEST_F(InventoryWindowTest, EachModeShowsItsPanesPanelsAndSecondName)
{
    struct Case {
        int32_t mode;
        int32_t panes;
        int32_t panels;
        int32_t subject;  // as the window ends up with it
        // Compared in the two-pane modes alone; for the one-pane cases the value has no effect.
        std::string second_name;
    };
    const Case cases[] = {
        {InventoryWindow::kModeDump, 2, 1, kTroopDiscard, text_of("ui_dump")},
        {InventoryWindow::kModeExchange, 2, 1, kTroopMerchant, ""},
        {InventoryWindow::kModeTrade, 2, 1, kTroopMerchant, "merchant"},
        {InventoryWindow::kModeChest, 2, 1, kTroopMerchant, ""},
        {InventoryWindow::kModeEquipOther, 1, 2, kTroopMerchant, ""},
        {7, 1, 1, kTroopMerchant, ""},
    };
    // The cases run back to back in one test, so the order counts: the equip-other mode follows a
    // two-pane mode and must have no second grid, and mode 7 follows a two-panel mode and must
    // have no second panel.
    for (const Case& c : cases) {
        InventoryWindow& inventory = open(c.mode, kTroopMerchant);
        EXPECT_EQ(inventory.pane_count, c.panes) << "mode " << c.mode;
        EXPECT_EQ(inventory.panel_count, c.panels) << "mode " << c.mode;
        EXPECT_EQ(inventory.subject, c.subject) << "mode " << c.mode;
        EXPECT_NE(inventory.grid[0], nullptr);
        // Comparing two booleans checks both directions at once: the second grid exists with two
        // panes and is null with one.
        EXPECT_EQ(inventory.grid[1] != nullptr, c.panes == 2) << "mode " << c.mode;
        EXPECT_EQ(inventory.equipment_panel[1] != nullptr, c.panels == 2) << "mode " << c.mode;
        EXPECT_EQ(inventory.armour_text[1][0] != nullptr, c.panels == 2) << "mode " << c.mode;
        EXPECT_EQ(inventory.equipment_background != nullptr, c.mode == InventoryWindow::kModeEquipOther);
        EXPECT_EQ(std::string(inventory.name_text[0]->text.c_str()), "player");
        // The second name text is dereferenced here, so this stays behind the check for a second
        // pane.
        if (c.panes == 2) {
            EXPECT_EQ(std::string(inventory.name_text[1]->text.c_str()), c.second_name) << "mode " << c.mode;
        }
        if (c.panels == 2) {
            // The companion's panel lies to the left of the player's by the layout's step.
            EXPECT_NEAR(inventory.equipment_panel[0]->position.x - inventory.equipment_panel[1]->position.x, 0.36f,
                        1e-4f);
        }
    }
}

TEST_F(InventoryWindowTest, TheDumpStartsWithAnEmptyNineSlotPileAndNoGoldText)
{
    // Both leftovers are placed before the window opens, because opening it is what empties the
    // pile. Slot 40 lies far beyond the nine slots shown, so clearing just the visible ones would
    // leave the book behind.
    give(kTroopDiscard, 0, kItemSword);
    give(kTroopDiscard, 40, kItemBook);
    InventoryWindow& inventory = open(InventoryWindow::kModeDump);
    // A kind of -1 marks an empty slot; kind 0 is an entry of the item table.
    for (const script::ItemSlot& slot : troop(kTroopDiscard).inventory)
        EXPECT_EQ(slot.kind, -1);
    EXPECT_EQ(inventory.pane_capacity(InventoryWindow::kOtherInventory), InventoryWindow::kDiscardPileSlots);
    // Nine slots have the widget indices 0 to 8, so index 9 is the first that must be null.
    EXPECT_NE(inventory.slot_widget[1][8], nullptr);
    EXPECT_EQ(inventory.slot_widget[1][9], nullptr);
    // The text widget exists for the pile as well; it is merely left blank, while the player's
    // shows his gold.
    EXPECT_TRUE(inventory.gold_text[1]->text.empty());
    EXPECT_FALSE(inventory.gold_text[0]->text.empty());
}

TEST_F(InventoryWindowTest, AFullHeroInventoryScrollsInAPanelCappedAtTheVisibleArea)
{
    set_all_skill_max_levels(10);
    troop(kTroopPlayer).set_skill_level(kInvTestInventoryManagement, 10);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    // The heights below follow from this capacity: 96 slots at 3 to a row make 32 rows, and the
    // pile's 9 slots make 3.
    ASSERT_EQ(inventory.pane_capacity(InventoryWindow::kPlayerInventory), 96);
    EXPECT_NEAR(inventory.grid[0]->extent_max.y, 32 * InventoryWindow::kSlotSize, 1e-4f);
    const ui::ScrollPanel& panel = *inventory.scroll_panel[0];
    // The panel stays at the height of the visible area while the grid inside it keeps its full 32
    // rows; that difference is what there is to scroll.
    EXPECT_NEAR(panel.extent_max.y, 0.528f, 1e-4f);
    // It hangs down from its laid-out top at 0.64.
    EXPECT_NEAR(panel.position.y, 0.64f - 0.528f, 1e-4f);
    // The discard pile's 3 rows are shorter than the area.
    InventoryWindow& dump = open(InventoryWindow::kModeDump);
    // A grid shorter than the area gets a panel of its own height. The top edge stays at 0.64, so
    // the position moves up as the panel shrinks.
    EXPECT_NEAR(dump.scroll_panel[1]->extent_max.y, 3 * InventoryWindow::kSlotSize, 1e-4f);
    EXPECT_NEAR(dump.scroll_panel[1]->position.y, 0.64f - 3 * InventoryWindow::kSlotSize, 1e-4f);
}

// Three clicks make the sword and the book change places: the first takes the sword from slot 0,
// the second lays it in slot 1 and picks up the book, the third lays the book in the empty slot 0.
// The cursor item of the UI manager has to follow the held item at both ends.
TEST_F(InventoryWindowTest, AClickedItemIsCarriedAndASecondClickSwapsIt)
{
    give(kTroopPlayer, 0, kItemSword);
    give(kTroopPlayer, 1, kItemBook);
    InventoryWindow& inventory = open(InventoryWindow::kModeExchange, kTroopCompanion);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    EXPECT_TRUE(inventory.is_carrying());
    EXPECT_EQ(inventory.held_item.kind, kItemSword);
    // The item leaves its slot as soon as it is picked up, so it exists in the hand alone while it
    // is carried.
    EXPECT_EQ(troop(kTroopPlayer).inventory[0].kind, -1);
    EXPECT_NE(ui::ui_manager().cursor_item, nullptr) << "the carried item shows at the cursor";
    click_slot(InventoryWindow::kPlayerInventory, 1);
    EXPECT_EQ(troop(kTroopPlayer).inventory[1].kind, kItemSword);
    EXPECT_EQ(inventory.held_item.kind, kItemBook) << "the item that lay there is carried now";
    click_slot(InventoryWindow::kPlayerInventory, 0);
    EXPECT_FALSE(inventory.is_carrying());
    // Laying the item into an empty slot returns nothing to the hand, so the cursor must be
    // cleared too.
    EXPECT_EQ(ui::ui_manager().cursor_item, nullptr);
    EXPECT_EQ(troop(kTroopPlayer).inventory[0].kind, kItemBook);
}

TEST_F(InventoryWindowTest, AnItemDroppedOnTheOtherPaneGoesIntoItsFirstEmptySlot)
{
    // The companion's slots 0 and 2 are taken and slot 1 is free, so the slot clicked and the slot
    // filled are different ones.
    give(kTroopPlayer, 0, kItemSword);
    give(kTroopCompanion, 0, kItemBook);
    give(kTroopCompanion, 2, kItemHelmet);
    open(InventoryWindow::kModeExchange, kTroopCompanion);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kOtherInventory, 2);  // occupied; slot 1 is the first empty one
    EXPECT_EQ(troop(kTroopCompanion).inventory[1].kind, kItemSword);
    // The helmet stays where it is: a drop on an occupied slot of the other pane does not swap,
    // unlike one inside the player's own pane.
    EXPECT_EQ(troop(kTroopCompanion).inventory[2].kind, kItemHelmet);
    EXPECT_FALSE(window().is_carrying());
}

TEST_F(InventoryWindowTest, ACtrlClickMovesAnItemStraightToTheOtherSide)
{
    give(kTroopPlayer, 0, kItemSword);
    give(kTroopCompanion, 0, kItemBook);
    open(InventoryWindow::kModeExchange, kTroopCompanion);
    platform::main_window_input().push_key(kInvTestLeftCtrl, true);
    // The queued key takes effect with a frame, so it has to be down before the click is made.
    harness.frame();
    click_slot(InventoryWindow::kPlayerInventory, 0);
    // The release needs its own frame as well, otherwise the key would still count as held for
    // whatever comes next.
    platform::main_window_input().push_key(kInvTestLeftCtrl, false);
    harness.frame();
    // The quick transfer follows the first-empty-slot rule too: the book fills slot 0, so the
    // sword lands in slot 1.
    EXPECT_EQ(troop(kTroopCompanion).inventory[1].kind, kItemSword);
    EXPECT_EQ(troop(kTroopPlayer).inventory[0].kind, -1);
    EXPECT_FALSE(window().is_carrying());
}

TEST_F(InventoryWindowTest, PartialStacksOfTypeEighteenMergeAndOtherAmmunitionSwaps)
{
    struct Case {
        int32_t kind;
        bool merges;
    };
    for (const Case c : {Case{kItemBullets, true}, Case{kItemArrows, false}, Case{kItemBolts, false}}) {
        // For ammunition the slot's word counts the rounds used, so what is left is this maximum
        // less the word. Bullets hold 10: the stacks below have 4 and 7 rounds left.
        const int32_t max = script::ItemSlot(c.kind).get_max_ammo();
        give(kTroopPlayer, 0, c.kind, 6);  // 6 used
        give(kTroopPlayer, 1, c.kind, 3);  // 3 used
        InventoryWindow& inventory = open(InventoryWindow::kModeExchange, kTroopCompanion);
        click_slot(InventoryWindow::kPlayerInventory, 0);
        click_slot(InventoryWindow::kPlayerInventory, 1);
        // Merging moves rounds until the target is full: slot 1 lacks 3, the hand gives 3 of its 4
        // and keeps 10 - 6 - 3 = 1.
        if (c.merges) {
            // Slot 1 fills up with 3 of the carried 4 rounds; one stays in the hand.
            EXPECT_EQ(troop(kTroopPlayer).inventory[1].get_used_amount(), 0);
            ASSERT_TRUE(inventory.is_carrying());
            EXPECT_EQ(inventory.held_item.get_ammo_left(), max - 6 - 3);
        } else {
            // In a swap the two words just trade places: the 6 used rounds lie in slot 1 and the 3
            // used ones are in the hand.
            EXPECT_EQ(troop(kTroopPlayer).inventory[1].get_used_amount(), 6) << "kind " << c.kind;
            EXPECT_EQ(inventory.held_item.get_used_amount(), 3) << "kind " << c.kind;
        }
        // Slot 0 has been empty since the first click, so this lays down whatever is still held
        // and the next kind starts with a free hand.
        click_slot(InventoryWindow::kPlayerInventory, 0);
    }
}

TEST_F(InventoryWindowTest, AnEmptiedCarriedStackIsUsedUpByTheMerge)
{
    give(kTroopPlayer, 0, kItemBullets, 8);  // 2 rounds left
    give(kTroopPlayer, 1, kItemBullets, 5);  // room for 5
    InventoryWindow& inventory = open(InventoryWindow::kModeExchange, kTroopCompanion);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kPlayerInventory, 1);
    EXPECT_FALSE(inventory.is_carrying());
    EXPECT_EQ(ui::ui_manager().cursor_item, nullptr);
    // The 2 carried rounds fill 2 of the 5 missing ones, which leaves 3 used. The carried stack is
    // then gone altogether; no stack of zero rounds stays in the hand or returns to slot 0.
    EXPECT_EQ(troop(kTroopPlayer).inventory[1].get_used_amount(), 3);
    EXPECT_EQ(troop(kTroopPlayer).inventory[0].kind, -1);
}

// Two kinds of refusal are told apart. An item of the wrong type for the slot is turned down
// without a word, while one that is too difficult brings a message, worded differently for the
// player and for a companion. In both cases the item stays in the hand.
TEST_F(InventoryWindowTest, EquipmentSlotsTakeOnlyTheirTypesAndExplainADifficulty)
{
    struct Case {
        int32_t pane;
        int32_t kind;
        int32_t slot;
        // Checked twice: the slot holds the item when this is true, and the hand still holds it
        // when it is false.
        bool taken;
        std::string message;  // the end of the last message, empty when none is expected
    };
    const std::string companion = "companion can't use that item.";
    const Case cases[] = {
        {InventoryWindow::kPlayerEquipment, kItemSword, 0, true, ""},
        {InventoryWindow::kPlayerEquipment, kItemHelmet, 4, true, ""},
        {InventoryWindow::kPlayerEquipment, kItemHelmet, 5, false, ""},
        {InventoryWindow::kPlayerEquipment, kItemTallShield, 8, false, ""},
        {InventoryWindow::kPlayerEquipment, kItemHeavyMace, 0, false, text_of("ui_notification_requirements_not_met")},
        {InventoryWindow::kOtherEquipment, kItemHeavyMace, 0, false, companion},
        {InventoryWindow::kOtherEquipment, kItemMail, 5, true, ""},
    };
    for (const Case& c : cases) {
        // The player's pane and both outfits are emptied for each case, so that an item taken in
        // an earlier case cannot fill the slot being tested.
        script::clear_inventory(troop(kTroopPlayer).inventory.data());
        for (int32_t id : {kTroopPlayer, kTroopCompanion}) {
            for (script::ItemSlot& slot : troop(id).equipment)
                slot = script::ItemSlot();
        }
        give(kTroopPlayer, 0, c.kind);
        ui::ui_manager().reset_messages();
        open(InventoryWindow::kModeEquipOther, kTroopCompanion);
        // Counted after the window has opened, so a message logged by the opening itself would not
        // be taken for a refusal.
        const size_t messages = ui::ui_manager().get_message_log().size();
        click_slot(InventoryWindow::kPlayerInventory, 0);
        click_slot(c.pane, c.slot);
        const int32_t owner = c.pane == InventoryWindow::kPlayerEquipment ? kTroopPlayer : kTroopCompanion;
        EXPECT_EQ(troop(owner).equipment[c.slot].kind == c.kind, c.taken) << "kind " << c.kind << " slot " << c.slot;
        EXPECT_EQ(window().is_carrying(), !c.taken);
        if (c.message.empty()) {
            EXPECT_EQ(ui::ui_manager().get_message_log().size(), messages) << "kind " << c.kind;
        } else {
            // Just the end of the message is compared. The minimum keeps the unsigned subtraction
            // from wrapping when the message is shorter than the expected text; the whole message
            // is then compared and fails normally. With 40 characters logged and 30 expected, the
            // comparison starts at character 10.
            const std::string last = last_message();
            EXPECT_EQ(last.substr(last.size() - std::min(last.size(), c.message.size())), c.message);
        }
        // A refused item goes back to slot 0, so the hand is free before the next case opens the
        // window again.
        if (window().is_carrying())
            click_slot(InventoryWindow::kPlayerInventory, 0);
    }
}

TEST_F(InventoryWindowTest, AChestRefusesHorsesButTakesOtherItems)
{
    give(kTroopPlayer, 0, kItemHorse);
    give(kTroopPlayer, 1, kItemBook);
    open(InventoryWindow::kModeChest, kTroopCompanion);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kOtherInventory, 0);
    EXPECT_EQ(troop(kTroopCompanion).inventory[0].kind, -1);
    EXPECT_EQ(window().held_item.kind, kItemHorse);
    // The refused horse is still in the hand and has to be laid back first; a click on the book
    // would otherwise swap the two.
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kPlayerInventory, 1);
    click_slot(InventoryWindow::kOtherInventory, 0);
    EXPECT_EQ(troop(kTroopCompanion).inventory[0].kind, kItemBook);
}

TEST_F(InventoryWindowTest, HoveringASlotDescribesItsItemAndLeavingItHidesTheDescription)
{
    give(kTroopPlayer, 3, kItemHelmet);
    open(InventoryWindow::kModeExchange, kTroopCompanion);
    hover_slot(InventoryWindow::kPlayerInventory, 3);
    const std::vector<std::string> lines = tooltip_lines();
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "helmet");
    EXPECT_NE(ui::ui_manager().get_tooltip_mesh(), nullptr);
    hover_slot(InventoryWindow::kPlayerInventory, 4);  // an empty slot: nothing described
    EXPECT_EQ(ui::ui_manager().get_tooltip_line_count(), 0);
}

// The weights add up as 1.5 for half of the arrows' 3.0, 0 for the broken shield, 1.0 for the
// helmet, 12.0 for the mail and 1.5 for the boots: 16.0. The leg armour is 10 from the mail and 12
// from the boots.
TEST_F(InventoryWindowTest, TheArmourTextsSumTheOutfitAndWeighTheEquipment)
{
    equip(kTroopPlayer, 0, kItemArrows, 15);     // half used: half the weight
    // A shield's word holds the hit points it has left, the reverse of ammunition, whose word
    // counts what is used; 0 therefore means a broken shield but a full quiver.
    equip(kTroopPlayer, 1, kItemTallShield, 0);  // broken: no weight
    equip(kTroopPlayer, 4, kItemHelmet);
    equip(kTroopPlayer, 5, kItemMail);
    equip(kTroopPlayer, 6, kItemBoots);
    equip(kTroopPlayer, 8, kItemHorse);  // the horse is not counted
    InventoryWindow& inventory = open(InventoryWindow::kModeExchange, kTroopCompanion);
    EXPECT_EQ(std::string(inventory.armour_text[0][0]->text.c_str()), "Head armor: 20");
    EXPECT_EQ(std::string(inventory.armour_text[0][1]->text.c_str()), "Body armor: 30");
    EXPECT_EQ(std::string(inventory.armour_text[0][2]->text.c_str()), "Leg armor: 22");
    EXPECT_EQ(std::string(inventory.armour_text[0][3]->text.c_str()), "Encumbrance: 16.0");
}

TEST_F(InventoryWindowTest, EveryFrameOnTopMarksTheInventoryVisitedForTheBattle)
{
    // Cleared first, so that a true value afterwards can come from the opened window alone.
    tactical_values().inventory_visited = false;
    open(InventoryWindow::kModeDump);
    EXPECT_TRUE(tactical_values().inventory_visited);
    // The tactical values are shared beyond this test, so the flag is put back to false.
    tactical_values().inventory_visited = false;
}

// Each case leaves the mail in the troop's inventory and hands over a helmet by clicks. Whether
// the mail has moved to the body slot after leaving tells if the troop was equipped anew. The
// soldier without the extra flag is the one case where it does.
TEST_F(InventoryWindowTest, LeavingTheEquipOtherModeReEquipsOnlyARegularTroop)
{
    struct Case {
        int32_t subject;
        // Added to the troop's own flags rather than replacing them, so the troop differs from its
        // table entry in this bit alone.
        uint64_t extra_flags;
        bool re_equipped;
    };
    const Case cases[] = {
        {kTroopSoldier, 0, true},
        {kTroopSoldier, 0x1000, false},
        {kTroopCompanion, 0, false},
        {kTroopCompanion, 0x1000, false},
    };
    for (const Case& c : cases) {
        script::Troop& other = troop(c.subject);
        // The troop belongs to the shared table and serves two cases, so its flags are kept and
        // put back at the end of the round.
        const uint64_t saved_flags = other.flags;
        other.flags |= c.extra_flags;
        script::clear_inventory(other.inventory.data());
        for (script::ItemSlot& slot : other.equipment)
            slot = script::ItemSlot();
        // The player hands it a helmet; it also carries mail it has not put on.
        give(kTroopPlayer, 0, kItemHelmet);
        give(c.subject, 0, kItemMail);
        open(InventoryWindow::kModeEquipOther, c.subject);
        click_slot(InventoryWindow::kPlayerInventory, 0);
        click_slot(InventoryWindow::kOtherEquipment, 4);
        // Shows that the hand-over worked before the window is left; the check of the mail would
        // mean little without it.
        ASSERT_EQ(other.equipment[4].kind, kItemHelmet) << "subject " << c.subject;
        click_leave();
        EXPECT_EQ(openings.back(), (InventoryOpening{kReturnWindow, 0, 0})) << "subject " << c.subject;
        EXPECT_EQ(other.equipment[5].kind == kItemMail, c.re_equipped)
            << "subject " << c.subject << " flags " << c.extra_flags;
        other.flags = saved_flags;
    }
}

}  // namespace
}  // namespace zyn::windows

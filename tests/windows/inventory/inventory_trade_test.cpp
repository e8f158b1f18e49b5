// Trading in the inventory window through the real window stack and UI
// manager: what crosses between the player and the merchant is priced and
// marked, moving it back undoes the price it crossed at, trade goods are
// held back while goods of their kind traded the other way lie in reach,
// and leaving settles the money: the player who cannot pay stays, the
// merchant who cannot pay is asked about, a discard pile is asked about.

#include "windows/inventory/inventory_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/economy/trade_prices.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "platform/input/input_queue.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/inventory/inventory_window_fixture.h"

namespace zyn::windows {

namespace {

constexpr int32_t kTradeTestEscape = 0x01;

// The third argument is the direction of the trade, false here and true in selling_price. The
// other arguments match, so the two prices differ by direction alone.
int32_t buying_price(int32_t kind, uint32_t word = 0)
{
    return campaign::get_item_trade_price(script::ItemSlot(kind, word), kTroopMerchant, false, false, true);
}

int32_t selling_price(int32_t kind, uint32_t word = 0)
{
    return campaign::get_item_trade_price(script::ItemSlot(kind, word), kTroopMerchant, true, false, true);
}

class InventoryTradeTest : public InventoryWindowTest {
protected:
    static std::string total_cost() { return window().total_cost_text->text.c_str(); }
    // The cast to a reference throws std::bad_cast if another kind of window is registered under
    // the message id, so a wrong setup shows up at once.
    static MessageWindow& message_window()
    {
        return dynamic_cast<MessageWindow&>(*ui::window_stack().window(ui::WindowId::message));
    }
    // The question's first button, clicked.
    void answer_first()
    {
        const ui::Widget& button = *message_window().button1;
        // The extents are offsets from the button's position, so their midpoint added to it is the
        // centre. The extra frame lets the window stack act on the answer before the test looks at
        // it.
        harness.click(button.position + (button.extent_min + button.extent_max) * 0.5f);
        harness.frame();
    }
    // The whole line has to match, not a part of it, so a price of 10 is not taken for 101.
    static bool tooltip_shows(const std::string& line)
    {
        const std::vector<std::string> lines = tooltip_lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Follows one sword across and back: the balance goes from 0 to -price and back to 0, and the
// trade mark goes with it.
TEST_F(InventoryTradeTest, BuyingAnItemAndPuttingItBackCostsNothing)
{
    give(kTroopMerchant, 0, kItemSword);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    const int32_t price = buying_price(kItemSword);
    // With a price of 0 the balance checks below would hold even if nothing were charged.
    ASSERT_GT(price, 0);
    click_slot(InventoryWindow::kOtherInventory, 0);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    EXPECT_EQ(inventory.pending_money, -price);
    EXPECT_EQ(total_cost(), "You pay " + std::to_string(price) + " denars.");
    EXPECT_TRUE(inventory.is_traded(InventoryWindow::kPlayerInventory, 0));
    hover_slot(InventoryWindow::kPlayerInventory, 0);
    EXPECT_TRUE(tooltip_shows("Return price: " + std::to_string(price)));

    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kOtherInventory, 3);  // the merchant's first empty slot is 0
    EXPECT_EQ(inventory.pending_money, 0);
    EXPECT_EQ(total_cost(), text_of("ui_no_cost"));
    EXPECT_EQ(troop(kTroopMerchant).inventory[0].kind, kItemSword);
    EXPECT_FALSE(inventory.is_traded(InventoryWindow::kOtherInventory, 0));
    click_leave();
    // Gold is compared after leaving, because until then the trade lives in pending_money and not
    // in the troops' records.
    EXPECT_EQ(troop(kTroopPlayer).gold, kPlayerGold);
    EXPECT_EQ(troop(kTroopMerchant).gold, kMerchantGold);
}

TEST_F(InventoryTradeTest, AnItemSoldAndBoughtBackCostsItsSalePrice)
{
    give(kTroopPlayer, 0, kItemSword);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    const int32_t sale = selling_price(kItemSword);
    // If both prices were equal, the balance would return to 0 even when the sword was bought back
    // at the buying price.
    ASSERT_LT(sale, buying_price(kItemSword)) << "the test needs the two prices apart";
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kOtherInventory, 0);
    EXPECT_EQ(inventory.pending_money, sale);
    hover_slot(InventoryWindow::kOtherInventory, 0);
    EXPECT_TRUE(tooltip_shows("Reclaim price: " + std::to_string(sale)));
    click_slot(InventoryWindow::kOtherInventory, 0);
    click_slot(InventoryWindow::kPlayerInventory, 5);
    EXPECT_EQ(inventory.pending_money, 0);
    EXPECT_FALSE(inventory.is_traded(InventoryWindow::kPlayerInventory, 5));
}

// The same two clicks as a sale, but in exchange mode: the sword changes hands while the balance
// and the trade mark stay untouched.
TEST_F(InventoryTradeTest, MovesOutsideTradeAreNotPriced)
{
    give(kTroopPlayer, 0, kItemSword);
    InventoryWindow& inventory = open(InventoryWindow::kModeExchange, kTroopCompanion);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kOtherInventory, 0);
    EXPECT_EQ(troop(kTroopCompanion).inventory[0].kind, kItemSword);
    EXPECT_EQ(inventory.pending_money, 0);
    EXPECT_FALSE(inventory.is_traded(InventoryWindow::kOtherInventory, 0));
}

TEST_F(InventoryTradeTest, SoldGoodsMustBeReclaimedBeforeTheMerchantsOwnOfThatKind)
{
    give(kTroopPlayer, 0, kItemGrain);
    give(kTroopMerchant, 0, kItemGrain);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    // The merchant's slot 0 already holds grain, so the sold grain lands in slot 1. Two stacks of
    // one kind now lie side by side, and only their trade marks tell them apart.
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kOtherInventory, 0);  // into the merchant's slot 1
    ASSERT_EQ(troop(kTroopMerchant).inventory[1].kind, kItemGrain);
    // Holds the balance after the sale, so that the later check measures just what reclaiming the
    // grain takes off it.
    const int32_t pending = inventory.pending_money;
    // The refusal happens at the pick-up: nothing is carried, the grain stays in its slot and the
    // reason goes to the message log.
    click_slot(InventoryWindow::kOtherInventory, 0);  // the merchant's own grain
    EXPECT_FALSE(inventory.is_carrying());
    EXPECT_EQ(troop(kTroopMerchant).inventory[0].kind, kItemGrain);
    EXPECT_NE(last_message().find(text_of("ui_reclaim_your_sold_goods")), std::string::npos);
    click_slot(InventoryWindow::kOtherInventory, 1);  // the sold grain goes back at its price
    EXPECT_TRUE(inventory.is_carrying());
    click_slot(InventoryWindow::kPlayerInventory, 0);
    EXPECT_EQ(inventory.pending_money, pending - selling_price(kItemGrain));
    // The same click that was refused before now succeeds, because no sold grain is left on the
    // merchant's side.
    click_slot(InventoryWindow::kOtherInventory, 0);  // now the merchant's own may be bought
    EXPECT_TRUE(inventory.is_carrying());
}

// The mirror of the test above: here the bought grain in the player's slot 1 holds back his own
// grain in slot 0.
TEST_F(InventoryTradeTest, BoughtGoodsMustBeReturnedBeforeThePlayerSellsHisOwn)
{
    give(kTroopPlayer, 0, kItemGrain);
    give(kTroopMerchant, 0, kItemGrain);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    click_slot(InventoryWindow::kOtherInventory, 0);
    click_slot(InventoryWindow::kPlayerInventory, 1);
    click_slot(InventoryWindow::kPlayerInventory, 0);  // his own grain
    EXPECT_FALSE(inventory.is_carrying());
    EXPECT_NE(last_message().find(text_of("ui_return_your_bought_goods")), std::string::npos);
    // Goods of another kind are not held back.
    give(kTroopPlayer, 2, kItemBook);
    // The book is a trade good as well, so picking it up shows that the hold goes by item kind and
    // not by the whole goods type.
    click_slot(InventoryWindow::kPlayerInventory, 2);
    EXPECT_TRUE(inventory.is_carrying());
}

TEST_F(InventoryTradeTest, EscapeWithABalanceDoesNothingAndTheLeaveButtonSettles)
{
    give(kTroopMerchant, 0, kItemSword);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    click_slot(InventoryWindow::kOtherInventory, 0);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    // A purchase makes the balance negative, so the sign is turned to get the price paid.
    const int32_t price = -inventory.pending_money;
    // The window must still be on top after Escape, since closing here would skip the payment that
    // the leave button makes.
    harness.press_key(kTradeTestEscape);
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::inventory));
    click_leave();
    EXPECT_EQ(troop(kTroopPlayer).gold, kPlayerGold - price);
    EXPECT_EQ(troop(kTroopMerchant).gold, kMerchantGold + price);
    EXPECT_EQ(top_window(), kReturnWindow);
}

TEST_F(InventoryTradeTest, EscapeWhileCarryingAnItemDoesNothing)
{
    give(kTroopPlayer, 0, kItemSword);
    // Exchange mode has no balance, so the carried sword is the one thing that can hold Escape
    // back. Once it is put down in slot 0, the same key closes the window.
    open(InventoryWindow::kModeExchange, kTroopCompanion);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    harness.press_key(kTradeTestEscape);
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::inventory));
    click_slot(InventoryWindow::kPlayerInventory, 0);
    harness.press_key(kTradeTestEscape);
    EXPECT_EQ(top_window(), kReturnWindow);
}

TEST_F(InventoryTradeTest, APlayerWhoCannotPayStaysWithTheShortfallShown)
{
    // Ten denars must stay below the price of the mail, or leaving would simply settle the trade.
    troop(kTroopPlayer).gold = 10;
    give(kTroopMerchant, 0, kItemMail);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    click_slot(InventoryWindow::kOtherInventory, 0);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    const int32_t price = -inventory.pending_money;
    click_leave();
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::inventory));
    // The message names the full price and not the difference: at a price of 400 it would say 400
    // and not 390.
    EXPECT_EQ(total_cost(), "You don't have " + std::to_string(price) + " denars.");
    EXPECT_EQ(troop(kTroopPlayer).gold, 10);
    // The refused leave undoes nothing, so the mail stays with the player and he can still return
    // it.
    EXPECT_EQ(troop(kTroopPlayer).inventory[0].kind, kItemMail);
}

TEST_F(InventoryTradeTest, AMerchantWhoCannotPayIsAskedAndTheFirstAnswerTakesAllHisGold)
{
    troop(kTroopMerchant).gold = 20;
    give(kTroopPlayer, 0, kItemMail);
    InventoryWindow& inventory = open(InventoryWindow::kModeTrade);
    click_slot(InventoryWindow::kPlayerInventory, 0);
    click_slot(InventoryWindow::kOtherInventory, 0);
    const int32_t sale = inventory.pending_money;
    // The question comes up only if the sale is worth more than the merchant's 20 denars, so the
    // test stops here if the item's price no longer ensures that.
    ASSERT_GT(sale, 20);
    click_leave();
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(std::string(message_window().question_label->text.c_str()),
              "merchant cannot pay you " + std::to_string(sale) + " denars; he has only 20 denars.");
    // The second answer keeps the player in the window, asking again on the next leave.
    harness.press_key(kTradeTestEscape);
    harness.frame();
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::inventory));
    EXPECT_EQ(troop(kTroopMerchant).gold, 20);
    click_leave();
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    answer_first();
    EXPECT_EQ(top_window(), kReturnWindow);
    // The player gets the 20 denars the merchant has and not the sale price, and the merchant ends
    // at 0 instead of going negative.
    EXPECT_EQ(troop(kTroopPlayer).gold, kPlayerGold + 20);
    EXPECT_EQ(troop(kTroopMerchant).gold, 0);
}

TEST_F(InventoryTradeTest, LeavingTheDumpWithThreeItemsAsksFirst)
{
    for (int32_t i = 0; i < 3; ++i)
        give(kTroopPlayer, i, kItemBook);
    open(InventoryWindow::kModeDump);
    // Each drop clicks slot 0, yet the last check finds a book in slot 2: items dropped on the
    // other side go to the first empty slot, so the pile fills from the front.
    for (int32_t i = 0; i < 3; ++i) {
        click_slot(InventoryWindow::kPlayerInventory, i);
        click_slot(InventoryWindow::kOtherInventory, 0);
    }
    click_leave();
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(std::string(message_window().question_label->text.c_str()), "Drop 3 items?");
    answer_first();
    EXPECT_EQ(top_window(), kReturnWindow);
    EXPECT_EQ(troop(kTroopDiscard).inventory[2].kind, kItemBook) << "the pile keeps them until the next dump";
}

// This test goes through the game flow and not through open(), so it sets the screen troop itself
// and checks what the flow writes into the window: mode, subject and next window.
TEST_F(InventoryTradeTest, TheGameFlowsInventoryRequestOpensTheExchangeWithTheScreenTroop)
{
    campaign::game()->conversation_troop = kTroopCompanion;
    campaign::game_flow().requests = campaign::kRequestInventory;
    campaign::game_flow().process_next_request();
    harness.frame();
    InventoryWindow& inventory = window();
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::inventory));
    EXPECT_EQ(inventory.mode, InventoryWindow::kModeExchange);
    EXPECT_EQ(inventory.subject, kTroopCompanion);
    EXPECT_EQ(inventory.next_window, ui::kNextWindowByGameFlow);
    // Leaving hands the choice back to the game flow, which has nothing left to open.
    click_leave();
    // The check is only that the inventory is gone, because with no request left the window on top
    // is not the fixture's kReturnWindow.
    EXPECT_NE(top_window(), ui::window_slot(ui::WindowId::inventory));

    // Without a screen troop the exchange is with the discard pile's troop.
    campaign::game()->conversation_troop = -1;
    campaign::game_flow().requests = campaign::kRequestInventory;
    campaign::game_flow().process_next_request();
    // SetUp stored the discard troop as the game's second_troop. The subject is read without
    // running a frame, so it must already be set when process_next_request returns.
    EXPECT_EQ(window().subject, kTroopDiscard);
}

}  // namespace
}  // namespace zyn::windows

// The inventory window's trade: the price of an item across the two sides,
// the marks of what crossed in this visit and at which price, the goods
// lock, the pending money, and the settlement with its questions when the
// player leaves.

#include <algorithm>

#include "campaign/economy/economy_texts.h"
#include "campaign/economy/trade_prices.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "resources/meshes/mesh.h"
#include "core/text/language_table.h"
#include "script/items/item_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/inventory/inventory_window.h"

namespace zyn::windows {

namespace {

// Keeps the account of a visit and settles it when the player leaves. A slot whose item changed
// sides carries a mark and a price, and clicks use trade_price, goods_lock and add_pending_money
// to price, block and book a move. pending_money is the running balance as the player sees it:
// above zero the player receives, below zero the player pays. settle_and_leave pays the balance or
// opens a question, whose answer arrives in afford_answer or dump_answer and is acted on by a
// later call. leave then clears both answers and switches the window.
constexpr uint32_t kGoodsLockColour = 0xFFFFFFFF;
// leave() chooses equipment anew for troop ids from this one up; lower ids are left as they are.
constexpr int32_t kFirstCompanionTroop = 3;
// A companion who keeps the equipment it is given (as a hero does).
constexpr uint64_t kTroopFlagKeepsGivenEquipment = 0x1000;

core::EngineString trade_text(const char* key) { return core::localize(core::EngineString(key)); }

// The yes/no question with wide buttons over the inventory.
void ask_leave_question(const core::EngineString& question, const char* first, const char* second, int32_t* answer)
{
    // With no message window, nothing is asked and the answer keeps the value the caller gave it.
    // The pointer is handed to the window, so it must stay valid after this function returns, as
    // the inventory window's own fields do.
    MessageWindow* window = stacked_message_window();
    if (!window)
        return;
    window->setup_yes_no(question, trade_text(first), trade_text(second), answer);
    window->mode = MessageWindow::kModeYesNoLonger;
    ui::window_stack().push(ui::WindowId::message);
}

}  // namespace

bool InventoryWindow::is_traded(int32_t pane, int32_t index) const
{
    if (pane >= kPlayerEquipment)
        return (equipment_slot_flags[pane - kPlayerEquipment][index] & kSlotTraded) != 0;
    return (slot_flags[pane][index] & kSlotTraded) != 0;
}

int32_t InventoryWindow::stored_price(int32_t pane, int32_t index) const
{
    if (pane >= kPlayerEquipment)
        return equipment_slot_price[pane - kPlayerEquipment][index];
    return slot_price[pane][index];
}

void InventoryWindow::set_slot_trade(int32_t pane, int32_t index, bool traded, int32_t price)
{
    int32_t& flags = flags_of(pane, index);
    // Changes one bit and keeps the rest, so a slot waiting for its redraw stays dirty.
    flags = traded ? (flags | kSlotTraded) : (flags & ~kSlotTraded);
    // Clearing the mark also resets the price, so a price from an earlier crossing does not stay
    // behind on an unmarked slot.
    price_of(pane, index) = traded ? price : kUntradedPrice;
}

int32_t InventoryWindow::trade_price(const script::ItemSlot& item, int32_t from_pane) const
{
    // Dealing with a companion and the exchange, chest and equipping modes all ask for the raw
    // price. The direction comes from from_pane: anything but kOtherInventory counts as the
    // player's side.
    const bool raw = trading_with_companion || mode == kModeExchange || mode == kModeChest || mode == kModeEquipOther;
    return campaign::get_item_trade_price(item, subject, from_pane != kOtherInventory, raw, mode == kModeTrade);
}

// True means that the move must stop, and the message has then been shown. Goods that crossed have
// to go back before others of their kind are touched: once the player has sold some grain, the
// merchant's unmarked grain is locked until the marked grain is reclaimed. Marked goods, empty
// slots and items of other types pass at once.
bool InventoryWindow::goods_lock(const script::ItemSlot& target, int32_t pane, int32_t index)
{
    (void)index;
    if (mode != kModeTrade || target.kind == -1 || is_traded(pane, index))
        return false;
    const script::ItemKind* kind = target.find_kind();
    if (!kind || kind->get_type() != script::kItemTypeGoods)
        return false;
    const auto holds_traded = [this, &target](int32_t side, int32_t count) {
        const script::Troop* troop = pane_troop(side);
        if (!troop)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            const script::ItemSlot& slot = side >= kPlayerEquipment ? troop->equipment[i] : troop->inventory[i];
            if (slot.kind == target.kind && is_traded(side, i))
                return true;
        }
        return false;
    };
    if (pane == kOtherInventory) {
        if (!holds_traded(kOtherInventory, pane_capacity(kOtherInventory)))
            return false;
        ui::ui_manager().display_message(trade_text("ui_reclaim_your_sold_goods"), kGoodsLockColour);
        return true;
    }
    // Bought goods may lie in the player's inventory or equipment, so both are searched before the
    // click is let through.
    if (!holds_traded(kPlayerInventory, pane_capacity(kPlayerInventory)) &&
        !holds_traded(kPlayerEquipment, kShownEquipment))
        return false;
    ui::ui_manager().display_message(trade_text("ui_return_your_bought_goods"), kGoodsLockColour);
    return true;
}

void InventoryWindow::add_pending_money(int32_t delta)
{
    // The sum is kept even when there is no text to show it. Selling for 40 and then buying for
    // 100 gives 40 - 100 = -60, shown as a payment of 60.
    pending_money += delta;
    if (!total_cost_text)
        return;
    if (pending_money < 0)
        total_cost_text->set_text(campaign::localize_with_text("ui_notification_payment_value", "You pay %s.",
                                                               campaign::format_money_text(-pending_money)));
    else if (pending_money > 0)
        total_cost_text->set_text(campaign::localize_with_text("ui_notification_payment_receive_value",
                                                               "You receive %s.",
                                                               campaign::format_money_text(pending_money)));
    else
        total_cost_text->set_text(trade_text("ui_no_cost"));
}

// Works over several calls. A call with leave_asked settles at once or opens a question and
// returns; the tests at the end run without leave_asked too, so a later call can pick up the
// answer.
void InventoryWindow::settle_and_leave(bool leave_asked)
{
    campaign::Game* game = campaign::game();
    script::Troop* player = pane_troop(kPlayerInventory);
    script::Troop* other = pane_troop(kOtherInventory);
    bool leave_now = false;
    if (leave_asked && game && player) {
        int32_t dumped = 0;
        if (is_discard_pile() && other) {
            // Counts filled slots up to kDiscardPileSlots, the same limit that the click handling
            // sets for drops on the pile.
            dumped = static_cast<int32_t>(std::count_if(other->inventory.begin(),
                                                        other->inventory.begin() + kDiscardPileSlots,
                                                        [](const script::ItemSlot& slot) { return slot.kind != -1; }));
        }
        if (pending_money < 0) {
            const int32_t pays = -pending_money;
            // Too little gold changes the cost text and nothing else: leave_now stays false and
            // the window stays open with all moves as they were.
            if (pays > player->gold) {
                if (total_cost_text)
                    total_cost_text->set_text(campaign::localize_with_text("ui_you_dont_have_value",
                                                                           "You don't have %s.",
                                                                           campaign::format_money_text(pays)));
            } else {
                game->remove_troop_gold(pays, game->player_troop);
                if (other)
                    other->gold = std::max(0, other->gold + pays);
                leave_now = true;
            }
        } else if (pending_money > 0) {
            // A missing other side counts as having no gold, so a positive balance exceeds it and
            // takes the question branch. Past that branch, other is therefore known to exist.
            const int32_t merchant_gold = other ? other->gold : 0;
            if (pending_money > merchant_gold) {
                // Reset before asking, so that the answer to an earlier question is not taken for
                // this one.
                afford_answer = kNoAnswer;
                const char* format = core::language_table().find_format(core::EngineString(
                                                                            "ui_merchant_cant_afford_value"),
                                                                        "%s cannot pay you %s; he has only %s.");
                ask_leave_question(core::EngineString::format(format, other ? other->get_name().c_str() : "",
                                                              campaign::format_money_text(pending_money).c_str(),
                                                              campaign::format_money_text(merchant_gold).c_str()),
                                   "ui_merchant_pay_whatever", "ui_merchant_think_of_something_else", &afford_answer);
                return;
            }
            game->add_troop_gold(pending_money, game->player_troop);
            other->gold = std::max(0, other->gold - pending_money);
            leave_now = true;
        } else if (dumped >= 1) {
            dump_answer = kNoAnswer;
            ask_leave_question(dumped == 1
                                   ? campaign::localize_with_number("ui_dumping_value_item", "Drop %d item?", dumped)
                                   : campaign::localize_with_number("ui_dumping_value_items", "Drop %d items?", dumped),
                               "ui_yes", "ui_no", &dump_answer);
            return;
        } else {
            leave_now = true;
        }
    }
    // The merchant pays what he has: with 500 owed and 300 in his purse, the player gets 300 and
    // he is left with 0. The other answer matches no test here, so the player stays in the window.
    if (afford_answer == MessageWindow::kAnswerFirst && game && other) {
        game->add_troop_gold(other->gold, game->player_troop);
        other->gold = 0;
        leave();
        return;
    }
    if (leave_now || dump_answer == MessageWindow::kAnswerFirst)
        leave();
}

void InventoryWindow::leave()
{
    // A regular troop's record is the pattern of all its soldiers: it
    // takes the best of its inventory again. A hero, or a troop marked to
    // keep what it is given, keeps the equipment the player chose for it.
    if (mode == kModeEquipOther && subject >= kFirstCompanionTroop) {
        if (script::Troop* other = pane_troop(kOtherEquipment);
            other && !other->is_hero() && (other->flags & kTroopFlagKeepsGivenEquipment) == 0)
            other->choose_equipment(static_cast<uint32_t>(-1), false, false);
    }
    // Both answers are cleared before the switch, so that an old one cannot settle or close the
    // window again on a later call.
    afford_answer = dump_answer = kNoAnswer;
    if (next_window == ui::kNextWindowByGameFlow)
        campaign::game_flow().process_next_request();
    else
        ui::window_stack().switch_to(next_window);
}

}  // namespace zyn::windows

// The inventory window's mouse work each frame: the item description on
// hover, picking up, dropping, swapping and merging items, the Ctrl or Alt
// quick transfer to the other side and the messages of a refused move.

#include <algorithm>
#include <memory>

#include "campaign/economy/economy_texts.h"
#include "campaign/economy/item_description.h"
#include "campaign/game.h"
#include "resources/meshes/mesh.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "resources/characters/item_picture.h"
#include "resources/meshes/meta_mesh.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "windows/inventory/inventory_window.h"

namespace zyn::windows {

namespace {

// Turns the mouse events of each frame into item moves. handle_slot_events takes hover first, then
// clicks on the inventory grids and the equipment panels, and last redraws the slots marked dirty.
// Each click that reaches a slot goes through click_slot, which places, merges, swaps or picks up,
// with take_into_hand and drop_from_hand filling and emptying the hand. The held item keeps its
// source pane, trade mark and price beside it, so that a drop can tell whether the item changes
// sides and at what price. Panes from kPlayerEquipment on are equipment, lower ones are
// inventories.
constexpr float kHeldPictureScale = 2.0f;
constexpr float kTooltipOffset = InventoryWindow::kSlotSize / 2.0f;
constexpr int32_t kFullPrice = 100;
constexpr int32_t kQuickTransferKeys[] = {0x1D, 0x9D, 0x38, 0xB8};  // Ctrl and Alt, left and right
constexpr uint32_t kOwnRefusalColour = 0xFFFFDDBB;
constexpr uint32_t kCompanionRefusalColour = 0xFFFF7700;

bool quick_transfer_held()
{
    const input::InputState& keys = input::input_state();
    return std::any_of(std::begin(kQuickTransferKeys), std::end(kQuickTransferKeys),
                       [&keys](int32_t code) { return keys.is_key_down(code); });
}

// The first empty slot below the troop's capacity, -1 when none.
int32_t first_empty_slot(const script::Troop& troop)
{
    // The clamp keeps the scan inside the fixed inventory array whatever capacity the troop
    // reports. A capacity of 0 or less scans nothing and gives -1.
    const int32_t capacity = std::clamp(troop.get_inventory_capacity(), 0, script::kInventorySlotCount);
    for (int32_t i = 0; i < capacity; ++i) {
        if (troop.inventory[i].kind == -1)
            return i;
    }
    return -1;
}

// Whether the refused slot takes items of the carried type at all, so that
// the refusal came from the item's difficulty.
bool slot_takes_type(int32_t index, const script::ItemKind& kind)
{
    const int32_t type = kind.get_type();
    if (index == script::kEquipmentHorse)
        return type == script::kItemTypeHorse;
    if (index >= script::kEquipmentWeapon0 && index <= script::kEquipmentWeapon3)
        return kind.is_weapon();
    return (index == script::kEquipmentHead && type == script::kItemTypeHeadArmor) ||
           (index == script::kEquipmentBody && type == script::kItemTypeBodyArmor) ||
           (index == script::kEquipmentFoot && type == script::kItemTypeFootArmor) ||
           (index == script::kEquipmentHands && type == script::kItemTypeHandArmor);
}

}  // namespace

// Gives a writable reference into one of two tables, equipment or inventory, with no range check:
// pane and index must already be valid. is_traded reads the same tables for const callers.
int32_t& InventoryWindow::flags_of(int32_t pane, int32_t index)
{
    if (pane >= kPlayerEquipment)
        return equipment_slot_flags[pane - kPlayerEquipment][index];
    return slot_flags[pane][index];
}

int32_t& InventoryWindow::price_of(int32_t pane, int32_t index)
{
    if (pane >= kPlayerEquipment)
        return equipment_slot_price[pane - kPlayerEquipment][index];
    return slot_price[pane][index];
}

// Gives null for a pane without a troop or an index outside the array, a check that flags_of and
// price_of do not make.
script::ItemSlot* InventoryWindow::slot_of(int32_t pane, int32_t index) const
{
    script::Troop* troop = pane_troop(pane);
    if (!troop || index < 0)
        return nullptr;
    if (pane >= kPlayerEquipment)
        return index < script::kEquipmentSlotCount ? &troop->equipment[index] : nullptr;
    return index < script::kInventorySlotCount ? &troop->inventory[index] : nullptr;
}

ui::Widget* InventoryWindow::widget_of(int32_t pane, int32_t index) const
{
    if (pane >= kPlayerEquipment)
        return equipment_slot_widget[pane - kPlayerEquipment][index];
    return slot_widget[pane][index];
}

void InventoryWindow::show_item_tooltip(const script::ItemSlot& slot, core::Vec2 position, int32_t pane, int32_t index,
                                        int32_t percent)
{
    campaign::ItemDescriptionPlace place;
    place.pane = pane;
    place.percent = percent;
    // The trade details need a real slot, because is_traded and stored_price index their tables
    // unchecked. For any other pane or a negative index these fields keep their defaults.
    if (pane >= kPlayerInventory && pane <= kOtherEquipment && index >= 0) {
        place.traded = is_traded(pane, index);
        place.stored_price = stored_price(pane, index);
        place.trade_price = trade_price(slot, pane);
    }
    campaign::show_item_description(slot, position, place);
}

void InventoryWindow::handle_hover()
{
    ui::UiManager& ui = ui::ui_manager();
    const int32_t panes[] = {kPlayerInventory, kOtherInventory, kPlayerEquipment, kOtherEquipment};
    // A pane or panel outside the window's current counts has zero slots, so the loops below skip
    // it.
    const auto slot_count = [this](int32_t pane) {
        return pane >= kPlayerEquipment ? (pane - kPlayerEquipment < panel_count ? kShownEquipment : 0)
                                        : (pane < pane_count ? pane_capacity(pane) : 0);
    };
    for (const int32_t pane : panes) {
        const int32_t count = slot_count(pane);
        // Within a pane, all leave events are handled before the enter events. When the mouse goes
        // from slot 5 to slot 2, a single pass would show the description of slot 2 and then clear
        // it on reaching slot 5.
        for (int32_t i = 0; i < count; ++i) {
            if (ui::Widget* widget = widget_of(pane, i); widget && widget->take_event(ui::kInputMouseLeave))
                ui.reset_tooltip(nullptr, true);
        }
        for (int32_t i = 0; i < count; ++i) {
            ui::Widget* widget = widget_of(pane, i);
            // take_event is tested before is_carrying, so the enter event is taken from the widget
            // even when an item in the hand means that no description is shown.
            if (!widget || !widget->take_event(ui::kInputMouseEnter) || is_carrying())
                continue;
            if (const script::ItemSlot* item = slot_of(pane, i); item && item->kind >= 0)
                show_item_tooltip(*item, widget->position + core::Vec2(kTooltipOffset, kTooltipOffset), pane, i,
                                  kFullPrice);
        }
    }
    if (is_carrying())
        ui.reset_tooltip(nullptr, true);
}

void InventoryWindow::handle_inventory_clicks()
{
    for (int32_t pane = 0; pane < pane_count; ++pane) {
        if (!grid[pane] || !grid[pane]->take_event(ui::kEventActivated))
            continue;
        const int32_t capacity = pane_capacity(pane);
        for (int32_t i = 0; i < capacity; ++i) {
            ui::Widget* widget = slot_widget[pane][i];
            if (!widget || !widget->take_event(ui::kEventActivated))
                continue;
            int32_t target = i;
            // A drop on the other side goes to its first empty slot, so it does not swap while
            // there is room: dropped on an occupied slot 2 with slot 7 empty, the item lands in 7.
            // With no empty slot, or a discard pile whose first empty slot is at kDiscardPileSlots
            // or beyond, the clicked slot stays the target.
            if (is_carrying() && pane == kOtherInventory) {
                if (const script::Troop* other = pane_troop(pane)) {
                    const int32_t empty = first_empty_slot(*other);
                    if (empty >= 0 && !(is_discard_pile() && empty >= kDiscardPileSlots))
                        target = empty;
                }
            }
            if (script::ItemSlot* slot = slot_of(pane, target))
                click_slot(*slot, pane, target);
            // The description belongs to the clicked slot i, where the mouse is, and not to
            // target, which may be another slot.
            if (const script::ItemSlot* now = slot_of(pane, i); now && now->kind >= 0)
                show_item_tooltip(*now, widget->position + core::Vec2(kTooltipOffset, kTooltipOffset), pane, i,
                                  kFullPrice);
            // The click above has already put the item into the hand. The quick transfer is a
            // second click_slot on the first empty slot across, so it follows the same placing and
            // money rules as a drop by hand. Without room there, the item stays in the hand.
            if (quick_transfer_held() && is_carrying() && pane_count == 2) {
                const int32_t other_pane = 1 - pane;
                if (const script::Troop* other = pane_troop(other_pane)) {
                    const int32_t empty = first_empty_slot(*other);
                    const bool pile_limit = other_pane == kOtherInventory && is_discard_pile() &&
                                            empty >= kDiscardPileSlots;
                    // The pointer can be used unchecked: the troop exists, and first_empty_slot
                    // gives an index below kInventorySlotCount.
                    if (empty >= 0 && !pile_limit)
                        click_slot(*slot_of(other_pane, empty), other_pane, empty);
                }
            }
        }
    }
}

// Equipment clicks act on the exact slot clicked, with no redirect to an empty slot and no quick
// transfer, since a slot here has its own rule for what it takes.
void InventoryWindow::handle_equipment_clicks()
{
    for (int32_t panel = 0; panel < panel_count; ++panel) {
        if (!equipment_panel[panel] || !equipment_panel[panel]->take_event(ui::kEventActivated))
            continue;
        const int32_t pane = kPlayerEquipment + panel;
        for (int32_t j = 0; j < kShownEquipment; ++j) {
            ui::Widget* widget = equipment_slot_widget[panel][j];
            if (!widget || !widget->take_event(ui::kEventActivated))
                continue;
            if (script::ItemSlot* slot = slot_of(pane, j))
                click_slot(*slot, pane, j);
            if (const script::ItemSlot* now = slot_of(pane, j); now && now->kind >= 0)
                show_item_tooltip(*now, widget->position + core::Vec2(kTooltipOffset, kTooltipOffset), pane, j,
                                  kFullPrice);
        }
    }
}

void InventoryWindow::handle_slot_events()
{
    // Hover goes first: it resets the tooltip on a leave event or while an item is carried, and
    // would otherwise wipe a description that a click has just shown.
    handle_hover();
    handle_inventory_clicks();
    handle_equipment_clicks();
    // Redrawing after all clicks gives a slot that changed twice in one frame a single new
    // picture. The refresh also clears kSlotDirty.
    for (int32_t pane = 0; pane < pane_count; ++pane)
        refresh_inventory_slots(pane);
    for (int32_t panel = 0; panel < panel_count; ++panel)
        refresh_equipment_slots(panel);
    for (int32_t panel = 0; panel < panel_count; ++panel)
        update_armour_texts(panel);
}

bool InventoryWindow::can_place(const script::ItemSlot& item, int32_t pane, int32_t index) const
{
    // Equipment leaves the decision to can_equip for that slot, and a pane without a troop refuses
    // everything.
    if (pane == kPlayerEquipment || pane == kOtherEquipment) {
        const script::Troop* troop = pane_troop(pane);
        return troop && troop->can_equip(item, index);
    }
    // Horses are kept out of chests. An item whose kind is not found is let through.
    if (pane == kOtherInventory && mode == kModeChest) {
        const script::ItemKind* kind = item.find_kind();
        return !(kind && kind->get_type() == script::kItemTypeHorse);
    }
    return true;
}

// Shows a message when the slot suits the item's type but the troop may not use it. Head armour
// held over the foot slot is turned down silently, while over the head slot it gives a message.
void InventoryWindow::refuse(int32_t pane, int32_t index)
{
    if (!is_carrying() || (pane != kPlayerEquipment && pane != kOtherEquipment))
        return;
    const script::ItemKind* kind = held_item.find_kind();
    if (!kind || !slot_takes_type(index, *kind))
        return;
    ui::UiManager& ui = ui::ui_manager();
    if (pane == kPlayerEquipment) {
        const char* key = kind->get_type() == script::kItemTypeHorse ? "ui_notification_riding_skill_not_enough"
                                                                     : "ui_notification_requirements_not_met";
        ui.display_message(core::localize(core::EngineString(key)), kOwnRefusalColour);
        return;
    }
    const script::Troop* other = pane_troop(pane);
    ui.display_message(campaign::localize_with_text("ui_troop_cant_use_item", "%s can't use that item.",
                                                    other ? other->get_name() : core::EngineString()),
                       kCompanionRefusalColour);
}

// The mark, price and source pane are stored with the item because its slot has already been
// emptied or refilled. click_slot needs all three to book the next drop.
void InventoryWindow::take_into_hand(const script::ItemSlot& item, int32_t pane, bool traded, int32_t price)
{
    held_source_pane = pane;
    held_item = item;
    held_traded = traded;
    held_price = price;
    const bool other_side = pane == kOtherInventory || pane == kOtherEquipment;
    const int32_t player = pane_troop_id(kPlayerInventory);
    // A marked item has crossed sides, so its picture uses the troop on the opposite side:
    // something bought in this visit and lifted from the player's side is still drawn for subject.
    // picture_owner follows the same rule for items in slots.
    const int32_t owner = other_side ? (traded ? player : subject) : (traded ? subject : player);
    std::unique_ptr<resources::MetaMesh> mesh = resources::create_item_picture_mesh(item, kSlotSize, owner);
    if (mesh)
        mesh->scale(kHeldPictureScale);
    ui::ui_manager().set_cursor_item(std::move(mesh));
    holding = 1;
}

// Wipes held_item, so a caller that places the item must copy it into its slot before this call.
void InventoryWindow::drop_from_hand()
{
    held_item = script::ItemSlot();
    ui::ui_manager().set_cursor_item(nullptr);
    holding = 0;
}

// Checks go from cheapest to most far-reaching: a drop that cannot be placed, an empty hand on an
// empty slot and the goods lock all return with hand and slot unchanged. After them, bullets may
// merge, and everything else is an exchange between hand and slot.
void InventoryWindow::click_slot(script::ItemSlot& target, int32_t pane, int32_t index)
{
    if (is_carrying() && !can_place(held_item, pane, index)) {
        refuse(pane, index);
        return;
    }
    if (!is_carrying() && target.kind == -1)
        return;
    if (mode == kModeTrade && goods_lock(target, pane, index))
        return;
    ui::ui_manager().play_click_sound();

    const script::ItemKind* held_kind = held_item.find_kind();
    // Merging needs the same kind of bullets with both stacks partly used. If either stack is
    // full, the click swaps them as it does other items.
    if (is_carrying() && held_kind && target.kind == held_item.kind &&
        held_kind->get_type() == script::kItemTypeBullets && held_item.get_used_amount() > 0 &&
        target.get_used_amount() > 0) {
        // Fills the target's gap with at most what the hand has left. With a maximum of 30, a
        // target that has used 10 and a hand that has used 25, min(10, 30 - 25) moves 5.
        const int32_t moved = std::min(target.get_used_amount(),
                                       held_item.get_max_ammo() - held_item.get_used_amount());
        if (moved > 0) {
            target.add_amount(-moved);
            held_item.add_amount(moved);
            flags_of(pane, index) |= kSlotDirty;
        }
        // A used-up stack leaves the hand. In the example the hand now stands at 30 used of 30.
        if (held_item.get_used_amount() >= held_item.get_max_ammo())
            drop_from_hand();
        return;
    }

    // The slot's mark, price and item are copied before the drop below overwrites all three.
    const bool taken_traded = (flags_of(pane, index) & kSlotTraded) != 0;
    const int32_t taken_price = price_of(pane, index);
    const script::ItemSlot taken = target;
    target.kind = -1;
    flags_of(pane, index) |= kSlotDirty;
    if (is_carrying()) {
        // The item brings its own mark and price along, which is all that is needed when it stays
        // on its side or no trade is going on.
        set_slot_trade(pane, index, held_traded, held_price);
        const bool into_other = pane == kOtherInventory;
        const bool from_other = held_source_pane == kOtherInventory;
        if (mode == kModeTrade && into_other != from_other) {
            // An unmarked item is priced now and gets a mark, while a marked one goes back at its
            // stored price and loses the mark. Sold for 40, it adds 40 to the pending money; taken
            // back, it subtracts the same 40, whatever trade_price would say by then, and the
            // balance is as before.
            const int32_t price = held_traded ? held_price : trade_price(held_item, held_source_pane);
            set_slot_trade(pane, index, !held_traded, price);
            if (into_other) {
                add_pending_money(price);
                script::run_engine_script(script::kHookGameEventSellItem, held_item.kind, taken_traded ? 1 : 0);
            } else {
                add_pending_money(-price);
                script::run_engine_script(script::kHookGameEventBuyItem, held_item.kind, taken_traded ? 1 : 0);
            }
        }
        target = held_item;
        flags_of(pane, index) |= kSlotDirty;
        drop_from_hand();
    }
    // Has to come after drop_from_hand, which would otherwise wipe the item just taken. In a swap,
    // the hand now holds the slot's old item, with this pane as its source.
    if (taken.kind != -1)
        take_into_hand(taken, pane, taken_traded, taken_price);
}

}  // namespace zyn::windows

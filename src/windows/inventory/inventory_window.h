#pragma once
// InventoryWindow (WindowId::inventory, root "inventory"): the screen on
// which the player moves items between his inventory and equipment and a
// second troop's: a discard pile (mode 0), an exchange partner (1), a
// merchant (2), a chest that takes no horses (3) or a companion whose
// equipment is shown beside the player's (4). The mouse carries one item at
// a time from slot to slot; in trade mode every move across the two sides
// is priced and the money is settled when the player leaves. Hovering a
// slot shows the item's description.
//
// Panes, as the moves address them: 0 the player's inventory, 1 the second
// troop's inventory, 2 the player's equipment, 3 the second troop's
// equipment.
//
// Files: inventory_window.cpp (the screen's build and frame),
// inventory_pictures.cpp (slot pictures, previews, armour and gold texts),
// inventory_moves.cpp (hover, clicks, picking and dropping, refusals),
// inventory_trade.cpp (prices, the goods lock, the pending money and the
// settlement when leaving).

#include <array>
#include <cstdint>

#include "core/math/vec2.h"
#include "script/items/inventory_slots.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"
#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class ImageButton;
class ScreenRoot;
class ScrollPanel;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

class InventoryWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "inventory";

    enum Mode : int32_t {
        kModeDump = 0,
        kModeExchange = 1,
        kModeTrade = 2,
        kModeChest = 3,  // an exchange whose second pane takes no horses
        kModeEquipOther = 4,
    };
    enum Pane : int32_t {
        kPlayerInventory = 0,
        kOtherInventory = 1,
        kPlayerEquipment = 2,
        kOtherEquipment = 3,
    };
    static constexpr int32_t kSlotTraded = 1;
    static constexpr int32_t kSlotDirty = 2;
    static constexpr int32_t kUnsetPrice = 77777;    // a slot widget that was just made
    static constexpr int32_t kUntradedPrice = 7777;  // a slot left untraded by a move
    static constexpr int32_t kDiscardPileSlots = 9;  // what the dump shows of the discard troop
    static constexpr int32_t kShownEquipment = 10;
    static constexpr float kSlotSize = 0.088f;
    static constexpr int32_t kNoAnswer = -1;

    InventoryWindow();

    void create() override;
    void close() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // The item description of the slot at the point, for a pane (-1 none).
    void show_item_tooltip(const script::ItemSlot& slot, core::Vec2 position, int32_t pane, int32_t index,
                           int32_t percent);

    // Moves (inventory_moves.cpp).
    void handle_slot_events();
    void click_slot(script::ItemSlot& target, int32_t pane, int32_t index);
    [[nodiscard]] bool can_place(const script::ItemSlot& item, int32_t pane, int32_t index) const;

    // Trade (inventory_trade.cpp).
    [[nodiscard]] bool goods_lock(const script::ItemSlot& target, int32_t pane, int32_t index);
    [[nodiscard]] int32_t trade_price(const script::ItemSlot& item, int32_t from_pane) const;
    [[nodiscard]] int32_t stored_price(int32_t pane, int32_t index) const;
    [[nodiscard]] bool is_traded(int32_t pane, int32_t index) const;
    void set_slot_trade(int32_t pane, int32_t index, bool traded, int32_t price);
    void add_pending_money(int32_t delta);
    // Settles and leaves when asked; evaluates the leave questions' answers.
    void settle_and_leave(bool leave_asked);

    // Pictures and texts (inventory_pictures.cpp).
    void refresh_inventory_slots(int32_t pane);
    void refresh_equipment_slots(int32_t panel);
    void update_armour_texts(int32_t panel);
    void update_gold_text(int32_t pane);
    void update_character_preview(int32_t which, int32_t troop);
    void fit_previews();

    // The troop of a pane: the player for 0 and 2, the second troop for 1 and 3.
    [[nodiscard]] int32_t pane_troop_id(int32_t pane) const;
    [[nodiscard]] script::Troop* pane_troop(int32_t pane) const;
    // The slots a pane shows: 9 for the discard pile in mode 0, else the troop's capacity.
    [[nodiscard]] int32_t pane_capacity(int32_t pane) const;
    [[nodiscard]] bool is_discard_pile() const;
    [[nodiscard]] bool is_carrying() const { return holding != 0; }

    std::array<ui::WidgetContainer*, 2> grid{};
    std::array<ui::ScrollPanel*, 2> scroll_panel{};
    std::array<ui::WidgetContainer*, 2> equipment_panel{};
    std::array<ui::Widget*, 2> gold_text{};
    std::array<ui::Widget*, 2> name_text{};
    std::array<ui::Widget*, 4> hinges{};
    std::array<std::array<ui::Widget*, script::kInventorySlotCount>, 2> slot_widget{};
    std::array<std::array<int32_t, script::kInventorySlotCount>, 2> slot_flags{};
    std::array<std::array<int32_t, script::kInventorySlotCount>, 2> slot_price{};
    int32_t pane_count = 1;
    int32_t panel_count = 1;
    ui::ScreenRoot* root = nullptr;
    std::array<std::array<ui::Widget*, kShownEquipment>, 2> equipment_slot_widget{};
    std::array<std::array<int32_t, kShownEquipment>, 2> equipment_slot_flags{};
    std::array<std::array<int32_t, kShownEquipment>, 2> equipment_slot_price{};
    ui::Widget* total_cost_text = nullptr;
    std::array<std::array<ui::Widget*, 4>, 2> armour_text{};
    std::array<ui::Widget*, 2> preview{};
    std::array<ui::Widget*, 2> preview_shadow{};
    int32_t pending_money = 0;
    ui::ImageButton* leave_button = nullptr;
    int32_t holding = 0;
    script::ItemSlot held_item;
    bool held_traded = false;
    int32_t held_price = 0;
    int32_t held_source_pane = 0;
    int32_t afford_answer = kNoAnswer;
    int32_t dump_answer = kNoAnswer;
    bool trading_with_companion = false;
    std::array<int32_t, 2> preview_view{};
    ui::Widget* equipment_background = nullptr;

private:
    void apply_subject_rule();
    void build_pane(int32_t pane);
    void build_equipment_panel(int32_t panel);
    void build_texts();
    void find_companion_merchant();
    void show_trade_tutorial();
    void handle_hover();
    void handle_inventory_clicks();
    void handle_equipment_clicks();
    void refuse(int32_t pane, int32_t index);
    void take_into_hand(const script::ItemSlot& item, int32_t pane, bool traded, int32_t price);
    void drop_from_hand();
    void leave();
    [[nodiscard]] int32_t& flags_of(int32_t pane, int32_t index);
    [[nodiscard]] int32_t& price_of(int32_t pane, int32_t index);
    [[nodiscard]] script::ItemSlot* slot_of(int32_t pane, int32_t index) const;
    [[nodiscard]] ui::Widget* widget_of(int32_t pane, int32_t index) const;
};

// Set every frame the inventory window is on top; the battle window
// re-equips the player's agent when it finds it set.
void mark_inventory_visited();

}  // namespace zyn::windows

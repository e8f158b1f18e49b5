/*
 * Builds the inventory screen and runs it each frame. create() settles which second troop is
 * shown, resets the state left by an earlier opening, builds the panes, equipment panels and texts
 * under one root widget, and only then refreshes the slots. update() passes input on to the scroll
 * panels, previews and slot handling, and ends by giving settle_and_leave() the player's wish to
 * leave. The raw widget pointers kept in the members point into the tree under root, so close()
 * resets the UI and clears root, which update() tests before doing anything.
 */
#include "windows/inventory/inventory_window.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "campaign/game.h"
#include "resources/meshes/mesh.h"
#include "campaign/parties/party.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_values.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {

namespace {

constexpr core::Vec2 kInventoryRootCorner{-0.00001f, -0.00001f};
constexpr core::Vec2 kInventoryRootExtent{1.00002f, 0.75002f};
constexpr int32_t kInventoryKeyEscape = 0x01;
constexpr int32_t kInventoryKeyX = 0x2D;
constexpr int32_t kInventoryKeyLeftCtrl = 0x1D;
constexpr int32_t kInventoryCheatGold = 1000;
constexpr int32_t kInventoryTutorialFlag = 1;
constexpr int32_t kInventoryArmourRows = 4;
constexpr int32_t kInventoryColumns = 3;
constexpr uint32_t kInventoryCaptionFlags = ui::kTextCentred;
constexpr uint32_t kInventoryCaptionColour = 0xFFEEDDAA;
constexpr core::Vec2 kInventoryCaptionSize{0.088f, 0.04f};
constexpr float kInventoryCaptionRise = 0.095f;
// Used as a position far outside the screen for a slot that must exist but not be seen.
constexpr float kInventoryOffScreen = -100.0f;

// A key without a value is given 0 as its fallback, so a missing variable puts a widget at 0
// rather than failing.
float inventory_variable(const char* key) { return config::get_game_variable_float(key, 0.0f); }

core::EngineString inventory_text(const char* key) { return core::localize(core::EngineString(key)); }

// A plain widget laid out by the key, added to the parent.
ui::Widget& add_laid_out_widget(ui::WidgetContainer& parent, const char* layout, const char* mesh = nullptr)
{
    auto widget = std::make_unique<ui::Widget>();
    if (mesh)
        widget->set_mesh(0, ui::copy_ui_mesh(core::EngineString(mesh)));
    apply_widget_layout(*widget, core::EngineString(layout));
    return parent.add_child(std::move(widget));
}

// The caller places the slot and hands it to a container. The slot's own background sits in mesh
// 0, which build_equipment_panel() hides again.
std::unique_ptr<ui::PressableWidget> make_slot_widget()
{
    auto slot = std::make_unique<ui::PressableWidget>();
    slot->set_extent(core::Vec2(InventoryWindow::kSlotSize, InventoryWindow::kSlotSize));
    slot->set_mesh_fitted_to_widget(0, ui::copy_ui_mesh(core::EngineString("inv_slot")));
    return slot;
}

// The screen size the previews were last fitted to; taken at the first update.
struct InventoryScreenSize {
    // A negative width means that no size has been taken yet; update() tests only the width.
    int32_t width = -1;
    int32_t height = -1;
};
InventoryScreenSize& remembered_screen_size()
{
    // Being static, the size outlives the window. A screen size changed while the window was
    // closed is therefore noticed in the first update after it opens again.
    static InventoryScreenSize size;
    return size;
}

}  // namespace

void mark_inventory_visited() { tactical_values().inventory_visited = true; }

InventoryWindow::InventoryWindow()
{
    // The hand starts empty. Whether something is carried is decided by holding, not by this
    // item's kind.
    held_item.kind = -1;
    held_item.word = 0;
}

// Only panes 1 and 3 follow subject. Any other pane number gives the player's troop, or 0 while
// there is no game.
int32_t InventoryWindow::pane_troop_id(int32_t pane) const
{
    const campaign::Game* game = campaign::game();
    if (pane == kOtherInventory || pane == kOtherEquipment)
        return subject;
    return game ? game->player_troop : 0;
}

script::Troop* InventoryWindow::pane_troop(int32_t pane) const { return script::find_troop(pane_troop_id(pane)); }

// Both conditions count: the dump mode alone is not enough, the subject must also be the game's
// second troop.
bool InventoryWindow::is_discard_pile() const
{
    const campaign::Game* game = campaign::game();
    return mode == kModeDump && game && subject == game->second_troop;
}

// The result bounds the loops that index slot_widget, slot_flags and slot_price. The clamp keeps
// it within those arrays, and a missing troop gives 0, which builds an empty pane.
int32_t InventoryWindow::pane_capacity(int32_t pane) const
{
    if (pane == kOtherInventory && is_discard_pile())
        return kDiscardPileSlots;
    const script::Troop* troop = pane_troop(pane);
    return troop ? std::clamp(troop->get_inventory_capacity(), 0, script::kInventorySlotCount) : 0;
}

// Chooses the second troop for the dump and exchange modes; the other modes keep the subject set
// before the window was opened. An exchange prefers the troop of the current conversation and
// falls back on the second troop when there is none above 0.
void InventoryWindow::apply_subject_rule()
{
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    if (mode == kModeDump)
        subject = game->second_troop;
    else if (mode == kModeExchange)
        subject = game->conversation_troop > 0 ? game->conversation_troop : game->second_troop;
    // The pile is emptied at each opening in dump mode, so whatever was left in it the last time
    // is gone before the pane is drawn.
    if (mode == kModeDump) {
        if (script::Troop* pile = script::find_troop(subject))
            script::clear_inventory(pile->inventory.data());
    }
}

// Builds one scrolling grid with its scroll bar, gold text and name text. It reads mode and
// subject through pane_capacity() and is_discard_pile(), so apply_subject_rule() must have run
// before it.
void InventoryWindow::build_pane(int32_t pane)
{
    const int32_t capacity = pane_capacity(pane);
    // Adding 2 before the division by 3 rounds the rows up: a capacity of 10 gives 12 / 3 = 4 rows
    // and a height of 0.352, while 9 gives 3 rows.
    const float height = static_cast<float>((capacity + 2) / kInventoryColumns) * kSlotSize;
    auto content = std::make_unique<ui::PressableContainer>(core::EngineString(pane == 0 ? "int" : "nt"));
    content->set_extent(core::Vec2(kSlotSize * kInventoryColumns, height));
    for (int32_t i = 0; i < capacity; ++i) {
        std::unique_ptr<ui::PressableWidget> slot = make_slot_widget();
        // Positions count upwards from the bottom, so slot 0 goes in the top row. With a height of
        // 0.352, slot 4 has column 1 and row 1 and lands at x 0.088 and y 0.352 - 0.176 = 0.176.
        slot->relative_position = core::Vec2(static_cast<float>(i % kInventoryColumns) * kSlotSize,
                                             height - static_cast<float>(i / kInventoryColumns + 1) * kSlotSize);
        ui::Widget& placed = content->add_child(std::move(slot));
        slot_widget[pane][i] = &placed;
        // The dirty flag and the price of a new widget mark the slot as not drawn yet, for the
        // refresh that create() runs once the panes are built.
        slot_flags[pane][i] = kSlotDirty;
        slot_price[pane][i] = kUnsetPrice;
    }
    // The pointer must be taken before content is moved into the scroll panel below; afterwards
    // content.get() would be null.
    grid[pane] = content.get();
    // A grid shorter than the configured area shrinks the visible part to its own height, so no
    // empty strip is shown.
    const float visible = std::min(inventory_variable("inv_visible_inventory_area"), height);
    ui::ScrollBar& bar = ui::create_scroll_bar(*root,
                                               core::EngineString(pane == 0 ? "inv_s_inventory1" : "inv_s_inventory2"));
    std::unique_ptr<ui::ScrollPanel> panel = ui::create_scroll_panel(
        std::move(content), core::EngineString(pane == 0 ? "inv_sc_inventory1_outer" : "inv_sc_inventory2_outer"),
        &bar);
    // The layout's y serves as the top edge. Taking off the visible height turns it into the lower
    // edge that the position stands for, so the top stays put whatever the height.
    panel->set_position(core::Vec2(panel->position.x, panel->position.y - visible));
    panel->set_extent(core::Vec2(panel->extent_max.x, visible));
    panel->update_scroll_bars();
    scroll_panel[pane] = static_cast<ui::ScrollPanel*>(&root->add_child(std::move(panel)));

    gold_text[pane] = &add_laid_out_widget(*root, pane == 0 ? "inv_t_gold1" : "inv_t_gold2");
    // The discard pile shows no gold, so its text is left empty.
    if (!(pane == kOtherInventory && is_discard_pile()))
        update_gold_text(pane);
    name_text[pane] = &add_laid_out_widget(*root, pane == 0 ? "inv_t_name1" : "inv_t_name2");
    // In exchange and chest modes the second pane is given no name here.
    if (pane == kPlayerInventory) {
        if (const script::Troop* player = pane_troop(pane))
            name_text[pane]->set_text(player->get_name());
    } else if (mode == kModeDump) {
        name_text[pane]->set_text(inventory_text("ui_dump"));
    } else if (mode == kModeTrade) {
        if (const script::Troop* other = pane_troop(pane))
            name_text[pane]->set_text(other->get_name());
    }
}

// Builds the slots and captions of one troop's equipment inside a container that reuses a single
// layout. The second panel is the same picture moved left by the configured distance.
void InventoryWindow::build_equipment_panel(int32_t panel)
{
    const float shift = panel == 0 ? 0.0f : -inventory_variable("inv_equipment_menu_x_a");
    const float x = inventory_variable("inv_equipment_x");
    const float y = inventory_variable("inv_equipment_y");
    const float armour_x = inventory_variable("inv_armor_x");
    const float horse_y = inventory_variable("inv_horse_y");
    // The index here is the equipment slot number used by the flag and price arrays, so the order
    // matters. Slots 0 to 3 run down one column and 4 to 6 down another, 7 and 8 stand to the left
    // of that, and 9 is kept off screen so that all ten entries still have a widget.
    const core::Vec2 positions[kShownEquipment] = {
        {x, y},
        {x, y - kSlotSize},
        {x, y - 2.0f * kSlotSize},
        {x, y - 3.0f * kSlotSize},
        {armour_x, y},
        {armour_x, y - kSlotSize},
        {armour_x, y - 2.0f * kSlotSize},
        {armour_x - kSlotSize, y - kSlotSize},
        {armour_x - kSlotSize, horse_y},
        {kInventoryOffScreen, kInventoryOffScreen},
    };
    auto container = std::make_unique<ui::PressableContainer>(core::EngineString(panel == 0 ? "inv" : "nv"));
    apply_widget_layout(*container, core::EngineString("inv_im_equipment_menu"));
    container->set_position(core::Vec2(container->position.x + shift, container->position.y));
    container->set_text(core::EngineString());
    struct Caption {
        const char* key;
        core::Vec2 at;
    };
    // Captions sit 0.095 above the slot they head, a little more than a slot's 0.088. The outfit
    // caption is moved half a slot left to stand between the two armour columns.
    const Caption captions[] = {
        {"ui_outfit", {armour_x - kSlotSize / 2.0f, y + kInventoryCaptionRise}},
        {"ui_arms", {x, y + kInventoryCaptionRise}},
        {"ui_horse", {armour_x - kSlotSize, horse_y + kInventoryCaptionRise}},
    };
    for (const Caption& caption : captions) {
        auto label = std::make_unique<ui::Widget>();
        label->set_extent(kInventoryCaptionSize);
        label->set_text_flags(kInventoryCaptionFlags);
        label->set_text_color(kInventoryCaptionColour);
        label->relative_position = caption.at;
        ui::Widget& placed = container->add_child(std::move(label));
        placed.set_text(inventory_text(caption.key));
    }
    for (int32_t j = 0; j < kShownEquipment; ++j) {
        std::unique_ptr<ui::PressableWidget> slot = make_slot_widget();
        // The equipment panel's slots start with the background hidden.
        slot->mesh_visible[0] = false;
        slot->relative_position = positions[j];
        equipment_slot_widget[panel][j] = &container->add_child(std::move(slot));
        equipment_slot_flags[panel][j] = kSlotDirty;
        equipment_slot_price[panel][j] = kUnsetPrice;
    }
    equipment_panel[panel] = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(container)));
}

// Adds the leave button, the total cost and four armour lines for each panel. It uses panel_count,
// which create() must have set by then.
void InventoryWindow::build_texts()
{
    const core::EngineString leave_layout("inv_b_leave");
    leave_button = &ui::create_short_button(*root, inventory_text("ui_return"), -1.0f, -1.0f,
                                            inventory_variable("inv_b_leave_h"));
    apply_widget_layout(*leave_button, leave_layout);
    total_cost_text = &add_laid_out_widget(*root, "inv_t_total_cost");
    total_cost_text->set_text(inventory_text("ui_no_cost"));
    const float step = inventory_variable("inv_t_armor_y_a");
    for (int32_t panel = 0; panel < panel_count; ++panel) {
        for (int32_t row = 0; row < kInventoryArmourRows; ++row) {
            ui::Widget& text = add_laid_out_widget(*root, panel == 0 ? "inv_t_armor_base" : "inv_t_armor_base2");
            // All four rows share one layout and each is moved down by a step, so row 2 lies two
            // steps below row 0.
            text.set_position(core::Vec2(text.position.x, text.position.y - static_cast<float>(row) * step));
            armour_text[panel][row] = &text;
        }
    }
}

// Finds out whether the merchant travels in the player's own party. The flag is cleared first, so
// it is false in every mode but trade and when there is no game or party.
void InventoryWindow::find_companion_merchant()
{
    trading_with_companion = false;
    const campaign::Game* game = campaign::game();
    if (mode != kModeTrade || !game)
        return;
    const campaign::Party* party = game->get_party(game->main_party);
    if (!party)
        return;
    // Stack 0 is passed over and the search ends at the first prisoner stack, so a prisoner of the
    // same troop does not count as a companion.
    for (int32_t i = 1; i < party->stack_count; ++i) {
        const campaign::PartyStack& stack = party->get_stack(i);
        if (stack.is_prisoner())
            break;
        if (stack.troop == subject)
            trading_with_companion = true;
    }
}

void InventoryWindow::show_trade_tutorial()
{
    campaign::Game* game = campaign::game();
    if (!game || mode != kModeTrade || (game->inventory_flags & kInventoryTutorialFlag) != 0 ||
        config::settings::campaign.bSkipTutorial)
        return;
    auto* message = dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
    // The flag lives in the game and is set even if there is no message window, so the tutorial is
    // tried only once per game.
    game->inventory_flags |= kInventoryTutorialFlag;
    if (!message)
        return;
    message->setup_message(inventory_text("ui_tutorial"), inventory_text("ui_tutorial_inventory"));
    ui::ui_manager().reset_tooltip(nullptr, true);
    ui::window_stack().push(ui::WindowId::message);
}

// The steps depend on each other: the subject must be known before capacities and names are read,
// and pane_count and panel_count before the build loops run. The refreshes come last because they
// work on widgets that must already exist.
void InventoryWindow::create()
{
    preview_view = {0, 0};
    for (auto& flags : slot_flags)
        flags.fill(0);
    for (auto& flags : equipment_slot_flags)
        flags.fill(0);
    for (auto& widgets : slot_widget)
        widgets.fill(nullptr);
    apply_subject_rule();
    pending_money = 0;
    holding = 0;
    held_item = script::ItemSlot();
    // The pointers cleared below led into the tree of an earlier opening, so they are emptied
    // together with the reset.
    ui::ui_manager().reset();
    afford_answer = dump_answer = kNoAnswer;
    preview = {nullptr, nullptr};
    preview_shadow = {nullptr, nullptr};
    grid = {nullptr, nullptr};
    scroll_panel = {nullptr, nullptr};
    equipment_panel = {nullptr, nullptr};
    armour_text = {};
    equipment_background = nullptr;

    auto screen = std::make_unique<ui::ScreenRoot>(core::EngineString(kRootName));
    screen->set_position(kInventoryRootCorner);
    screen->set_extent(kInventoryRootExtent);
    screen->set_mesh_fitted_to_widget(0, ui::copy_ui_mesh(core::EngineString("inventory_window_b")));
    ui::UiManager& ui = ui::ui_manager();
    ui.stop_input = true;
    root = static_cast<ui::ScreenRoot*>(&ui.add_top_level(std::move(screen)));

    if (mode == kModeEquipOther)
        equipment_background = &add_laid_out_widget(*root, "inv_i_equipment_pangel_bg", "inventory_equipment_panel");
    for (int32_t i = 0; i < static_cast<int32_t>(hinges.size()); ++i) {
        // The layout keys count from 1, so hinges[0] takes inv_hinge1 and the last one inv_hinge4.
        const core::EngineString key = core::EngineString::format("inv_hinge%d", i + 1);
        hinges[i] = &add_laid_out_widget(*root, key.c_str(), "inventory_window_hinge");
    }
    root->set_text(core::EngineString());
    update_character_preview(0, pane_troop_id(kPlayerInventory));
    if (mode == kModeEquipOther)
        update_character_preview(1, subject);

    // This relies on the dump, exchange, trade and chest modes being the consecutive values 0 to
    // 3. The companion mode shows one inventory but two equipment panels.
    const bool two_panes = mode >= kModeDump && mode <= kModeChest;
    pane_count = two_panes ? 2 : 1;
    panel_count = mode == kModeEquipOther ? 2 : 1;
    for (int32_t pane = 0; pane < pane_count; ++pane)
        build_pane(pane);
    for (int32_t panel = 0; panel < panel_count; ++panel)
        build_equipment_panel(panel);
    build_texts();
    find_companion_merchant();
    for (int32_t pane = 0; pane < pane_count; ++pane)
        refresh_inventory_slots(pane);
    for (int32_t panel = 0; panel < panel_count; ++panel)
        refresh_equipment_slots(panel);
    for (int32_t panel = 0; panel < panel_count; ++panel)
        update_armour_texts(panel);
    show_trade_tutorial();
}

void InventoryWindow::close()
{
    ui::ui_manager().reset();
    root = nullptr;
    leave_button = nullptr;
    total_cost_text = nullptr;
}

void InventoryWindow::update(float seconds)
{
    (void)seconds;
    if (!root)
        return;
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    InventoryScreenSize& remembered = remembered_screen_size();
    // The first update only records the size; the previews are fitted again when a later one
    // differs.
    if (remembered.width < 0) {
        remembered = {screen.width, screen.height};
    } else if (remembered.width != screen.width || remembered.height != screen.height) {
        fit_previews();
        remembered = {screen.width, screen.height};
    }
    mark_inventory_visited();

    ui::UiManager& ui = ui::ui_manager();
    if (ui.wheel_delta != 0) {
        // The second pane lies in the left half of the screen and the player's in the right. With
        // a single pane the wheel scrolls that one wherever the mouse is.
        const bool second = pane_count == 2 && ui.mouse_position.x < 0.5f;
        if (ui::ScrollPanel* panel = scroll_panel[second ? 1 : 0])
            panel->scroll_by_wheel(ui.wheel_delta);
    }
    const input::InputState& keys = input::input_state();
    // In cheat mode, pressing X while the left Ctrl is held adds 1000 gold to the player's troop,
    // and the text is then refreshed to match.
    if (config::settings::general.bCheatMode && keys.is_key_pressed(kInventoryKeyX) &&
        keys.is_key_down(kInventoryKeyLeftCtrl)) {
        if (campaign::Game* game = campaign::game())
            game->add_troop_gold(kInventoryCheatGold, game->player_troop);
        update_gold_text(kPlayerInventory);
    }
    for (int32_t which = 0; which < 2; ++which) {
        if (preview[which] && preview[which]->take_event(ui::kEventActivated)) {
            // Each click shows the next of four views, and view 3 goes back to 0.
            preview_view[which] = (preview_view[which] + 1) % 4;
            update_character_preview(which, which == 0 ? pane_troop_id(kPlayerInventory) : subject);
        }
    }
    handle_slot_events();
    // root is tested again in case handling the slots has closed the window, which clears it.
    if (!root)
        return;
    const bool clicked = leave_button && leave_button->take_event(ui::kEventActivated);
    // Escape leaves only when no money is pending, while the button may ask at any time. Neither
    // works with an item in hand.
    const bool escaped = keys.is_key_pressed(kInventoryKeyEscape) && pending_money == 0;
    // Called every frame, even with false, because it also evaluates the answers to the questions
    // asked on leaving.
    settle_and_leave((clicked || escaped) && !is_carrying());
}

}  // namespace zyn::windows

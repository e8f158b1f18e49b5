/*
 * Shows the game menu whose id is the Game's window_state. Opening it runs the menu's operations,
 * builds a text panel above a scrolling column of option buttons, and fills the buttons with the
 * options whose conditions pass. Each frame then updates the presentation, answers the wheel and
 * the window keys, runs the consequences of a chosen option and ends in hand_over, which acts on
 * the screen that scripts left pending. Scripts can end the Game or change the menu table, so the
 * menu is found by its id again after a block has run. The widgets belong to the tree under
 * menu_root; the members only point into it.
 */
#include "windows/menus/menu_window.h"

#include <algorithm>
#include <memory>

#include "campaign/game.h"
#include "campaign/menus/game_menu.h"
#include "campaign/text_tokens.h"
#include "config/game_variables.h"
#include "core/log/log.h"
#include "graphics/graphics_manager.h"
#include "input/game_keys.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/rendering/tableau_rendering.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_interpreter.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

namespace {

constexpr float kMenuDefaultWidth = 0.65f;  // "game_menu_width" and "game_menu_top_width" missing or 0
constexpr float kMenuOptionHeight = 0.04f;
constexpr float kMenuOptionsMinHeight = 0.24f;
constexpr float kMenuTextPanelX = 0.01f;
constexpr float kMenuTextPanelY = 0.38f;
constexpr float kMenuTextPanelHeight = 0.31f;
constexpr float kMenuOptionsPanelX = 0.01f;
constexpr float kMenuOptionsPanelY = 0.02f;
constexpr float kMenuOptionsPanelHeight = 0.36f;
constexpr float kMenuOptionsPanelSpare = 0.1f;  // the options panel is this much wider than the menu
constexpr float kMenuOptionsBarGap = 0.05f;
constexpr float kMenuOptionsBarWidth = 0.01f;
constexpr float kMenuButtonSpare = 0.01f;  // a button is this much narrower than the menu
constexpr float kMenuPictureStart = 0.1f;
constexpr float kMenuPictureExtent = 0.00001f;
// A stored 250 stands for 0.25 of the screen as a position, or for a scale of 0.25.
constexpr float kMenuPictureUnits = 1000.0f;  // the picture's position and scale in thousandths
constexpr float kMenuWideScreen = 1.35f;      // width / height above which the mesh may keep 4:3
constexpr float kMenuFourToThree = 1.33f;
constexpr float kMenuWheelTextAbove = 0.3f;  // the wheel scrolls the text above this height
constexpr uint32_t kMenuTextFlags = 784;
constexpr uint32_t kMenuHighlightTextColor = 0xFF55FF50;
constexpr uint32_t kMenuRootTextColor = 0xFFFFFFFF;
constexpr uint32_t kMenuBadIdColor = 0xFFFF4040;
constexpr int32_t kMenuPictureKey = 0;
constexpr int32_t kMenuPictureX = 1;
constexpr int32_t kMenuPictureY = 2;
constexpr int32_t kMenuPictureScale = 3;
constexpr int32_t kMenuBackgroundSlot = 0;
constexpr int32_t kMenuMeshSlot = 4;

// The game keys that open windows from a menu that allows them.
constexpr int32_t kGameKeyCharacterWindow = 43;
constexpr int32_t kGameKeyInventoryWindow = 44;
constexpr int32_t kGameKeyPartyWindow = 45;
constexpr int32_t kGameKeyQuestsWindow = 46;
constexpr int32_t kGameKeyGameLogWindow = 47;
constexpr int32_t kQuestsNoteKind = 4;

float layout_width(const char* key)
{
    const float width = config::get_game_variable_float(key, 0.0f);
    return width != 0.0f ? width : kMenuDefaultWidth;
}

core::EngineString shown_menu_text(const core::EngineString& text)
{
    core::EngineString substituted;
    campaign::substitute_text_tokens(substituted, text, false);
    return substituted;
}

float screen_width_over_height()
{
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    // A height of 0 gives 4:3, which lies below kMenuWideScreen, so the menu's mesh is then left
    // unscaled and nothing is divided by zero.
    return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 4.0f / 3.0f;
}

// Opens the window with this one to return to.
void open_from_menu(ui::WindowId id, int32_t window_mode, int32_t subject = 0, int32_t second_subject = 0)
{
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id)) {
        window->next_window = ui::window_slot(ui::WindowId::game_menu);
        window->mode = window_mode;
        window->subject = subject;
        window->second_subject = second_subject;
    }
    stack.switch_to(id);
}

}  // namespace

// The running-presentation pointer is shared by the whole UI, so it is cleared if it still names
// this window's member, which is about to be destroyed. A presentation started by another window
// is left alone.
MenuWindow::~MenuWindow()
{
    if (ui::running_presentation() == &menu_presentation)
        ui::set_running_presentation(nullptr);
    menu_presentation.overlays.clear();
    menu_presentation.root = nullptr;
}

void MenuWindow::close()
{
    // stop comes before the reset, while the presentation's widgets still exist. It is called only
    // if this menu started a presentation and that one is still the running one.
    if (menu_root && menu_presentation.kind_id >= 0 && ui::running_presentation() == &menu_presentation)
        menu_presentation.stop();
    ui::ui_manager().reset();
    // After the reset these pointers would name destroyed widgets. refresh_options tests
    // text_panel for null, so it does nothing on a closed window.
    menu_root = nullptr;
    menu_presentation.root = nullptr;
    menu_presentation.overlays.clear();
    option_buttons.fill(nullptr);
    text_widget = nullptr;
    text_panel = nullptr;
    options_panel = nullptr;
    picture = nullptr;
}

// The order matters: old widgets and pending screens go first, then the operations run, and only
// then are the widgets built from what the operations left behind. An unknown menu id returns
// early with m_bad_menu set, so no window is switched while this one is still opening.
void MenuWindow::create()
{
    campaign::Game* game = campaign::game();
    const campaign::GameMenu* menu = game ? campaign::find_game_menu(game->window_state) : nullptr;
    bool show_menu = true;
    ui::ui_manager().reset();
    sound::stop_all_sounds(false);
    menu_root = nullptr;
    menu_presentation.root = nullptr;
    menu_presentation.overlays.clear();
    menu_presentation.kind_id = -1;
    option_buttons.fill(nullptr);
    shown_count = 0;
    m_bad_menu = menu == nullptr;
    if (m_bad_menu)
        return;  // the first frame closes to the map
    // Entries from before this menu are dropped, so a pending screen found later was pushed by
    // this menu's own scripts.
    game->screen_stack.clear();
    game->pending_menu_result = 0;
    // The picture values start from the menu record, with no tableau. They are set before the
    // operations and read after them in build_widgets, so a value that a script writes there wins.
    game->menu_window_values.mesh = menu->mesh_name;
    game->menu_window_values.tableau = -1;
    // Copies: the operations may change what the menu record shows next.
    const uint32_t text_color = menu->text_color();
    const uint32_t flags = menu->menu_flags();
    const int32_t menu_id = game->window_state;
    script::run_statement_block(campaign::find_game_menu(menu_id)->operations, campaign::kMenuScriptContext, 0, 0,
                                nullptr, nullptr);
    // The operations may end the game, which opens the main menu in place
    // of this window: nothing of it is left to build.
    if (campaign::game() != game)
        return;
    // The operations have already asked for another screen. The menu is then built without text or
    // options, and the first update hands over to that screen.
    if (!game->screen_stack.empty() && game->screen_stack.back().kind != 0)
        show_menu = false;
    build_widgets(show_menu, text_color, flags);
}

// Expects a Game and a freshly reset UI manager. With show_menu false the panels and hidden
// buttons are still made, so the other methods find their widgets, but no mesh, text, option or
// presentation is added.
void MenuWindow::build_widgets(bool show_menu, uint32_t text_color, uint32_t menu_flags)
{
    campaign::Game& game = *campaign::game();
    ui::UiManager& manager = ui::ui_manager();
    menu_root = &ui::create_screen_root(core::EngineString(kRootName), false);
    manager.stop_input = true;
    // Reset before refresh_options runs the conditions and read when the presentation starts
    // below; it stays -1 unless something sets it in between.
    game.pending_menu_id = -1;
    picture = &ui::create_plain_widget_at(*menu_root, core::EngineString(), kMenuPictureStart, kMenuPictureStart,
                                          kMenuPictureExtent, kMenuPictureExtent);
    picture->hide();
    if (show_menu) {
        const campaign::MenuPicture& values = game.menu_window_values;
        // The mesh name "none" means a menu without a mesh. The mesh is copied because the fitting
        // below changes its vertices, and the resource manager's mesh must keep its shape for
        // other users.
        if (values.mesh != "none") {
            std::unique_ptr<resources::Mesh> copy =
                resources::resource_manager().get_mesh(values.mesh) != nullptr
                    ? resources::resource_manager().get_mesh(values.mesh)->create_copy()
                    : nullptr;
            const float aspect = screen_width_over_height();
            if (copy && (menu_flags & campaign::kMenuKeepsMeshAspect) != 0 && aspect > kMenuWideScreen) {
                // At 16:9 the aspect is about 1.778, so the x scale is 1.33 / 1.778 = 0.748 and
                // the shift is 0.252. Together they make 1, so a mesh spanning 0 to 1 keeps its
                // right edge at the screen's edge and leaves the free strip on the left.
                copy->scale_axes(core::Vec3(kMenuFourToThree / aspect, 1.0f, 1.0f), false, 1.0f);
                copy->translate(core::Vec3(1.0f - kMenuFourToThree / aspect, 0.0f, 0.0f));
            }
            if (copy)
                menu_root->set_mesh(kMenuMeshSlot, std::move(copy));
        }
        if (values.tableau >= 0) {
            std::unique_ptr<resources::Mesh> tableau = scene::create_tableau_mesh(values.tableau,
                                                                                  values.values[kMenuPictureKey]);
            const float scale = static_cast<float>(values.values[kMenuPictureScale]) / kMenuPictureUnits;
            // A scale of 0 counts as not set and leaves the tableau at its own size, as 1000 does.
            if (tableau && scale != 0.0f && scale != 1.0f)
                tableau->scale(scale);
            if (tableau) {
                picture->set_mesh(0, std::move(tableau));
                picture->set_position(core::Vec2(static_cast<float>(values.values[kMenuPictureX]) / kMenuPictureUnits,
                                                 static_cast<float>(values.values[kMenuPictureY]) / kMenuPictureUnits));
                picture->show();
            }
        }
    }
    menu_root->set_text_color(kMenuRootTextColor);
    shown_count = 0;

    auto text_content = std::make_unique<ui::WidgetContainer>(menu_root->name.concat_cstr("_text_container"));
    text_content->set_position(core::Vec2());
    text_widget = &ui::create_plain_widget_at(*text_content, core::EngineString(), 0.0f, 0.0f, 1.0f, 0.75f);
    text_widget->set_text_flags(kMenuTextFlags);
    text_widget->set_text_color(text_color);
    ui::ScrollBar& text_bar = ui::create_scroll_bar_in(*menu_root);
    auto text_scroll = std::make_unique<ui::ScrollPanel>(menu_root->name.concat_cstr("_text"));
    text_scroll->bars[1] = &text_bar;
    // add_child takes ownership and returns the child, so the raw pointer kept in content stays
    // valid as long as the scroll panel lives.
    text_scroll->content = static_cast<ui::WidgetContainer*>(&text_scroll->add_child(std::move(text_content)));
    text_scroll->set_position(core::Vec2(kMenuTextPanelX, kMenuTextPanelY));
    text_scroll->set_view_size(core::Vec2(layout_width("game_menu_top_width"), kMenuTextPanelHeight));
    text_panel = static_cast<ui::ScrollPanel*>(&menu_root->add_child(std::move(text_scroll)));
    // The panel's natural size gives its text the menus' text scale.
    text_panel->set_size(core::Vec2(1.0f, 1.0f));

    const float width = layout_width("game_menu_width");
    auto buttons = std::make_unique<ui::WidgetContainer>(menu_root->name.concat_cstr("_buttons"));
    buttons->set_position(core::Vec2());
    // All the buttons are made once and hidden. refresh_options only fills, shows and places them,
    // so a refresh creates no widgets and the pointers in option_buttons stay valid until the
    // window closes.
    for (ui::ImageButton*& slot : option_buttons) {
        auto button = std::make_unique<ui::ImageButton>();
        button->set_highlight_text_color(kMenuHighlightTextColor);
        button->set_text_color(text_color);
        button->set_extent(core::Vec2(width - kMenuButtonSpare, kMenuOptionHeight));
        button->hide();
        slot = static_cast<ui::ImageButton*>(&buttons->add_child(std::move(button)));
    }
    ui::ScrollBar& options_bar = ui::create_scroll_bar_at(*menu_root, width + kMenuOptionsBarGap, kMenuOptionsPanelY,
                                                          kMenuOptionsBarWidth, kMenuOptionsPanelHeight);
    options_panel = static_cast<ui::ScrollPanel*>(&menu_root->add_child(
        ui::create_scroll_panel_at(std::move(buttons), core::Vec2(kMenuOptionsPanelX, kMenuOptionsPanelY),
                                   core::Vec2(width + kMenuOptionsPanelSpare, kMenuOptionsPanelHeight), &options_bar)));

    if (!show_menu)
        return;
    refresh_options();
    // The presentation starts after the options are filled in, because their conditions are
    // scripts that run first.
    menu_presentation.start(*menu_root, game.pending_menu_id);
    // The standard background is used when no presentation started, or when one started but put no
    // mesh into the background slot. A missing mesh leaves the slot as it is.
    if (menu_presentation.kind_id < 0 || !menu_root->meshes[kMenuBackgroundSlot]) {
        if (resources::Mesh* background = resources::resource_manager().get_mesh(core::EngineString("meeting_window")))
            menu_root->set_mesh_fitted_to_widget(kMenuBackgroundSlot, background->create_copy());
    }
}

// Rebuilds the text and the list of options from the current menu, running the condition block of
// each item until the buttons run out. Items past kMaxShownOptions passing ones are not tested.
// Without a menu or before the widgets exist it does nothing.
void MenuWindow::refresh_options()
{
    campaign::Game* game = campaign::game();
    campaign::GameMenu* menu = game ? campaign::find_game_menu(game->window_state) : nullptr;
    if (!menu || !text_panel)
        return;
    game->menu_window_text = shown_menu_text(menu->shown_text());
    text_panel->set_content_text(game->menu_window_text.strip_markup_tags());
    for (ui::ImageButton* button : option_buttons) {
        button->hide();
        button->enable();
    }
    shown_count = 0;
    // In an auto-select menu the buttons stay hidden, but the passing items are still counted and
    // recorded, because chosen_option takes the first of them.
    const bool auto_select = (menu->menu_flags() & campaign::kMenuAutoSelect) != 0;
    for (size_t i = 0; i < menu->items.size() && shown_count < kMaxShownOptions; ++i) {
        // A condition block can mark its own option as disabled or give it a tooltip. Both are
        // cleared before each block, or one option's marks would carry over to the next.
        game->option_disabled = 0;
        game->option_tooltip.clear();
        if (!script::run_statement_block(menu->items[i].conditions, campaign::kMenuScriptContext, 0, 0, nullptr,
                                         nullptr))
            continue;
        // The conditions may have reloaded the table: the menu is looked up again.
        menu = campaign::find_game_menu(game->window_state);
        // The new table may hold fewer items, so the index is checked again before the item is
        // read.
        if (!menu || i >= menu->items.size())
            break;
        ui::ImageButton& button = *option_buttons[static_cast<size_t>(shown_count)];
        button.set_text(shown_menu_text(menu->items[i].shown_text()).strip_markup_tags());
        if (!auto_select)
            button.show();
        if (game->option_disabled != 0)
            button.disable();
        if (!game->option_tooltip.empty())
            button.set_tooltip(game->option_tooltip, true);
        // Items that fail take no button, so a button's number differs from its item's. If items
        // 0, 2 and 3 pass, shown_items starts 0, 2, 3 and a click on the second button runs item
        // 2.
        shown_items[static_cast<size_t>(shown_count)] = static_cast<int32_t>(i);
        ++shown_count;
    }
    // Three options need 0.12, which is raised to the minimum of 0.24; eight need 0.32, and that
    // becomes the height of the scrolled content.
    const float height = std::max(kMenuOptionHeight * static_cast<float>(shown_count), kMenuOptionsMinHeight);
    const float width = layout_width("game_menu_width");
    for (int32_t k = 0; k < kMaxShownOptions; ++k) {
        ui::ImageButton& button = *option_buttons[static_cast<size_t>(k)];
        // Buttons are centred and stacked from the top down. With a height of 0.24 the first sits
        // at 0.20, the second at 0.16 and the third at 0.12.
        button.set_position(core::Vec2(width / 2.0f - button.extent_max.x / 2.0f,
                                       height - static_cast<float>(k + 1) * kMenuOptionHeight));
    }
    if (options_panel && options_panel->content) {
        // The content gets its new extent before the bars are updated, since they depend on how
        // much of it overflows the panel.
        options_panel->content->set_extent(core::Vec2(width + kMenuOptionsPanelSpare, height));
        options_panel->update_scroll_bars();
    }
}

// The steps run in a fixed order: presentation, table clean-up, wheel, keys, chosen option,
// hand-over. A step that leaves the menu returns at once, so the later ones don't act for a window
// that is no longer current.
void MenuWindow::update(float seconds)
{
    (void)seconds;
    if (m_bad_menu) {
        close_to_map();
        return;
    }
    menu_presentation.update();
    // No menu block runs here: what scripts took out of the table can go.
    campaign::collect_retired_game_menus();
    campaign::Game* game = campaign::game();
    // Looked up only after the clean-up, so the pointer can't name a record that was just
    // collected. The id may also have changed since the last frame.
    const campaign::GameMenu* menu = game ? campaign::find_game_menu(game->window_state) : nullptr;
    if (!menu) {
        close_to_map();
        return;
    }
    const uint32_t flags = menu->menu_flags();
    ui::UiManager& manager = ui::ui_manager();
    if (manager.wheel_delta != 0 && text_panel && options_panel) {
        if (manager.mouse_position.y >= kMenuWheelTextAbove)
            text_panel->scroll_by_wheel(manager.wheel_delta);
        else
            options_panel->scroll_by_wheel(manager.wheel_delta);
    }
    if (handle_keys(flags))
        return;
    const int32_t chosen = chosen_option(flags);
    if (chosen >= 0) {
        // Cleared before the consequences run, so a value found there afterwards comes from this
        // option and not from an earlier one.
        game->request_value = 0;
        script::run_statement_block(
            campaign::find_game_menu(game->window_state)->items[static_cast<size_t>(chosen)].consequences,
            campaign::kMenuScriptContext, 0, 0, nullptr, nullptr);
        // An option that ended the game has opened the main menu already.
        if (campaign::game() != game)
            return;
    }
    // Runs even when nothing was chosen, because the menu's operations may have left a screen
    // pending before the first frame.
    hand_over();
}

// Returns true when a key was used up, and update then ends the frame. kMenuNoKeys turns off all
// the keys here; kMenuWindowKeys is needed for the inventory, party, character and quests keys,
// while the game log key works without it.
bool MenuWindow::handle_keys(uint32_t menu_flags)
{
    if ((menu_flags & campaign::kMenuNoKeys) != 0)
        return false;
    campaign::Game& game = *campaign::game();
    if ((menu_flags & campaign::kMenuWindowKeys) != 0) {
        if (input::is_game_key_pressed(kGameKeyInventoryWindow)) {
            open_from_menu(ui::WindowId::inventory, 0);
            return true;
        }
        if (input::is_game_key_pressed(kGameKeyPartyWindow)) {
            open_from_menu(ui::WindowId::party, 0);
            return true;
        }
        if (input::is_game_key_pressed(kGameKeyCharacterWindow)) {
            // Register 0 is the script's answer: it is zeroed first, and a script that leaves
            // another value there keeps the character window shut. The key counts as used either
            // way.
            script::script_context().registers[0] = 0;
            script::run_engine_script(script::kHookGameCharacterScreenRequested, game.player_troop, 0);
            if (script::script_context().registers[0] == 0)
                open_from_menu(ui::WindowId::character, 0, game.player_troop);
            return true;
        }
        if (input::is_game_key_pressed(kGameKeyQuestsWindow)) {
            // The notes window is shared by several kinds of notes, so the kind and the entry are
            // chosen before it opens.
            game.note_kind = kQuestsNoteKind;
            game.note_entry = 0;
            open_from_menu(ui::WindowId::notes, 0);
            return true;
        }
    }
    if (input::is_game_key_pressed(kGameKeyGameLogWindow)) {
        open_from_menu(ui::WindowId::game_log, 0);
        return true;
    }
    return false;
}

// Returns an index into the menu's items, not a button number, or -1 when nothing is chosen. An
// auto-select menu gives its first passing item without waiting for a click.
int32_t MenuWindow::chosen_option(uint32_t menu_flags)
{
    if ((menu_flags & campaign::kMenuAutoSelect) != 0 && shown_count > 0)
        return shown_items[0];
    const campaign::Game& game = *campaign::game();
    // While a screen is pending no click is accepted, so a second option can't run before
    // hand_over has dealt with the first one's request.
    if (!game.screen_stack.empty() && game.screen_stack.back().kind != 0)
        return -1;
    int32_t chosen = -1;
    // The loop doesn't stop at the first hit: take_event is asked of each shown button so that no
    // activation is left for a later frame. If two were activated, the lower one wins.
    for (int32_t k = 0; k < shown_count; ++k) {
        ui::ImageButton* button = option_buttons[static_cast<size_t>(k)];
        if (button && button->take_event(ui::kEventActivated))
            chosen = shown_items[static_cast<size_t>(k)];
    }
    return chosen;
}

// Leaves for the map when the menu id has no record, telling the player and the log which id it
// was; -1 is reported when there is no Game. The flag is cleared so that the next opening starts
// afresh.
void MenuWindow::close_to_map()
{
    const campaign::Game* game = campaign::game();
    const core::EngineString message = core::EngineString::format("The game menu %d does not exist; back to the map.",
                                                                  game ? game->window_state : -1);
    core::log_message("%s", message.c_str());
    ui::ui_manager().display_message(message, kMenuBadIdColor);
    m_bad_menu = false;
    ui::window_stack().switch_to(ui::WindowId::campaign_map);
}

}  // namespace zyn::windows

/*
 * Provides the part the options tabs share: the tab strip, the done button, the overall quality
 * choice, the scrolled panel of rows and the way out of a tab. The frame is created first, then a
 * tab adds its rows from the top down, and on each update it runs the quality and input handling.
 * Leaving happens in two stages: a target window is chosen and a restart notice may be shown,
 * then, once that message is no longer on top, the windows are switched. After the switch, the
 * settings are compared with the snapshot from creation and the differences are applied.
 */
#include "windows/options/options_frame.h"

#include <algorithm>
#include <memory>

#include "campaign/game.h"
#include "config/config_files.h"
#include "config/game_variables.h"
#include "config/rendering_settings.h"
#include "core/context/game_context.h"
#include "core/text/find_string.h"
#include "core/text/language_table.h"
#include "graphics/render_thread.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/tab_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_id.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/options/options_presets.h"

namespace zyn::windows {

// The order counts twice: the tabs are added to the strip in it, and options_entry_tab searches in
// it. The strip's tab width also assumes eight entries.
const OptionsTab kOptionsTabs[8] = {
    {"ui_battle_options", ui::window_slot(ui::WindowId::battle_options)},
    {"ui_campaign_options", ui::window_slot(ui::WindowId::campaign_options)},
    {"ui_multiplayer_options", ui::window_slot(ui::WindowId::multiplayer_options)},
    {"ui_video_options", ui::window_slot(ui::WindowId::screen_options)},
    {"ui_sound_options", ui::window_slot(ui::WindowId::sound_options)},
    {"ui_input_options", ui::window_slot(ui::WindowId::input_options)},
    {"ui_controls", ui::window_slot(ui::WindowId::controls_options)},
    {"ui_edit_mode_options", ui::window_slot(ui::WindowId::edit_mode_options)},
};

namespace {

constexpr int32_t kOptionsMainMenuId = ui::window_slot(ui::WindowId::main_menu);
constexpr int32_t kOptionsMessageId = ui::window_slot(ui::WindowId::message);
// The panel's rows may take up to 0.6 in height; taller contents are scrolled. The bottom value is
// the gap kept below the panel.
constexpr float kOptionsPanelWidth = 0.76f;
constexpr float kOptionsPanelTop = 0.6f;
constexpr float kOptionsPanelBottom = 0.05f;
constexpr float kOptionsRowLabelScale = 0.025f;
constexpr float kOptionsCaptionScale = 0.02f;
constexpr float kOptionsLeftCaptionX = 0.378f;
const core::Vec2 kOptionsCaptionExtent{0.043f, 0.03f};
constexpr uint32_t kOptionsRowLabelFlags = 4;
constexpr uint32_t kOptionsCentredFlags = ui::kTextCentred;
const char* const kOptionsQualityItems[kQualityPresetCount] = {"ui_custom", "ui_low", "ui_medium", "ui_high",
                                                               "ui_very_high"};

core::EngineString options_text(const char* key) { return core::EngineString(key); }

// A variable that is not defined reads as 0, so a missing entry puts a widget at 0 or gives it no
// size instead of stopping the window.
float options_variable(const char* key) { return config::get_game_variable_float(key, 0.0f); }

// The tooltip's key is the text's key with a suffix: "ui_client_port" looks for
// "ui_client_port_tooltip". The widget is left without a tooltip if the language has no such text.
// The caller must therefore pass the key, not the localized text.
void give_tooltip(ui::Widget& widget, const core::EngineString& text)
{
    const core::EngineString key = text.concat_cstr("_tooltip");
    if (const core::EngineString* tooltip = core::language_table().find_text(key))
        widget.set_tooltip(*tooltip, false);
}

ui::Widget& add_options_text(ui::WidgetContainer& parent, const core::EngineString& name,
                             const core::EngineString& text, core::Vec2 at, float scale, core::Vec2 extent,
                             uint32_t flags, uint32_t color)
{
    // The widget is created with the basics alone; extent, flags and colour follow, and
    // rebuild_text comes last so that the text is laid out with them.
    ui::Widget& widget = ui::create_text_widget(parent, name, text, at.x, at.y, scale);
    widget.set_extent(extent);
    widget.set_text_flags(flags);
    widget.set_text_color(color);
    widget.rebuild_text();
    return widget;
}

// Puts the separator before each entry but the first, so two entries give "a, b", one gives "a"
// and an empty list adds nothing.
void join_into(core::EngineString& out, const std::vector<core::EngineString>& list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out.append_cstr(", ");
        out.append(list[i]);
    }
}

}  // namespace

// The y axis points up, so a panel with fewer rows starts higher. Rows 0.2 high in total give a y
// of 0.45; rows 0.8 high would give a negative value, which is held at 0, so y is 0.05.
core::Vec2 options_panel_position(int32_t rows)
{
    const float rows_height = static_cast<float>(rows) * OptionsFrame::kRowStep;
    return {0.0f, std::max(kOptionsPanelTop - rows_height, 0.0f) + kOptionsPanelBottom};
}

// Pairs with options_panel_position to keep the top edge in place. Rows 0.2 high give a height of
// 0.21 and a top at 0.66; rows 0.8 high are cut to 0.6 and end at 0.65. The two functions have to
// be changed together.
core::Vec2 options_panel_extent(int32_t rows)
{
    const float rows_height = static_cast<float>(rows) * OptionsFrame::kRowStep;
    return {kOptionsPanelWidth, std::min(rows_height + 0.01f, kOptionsPanelTop)};
}

void OptionsFrame::create(ui::WidgetContainer& root, int32_t own, int32_t return_id, int32_t rows)
{
    text_color = config::get_game_variable_hex("options_window_text_color");
    own_window_id = own;
    return_window_id = return_id;
    // A negative target means that no switch is pending; handle_input tests for it and sets it
    // again once it has switched.
    target_window_id = -1;
    is_done = reopen_requested = false;
    root.set_mesh_fitted_to_widget(0, ui::copy_ui_mesh(options_text("options_window")));

    // One eighth of the strip's width for each of the eight tabs in kOptionsTabs.
    const float tab_width = options_variable("tab_sizex") * 0.125f;
    auto tabs = std::make_unique<ui::TabPanel>(options_text("options_tab"), own, tab_width);
    tabs->set_position(core::Vec2(options_variable("tab_posx"), options_variable("tab_posy")));
    tabs->set_extent(core::Vec2(options_variable("tab_sizex"), options_variable("tab_sizey")));
    for (const OptionsTab& tab : kOptionsTabs)
        tabs->add_tab(core::localize(options_text(tab.text_key)), tab.window_id);
    // The root takes ownership of the panel; the frame keeps a plain pointer, valid as long as the
    // root holds the child.
    tab_panel = &static_cast<ui::TabPanel&>(root.add_child(std::move(tabs)));

    logo = &ui::create_image_widget(root, options_text("options_logo"), options_text("drakhun_logo"),
                                    options_variable("options_game_logo_pos_x"),
                                    options_variable("options_game_logo_pos_y"),
                                    options_variable("options_game_logo_size_x"),
                                    options_variable("options_game_logo_size_y"));
    done_button = &ui::create_medium_text_button(root, options_text("done_button"), options_text("ui_done"),
                                                 options_variable("options_done_button_posx"),
                                                 options_variable("options_done_button_posy"), kOptionsRowLabelScale);
    // Starts with no text; update_difficulty_rating either fills and shows it or hides it.
    difficulty_text = &add_options_text(root, options_text("difficulty_rating_text"), core::EngineString(),
                                        {options_variable("options_difficulty_pos_x"),
                                         options_variable("options_difficulty_pos_y")},
                                        options_variable("options_difficulty_size"), {0.165f, 0.132f},
                                        kOptionsCentredFlags, text_color);
    update_difficulty_rating();
    quality_label = &add_options_text(root, options_text("overall_quality_text"), options_text("ui_overall_quality"),
                                      {options_variable("graphics_options_overall_label_posx"), 0.6f},
                                      kOptionsRowLabelScale, {0.19f, 0.03f}, kOptionsCentredFlags, text_color);
    quality_combo = &ui::create_combo_box(root, options_text("set_overall_quality_combo"),
                                          options_variable("graphics_options_overall_combo_posx"), 0.56f,
                                          options_variable("graphics_options_overall_combo_text_size"));
    for (const char* item : kOptionsQualityItems)
        quality_combo->add_item(core::localize(options_text(item)));
    // Starting from the stored preset matters to update_quality_preset, which treats a value
    // different from iPreset as a change.
    quality_combo->set_int_value(config::settings::graphics.iPreset);

    label_size = {0.32f, 0.03f};
    label_x = 0.05f;
    check_box_x = 0.057f;
    selector_x = 0.38f;
    slider_x = 0.433f;
    combo_x = 0.435f;
    value_x = 0.663f;
    // The first row sits at the top of the panel's contents and next_row moves down. With 5 rows
    // it starts four steps above 0.01 and the fifth lands on 0.01; a count that is too small would
    // push the last rows below zero. The controls sit 0.002 lower than the labels.
    row_y = static_cast<float>(rows - 1) * kRowStep + 0.01f;
    control_y = static_cast<float>(rows - 1) * kRowStep + 0.008f;

    const core::Vec2 at = options_panel_position(rows);
    const core::Vec2 extent = options_panel_extent(rows);
    scroll_panel = &ui::create_scrolled_container(root, options_text("scrollable_widget"), at.x, at.y, extent.x,
                                                  extent.y);
    scroll_panel->name = options_text("scrollable_widget");

    if (campaign::Game* game = campaign::game())
        game->update_difficulty_average();
    // The state that handle_input compares with on leaving. It has to be taken before the tab lets
    // the player change a setting, or that change would go unnoticed.
    snapshot = take_options_snapshot();
}

// Dereferences the panel without a test, so create must have run before a tab adds rows.
ui::WidgetContainer& OptionsFrame::rows_container() const { return *scroll_panel->content; }

// Moves labels and controls together. It is called between rows; whatever is added before the next
// call shares the same line.
void OptionsFrame::next_row()
{
    row_y -= kRowStep;
    control_y -= kRowStep;
}

// The text is a language key, used for the label and, with its suffix, for the tooltip. The
// position comes from the current row, which this does not advance.
ui::Widget& OptionsFrame::add_row_label(const core::EngineString& name, const core::EngineString& text)
{
    ui::Widget& label = add_options_text(rows_container(), name, text, {label_x, row_y}, kOptionsRowLabelScale,
                                         label_size, kOptionsRowLabelFlags, text_color);
    give_tooltip(label, text);
    return label;
}

ui::CheckBox& OptionsFrame::add_check_box(const core::EngineString& name, const core::EngineString& text)
{
    ui::CheckBox& box = ui::create_check_box(rows_container(), name, text, check_box_x, row_y, kOptionsRowLabelScale);
    box.set_text_color(text_color);
    give_tooltip(box, text);
    return box;
}

// A small caption to the right of the row's control, at value_x, without a tooltip.
ui::Widget& OptionsFrame::add_label(const core::EngineString& name, const core::EngineString& text)
{
    return add_options_text(rows_container(), name, text, {value_x, row_y}, kOptionsCaptionScale, kOptionsCaptionExtent,
                            ui::kDefaultTextFlags, text_color);
}

// The counterpart on the control's left side: right-aligned text, so that captions of different
// lengths end at the same place beside it.
ui::Widget& OptionsFrame::add_left_label(const core::EngineString& name, const core::EngineString& text)
{
    return add_options_text(rows_container(), name, text, {kOptionsLeftCaptionX, row_y}, kOptionsCaptionScale,
                            kOptionsCaptionExtent, ui::kTextRight, text_color);
}

// A text already listed is not added again, so changing one setting back and forth names it once
// in the restart notice.
void OptionsFrame::note_change(std::vector<core::EngineString>& list, const core::EngineString& text)
{
    if (core::find_string_in_vector(list, text) < 0)
        list.push_back(text);
}

void OptionsFrame::update_quality_preset(float seconds)
{
    // The wheel scrolls the panel wherever the pointer is, as no position is tested here.
    if (const int32_t wheel = ui::ui_manager().wheel_delta; wheel != 0 && scroll_panel)
        scroll_panel->scroll_by_wheel(wheel);
    const core::NetworkMode network = core::game_context().network_mode;
    // In the network modes other than campaign client the mission keeps being updated while the
    // options are open, provided it has a scene. In single player and on a campaign client this
    // function leaves it alone.
    if (network != core::NetworkMode::single_player && network != core::NetworkMode::campaign_client) {
        if (mission::Mission* mission = mission::mission(); mission && mission->scene)
            mission->update(seconds, true);
    }
    // Picking the preset that is already set does nothing, so it neither rewrites the settings nor
    // adds a restart notice.
    if (quality_combo && quality_combo->take_event(ui::kEventActivated) &&
        quality_combo->get_int_value() != config::settings::graphics.iPreset) {
        // Stored first, because apply_quality_preset takes the preset from the settings.
        config::settings::graphics.iPreset = quality_combo->get_int_value();
        apply_quality_preset();
        preset_changed = true;
    }
}

// Writes the settings that belong to the stored preset and notes one entry for the scene's
// restart, however many times the preset is changed.
void OptionsFrame::apply_quality_preset()
{
    write_quality_preset(config::settings::graphics.iPreset);
    note_change(scene_restart_changes, core::localize(options_text("ui_preset_change")));
}

// Joins both lists into one message: scene changes A and B with game change C give the scene text
// followed by "A, B", a blank line, then the game text followed by "C". An empty result means
// there is nothing to tell.
core::EngineString compose_restart_notice(std::vector<core::EngineString>& scene_changes,
                                          std::vector<core::EngineString>& game_changes, int32_t return_window_id)
{
    // When the options return to the main menu, scene changes are not mentioned. If there are no
    // game changes either, the function returns early and both lists keep their entries.
    const bool tell_scene = !scene_changes.empty() && return_window_id != kOptionsMainMenuId;
    if (!tell_scene && game_changes.empty())
        return {};
    core::EngineString notice;
    if (tell_scene) {
        notice.append(core::localize(options_text("ui_scene_restart_required")));
        notice.append_cstr(" ");
        join_into(notice, scene_changes);
        notice.append_cstr("\n\n");
    }
    if (!game_changes.empty()) {
        notice.append(core::localize(options_text("ui_game_restart_required")));
        notice.append_cstr(" ");
        join_into(notice, game_changes);
    }
    // Both lists are emptied once a notice is made, including scene entries left out of it, so the
    // same changes are not announced twice.
    scene_changes.clear();
    game_changes.clear();
    return notice;
}

void push_options_message(const core::EngineString& text)
{
    ui::WindowStack& stack = ui::window_stack();
    // The text is handed over before the push. If the slot holds no MessageWindow the cast gives
    // null and the text is skipped, but the window is still pushed.
    if (auto* message = dynamic_cast<MessageWindow*>(stack.window(ui::WindowId::message)))
        message->setup_message(core::EngineString(), text);
    ui::ui_manager().reset_tooltip(nullptr, true);
    stack.push(ui::WindowId::message);
}

// Returns false while the tab stays open and true from the moment it is being left. Called each
// frame, it may spend several of them waiting for the notice to be closed. A frame closed by
// close_options_window has no target, so it returns true without switching.
bool OptionsFrame::handle_input()
{
    ui::WindowStack& stack = ui::window_stack();
    if (!is_done) {
        // The sources are tried in order and one is taken per call: a requested reopening goes
        // before the done button, and that before a tab click.
        if (reopen_requested) {
            target_window_id = own_window_id;
        } else if (done_button && done_button->take_event(ui::kEventActivated)) {
            // The files are written on leaving through the done button; the branches for reopening
            // and for a tab click do not write them.
            config::save_config_files();
            target_window_id = return_window_id;
        } else if (tab_panel && tab_panel->take_event(ui::kEventActivated)) {
            target_window_id = tab_panel->clicked_id;
            // The return window travels with the player from tab to tab, so the done button of a
            // later tab still leads back to where the options were opened.
            if (ui::GameWindow* target = stack.window(target_window_id))
                target->next_window = return_window_id;
        } else {
            return false;
        }
        is_done = true;
        // The target is already set at this point, so the notice merely delays the switch; the
        // test below holds it back while the message is on top.
        const core::EngineString notice = compose_restart_notice(scene_restart_changes, game_restart_changes,
                                                                 return_window_id);
        if (!notice.empty())
            push_options_message(notice);
    }
    if (stack.is_on_top(kOptionsMessageId) || target_window_id < 0)
        return is_done;
    // Switching builds the next tab, and with it a new snapshot.
    const int32_t target = target_window_id;
    const OptionsSnapshot before = snapshot;
    // Cleared before the switch, so that a further call finds nothing pending and does not switch
    // again.
    target_window_id = -1;
    {
        // The tabs' scrolling panel draws through a view of its own, which
        // the render thread reads while it draws the last frame: the panel
        // goes with the switch only while that thread stands still.
        graphics::lock_render_thread_in_frame();
        stack.switch_to(target);
        if (graphics::render_thread_mode())
            graphics::render_thread().thread_lock.unlock();
    }
    const core::GameContext& context = core::game_context();
    const bool client = context.network_mode == core::NetworkMode::client ||
                        context.network_mode == core::NetworkMode::campaign_client;
    const mission::Mission* mission = mission::mission();
    // Taken after the switch and compared with the copy saved before it. The steps therefore run
    // with the next window already in place.
    const OptionsSnapshot now = take_options_snapshot();
    // The client step needs both a client mode and a multiplayer game; the flora step needs a
    // mission with a scene.
    last_applies = options_applies(before, now, client && context.is_multiplayer(), mission && mission->scene);
    run_options_applies(last_applies, before, now);
    return true;
}

// The rating is shown in single player with a game present; otherwise the text is hidden, so an
// old number does not stay on screen.
void OptionsFrame::update_difficulty_rating()
{
    if (!difficulty_text)
        return;
    const campaign::Game* game = campaign::game();
    if (game && core::game_context().network_mode == core::NetworkMode::single_player) {
        // The language's format must take one integer, as the fallback does: a rating of 75 gives
        // "Difficulty rating: 75%", the doubled percent sign printing as one.
        const char* format = core::language_table().find_format(options_text("ui_difficulty_rating_percentage"),
                                                                "Difficulty rating: %d%%");
        difficulty_text->set_text(core::EngineString::format(format, game->get_difficulty_rating()));
        difficulty_text->show();
    } else {
        difficulty_text->hide();
    }
}

// Gives the first tab, in table order, whose window the stack holds. With no battle or campaign
// tab but a multiplayer one, that is the multiplayer tab; with none at all the battle tab's id is
// returned.
int32_t options_entry_tab()
{
    const ui::WindowStack& stack = ui::window_stack();
    for (const OptionsTab& tab : kOptionsTabs) {
        if (stack.window(tab.window_id))
            return tab.window_id;
    }
    return ui::window_slot(ui::WindowId::battle_options);
}

// Marks the frame as done without choosing a target, so no files are saved, no notice is composed
// and no changes are applied on this path.
void close_options_window(OptionsFrame& frame)
{
    ui::ui_manager().reset();
    frame.is_done = true;
}

}  // namespace zyn::windows

/*
 * Lays out one row per game key with its binding buttons and runs the rebinding as a two-state
 * loop. While capture_key is negative, update() polls the binding, default and undo buttons; a
 * clicked binding button stores its key and slot, and from the next frame update() waits for a key
 * release instead. The live table input::game_key_bindings changes at once, and a copy taken in
 * create() serves undo. Code that changes the table must call refresh_bindings() afterwards, since
 * the buttons hold their own text.
 */
#include "windows/options/controls_window.h"

#include <algorithm>
#include <iterator>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_id.h"

namespace zyn::windows {

namespace {

constexpr int32_t kControlsEscapeKey = 1;  // the raw key code of Escape
constexpr int32_t kControlsLeftMouseKey = input::InputState::kFirstMouseButtonCode;
constexpr int32_t kControlsMostModifiers = 2;
// These three are game key indices, as used by key_labels, and not raw key codes like
// kControlsEscapeKey.
constexpr int32_t kControlsCrouchKey = 49;
constexpr int32_t kControlsOrder7Key = 50;
constexpr int32_t kControlsOrder8Key = 51;
constexpr uint32_t kControlsUnboundColor = 0xffff2200;
constexpr uint32_t kControlsBoundColor = 0xff000000;

constexpr float kControlsPanelX = 0.05f;
constexpr float kControlsPanelWidth = 0.711f;
constexpr float kControlsBarInset = 0.025f;
constexpr float kControlsSideButtonX = 0.8f;
constexpr float kControlsSideButtonScale = 0.025f;
// Rows run downwards from here with y falling. With 95 keys and four headings the last row lands
// at 0: 3.47 - 4 * 0.045 - 94 * 0.035 = 0. Another key or heading needs a larger start, or the
// last row goes below zero.
constexpr float kControlsFirstRowY = 3.47f;
constexpr float kControlsRowStep = 0.035f;
constexpr float kControlsHeadingStep = 0.045f;
constexpr float kControlsHeadingDrop = 0.01f;
const core::Vec2 kControlsHeadingExtent{0.7f, 0.035f};
const core::Vec2 kControlsLabelExtent{0.17f, 0.025f};
constexpr float kControlsLabelScale = 0.0175f;
constexpr float kControlsBindingX[input::kGameKeySlots] = {0.2f, 0.45f};
constexpr float kControlsBindingLift = 0.002f;
constexpr float kControlsBindingHeight = 0.032f;
constexpr float kControlsBindingAspect = 7.0f;
constexpr float kControlsBindingMeshHeight = 0.08f;
constexpr float kControlsBindingMargin = 0.05f;

struct ControlsSection {
    int32_t first_key;
    const char* text_key;
};

// Must stay in ascending order of first_key: create() walks the list with a single cursor and
// compares only the next entry, so one out of order would never match and would hold back those
// after it.
const ControlsSection kControlsSections[ControlsWindow::kSectionCount] = {
    {0, "ui_battle_controls"},
    {63, "ui_spectator_camera_controls"},
    {69, "ui_map_controls"},
    {74, "ui_general_controls"},
};

ui::Widget& add_controls_text(ui::WidgetContainer& parent, const core::EngineString& text, float x, float y,
                              core::Vec2 extent, uint32_t flags, uint32_t color)
{
    ui::Widget& widget = ui::create_plain_widget_at(parent, text, x, y, extent.x, extent.y);
    widget.set_text_flags(flags);
    widget.set_text_color(color);
    widget.rebuild_text();
    return widget;
}

// A custom key the module gives no text has nothing to show.
bool game_key_has_text(int32_t key)
{
    if (input::game_key_texts[key].empty())
        return false;
    if (key < input::kFixedGameKeyCount)
        return true;
    // Custom keys count from 1: the first index past the fixed keys, kFixedGameKeyCount, gives n =
    // 1 and looks up "ui_custom_key_1".
    const int32_t n = key - (input::kFixedGameKeyCount - 1);
    return core::language_table().find_text(core::EngineString::format("ui_custom_key_%d", n)) != nullptr;
}

void copy_bindings(const input::GameKey (&from)[input::kGameKeyCount][input::kGameKeySlots],
                   input::GameKey (&to)[input::kGameKeyCount][input::kGameKeySlots])
{
    std::copy(&from[0][0], &from[0][0] + input::kGameKeyCount * input::kGameKeySlots, &to[0][0]);
}

}  // namespace

void ControlsWindow::create()
{
    capture_key = -1;
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::controls_options), kRowCount);
    const uint32_t color = config::get_game_variable_hex("options_window_text_color");
    ui::ScrollPanel& panel = *frame.scroll_panel;
    panel.set_position(core::Vec2(kControlsPanelX, panel.position.y));
    panel.set_extent(core::Vec2(kControlsPanelWidth, panel.extent_max.y));
    if (ui::ScrollBar* bar = panel.bars[1])
        bar->set_position(core::Vec2(kControlsPanelWidth - kControlsBarInset, bar->position.y));

    default_button = &ui::create_medium_text_button(*root, core::EngineString("default_keys_button"),
                                                    core::EngineString("ui_set_default_keys"), kControlsSideButtonX,
                                                    0.14f, kControlsSideButtonScale);
    undo_button = &ui::create_medium_text_button(*root, core::EngineString("cancel_changes_button"),
                                                 core::EngineString("ui_undo_changes"), kControlsSideButtonX, 0.09f,
                                                 kControlsSideButtonScale);
    press_key_text = &add_controls_text(*root, core::localize("ui_press_a_key"), 0.81f, 0.3f, {0.17f, 0.06f},
                                        ui::kDefaultTextFlags, color);
    press_key_text->hide();

    ui::WidgetContainer& rows = frame.rows_container();
    for (int32_t s = 0; s < kSectionCount; ++s) {
        section_headings[s] = &add_controls_text(rows, core::localize(kControlsSections[s].text_key), 0.0f, 0.0f,
                                                 kControlsHeadingExtent, ui::kTextCentred, color);
    }
    float y = kControlsFirstRowY;
    int32_t section = 0;
    for (int32_t k = 0; k < input::kGameKeyCount; ++k) {
        // At key 63, for example, the heading goes 0.01 below the current y, then y drops by 0.045
        // so that the key's own row starts beneath it.
        if (section < kSectionCount && k == kControlsSections[section].first_key) {
            section_headings[section]->set_position(core::Vec2(0.0f, y - kControlsHeadingDrop));
            y -= kControlsHeadingStep;
            ++section;
        }
        ui::Widget& label = add_controls_text(rows, input::game_key_texts[k], 0.0f, y, kControlsLabelExtent,
                                              ui::kTextRight, color);
        // The helper has already built the text at its default scale, so it is built again after
        // this change.
        label.set_text_scale(core::Vec2(kControlsLabelScale, kControlsLabelScale));
        label.rebuild_text();
        key_labels[k] = &label;
        for (int32_t slot = 0; slot < input::kGameKeySlots; ++slot) {
            ui::ImageButton& button = ui::create_two_state_button(rows, core::EngineString(), kControlsBindingX[slot],
                                                                  y + kControlsBindingLift, kControlsBindingHeight,
                                                                  core::EngineString("party_button"),
                                                                  core::EngineString("party_button_down"),
                                                                  kControlsBindingAspect, kControlsBindingMeshHeight,
                                                                  kControlsBindingMargin);
            // Lets a clicked button stay down while its capture runs; refresh_bindings() sets its
            // value to 0 to release it.
            button.toggle_flags = ui::kToggleButton;
            binding_buttons[k * input::kGameKeySlots + slot] = &button;
        }
        // The row is made and y moves on even for a key with nothing to show, so the pointers are
        // filled for each key and later rows keep their places.
        if (!game_key_has_text(k)) {
            label.disable();
            binding_buttons[k * input::kGameKeySlots]->disable();
            binding_buttons[k * input::kGameKeySlots + 1]->disable();
        }
        y -= kControlsRowStep;
    }
    const auto disable_row = [this](int32_t k) {
        key_labels[k]->disable();
        binding_buttons[k * input::kGameKeySlots]->disable();
        binding_buttons[k * input::kGameKeySlots + 1]->disable();
    };
    // Stands after the loop because disable_row uses the row's pointers without a null test. Only
    // the widgets are disabled; the keys' bindings stay in the table.
    if (!config::settings::battle.bCanCrouch)
        disable_row(kControlsCrouchKey);
    if (!config::settings::battle_ai.bUseAdvancedFormation) {
        disable_row(kControlsOrder7Key);
        disable_row(kControlsOrder8Key);
    }
    panel.fit_to_children();

    // The undo copy is taken once per opening. modified is cleared before refresh_bindings(),
    // which reads it to set the undo button.
    copy_bindings(input::game_key_bindings, input::saved_game_key_bindings);
    modified = false;
    refresh_bindings();
    ui::ui_manager().scene_view_aspect_fit = false;
}

void ControlsWindow::refresh_bindings()
{
    for (int32_t k = 0; k < input::kGameKeyCount; ++k) {
        for (int32_t slot = 0; slot < input::kGameKeySlots; ++slot) {
            ui::ImageButton* button = binding_buttons[k * input::kGameKeySlots + slot];
            if (!button)
                continue;
            core::EngineString text;
            bool unassigned = false;
            input::get_binding_text(k, slot, text, unassigned);
            button->set_text(text);
            button->set_text_color(unassigned ? kControlsUnboundColor : kControlsBoundColor);
            button->set_int_value(0);
        }
    }
    if (undo_button) {
        if (modified)
            undo_button->enable();
        else
            undo_button->disable();
    }
}

// The outer loop stops once a key is found; should both slots of one key report a click in the
// same frame, the second wins.
void ControlsWindow::start_capture_from_buttons()
{
    for (int32_t k = 0; k < input::kGameKeyCount && capture_key < 0; ++k) {
        for (int32_t slot = 0; slot < input::kGameKeySlots; ++slot) {
            ui::ImageButton* button = binding_buttons[k * input::kGameKeySlots + slot];
            if (button && button->take_event(ui::kEventActivated)) {
                capture_key = k;
                capture_binding = slot;
            }
        }
    }
}

void ControlsWindow::restore_default_keys()
{
    // The defaults have no second bindings; the definitions leave them as they are.
    for (input::GameKey(&bindings)[input::kGameKeySlots] : input::game_key_bindings)
        bindings[1] = input::GameKey();
    input::define_game_keys();
}

// A release decides the binding, not a press, so that keys still held can count as modifiers: with
// codes 29 and 42 down and 30 released, held is {29, 42} and 30 becomes the key. A third held key
// is ignored, and if several codes are released in one frame the highest wins.
void ControlsWindow::capture_from_keys()
{
    const input::InputState& input = input::input_state();
    int32_t held[kControlsMostModifiers] = {-1, -1};
    int32_t held_count = 0;
    int32_t released = -1;
    for (int32_t code = 0; code < input::InputState::kKeyCount; ++code) {
        // The flag is false until this one release has been skipped; a second left release in the
        // same capture then binds the left button.
        if (code == kControlsLeftMouseKey && input.is_key_released(code) && !ignore_left_release) {
            // The release of the click that started the capture.
            ignore_left_release = true;
            continue;
        }
        if (input.is_key_down(code)) {
            if (held_count < kControlsMostModifiers)
                held[held_count++] = code;
        } else if (input.is_key_released(code)) {
            released = code;
        }
    }
    if (released < 0)
        return;
    // Escape leaves the table and modified untouched but still falls through, so the buttons are
    // released and the capture ends.
    if (released != kControlsEscapeKey) {
        (void)input::set_game_key_binding(capture_key, capture_binding, released, held_count, held);
        modified = true;
    }
    refresh_bindings();
    capture_key = -1;
}

void ControlsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    // The early return keeps the default and undo buttons and the frame's input handling idle
    // during a capture, so a key meant for the binding does not also act on the tab.
    if (capture_key >= 0) {
        press_key_text->show();
        capture_from_keys();
        return;
    }
    press_key_text->hide();
    start_capture_from_buttons();
    // Cleared on each idle frame, including the one on which a capture starts, so every capture
    // begins with one left release to skip.
    ignore_left_release = false;
    if (default_button && default_button->take_event(ui::kEventActivated)) {
        restore_default_keys();
        modified = true;
        refresh_bindings();
    }
    if (undo_button && undo_button->take_event(ui::kEventActivated)) {
        // Takes back a reset to the defaults as well. With modified cleared, leaving the tab
        // afterwards writes nothing.
        copy_bindings(input::saved_game_key_bindings, input::game_key_bindings);
        modified = false;
        refresh_bindings();
    }
    // handle_input() stands first so that it runs on every idle frame; placed behind modified it
    // would be skipped while nothing had changed.
    if (frame.handle_input() && modified) {
        input::save_game_keys();
        modified = false;
    }
}

}  // namespace zyn::windows

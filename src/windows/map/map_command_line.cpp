// The map's console line: Ctrl or Shift with the grave accent opens it, the
// Up and Down arrows walk the console's history, Return runs the line and
// Escape drops it. While it is open the bar's buttons and the window keys
// rest, and the Game remembers it is open so that it opens again with the map.

#include "campaign/game.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "windows/battle/hud/battle_raw_keys.h"
#include "windows/console_commands.h"
#include "windows/map/map_keys.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kMapRawKeyGrave = 0x29;

constexpr float kMapCommandBoxX = 0.2f;
constexpr float kMapCommandBoxY = 0.5f;
constexpr float kMapCommandBoxWidth = 0.6f;
constexpr float kMapCommandLabelY = 0.53f;
constexpr float kMapCommandTextSize = 0.02f;
constexpr uint32_t kMapCommandLabelFlags = 512;
constexpr uint32_t kMapCommandBoxFlags = 0;
constexpr uint32_t kMapCommandWhite = 0xFFFFFFFF;
constexpr int32_t kMapCommandMaxLength = 256;

// The modifier only has to be held, while the grave accent must be pressed in this frame, so
// holding both does not count as a new request.
bool opening_keys_pressed(const input::InputState& keys)
{
    const bool modifier = keys.is_key_down(kMapRawLeftCtrl) || keys.is_key_down(kMapRawRightCtrl) ||
                          keys.is_key_down(kMapRawLeftShift) || keys.is_key_down(kMapRawRightShift);
    return modifier && keys.is_key_pressed(kMapRawKeyGrave);
}

}  // namespace

// Does nothing without a Game or a root widget. The box and its label are created on the first
// opening and then reused, so later openings only refresh, show and focus them.
void MapWindow::open_command_line()
{
    campaign::Game* game = campaign::game();
    if (!game || !root)
        return;
    // The mode lives in the Game rather than in this window; update reads it to hold back buttons
    // and keys.
    game->map_window_values.mode = kMapCommandLineOpen;
    if (!command_box) {
        command_box = &ui::create_text_box(*root, core::EngineString(), core::EngineString(), kMapCommandBoxX,
                                           kMapCommandBoxY, kMapCommandBoxWidth, kMapCommandTextSize,
                                           kMapCommandBoxFlags);
        command_box->max_length = kMapCommandMaxLength;
        ui::Widget& label = ui::create_plain_widget_at(*root, core::EngineString(), kMapCommandBoxX, kMapCommandLabelY,
                                                       0.0f, 0.0f);
        label.set_text_scale(core::Vec2(kMapCommandTextSize, kMapCommandTextSize));
        label.set_text_flags(kMapCommandLabelFlags);
        label.set_text_color(kMapCommandWhite);
        command_label = &label;
    }
    // The label is localized at each opening, not just at creation.
    command_label->set_text(core::localize(core::EngineString("ui_command_line")));
    command_label->show();
    command_box->show();
    command_box->take_focus();
    // Puts back the text kept from a line that lost the focus; after Return or Escape command_text
    // is empty and the box starts blank.
    command_box->set_text(command_text);
}

void MapWindow::hide_command_line()
{
    if (command_box)
        command_box->hide();
    if (command_label)
        command_label->hide();
}

// Needs a Game, but copes with a box that was never created. It leaves command_text alone, so each
// caller decides whether the text survives.
void MapWindow::close_command_line()
{
    campaign::game()->map_window_values.mode = 0;
    ui::UiManager& manager = ui::ui_manager();
    manager.text_input_active = false;
    // The box is told about losing the focus only if it still holds it; after a click elsewhere
    // the focus already belongs to another widget.
    if (command_box && manager.focus == command_box)
        command_box->on_focus_lost();
    hide_command_line();
}

// Runs once a frame from update, before the buttons and keys are read. Each branch ends the step,
// so one frame handles at most one of opening, Escape, history, Return or a lost focus.
void MapWindow::update_command_line()
{
    campaign::Game& game = *campaign::game();
    const input::InputState& keys = input::input_state();
    ui::UiManager& manager = ui::ui_manager();
    if (game.map_window_values.mode != kMapCommandLineOpen) {
        // Other nonzero modes keep the line from opening, and so does a text input that is already
        // active elsewhere.
        if (game.map_window_values.mode == 0 && !manager.text_input_active && opening_keys_pressed(keys))
            open_command_line();
        return;
    }
    // The Game can say the line is open while this window has no box; resetting the mode lets the
    // bar and keys work again.
    if (!command_box) {
        close_command_line();
        return;
    }
    if (keys.is_key_pressed(kRawKeyEscape)) {
        // The mode closes with the Escape step of the frame, which then opens nothing.
        command_text.clear();
        hide_command_line();
        return;
    }
    core::GameContext& context = core::game_context();
    if (!context.console.input_history.empty()) {
        if (keys.is_key_pressed(kRawKeyUp)) {
            // The recalled line goes into command_text as well as the box, so both agree if the
            // line closes before the next copy.
            command_text = context.next_history_line();
            command_box->set_text(command_text);
            return;
        }
        if (keys.is_key_pressed(kRawKeyDown)) {
            command_text = context.previous_history_line();
            command_box->set_text(command_text);
            return;
        }
    }
    if (keys.is_key_pressed(kRawKeyEnter) || keys.is_key_pressed(kRawKeyKeypadEnter)) {
        command_text = command_box->get_text();
        if (!command_text.empty()) {
            // The text is cleared only after the command has run, since command_text itself is
            // passed to it. An empty line just closes.
            run_console_command(context, command_text);
            command_text.clear();
        }
        close_command_line();
        return;
    }
    if (manager.focus == command_box) {
        // Copied on every focused frame because the close after a lost focus does not read the
        // box; this copy is what the next opening restores.
        command_text = command_box->get_text();
        return;
    }
    // A click elsewhere took the focus: the line closes and keeps its text.
    close_command_line();
}

}  // namespace zyn::windows

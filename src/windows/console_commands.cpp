/*
 * Runs console lines and the key shortcut that stands for one of them. A line is split into words,
 * the first picks the command and the rest are its arguments, and the line is then added to the
 * context's console whatever came of it. The shortcut goes through the same entry point, so it is
 * recorded like a typed command. Bad presentation names and battle sizes are reported in the log,
 * while unknown commands are passed over silently.
 */
#include "windows/console_commands.h"

#include <cstdlib>
#include <vector>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "input/input_state.h"
#include "operations/presentations/presentation_queue.h"
#include "resources/resource_manager.h"
#include "script/hooks/engine_hooks.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/custom_battle.h"

namespace zyn::windows {

namespace {

constexpr const char* kCustomBattleCommand = "custom_battle";
constexpr int32_t kConsoleKeyB = 0x30;
constexpr int32_t kConsoleKeyLeftCtrl = 0x1D;
constexpr int32_t kConsoleKeyRightCtrl = 0x9D;
constexpr int32_t kConsoleKeyLeftShift = 0x2A;
constexpr int32_t kConsoleKeyRightShift = 0x36;

// Outside cheat mode both cheat menu commands do nothing. The hook receives 1 to enable and 0 to
// disable.
void run_cheat_menu_hook(int32_t first)
{
    if (config::settings::general.bCheatMode)
        (void)script::run_engine_script(script::kHookGameEnableCheatMenu, first, 0);
}

// The module's presentation of that name becomes the next screen of the running game.
void queue_named_presentation(const core::EngineString& name)
{
    // A negative id means the name was not found; a refused queue request is logged separately as
    // having no game to show it.
    const int32_t id = operations::find_presentation_by_name(name);
    if (id < 0)
        core::log_message("No presentation is named %s", name.c_str());
    else if (!operations::queue_presentation(id))
        core::log_message("No game runs to show the presentation %s", name.c_str());
}

// The battle returns to the window the command was given in (the main menu without one).
void start_console_custom_battle(const core::EngineString& men_text)
{
    long men = kCustomBattleDefaultMen;
    if (!men_text.empty()) {
        char* end = nullptr;
        men = std::strtol(men_text.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
        // refused even though 12 was read. The whole word must be a number within the limits.
        if (*end != '\0' || men < kCustomBattleMinMen || men > kCustomBattleMaxMen) {
            core::log_message("custom_battle: the men per side are a number from %d to %d, not %s", kCustomBattleMinMen,
                              kCustomBattleMaxMen, men_text.c_str());
            return;
        }
    }
    const std::vector<int32_t>& open = ui::window_stack().ids();
    // A battle on top is not used as the place to return to; like an empty stack, it gives the
    // main menu.
    const int32_t back = open.empty() || open.back() == ui::window_slot(ui::WindowId::battle)
                             ? ui::window_slot(ui::WindowId::main_menu)
                             : open.back();
    (void)start_custom_battle(static_cast<int32_t>(men), back);
}

// Needs at least one word, which run_console_command checks. Commands with a word count they do
// not accept are ignored without a message.
void run_command(const std::vector<core::EngineString>& words)
{
    // Only the command is case-insensitive; its arguments stay as typed.
    core::EngineString command = words[0];
    command.to_lower();
    if (command == "cheatmenu") {
        run_cheat_menu_hook(1);
    } else if (command == "nocheatmenu") {
        run_cheat_menu_hook(0);
    } else if (command == "show_ping_samples") {
        // Alone the command toggles; with one argument it sets the state. "1" turns the samples on
        // and "0" off, and a word that is not a number reads as 0, so it also turns them off.
        if (words.size() == 1)
            ui::ui_manager().toggle_ping_samples();
        else if (words.size() == 2)
            ui::ui_manager().set_ping_samples(std::strtol(words[1].c_str(), nullptr, 10) != 0);
    } else if (command == "show_mouse_pos") {
        ui::ui_manager().toggle_mouse_position();
    } else if (command == "flush_ondemand") {
        resources::resource_manager().release_ondemand_full_textures();
    } else if (command == "presentation" && words.size() == 2) {
        queue_named_presentation(words[1]);
    } else if (command == "custom_battle" && words.size() <= 2) {
        start_console_custom_battle(words.size() == 2 ? words[1] : core::EngineString());
    }
}

}  // namespace

// Either Ctrl with either Shift and B starts a custom battle of the default size. The keys need
// cheat mode and no battle on top; the typed command has neither condition.
void handle_console_keys()
{
    const input::InputState& keys = input::input_state();
    const bool control = keys.is_key_down(kConsoleKeyLeftCtrl) || keys.is_key_down(kConsoleKeyRightCtrl);
    const bool shift = keys.is_key_down(kConsoleKeyLeftShift) || keys.is_key_down(kConsoleKeyRightShift);
    if (!config::settings::general.bCheatMode || !control || !shift || !keys.is_key_pressed(kConsoleKeyB) ||
        ui::window_stack().is_on_top(ui::WindowId::battle))
        return;
    run_console_command(core::game_context(), core::EngineString(kCustomBattleCommand));
}

void run_console_command(core::GameContext& context, const core::EngineString& line)
{
    // Works on a copy, so trimming does not alter the line that is kept at the end.
    core::EngineString text = line;
    text.trim();
    std::vector<core::EngineString> words = text.split(' ', true);
    for (core::EngineString& word : words)
        word.trim();
    if (!words.empty())
        run_command(words);
    // Every line is kept as given, blank ones and unknown commands included.
    context.console.append(line);
}

}  // namespace zyn::windows

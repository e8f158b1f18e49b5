#include "core/context/console_commands.h"

#include <cstdlib>
#include <vector>

#include "core/context/game_context.h"
#include "core/seam.h"

namespace zyn::core {

namespace {

// Without the program's handler no command has anything to act on.
class NoConsoleCommands final : public ConsoleCommandHandler {
public:
    bool cheat_mode() const override { return false; }
    void run_cheat_menu_hook(int32_t, int32_t) override {}
    void toggle_ping_samples() override {}
    void set_ping_samples(bool) override {}
    void toggle_mouse_position() override {}
    void flush_on_demand_textures() override {}
};

void run_command(const std::vector<EngineString>& words)
{
    ConsoleCommandHandler* const handler = &console_command_handler();
    // Only the command is case-insensitive; its arguments stay as typed.
    EngineString command = words[0];
    command.to_lower();
    if (command == "cheatmenu") {
        if (handler->cheat_mode())
            handler->run_cheat_menu_hook(1, 0);
    } else if (command == "nocheatmenu") {
        if (handler->cheat_mode())
            handler->run_cheat_menu_hook(0, 0);
    } else if (command == "show_ping_samples") {
        if (words.size() == 1)
            handler->toggle_ping_samples();
        else if (words.size() == 2)
            handler->set_ping_samples(std::strtol(words[1].c_str(), nullptr, 10) != 0);
    } else if (command == "show_mouse_pos") {
        handler->toggle_mouse_position();
    } else if (command == "flush_ondemand") {
        handler->flush_on_demand_textures();
    }
}

}  // namespace

Seam<ConsoleCommandHandler>& console_command_handler_seam()
{
    static NoConsoleCommands no_commands;
    static Seam<ConsoleCommandHandler> seam("core: console commands", no_commands);
    return seam;
}
ConsoleCommandHandler& console_command_handler() { return console_command_handler_seam().get(); }
void set_console_command_handler(ConsoleCommandHandler* handler) { console_command_handler_seam().set(handler); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (console_command_handler_seam(), true);

}  // namespace

void GameContext::run_console_command(const EngineString& line)
{
    EngineString text = line;
    text.trim();
    std::vector<EngineString> words = text.split(' ', true);
    for (EngineString& word : words)
        word.trim();
    if (!words.empty())
        run_command(words);
    // Every line is kept as given, blank ones and unknown commands included.
    console.append(line);
}

// The windows call next_history_line for Up and previous_history_line for
// Down: Up walks from the newest line back (the history's previous_line),
// Down forward (its next_line).
const EngineString& GameContext::next_history_line() { return console.previous_line(); }

const EngineString& GameContext::previous_history_line() { return console.next_line(); }

}  // namespace zyn::core

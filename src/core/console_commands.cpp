#include "core/console_commands.h"

#include <cstdlib>
#include <vector>

#include "core/game_context.h"

namespace {

ConsoleCommandHandler* g_handler = nullptr;

void run_command(const std::vector<EngineString>& words)
{
    ConsoleCommandHandler* handler = g_handler;
    if (handler == nullptr)
        return;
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

void set_console_command_handler(ConsoleCommandHandler* handler) { g_handler = handler; }
ConsoleCommandHandler* console_command_handler() { return g_handler; }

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
    input_history.push_back(line);
    history_cursor = static_cast<int32_t>(input_history.size()) - 1;
    history_browsing = false;
}

// The arrows walk the history both ways and wrap at its ends. The windows
// call next_history_line for Up and previous_history_line for Down. The
// first Up after a line was entered shows the newest line, the first Down
// the oldest; from then on the cursor is the line shown.
const EngineString& GameContext::next_history_line()
{
    static const EngineString kNoLine;
    const int32_t count = static_cast<int32_t>(input_history.size());
    if (count == 0 || history_cursor < 0 || history_cursor >= count)
        return kNoLine;
    if (history_browsing)
        history_cursor = history_cursor == 0 ? count - 1 : history_cursor - 1;
    history_browsing = true;
    return input_history[static_cast<size_t>(history_cursor)];
}

const EngineString& GameContext::previous_history_line()
{
    static const EngineString kNoLine;
    const int32_t count = static_cast<int32_t>(input_history.size());
    if (count == 0 || history_cursor < 0 || history_cursor >= count)
        return kNoLine;
    history_cursor = history_browsing && history_cursor + 1 < count ? history_cursor + 1 : 0;
    history_browsing = true;
    return input_history[static_cast<size_t>(history_cursor)];
}

#pragma once
// BattleChat: the battle's line of typed text, a chat message to everyone
// or to the own team in a multiplayer battle, or a console command in any
// battle. A game key opens it (Chat, TeamChat, CommandLine), it is typed
// into a text box in the middle of the screen, Enter sends it and Escape
// drops it; losing the focus closes it and keeps the text for the next
// opening. While it is open the player's agent takes no other input.
//
// The battle window owns one for its whole life, so the mode and the text
// typed so far survive the window being closed and built again:
// - create: `forget_widgets` after its UiManager::reset, then
//   `reopen_after_create` (the command line always comes back, the chats
//   only in a multiplayer battle);
// - the player-input step: `handle_open_line` while `is_open`, and the
//   step ends there; otherwise `handle_opening_keys`;
// - the frame update's Escape: `cancel` while `is_open`.
// Main thread only.

#include <cstdint>

#include "core/text/engine_string.h"
#include "windows/battle/hud/battle_chat_outlet.h"

namespace zyn::input {
class InputState;
}
namespace zyn::ui {
class TextBox;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

enum ChatMode : int32_t {
    kChatClosed = 0,
    kChatEveryone = 1,
    kChatTeam = 2,
    kChatCommandLine = 3,
};

class BattleChat {
public:
    explicit BattleChat(BattleChatOutlet& outlet = program_chat_outlet()) : m_outlet(&outlet) {}

    // The widgets went with the UI's reset.
    void forget_widgets();
    // After the window's create: the open command line is built again with
    // its text, and an open chat too in a multiplayer battle; an open chat
    // of a single-player battle closes.
    void reopen_after_create(ui::WidgetContainer& game_ui, bool multiplayer_battle);
    // The opening game keys of a closed line: Chat and TeamChat in a
    // multiplayer battle, CommandLine in any; none while another text box
    // has the focus or the window shows the cursor. True when one opened it.
    bool handle_opening_keys(ui::WidgetContainer& game_ui, bool multiplayer_battle, bool window_shows_cursor);
    // Opens the line in the mode: builds the text box and its label in
    // game_ui when missing, labels them, shows them and focuses the box.
    void open(ui::WidgetContainer& game_ui, int32_t mode);
    // One frame of the open line, on the frame's raw keys; the window shows
    // the cursor while a presentation takes input or in edit mode.
    void handle_open_line(const input::InputState& keys, bool window_shows_cursor);
    // Escape in the frame update: the line closes and the text box loses the focus.
    void cancel();

    [[nodiscard]] bool is_open() const { return m_mode != kChatClosed; }
    [[nodiscard]] int32_t mode() const { return m_mode; }
    [[nodiscard]] const core::EngineString& text() const { return m_text; }
    [[nodiscard]] ui::TextBox* chat_box() const { return m_chat_box; }
    [[nodiscard]] ui::Widget* chat_label() const { return m_chat_label; }

private:
    void show_line();
    void hide_line();
    void close_line();
    void send_line();

    BattleChatOutlet* m_outlet;
    int32_t m_mode = kChatClosed;
    core::EngineString m_text;           // typed so far; emptied when sent or dropped
    ui::TextBox* m_chat_box = nullptr;   // the UI tree's; null until the line first opens
    ui::Widget* m_chat_label = nullptr;  // likewise
};

}  // namespace zyn::windows

/*
 * Carries one line of typed text from an opening key to the outlet. m_mode says whether a line is
 * open and where it goes, m_text holds the text apart from the widgets, and the box and label
 * belong to the UI tree. A line goes from handle_opening_keys to open, then through
 * handle_open_line once a frame until it is sent, dropped or loses the focus. The UI manager's
 * text_input_active flag blocks new openings, so close_line and cancel both clear it.
 */
#include "windows/battle/hud/battle_chat.h"

#include <memory>

#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/value_widget_factories.h"
#include "windows/battle/hud/battle_raw_keys.h"

namespace zyn::windows {
namespace {

// The game keys that open the line.
constexpr int32_t kChatGameKey = 41;
constexpr int32_t kTeamChatGameKey = 42;
constexpr int32_t kCommandLineGameKey = 60;

// The line and its label in the middle of the screen.
constexpr float kChatBoxX = 0.2f;
constexpr float kChatBoxY = 0.5f;
constexpr float kChatBoxWidth = 0.6f;
constexpr float kChatTextSize = 0.02f;
constexpr uint32_t kChatBoxTextFlags = 0x4000;
constexpr float kChatLabelX = 0.2f;
constexpr float kChatLabelY = 0.53f;
constexpr uint32_t kChatLabelTextFlags = 0x200;
constexpr uint32_t kChatTextColour = 0xFFFFFFFF;
// The longest line a box takes: what a chat event carries.
constexpr int32_t kChatBoxMaxLength = 300;

// A null result makes open() leave the label's text as it was.
const char* chat_label_key(int32_t mode)
{
    switch (mode) {
    case kChatEveryone:
        return "ui_send_message_all";
    case kChatTeam:
        return "ui_send_message_team";
    case kChatCommandLine:
        return "ui_command_line";
    default:
        return nullptr;
    }
}

bool history_is_empty() { return core::game_context().console.input_history.empty(); }

}  // namespace

void BattleChat::forget_widgets()
{
    // Only the pointers go; m_mode and m_text stay for reopen_after_create. With a stale
    // m_chat_box, open() would skip the building and write to a destroyed widget.
    m_chat_box = nullptr;
    m_chat_label = nullptr;
}

void BattleChat::reopen_after_create(ui::WidgetContainer& game_ui, bool multiplayer_battle)
{
    if (m_mode == kChatClosed)
        return;
    // m_mode still holds the mode from before the rebuild, and open() puts m_text back into the
    // new box.
    if (m_mode == kChatCommandLine || multiplayer_battle)
        open(game_ui, m_mode);
    else
        m_mode = kChatClosed;
}

bool BattleChat::handle_opening_keys(ui::WidgetContainer& game_ui, bool multiplayer_battle, bool window_shows_cursor)
{
    if (m_mode != kChatClosed || ui::ui_manager().text_input_active || window_shows_cursor)
        return false;
    int32_t mode = kChatClosed;
    // With several of these keys pressed in one frame, the chat to everyone wins over the team
    // chat, and both win over the command line.
    if (multiplayer_battle && input::is_game_key_pressed(kChatGameKey))
        mode = kChatEveryone;
    else if (multiplayer_battle && input::is_game_key_pressed(kTeamChatGameKey))
        mode = kChatTeam;
    else if (input::is_game_key_pressed(kCommandLineGameKey))
        mode = kChatCommandLine;
    if (mode == kChatClosed)
        return false;
    open(game_ui, mode);
    return true;
}

void BattleChat::open(ui::WidgetContainer& game_ui, int32_t mode)
{
    m_mode = mode;
    // Box and label are built together, so the box's pointer answers for both; later openings
    // reuse them.
    if (!m_chat_box) {
        m_chat_box = &ui::create_text_box(game_ui, core::EngineString(), core::EngineString(), kChatBoxX, kChatBoxY,
                                          kChatBoxWidth, kChatTextSize, kChatBoxTextFlags);
        m_chat_box->max_length = kChatBoxMaxLength;
        m_chat_box->set_text_color(kChatTextColour);
        m_chat_box->set_highlight_text_color(kChatTextColour);
        auto label = std::make_unique<ui::Widget>();
        label->set_position(core::Vec2(kChatLabelX, kChatLabelY));
        label->set_text_scale(core::Vec2(kChatTextSize, kChatTextSize));
        label->set_text_flags(kChatLabelTextFlags);
        label->set_text_color(kChatTextColour);
        m_chat_label = &game_ui.add_child(std::move(label));
    }
    if (const char* key = chat_label_key(mode))
        m_chat_label->set_text(core::localize(core::EngineString(key)));
    show_line();
    // The key that opened the line was handed to the UI before this frame's
    // window update, while nothing had the focus: it is not typed into the box.
    m_chat_box->take_focus();
    // Brings back what a lost focus left behind; after a sent line m_text is empty, and so is the
    // box.
    m_chat_box->set_text(m_text);
}

void BattleChat::handle_open_line(const input::InputState& keys, bool window_shows_cursor)
{
    if (!m_chat_box) {  // the widgets went with a reset that did not build them again
        close_line();
        return;
    }
    if (keys.is_key_pressed(kRawKeyEscape)) {
        // The text is dropped here because cancel() leaves m_text alone. This path keeps the mode
        // set until cancel() runs.
        m_text = core::EngineString();
        hide_line();
        return;
    }
    // Without a history the arrow keys fall through to the checks below.
    if (m_mode == kChatCommandLine && !history_is_empty()) {
        if (keys.is_key_pressed(kRawKeyUp)) {
            // The history line replaces whatever was typed. Returning at once puts off Enter and
            // the focus check to the next frame.
            m_text = core::game_context().next_history_line();
            m_chat_box->set_text(m_text);
            return;
        }
        if (keys.is_key_pressed(kRawKeyDown)) {
            m_text = core::game_context().previous_history_line();
            m_chat_box->set_text(m_text);
            return;
        }
    }
    if (keys.is_key_pressed(kRawKeyEnter) || keys.is_key_pressed(kRawKeyKeypadEnter)) {
        // m_text is last frame's copy, so the box is read again to catch what was typed since.
        m_text = m_chat_box->get_text();
        if (m_text.get_length() > 0)
            send_line();
        // Must be emptied here, since close_line() keeps m_text for the next opening.
        m_text = core::EngineString();
        close_line();
        return;
    }
    // Copying the text in each focused frame is what lets it outlive the box.
    if (ui::ui_manager().focus == m_chat_box && !window_shows_cursor) {
        m_text = m_chat_box->get_text();
        return;
    }
    // The box lost the focus (a click elsewhere, a presentation or edit mode
    // showed the cursor): the line closes and keeps its text.
    close_line();
}

void BattleChat::send_line()
{
    const core::GameContext& context = core::game_context();
    // A command goes out exactly as typed; only chat text passes through strip_markup_tags.
    if (m_mode == kChatCommandLine) {
        m_outlet->run_console_command(m_text);
        return;
    }
    if (m_mode != kChatEveryone && m_mode != kChatTeam)
        return;
    const ChatChannel channel = m_mode == kChatTeam ? ChatChannel::team : ChatChannel::everyone;
    // A game that is neither client nor server sends nothing.
    if (context.is_client())
        m_outlet->send_to_server(channel, m_text.strip_markup_tags());
    else if (context.is_server())
        m_outlet->receive_own_line(channel, m_text.strip_markup_tags());
}

void BattleChat::cancel()
{
    if (m_mode == kChatClosed)
        return;
    // The mode is closed before the box is told of the lost focus; m_text stays as it is.
    m_mode = kChatClosed;
    ui::ui_manager().text_input_active = false;
    if (m_chat_box && ui::ui_manager().focus == m_chat_box)
        m_chat_box->on_focus_lost();
}

void BattleChat::close_line()
{
    // Also runs when the widgets are gone, so hide_line() checks its pointers while show_line(),
    // called only from open(), does not.
    m_mode = kChatClosed;
    ui::ui_manager().text_input_active = false;
    hide_line();
}

void BattleChat::show_line()
{
    m_chat_box->show();
    m_chat_label->show();
}

void BattleChat::hide_line()
{
    if (m_chat_label)
        m_chat_label->hide();
    if (m_chat_box)
        m_chat_box->hide();
}

}  // namespace zyn::windows

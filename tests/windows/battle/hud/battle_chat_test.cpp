// The battle's chat and command line in a stand-in of the battle window,
// its keys pressed and its characters typed through the main window's input
// and the real UI manager: where Enter sends the line for each network mode
// and chat mode, which keys open it, what Escape, the arrows and a lost
// focus do, and how it comes back when the window is built again.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "support/window_harness.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/focus_widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/hud/battle_chat.h"
#include "windows/battle/hud/battle_hud_test_window.h"
#include "windows/battle/hud/battle_raw_keys.h"

namespace zyn::windows {
namespace {

// Indices into game_key_bindings. SetUp puts known codes there, so the tests do not depend on the
// bindings already loaded.
constexpr int32_t kChatTestChatKey = 41;
constexpr int32_t kChatTestTeamChatKey = 42;
constexpr int32_t kChatTestCommandLineKey = 60;
// Raw key codes, the ones pushed into the main window's input queue; bind ties each to one of the
// game keys above.
constexpr int32_t kChatTestKeyT = 0x14;
constexpr int32_t kChatTestKeyY = 0x15;
constexpr int32_t kChatTestKeyGrave = 0x29;

// Notes what the line sends, one entry a call.
class RecordingChatOutlet final : public BattleChatOutlet {
public:
    void send_to_server(ChatChannel channel, const core::EngineString& text) override
    {
        // The prefix names both the method called and the channel, so comparing one string checks
        // the route, the channel and the text together. A channel other than team is written as
        // "all".
        calls.push_back(std::string(channel == ChatChannel::team ? "server team: " : "server all: ") + text.c_str());
    }
    void receive_own_line(ChatChannel channel, const core::EngineString& text) override
    {
        calls.push_back(std::string(channel == ChatChannel::team ? "own team: " : "own all: ") + text.c_str());
    }
    void run_console_command(const core::EngineString& line) override
    {
        calls.push_back(std::string("command: ") + line.c_str());
    }

    // In call order; a test that runs several cases on one outlet clears it before each case.
    std::vector<std::string> calls;
};

class BattleChatTest : public ::testing::Test {
protected:
    // The globals are saved before anything changes them, and the window's callbacks and m_window
    // are in place before the switch that shows the battle window. The console history starts
    // empty, which the history tests count on.
    void SetUp() override
    {
        m_saved_mode = core::game_context().network_mode;
        m_saved_history = core::game_context().console;
        core::game_context().console = core::ConsoleHistory{};
        // TearDown pairs the saved bindings with the keys by position, so both lists must name the
        // keys in the same order.
        for (int32_t key : {kChatTestChatKey, kChatTestTeamChatKey, kChatTestCommandLineKey})
            m_saved_bindings.push_back({input::game_key_bindings[key][0], input::game_key_bindings[key][1]});
        bind(kChatTestChatKey, kChatTestKeyT);
        bind(kChatTestTeamChatKey, kChatTestKeyY);
        bind(kChatTestCommandLineKey, kChatTestKeyGrave);
        m_harness.emplace();
        // Runs once a frame. It reads m_active each time, so a test can change the chat that is
        // driven without building another window. A frame takes either the open line's step or the
        // opening keys' step, so the press that opens the line is not also handled as input to an
        // open line.
        auto window = std::make_unique<BattleHudTestWindow>([this](BattleHudTestWindow& self, float) {
            // The battle window's calls: its player-input step, then the Escape of its frame update.
            const input::InputState& keys = input::input_state();
            BattleChat& chat = *m_active;
            if (chat.is_open())
                chat.handle_open_line(keys, self.cursor_shown);
            else
                chat.handle_opening_keys(*self.game_ui, m_multiplayer, self.cursor_shown);
            // Asks again whether the line is open, because the step above may just have closed or
            // opened it.
            if (keys.is_key_pressed(kRawKeyEscape) && chat.is_open())
                chat.cancel();
        });
        // The order matters: the chat first lets go of the widgets of the former build, and only
        // then may reopen on the new one. When it does not reopen, its box stays null.
        window->on_create = [this](BattleHudTestWindow& self) {
            m_active->forget_widgets();
            m_active->reopen_after_create(*self.game_ui, m_multiplayer);
        };
        // Taken before the move gives the window to the stack. The stack owns it from then on, so
        // this pointer must not be used once TearDown has deleted the game windows.
        m_window = window.get();
        ui::window_stack().register_window(ui::WindowId::battle, std::move(window));
        test_support::WindowHarness::switch_to(ui::WindowId::battle);
    }
    // The window's callbacks capture this fixture, so the windows go before the fixture does.
    // Bindings, console and network mode are globals that outlive the test and are put back for
    // the next one.
    void TearDown() override
    {
        m_harness.reset();
        ui::window_stack().delete_game_windows();
        const int32_t keys[] = {kChatTestChatKey, kChatTestTeamChatKey, kChatTestCommandLineKey};
        // Bounded by what was saved, so only bindings that SetUp really recorded are written back.
        for (size_t i = 0; i < m_saved_bindings.size(); ++i) {
            input::game_key_bindings[keys[i]][0] = m_saved_bindings[i][0];
            input::game_key_bindings[keys[i]][1] = m_saved_bindings[i][1];
        }
        core::game_context().console = m_saved_history;
        core::game_context().network_mode = m_saved_mode;
    }

    // Gives the game key a single code. The second binding is reset to a default one, so a code
    // left there by the loaded bindings cannot trigger the key as well.
    static void bind(int32_t game_key, int32_t code)
    {
        input::game_key_bindings[game_key][0] = input::GameKey{code, 0, {-1, -1}};
        input::game_key_bindings[game_key][1] = input::GameKey{};
    }
    // Hands the characters straight to the UI manager, one a frame, without touching the input
    // queue. Typing a letter therefore presses no raw key and cannot set off a binding such as T
    // or Y.
    static void type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            ui::ui_manager().hand_character(*c);
            test_support::WindowHarness::frame();
        }
    }
    // The battle is rebuilt as a full-screen window switched to it rebuilds it.
    static void rebuild_window()
    {
        ui::window_stack().pop();
        test_support::WindowHarness::switch_to(ui::WindowId::battle);
    }
    // A chat without widgets, as after a rebuild that did not reopen it, gives "(no box)", which a
    // failed check tells apart from an empty box.
    [[nodiscard]] std::string box_text() const
    {
        return m_chat.chat_box() ? std::string(m_chat.chat_box()->get_text().c_str()) : std::string("(no box)");
    }

    // Declared before m_chat, which is constructed with it: members are initialised in the order
    // of their declaration.
    RecordingChatOutlet m_outlet;
    BattleChat m_chat{m_outlet};
    BattleChat* m_active = &m_chat;  // the one the window drives
    bool m_multiplayer = false;
    BattleHudTestWindow* m_window = nullptr;
    std::optional<test_support::WindowHarness> m_harness;
    std::vector<std::array<input::GameKey, 2>> m_saved_bindings;
    core::NetworkMode m_saved_mode = core::NetworkMode::single_player;
    core::ConsoleHistory m_saved_history;
};

TEST_F(BattleChatTest, EnterSendsTheLineWhereTheNetworkModeAndTheChatModeSay)
{
    using core::NetworkMode;
    struct Case {
        NetworkMode network;
        int32_t chat_mode;
        const char* sent;  // empty: nothing
    };
    // The command line gives the same result in each mode tried and keeps its markup, while a chat
    // line loses it: "say <b>hi</b>" goes out as "say hi". Chats go to the server from the two
    // client modes, come back as the own line in the hosting modes, and go nowhere in single
    // player.
    const Case cases[] = {
        {NetworkMode::single_player, kChatEveryone, ""},
        {NetworkMode::single_player, kChatTeam, ""},
        {NetworkMode::single_player, kChatCommandLine, "command: say <b>hi</b>"},
        {NetworkMode::client, kChatEveryone, "server all: say hi"},
        {NetworkMode::client, kChatTeam, "server team: say hi"},
        {NetworkMode::client, kChatCommandLine, "command: say <b>hi</b>"},
        {NetworkMode::campaign_client, kChatTeam, "server team: say hi"},
        {NetworkMode::hosted_server, kChatEveryone, "own all: say hi"},
        {NetworkMode::hosted_server, kChatTeam, "own team: say hi"},
        {NetworkMode::standalone_server, kChatEveryone, "own all: say hi"},
        {NetworkMode::campaign_server, kChatCommandLine, "command: say <b>hi</b>"},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(static_cast<int32_t>(c.network)) + " x " + std::to_string(c.chat_mode);
        core::game_context().network_mode = c.network;
        m_outlet.calls.clear();
        // Opened directly and not by key, as m_multiplayer stays false here and the chat keys
        // would not open the line. This also reaches the single-player chats, which the keys
        // cannot.
        m_chat.open(*m_window->game_ui, c.chat_mode);
        // Markup cannot be typed (the box keeps '<' and '>' out): it comes in whole.
        m_chat.chat_box()->set_text(core::EngineString("say <b>hi</b>"));
        test_support::WindowHarness::press_key(kRawKeyEnter);
        // An empty string stands for no call at all, not for a call with an empty text.
        const std::vector<std::string> expected = *c.sent ? std::vector<std::string>{c.sent}
                                                          : std::vector<std::string>{};
        EXPECT_EQ(m_outlet.calls, expected) << what;
        // Holds for the rows that send nothing too: Enter closes and empties the line whether or
        // not the text went anywhere. The widgets stay, hidden, and the UI manager stops taking
        // text.
        EXPECT_FALSE(m_chat.is_open()) << what;
        EXPECT_TRUE(m_chat.text().empty()) << what;
        EXPECT_TRUE(m_chat.chat_box()->is_hidden()) << what;
        EXPECT_TRUE(m_chat.chat_label()->is_hidden()) << what;
        EXPECT_FALSE(ui::ui_manager().text_input_active) << what;
    }
}

TEST_F(BattleChatTest, InSinglePlayerOnlyTheCommandLineKeyOpensTheLine)
{
    struct Case {
        bool multiplayer;
        int32_t key;
        int32_t mode;
    };
    // The same three keys are tried with and without multiplayer. kChatClosed is the mode read
    // when the key did nothing.
    const Case cases[] = {
        {false, kChatTestKeyT, kChatClosed},
        {false, kChatTestKeyY, kChatClosed},
        {false, kChatTestKeyGrave, kChatCommandLine},
        {true, kChatTestKeyT, kChatEveryone},
        {true, kChatTestKeyY, kChatTeam},
        {true, kChatTestKeyGrave, kChatCommandLine},
    };
    for (const Case& c : cases) {
        m_multiplayer = c.multiplayer;
        test_support::WindowHarness::press_key(c.key);
        EXPECT_EQ(m_chat.mode(), c.mode) << c.multiplayer << " key " << c.key;
        if (m_chat.is_open()) {
            EXPECT_EQ(ui::ui_manager().focus, m_chat.chat_box()) << c.key;
            EXPECT_FALSE(m_chat.chat_box()->is_hidden()) << c.key;
            // Closes the line before the next case; while it is open, the window does not look at
            // the opening keys at all.
            test_support::WindowHarness::press_key(kRawKeyEscape);
            EXPECT_FALSE(m_chat.is_open()) << "Escape closes " << c.key;
        }
    }
}

TEST_F(BattleChatTest, TheOpeningKeyIsNotTypedAndEnterRunsTheTypedCommand)
{
    // The opening key's character reaches the UI in the same frame as the key.
    platform::InputQueue& input = platform::main_window_input();
    // Pushed by hand instead of with press_key, so that the key and its character are both waiting
    // when the one frame runs.
    input.push_key(kChatTestKeyGrave, true);
    ui::ui_manager().hand_character('`');
    test_support::WindowHarness::frame();
    input.push_key(kChatTestKeyGrave, false);
    test_support::WindowHarness::frame();
    ASSERT_EQ(m_chat.mode(), kChatCommandLine);
    // Had the character been taken, the box would hold "`" here and Enter would later run
    // "`cheat".
    EXPECT_EQ(box_text(), "");
    type("cheat");
    EXPECT_EQ(box_text(), "cheat");
    // The chat's own text follows the box before Enter is pressed. That copy is what lets a line
    // outlive its widgets when the window is rebuilt.
    EXPECT_EQ(std::string(m_chat.text().c_str()), "cheat") << "the line keeps what is typed";
    test_support::WindowHarness::press_key(kRawKeyEnter);
    EXPECT_EQ(m_outlet.calls, std::vector<std::string>{"command: cheat"});
}

TEST_F(BattleChatTest, EscapeEmptiesTheLineAndALostFocusKeepsItForTheNextOpening)
{
    test_support::WindowHarness::press_key(kChatTestKeyGrave);
    type("abc");
    test_support::WindowHarness::press_key(kRawKeyEscape);
    EXPECT_FALSE(m_chat.is_open());
    EXPECT_TRUE(m_chat.text().empty()) << "Escape drops the text";
    EXPECT_TRUE(m_chat.chat_box()->is_hidden());
    EXPECT_TRUE(m_outlet.calls.empty());

    test_support::WindowHarness::press_key(kChatTestKeyGrave);
    type("kept");
    // Tells the box directly that it lost the focus, then runs a frame so that the window's step
    // has seen it before the checks.
    m_chat.chat_box()->on_focus_lost();  // a click elsewhere
    test_support::WindowHarness::frame();
    EXPECT_FALSE(m_chat.is_open());
    EXPECT_EQ(std::string(m_chat.text().c_str()), "kept");
    EXPECT_TRUE(m_chat.chat_box()->is_hidden());

    test_support::WindowHarness::press_key(kChatTestKeyGrave);
    EXPECT_EQ(box_text(), "kept") << "the next opening shows it again";

    // A presentation showing the cursor closes the line too, keeping the
    // text, and the key does not open it while the cursor shows.
    m_window->cursor_shown = true;
    // No key is pressed in this frame: the cursor flag passed to the open line's step is enough to
    // close it.
    test_support::WindowHarness::frame();
    EXPECT_FALSE(m_chat.is_open());
    EXPECT_EQ(std::string(m_chat.text().c_str()), "kept");
    // Now the flag goes to the opening keys' step, which must refuse the key that opened the line
    // a moment ago.
    test_support::WindowHarness::press_key(kChatTestKeyGrave);
    EXPECT_FALSE(m_chat.is_open()) << "the cursor shows";
    EXPECT_TRUE(m_outlet.calls.empty());
}

TEST_F(BattleChatTest, TheArrowsWalkTheCommandHistoryAndDoNothingWhileItIsEmpty)
{
    test_support::WindowHarness::press_key(kChatTestKeyGrave);
    // A character in the box makes the check mean something: an arrow that fetched an empty
    // history entry would wipe the "x".
    type("x");
    test_support::WindowHarness::press_key(kRawKeyUp);
    EXPECT_EQ(box_text(), "x") << "empty history";
    test_support::WindowHarness::press_key(kRawKeyDown);
    EXPECT_EQ(box_text(), "x") << "empty history";
    test_support::WindowHarness::press_key(kRawKeyEscape);

    // SetUp emptied the history, so these two lines are all it holds. The first Up shows "second",
    // the next one "first", and the chat's own text follows the box, so Enter would send the line
    // shown.
    core::game_context().console.append(core::EngineString("first"));
    core::game_context().console.append(core::EngineString("second"));
    test_support::WindowHarness::press_key(kChatTestKeyGrave);
    test_support::WindowHarness::press_key(kRawKeyUp);
    EXPECT_EQ(box_text(), "second") << "Up shows the newest line";
    test_support::WindowHarness::press_key(kRawKeyUp);
    EXPECT_EQ(box_text(), "first");
    EXPECT_EQ(std::string(m_chat.text().c_str()), "first");

    // In a chat the arrows are no history.
    test_support::WindowHarness::press_key(kRawKeyEscape);
    // T opens the line only with this flag set. The history still holds two lines, so a "b" left
    // alone by Up is due to the chat mode and not to an empty history.
    m_multiplayer = true;
    core::game_context().network_mode = core::NetworkMode::client;
    test_support::WindowHarness::press_key(kChatTestKeyT);
    type("b");
    test_support::WindowHarness::press_key(kRawKeyUp);
    EXPECT_EQ(box_text(), "b");
}

TEST_F(BattleChatTest, ARebuiltWindowBringsBackTheCommandLineAlwaysAndTheChatsOnlyInMultiplayer)
{
    struct Case {
        bool multiplayer;
        int32_t key;
        bool reopened;
    };
    const Case cases[] = {
        {false, kChatTestKeyGrave, true},
        {true, kChatTestKeyGrave, true},
        {true, kChatTestKeyT, true},
        {true, kChatTestKeyY, true},
    };
    for (const Case& c : cases) {
        m_multiplayer = c.multiplayer;
        test_support::WindowHarness::press_key(c.key);
        ASSERT_TRUE(m_chat.is_open()) << c.key;
        // Read before the rebuild, so the check after it compares with the mode the key really
        // opened.
        const int32_t mode = m_chat.mode();
        type("ab");
        // Creating the window again makes the chat forget its old box and reopen on a new one,
        // with the mode, the text and the focus restored.
        rebuild_window();
        EXPECT_EQ(m_chat.mode(), mode) << c.key;
        EXPECT_EQ(box_text(), "ab") << c.key;
        EXPECT_EQ(ui::ui_manager().focus, m_chat.chat_box()) << c.key;
        // Escape also empties the text. After a plain loss of focus the next case would start with
        // "ab" and end with "abab".
        test_support::WindowHarness::press_key(kRawKeyEscape);
    }

    // An open chat of a single-player battle (a script's, or a multiplayer
    // battle's left behind) does not come back.
    m_multiplayer = false;
    // Opened directly, because no key opens a team chat in single player.
    m_chat.open(*m_window->game_ui, kChatTeam);
    rebuild_window();
    EXPECT_FALSE(m_chat.is_open());
    // The old box was forgotten while the window was created and no new one was made, so the
    // pointer is null and not left on a widget of the former build.
    EXPECT_EQ(m_chat.chat_box(), nullptr);
}

// The program's outlet: the command goes to the console, which keeps it in
// its history; without a network session a chat line goes nowhere.
TEST_F(BattleChatTest, TheProgramsCommandLineRunsTheConsoleCommandIntoTheHistory)
{
    // Built without an outlet of the test's, so it uses its default one; m_outlet records nothing
    // here.
    BattleChat program_chat;
    m_active = &program_chat;
    test_support::WindowHarness::press_key(kChatTestKeyGrave);
    ASSERT_TRUE(program_chat.is_open());
    type("xyz");
    test_support::WindowHarness::press_key(kRawKeyEnter);
    // The history was empty at the start of the test, so an entry found here can only come from
    // this Enter.
    ASSERT_FALSE(core::game_context().console.input_history.empty());
    EXPECT_EQ(core::game_context().console.input_history.back(), core::EngineString("xyz"));

    // Client mode takes the chat down the path to the server although the test has set up no
    // session; the line must still close as usual.
    core::game_context().network_mode = core::NetworkMode::client;
    program_chat.open(*m_window->game_ui, kChatEveryone);
    type("hello");
    test_support::WindowHarness::press_key(kRawKeyEnter);
    EXPECT_FALSE(program_chat.is_open());
    EXPECT_EQ(core::game_context().console.input_history.size(), 1u) << "a chat is no command";
    // program_chat ends with this test, while the window that reads m_active lives until TearDown.
    // Pointing back keeps a later frame from using a destroyed chat.
    m_active = &m_chat;
}

}  // namespace
}  // namespace zyn::windows

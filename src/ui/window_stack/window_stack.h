#pragma once
// The registry of game windows (one slot per WindowId) and the window
// stack: the application tick runs the frame update of the window on top.
// Windows open and close only through switch_to, push and pop, which call
// the windows' operations in a fixed order (close, suspend, create, resume),
// keep the UI and the cursor in step and stop a running presentation when
// the screen changes. The screens live in a later library, which makes each
// one in its slot at start-up; a slot nobody filled stays empty, so switching
// to it leaves nothing to update. Whenever the top window may have changed,
// the stack also writes its cursor into the graphics manager's screen state,
// where the device reads it at creation and reset.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/window_stack/window_id.h"

namespace zyn::ui {

class GameWindow;

// What the game starter window (creating or loading a game, joining servers) is
// told before it opens.
struct GameStarterRequest {
    int32_t mode = 0;                                        // 4 join a server, 6 join a networked campaign
    int32_t next_window = window_slot(WindowId::main_menu);  // the window it opens when done
    int32_t save_slot = 0;
};

// Makes one screen; the shell names one for each slot it fills.
using WindowFactory = std::unique_ptr<GameWindow> (*)();

// The factory of a screen class, for the shell's registrations (the class
// is complete where this is used).
template <class Window>
std::unique_ptr<GameWindow> make_window()
{
    return std::make_unique<Window>();
}

class WindowStack final {
public:
    static constexpr int32_t kRegistrySlots = kWindowIdCount;

    WindowStack();
    ~WindowStack();

    // The screen create_game_windows makes in the slot (null: none).
    void register_screen(WindowId id, WindowFactory make);
    // Makes every registered screen in its slot, replacing what was there.
    void create_game_windows();
    // Puts a window made elsewhere into its registry slot (ignored outside 0..37).
    void register_window(int32_t window_id, std::unique_ptr<GameWindow> window);
    void register_window(WindowId id, std::unique_ptr<GameWindow> window);
    // Opens the window as the new screen: hides the tooltip, stops the
    // running presentation and, for a top-level window (a null slot counts
    // as one), closes every open window top first and resets the UI; then
    // pushes it.
    void switch_to(int32_t window_id);  // ignored outside the registry
    void switch_to(WindowId id) { switch_to(window_slot(id)); }
    void update_top_window(float seconds);
    void delete_game_windows();  // all 38 registry slots; the stack is empty afterwards
    // Whether the top game window shows the cursor; nothing when no window is open.
    [[nodiscard]] std::optional<bool> top_window_cursor_visible() const;

    // Every registered window's mode to 0 and stage to 99; the stack and the
    // windows' other fields stay as they are, and no window is called.
    void reset_windows();
    // Every registered window's tutorial shows again.
    void clear_tutorial_flags();
    // The game starter window, which creates or loads a game and joins servers:
    // its mode (4 join a server, 6 join a networked campaign), the window it
    // opens when done and its save slot; the window in the slot takes the
    // mode and the next window into its own fields.
    void prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot);

    // Opens the window over the current stack: for the inventory, party and
    // character windows the module's "zyn_window_opened" may name a
    // presentation that opens in the presentation window instead; hides the
    // tooltip, suspends the window on top, appends the id, creates the new
    // top and shows the cursor as it asks.
    void push(int32_t window_id);  // ignored outside the registry
    void push(WindowId id) { push(window_slot(id)); }
    // Closes the window on top and resumes the one beneath, whose cursor then
    // applies. Nothing happens on an empty stack.
    void pop();

    // Whether the stack is not empty and its top is the id.
    [[nodiscard]] bool is_on_top(int32_t window_id) const;
    [[nodiscard]] bool is_on_top(WindowId id) const { return is_on_top(window_slot(id)); }
    // The window in the registry slot; null outside the registry or for an
    // empty slot. The form without an id gives the game starter window (3).
    [[nodiscard]] GameWindow* get_window(int32_t window_id) const { return window(window_id); }
    [[nodiscard]] GameWindow* get_window() const { return window(WindowId::game_starter); }

    [[nodiscard]] const std::vector<int32_t>& ids() const { return m_ids; }
    [[nodiscard]] GameWindow* window(int32_t window_id) const;  // null outside the registry
    [[nodiscard]] GameWindow* window(WindowId id) const { return window(window_slot(id)); }
    [[nodiscard]] const GameStarterRequest& game_starter_request() const { return m_game_starter; }

private:
    // The top window's cursor into the screen state the graphics manager reads.
    void publish_top_window_cursor() const;
    // The top window's cursor shown or hidden now (nothing on an empty stack).
    void apply_top_window_cursor() const;
    // The window id push opens in place of the one asked for.
    [[nodiscard]] int32_t window_opened_by_module(int32_t window_id);

    std::array<WindowFactory, kRegistrySlots> m_factories{};
    std::array<std::unique_ptr<GameWindow>, kRegistrySlots> m_windows;
    std::vector<int32_t> m_ids;  // window ids, top last
    GameStarterRequest m_game_starter;
};

WindowStack& window_stack();

}  // namespace zyn::ui

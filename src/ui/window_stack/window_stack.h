#pragma once
// The registry of game windows (one slot per WindowId) and the window
// stack: the application tick runs the frame update of the window on top.
// The screens live in a later library; the shell registers each one in its
// slot, and a slot nobody registered stays empty, so switching to it leaves
// nothing to update. Whenever the top window may have changed, the stack
// writes its cursor into the graphics manager's screen state, where the
// device reads it at creation and reset.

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
    // Stops the running presentation, closes the window on top (when
    // registered), puts the id in its place (or on the empty stack) and
    // opens that window.
    void switch_to(int32_t window_id);  // ignored outside the registry
    void switch_to(WindowId id) { switch_to(window_slot(id)); }
    void update_top_window(float seconds);
    void delete_game_windows();  // all 38 registry slots; the stack is empty afterwards
    // Whether the top game window shows the cursor; nothing when no window is open.
    [[nodiscard]] std::optional<bool> top_window_cursor_visible() const;

    void reset_windows();
    // Every registered window's tutorial shows again.
    void clear_tutorial_flags();
    // The game starter window, which creates or loads a game and joins servers:
    // its mode (4 join a server, 6 join a networked campaign), the window it
    // opens when done and its save slot.
    void prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot);

    // Suspends the window on top, pushes the id and opens that window.
    void push(int32_t window_id);  // ignored outside the registry
    void push(WindowId id) { push(window_slot(id)); }
    // Hides the tooltip, closes the window on top, removes it and resumes the
    // window beneath, whose cursor then shows; nothing on an empty stack.
    void pop();

    [[nodiscard]] const std::vector<int32_t>& ids() const { return m_ids; }
    [[nodiscard]] GameWindow* window(int32_t window_id) const;  // null outside the registry
    [[nodiscard]] GameWindow* window(WindowId id) const { return window(window_slot(id)); }
    [[nodiscard]] const GameStarterRequest& game_starter_request() const { return m_game_starter; }

private:
    // The top window's cursor into the screen state the graphics manager reads.
    void publish_top_window_cursor() const;

    std::array<WindowFactory, kRegistrySlots> m_factories{};
    std::array<std::unique_ptr<GameWindow>, kRegistrySlots> m_windows;
    std::vector<int32_t> m_ids;  // window ids, top last
    GameStarterRequest m_game_starter;
};

WindowStack& window_stack();

}  // namespace zyn::ui

#pragma once
// The registry of game windows (38 slots by window id) and the window stack:
// the application tick runs the frame update of the window on top. Slot 0
// is the message window; slot 2, the loading window, belongs to the
// application shell, which registers it. The other screens are not built
// yet, so their slots stay empty and switching to them leaves nothing to
// update. The graphics manager asks it about the top window's cursor.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/frame_queries.h"

namespace zyn::windows {

class GameWindow;

// What registry window 3 (creating or loading a game, joining servers) is
// told before it opens.
struct GameStarterRequest {
    int32_t mode = 0;         // 4 join a server, 6 join a networked campaign
    int32_t next_window = 4;  // the window it opens when done
    int32_t save_slot = 0;
};

class WindowStack final : public graphics::TopWindowCursor {
public:
    static constexpr int32_t kRegistrySlots = 38;

    WindowStack();
    ~WindowStack() override;

    // Makes the game windows of this library in their registry slots.
    void create_game_windows();
    // Puts a window made elsewhere into its registry slot (ignored outside 0..37).
    void register_window(int32_t window_id, std::unique_ptr<GameWindow> window);
    // Stops the running presentation, closes the window on top (when
    // registered), puts the id in its place (or on the empty stack) and
    // opens that window.
    void switch_to(int32_t window_id);
    void update_top_window(float seconds);
    void delete_game_windows();  // all 38 registry slots; the stack is empty afterwards
    [[nodiscard]] std::optional<bool> top_window_cursor_visible() const override;

    void reset_windows();
    // Registry window 3, which creates or loads a game and joins servers:
    // its mode (4 join a server, 6 join a networked campaign), the window it
    // opens when done and its save slot.
    void prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot);

    // Suspends the window on top, pushes the id and opens that window.
    void push(int32_t window_id);

    [[nodiscard]] const std::vector<int32_t>& ids() const { return m_ids; }
    [[nodiscard]] GameWindow* window(int32_t window_id) const;
    [[nodiscard]] const GameStarterRequest& game_starter_request() const { return m_game_starter; }

private:
    std::array<std::unique_ptr<GameWindow>, kRegistrySlots> m_windows;
    std::vector<int32_t> m_ids;  // window ids, top last
    GameStarterRequest m_game_starter;
};

WindowStack& window_stack();

}  // namespace zyn::windows

#pragma once
// The registry of game windows (38 slots by window id) and the window stack:
// the application tick runs the frame update of the window on top. Slot 2
// is the loading window; the other screens are not built yet, so their slots
// stay empty and switching to them leaves nothing to update.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/engine_services.h"
#include "app/graphics_services.h"
#include "app/module_load_services.h"

class GameWindow;

// What registry window 3 (creating or loading a game, joining servers) is
// told before it opens.
struct GameStarterRequest {
    int32_t mode = 0;         // 4 join a server, 6 join a networked campaign
    int32_t next_window = 4;  // the window it opens when done
    int32_t save_slot = 0;
};

class WindowStack final : public WindowServices, public WindowCursorServices, public WindowLoadServices {
public:
    static constexpr int32_t kRegistrySlots = 38;

    WindowStack();
    ~WindowStack() override;

    void create_game_windows() override;
    // Closes the window on top (when registered), puts the id in its place
    // (or on the empty stack) and opens that window.
    void switch_to(int32_t window_id) override;
    void handle_global_hotkeys() override;
    void update_top_window(float seconds) override;
    void delete_game_windows() override;
    [[nodiscard]] std::optional<bool> top_window_cursor_visible() const override;

    void reset_windows() override;
    void prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot) override;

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

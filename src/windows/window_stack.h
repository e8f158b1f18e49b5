#pragma once
// The registry of game windows and the window stack: the application tick
// runs the frame update of the window on top.

#include <cstdint>
#include <vector>

#include "app/engine_services.h"
#include "app/graphics_services.h"

class WindowStack final : public WindowServices, public WindowCursorServices {
public:
    static constexpr int32_t kRegistrySlots = 38;

    void create_game_windows() override;
    void switch_to(int32_t window_id) override;
    void handle_global_hotkeys() override;
    void update_top_window(float seconds) override;
    void delete_game_windows() override;
    [[nodiscard]] std::optional<bool> top_window_cursor_visible() const override;

    [[nodiscard]] const std::vector<int32_t>& ids() const { return m_ids; }

private:
    std::vector<int32_t> m_ids;  // window ids, top last
};

WindowStack& window_stack();

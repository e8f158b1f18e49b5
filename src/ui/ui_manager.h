#pragma once
// The UI manager: top-level widgets, messages on screen, the cursor and the
// frame's UI view; and the two fonts of the UI.

#include <cstdint>

#include "app/engine_services.h"

class UiManager final : public UiServices {
public:
    void load_fonts() override;
    void init() override;
    void enable_message_queue() override { m_message_queue_enabled = true; }
    void hand_character(int32_t character) override;
    void update_input(float seconds) override;
    void delete_fonts() override;

    [[nodiscard]] bool message_queue_enabled() const { return m_message_queue_enabled; }

private:
    bool m_message_queue_enabled = false;
};

UiManager& ui_manager();

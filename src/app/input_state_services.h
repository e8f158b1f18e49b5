#pragma once
// The input devices as the graphics manager sees them: InputState made for
// the main window's input after each device creation, and its key states.

#include "app/graphics_services.h"

class InputStateServices final : public InputDeviceServices {
public:
    void init(platform::Window* window) override;
    [[nodiscard]] bool is_key_down(int32_t code) const override;
    [[nodiscard]] bool is_key_pressed(int32_t code) const override;
};

InputStateServices& input_state_services();

#include "app/input_state_services.h"

#include "app/input_state.h"
#include "platform/input/input_queue.h"

InputStateServices& input_state_services()
{
    static InputStateServices services;
    return services;
}

// The devices read the main window's input queue, which the window layer feeds.
void InputStateServices::init(platform::Window* window) { input_state().init(platform::main_window_input()); }

bool InputStateServices::is_key_down(int32_t code) const { return input_state().is_key_down(code); }

bool InputStateServices::is_key_pressed(int32_t code) const { return input_state().is_key_pressed(code); }

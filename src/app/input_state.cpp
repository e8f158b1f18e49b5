#include "app/input_state.h"

InputState& input_state()
{
    static InputState state;
    return state;
}

// No input layer exists yet: a headless run has no keys or mouse to read.
void InputState::poll(float seconds) { (void)seconds; }

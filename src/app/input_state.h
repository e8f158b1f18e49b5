#pragma once
// Keyboard and mouse state, polled once a frame.

class InputState {
public:
    void poll(float seconds);
};

InputState& input_state();

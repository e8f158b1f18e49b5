#pragma once
// The application as the graphics manager's loop runs it: start-up before
// the first device, one game frame (the renderer's queue of views emptied,
// the tick, then the edit-mode reloads and the exit request), the shutdown
// of the exit sequence, and the characters typed into the main window.

#include "graphics/game_loop.h"

namespace zyn::app {

class ApplicationLoop final : public graphics::GameLoop {
public:
    void start_up() override;
    void run_game_frame(float seconds) override;
    void shut_down() override;
    void hand_character(int32_t character) override;
};

ApplicationLoop& application_loop();

}  // namespace zyn::app

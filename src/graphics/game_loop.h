#pragma once
// The game as the graphics manager's loop runs it: the application shell
// implements this and the program's wiring installs it. The default runs no
// game: start-up, frames and shutdown do nothing and typed characters are dropped.

#include <cstdint>

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

class GameLoop {
public:
    virtual ~GameLoop() = default;
    // Once, before the first device is created: the services that need the main window.
    virtual void start_up() {}
    // One game frame of `seconds` (the frame timer's, before any clamping).
    virtual void run_game_frame(float seconds) {}
    // The exit sequence's shutdown: after the render thread has ended, before the device goes.
    virtual void shut_down() {}
    // A character typed into the main window (UTF-16 code unit or code point), one call each, in order.
    virtual void hand_character(int32_t character) {}
};

core::Seam<GameLoop>& game_loop_seam();
GameLoop& game_loop();
void set_game_loop(GameLoop* loop);  // null restores the default

}  // namespace zyn::graphics

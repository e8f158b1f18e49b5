#pragma once
// The UI manager as the graphics manager's frame reaches it: what must happen
// in the UI at a moment of the frame. The screen's size and aspect, the
// cursor and the input method's composition are plain values both share
// (graphics/screen_state.h); messages go through the log's screen messages.
// The UI manager implements this and the program's wiring installs it. The
// default shows nothing.

#include <cstdint>

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

class ScreenUi {
public:
    virtual ~ScreenUi() = default;
    // After the game frame has queued its views: the frame's UI views.
    virtual void submit_frame() {}
    // Once a second while [General] bShowFrameRate is on: the frames of the last second.
    virtual void show_frame_rate(int32_t frames_per_second) {}
    // Once a second in multiplayer with a local player: the ping samples, oldest slot first.
    virtual void draw_ping_graph(const int16_t* samples, int32_t count) {}
};

core::Seam<ScreenUi>& screen_ui_seam();
ScreenUi& screen_ui();
void set_screen_ui(ScreenUi* ui);  // null restores the default

}  // namespace zyn::graphics

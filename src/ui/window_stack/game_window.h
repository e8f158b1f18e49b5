#pragma once
// GameWindow: the base of every game screen. The window registry and stack
// (ui/window_stack/window_stack.h) hold the windows by id and call these
// operations: open when a window comes on top, close when it leaves, suspend
// and resume around a window pushed over it, and the frame update while it
// is on top.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::ui {

class GameWindow {
public:
    virtual ~GameWindow() = default;
    virtual void close() {}
    virtual void suspend() {}
    virtual void open() {}
    virtual void resume() {}
    virtual void update(float seconds) { (void)seconds; }
    virtual void extra() {}
    virtual void save_state() {}
    virtual void load_state() {}
    [[nodiscard]] virtual bool is_top_level() const { return true; }
    [[nodiscard]] virtual bool is_cursor_visible() const { return true; }

    // The close shared by the option-type windows: resets the UI, then sets closed.
    void close_with_reset();

    int32_t mode = 0;          // what the window was opened for; its meaning is the window's own
    int32_t common_timer = 0;  // the game flow sets 100 before it opens the window
    core::EngineString text;   // the window's text (the loading window's progress text)
    bool closed = false;       // set by close_with_reset
    // The window has shown its tutorial message; a new game clears it
    // (unless tutorials are skipped), so the message shows once per campaign.
    bool tutorial_shown = false;
};

}  // namespace zyn::ui

#pragma once
// GameWindow: the base of every game screen. The window registry and stack
// (ui/window_stack/window_stack.h) hold the windows by id and call these
// operations in a fixed order: create when a window comes on top, close
// when it leaves, suspend and resume around a window pushed over it, and
// the frame update while it is on top.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::ui {

class GameWindow {
public:
    static constexpr int32_t kInitialStage = 99;  // after construction and reset_windows

    virtual ~GameWindow() = default;
    // The window leaves the stack.
    virtual void close() {}
    // Another window is pushed over this one.
    virtual void suspend() {}
    // The window was just pushed and is on top: it builds its widgets afresh.
    virtual void create() {}
    // The window above was popped; this one is on top again.
    virtual void resume() {}
    // Once per application tick while on top; seconds, at most 0.1.
    virtual void update(float seconds) { (void)seconds; }
    // Prepares a fresh start before whoever opens the window switches to it.
    virtual void reset_state() {}
    // The window's persistent view state, the same field order both ways.
    virtual void save_state(core::FileStreamBase& writer) { (void)writer; }
    virtual void load_state(core::FileStreamBase& reader) { (void)reader; }
    // Opening a top-level window through switch_to closes every open window first.
    [[nodiscard]] virtual bool is_top_level() const = 0;
    // Whether the mouse cursor shows while the window is on top.
    [[nodiscard]] virtual bool shows_cursor() const { return true; }

    // The close shared by the option-type windows: resets the UI, then sets closed.
    void close_with_reset();

    int32_t mode = 0;               // what the window was opened for; its meaning is the window's own
    int32_t stage = kInitialStage;  // a progress word each window defines
    int32_t second_subject = 0;     // a second id for windows that show two things; -1 none
    int32_t subject = 0;            // the id of the thing the window shows (a troop, a party)
    int32_t next_window = 0;        // the window id to switch to when done; 100: game flow decides
    core::EngineString text;        // the window's text (the loading window's progress text)
    bool closed = false;            // set by close_with_reset
    // The window has shown its tutorial message; a new game clears it
    // (unless tutorials are skipped), so the message shows once per campaign.
    bool tutorial_shown = false;
};

// The next_window value that leaves the next screen to game flow.
constexpr int32_t kNextWindowByGameFlow = 100;

}  // namespace zyn::ui

#pragma once
// The main window as a real SDL2 window: its style (a sizable frame, or a
// borderless popup covering the screen for fullscreen), size, placement,
// showing and activation; SDL's events become the window messages the
// engine handles, and its keys, mouse motion, buttons and wheel also feed
// the input layer's queue (main_window_input) by the input layer's scan
// codes. Text input runs while an input-method context is attached, and
// its composition is read like the original input method's. The OpenGL
// device draws into it through the context it makes (gl_context.h).
// ZYN2_KEYS and ZYN2_CLICKS (scripted_keys.h) become SDL keyboard and mouse
// events pushed into SDL's own queue at their frames, so that they travel
// the way a person's keys and clicks do.
// Main thread only, except post_message.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/window/scripted_keys.h"
#include "platform/window/window.h"

struct SDL_Window;
union SDL_Event;

namespace zyn::platform {

class InputQueue;

class SdlWindow final : public Window {
public:
    // Events of keys and the mouse also go to `input` (the main window's queue by default).
    explicit SdlWindow(InputQueue* input = nullptr);
    ~SdlWindow() override;

    bool create(const WindowCreateInfo& info) override;
    void show(ShowCommand command) override;
    void update() override {}
    void destroy() override;
    [[nodiscard]] bool is_created() const override { return m_window != nullptr; }

    void set_style(uint32_t style) override;
    [[nodiscard]] uint32_t style() const override { return m_style; }
    [[nodiscard]] WindowRect window_rect() const override;
    [[nodiscard]] WindowRect client_rect() const override;
    void set_position(const WindowRect& rect, uint32_t flags) override;
    void activate() override;
    void set_min_track_size(int32_t width, int32_t height) override;
    [[nodiscard]] WindowRect maximized_area() const override;
    [[nodiscard]] WindowRect adjust_window_rect(const WindowRect& client, uint32_t style, bool menu) const override;

    InputContextId detach_input_context() override;
    void attach_input_context(InputContextId context) override;
    [[nodiscard]] bool has_input_context() const override { return m_input_context != 0; }
    [[nodiscard]] std::u16string composition_string(bool result) const override;
    void clip_cursor(const WindowRect* rect) override;

    bool peek_message(WindowMessage& out) override;
    bool get_message(WindowMessage& out) override;
    void post_message(const WindowMessage& message) override;
    int64_t default_procedure(const WindowMessage& message) override;
    void on_frame_end() override;

    // Asks SDL for what every window's OpenGL context gets: 3.3 core, double
    // buffered, no depth buffer of its own (the device draws into
    // framebuffers of its own and shows them here).
    static void request_gl_context_attributes();

    // The SDL window the OpenGL context is made on; null before create.
    [[nodiscard]] SDL_Window* sdl_window() const { return m_window; }
    // Whether SDL can open a window here (a display is present); `error` says why not.
    static bool video_available(std::string& error);
    // Starts SDL's video once for the whole process and keeps it: bringing
    // its X11 driver down and up again leaves pointer warps silently
    // ignored, so windows come and go but the driver stays.
    static bool hold_video(std::string& error);

private:
    void translate(const SDL_Event& event);
    void push(WindowMessageKind kind, uint64_t wparam = 0, int64_t lparam = 0, uint32_t modifiers = 0);
    bool pop(WindowMessage& out);
    void push_scripted_key(int32_t scan_code, bool down);
    void push_scripted_click(const ScriptedClick& click, bool down);

    InputQueue& m_input;
    SDL_Window* m_window = nullptr;
    uint32_t m_style = 0;
    mutable std::mutex m_mutex;  // the queue, which other threads post to
    std::deque<WindowMessage> m_queue;
    InputContextId m_input_context = 1;  // the context a new window starts with
    std::u16string m_composition_result;
    std::u16string m_composition;
    int64_t m_frame_limit = 0;
    int64_t m_frames = 0;
    bool m_close_posted = false;
    std::vector<ScriptedKey> m_scripted_keys;      // in frame order
    std::vector<ScriptedClick> m_scripted_clicks;  // in frame order
    int32_t m_scripted_cursor[2] = {0, 0};         // where the last scripted click moved the mouse
    uint16_t m_scripted_modifiers = 0;             // SDL's modifier bits of the scripted keys held
    uint32_t m_wake_event = 0;                     // the SDL event type that wakes get_message for a posted message
};

}  // namespace zyn::platform

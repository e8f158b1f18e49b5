#pragma once
// The main window's message source. The headless backend has no screen: its
// messages come from a queue that the engine and tests fill. When the
// environment variable ZYN2_FRAMES is N > 0 it posts a close after N frames,
// so a headless run ends by itself.

#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

enum class WindowMessageKind : uint32_t {
    none = 0,
    create, show, size, activate, set_focus, kill_focus,
    close, destroy, quit,
    key_down, key_up, character, unichar,
    mouse_move, mouse_button_down, mouse_button_up, mouse_wheel,
    ime_composition, command,
};

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::none;
    uint64_t wparam = 0;
    int64_t lparam = 0;
};

class Window {
public:
    virtual ~Window() = default;
    virtual bool create(const char* title, int width, int height) = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
    // Takes the oldest waiting message (a quit included); false when none waits.
    virtual bool peek_message(WindowMessage& out) = 0;
    // Waits for the next message; false when it is a quit. The headless backend
    // returns at once with the next one, or a quit when none waits, since no
    // input will ever arrive by itself.
    virtual bool get_message(WindowMessage& out) = 0;
    virtual void post_message(const WindowMessage& message) = 0;
    // Called once per finished frame; the headless backend counts frames toward ZYN2_FRAMES.
    virtual void on_frame_end() = 0;
    // Between create and destroy.
    [[nodiscard]] virtual bool is_created() const = 0;
};

// Thread-safe: any thread may post; the main thread reads.
class HeadlessWindow final : public Window {
public:
    HeadlessWindow();  // reads ZYN2_FRAMES
    bool create(const char* title, int width, int height) override;
    void show() override;
    void destroy() override;  // drops the queued messages except quits, like a destroyed window's
    bool peek_message(WindowMessage& out) override;
    bool get_message(WindowMessage& out) override;
    void post_message(const WindowMessage& message) override;
    void on_frame_end() override;

    void set_frame_limit(int64_t frames);  // frames <= 0: none
    [[nodiscard]] int64_t frame_count() const;
    [[nodiscard]] bool is_created() const override;

private:
    mutable std::mutex m_mutex;
    std::deque<WindowMessage> m_queue;
    int64_t m_frame_limit = 0;
    int64_t m_frames = 0;
    bool m_close_posted = false;
    bool m_created = false;
};

}  // namespace platform

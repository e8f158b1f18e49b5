#pragma once
// The UI manager: top-level widgets, messages on screen, the cursor and the
// frame's UI view; and the two fonts of the UI. The graphics manager reaches
// its frame, message, cursor and screen entries through its screen UI,
// which the program's wiring sets to it.

#include <cstdint>
#include <memory>

#include "core/engine_string.h"
#include "graphics/screen_ui.h"

class RenderView;
class Widget;

class UiManager final : public ScreenUi {
public:
    UiManager();
    ~UiManager() override;

    void load_fonts();  // the main font, then the message font
    void init();
    // Message queueing: on from start-up; a script may switch it off and on.
    void set_message_queue_enabled(bool on) { m_message_queue_enabled = on; }
    void hand_character(int32_t character);
    void update_input(float seconds);
    void delete_fonts();  // the main font, then the message font
    // The console's display switches: ping samples, and the mouse position
    // (toggling it also refreshes its text).
    void toggle_ping_samples();
    void set_ping_samples(bool on);
    void toggle_mouse_position();

    // Queues the top-level widgets into the UI view (ui_submission.cpp).
    void submit_frame() override;
    [[nodiscard]] RenderView& ui_view() { return *m_ui_view; }
    // The frame, messages, cursor and screen (ui_manager_frame.cpp).
    void display_message(const EngineString& text, uint32_t argb) override;
    void display_localized_message(const char* key, uint32_t argb) override;
    void show_frame_rate(int32_t frames_per_second) override { m_shown_frame_rate = frames_per_second; }
    void draw_ping_graph(const int16_t* samples, int32_t count) override {}
    [[nodiscard]] bool cursor_visible() const override { return m_cursor_visible; }
    void set_cursor_visible_flag(bool visible) override { m_cursor_visible = visible; }
    void set_cursor_visible(bool visible) override;
    [[nodiscard]] bool recentre_cursor() const override { return m_recentre_cursor; }
    void set_composition(const char16_t* text, int32_t count) override;
    void load_mouse_cursor() override;
    void set_screen_size(int32_t width, int32_t height) override;
    void set_aspect_values(float sqrt_aspect, float inverse_sqrt_aspect, float aspect_over_0_75) override;
    [[nodiscard]] bool auto_adjust_aspect() const override;
    [[nodiscard]] bool forced_wide_screen() const override { return m_forced_wide_screen; }

    [[nodiscard]] bool message_queue_enabled() const { return m_message_queue_enabled; }
    // Defers a message line until a game screen flushes the queue; dropped
    // while queueing is off or kQueuedMessageSlots lines already wait.
    void queue_message(const EngineString& text, uint32_t argb);
    // Displays and removes every queued line, oldest first.
    void flush_queued_messages();
    [[nodiscard]] int32_t queued_message_count() const { return m_queued_count; }

    static constexpr int32_t kQueuedMessageSlots = 32;

private:
    struct QueuedMessage {
        EngineString text;
        uint32_t argb = 0;
    };

    std::unique_ptr<RenderView> m_ui_view;
    bool m_message_queue_enabled = false;
    QueuedMessage m_queued[kQueuedMessageSlots];  // a ring from m_queued_head
    int32_t m_queued_head = 0;
    int32_t m_queued_count = 0;
    bool m_cursor_visible = true;
    bool m_recentre_cursor = false;
    bool m_forced_wide_screen = false;
    int32_t m_shown_frame_rate = 0;
    int32_t m_screen_width = 0;   // pixels, the back buffer's
    int32_t m_screen_height = 0;
    float m_aspect_values[3] = {1.0f, 1.0f, 1.0f};  // sqrt(a), 1 / sqrt(a), a / 0.75 for a = height / width
    char16_t m_composition[kCompositionBytes / 2] = {};  // zero-terminated
};

UiManager& ui_manager();

// The log's screen-message hook: shows a warning or error on screen.
void show_ui_screen_message(const EngineString& text, uint32_t argb);

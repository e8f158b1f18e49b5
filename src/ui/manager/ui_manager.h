#pragma once
// The UI manager: the one object that owns the user interface. It keeps the
// top-level widgets (the screen roots game windows build; the last is the
// topmost and takes input), the focus widget, the mouse in screen space and
// the flags widgets and windows exchange. Each frame the application tick
// hands it the typed character and the frame time (update): it reads the
// buffered mouse, turns buttons, moves and wheel turns into widget input,
// gives typed characters to the focus widget, switches the input method,
// updates the widgets and closes the topmost one when asked. After the game
// frame it queues the UI into three render views (submit). It also owns the
// message lines and their log, the tooltip panel, the floating text box,
// the notice box and the debug overlays; and the UI's two fonts. The
// graphics manager's frame reaches its submission and debug overlays through
// its screen UI, which the program's wiring sets to it; the screen's size
// and aspect, the window's cursor point and the input method's composition
// it reads from the graphics manager's screen state, where it keeps the
// cursor and aspect flags the graphics manager reads back.
//
// Screen space: x 0..1 from the left, y 0..ui_height (0.75) from the bottom.
//
// Files: ui_manager.cpp (life, reset, fonts, cursor), ui_manager_input.cpp
// (update and dispatch), ui_submission.cpp (submit), ui_messages.cpp
// (message lines, queue, log), ui_tooltip.cpp (tooltip panel, floating
// box), ui_notice.cpp (notice box), ui_debug_overlays.cpp (frame rate, ping
// graph, mouse position).

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/math/camera.h"
#include "core/math/vec2.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"
#include "graphics/screen_ui.h"
#include "platform/input/input_devices.h"

namespace zyn::resources {
class Mesh;
class MetaMesh;
class RenderView;
}  // namespace zyn::resources

namespace zyn::ui {

class Widget;

class UiManager final : public graphics::ScreenUi {
public:
    static constexpr int32_t kButtonCount = 3;         // left, right, middle
    static constexpr int32_t kMaxMouseRecords = 1024;  // buffered mouse records read per frame
    static constexpr float kDoubleClickSeconds = 0.4f;
    static constexpr int32_t kMessageSlots = 32;
    static constexpr int32_t kQueuedMessageSlots = 32;
    static constexpr int32_t kMaxMessageLogEntries = 101;
    static constexpr int32_t kMaxMessageBytes = 80;     // longer lines split at their last blank before it
    static constexpr float kMessageScrollSpeed = 0.1f;  // slide-in offset lost per second
    static constexpr int32_t kTooltipLines = 80;
    static constexpr int32_t kTooltipCorners = 4;
    static constexpr int32_t kPingSamples = 25;
    static constexpr int32_t kDefaultColor = -1;  // of messages and tooltip lines: white

    UiManager();
    ~UiManager() override;  // reset first, then the remaining meshes

    // --- Start-up and shutdown -------------------------------------------
    void load_fonts();  // the main font, then the message font
    void init();        // the message slots, empty
    void delete_fonts();
    // Messages are dropped before the first screen; start-up and every reset switch them on.
    void set_message_queue_enabled(bool on) { messages_enabled = on; }
    [[nodiscard]] bool message_queue_enabled() const { return messages_enabled; }

    // --- Screens -----------------------------------------------------------
    // Clears the UI for a new screen: deletes every top-level widget, the
    // cursor item, the tooltip and the floating box; resets the flags.
    void reset();
    // Appends a top-level widget; the UI manager owns it from then on.
    Widget& add_top_level(std::unique_ptr<Widget> widget);
    // reset(), and every mesh of the panels and overlays goes too: they use
    // the resource manager's materials, so they go before it does.
    void release_meshes();
    [[nodiscard]] Widget* topmost() const { return top_levels.empty() ? nullptr : top_levels.back().get(); }
    // Closes the topmost top-level widget (the rest of the frame's buffered input is dropped).
    void close_top_level();

    // --- Each frame ----------------------------------------------------------
    // A character typed since the last update, kept in order until the
    // update hands each to the focus widget; negative: none. A UTF-16
    // surrogate pair handed in two halves becomes its one character.
    void hand_character(int32_t character);
    // The frame's input and update; dt is the application tick's clamped frame time.
    void update(float dt);
    // To the focus widget, and to the topmost top-level widget when there is
    // none or it gave up the focus while handling the input.
    void dispatch_input(uint32_t flags);
    // A move goes to a focused scroll bar (it drags its handle), else to the topmost.
    void dispatch_mouse_move();
    // Queues the UI into its three views (ui_submission.cpp).
    void submit();

    // --- Screen aspect -------------------------------------------------------
    [[nodiscard]] bool is_aspect_adjusted() const;
    // The scale about the screen centre that maps a point into the adjusted area.
    [[nodiscard]] core::Vec2 get_aspect_scale() const;
    [[nodiscard]] float get_horizontal_stretch() const;
    [[nodiscard]] core::Vec2 adjust_x(core::Vec2 point) const;

    // --- Cursor and sounds ---------------------------------------------------
    void set_cursor_item(std::unique_ptr<resources::MetaMesh> item);  // null clears it
    // Stores the flag and shows or hides the device's mouse cursor.
    void set_cursor_visible(bool visible);
    void play_click_sound();

    // --- Messages (ui_messages.cpp) ---------------------------------------------
    void queue_message(const core::EngineString& text, uint32_t argb);
    void flush_queued_messages();
    [[nodiscard]] int32_t queued_message_count() const { return m_queued_count; }
    void reset_messages();
    void draw_messages(float depth, resources::RenderView& view);
    [[nodiscard]] const std::deque<core::EngineString>& get_message_log() const { return message_log; }

    // --- Tooltip panel and floating box (ui_tooltip.cpp) --------------------------
    // Empties the panel (a new mesh or none); clear_lines forgets the lines too.
    void reset_tooltip(std::unique_ptr<resources::Mesh> mesh, bool clear_lines);
    void add_tooltip_line(const core::EngineString& line, int32_t argb, bool centred, float scale);
    // mode 0 plain, 1 corrected for the screen aspect, 2 as the previous placement.
    void set_tooltip_position(core::Vec2 point, int32_t mode);
    void relayout_tooltip();
    void set_tooltip_background(core::Vec2 origin, core::Vec2 box_size);
    void build_panel_meshes();  // once, after the resources are read
    void add_floating_text_line(float scale, const core::EngineString& line, int32_t argb);
    void set_floating_text_position(core::Vec2 point);
    [[nodiscard]] int32_t get_tooltip_line_count() const { return tooltip_line_count; }
    [[nodiscard]] const core::EngineString& get_tooltip_line(int32_t index) const
    {
        return m_tooltip_lines[index].text;
    }

    // --- Notice box (ui_notice.cpp) -----------------------------------------------
    void show_notice(const core::EngineString& notice, int32_t argb, float seconds);
    void set_notice_background(const resources::Mesh* mesh);  // null: none
    [[nodiscard]] bool notice_shown() const { return m_notice_visible; }

    // --- Debug overlays (ui_debug_overlays.cpp) ----------------------------------
    void update_debug_graph();
    void update_fps_text(int32_t fps);
    void update_mouse_position_text();
    void toggle_ping_samples() { show_ping_graph = !show_ping_graph; }
    void set_ping_samples(bool on) { show_ping_graph = on; }
    void toggle_mouse_position();

    // --- The screen UI: the graphics manager's frame ------------------------------
    void submit_frame() override { submit(); }
    void show_frame_rate(int32_t frames_per_second) override { update_fps_text(frames_per_second); }
    void draw_ping_graph(const int16_t* samples, int32_t count) override;  // ui_debug_overlays.cpp
    // A message line (ui_messages.cpp); the log's screen messages come here too.
    void display_message(const core::EngineString& message, uint32_t argb);

    [[nodiscard]] resources::RenderView& get_ui_view() { return *m_ui_view; }
    [[nodiscard]] resources::RenderView& get_text_view() { return *m_text_view; }
    [[nodiscard]] resources::RenderView& get_overlay_view() { return *m_overlay_view; }
    [[nodiscard]] resources::Mesh* get_tooltip_mesh() const { return tooltip_mesh.get(); }

    // The fields widgets and windows read and write.
    std::vector<std::unique_ptr<Widget>> top_levels;  // the last is the topmost
    Widget* focus = nullptr;
    core::Vec2 mouse_position;   // screen space
    core::Vec2 edge_push;        // mouse counts against the screen edge this frame (y upward)
    core::Vec2 edge_push_total;  // while the mouse stays at the edge
    core::Vec2 previous_mouse_position;
    int32_t previous_cursor_point[2] = {0, 0};  // client pixels
    int32_t cursor_point[2] = {0, 0};
    core::Camera ui_camera;
    core::Camera overlay_camera;
    float ui_height = 0.75f;
    core::Timer button_timers[kButtonCount];
    std::unique_ptr<resources::MetaMesh> cursor_item;
    bool tooltip_claimed = false;  // a widget showed its tooltip this frame
    bool stop_input = false;       // the topmost was closed during this frame's input
    bool close_top_request = false;
    int32_t click_sound = 0;
    bool aspect_adjust_requested = false;
    bool scene_view_aspect_fit = false;
    bool text_input_active = false;    // a text box has the focus; the input method composes
    int32_t wheel_delta = 0;           // the frame's wheel counts
    std::vector<int32_t> typed_chars;  // handed since the last update, in order
    int32_t typed_char = -1;           // the character being handed to the widgets, -1 for none
    bool scene_behind_ui = false;
    bool ui_view_variant = false;
    int32_t ping_samples[kPingSamples] = {};
    int32_t ping_sample_head = 0;
    bool show_ping_graph = false;
    bool show_mouse_position = false;
    int32_t last_fps = -1;
    bool hide_overlays = false;
    bool hide_tooltip = false;
    bool hide_messages = false;
    bool messages_enabled = false;
    bool message_box_open = false;
    // While set, shown messages wait in the queue until a game window flushes it.
    bool defer_messages = false;

    // What scripts put on the screen besides messages. The centre text shows
    // for `seconds` from `shown_at` (0 or less: until it is replaced); an
    // empty text is none.
    struct CentreText {
        core::EngineString text;
        uint32_t argb = 0xFFFFFFFF;
        float seconds = 0.0f;
        float shown_at = 0.0f;  // application clock
    } centre_text;
    // Two points and a flag; the markers are drawn at the first point.
    static constexpr core::Vec2 kScriptPoint1{0.5f, 0.65f};
    static constexpr core::Vec2 kScriptPoint2{0.017f, 0.017f};
    core::Vec2 script_point_1 = kScriptPoint1;
    core::Vec2 script_point_2 = kScriptPoint2;
    bool script_flag = false;
    // Puts the points and the flag back as a mission starts with them.
    void reset_script_points();
    // The full-screen background plane: the mesh it shows (empty: none) and its colour.
    core::EngineString background_plane_mesh;
    uint32_t background_plane_argb = 0;

    // Message lines: the newest at message_head, older ones in the slots after it.
    struct MessageSlot {
        std::unique_ptr<resources::MetaMesh> text;
        std::unique_ptr<resources::Mesh> background;
        float age = 1e6f;  // seconds shown; from 10 on it is not drawn
        float height = 0.1f;
        uint32_t color = 0;
    };
    MessageSlot message_slots[kMessageSlots];
    int32_t message_head = 0;
    float message_scroll = 0.0f;                 // slide-in offset
    std::deque<core::EngineString> message_log;  // "<c=%d>%s", the last kMaxMessageLogEntries

    // The tooltip panel: its mesh exists while a tooltip shows.
    std::unique_ptr<resources::Mesh> tooltip_mesh;
    core::Timer tooltip_reset_timer;
    int32_t tooltip_line_count = 0;
    float tooltip_width = 0.0f;
    float tooltip_left = -0.03f;
    std::unique_ptr<resources::Mesh> tooltip_background;
    std::unique_ptr<resources::Mesh> tooltip_corners[kTooltipCorners];
    uint32_t tooltip_background_color = 0xFF101010;
    core::Vec2 tooltip_position;
    float tooltip_scale = 1.0f;
    float tooltip_y_cursor = 0.0f;

    // The floating text box: its mesh exists while it shows.
    std::unique_ptr<resources::Mesh> floating_text_mesh;
    std::unique_ptr<resources::Mesh> floating_background;
    core::Vec2 floating_position;
    float floating_y_cursor = 0.0f;

    // The notice box.
    std::unique_ptr<resources::Mesh> notice_background;
    std::unique_ptr<resources::Mesh> notice_text_mesh;
    core::Vec2 notice_position{0.5f, 0.65f};
    core::Vec2 notice_scale{0.017f, 0.017f};
    bool notice_centred = false;
    core::Timer notice_timer;  // reads negative until the notice's time is up
    bool notice_timed = false;
    core::EngineString notice_text;
    int32_t notice_color = 0;
    core::Vec2 notice_laid_scale{-1.0f, -1.0f};

    // The debug overlays' meshes.
    std::unique_ptr<resources::Mesh> ping_graph_mesh;
    std::unique_ptr<resources::Mesh> fps_mesh;
    std::unique_ptr<resources::Mesh> mouse_position_mesh;

private:
    struct QueuedMessage {
        core::EngineString text;
        uint32_t argb = 0;
    };
    struct TooltipLine {
        core::EngineString text;
        bool centred = false;
        float scale = 0.0f;
        int32_t color = kDefaultColor;
    };

    void read_mouse_records();
    void process_mouse_records();
    void update_edge_push();
    [[nodiscard]] core::Vec2 client_extent() const;  // width and height in pixels, at least 1
    void show_message_line(const core::EngineString& line, uint32_t argb);
    void draw_tooltip(float& depth);
    void draw_floating_box(float& depth);
    void draw_notice(float& depth);
    void draw_debug_overlays(float& depth);

    std::unique_ptr<resources::RenderView> m_ui_view;
    std::unique_ptr<resources::RenderView> m_text_view;
    std::unique_ptr<resources::RenderView> m_overlay_view;
    std::vector<platform::MouseEvent> m_mouse_records;  // the frame's, read into one buffer
    int32_t m_last_motion[2] = {0, 0};                  // the previous frame's mouse counts, for the edge push
    uint64_t m_saved_input_context = 0;                 // the window's input method while no text box has the focus
    QueuedMessage m_queued[kQueuedMessageSlots];        // a ring from m_queued_head
    int32_t m_queued_head = 0;
    int32_t m_queued_count = 0;
    TooltipLine m_tooltip_lines[kTooltipLines];
    bool m_tooltip_corrected = false;      // the last placement was corrected for the aspect
    core::Vec2 m_tooltip_request;          // the point the panel was last asked to be placed at
    int32_t m_tooltip_relayout_depth = 0;  // nested layouts of the lines again
    bool m_notice_visible = false;
};

UiManager& ui_manager();

// The log's screen-message hook: shows a warning or error on screen.
void show_ui_screen_message(const core::EngineString& text, uint32_t argb);

}  // namespace zyn::ui

#pragma once
// The UI manager as the graphics manager sees it: the frame's UI, messages on
// screen, the frame rate and ping graph, the cursor, the input method's
// composition and the screen's size. The UI manager implements this and the
// program's wiring installs it. The default shows nothing and never shows a cursor.

#include <cstdint>

namespace zyn::core {
class EngineString;
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

class ScreenUi {
public:
    static constexpr int32_t kCompositionBytes = 100;

    virtual ~ScreenUi() = default;
    virtual void submit_frame() {}                                         // the frame's UI view
    virtual void display_message(const core::EngineString& text, uint32_t argb) {}
    virtual void display_localized_message(const char* key, uint32_t argb) {}  // the language table's text for the key
    virtual void show_frame_rate(int32_t frames_per_second) {}
    virtual void draw_ping_graph(const int16_t* samples, int32_t count) {}  // the ping samples, oldest slot first
    [[nodiscard]] virtual bool cursor_visible() const { return false; }
    virtual void set_cursor_visible_flag(bool visible) {}  // the flag only
    virtual void set_cursor_visible(bool visible) {}       // the flag and the device's cursor
    [[nodiscard]] virtual bool recentre_cursor() const { return false; }
    // Fills the composition buffer (at most kCompositionBytes bytes of UTF-16); empty clears it.
    virtual void set_composition(const char16_t* text, int32_t count) {}
    virtual void load_mouse_cursor() {}
    virtual void set_screen_size(int32_t width, int32_t height) {}  // pixels of the back buffer
    virtual void set_aspect_values(float sqrt_aspect, float inverse_sqrt_aspect, float aspect_over_0_75) {}
    [[nodiscard]] virtual bool auto_adjust_aspect() const { return false; }
    [[nodiscard]] virtual bool forced_wide_screen() const { return false; }
    // Where the window last saw the cursor, in client pixels from the top left.
    virtual void set_cursor_point(int32_t x, int32_t y) {}
};

core::Seam<ScreenUi>& screen_ui_seam();
ScreenUi& screen_ui();
void set_screen_ui(ScreenUi* ui);  // null restores the default

}  // namespace zyn::graphics

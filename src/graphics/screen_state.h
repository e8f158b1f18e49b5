#pragma once
// The screen as the graphics manager and the UI share it: plain values, no
// calls. The graphics manager writes the back buffer's size and aspect (at
// every device restore and before every draw), the point where the window
// last saw the cursor and the input method's composition; the UI reads them
// for its layout and its input. The UI writes the few flags the graphics
// manager reads back: whether the game shows a cursor, whether a hidden one
// goes back to the middle of the screen, and how the layout fits the aspect.
// The window stack writes whether its top window shows the cursor, which the
// device applies when it is created and after each reset.

#include <cstdint>
#include <optional>

namespace zyn::graphics {

struct ScreenState {
    static constexpr int32_t kCompositionBytes = 100;
    static constexpr int32_t kCompositionUnits = kCompositionBytes /
                                                 2;  // UTF-16 units, the terminating zero's among them
    // The aspect_ratio at and below which the UI takes its wide-screen
    // layout: at least twice as wide as 4:3.
    static constexpr float kWideScreenAspect = 0.5f;

    // The graphics manager's.
    int32_t width = 0;  // pixels of the back buffer; 0 until a device is restored
    int32_t height = 0;
    float root_aspect = 1.0f;          // sqrt(height / width)
    float inverse_root_aspect = 1.0f;  // 1 / root_aspect
    float aspect_ratio = 1.0f;         // (height / width) / 0.75: 1 on a 4:3 screen, less on a wider one
    int32_t cursor_x = 0;              // client pixels from the left, where the window last saw the cursor
    int32_t cursor_y = 0;              // client pixels from the top
    char16_t composition[kCompositionUnits] =
        {};  // the input method's text, zero-terminated; the UI empties it once used

    // The UI's.
    bool cursor_visible = true;       // the game shows a cursor; the device's cursor follows it
    bool recentre_cursor = false;     // a hidden cursor goes back to the middle of the screen at each move
    bool auto_adjust_aspect = true;   // [Graphics] bAutoAdjustAspectRatio as the UI took it at its last reset
    bool forced_wide_screen = false;  // the UI lays out for a wide screen whatever the aspect

    // The window stack's: whether the top game window shows the cursor;
    // nothing while no window is open.
    std::optional<bool> top_window_cursor;

    // The size and the aspect values that follow from it; without a size
    // (either side 0 or less) the aspect values are those of 4:3.
    void set_size(int32_t pixels_wide, int32_t pixels_high);
    // At most kCompositionUnits - 1 units of the text are kept; null or a
    // count of 0 empties it.
    void set_composition(const char16_t* text, int32_t count);
};

}  // namespace zyn::graphics

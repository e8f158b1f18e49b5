/*
 * Keeps the aspect values in step with the back buffer's size and holds the composition text
 * inside its fixed buffer.
 */
#include "graphics/screen_state.h"

#include <algorithm>
#include <cmath>

namespace zyn::graphics {

namespace {

constexpr float kUiHeight = 0.75f;  // the UI's height in screen space: 4:3 is an aspect of 1

}  // namespace

void ScreenState::set_size(int32_t pixels_wide, int32_t pixels_high)
{
    width = pixels_wide;
    height = pixels_high;
    if (pixels_wide <= 0 || pixels_high <= 0) {
        root_aspect = inverse_root_aspect = aspect_ratio = 1.0f;
        return;
    }
    const float ratio = static_cast<float>(pixels_high) / static_cast<float>(pixels_wide);
    root_aspect = std::sqrt(ratio);
    inverse_root_aspect = 1.0f / root_aspect;
    // A 1920 x 1080 buffer has a ratio of 0.5625, so this gives 0.5625 / 0.75 = 0.75.
    aspect_ratio = ratio / kUiHeight;
}

void ScreenState::set_composition(const char16_t* text, int32_t count)
{
    // One unit stays free for the terminating zero: a count of 60 keeps 49, a negative one keeps
    // 0.
    const int32_t kept = text ? std::clamp(count, 0, kCompositionUnits - 1) : 0;
    std::copy(text, text + kept, composition);
    composition[kept] = 0;
}

}  // namespace zyn::graphics

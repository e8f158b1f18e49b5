#pragma once
// The display modes the video options offer: every mode of every adapter
// in 32 and 16 bits that is at least 640 x 480, each once, sorted by width,
// height, bits and refresh rate (stable, so equal keys keep the adapters'
// order).

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::platform {
class GraphicsSystem;
}

namespace zyn::windows {

struct VideoDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;  // 32 or 16
    int32_t refresh_rate = 0;
    bool operator==(const VideoDisplayMode&) const = default;
};

[[nodiscard]] bool display_mode_less(const VideoDisplayMode& a, const VideoDisplayMode& b);

[[nodiscard]] std::vector<VideoDisplayMode> enumerate_display_modes(platform::GraphicsSystem& system);

// The combo's item: "1920x1080x32 60Hz".
[[nodiscard]] core::EngineString display_mode_text(const VideoDisplayMode& mode);

// The item the [Graphics] fullscreen mode shows: the last mode equal to it,
// the desktop item (one past the modes) when any of its values is 0 or
// less, the first item when no mode matches.
[[nodiscard]] int32_t shown_display_mode(const std::vector<VideoDisplayMode>& modes, const VideoDisplayMode& wanted);

}  // namespace zyn::windows

/*
 * Gathers the adapters' display modes into one sorted list without repeats, and turns modes into
 * combo texts and an item index. The index is a position in that list, so the combo has to be
 * filled from the same list in the same order. One position past the end stands for the desktop
 * item, which the list itself does not hold.
 */
#include "windows/options/video_display_modes.h"

#include <algorithm>

#include "platform/gfx/graphics_device.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kSmallestModeWidth = 640;
constexpr uint32_t kSmallestModeHeight = 480;

struct VideoModeFormat {
    platform::PixelFormat format;
    int32_t bits;
};
constexpr VideoModeFormat kVideoModeFormats[] = {{platform::PixelFormat::x8r8g8b8, 32},
                                                 {platform::PixelFormat::r5g6b5, 16}};

}  // namespace

// The first differing field decides, so 1280x720 sorts before 1280x1024 whatever their bits and
// refresh rates.
bool display_mode_less(const VideoDisplayMode& a, const VideoDisplayMode& b)
{
    if (a.width != b.width)
        return a.width < b.width;
    if (a.height != b.height)
        return a.height < b.height;
    if (a.bits != b.bits)
        return a.bits < b.bits;
    return a.refresh_rate < b.refresh_rate;
}

std::vector<VideoDisplayMode> enumerate_display_modes(platform::GraphicsSystem& system)
{
    std::vector<VideoDisplayMode> modes;
    const uint32_t adapters = system.adapter_count();
    for (uint32_t adapter = 0; adapter < adapters; ++adapter) {
        for (const VideoModeFormat& format : kVideoModeFormats) {
            const uint32_t count = system.adapter_mode_count(adapter, format.format);
            for (uint32_t i = 0; i < count; ++i) {
                platform::DisplayMode mode;
                if (!platform::gfx_succeeded(system.enum_adapter_modes(adapter, format.format, i, mode)))
                    continue;
                // Falling short on one side is enough to drop a mode, as with 640x400.
                if (mode.width < kSmallestModeWidth || mode.height < kSmallestModeHeight)
                    continue;
                const VideoDisplayMode entry{static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height),
                                             format.bits, static_cast<int32_t>(mode.refresh_rate)};
                // A second adapter reporting the same size, bits and refresh rate adds nothing.
                if (std::find(modes.begin(), modes.end(), entry) == modes.end())
                    modes.push_back(entry);
            }
        }
    }
    std::stable_sort(modes.begin(), modes.end(), display_mode_less);
    return modes;
}

core::EngineString display_mode_text(const VideoDisplayMode& mode)
{
    return core::EngineString::format("%dx%dx%d %dHz", mode.width, mode.height, mode.bits, mode.refresh_rate);
}

int32_t shown_display_mode(const std::vector<VideoDisplayMode>& modes, const VideoDisplayMode& wanted)
{
    if (wanted.width <= 0 || wanted.height <= 0 || wanted.bits <= 0 || wanted.refresh_rate <= 0)
        return static_cast<int32_t>(modes.size());
    // Starting at 0 makes the first item the fallback when nothing matches. With an empty list, 0
    // is also the desktop item's index.
    int32_t shown = 0;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (modes[i] == wanted)
            shown = static_cast<int32_t>(i);
    }
    return shown;
}

}  // namespace zyn::windows

/*
 * Builds a fixed description of a single adapter and returns it by value, with extended devices
 * marked as available. Nothing is queried from the machine, so each call gives the same values.
 * The adapter is filled in as a local and then copied into the profile, so a new setting must be
 * assigned before that copy.
 */
#include "platform/gfx/headless_graphics.h"

namespace platform {

HeadlessGraphicsProfile headless_desktop_profile()
{
    HeadlessAdapterProfile adapter;
    adapter.identifier.driver = "headless";
    adapter.identifier.description = "Headless graphics adapter";
    adapter.identifier.device_name = "headless0";
    adapter.desktop_mode = DisplayMode{1920, 1080, 60, PixelFormat::x8r8g8b8};
    const struct {
        uint32_t width, height;
    } sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1600, 900}, {1920, 1080}};
    // Seven sizes at two rates, less the one skipped below, give 13 modes per format and 26 in
    // all, grouped by format.
    for (PixelFormat format : {PixelFormat::x8r8g8b8, PixelFormat::r5g6b5}) {
        for (const auto& size : sizes) {
            for (uint32_t refresh : {60u, 75u}) {
                // The largest size is listed at 60 Hz only, so a 1920x1080 request at 75 Hz has no
                // matching entry.
                if (size.width == 1920 && refresh == 75)
                    continue;
                adapter.modes.push_back(DisplayMode{size.width, size.height, refresh, format});
            }
        }
    }
    adapter.device_types = {DeviceType::hal, DeviceType::ref};
    // A reference, so the assignments below write straight into the adapter.
    DeviceCaps& caps = adapter.caps;
    caps.dev_caps = kDevCapsHwTransformAndLight | kDevCapsPureDevice;
    caps.presentation_intervals = kPresentIntervalOne | kPresentIntervalTwo | kPresentIntervalThree |
                                  kPresentIntervalFour | kPresentIntervalImmediate;
    caps.vertex_shader_version = 0xFFFE0300;
    caps.pixel_shader_version = 0xFFFF0300;
    caps.max_texture_width = 8192;
    caps.max_texture_height = 8192;
    caps.max_anisotropy = 16;
    caps.max_primitive_count = 0x00FFFFFF;
    caps.max_vertex_index = 0x00FFFFFF;
    caps.max_streams = 16;
    caps.max_stream_stride = 508;
    caps.num_simultaneous_rts = 4;
    adapter.back_buffer_formats = {PixelFormat::a8r8g8b8, PixelFormat::x8r8g8b8, PixelFormat::r5g6b5};
    adapter.depth_formats = {PixelFormat::d16, PixelFormat::d24x8, PixelFormat::d24s8, PixelFormat::d32};
    adapter.multisample_types = {0, 2, 4};
    adapter.multisample_quality_levels = 1;

    HeadlessGraphicsProfile profile;
    profile.extended_available = true;
    profile.adapters.push_back(adapter);
    return profile;
}

}  // namespace platform

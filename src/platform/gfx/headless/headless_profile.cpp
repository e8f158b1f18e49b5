/*
 * Builds the three adapter descriptions a headless backend can be given. The desktop description
 * is written out in full, and the other two start as a copy of it and only narrow it, so a change
 * to the desktop lists or capabilities reaches them too unless they override that field. Each call
 * returns a fresh value with no shared state, so a test may edit its copy before handing it to a
 * backend. The device code later looks requested formats and multisample types up in these lists,
 * so leaving an entry out is what makes a creation fail.
 */
#include "platform/gfx/headless/headless_graphics.h"

#include <algorithm>

namespace zyn::platform {

// Fills one adapter and pushes it last, as push_back copies it: an edit to the local adapter after
// that would not reach the result.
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
    // The nesting fixes the enumeration order: format first, then size, then refresh rate. Seven
    // sizes at two rates less the skipped one give 13 modes for each format, 26 in all.
    for (PixelFormat format : {PixelFormat::x8r8g8b8, PixelFormat::r5g6b5}) {
        for (const auto& size : sizes) {
            for (uint32_t refresh : {60u, 75u}) {
                // The largest size is offered at 60 Hz only, so a request for 1920 x 1080 at 75 Hz
                // finds no match in the list.
                if (size.width == 1920 && refresh == 75)
                    continue;
                adapter.modes.push_back(DisplayMode{size.width, size.height, refresh, format});
            }
        }
    }
    adapter.device_types = {DeviceType::hal, DeviceType::ref};
    DeviceCaps& caps = adapter.caps;
    caps.dev_caps = kDevCapsHwTransformAndLight | kDevCapsPureDevice;
    caps.presentation_intervals = kPresentIntervalOne | kPresentIntervalTwo | kPresentIntervalThree |
                                  kPresentIntervalFour | kPresentIntervalImmediate;
    // The low 16 bits carry the version, major then minor: 0x0300 is 3.0 here, and the shader
    // model 2 profile puts 0x0200 in the same place.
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
    caps.dev_caps2 = kDevCaps2StreamOffset;
    caps.ps20_caps = kPs20ArbitrarySwizzle | kPs20GradientInstructions | kPs20Predication | kPs20NoDependentReadLimit |
                     kPs20NoTexInstructionLimit;
    caps.ps20_num_temps = 32;
    caps.texture_filter_caps = kFilterCapsMinPoint | kFilterCapsMinLinear | kFilterCapsMinAnisotropic |
                               kFilterCapsMipPoint | kFilterCapsMipLinear | kFilterCapsMagPoint | kFilterCapsMagLinear |
                               kFilterCapsMagAnisotropic;
    caps.raster_caps = kRasterCapsAnisotropy;
    adapter.back_buffer_formats = {PixelFormat::a8r8g8b8, PixelFormat::x8r8g8b8, PixelFormat::r5g6b5};
    adapter.depth_formats = {PixelFormat::d16, PixelFormat::d24x8, PixelFormat::d24s8, PixelFormat::d32};
    // Zero has to stay in the list, since surface creation looks up the requested type here even
    // for a surface without multisampling.
    adapter.multisample_types = {0, 2, 4};
    // Valid qualities run from 0 to one below this count, so with 1 a render target is accepted at
    // quality 0 only.
    adapter.multisample_quality_levels = 1;
    adapter.texture_formats = {PixelFormat::a8r8g8b8,     PixelFormat::x8r8g8b8,     PixelFormat::a8b8g8r8,
                               PixelFormat::x8b8g8r8,     PixelFormat::r5g6b5,       PixelFormat::a1r5g5b5,
                               PixelFormat::x1r5g5b5,     PixelFormat::a4r4g4b4,     PixelFormat::a8,
                               PixelFormat::l8,           PixelFormat::a8l8,         PixelFormat::l16,
                               PixelFormat::dxt1,         PixelFormat::dxt2,         PixelFormat::dxt3,
                               PixelFormat::dxt4,         PixelFormat::dxt5,         PixelFormat::r16f,
                               PixelFormat::r32f,         PixelFormat::g16r16f,      PixelFormat::a16b16g16r16f,
                               PixelFormat::a16b16g16r16, PixelFormat::a32b32g32r32f};
    adapter.render_target_formats = {PixelFormat::a8r8g8b8,     PixelFormat::x8r8g8b8,      PixelFormat::r5g6b5,
                                     PixelFormat::a16b16g16r16, PixelFormat::a16b16g16r16f, PixelFormat::r16f,
                                     PixelFormat::r32f,         PixelFormat::g16r16f,       PixelFormat::a32b32g32r32f};
    // A subset of the render targets: r5g6b5, the one- and two-channel float formats and
    // a32b32g32r32f can be drawn to but not blended into.
    adapter.blendable_render_target_formats = {PixelFormat::a8r8g8b8, PixelFormat::x8r8g8b8, PixelFormat::a16b16g16r16f,
                                               PixelFormat::a16b16g16r16};
    // d32 is missing on purpose of the lists' split: it works as a depth surface but not as a
    // depth texture.
    adapter.depth_texture_formats = {PixelFormat::d24s8, PixelFormat::d24x8, PixelFormat::d16};

    HeadlessGraphicsProfile profile;
    profile.extended_available = true;
    profile.adapters.push_back(adapter);
    return profile;
}

HeadlessGraphicsProfile headless_shader_model_2_profile()
{
    HeadlessGraphicsProfile profile = headless_desktop_profile();
    // The index is valid because the desktop profile holds exactly one adapter. The reference
    // edits the copy in place.
    HeadlessAdapterProfile& adapter = profile.adapters[0];
    adapter.identifier.description = "Headless graphics adapter (shader model 2)";
    adapter.caps.vertex_shader_version = 0xFFFE0200;
    adapter.caps.pixel_shader_version = 0xFFFF0200;
    adapter.caps.ps20_caps = 0;
    adapter.caps.ps20_num_temps = 12;
    // Replaces the whole list, so a16b16g16r16 goes as a render target along with the float
    // formats, though it stays a texture format.
    adapter.render_target_formats = {PixelFormat::a8r8g8b8, PixelFormat::x8r8g8b8, PixelFormat::r5g6b5};
    adapter.blendable_render_target_formats = {PixelFormat::a8r8g8b8, PixelFormat::x8r8g8b8};
    adapter.depth_texture_formats.clear();
    // remove_if only moves the kept formats to the front, and erase then cuts the leftover tail.
    // Five of the 23 desktop formats go, which leaves 18 in their old order.
    adapter.texture_formats.erase(std::remove_if(adapter.texture_formats.begin(), adapter.texture_formats.end(),
                                                 [](PixelFormat f) {
                                                     return f == PixelFormat::r16f || f == PixelFormat::r32f ||
                                                            f == PixelFormat::g16r16f ||
                                                            f == PixelFormat::a16b16g16r16f ||
                                                            f == PixelFormat::a32b32g32r32f;
                                                 }),
                                  adapter.texture_formats.end());
    return profile;
}

HeadlessGraphicsProfile headless_no_depth_texture_profile()
{
    HeadlessGraphicsProfile profile = headless_desktop_profile();
    HeadlessAdapterProfile& adapter = profile.adapters[0];
    adapter.identifier.description = "Headless graphics adapter (no depth textures)";
    // Only sampling of depth is taken away; depth_formats is untouched, so ordinary depth-stencil
    // surfaces can still be created.
    adapter.depth_texture_formats.clear();
    adapter.vendor_formats.clear();
    return profile;
}

}  // namespace zyn::platform

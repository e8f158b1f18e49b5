// What the renderer knows of the device: its capabilities and the features
// that follow from them, each decided once after the device is created.

#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/render_device.h"

namespace zyn::graphics {

namespace {

// Major goes above the low byte and minor into it, so versions compare as plain integers: (2, 0)
// gives 0x200 and (3, 0) gives 0x300.
constexpr uint32_t shader_version(uint32_t major, uint32_t minor) { return (major << 8) | minor; }
// Keeps the low 16 bits, where major and minor sit; 0xFFFF0300 becomes 0x300 and can be compared
// with shader_version(3, 0).
uint32_t version_of(uint32_t encoded) { return encoded & 0xFFFF; }

// Pixel shader 2.x strong enough for the depth and HDR shaders.
bool strong_pixel_shader_2x(const platform::DeviceCaps& caps)
{
    constexpr uint32_t kAllFour = platform::kPs20ArbitrarySwizzle | platform::kPs20GradientInstructions |
                                  platform::kPs20Predication | platform::kPs20NoDependentReadLimit;
    // Two ways to qualify: at least 22 temporaries with all four bits, or at least 32 with the
    // texture instruction bit alone. The first compares against the whole mask, because a mere
    // nonzero test would accept a single bit.
    return (caps.ps20_num_temps > 21 && (caps.ps20_caps & kAllFour) == kAllFour) ||
           (caps.ps20_num_temps > 31 && (caps.ps20_caps & platform::kPs20NoTexInstructionLimit));
}

}  // namespace

// Reads post_effects_possible, caps and display_format, so those must be set before the call. The
// early return is silent; only a refused format is logged, and only during initialisation.
bool RenderDevice::supports_high_dynamic_range()
{
    if (!post_effects_possible || !strong_pixel_shader_2x(caps) || !direct3d)
        return false;
    const platform::GfxResult result = direct3d->check_device_format(0, platform::DeviceType::hal, display_format,
                                                                     platform::FormatUsage::render_target_blending,
                                                                     platform::ResourceKind::texture,
                                                                     platform::PixelFormat::a16b16g16r16f);
    if (platform::gfx_succeeded(result))
        return true;
    if (log_capability_failures)
        core::log_message("High Dynamic Range (%s post pixel shader blending) not supported (%X)",
                          direct3d->format_name(platform::PixelFormat::a16b16g16r16f).c_str(),
                          platform::gfx_result_code(result));
    return false;
}

// Has the same gates as the HDR check, but asks for an R16F target without blending, so a device
// can pass here and still fail there.
bool RenderDevice::supports_depth_effects()
{
    if (!post_effects_possible || !strong_pixel_shader_2x(caps) || !direct3d)
        return false;
    const platform::GfxResult result = direct3d->check_device_format(0, platform::DeviceType::hal, display_format,
                                                                     platform::FormatUsage::render_target,
                                                                     platform::ResourceKind::texture,
                                                                     platform::PixelFormat::r16f);
    if (platform::gfx_succeeded(result))
        return true;
    if (log_capability_failures)
        core::log_message("Depth Effects (%s) not supported (%X)",
                          direct3d->format_name(platform::PixelFormat::r16f).c_str(),
                          platform::gfx_result_code(result));
    return false;
}

void RenderDevice::check_vendor_formats()
{
    // Cleared first, so that without a graphics system the flags read false instead of keeping an
    // earlier device's answers.
    hardware_shadow_maps = nvidia_alpha_to_coverage = amd_alpha_to_coverage = false;
    if (!direct3d)
        return;
    // The answers hold for the current display_format, which read_device_caps must have updated by
    // now.
    auto supported = [&](platform::FormatUsage usage, platform::ResourceKind kind, platform::PixelFormat format) {
        return platform::gfx_succeeded(
            direct3d->check_device_format(0, platform::DeviceType::hal, display_format, usage, kind, format));
    };
    hardware_shadow_maps = supported(platform::FormatUsage::depth_stencil, platform::ResourceKind::texture,
                                     platform::PixelFormat::d24s8);
    // The feature is announced through the format query and not through a caps bit, hence the
    // four-character code cast to a pixel format.
    nvidia_alpha_to_coverage = supported(platform::FormatUsage::none, platform::ResourceKind::surface,
                                         static_cast<platform::PixelFormat>(
                                             platform::make_four_cc('A', 'T', 'O', 'C')));
    // Asked only when the first method is absent, so at most one of the two flags ends up true.
    if (!nvidia_alpha_to_coverage)
        amd_alpha_to_coverage = supported(platform::FormatUsage::depth_stencil, platform::ResourceKind::texture,
                                          static_cast<platform::PixelFormat>(
                                              platform::make_four_cc('D', 'F', '2', '4')));
}

void RenderDevice::init_after_create()
{
    if (read_device_caps())
        decide_features(true);
}

bool RenderDevice::read_device_caps()
{
    if (!device)
        return false;
    // Stays on until the end of decide_features, so the format checks run there log their failures
    // while later calls stay quiet.
    log_capability_failures = true;
    (void)device->get_caps(caps);
    // One message covers four conditions: a device with good shaders but fewer than 16 streams, or
    // without stream offsets, ends here too.
    if (version_of(caps.vertex_shader_version) < shader_version(2, 0) ||
        version_of(caps.pixel_shader_version) < shader_version(2, 0) || caps.max_streams < 16 ||
        !(caps.dev_caps2 & platform::kDevCaps2StreamOffset))
        core::fatal_error("HLSL support is required");
    platform::DisplayMode mode;
    // If the query fails or reports unknown, the previous format stays, at first X8R8G8B8, so the
    // later format checks still have one to ask about.
    if (platform::gfx_succeeded(device->get_display_mode(mode)) && mode.format != platform::PixelFormat::unknown)
        display_format = mode.format;
    return true;
}

void RenderDevice::decide_features(bool post_effect_shaders_compile)
{
    // Must come before the two supports_ calls, which return false while it is unset.
    post_effects_possible = post_effect_shaders_compile;
    // Must run before create_state_blocks, which picks the shadow sampler's filter from
    // hardware_shadow_maps.
    check_vendor_formats();
    depth_effects_supported = supports_depth_effects();
    hdr_supported = supports_high_dynamic_range();
    shader_model3_usable = post_effects_possible && version_of(caps.pixel_shader_version) >= shader_version(3, 0) &&
                           version_of(caps.vertex_shader_version) >= shader_version(3, 0);
    create_state_blocks();
    // Uses depth_stencil_format as it stands now, so whoever creates the device has to store it
    // before this call.
    multisample_types_back_buffer = list_multisample_types(display_format, depth_stencil_format);
    multisample_types_argb = list_multisample_types(platform::PixelFormat::a8r8g8b8, platform::PixelFormat::d24x8);
    multisample_types_hdr = list_multisample_types(platform::PixelFormat::a16b16g16r16f, platform::PixelFormat::d24x8);
    log_capability_failures = false;
}

bool RenderDevice::check_multisample(uint32_t type, platform::PixelFormat color, platform::PixelFormat depth,
                                     bool windowed)
{
    if (!direct3d)
        return false;
    for (const platform::PixelFormat format : {color, depth}) {
        // Starts at zero for each format, so a call that succeeds without writing a level count is
        // still taken as unsupported.
        uint32_t quality_levels = 0;
        if (!platform::gfx_succeeded(direct3d->check_multisample_type(0, platform::DeviceType::hal, format, windowed,
                                                                      type, &quality_levels)) ||
            quality_levels < 1)
            return false;
    }
    return true;
}

std::vector<uint32_t> RenderDevice::list_multisample_types(platform::PixelFormat color, platform::PixelFormat depth)
{
    std::vector<uint32_t> types{0};
    constexpr uint32_t kMostSamples = 16;
    // Type 0 is listed without asking. Type 1 is passed over: in Direct3D 9 it is the non-maskable
    // mode, not a sample count. If only 2 and 4 work, the result is {0, 2, 4}.
    for (uint32_t type = 2; type <= kMostSamples; ++type) {
        if (check_multisample(type, color, depth, true))
            types.push_back(type);
    }
    return types;
}

void RenderDevice::compute_post_effect_flags()
{
    const config::settings::PostFxSettings& fx = config::settings::post_fx;
    // Built from zero, so a repeated call drops bits whose setting was turned off. The support
    // flags come from decide_features, which must have run. HDR and FXAA together give 1 | 4 = 5.
    post_effect_flags = 0;
    if (fx.iHighDynamicRange != 0 && hdr_supported)
        post_effect_flags |= kPostEffectHdr;
    if (fx.bDepthEffects && depth_effects_supported)
        post_effect_flags |= kPostEffectDof;
    // The last two effects need shader model 3, while the first two can also run on a strong 2.x
    // device.
    if (fx.iFxaa != 0 && shader_model3_usable)
        post_effect_flags |= kPostEffectFxaa;
    if (fx.iPostProcess != 0 && shader_model3_usable)
        post_effect_flags |= kPostEffectPp;
}

}  // namespace zyn::graphics

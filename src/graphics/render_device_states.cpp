// The state blocks every draw switches between and the caches of single
// states: a draw changes only what differs from the draw before it.

#include <algorithm>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "graphics/render_device.h"

namespace zyn::graphics {

namespace {

using platform::RenderState;

// The values rise with quality, which the comparisons and std::min below rely on, and they are
// also the Direct3D filter numbers, cast unchanged into sampler states.
constexpr int32_t kFilterNone = 0;
constexpr int32_t kFilterPoint = 1;
constexpr int32_t kFilterLinear = 2;
constexpr int32_t kFilterAnisotropic = 3;

// These go to the device as they are, so they have to keep the Direct3D numbering.
constexpr uint32_t kCompareLessEqual = 4;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kBlendOpAdd = 1;
constexpr uint32_t kBlendZero = 1;
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendSrcColor = 3;
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendInvSrcAlpha = 6;
// Indexed by alpha test mode. Entry 0 is a filler that is never sent, since mode 0 only switches
// the test off.
constexpr uint32_t kAlphaReferences[4] = {0, 8, 136, 251};

// A filter the device lacks falls back one step: anisotropic to linear,
// linear to point, point to none.
int32_t supported_filter(int32_t filter, uint32_t caps, uint32_t point_cap, uint32_t linear_cap,
                         uint32_t anisotropic_cap)
{
    // The order of the checks lets one call fall several steps: with no caps at all, 3 becomes 2,
    // then 1, then 0.
    if (filter >= kFilterAnisotropic && !(caps & anisotropic_cap))
        filter = kFilterLinear;
    if (filter == kFilterLinear && !(caps & linear_cap))
        filter = kFilterPoint;
    if (filter == kFilterPoint && !(caps & point_cap))
        filter = kFilterNone;
    return filter;
}

// Mip comes first. The braced initialisers in create_state_blocks depend on this order, and the
// compiler can't catch a swap between fields of the same type.
struct SamplerSetting {
    int32_t mip, min, mag;
    uint32_t address;
    int32_t anisotropy;
};

// Takes the filters as min, mag, mip and stores them mip first, so its argument order differs from
// that of a braced SamplerSetting.
SamplerSetting configured(int32_t min, int32_t mag, int32_t mip, uint32_t address, int32_t anisotropy)
{
    return SamplerSetting{mip, min, mag, address, anisotropy};
}

}  // namespace

// Needs a live device and filled caps. It records the states into a block without applying them;
// apply_sampler_blocks does that for the main set.
platform::StateBlockId RenderDevice::create_sampler_block(uint32_t sampler, int32_t mip, int32_t min, int32_t mag,
                                                          uint32_t address, int32_t anisotropy)
{
    const uint32_t filters = caps.texture_filter_caps;
    const int32_t limit = config::settings::graphics.iAnisotropicFiltering;
    // Anisotropy needs a nonzero configured limit and both caps bits. The smallest value then
    // wins: 8 requested, a limit of 16 and a device maximum of 4 give 4.
    if (limit != 0 && (filters & platform::kFilterCapsMinAnisotropic) &&
        (caps.raster_caps & platform::kRasterCapsAnisotropy)) {
        anisotropy = std::min({anisotropy, limit, static_cast<int32_t>(caps.max_anisotropy)});
    } else {
        // Without anisotropy a request for filter 3 is lowered to 2, while point and none stay as
        // asked.
        min = std::min(min, kFilterLinear);
        mag = std::min(mag, kFilterLinear);
        anisotropy = 0;
    }
    // Mag and min are checked against their own caps bits, so min can stay anisotropic while mag
    // drops to linear.
    mag = supported_filter(mag, filters, platform::kFilterCapsMagPoint, platform::kFilterCapsMagLinear,
                           platform::kFilterCapsMagAnisotropic);
    min = supported_filter(min, filters, platform::kFilterCapsMinPoint, platform::kFilterCapsMinLinear,
                           platform::kFilterCapsMinAnisotropic);
    // Mip is held to linear at most, so the anisotropic check is never reached and its cap can be
    // passed as 0.
    mip = supported_filter(std::min(mip, kFilterLinear), filters, platform::kFilterCapsMipPoint,
                           platform::kFilterCapsMipLinear, 0);
    // Raises the 0 of the branch above, or a zero setting, to 1, the lowest anisotropy Direct3D
    // takes.
    if (anisotropy <= 0)
        anisotropy = 1;

    (void)device->begin_state_block();
    (void)device->set_sampler_state(sampler, platform::SamplerState::mip_filter, static_cast<uint32_t>(mip));
    // For min and mag, none means the state is left out of the block, so applying it keeps
    // whatever the sampler had. Mip is written even as none, which turns mipmapping off.
    if (min != kFilterNone)
        (void)device->set_sampler_state(sampler, platform::SamplerState::min_filter, static_cast<uint32_t>(min));
    if (mag != kFilterNone)
        (void)device->set_sampler_state(sampler, platform::SamplerState::mag_filter, static_cast<uint32_t>(mag));
    (void)device->set_sampler_state(sampler, platform::SamplerState::address_u, address);
    (void)device->set_sampler_state(sampler, platform::SamplerState::address_v, address);
    (void)device->set_sampler_state(sampler, platform::SamplerState::max_anisotropy, static_cast<uint32_t>(anisotropy));
    (void)device->set_sampler_state(sampler, platform::SamplerState::mip_map_lod_bias, 0);
    if (address == platform::kAddressBorder)
        (void)device->set_sampler_state(sampler, platform::SamplerState::border_color, 0);
    // Zero means no block to the code that applies or releases blocks, so an id left untouched by
    // a failed recording is skipped there.
    platform::StateBlockId block = 0;
    (void)device->end_state_block(block);
    return block;
}

// Rebuilds every block from the settings, caps and hardware_shadow_maps, so a change to those
// shows only after another call. It ends with depth, blend and cull block 0 applied and the
// samplers still pending.
void RenderDevice::create_state_blocks()
{
    // The old ids must be released before the arrays are overwritten, or nothing could release
    // them afterwards.
    free_render_state_objects();
    const config::settings::GraphicsSettings& g = config::settings::graphics;
    const config::settings::ReflectionsSettings& r = config::settings::reflections;
    const config::settings::FloraSettings& f = config::settings::flora;
    const uint32_t wrap = platform::kAddressWrap;
    const uint32_t clamp = platform::kAddressClamp;
    const uint32_t border = platform::kAddressBorder;
    const int32_t shadow_filter = hardware_shadow_maps ? kFilterLinear : kFilterPoint;
    const bool font_anisotropic = config::settings::font.bFontAnisotropicFiltering;
    const SamplerSetting linear_clamp{kFilterLinear, kFilterLinear, kFilterLinear, clamp, 0};
    // The position is the sampler number: row 0 goes to sampler 0 and row 7, the shadow row, to
    // sampler 7. Moving a row therefore changes which sampler gets its settings.
    const SamplerSetting samplers[kSamplerBlocks] = {
        configured(r.iReflectionsMinFilter, r.iReflectionsMagFilter, r.iReflectionsMipFilter, clamp,
                   r.iReflectionsMaxAnisotropy),
        configured(g.iEnvironmentMapMinFilter, g.iEnvironmentMapMagFilter, g.iEnvironmentMapMipFilter, wrap,
                   g.iEnvironmentMapMaxAnisotropy),
        configured(g.iDiffuseMapMinFilter, g.iDiffuseMapMagFilter, g.iDiffuseMapMipFilter, wrap,
                   g.iDiffuseMapMaxAnisotropy),
        configured(g.iNormalMapMinFilter, g.iNormalMapMagFilter, g.iNormalMapMipFilter, wrap,
                   g.iNormalMapMaxAnisotropy),
        configured(g.iSpecularMapMinFilter, g.iSpecularMapMagFilter, g.iSpecularMapMipFilter, wrap,
                   g.iSpecularMapMaxAnisotropy),
        linear_clamp,
        configured(g.iCubeMapMinFilter, g.iCubeMapMagFilter, g.iCubeMapMipFilter, clamp, g.iCubeMapMaxAnisotropy),
        SamplerSetting{kFilterNone, shadow_filter, shadow_filter, g.bUseBorderedShadowSampler ? border : clamp, 0},
        linear_clamp,
        configured(g.iDiffuseMapMinFilter, g.iDiffuseMapMagFilter, g.iDiffuseMapMipFilter, wrap,
                   g.iDiffuseMapMaxAnisotropy),
        linear_clamp,
        SamplerSetting{kFilterLinear, font_anisotropic ? kFilterAnisotropic : kFilterLinear, kFilterLinear, wrap,
                       font_anisotropic ? 4 : 0},
        SamplerSetting{kFilterNone, kFilterLinear, kFilterLinear, border, 0},
        SamplerSetting{kFilterNone, kFilterPoint, kFilterPoint, wrap, 0},
        configured(g.iDiffuseMapMinFilter, g.iDiffuseMapMagFilter, g.iDiffuseMapMipFilter, clamp,
                   g.iDiffuseMapMaxAnisotropy),
        configured(f.iGrassMinFilter, f.iGrassMagFilter, f.iGrassMipFilter, clamp, f.iGrassMaxAnisotropy),
    };
    for (uint32_t i = 0; i < static_cast<uint32_t>(kSamplerBlocks); ++i) {
        const SamplerSetting& s = samplers[i];
        sampler_blocks[i] = create_sampler_block(i, s.mip, s.min, s.mag, s.address, s.anisotropy);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(kPostEffectSamplerBlocks); ++i) {
        // Samplers 0 to 3 filter linearly and sampler 4 by point. The numbers overlap the main
        // set, so applying one of these blocks replaces what the main block of that number had
        // set.
        const int32_t filter = i == 4 ? kFilterPoint : kFilterLinear;
        post_effect_sampler_blocks[i] = create_sampler_block(i, filter, filter, filter, clamp, 0);
    }

    // Between begin and end, Direct3D captures state calls instead of executing them, so recording
    // leaves the device's current states alone.
    auto record = [&](std::initializer_list<std::pair<RenderState, uint32_t>> states) {
        (void)device->begin_state_block();
        for (const auto& [state, value] : states)
            (void)device->set_render_state(state, value);
        platform::StateBlockId block = 0;
        (void)device->end_state_block(block);
        return block;
    };
    // Bit 0 of the index turns the depth test off and bit 1 turns writing off: block 2 tests
    // without writing, block 3 does neither. set_depth_state computes its index by the same rule.
    for (int32_t i = 0; i < 4; ++i) {
        depth_blocks[static_cast<size_t>(i)] = record({{RenderState::z_enable, (i & 1) ? 0u : 1u},
                                                       {RenderState::z_write_enable, (i & 2) ? 0u : 1u},
                                                       {RenderState::z_func, kCompareLessEqual}});
    }
    // Columns are enable, source and destination factor. In order the rows give no blending,
    // ordinary alpha blending, addition weighted by alpha, multiplication of the target by the
    // source colour, and plain addition.
    const uint32_t blends[5][3] = {{0, kBlendSrcAlpha, kBlendOne},
                                   {1, kBlendSrcAlpha, kBlendInvSrcAlpha},
                                   {1, kBlendSrcAlpha, kBlendOne},
                                   {1, kBlendZero, kBlendSrcColor},
                                   {1, kBlendOne, kBlendOne}};
    for (size_t i = 0; i < 5; ++i) {
        blend_blocks[i] = record({{RenderState::alpha_blend_enable, blends[i][0]},
                                  {RenderState::blend_op, kBlendOpAdd},
                                  {RenderState::src_blend, blends[i][1]},
                                  {RenderState::dest_blend, blends[i][2]}});
    }
    cull_blocks[0] = record(
        {{RenderState::cull_mode, platform::kCullClockwise}, {RenderState::fill_mode, platform::kFillSolid}});
    cull_blocks[1] = record(
        {{RenderState::cull_mode, platform::kCullClockwise}, {RenderState::fill_mode, platform::kFillWireframe}});
    current_depth_block = current_blend_block = current_cull_block = -1;
    // With the caches at -1 this call and the next can't be skipped as repeats, so the device and
    // the caches start out agreeing.
    set_depth_block(0);
    set_blend_block(0);
    (void)device->apply_state_block(cull_blocks[0]);
    current_cull_block = 0;
    // The sampler blocks have only been recorded so far; the next reset_state_cache applies them.
    sampler_blocks_dirty = true;
}

void RenderDevice::free_render_state_objects()
{
    auto free_all = [&](auto& blocks) {
        for (platform::StateBlockId& block : blocks) {
            // Ids are forgotten even without a device to release them on. Since they become zero,
            // a second call releases nothing.
            if (block != 0 && device)
                device->release_state_block(block);
            block = 0;
        }
    };
    free_all(sampler_blocks);
    free_all(post_effect_sampler_blocks);
    free_all(blend_blocks);
    free_all(depth_blocks);
    free_all(cull_blocks);
    // The old indexes referred to released blocks; -1 makes the next set call apply its block
    // again.
    current_depth_block = current_blend_block = current_cull_block = -1;
}

// Applies only the main set. Clearing the flag at the end keeps later cache resets from repeating
// this work.
void RenderDevice::apply_sampler_blocks()
{
    for (platform::StateBlockId block : sampler_blocks) {
        if (block != 0)
            (void)device->apply_state_block(block);
    }
    sampler_blocks_dirty = false;
}

// Forces a known set of states onto the device and makes the caches match. It is needed whenever
// states were changed without going through the setters, which would otherwise skip calls on stale
// values.
void RenderDevice::reset_state_cache()
{
    (void)device->set_render_state(RenderState::z_enable, 1);
    (void)device->set_render_state(RenderState::alpha_test_enable, 0);
    // set_alpha_test sends only the enable flag and the reference, so it relies on the
    // greater-than function set next.
    alpha_test_cache = 0;
    (void)device->set_render_state(RenderState::alpha_func, kCompareGreater);
    // Forgetting the current blocks makes block 0 go out even if the cache already named it.
    current_depth_block = current_blend_block = -1;
    set_depth_block(0);
    (void)device->set_render_state(RenderState::range_fog_enable, 1);
    (void)device->set_render_state(RenderState::fog_enable, 0);
    fog_cache = 0;
    set_blend_block(0);
    desired_cull = current_cull = platform::kCullClockwise;
    (void)device->set_render_state(RenderState::cull_mode, current_cull);
    // When the flag is clear, sampler states stay as they are, so a reset doesn't undo sampler
    // changes made elsewhere.
    if (sampler_blocks_dirty)
        apply_sampler_blocks();
}

void RenderDevice::set_depth_block(int32_t block)
{
    // The index must be 0 to 3, as it is used without a range check. A block that was never
    // recorded leaves the cache alone, so the cache still names the block really applied.
    if (block == current_depth_block || depth_blocks[static_cast<size_t>(block)] == 0)
        return;
    (void)device->apply_state_block(depth_blocks[static_cast<size_t>(block)]);
    current_depth_block = block;
}

// Testing without writing gives 2 + 0 = 2, and writing without testing gives 0 + 1 = 1, matching
// the bits used when recording.
void RenderDevice::set_depth_state(bool test, bool write) { set_depth_block((write ? 0 : 2) + (test ? 0 : 1)); }

void RenderDevice::set_blend_block(int32_t block)
{
    // Works like the depth setter, with indexes 0 to 4.
    if (block == current_blend_block || blend_blocks[static_cast<size_t>(block)] == 0)
        return;
    (void)device->apply_state_block(blend_blocks[static_cast<size_t>(block)]);
    current_blend_block = block;
}

void RenderDevice::set_alpha_test(int32_t mode)
{
    // Modes outside 0 to 3 are ignored, which also keeps the table lookup below in bounds.
    if (mode == alpha_test_cache || mode < 0 || mode > 3)
        return;
    (void)device->set_render_state(RenderState::alpha_test_enable, mode != 0 ? 1 : 0);
    // Switching off leaves the old reference on the device, harmless because turning the test on
    // sends a new one: mode 2 sends 136, and pixels with alpha above that pass.
    if (mode != 0)
        (void)device->set_render_state(RenderState::alpha_ref, kAlphaReferences[mode]);
    alpha_test_cache = mode;
}

void RenderDevice::set_fog_enable(bool on)
{
    // An unknown cache of -1 equals neither 0 nor 1, so the first call after it goes through.
    if (fog_cache == (on ? 1 : 0))
        return;
    (void)device->set_render_state(RenderState::fog_enable, on ? 1 : 0);
    fog_cache = on ? 1 : 0;
}

void RenderDevice::set_cull_mode(int32_t batch_mode)
{
    // Starts from the view's mode, and a view without culling stays so for every batch. With a
    // clockwise view, batch mode 1 gives counter-clockwise and 2 gives none.
    uint32_t mode = desired_cull;
    if (mode != platform::kCullNone) {
        if (batch_mode == 1)
            mode = mode == platform::kCullClockwise ? platform::kCullCounterClockwise : platform::kCullClockwise;
        else if (batch_mode == 2)
            mode = platform::kCullNone;
    }
    // Compares the resulting mode, not batch_mode, because the same batch mode gives another
    // result once desired_cull changes. Such a change reaches the device only at the next call
    // here.
    if (mode == current_cull)
        return;
    (void)device->set_render_state(RenderState::cull_mode, mode);
    current_cull = mode;
}

void RenderDevice::copy_surface(platform::SurfaceId source, platform::SurfaceId destination)
{
    constexpr uint32_t kFilterPointCopy = 1;
    // A zero id on either side makes this a no-op. The null rectangles stand for the whole
    // surfaces, so surfaces of different sizes are scaled.
    if (source != 0 && destination != 0)
        (void)device->stretch_rect(source, nullptr, destination, nullptr, kFilterPointCopy);
}

}  // namespace zyn::graphics

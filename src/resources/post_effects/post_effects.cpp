// The post-effect chain: its targets, how it is put together from the
// options in force, and the restore that degrades step by step when the
// device cannot make a target (depth of field, then HDR, then everything).

#include "resources/post_effects/post_effects.h"

#include <chrono>
#include <thread>

#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "resources/gfx_device.h"
#include "resources/materials/texture.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

using platform::PixelFormat;
using Id = PostFxPassId;

// Bounds the tries of one restore. A failed try is followed by a 1 ms sleep, so the loop asks for
// about 10 ms of sleep at most.
constexpr int32_t kRestoreTries = 10;
// Set again by each restore. While the countdown is above 0, the depth-of-field focus jumps
// straight to its target and the average pass is not given its skip.
constexpr int32_t kForcedAdaptationFrames = 16;
constexpr int32_t kDofInactiveSkip = 2;  // the depth-of-field pass's skip while it is switched off
constexpr uint32_t kClearDepthOfField = 0xFFFFFFFF;
constexpr uint32_t kClearHdr = 0x00000000;
constexpr uint32_t kClearLuminance = 0xFF37FFFF;
// A focus range strictly between -0.0001 and 0.0001 counts as no depth of field: 0 switches the
// pass off, 0.5 keeps it on.
constexpr float kDofRangeEpsilon = 0.0001f;

// The passes whose skip a restore clears: all but average 4 and postprocess.
constexpr Id kRestoredSkips[] = {Id::convert,    Id::bright,   Id::blur_x,         Id::blur_y,
                                 Id::blur_x_2,   Id::blur_y_2, Id::depth_of_field, Id::average,
                                 Id::average_16, Id::smooth_0, Id::smooth_1,       Id::final};

// The result can be null, or present but not loaded; these are separate failures, and code that
// depends on the target has to test both.
Texture* pooled_target(int32_t width, int32_t height, PixelFormat format, TextureKind kind, uint32_t multisample = 0)
{
    Texture* texture = resource_manager().acquire_render_target_texture(static_cast<uint32_t>(width),
                                                                        static_cast<uint32_t>(height), format, kind, 0,
                                                                        multisample);
    if (texture && !texture->loaded)
        texture->create_device_resources();
    return texture;
}

bool any_post_effect() { return graphics::render_device().post_effect_flags != 0; }

// Clearing in_use offers the texture for reuse without releasing it. The caller's pointer is
// nulled so that the view cannot go on using a texture that may be handed to another user.
void give_back(Texture*& texture)
{
    if (texture)
        texture->in_use = 0;
    texture = nullptr;
}

// The main view's multisampled colour and depth targets of the active type;
// false (the type switched off) when the device cannot multisample the
// colour format with D24X8 or refuses the targets. The scene pass then
// draws into them and each frame resolves them into the colour texture.
bool make_multisampled_targets(RenderView& view, int32_t w, int32_t h, PixelFormat format, int32_t& restore_frames,
                               bool threaded)
{
    int32_t& type = renderer().active_multisample_type;
    if (type == 0)
        return false;
    const auto samples = static_cast<uint32_t>(type);
    if (!graphics::render_device().check_multisample(samples, format, PixelFormat::d24x8,
                                                     graphics::graphics_manager().present_params.windowed)) {
        type = 0;
        // restore has already counted this frame down, so a counter at 0 would mean no further
        // restore. Raising it to 2 with threaded rendering, else 1, brings another one with the
        // type off; a counter still above 0 does that by itself.
        if (restore_frames == 0)
            restore_frames = threaded ? 2 : 1;
        return false;
    }
    view.msaa_color_target = pooled_target(w, h, format, TextureKind::color_target, samples);
    view.msaa_depth_target = pooled_target(w, h, PixelFormat::d24x8, TextureKind::depth_stencil, samples);
    if (view.msaa_color_target && view.msaa_color_target->loaded && view.msaa_depth_target &&
        view.msaa_depth_target->loaded)
        return true;
    // One of the two targets may exist at this point. The caller gives both back when the result
    // is false, so nothing is undone here.
    type = 0;
    return false;
}

}  // namespace

PostEffectPasses& post_effect_passes()
{
    static PostEffectPasses passes;
    return passes;
}

// Zero is a valid chain position, so the zero-initialised array would claim that each pass sits
// first; -1 marks them as absent until build_chain runs.
PostEffectPasses::PostEffectPasses() { chain_index.fill(-1); }

void PostEffectPasses::release_targets()
{
    for (PostFxPass& each : passes)
        each.release_target();
}

// One try at the pass targets. A failure switches off the option that caused it before false is
// returned, so the caller can simply call again and ask for fewer targets.
bool PostEffectPasses::create_targets(int32_t w, int32_t h, bool clear, bool retry)
{
    release_targets();
    if (w != restored_width || h != restored_height || retry)
        (void)resource_manager().prune_render_target_textures(false);
    const PostFxOptions options = current_post_fx_options();
    bool hdr_ok = true;
    if (options.hdr) {
        const char* bright = options.auto_exposure ? "postFX_brightPass_WithLuminance" : "postFX_brightPass";
        const PixelFormat hdr = PixelFormat::a16b16g16r16;
        // The &= does not short-circuit, so later setups still run after one has failed. With a
        // 1920 x 1080 view, convert and bright are 960 x 540, the first blur pair 480 x 270 and
        // the second 240 x 135.
        hdr_ok &= pass(Id::convert).setup(core::EngineString("postFX_Convert_FP2I"), w / 2, h / 2, hdr, nullptr);
        hdr_ok &= pass(Id::bright).setup(core::EngineString(bright), w / 2, h / 2, hdr, nullptr);
        hdr_ok &= pass(Id::blur_x).setup(core::EngineString("postFX_blurX"), w / 4, h / 4, hdr, nullptr);
        hdr_ok &= pass(Id::blur_y).setup(core::EngineString("postFX_blurY"), w / 4, h / 4, hdr, nullptr);
        if (options.hdr_mode == 2) {
            hdr_ok &= pass(Id::blur_x_2).setup(core::EngineString("postFX_blurX"), w / 8, h / 8, hdr, nullptr);
            hdr_ok &= pass(Id::blur_y_2).setup(core::EngineString("postFX_blurY"), w / 8, h / 8, hdr, nullptr);
        }
        if (options.auto_exposure) {
            const PixelFormat luminance = PixelFormat::g16r16f;
            // The luminance sizes do not depend on the view: 64, 16, 4 and 1, each a quarter of
            // the one before per side. There are two 1 x 1 smooth targets so that one can be
            // written while the other is read.
            hdr_ok &= pass(Id::average).setup(core::EngineString("postFX_Average"), 64, 64, luminance, nullptr);
            hdr_ok &=
                pass(Id::average_16).setup(core::EngineString("postFX_AverageAvgMax"), 16, 16, luminance, nullptr);
            hdr_ok &= pass(Id::average_4).setup(core::EngineString("postFX_AverageAvgMax"), 4, 4, luminance, nullptr);
            hdr_ok &=
                pass(Id::smooth_0).setup(core::EngineString("postFX_AverageAvgMax_Smooth"), 1, 1, luminance, nullptr);
            hdr_ok &=
                pass(Id::smooth_1).setup(core::EngineString("postFX_AverageAvgMax_Smooth"), 1, 1, luminance, nullptr);
        }
    }
    bool dof_ok = true;
    if (options.depth_of_field) {
        const char* name = options.hdr ? "postFX_DofBlurHDR_Depth" : "postFX_DofBlurLDR_Depth";
        dof_ok = pass(Id::depth_of_field)
                     .setup(core::EngineString(name), w / 2, h / 2,
                            options.hdr ? PixelFormat::a16b16g16r16 : PixelFormat::x8r8g8b8, nullptr);
    }
    // Final gets a real format only when the postprocess pass runs after it and reads its picture.
    // Otherwise final is the last pass and gets unknown, as postprocess does.
    const PixelFormat final_format = options.fxaa_or_postprocess ? PixelFormat::a8r8g8b8 : PixelFormat::unknown;
    (void)pass(Id::final).setup(options.depth_of_field ? final_name_dof : final_name, w, h, final_format, nullptr);
    (void)pass(Id::postprocess).setup(core::EngineString("postFX_postprocess"), w, h, PixelFormat::unknown, nullptr);

    if (!dof_ok) {
        core::log_message("Failed to create depth effects render target");
        config::settings::post_fx.bDepthEffects = false;
        graphics::render_device().post_effect_flags &= ~graphics::kPostEffectDof;
    }
    if (!hdr_ok) {
        core::log_message("Failed to create high dynamic range render target");
        disable_high_dynamic_range();
    }
    if (!dof_ok || !hdr_ok)
        return false;
    if (clear) {
        const auto fill = [](PostFxPass& each, uint32_t argb) {
            if (each.target)
                each.target->clear_targets(argb);
        };
        fill(pass(Id::depth_of_field), kClearDepthOfField);
        for (Id id : {Id::convert, Id::bright, Id::blur_x, Id::blur_y, Id::blur_x_2, Id::blur_y_2})
            fill(pass(id), kClearHdr);
        for (Id id : {Id::average, Id::average_16, Id::average_4, Id::smooth_0, Id::smooth_1})
            fill(pass(id), kClearLuminance);
    }
    return true;
}

// Every pass of the chain is appended first, so that the inputs can name
// passes that come later (the two smooth passes read each other).
void PostEffectPasses::build_chain(RenderView& view, const PostFxOptions& options, bool depth_of_field)
{
    view.post_effect_chain.clear();
    chain_index.fill(-1);
    // The inputs set below name smooth_0 as the current luminance, which is what a ping_pong of 0
    // stands for, so the two have to be reset together.
    ping_pong = 0;
    const auto append = [&](Id id) {
        PostFxPass& each = pass(id);
        each.inputs.fill(kPostFxInputNone);
        each.input_count = 0;
        chain_index[static_cast<size_t>(id)] = static_cast<int32_t>(view.post_effect_chain.size());
        view.post_effect_chain.push_back(&each);
    };
    const bool mode_2 = options.hdr_mode == 2;
    // The order of the appends is the order of the chain. With HDR mode 2, auto exposure, depth of
    // field and FXAA, convert is 0, smooth_0 is 4, blur_y_2 is 10, final is 12 and postprocess is
    // 13; with FXAA alone, postprocess is 0.
    if (options.hdr) {
        append(Id::convert);
        if (options.auto_exposure) {
            for (Id id : {Id::average, Id::average_16, Id::average_4, Id::smooth_0, Id::smooth_1})
                append(id);
        }
        for (Id id : {Id::bright, Id::blur_x, Id::blur_y})
            append(id);
        if (mode_2) {
            append(Id::blur_x_2);
            append(Id::blur_y_2);
        }
    }
    if (depth_of_field)
        append(Id::depth_of_field);
    if (options.hdr || depth_of_field)
        append(Id::final);
    if (options.fxaa_or_postprocess)
        append(Id::postprocess);

    const auto index = [this](Id id) { return chain_index_of(id); };
    // Without auto exposure the smooth passes are not in the chain, so bright and final are told
    // they have no luminance input.
    const int32_t smooth = options.auto_exposure ? index(Id::smooth_0) : kPostFxInputNone;
    if (options.hdr) {
        pass(Id::convert).set_input(4, kPostFxInputColorTarget);
        if (options.auto_exposure) {
            pass(Id::average).set_input(0, index(Id::convert));
            pass(Id::average_16).set_input(0, index(Id::average));
            pass(Id::average_4).set_input(0, index(Id::average_16));
            pass(Id::smooth_0).set_input(0, index(Id::average_4));
            // Each smooth pass reads the other's target as the earlier luminance, so the value
            // carries over from frame to frame while advance_auto_exposure alternates them.
            pass(Id::smooth_0).set_input(4, index(Id::smooth_1));
            pass(Id::smooth_1).set_input(0, index(Id::average_4));
            pass(Id::smooth_1).set_input(4, index(Id::smooth_0));
        }
        pass(Id::bright).set_input(0, index(Id::convert));
        pass(Id::bright).set_input(4, smooth);
        pass(Id::blur_x).set_input(0, index(Id::bright));
        pass(Id::blur_y).set_input(0, index(Id::blur_x));
        if (mode_2) {
            pass(Id::blur_x_2).set_input(0, index(Id::blur_y));
            pass(Id::blur_y_2).set_input(0, index(Id::blur_x_2));
        }
    }
    if (depth_of_field) {
        pass(Id::depth_of_field).set_input(0, options.hdr ? index(Id::convert) : kPostFxInputColorTarget);
        pass(Id::depth_of_field).set_input(1, kPostFxInputDepthTexture);
    }
    if (options.hdr || depth_of_field) {
        PostFxPass& final = pass(Id::final);
        final.set_input(0, kPostFxInputColorTarget);
        if (options.hdr) {
            final.set_input(1, index(mode_2 ? Id::blur_y_2 : Id::blur_y));
            final.set_input(2, smooth);
        }
        if (depth_of_field) {
            final.set_input(3, index(Id::depth_of_field));
            final.set_input(4, kPostFxInputDepthTexture);
        }
    }
    // Final is in the chain only with HDR or depth of field. With FXAA alone its index is -1, and
    // postprocess reads the scene colour directly.
    if (options.fxaa_or_postprocess)
        pass(Id::postprocess).set_input(0, index(Id::final) >= 0 ? index(Id::final) : kPostFxInputColorTarget);
}

// Last resort of restore, reached when the passes could not be made within the tries or the view's
// colour texture is missing or not loaded. It drops HDR and depth of field, the targets and the
// chain, and logs only the first time.
void PostEffectPasses::fail_restore(RenderView& view)
{
    if (!restore_failed_logged) {
        core::log_message("Failed to restore post effects");
        restore_failed_logged = true;
    }
    disable_high_dynamic_range();
    config::settings::post_fx.bDepthEffects = false;
    graphics::render_device().post_effect_flags &= ~graphics::kPostEffectDof;
    release_targets();
    view.release_targets();
    view.post_effect_chain.clear();
}

// With post effects the back buffer is single-sampled
// (apply_post_effect_state): multisampling, when asked for, belongs to the
// main view's own targets.
void PostEffectPasses::restore(RenderView& view, int32_t& restore_frames, bool threaded)
{
    const PostFxOptions before = current_post_fx_options();
    final_name = make_final_technique_name(false, before.hdr_mode, before.auto_exposure);
    final_name_dof = make_final_technique_name(true, before.hdr_mode, before.auto_exposure);
    bool clear = false;
    // With threaded rendering a counter of 3 becomes 1 and this restore clears the new targets;
    // the next one counts 1 down to 0 and does not clear. Without threading a counter of 2 goes to
    // 0 in a single clearing restore.
    if (restore_frames >= (threaded ? 3 : 2)) {
        restore_frames -= 2;
        clear = true;
    } else {
        --restore_frames;
    }
    forced_adaptation_frames = kForcedAdaptationFrames;
    const int32_t w = static_cast<int32_t>(view.viewport.width);
    const int32_t h = static_cast<int32_t>(view.viewport.height);
    view.release_targets();
    if (w != restored_width || h != restored_height)
        (void)resource_manager().prune_render_target_textures(false);
    const bool size_changed = w != restored_width || h != restored_height;

    if (any_post_effect()) {
        const bool hdr = (graphics::render_device().post_effect_flags & graphics::kPostEffectHdr) != 0;
        const PixelFormat color_format = hdr ? PixelFormat::a16b16g16r16f : PixelFormat::a8r8g8b8;
        Texture* color = pooled_target(w, h, color_format, TextureKind::color_target);
        // When creation fails, the pool is pruned with true and creation is tried once more. If
        // the texture is still not loaded, no chain is built on it.
        if (color && !color->loaded) {
            (void)resource_manager().prune_render_target_textures(true);
            color->create_device_resources();
        }
        view.color_target = color;
        if (make_multisampled_targets(view, w, h, color_format, restore_frames, threaded)) {
            view.current_color_target = view.msaa_color_target;
            view.current_depth_target = view.msaa_depth_target;
        } else {
            give_back(view.msaa_color_target);
            give_back(view.msaa_depth_target);
            view.current_color_target = color;
            const platform::PresentParams& present = graphics::graphics_manager().present_params;
            if (static_cast<uint32_t>(w) != present.back_buffer_width ||
                static_cast<uint32_t>(h) != present.back_buffer_height)
                view.current_depth_target = pooled_target(w, h, PixelFormat::d24x8, TextureKind::depth_stencil);
        }
        if (graphics::render_device().post_effect_flags & graphics::kPostEffectDof)
            view.depth_texture = pooled_target(w, h, PixelFormat::r16f, TextureKind::color_target);
        if (clear) {
            for (Texture* texture : {view.color_target, view.msaa_color_target, view.depth_texture})
                if (texture)
                    texture->clear_targets(0);
        }
        bool made = false;
        for (int32_t attempt = 0; attempt < kRestoreTries && !made; ++attempt) {
            // create_targets may have switched off the last remaining option in the previous try.
            // Nothing is left to make then, which counts as success.
            if (!any_post_effect()) {
                made = true;
                break;
            }
            made = create_targets(w, h, clear, attempt > 0 || size_changed);
            if (!made)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        restored_width = w;
        restored_height = h;
        if (made && !any_post_effect()) {
            // Every option was given up on the way: the scene goes straight
            // to the back buffer again (a colour texture nothing reads would
            // leave the screen black).
            release_targets();
            view.release_targets();
            view.post_effect_chain.clear();
        } else if (made && color && color->loaded) {
            const PostFxOptions options = current_post_fx_options();
            build_chain(view, options, options.depth_of_field);
        } else {
            fail_restore(view);
        }
    } else {
        restored_width = w;
        restored_height = h;
        view.post_effect_chain.clear();
    }
    (void)resource_manager().prune_render_target_textures(false);
    // A skip left from before the restore would hold a pass back from its new target. Clearing the
    // depth-of-field skip also matches a chain just built with that pass, since
    // update_depth_of_field takes 0 to mean that it is in the chain.
    for (Id id : kRestoredSkips)
        pass(id).skip = 0;
}

// Needs both smooth passes in the chain, since chain_index_of gives -1 otherwise. With ping_pong
// 0, smooth_1 becomes current: final and bright are pointed at it, and smooth_0 is marked to be
// skipped so that smooth_1 can read the value it already holds.
void PostEffectPasses::advance_auto_exposure()
{
    const int32_t next = 1 - ping_pong;
    const int32_t smooth = chain_index_of(next == 0 ? Id::smooth_0 : Id::smooth_1);
    pass(Id::final).set_input(2, smooth);
    pass(Id::bright).set_input(4, smooth);
    pass(ping_pong == 0 ? Id::smooth_0 : Id::smooth_1).skip = 1;
    ping_pong = next;
    // A count of 11 wraps to 1, so from then on average gets its skip of 8 on every tenth call.
    // During forced adaptation the count runs on: a 17 reached by its end becomes 7, and the next
    // skip follows four calls later.
    if (++luminance_frames > 10 && forced_adaptation_frames <= 0) {
        pass(Id::average).skip = 8;
        luminance_frames %= 10;
    }
}

void PostEffectPasses::update_depth_of_field(float frame_time, RenderView& view)
{
    PostFxPass& dof = pass(Id::depth_of_field);
    PostFxPass& final = pass(Id::final);
    const PostFxOptions options = current_post_fx_options();
    if (view.dof_range <= -kDofRangeEpsilon || view.dof_range >= kDofRangeEpsilon) {
        float focus = view.dof_focus;
        // Moves by the share frame_time of the remaining distance: from 10 towards 20 with 0.02
        // gives 10.2. During forced adaptation the view's focus is taken as it is.
        if (forced_adaptation_frames <= 0)
            focus = previous_focus + (focus - previous_focus) * frame_time;
        previous_focus = focus;
        // The skip doubles as the on/off state: above 0 the pass is out of the chain. Technique
        // and chain are switched together, because build_chain sets inputs 3 and 4 of the final
        // pass only with depth of field, and only on a change.
        if (dof.skip > 0) {
            (void) final.setup(final_name_dof, final.width, final.height, platform::PixelFormat::unknown, final.target);
            build_chain(view, options, true);
            dof.skip = 0;
        }
    } else if (dof.skip == 0) {
        (void) final.setup(final_name, final.width, final.height, platform::PixelFormat::unknown, final.target);
        build_chain(view, options, false);
        dof.skip = kDofInactiveSkip;
    }
}

void disable_high_dynamic_range()
{
    graphics::RenderDevice& rd = graphics::render_device();
    // With HDR already off the settings stay untouched and no texture is reloaded, so fail_restore
    // can call this without checking first.
    if (!(rd.post_effect_flags & graphics::kPostEffectHdr))
        return;
    rd.post_effect_flags &= ~graphics::kPostEffectHdr;
    ResourceManager& manager = resource_manager();
    for (Texture* texture : manager.textures) {
        if (texture->flags & kTextureSkipWithoutHdr)
            continue;
        if (threaded_renderer())
            queue_texture_render_call(kTextureCallRelease, texture);
        else
            texture->release();
    }
    manager.load_textures();
    config::settings::post_fx.iHighDynamicRange = 0;
    config::settings::post_fx.bAutoExposure = false;
}

}  // namespace zyn::resources

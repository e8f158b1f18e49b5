/*
 * Sets up single passes of the post-effect chain and gathers the options the chain is built from.
 * A pass gets its name and size from setup, which drops the old target and takes a pooled or given
 * one, and its inputs from set_input afterwards. Pooled targets are shared through their in_use
 * mark, which release_target clears.
 */
#include "resources/post_effects/post_effect_passes.h"

#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/render_device.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

bool PostFxPass::create_target(platform::PixelFormat format, Texture* given)
{
    if (format == platform::PixelFormat::unknown) {
        // Being given the texture it already holds must not release it, or the pool could hand it
        // out again.
        if (target != given)
            release_target();
        target = given;
        return !target || target->loaded;
    }
    Texture* made = resource_manager().acquire_render_target_texture(static_cast<uint32_t>(width),
                                                                     static_cast<uint32_t>(height), format,
                                                                     TextureKind::color_target, 0, 0);
    if (!made)
        core::fatal_error("cannot get PostFx render target w:%d h:%d", width, height);
    made->flags = 0;
    if (!made->loaded)
        made->create_device_resources();
    // The old target is overwritten, not released; setup has done that before.
    target = made;
    return target->loaded;
}

bool PostFxPass::setup(const core::EngineString& name, int32_t new_width, int32_t new_height,
                       platform::PixelFormat format, Texture* given)
{
    technique_name = name;
    technique = 0;
    if (target && target != given)
        release_target();
    width = new_width;
    height = new_height;
    // Inputs must be set after setup, since this forgets those set before.
    input_count = 0;
    return create_target(format, given);
}

void PostFxPass::release_target()
{
    // File textures are not pool targets, so their mark is left alone.
    if (target && target->kind != TextureKind::file)
        target->in_use = 0;
    target = nullptr;
}

void PostFxPass::set_input(int32_t slot, int32_t input)
{
    if (slot < 0 || slot >= kPostFxInputs)
        return;
    inputs[static_cast<size_t>(slot)] = input;
    // Setting slot 3 first gives a count of 4; a later slot 1 leaves it at 4.
    if (input_count < slot + 1)
        input_count = slot + 1;
}

core::EngineString make_final_technique_name(bool depth_of_field, int32_t hdr_mode, bool auto_exposure)
{
    // Depth of field and auto exposure with HDR mode 0 give postFX_final_1_0_0.
    return core::EngineString::format("postFX_final_%d_%d_%d", depth_of_field ? 1 : 0, hdr_mode,
                                      hdr_mode != 0 && auto_exposure ? 1 : 0);
}

PostFxOptions current_post_fx_options()
{
    const uint32_t flags = graphics::render_device().post_effect_flags;
    PostFxOptions options;
    options.hdr = (flags & graphics::kPostEffectHdr) != 0;
    options.hdr_mode = options.hdr ? config::settings::post_fx.iHighDynamicRange : 0;
    options.auto_exposure = options.hdr && config::settings::post_fx.bAutoExposure;
    options.depth_of_field = (flags & graphics::kPostEffectDof) != 0;
    options.fxaa_or_postprocess = (flags & (graphics::kPostEffectFxaa | graphics::kPostEffectPp)) != 0;
    return options;
}

}  // namespace zyn::resources

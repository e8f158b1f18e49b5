// The post effects within the renderer's frame: the main view's targets are
// rebuilt in the copy phase while the restore counter runs; in the draw
// phase the scene goes into the view's colour texture and the chain's
// passes then draw full-screen quads from it, the last into the back buffer.

#include "config/rendering_settings.h"
#include "graphics/render_device.h"
#include "platform/gfx/graphics_device.h"
#include "resources/gfx_device.h"
#include "resources/materials/texture.h"
#include "resources/post_effects/post_effect_shaders.h"
#include "resources/post_effects/post_effects.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"

namespace zyn::resources {

namespace {

// Position (x, y, 0) and texture coordinates (u, v, 0): the full-screen quad as a strip.
constexpr float kQuad[4][6] = {
    {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f},
};
constexpr uint32_t kQuadStride = sizeof kQuad[0];
// Effect begin and end save no device state, so whatever a technique sets stays set after the quad
// is drawn.
constexpr uint32_t kBeginFlags = platform::kEffectDoNotSaveState | platform::kEffectDoNotSaveShaderState |
                                 platform::kEffectDoNotSaveSamplerState;

constexpr int32_t kAlphaBlendBlock = 1;  // source alpha, inverse source alpha

bool any_post_effect() { return graphics::render_device().post_effect_flags != 0; }

platform::EffectHandle parameter(PostFxParameter which)
{
    return post_effect_shaders().parameters[static_cast<size_t>(which)];
}

}  // namespace

// The full qualification picks the free function; the bare name would find this method and recurse
// without end.
void Renderer::load_post_effect_shaders() { ::zyn::resources::load_post_effect_shaders(); }

// The exposure advances only while the chain holds the smooth_0 pass; a negative index means it
// does not.
void Renderer::advance_auto_exposure()
{
    PostEffectPasses& passes = post_effect_passes();
    if (passes.chain_index_of(PostFxPassId::smooth_0) >= 0)
        passes.advance_auto_exposure();
}

// Resets the device states, sets the parameters shared by the passes, then runs the source view's
// chain. The parameters must be set before the first pass, since run_post_effect_pass itself sets
// only the input textures and the pixel size.
void Renderer::draw_post_effects(RenderView& slot, float frame_time)
{
    RenderView* source = slot.source;
    platform::Effect* effect = post_effect_shaders().post_effect.get();
    if (!slot.is_main_view || !source || !effect || !any_post_effect())
        return;
    PostEffectPasses& passes = post_effect_passes();
    reset_post_effect_states();
    float hdr_time = frame_time;
    // While the counter runs, the shader is told that a whole second has passed. A counter of 3
    // gives 1.0 for three calls, then the real frame time again; depth of field below gets the
    // real time throughout.
    if (passes.forced_adaptation_frames > 0) {
        hdr_time = 1.0f;
        --passes.forced_adaptation_frames;
    }
    (void)effect->set_float(parameter(PostFxParameter::hdr_frame_time), hdr_time);
    // The update comes first because it works on the focus that is then read back from
    // previous_focus.
    if (graphics::render_device().post_effect_flags & graphics::kPostEffectDof) {
        passes.update_depth_of_field(frame_time, *source);
        (void)effect->set_float(parameter(PostFxParameter::dof_focus), passes.previous_focus);
        (void)effect->set_float(parameter(PostFxParameter::dof_range), source->dof_range);
    }
    const float gamma = config::settings::graphics.fGamma;
    const float gamma_values[3] = {gamma, gamma, gamma};
    const float inverse_values[3] = {1.0f / gamma, 1.0f / gamma, 1.0f / gamma};
    (void)effect->set_floats(parameter(PostFxParameter::output_gamma), gamma_values, 3);
    (void)effect->set_floats(parameter(PostFxParameter::output_gamma_inv), inverse_values, 3);
    // Order matters: an input number n names the target of chain entry n, so a pass has to run
    // after those it reads in the same frame.
    for (PostFxPass* pass : source->post_effect_chain)
        run_post_effect_pass(*source, *pass);
}

// Blends the slot's overlay colour over its viewport. It does not look at the post-effect flags,
// only at whether the effect is loaded and has its plain colour technique.
void Renderer::draw_screen_overlay(RenderView& slot)
{
    PostEffectShaders& shaders = post_effect_shaders();
    platform::Effect* effect = shaders.post_effect.get();
    if (!effect || shaders.true_color == 0)
        return;
    graphics::RenderDevice& rd = graphics::render_device();
    (void)rd.device->set_viewport(slot.viewport);
    reset_post_effect_states();
    // Must follow the reset, which selects blend block 0 and would make the overlay opaque.
    rd.set_blend_block(kAlphaBlendBlock);
    (void)effect->set_floats(parameter(PostFxParameter::color_value), slot.overlay_color, 4);
    draw_full_screen_quad(*effect, shaders.true_color);
}

// Draws pass 0 of the technique into whatever target and viewport are set. The caller must have
// run reset_post_effect_states, which binds the vertex declaration kQuad needs.
void Renderer::draw_full_screen_quad(platform::Effect& effect, platform::EffectHandle technique)
{
    if (effect.current_technique() != technique)
        (void)effect.set_technique(technique);
    uint32_t passes = 0;
    if (!platform::gfx_succeeded(effect.begin(kBeginFlags, passes)))
        return;
    // end() must match every begin() that succeeded, even when the pass itself cannot start;
    // end_pass() is called only after a successful begin_pass().
    if (platform::gfx_succeeded(effect.begin_pass(0))) {
        // Drawing from memory unbinds stream 0 in the device, so the cached binding is cleared
        // too; otherwise the next draw from the same buffer would be taken as already bound.
        m_bound_stream = 0;  // the quad's vertices come from memory
        m_bound_stride = 0;
        (void)graphics::render_device().device->draw_primitive_up(platform::PrimitiveType::triangle_strip, 2, kQuad,
                                                                  kQuadStride);
        (void)effect.end_pass();
    }
    (void)effect.end();
}

void Renderer::run_post_effect_pass(RenderView& view, PostFxPass& pass)
{
    // A skipped pass leaves its target untouched, so later passes read the image it already held.
    // With skip at 2, two calls do nothing and the third draws.
    if (pass.skip >= 1) {
        --pass.skip;
        return;
    }
    platform::GraphicsDevice& device = *graphics::render_device().device;
    PostEffectShaders& shaders = post_effect_shaders();
    platform::Effect& effect = *shaders.post_effect;
    set_render_targets(pass.target, nullptr, -1);
    // Without a target of its own the pass is confined to the view's rectangle; with one, binding
    // the target sets the viewport to its full size.
    if (!pass.target)
        (void)device.set_viewport(view.viewport);
    // PostFxPass::setup puts the handle back to 0, so a renamed pass is looked up again here. A
    // name the effect does not know stays at 0 and the pass draws nothing.
    if (pass.technique == 0)
        pass.technique = effect.get_technique_by_name(pass.technique_name.c_str());
    if (pass.technique == 0)
        return;
    // Inputs are positions in this view's chain, not PostFxPassId values: 2 reads the target of
    // the third pass in the chain. An empty slot or an index past the chain leaves the texture
    // null and the sampler as it was.
    for (int32_t slot = 0; slot < pass.input_count && slot < kPostFxInputs; ++slot) {
        const int32_t input = pass.inputs[static_cast<size_t>(slot)];
        Texture* texture = nullptr;
        if (input == kPostFxInputDepthTexture)
            texture = view.depth_texture;
        else if (input == kPostFxInputColorTarget)
            texture = view.color_target;
        else if (input >= 0 && static_cast<size_t>(input) < view.post_effect_chain.size())
            texture = view.post_effect_chain[static_cast<size_t>(input)]->target;
        if (texture && texture->loaded)
            (void)effect.set_texture(shaders.textures[static_cast<size_t>(slot)], texture->get_d3d_texture());
    }
    // The size is that of the surface drawn into, not of the inputs. A 100 by 50 target gives
    // 0.005, 0.01 for half a pixel and 0.01, 0.02 for a whole one.
    const float width = static_cast<float>(pass.target ? pass.width : static_cast<int32_t>(view.viewport.width));
    const float height = static_cast<float>(pass.target ? pass.height : static_cast<int32_t>(view.viewport.height));
    const float half_pixel[4] = {0.5f / width, 0.5f / height, 1.0f / width, 1.0f / height};
    (void)effect.set_floats(parameter(PostFxParameter::half_pixel), half_pixel, 4);
    draw_full_screen_quad(effect, pass.technique);
}

void Renderer::reset_post_effect_states()
{
    graphics::RenderDevice& rd = graphics::render_device();
    platform::GraphicsDevice& device = *rd.device;
    rd.set_fog_enable(false);
    rd.set_blend_block(0);
    rd.set_alpha_test(0);
    // The cull mode, like the vertex declaration below, is sent only when it differs from the
    // cached value, so code that changes either on the device must update the cache as well.
    if (rd.current_cull != rd.desired_cull) {
        (void)device.set_render_state(platform::RenderState::cull_mode, rd.desired_cull);
        rd.current_cull = rd.desired_cull;
    }
    for (platform::StateBlockId block : rd.post_effect_sampler_blocks) {
        if (block != 0)
            (void)device.apply_state_block(block);
    }
    rd.sampler_blocks_dirty = true;  // the sixteen normal blocks are applied again afterwards
    rd.set_depth_state(false, false);
    if (m_bound_declaration != m_quad_declaration) {
        (void)device.set_vertex_declaration(m_quad_declaration);
        m_bound_declaration = m_quad_declaration;
    }
    // Lets restore_states_after_post_effects know there is something to put back.
    states_dirty = true;
}

// Does nothing unless a reset came before, so it may be called at any time. Only the depth state
// and the sampler blocks come back; fog, blending and alpha test stay as the reset left them.
void Renderer::restore_states_after_post_effects()
{
    if (!states_dirty)
        return;
    graphics::RenderDevice& rd = graphics::render_device();
    rd.set_depth_state(true, true);
    if (rd.sampler_blocks_dirty)
        rd.apply_sampler_blocks();
    states_dirty = false;
}

}  // namespace zyn::resources

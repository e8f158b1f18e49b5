// The depth pre-pass: before the main view's scene pass, every batch is
// drawn once with the early-Z effect into the view's depth texture, which
// the depth effects (depth of field, soft water edges) read afterwards.

#include <cstring>

#include "core/log/log.h"
#include "graphics/render_device.h"
#include "platform/gfx/effect.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"

namespace zyn::resources {

namespace {

// Materials the depth texture never sees: no depth write or test, blended
// ones, and those the effect marks as transparent.
constexpr uint32_t kMaterialSkipDepthBits = 0x1C;
constexpr uint32_t kMaterialNoDepthPass = 0x10000;
constexpr float kAlphaReferences[4] = {0.0f, 8.0f, 136.0f, 251.0f};
constexpr float kPrePassDepthBias = 0.00005f;
constexpr float kPrePassSlopeBias = 1.0f;

uint32_t float_bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

void Renderer::set_early_z_effect(std::unique_ptr<platform::Effect> effect)
{
    end_early_z_technique();
    m_early_z = EarlyZEffect{};
    m_early_z_owner = std::move(effect);
    platform::Effect* e = m_early_z_owner.get();
    if (!e)
        return;
    m_early_z.effect = e;
    // [skinned][alpha tested][instanced]; skinned batches are never instanced.
    m_early_z.techniques[0][0][0] = e->get_technique_by_name("earlyz_normal_solid_shader");
    m_early_z.techniques[0][0][1] = e->get_technique_by_name("earlyz_normal_solid_shader_Instanced");
    m_early_z.techniques[0][1][0] = e->get_technique_by_name("earlyz_normal_alphatested_shader");
    m_early_z.techniques[0][1][1] = e->get_technique_by_name("earlyz_normal_alphatested_shader_Instanced");
    m_early_z.techniques[1][0][0] = e->get_technique_by_name("earlyz_skinned_solid_shader");
    m_early_z.techniques[1][1][0] = e->get_technique_by_name("earlyz_skinned_alphatested_shader");
    int32_t index = 0;
    auto look_up = [&](const char* name) {
        const platform::EffectHandle handle = e->get_parameter_by_name(name);
        if (handle == 0 && index < 37)
            core::log_warning_once("invalid earlyZ effect handle %d", index);
        ++index;
        return handle;
    };
    m_early_z.far_clip = look_up("far_clip");
    m_early_z.alpha_ref = look_up("alpha_ref");
    m_early_z.alphatest_texture = look_up("earlyz_alphatest_texture");
    m_early_z.view_projection = look_up("matViewProj");
    m_early_z.world_view_projection = look_up("matWorldViewProj");
    for (size_t bone = 0; bone < m_early_z.world_array.size(); ++bone) {
        const core::EngineString name = core::EngineString::format("matWorldArray[%d]", static_cast<int32_t>(bone));
        m_early_z.world_array[bone] = look_up(name.c_str());
    }
}

void Renderer::depth_pre_pass(RenderView& slot, const core::Matrix4& view_projection)
{
    RenderView& source = slot.source ? *slot.source : slot;
    if (!m_early_z.effect || !source.depth_texture)
        return;
    platform::GraphicsDevice& device = *graphics::render_device().device;
    graphics::RenderDevice& rd = graphics::render_device();
    Texture* color = source.current_color_target;
    Texture* depth = source.current_depth_target;
    // While multisampling the depth texture pairs with the device's depth
    // buffer, whose size it shares.
    set_render_targets(source.depth_texture, active_multisample_type != 0 ? nullptr : depth, -1);
    (void)device.clear(platform::kClearTarget | platform::kClearZBuffer, 0xFFFFFFFF, 1.0f, 0);
    rd.set_fog_enable(false);
    rd.set_blend_block(0);
    rd.set_alpha_test(0);
    rd.set_depth_block(0);
    (void)device.set_render_state(platform::RenderState::multisample_antialias, 0);
    (void)m_early_z.effect->set_float(m_early_z.far_clip, slot.camera.far);
    (void)device.set_render_state(platform::RenderState::depth_bias, float_bits(kPrePassDepthBias));
    (void)device.set_render_state(platform::RenderState::slope_scale_depth_bias, float_bits(kPrePassSlopeBias));
    for (size_t i = 0; i < slot.batches.size(); ++i)
        i += static_cast<size_t>(draw_batch_depth(slot, *slot.batches[i], view_projection));
    end_early_z_technique();
    set_render_targets(color, active_multisample_type != 0 ? source.msaa_depth_target : depth, slot.target_face);
    (void)device.clear(platform::kClearZBuffer, 0, 1.0f, 0);
    (void)device.set_render_state(platform::RenderState::depth_bias, 0);
    (void)device.set_render_state(platform::RenderState::slope_scale_depth_bias, 0);
    (void)device.set_render_state(platform::RenderState::multisample_antialias, 1);
}

int32_t Renderer::draw_batch_depth(RenderView& slot, MeshBatch& batch, const core::Matrix4& view_projection)
{
    const Material* material = batch.material;
    const Shader* shader = material ? material->shader : nullptr;
    if (!shader || (material->flags & kMaterialNoDepthPass) || (material->flags & kMaterialSkipDepthBits) ||
        (shader->flags & kShaderWater) || batch.face_count <= 0)
        return 0;
    platform::Effect& effect = *m_early_z.effect;
    const core::Matrix4 world = compute_batch_world_matrix(slot, batch);
    const bool instanced = draws_instanced(batch);
    const int32_t alpha = static_cast<int32_t>((material->flags >> 12) & 3);
    Texture* diffuse = material->textures[0];
    if (alpha > 0 && diffuse) {
        (void)effect.set_float(m_early_z.alpha_ref, kAlphaReferences[alpha] / 255.0f);
        (void)effect.set_texture(m_early_z.alphatest_texture,
                                 diffuse->get_frame(static_cast<float>(batch.texture_frame)));
    }
    const bool skinned = (shader->flags & kShaderSkinning) && batch.bone_count > 0;
    const platform::EffectHandle technique =
        m_early_z.techniques[skinned ? 1 : 0][alpha > 0 ? 1 : 0][instanced ? 1 : 0];
    if (technique == 0)
        return 0;
    run_early_z_technique(technique);
    if (m_running_early_z != technique)
        return 0;
    graphics::render_device().set_cull_mode(batch.cull_mode);
    const core::Matrix4 world_view_projection = world * view_projection;
    (void)effect.set_floats(m_early_z.world_view_projection, world_view_projection.data(), 16);
    if (skinned)
        set_bone_matrices(effect, m_early_z.world_array, batch);
    return draw_bound_batch(batch, effect, instanced);
}

}  // namespace zyn::resources

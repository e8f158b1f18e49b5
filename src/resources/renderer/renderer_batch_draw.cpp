// One batch of the scene pass: its material's states, textures and lights
// (set only when the material changes or a value differs), its technique
// variant, its world matrix and bones, and the draw, instanced when the
// batch took in a run of equal batches.

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/math/light.h"
#include "graphics/render_device.h"
#include "platform/gfx/effect.h"
#include "resources/effects/main_effect.h"
#include "resources/effects/shader.h"
#include "resources/effects/technique_record.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/batch_lights.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/scene_environment.h"
#include "resources/renderer/sun_flare.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// Material flag bits the pass reads.
constexpr uint32_t kMaterialNoFog = 0x1;
constexpr uint32_t kMaterialCopiesScreen = 0x4;  // water that refracts what lies behind it
constexpr uint32_t kMaterialNoDepthWrite = 0x8;
constexpr uint32_t kMaterialNoDepthTest = 0x10;
// Three bits from bit 8 on: 0 to 6 go on as the blend block's number, and 7 leaves the choice to
// the batch colour's alpha.
constexpr uint32_t kMaterialBlendShift = 8;
constexpr uint32_t kMaterialBlendMask = 0x7;
constexpr uint32_t kMaterialBlendByColorAlpha = 7;
constexpr uint32_t kMaterialAlphaShift = 12;
// Shader flag bits the pass reads.
constexpr uint32_t kShaderSpecular = 0x20;
constexpr uint32_t kShaderNoPointLights = 0x80;
constexpr uint32_t kShaderPreShaded = 0x1000;
constexpr uint32_t kShaderBiasedDepth = 0x8000;
constexpr uint32_t kShaderSky = 0x20000;

// Leaves the row's fourth value alone; compute_batch_world_matrix sets that column once at its
// end.
void set_row(core::Matrix4& m, int row, const core::Vec3& v)
{
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
}

core::Vec3 row_of(const core::Matrix4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// Takes 0xAARRGGBB and writes red, green, blue, alpha, each from 0 to 1: 0x80FF0000 gives 1, 0, 0
// and about 0.502.
void color_floats(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// A null texture gives 0, so a material without a texture in some slot clears what the material
// before it had set there.
platform::TextureId texture_frame(Texture* texture, int32_t frame)
{
    return texture ? texture->get_frame(static_cast<float>(frame)) : 0;
}

bool reflections_on() { return config::settings::reflections.iReflectionsMode != 0; }

}  // namespace

// Works on a copy whose rows 0 to 2 are the side, forward and up axes and whose row 3 is the
// origin. The kinds that turn towards the camera replace the axes and keep the origin. The batch
// is not const because a sun flare writes its colour, so callers must read the batch's colour
// after this call.
core::Matrix4 compute_batch_world_matrix(const RenderView& view, MeshBatch& batch)
{
    core::Matrix4 w = batch.world_matrix;
    const core::Position& camera = view.camera.frame;
    switch (batch.transform_kind) {
    case 0: {
        const Shader* shader = batch.material ? batch.material->shader : nullptr;
        // The sky moves with the camera, so walking never brings it nearer. Its height follows at
        // three quarters: a camera at z 100 puts the sky's origin at 75.
        if (shader && (shader->flags & kShaderSky)) {
            w.m[3][0] = camera.origin.x;
            w.m[3][1] = camera.origin.y;
            w.m[3][2] = camera.origin.z * 0.75f;
        }
        break;
    }
    case 1: {
        // The mesh turns about its own up axis to face the camera. The side and forward lengths
        // are measured before their rows are overwritten and put back afterwards; the up row ends
        // with length 1, so a scale along it is lost.
        core::Vec3 up = row_of(w, 2);
        up.normalize();  // a length of at most 1e-10 gives (0, 1, 0)
        const float side_length = row_of(w, 0).length();
        const float forward_length = row_of(w, 1).length();
        // With up (0, 0, 1) and the camera's side (1, 0, 0), forward becomes (0, 1, 0) and side
        // (1, 0, 0). Normalizing is needed because the product shrinks as up leans towards the
        // camera's side.
        core::Vec3 forward = up.cross(camera.s.to_vec3());
        forward.normalize();
        core::Vec3 side = forward.cross(up);
        set_row(w, 0, side * side_length);
        set_row(w, 1, forward * forward_length);
        set_row(w, 2, up);
        break;
    }
    case 2:
        // All three axes become the camera's, so both the rotation and the scale of the batch's
        // own matrix are dropped.
        set_row(w, 0, camera.s.to_vec3());
        set_row(w, 1, camera.f.to_vec3());
        set_row(w, 2, camera.u.to_vec3());
        break;
    case 3:
        w = compute_sun_flare_frame(view, batch);
        break;
    default:
        break;
    }
    // Whatever the batch or a case above left in the fourth column, the result is a plain affine
    // matrix, which the products with view and projection rely on.
    w.m[0][3] = w.m[1][3] = w.m[2][3] = 0.0f;
    w.m[3][3] = 1.0f;
    return w;
}

// Bit j of the mask tells whether the mesh uses bone j. Matrices of unused bones are not sent and
// keep their earlier values in the effect. The values go straight to the effect, past the
// parameter cache.
void Renderer::set_bone_matrices(platform::Effect& effect, const std::array<platform::EffectHandle, 64>& elements,
                                 const MeshBatch& batch)
{
    // The high word holds bones 32 to 63: bone 35 is its bit 3. Widening before the shift keeps
    // those bits.
    const uint64_t mask = (static_cast<uint64_t>(batch.bone_mask_high) << 32) | batch.bone_mask_low;
    const int32_t bones = std::min(batch.bone_count, MeshBatch::kMaxBoneMatrices);
    if (bones < 1 || !batch.has_bone_matrices) {
        // No animator poses the mesh (an item's picture): every bone it uses
        // stands at rest, whatever an earlier figure left in the effect.
        const core::Matrix4 identity = identity_matrix();
        (void)effect.set_floats(elements[0], identity.data(), 16);
        // Starts at 1 because bone 0 was just set without asking the mask, which also covers a
        // batch with a bone count of 0.
        for (int32_t j = 1; j < bones; ++j) {
            if (mask >> j & 1)
                (void)effect.set_floats(elements[static_cast<size_t>(j)], identity.data(), 16);
        }
        return;
    }
    for (int32_t j = 0; j < bones; ++j) {
        if (!(mask >> j & 1))
            continue;
        const core::Matrix4 bone = core::transposed(batch.bone_matrices[static_cast<size_t>(j)]);
        (void)effect.set_floats(elements[static_cast<size_t>(j)], bone.data(), 16);
    }
}

// Needs a colour target of its own and the source view's depth texture, whose size sets the copy's
// size. When one is missing it returns before noting the frame, so a later water batch of the same
// frame tries again.
void Renderer::copy_screen_for_water(RenderView& slot)
{
    Texture* depth = slot.source ? slot.source->depth_texture : nullptr;
    if (m_bound_color == nullptr || !depth || depth->target_surface == 0 || m_bound_color->target_surface == 0)
        return;
    // Noted before the texture is acquired, so a failed acquire is not repeated for each water
    // batch of the frame.
    m_screen_copy_frame = frame_number;
    // Half the size rounded down, but at least 1: 1281 gives 640, and 1 gives 1 instead of 0.
    const uint32_t width = std::max(1u, depth->width / 2);
    const uint32_t height = std::max(1u, depth->height / 2);
    if (m_screen_copy && (m_screen_copy->width != width || m_screen_copy->height != height))
        release_screen_copy();
    if (!m_screen_copy) {
        m_screen_copy = resource_manager().acquire_render_target_texture(width, height, platform::PixelFormat::x8r8g8b8,
                                                                         TextureKind::color_target, 0, 0);
        if (!m_screen_copy)
            return;
        if (m_screen_copy->target_surface == 0)
            m_screen_copy->create_device_resources();
    }
    // Kept in locals because set_render_targets overwrites the members; the last call needs them
    // to put the batch's targets back.
    Texture* color = m_bound_color;
    Texture* bound_depth = m_bound_depth;
    const int32_t face = m_bound_face;
    set_render_targets(nullptr, nullptr, -1);
    graphics::render_device().copy_surface(color->target_surface, m_screen_copy->target_surface);
    set_render_targets(color, bound_depth, face);
}

void Renderer::release_screen_copy()
{
    // The texture is not destroyed here: clearing its mark and dropping the pointer ends the
    // renderer's claim on it.
    if (m_screen_copy)
        m_screen_copy->in_use = 0;
    m_screen_copy = nullptr;
}

// The last step of a draw: the technique must be running and its parameters set, since
// commit_changes passes on what was changed after the pass began. Returns the batches taken in
// beyond this one, so a run of 5 returns 4.
int32_t Renderer::draw_bound_batch(const MeshBatch& batch, platform::Effect& effect, bool instanced)
{
    bind_vertex_buffer(batch.vertex_slot.kind, batch.vertex_slot.buffer_index, instanced);
    const IndexBuffer& indices = index_buffers[batch.index_slot.dynamic ? 1 : 0];
    platform::GraphicsDevice& device = *graphics::render_device().device;
    // Skips the device call when the buffer is already set, which holds only while m_bound_indices
    // matches the device.
    if (indices.buffer != m_bound_indices) {
        (void)device.set_indices(indices.buffer);
        m_bound_indices = indices.buffer;
    }
    const int32_t instances = instanced ? static_cast<int32_t>(batch.instances.size()) : 1;
    // The stream starts at the run's first record: index 10 lies at byte 480. An instanced batch
    // must therefore have at least one instance.
    if (instanced)
        enable_instance_stream(instances, static_cast<uint32_t>(batch.instances.front() * kInstanceRecordSize));
    else
        disable_instance_stream();
    (void)effect.commit_changes();
    (void)device.draw_indexed_primitive(platform::PrimitiveType::triangle_list, batch.vertex_slot.base_vertex, 0,
                                        static_cast<uint32_t>(batch.vertex_count),
                                        static_cast<uint32_t>(batch.index_slot.start_index),
                                        static_cast<uint32_t>(batch.face_count));
    // Counts batches, not device calls: a run of 5 adds 5.
    m_stats.batches += instances;
    return instances - 1;
}

// Picks the shader, sets the material's states, chooses and starts a technique, then sets the
// values of this batch and draws. Every early return gives 0, so the caller passes over no
// following batch.
int32_t Renderer::draw_batch(RenderView& slot, MeshBatch& batch, const core::Matrix4& view,
                             const core::Matrix4& projection, bool sun_shadow)
{
    Material* material = batch.material;
    Shader* shader = material ? material->shader : nullptr;
    if (!shader || batch.face_count <= 0) {
        ++m_stats.skipped_batches;
        return 0;
    }
    RenderView* source = slot.source ? slot.source : &slot;
    const uint32_t mflags = material->flags;
    const bool water = (shader->flags & kShaderWater) != 0;
    if (water) {
        // Water whose reflection is wanted but has no texture is left out, without counting as a
        // skipped batch.
        if (reflections_on() && !source->reflection_texture)
            return 0;
        // One copy serves all water of the frame. It is made before this batch's states are set
        // because it switches the render targets and back.
        if (frame_number != m_screen_copy_frame && (mflags & kMaterialCopiesScreen))
            copy_screen_for_water(slot);
    }
    platform::Effect& effect = *main_effect();
    MainEffectParameters& p = main_effect_parameters();
    EffectParameterCache& cache = m_parameter_cache;
    graphics::RenderDevice& rd = graphics::render_device();

    // The shader drawn with: shadow views draw depth, the others the material's.
    if (slot.shadow_pass) {
        const uint32_t f = shader->flags;
        // Skinning is tested first, so a shader with both flags draws with the skinned depth
        // shader.
        shader = depth_shaders[(f & kShaderSkinning)      ? kRenderToDepthSkin
                               : (f & kShaderBiasedDepth) ? kRenderToDepthBiased
                                                          : kRenderToDepth];
        cache.set_texture(effect, p.diffuse_texture, texture_frame(material->textures[0], batch.texture_frame));
    } else if (slot.character_shadow_pass) {
        shader = depth_shaders[(shader->flags & kShaderSkinning) ? kCharacterShadowSkin : kCharacterShadow];
    } else if (material != m_current_material) {
        // Shadow passes never come here and leave m_current_material as it was.
        m_current_material = material;
        rd.set_fog_enable(slot.fog && slot.fog->fog_on && !(mflags & kMaterialNoFog));
        rd.set_depth_state(!(mflags & kMaterialNoDepthTest), !(mflags & kMaterialNoDepthWrite));
        rd.set_alpha_test(static_cast<int32_t>((mflags >> kMaterialAlphaShift) & 3));
        if (shader->flags & kShaderSpecular) {
            cache.set_float(effect, p.fMaterialPower, material->power);
            cache.set_floats(effect, p.vSpecularColor, material->specular_colour.data(), 4);
        }
        cache.set_texture(effect, p.diffuse_texture, texture_frame(material->textures[0], batch.texture_frame));
        cache.set_texture(effect, p.diffuse_texture_2, texture_frame(material->textures[1], batch.texture_frame));
        cache.set_texture(effect, p.normal_texture, texture_frame(material->textures[2], batch.texture_frame));
        cache.set_texture(effect, p.specular_texture, texture_frame(material->textures[4], batch.texture_frame));
        // Water takes its environment from the reflection, never from texture slot 3; with
        // reflections off the parameter is cleared.
        if (water) {
            Texture* reflection = reflections_on() ? source->reflection_texture : nullptr;
            cache.set_texture(effect, p.env_texture, reflection ? reflection->get_d3d_texture() : 0);
        } else if (Texture* environment = material->textures[3]) {
            if (environment->is_cube())
                cache.set_texture(effect, p.cubic_texture, environment->get_d3d_texture());
            else
                cache.set_texture(effect, p.env_texture, texture_frame(environment, batch.texture_frame));
        }
    }
    // Covers a depth shader that was not found at start as well as a technique that is absent or
    // unresolved.
    TechniqueRecord* record = shader ? shader->technique : nullptr;
    if (!record || !record->resolved) {
        ++m_stats.skipped_batches;
        return 0;
    }
    // Read after the shader may have been replaced, so lights, technique and bones follow the
    // shader drawn with, while mflags still describes the batch's material.
    const uint32_t sflags = shader->flags;

    // Point lights.
    if (slot.dynamic_lights && !(sflags & kShaderNoPointLights) && config::settings::graphics.bDynamicLighting) {
        const core::Vec3 origin(batch.world_matrix.m[3][0], batch.world_matrix.m[3][1], batch.world_matrix.m[3][2]);
        const BatchLights lights = select_batch_lights(slot.lights, origin, batch.radius,
                                                       (sflags & kShaderInstanced) != 0);
        cache.set_ints(effect, p.iLightIndices, lights.indices.data(), kMaxBatchLights);
        cache.set_int(effect, p.iLightPointCount, lights.count);
    }

    // The technique variant.
    platform::EffectHandle technique = record->base;
    // The order decides when several variants fit: HDR wins over pre-shaded, and both win over the
    // sun's shadow. A shadowed variant that does not exist gives 0 and falls back to the base
    // below.
    if (record->hdr && hdr_rendering_on())
        technique = record->hdr;
    else if ((sflags & kShaderPreShaded) && config::settings::flora.iFloraShadows != 2 && record->preshaded)
        technique = record->preshaded;
    else if (sun_shadow)
        technique = rd.hardware_shadow_maps && record->shadowed_nvidia ? record->shadowed_nvidia : record->shadowed;
    if (technique == 0)
        technique = record->base;
    run_technique(technique);
    // The technique did not start, so drawing now would use no pass or the wrong one.
    if (m_running_technique != technique) {
        ++m_stats.skipped_batches;
        return 0;
    }

    cache.set_floats(effect, p.texture_offset, batch.texture_offset, 2);
    rd.set_cull_mode(batch.cull_mode);
    cache.set_bool(effect, p.bUseMotionBlur, batch.motion_blur);

    // Must stay ahead of the colours below, because a sun flare gets its colour in this call.
    const core::Matrix4 world = compute_batch_world_matrix(slot, batch);
    // Projects the water a second time, through the linked view, to find where each point lies in
    // the reflection.
    if (water && reflections_on() && slot.linked_view) {
        const core::Matrix4 water_matrix = world * slot.linked_view_matrix * slot.linked_projection;
        cache.set_floats(effect, p.matWaterWorldViewProj, water_matrix.data(), 16);
    }
    const core::Matrix4 world_view = world * view;
    const core::Matrix4 world_view_projection = world_view * projection;
    cache.set_floats(effect, p.matWorld, world.data(), 16);
    cache.set_floats(effect, p.matWorldView, world_view.data(), 16);
    cache.set_floats(effect, p.matWorldViewProj, world_view_projection.data(), 16);
    if (sflags & kShaderSkinning)
        set_bone_matrices(effect, p.matWorldArray, batch);

    float color[4];
    color_floats(batch.color, color);
    cache.set_floats(effect, p.vMaterialColor, color, 4);
    color_floats(batch.color2, color);
    cache.set_floats(effect, p.vMaterialColor2, color, 4);

    // An override always means block 1. Otherwise bits of 7 give 1 for a colour of 0x80FFFFFF and
    // 0 for 0xFFFFFFFF, and values of 5 or 6 are capped at 4.
    int32_t blend = 1;
    if (!batch.blend_override) {
        const uint32_t bits = (mflags >> kMaterialBlendShift) & kMaterialBlendMask;
        blend = bits == kMaterialBlendByColorAlpha ? ((batch.color >> 24) < 0xFF ? 1 : 0) : static_cast<int32_t>(bits);
    }
    rd.set_blend_block(std::min(blend, 4));

    const bool instanced = draws_instanced(batch);
    // The effect holds a single motion matrix, which could not serve the different batches of an
    // instanced run.
    if (!instanced && batch.motion_blur) {
        core::Matrix4 motion = batch.motion_blur_matrix;
        motion.m[0][3] = motion.m[1][3] = motion.m[2][3] = 0.0f;
        motion.m[3][3] = 1.0f;
        const core::Matrix4 transposed_motion = core::transposed(motion);
        cache.set_floats(effect, p.matMotionBlur, transposed_motion.data(), 16);
    }
    return draw_bound_batch(batch, effect, instanced);
}

}  // namespace zyn::resources

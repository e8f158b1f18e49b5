// The scene pass: the per-view parameters of the main effect, then every
// batch of the view drawn with its material's technique. Every parameter,
// state, technique, declaration, stream and index buffer goes through a
// cache, so a frame of similar batches sends little to the device.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/light.h"
#include "core/log.h"
#include "graphics/render_device.h"
#include "platform/gfx/effect.h"
#include "resources/batch_lights.h"
#include "resources/gfx_device.h"
#include "resources/main_effect.h"
#include "resources/material.h"
#include "resources/mesh.h"
#include "resources/render_view.h"
#include "resources/renderer.h"
#include "resources/shader.h"
#include "resources/technique_record.h"
#include "resources/texture.h"

namespace {

// Material flag bits the pass reads.
constexpr uint32_t kMaterialNoFog = 0x1;
constexpr uint32_t kMaterialNoDepthWrite = 0x8;
constexpr uint32_t kMaterialNoDepthTest = 0x10;
// The blend field is bits 8 to 10 of the material flags, so flags of 0x200 give blend block 2.
constexpr uint32_t kMaterialBlendShift = 8;
constexpr uint32_t kMaterialBlendMask = 0x7;
// This field value is not a block number: draw_batch then picks block 1 or 0 from the alpha of the
// batch colour.
constexpr uint32_t kMaterialBlendByColorAlpha = 7;
constexpr uint32_t kMaterialAlphaShift = 12;
// Shader flag bits the pass reads.
constexpr uint32_t kShaderSpecular = 0x20;
constexpr uint32_t kShaderNoPointLights = 0x80;
constexpr uint32_t kShaderPreShaded = 0x1000;
constexpr uint32_t kShaderSky = 0x20000;
constexpr uint32_t kLightNoCharacterShadows = 0x2;
constexpr int32_t kTechniquePlain = 0;
constexpr int32_t kTechniqueShadowed = 1;
constexpr int32_t kTechniqueShadowedHardware = 2;
constexpr int32_t kTechniquePreShaded = 3;
constexpr int32_t kTechniqueHdr = 4;

// Built for row vectors, a point times the matrix, with the camera looking along -z. The box must
// have r != l, t != b and n != f, since each difference is a divisor. Entries not written here
// keep the value Matrix4 starts with.
Matrix4 projection_of(const Camera& camera)
{
    const float l = camera.left, r = camera.right, b = camera.bottom, t = camera.top;
    const float n = camera.near, f = camera.far;
    Matrix4 p;
    if (camera.perspective) {
        p.m[0][0] = 2.0f * n / (r - l);
        p.m[1][1] = 2.0f * n / (t - b);
        p.m[2][0] = (l + r) / (r - l);
        p.m[2][1] = (t + b) / (t - b);
        // With n = 1 and f = 101 both depth terms are -1.01. A point at z = -1 gets depth 1.01 -
        // 1.01 = 0 and w = 1; one at z = -101 gets 102.01 - 1.01 = 101 and w = 101, so depth 1
        // after the divide.
        p.m[2][2] = f / (n - f);
        p.m[2][3] = -1.0f;
        p.m[3][2] = n * f / (n - f);
    } else {
        p.m[0][0] = 2.0f / (r - l);
        p.m[1][1] = 2.0f / (t - b);
        // Here w stays 1 and depth is linear: z = -n gives (-n + n) / (n - f) = 0, and z = -f
        // gives (n - f) / (n - f) = 1.
        p.m[2][2] = 1.0f / (n - f);
        p.m[3][0] = (l + r) / (l - r);
        p.m[3][1] = (t + b) / (b - t);
        p.m[3][2] = n / (n - f);
        p.m[3][3] = 1.0f;
    }
    return p;
}

// Rows 0, 1 and 2 are the side, forward and up axes and row 3 is the position. The fourth column
// is left alone; compute_batch_world_matrix resets it at its end.
void set_row(Matrix4& m, int row, const Vec3& v)
{
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
}

Vec3 row_of(const Matrix4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// Unpacks ARGB into the order red, green, blue, alpha, each 0..1: 0x80FF0000 becomes 1, 0, 0 and
// about 0.502.
void color_floats(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// A material slot without a texture gives id 0, so the cache is told to clear that parameter
// instead of keeping the texture of the batch before.
platform::TextureId texture_frame(Texture* texture, int32_t frame)
{
    return texture ? texture->get_frame(static_cast<float>(frame)) : 0;
}

}  // namespace

// Works on a copy, so the batch keeps the matrix it was submitted with and can be drawn again from
// another view. The transform kind decides which rows are replaced by values from this view's
// camera.
Matrix4 compute_batch_world_matrix(const RenderView& view, const MeshBatch& batch)
{
    Matrix4 w = batch.world_matrix;
    const Position& camera = view.camera.frame;
    switch (batch.transform_kind) {
    case 0: {
        const Shader* shader = batch.material ? batch.material->shader : nullptr;
        if (shader && (shader->flags & kShaderSky)) {
            // The sky's own position is replaced. It follows the camera fully in x and y, so
            // moving sideways brings its edge no closer, but only by three quarters in height: a
            // camera at z = 40 puts the sky at z = 30.
            w.m[3][0] = camera.origin.x;
            w.m[3][1] = camera.origin.y;
            w.m[3][2] = camera.origin.z * 0.75f;
        }
        break;
    }
    case 1: {
        // Turns the batch about its own up axis towards the camera. Rows 0 and 1 lend only their
        // lengths, which must be measured before the rows are overwritten; the up row ends with
        // length 1, so a scale along it is dropped.
        Vec3 up = row_of(w, 2);
        up.normalize();  // a length of at most 1e-10 gives (0, 1, 0)
        const float side_length = row_of(w, 0).length();
        const float forward_length = row_of(w, 1).length();
        // Two cross products give axes at right angles to the fixed up axis. With up = (0, 0, 1)
        // and the camera's side axis (1, 0, 0), forward is (0, 1, 0) and side comes back as (1, 0,
        // 0).
        Vec3 forward = up.cross(camera.s.to_vec3());
        forward.normalize();
        Vec3 side = forward.cross(up);
        set_row(w, 0, side * side_length);
        set_row(w, 1, forward * forward_length);
        set_row(w, 2, up);
        break;
    }
    case 2:
        // The batch takes over all three camera axes and so faces the view squarely. Only its
        // position survives; a scale held in these rows is replaced with them.
        set_row(w, 0, camera.s.to_vec3());
        set_row(w, 1, camera.f.to_vec3());
        set_row(w, 2, camera.u.to_vec3());
        break;
    default:
        break;  // sun flares are placed when submitted
    }
    // Whatever the submitted matrix held in its fourth column, the result is affine, so w stays 1
    // until the projection is applied.
    w.m[0][3] = w.m[1][3] = w.m[2][3] = 0.0f;
    w.m[3][3] = 1.0f;
    return w;
}

// Clears the records of what is bound, so the next use of each sends it to the device again;
// needed whenever something else may have changed the device state. It does not close a running
// technique, so end_technique has to come first: afterwards it would find 0 and return.
void Renderer::forget_bindings()
{
    m_parameter_cache.forget();
    m_current_material = nullptr;
    m_running_technique = 0;
    m_bound_declaration = 0;
    m_bound_stream = 0;
    m_bound_stride = 0;
    m_bound_indices = 0;
    m_bound_color = nullptr;
    // No real face is -1, so the next set_render_targets binds its colour target even when that is
    // null, which would otherwise match the cleared m_bound_color.
    m_bound_face = -1;
    m_bound_depth = nullptr;
    m_depth_texture_bound = false;
}

// Leaves the technique open across batches, so a run of batches with the same one begins it once.
// Nothing is returned: on failure m_running_technique stays 0, and the caller learns of it by
// comparing that with what it asked for.
void Renderer::run_technique(platform::EffectHandle technique)
{
    platform::Effect* effect = main_effect();
    if (!effect || technique == m_running_technique)
        return;
    // An effect's begin and end calls must pair up, so the earlier technique is closed before
    // another is selected.
    end_technique();
    uint32_t passes = 0;
    if (!platform::gfx_succeeded(effect->set_technique(technique)) ||
        !platform::gfx_succeeded(effect->begin(platform::kEffectDoNotSaveState, passes)))
        return;
    // Only the first pass is used. At this point begin has succeeded but no pass is open, so the
    // way out calls end without end_pass.
    if (passes == 0 || !platform::gfx_succeeded(effect->begin_pass(0))) {
        (void)effect->end();
        return;
    }
    m_running_technique = technique;
}

// The pass has to be closed before the effect. The handle is cleared even when the effect is gone,
// so a later run_technique starts afresh.
void Renderer::end_technique()
{
    if (m_running_technique == 0)
        return;
    if (platform::Effect* effect = main_effect()) {
        (void)effect->end_pass();
        (void)effect->end();
    }
    m_running_technique = 0;
}

// The index counts within its kind. A kind or index out of range returns early and leaves the
// earlier declaration and stream bound.
void Renderer::bind_vertex_buffer(int32_t kind, int32_t index, bool instanced)
{
    if (kind < 0 || kind >= static_cast<int32_t>(vertex_buffers.size()) || index < 0 ||
        index >= static_cast<int32_t>(vertex_buffers[static_cast<size_t>(kind)].size()))
        return;
    const VertexBuffer& buffer = *vertex_buffers[static_cast<size_t>(kind)][static_cast<size_t>(index)];
    platform::GraphicsDevice& device = *render_device().device;
    const platform::VertexDeclarationId declaration =
        instanced && buffer.instanced_declaration ? buffer.instanced_declaration : buffer.declaration;
    if (declaration != m_bound_declaration) {
        (void)device.set_vertex_declaration(declaration);
        m_bound_declaration = declaration;
    }
    // The stride is compared as well as the buffer, because the same buffer read with another
    // stride is a different stream binding.
    if (buffer.buffer != m_bound_stream || buffer.stride != m_bound_stride) {
        (void)device.set_stream_source(0, buffer.buffer, 0, static_cast<uint32_t>(buffer.stride));
        m_bound_stream = buffer.buffer;
        m_bound_stride = buffer.stride;
    }
}

// A null colour target means the back buffer. Colour and depth are compared and bound separately,
// so changing one does not send the other again.
void Renderer::set_render_targets(Texture* color, Texture* depth, int32_t face)
{
    platform::GraphicsDevice& device = *render_device().device;
    if (color != m_bound_color || face != m_bound_face) {
        platform::SurfaceId surface = 0;
        bool own_surface = false;
        if (color) {
            // A cube texture is judged by its texture handle, since the surface of the wanted face
            // is fetched on each bind; a flat target keeps one surface of its own. Missing
            // resources are made here unless the texture is flagged as owned by a material.
            const bool missing = color->is_cube() ? color->cube_texture == 0 : color->target_surface == 0;
            if (missing && !(color->flags & kTextureOwnedByMaterial)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                color->create_device_resources();
            }
            if (color->is_cube() && color->cube_texture != 0 &&
                platform::gfx_succeeded(device.get_texture_surface(color->cube_texture, static_cast<uint32_t>(face), 0, surface)))
                own_surface = true;
            else if (!color->is_cube())
                surface = color->target_surface;
            // Without a surface the pass goes on into the back buffer through the branch below,
            // and post_effect_restore_frames is set to 1 to ask for a restore.
            if (surface == 0) {
                log_warning_once("Failed to restore render target");
                post_effect_restore_frames = 1;
            }
        }
        if (surface == 0) {
            (void)device.get_back_buffer(0, surface);
            own_surface = true;
        }
        (void)device.set_render_target(0, surface);
        // Surfaces fetched from the cube texture or the back buffer are held only for this call
        // and are released once bound. A flat target's surface belongs to its texture and must not
        // be released here.
        if (own_surface)
            device.release_surface(surface);
        m_bound_color = color;
        m_bound_face = face;
    }
    if (depth != m_bound_depth) {
        if (depth && depth->depth_surface != 0) {
            (void)device.set_depth_stencil_surface(depth->depth_surface);
            m_depth_texture_bound = true;
        } else if (m_depth_texture_bound) {
            platform::SurfaceId surface = 0;
            if (platform::gfx_succeeded(device.get_depth_stencil_surface(surface))) {
                (void)device.set_depth_stencil_surface(surface);
                device.release_surface(surface);
            }
            m_depth_texture_bound = false;
        }
        m_bound_depth = depth;
    }
}

// Sets what stays the same for all batches of the view, before the first is drawn. The two shadow
// kinds of pass set fixed device states and skip the lights, so they return false; otherwise the
// result says whether the sun is fit to cast shadows.
bool Renderer::set_view_parameters(RenderView& slot)
{
    platform::Effect& effect = *main_effect();
    MainEffectParameters& p = main_effect_parameters();
    EffectParameterCache& cache = m_parameter_cache;
    RenderDevice& rd = render_device();
    bool sun_shadow = false;
    if (slot.character_shadow_pass) {
        rd.set_depth_block(3);
        rd.set_blend_block(0);
        rd.set_alpha_test(0);
        rd.set_fog_enable(false);
    } else if (slot.shadow_pass) {
        rd.set_depth_block(0);
        rd.set_blend_block(1);
        rd.set_alpha_test(0);
        rd.set_fog_enable(false);
    } else {
        // The factor depends on how steeply the camera looks up or down. It is 0 until |f| passes
        // about 0.75; f = 0.8 gives 0.32 - 0.28 = 0.04, and looking straight down gives the
        // largest value for a unit axis, 0.22.
        const float f = slot.camera.frame.f.z;
        cache.set_float(effect, p.reflection_factor, std::max(0.0f, 0.5f * f * f - 0.28f));
        // The sky light, the point lights of the view and the sun.
        float sky_dir[4] = {0.0f, 0.0f, -1.0f, 0.0f};
        float sky_color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float positions[kMaxViewPointLights * 3] = {};
        float diffuse[kMaxViewPointLights * 4] = {};
        for (int32_t i = 0; i < kMaxViewPointLights; ++i)
            diffuse[i * 4 + 3] = 1.0f;
        // The small start value keeps the divisor below above zero when the point lights are all
        // black.
        float sum[4] = {0.01f, 0.01f, 0.01f, 1.0f};
        bool sky_found = false;
        int32_t points = 0;
        // Entry 0 is kept for the sun and read further down, so the search for the sky light and
        // point lights starts at 1. Null entries are passed over.
        for (size_t i = 1; i < slot.lights.size(); ++i) {
            const Light* light = slot.lights[i];
            if (!light)
                continue;
            if (light->kind == kLightDirectional) {
                // The first directional light after entry 0 becomes the sky light. Further ones
                // are ignored and do not count as point lights.
                if (!sky_found) {
                    sky_found = true;
                    sky_dir[0] = light->direction.x;
                    sky_dir[1] = light->direction.y;
                    sky_dir[2] = light->direction.z;
                    sky_color[0] = light->color.r;
                    sky_color[1] = light->color.g;
                    sky_color[2] = light->color.b;
                    sky_color[3] = light->color.a;
                }
                continue;
            }
            sum[0] += light->color.r;
            sum[1] += light->color.g;
            sum[2] += light->color.b;
            // Lights beyond the limit get no place in the arrays, but their colour is already in
            // the sum and they are still counted. Unused places keep position 0 and a black colour
            // with alpha 1.
            if (points < kMaxViewPointLights) {
                positions[points * 3 + 0] = light->position.x;
                positions[points * 3 + 1] = light->position.y;
                positions[points * 3 + 2] = light->position.z;
                diffuse[points * 4 + 0] = light->color.r;
                diffuse[points * 4 + 1] = light->color.g;
                diffuse[points * 4 + 2] = light->color.b;
            }
            ++points;
        }
        if (points > 0) {
            // Scales the sum so that its strongest channel is 1, leaving hue without brightness.
            // One light of (2, 1, 0.5) sums to (2.01, 1.01, 0.51) and becomes about (1, 0.502,
            // 0.254).
            const float largest = std::max({sum[0], sum[1], sum[2]});
            sum[0] /= largest;
            sum[1] /= largest;
            sum[2] /= largest;
        }
        cache.set_floats(effect, p.vSkyLightDir, sky_dir, 3);
        cache.set_floats(effect, p.vSkyLightColor, sky_color, 4);
        cache.set_floats(effect, p.vLightPosDir, positions, kMaxViewPointLights * 3);
        cache.set_floats(effect, p.vLightDiffuse, diffuse, kMaxViewPointLights * 4);
        cache.set_floats(effect, p.vPointLightColor, sum, 4);
        float sun_dir[4] = {0.0f, 0.0f, -1.0f, 0.0f};
        float sun_color[4] = {};
        // If entry 0 is absent or not directional, the sun is sent as black shining straight down,
        // which replaces the values left by the view before.
        const Light* sun = slot.lights.empty() ? nullptr : slot.lights[0];
        if (sun && sun->kind == kLightDirectional) {
            Vec3 d = sun->direction.to_vec3();
            d.normalize();
            sun_dir[0] = d.x;
            sun_dir[1] = d.y;
            sun_dir[2] = d.z;
            sun_color[0] = sun->color.r;
            sun_color[1] = sun->color.g;
            sun_color[2] = sun->color.b;
            sun_color[3] = sun->color.a;
            // A sun too dim casts no shadow: a grey of 0.05 gives 0.0075 and fails, one of 0.06
            // gives 0.0108 and passes. The light's own flag can also turn shadows off.
            const float squared = sun->color.r * sun->color.r + sun->color.g * sun->color.g + sun->color.b * sun->color.b;
            sun_shadow = squared > 0.01f && !(sun->value_d & kLightNoCharacterShadows);
        }
        cache.set_floats(effect, p.vSunDir, sun_dir, 3);
        cache.set_floats(effect, p.vSunColor, sun_color, 4);
    }
    // From here on the parameters are set for shadow passes too.
    cache.set_floats(effect, p.vAmbientColor, slot.ambient_color, 4);
    cache.set_floats(effect, p.vGroundAmbientColor, slot.ground_ambient_color, 4);
    const Vec4& origin = slot.camera.frame.origin;
    const float camera_pos[4] = {origin.x, origin.y, origin.z, 0.0f};
    cache.set_floats(effect, p.vCameraPos, camera_pos, 4);
    cache.set_bool(effect, p.use_depth_effects, false);
    cache.set_float(effect, p.flora_detail, settings::flora.fFloraDegradeDistance);
    return sun_shadow;
}

// Draws the view's batches in the order they are listed. Without a main effect nothing is drawn,
// yet the batches are still counted in the statistics.
void Renderer::render_view(RenderView& slot, bool depth_pre_pass)
{
    platform::Effect* effect = main_effect();
    if (!effect) {
        m_stats.batches += static_cast<int64_t>(slot.batches.size());
        return;
    }
    bool sun_shadow = set_view_parameters(slot);
    const Matrix4 view = slot.camera.get_view_matrix();
    const Matrix4 projection = projection_of(slot.camera);
    MainEffectParameters& p = main_effect_parameters();
    m_parameter_cache.set_floats(*effect, p.matView, view.data(), 16);
    const Matrix4 view_projection = view * projection;
    m_parameter_cache.set_floats(*effect, p.matViewProj, view_projection.data(), 16);
    // Counts steps of 10 microseconds, so dividing by 100000 gives seconds: 250000 steps are 2.5.
    // The remainder is taken on the integer, before the conversion to float, so time restarts at 0
    // every 10000 seconds and a float can still tell neighbouring frames apart.
    const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch()).count() / 10;
    m_parameter_cache.set_float(*effect, p.time_var, static_cast<float>(ticks % 1000000000) / 100000.0f);
    // The states a material sets are skipped while the material stays the same. Clearing it makes
    // the first batch set them again, as set_view_parameters may have changed depth, alpha test
    // and fog.
    m_current_material = nullptr;
    // Shadow maps are not drawn yet: the sun casts none.
    sun_shadow = false;
    for (MeshBatch* batch : slot.batches)
        draw_batch(slot, *batch, view, projection, sun_shadow);
    // Closes the last batch's technique, so that no pass stays open between views.
    end_technique();
    (void)depth_pre_pass;
}

// Goes from material states and textures through lights, technique, matrices, colours and blending
// to the buffers and the draw. A batch is dropped if it has no material, shader or resolved
// technique record, or has no faces.
void Renderer::draw_batch(RenderView& slot, MeshBatch& batch, const Matrix4& view, const Matrix4& projection,
                          bool sun_shadow)
{
    Material* material = batch.material;
    Shader* shader = material ? material->shader : nullptr;
    TechniqueRecord* record = shader ? shader->technique : nullptr;
    if (!record || !record->resolved || batch.face_count <= 0) {
        ++m_stats.skipped_batches;
        return;
    }
    platform::Effect& effect = *main_effect();
    MainEffectParameters& p = main_effect_parameters();
    EffectParameterCache& cache = m_parameter_cache;
    RenderDevice& rd = render_device();
    const uint32_t mflags = material->flags;
    const uint32_t sflags = shader->flags;

    // These depend on the material alone, so they are set once for a run of batches sharing it.
    // The depth flags say what is turned off, hence the negations.
    if (material != m_current_material) {
        m_current_material = material;
        rd.set_fog_enable(false);
        rd.set_depth_state(!(mflags & kMaterialNoDepthTest), !(mflags & kMaterialNoDepthWrite));
        rd.set_alpha_test(static_cast<int32_t>((mflags >> kMaterialAlphaShift) & 3));
        if (sflags & kShaderSpecular) {
            cache.set_float(effect, p.fMaterialPower, material->power);
            cache.set_floats(effect, p.vSpecularColor, material->specular_colour.data(), 4);
        }
    }
    // Textures are set for each batch even when the material is unchanged, because the frame
    // number belongs to the batch.
    cache.set_texture(effect, p.diffuse_texture, texture_frame(material->textures[0], batch.texture_frame));
    cache.set_texture(effect, p.diffuse_texture_2, texture_frame(material->textures[1], batch.texture_frame));
    cache.set_texture(effect, p.normal_texture, texture_frame(material->textures[2], batch.texture_frame));
    cache.set_texture(effect, p.specular_texture, texture_frame(material->textures[4], batch.texture_frame));
    // Slot 3 feeds one of two parameters, depending on whether it holds a cube map. When it is
    // empty neither is touched and both keep their last value.
    if (Texture* environment = material->textures[3]) {
        if (environment->is_cube())
            cache.set_texture(effect, p.cubic_texture, environment->get_d3d_texture());
        else
            cache.set_texture(effect, p.env_texture, texture_frame(environment, batch.texture_frame));
    }

    // Point lights.
    if (slot.dynamic_lights && !(sflags & kShaderNoPointLights) && settings::graphics.bDynamicLighting) {
        // Lights are chosen around the submitted position, not the one compute_batch_world_matrix
        // may put in its place.
        const Vec3 origin(batch.world_matrix.m[3][0], batch.world_matrix.m[3][1], batch.world_matrix.m[3][2]);
        const BatchLights lights = select_batch_lights(slot.lights, origin, batch.radius, (sflags & kShaderInstanced) != 0);
        cache.set_ints(effect, p.iLightIndices, lights.indices.data(), kMaxBatchLights);
        cache.set_int(effect, p.iLightPointCount, lights.count);
    }

    // The technique variant.
    platform::EffectHandle technique = record->base;
    if (record->hdr && hdr_rendering_on())
        technique = record->hdr;
    else if ((sflags & kShaderPreShaded) && settings::flora.iFloraShadows != 2 && record->preshaded)
        technique = record->preshaded;
    else if (sun_shadow)
        technique = rd.hardware_shadow_maps && record->shadowed_nvidia ? record->shadowed_nvidia : record->shadowed;
    if (technique == 0)
        technique = record->base;
    // The variants were tried in the order HDR, pre-shaded, shadowed, and one the shader lacks
    // falls back to the base technique. The pass may already be open from an earlier batch, so
    // parameter changes reach the draw only through the commit_changes call just before it.
    run_technique(technique);
    // run_technique could not start the technique, so no pass is open to draw with.
    if (m_running_technique != technique) {
        ++m_stats.skipped_batches;
        return;
    }

    cache.set_floats(effect, p.texture_offset, batch.texture_offset, 2);
    rd.set_cull_mode(batch.cull_mode);
    cache.set_bool(effect, p.bUseMotionBlur, batch.motion_blur);

    // With row vectors the products read from left to right: object to world, then view, then
    // projection.
    const Matrix4 world = compute_batch_world_matrix(slot, batch);
    const Matrix4 world_view = world * view;
    const Matrix4 world_view_projection = world_view * projection;
    cache.set_floats(effect, p.matWorld, world.data(), 16);
    cache.set_floats(effect, p.matWorldView, world_view.data(), 16);
    cache.set_floats(effect, p.matWorldViewProj, world_view_projection.data(), 16);

    if ((sflags & kShaderSkinning) && p.matWorldArray) {
        // A skinned shader still reads the bone array when the batch brings no bones. An identity
        // in its first element leaves vertices bound to bone 0 where they are.
        if (batch.bone_count < 1 || !batch.has_bone_matrices) {
            const Matrix4 identity = identity_matrix();
            (void)effect.set_floats(p.matWorldArray, identity.data(), 16);
        } else {
            // Joins the two halves into one bit per bone: bone 40 is bit 8 of the high half. Bones
            // whose bit is clear are not sent and keep what the array held.
            const uint64_t mask = (static_cast<uint64_t>(batch.bone_mask_high) << 32) | batch.bone_mask_low;
            const int32_t bones = std::min(batch.bone_count, MeshBatch::kMaxBoneMatrices);
            for (int32_t j = 0; j < bones; ++j) {
                if (!(mask >> j & 1))
                    continue;
                const EngineString name = EngineString::format("matWorldArray[%d]", j);
                const platform::EffectHandle element = effect.get_parameter_by_name(name.c_str());
                // Bones are sent transposed, unlike the world and view matrices above, and go
                // straight to the effect without passing through the cache.
                const Matrix4 bone = transposed(batch.bone_matrices[static_cast<size_t>(j)]);
                if (element)
                    (void)effect.set_floats(element, bone.data(), 16);
            }
        }
    }

    float color[4];
    color_floats(batch.color, color);
    cache.set_floats(effect, p.vMaterialColor, color, 4);
    color_floats(batch.color2, color);
    cache.set_floats(effect, p.vMaterialColor2, color, 4);

    // An override forces block 1. Otherwise the material's field is the block number, except for
    // the value that asks for the colour's alpha: 0x80FFFFFF has alpha 0x80, below 0xFF, and gives
    // block 1, while an opaque colour gives block 0.
    int32_t blend = 1;
    if (!batch.blend_override) {
        const uint32_t bits = (mflags >> kMaterialBlendShift) & kMaterialBlendMask;
        blend = bits == kMaterialBlendByColorAlpha ? ((batch.color >> 24) < 0xFF ? 1 : 0) : static_cast<int32_t>(bits);
    }
    rd.set_blend_block(blend);

    bind_vertex_buffer(batch.vertex_slot.kind, batch.vertex_slot.buffer_index, false);
    // Two shared index buffers serve all batches, entry 1 for dynamic indices and entry 0 for the
    // rest; start_index in the draw call picks the batch's part.
    const IndexBuffer& indices = index_buffers[batch.index_slot.dynamic ? 1 : 0];
    platform::GraphicsDevice& device = *rd.device;
    if (indices.buffer != m_bound_indices) {
        (void)device.set_indices(indices.buffer);
        m_bound_indices = indices.buffer;
    }
    (void)effect.commit_changes();
    (void)device.draw_indexed_primitive(platform::PrimitiveType::triangle_list, batch.vertex_slot.base_vertex, 0,
                                        static_cast<uint32_t>(batch.vertex_count),
                                        static_cast<uint32_t>(batch.index_slot.start_index),
                                        static_cast<uint32_t>(batch.face_count));
    ++m_stats.batches;
}

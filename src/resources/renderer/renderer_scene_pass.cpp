// The scene pass of a view: the per-view parameters of the main effect
// (lights, sun, fog, shadow map, water, camera, ambient colours, time), an
// optional depth pre-pass into the view's depth texture, then every batch
// with its material's technique. Every parameter, state, technique,
// declaration, stream and index buffer goes through a cache, so a frame of
// similar batches sends little to the device.

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/tasks/game_clock.h"
#include "core/math/light.h"
#include "graphics/render_device.h"
#include "platform/gfx/effect.h"
#include "resources/renderer/batch_lights.h"
#include "resources/effects/main_effect.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/renderer/scene_environment.h"
#include "resources/materials/texture.h"
#include "resources/renderer/view_matrices.h"
#include "script/records/post_effect.h"

namespace zyn::resources {

namespace {

// Turns one filled view slot into draw calls on the main effect. render_view checks that the
// effect exists, then has set_view_parameters choose the states and send the lighting, and adds
// the matrices, time and depth inputs before it walks the batches. Whether the sun casts shadows
// is decided in stages: the light's colour and flags propose it, set_shadow_map_parameters can
// withdraw it, and render_view applies the last conditions. Values go through m_parameter_cache,
// which outlives a view, so what one view sends stays in force until another value replaces it.
constexpr uint32_t kLightNoCharacterShadows = 0x2;

// The shadow texture's projection: clip space to texture space, sampling
// texel centres.
core::Matrix4 shadow_texture_matrix(float width, float height)
{
    // Clip x from -1 to 1 becomes 0 to 1, and y is flipped because texture rows run downwards. The
    // translation adds half a texel: at width 1024, x = -1 lands on 0.5/1024, the centre of the
    // first texel.
    core::Matrix4 m;
    m.m[0][0] = 0.5f;
    m.m[1][1] = -0.5f;
    m.m[2][2] = 1.0f;
    m.m[3][0] = 0.5f + 0.5f / width;
    m.m[3][1] = 0.5f + 0.5f / height;
    m.m[3][3] = 1.0f;
    return m;
}

bool texture_created(const Texture* texture)
{
    return texture && (texture->target_surface != 0 || !texture->frames.empty() || texture->cube_texture != 0);
}

}  // namespace

// Can clear sun_shadow but does not set it, so the caller must decide on the sun first.
void Renderer::set_shadow_map_parameters(RenderView& slot, bool& sun_shadow)
{
    const SceneEnvironment* environment = slot.fog;
    Texture* shadow = environment ? environment->shadow_texture : nullptr;
    // A missing environment gives a null shadow texture, so this return also protects the reads of
    // environment below.
    if (!shadow_mapper().material || !texture_created(shadow)) {
        sun_shadow = false;
        return;
    }
    platform::Effect& effect = *main_effect();
    MainEffectParameters& p = main_effect_parameters();
    const core::Camera& light = environment->shadow_camera;
    // Vectors are rows here, so the product applies view, projection and texture mapping from left
    // to right.
    const core::Matrix4 sun_view_projection = light.get_view_matrix() * camera_projection(light) *
                                              shadow_texture_matrix(static_cast<float>(shadow->width),
                                                                    static_cast<float>(shadow->height));
    m_parameter_cache.set_floats(effect, p.matSunViewProj, sun_view_projection.data(), 16);
    m_parameter_cache.set_texture(effect, p.shadowmap_texture, shadow->get_d3d_texture());
    const int32_t size = static_cast<int32_t>(shadow->width);
    // m_shadow_map_size stands in for the parameter cache: both values are sent only when the
    // width changes. The test for a positive size also keeps the reciprocal from dividing by zero.
    if (size != m_shadow_map_size && size > 0) {
        m_shadow_map_size = size;
        (void)effect.set_float(p.fShadowMapSize, static_cast<float>(size));
        (void)effect.set_float(p.fShadowMapNextPixel, 1.0f / static_cast<float>(size));
    }
}

// Returns whether the sun may cast shadows in this view, which stays false for both shadow passes
// and for a view without an environment. Needs a loaded main effect, since it is dereferenced
// unchecked.
bool Renderer::set_view_parameters(RenderView& slot)
{
    platform::Effect& effect = *main_effect();
    MainEffectParameters& p = main_effect_parameters();
    EffectParameterCache& cache = m_parameter_cache;
    graphics::RenderDevice& rd = graphics::render_device();
    // The current post effect's third parameter row scales the scene's
    // light: x the ambient colour, y the sun's colour (z: the highlights).
    const script::PostEffectParams& factors = script::current_post_effect().params_3;
    bool sun_shadow = false;
    // The character shadow pass is tested first and wins if both flags are set. Either pass skips
    // the lights, fog and water but still gets the ambient colours and camera position below.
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
        const float f = slot.camera.frame.f.z;
        // The square makes the sign of f irrelevant: 1 or -1 gives 0.22, while 0.5 gives 0.125 -
        // 0.28, which is clamped to 0. The factor rises above 0 from a magnitude of about 0.75.
        cache.set_float(effect, p.reflection_factor, std::max(0.0f, 0.5f * f * f - 0.28f));
        if (const SceneEnvironment* environment = slot.fog) {
            const bool underwater = environment->is_underwater(slot.camera.frame.origin.z, slot.underwater_invert);
            cache.set_float(effect, p.fFogDensity,
                            underwater ? environment->underwater_fog_density : environment->fog_density);
            // The sky light, the point lights of the view and the sun.
            float sky_dir[4] = {0.0f, 0.0f, -1.0f, 0.0f};
            float sky_color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            // The arrays are sent at full size, so unused entries reach the effect as black and
            // overwrite point lights of the view before.
            float positions[kMaxViewPointLights * 3] = {};
            float diffuse[kMaxViewPointLights * 4] = {};
            for (int32_t i = 0; i < kMaxViewPointLights; ++i)
                diffuse[i * 4 + 3] = 1.0f;
            // The small start value keeps the division below away from zero when the point lights
            // are black.
            float sum[4] = {0.01f, 0.01f, 0.01f, 1.0f};
            bool sky_found = false;
            int32_t points = 0;
            // Entry 0 is left out because it is read as the sun further down.
            for (size_t i = 1; i < slot.lights.size(); ++i) {
                const core::Light* light = slot.lights[i];
                if (!light)
                    continue;
                if (light->kind == core::kLightDirectional) {
                    // The first directional light after entry 0 becomes the sky light; further
                    // ones are skipped and do not count as point lights.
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
                // Lights beyond the limit get no position or diffuse entry, yet they have already
                // been added to the sum.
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
                // Scales the sum so that its largest channel is 1: a single light of (2, 1, 0)
                // gives (2.01, 1.01, 0.01), then about (1, 0.50, 0.005). Without point lights the
                // 0.01 values are sent as they are.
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
            const core::Light* sun = slot.lights.empty() ? nullptr : slot.lights[0];
            if (sun && sun->kind == core::kLightDirectional) {
                // Normalizes a copy, so the light itself keeps its direction.
                core::Vec3 d = sun->direction.to_vec3();
                d.normalize();
                sun_dir[0] = d.x;
                sun_dir[1] = d.y;
                sun_dir[2] = d.z;
                sun_color[0] = sun->color.r * factors[1];
                sun_color[1] = sun->color.g * factors[1];
                sun_color[2] = sun->color.b * factors[1];
                sun_color[3] = sun->color.a * factors[1];
                // Uses the colour before the post effect's factor, so that factor cannot switch
                // shadows on or off. A grey of 0.1 gives 0.03 and passes; 0.05 gives 0.0075 and
                // casts none.
                const float squared = sun->color.r * sun->color.r + sun->color.g * sun->color.g +
                                      sun->color.b * sun->color.b;
                sun_shadow = squared > 0.01f && !(sun->value_d & kLightNoCharacterShadows);
            }
            cache.set_floats(effect, p.vSunDir, sun_dir, 3);
            cache.set_floats(effect, p.vSunColor, sun_color, 4);
            set_shadow_map_parameters(slot, sun_shadow);
        } else {
            // Without an environment, black sky and sun colours replace those of the view drawn
            // before.
            const float no_sky[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            const float no_sun[4] = {};
            cache.set_floats(effect, p.vSkyLightColor, no_sky, 4);
            cache.set_floats(effect, p.vSunColor, no_sun, 4);
        }
        if (slot.linked_view) {
            const core::Matrix4 water = slot.linked_view_matrix * slot.linked_projection;
            cache.set_floats(effect, p.matWaterViewProj, water.data(), 16);
        }
    }
    // The factor leaves alpha alone, and the ground ambient colour is sent unscaled.
    const float ambient[4] = {slot.ambient_color[0] * factors[0], slot.ambient_color[1] * factors[0],
                              slot.ambient_color[2] * factors[0], slot.ambient_color[3]};
    cache.set_floats(effect, p.vAmbientColor, ambient, 4);
    cache.set_floats(effect, p.vGroundAmbientColor, slot.ground_ambient_color, 4);
    const core::Vec4& origin = slot.camera.frame.origin;
    const float camera_pos[4] = {origin.x, origin.y, origin.z, 0.0f};
    cache.set_floats(effect, p.vCameraPos, camera_pos, 4);
    return sun_shadow;
}

void Renderer::render_view(RenderView& slot, bool depth_pre_pass)
{
    platform::Effect* effect = main_effect();
    if (!effect) {
        // Without the main effect the batches are still counted in the statistics, though none is
        // drawn.
        m_stats.batches += static_cast<int64_t>(slot.batches.size());
        return;
    }
    MainEffectParameters& p = main_effect_parameters();
    EffectParameterCache& cache = m_parameter_cache;
    bool sun_shadow = set_view_parameters(slot);

    const core::Matrix4 view = slot.camera.get_view_matrix();
    // The clip plane is worked into the projection before the product is formed, so the depth
    // pre-pass, the main effect and the batches all use the same clipped projection.
    core::Matrix4 projection = camera_projection(slot.camera);
    if (slot.clip_plane_enabled)
        projection = oblique_clip_projection(view, projection, slot.clip_plane);
    const core::Matrix4 view_projection = view * projection;
    cache.set_floats(*effect, p.matView, view.data(), 16);
    cache.set_floats(*effect, p.matViewProj, view_projection.data(), 16);
    if (m_early_z.effect)
        (void)m_early_z.effect->set_floats(m_early_z.view_projection, view_projection.data(), 16);
    // The remainder is taken on the integer, because a float of the full tick count would lose
    // small steps. 1,000,250,000 ticks give 250,000 / 100,000 = 2.5, and the value wraps every
    // 1,000,000,000 ticks.
    cache.set_float(*effect, p.time_var,
                    static_cast<float>(core::clock_ticks[core::kApplicationClock] % 1000000000ull) / 100000.0f);
    m_current_material = nullptr;

    if (depth_pre_pass)
        this->depth_pre_pass(slot, view_projection);
    Texture* depth = slot.source ? slot.source->depth_texture : nullptr;
    // Depth effects need both the requested pre-pass and a created depth texture. Otherwise false
    // is sent explicitly, since an earlier view may have left the switch on.
    if (depth_pre_pass && texture_created(depth)) {
        const float w = static_cast<float>(depth->width);
        const float h = static_cast<float>(depth->height);
        // Half a pixel, then a whole pixel, in texture units: a 1280 by 720 target gives about
        // 0.00039, 0.00069, 0.00078 and 0.00139.
        const float pixel[4] = {0.5f / w, 0.5f / h, 1.0f / w, 1.0f / h};
        cache.set_texture(*effect, p.depth_texture, depth->get_d3d_texture());
        cache.set_bool(*effect, p.use_depth_effects, true);
        cache.set_float(*effect, p.far_clip_Inv, 1.0f / slot.camera.far);
        cache.set_floats(*effect, p.vDepthRT_HalfPixel_ViewportSizeInv, pixel, 4);
        if (m_screen_copy)
            cache.set_texture(*effect, p.screen_texture, m_screen_copy->get_d3d_texture());
    } else {
        cache.set_bool(*effect, p.use_depth_effects, false);
    }
    cache.set_float(*effect, p.flora_detail, config::settings::flora.fFloraDegradeDistance);
    cache.set_float(*effect, p.spec_coef, script::current_post_effect().params_3[2]);
    // The shadow map's parameters may already have been sent; shadows still stay off until the
    // environment reports its map ready and the setting allows them.
    sun_shadow = sun_shadow && slot.fog && slot.fog->shadow_ready && config::settings::shadow_map.bShadowMap;

    // draw_batch returns how many further batches to pass over, on top of the loop's own step: a
    // return of 2 at index 4 continues at 7.
    for (size_t i = 0; i < slot.batches.size(); ++i)
        i += static_cast<size_t>(draw_batch(slot, *slot.batches[i], view, projection, sun_shadow));
    // Runs after the last batch so that neither an open technique nor the instance stream carries
    // over into the post effects or the next view.
    end_technique();
    disable_instance_stream();
}

}  // namespace zyn::resources

#pragma once
// Where the frame calls into the post-effect chain, the shadow maps and
// on-demand texture loading. Until those are in, each call point does
// nothing: no post effect is on, no shadow map answers, no texture is
// evicted.

#include <cstdint>

class RenderView;
struct Vec3;

// The lit fraction of the sun at `at` from the view's scene's shadow map;
// false when no shadow map answers (the caller then casts a ray).
bool sample_sun_shadow(const RenderView& view, const Vec3& at, float& lit);
// The main view's post-effect targets and chain made again.
void restore_post_effects(RenderView& main_view);
// After the main view's scene pass: the view's post-effect chain.
void run_post_effect_chain(RenderView& slot, float frame_time);
// After a frame: full versions of on-demand textures unused for a while go.
void evict_ondemand_textures();

// The current post effect's third parameter row, which scales the scene's
// light: x the ambient colour, y the sun's colour, z the specular
// highlights. All 1 until post-effect settings are applied.
struct PostEffectLightFactors {
    float ambient = 1.0f;
    float sun = 1.0f;
    float specular = 1.0f;
};
PostEffectLightFactors& post_effect_light_factors();
// Whether the shadow mapper has its material, so that the scene's shadow
// texture may be sampled.
bool shadow_map_material_ready();
// Whether the post-effect effect is loaded.
bool post_effect_loaded();
// The view's overlay colour over the whole view (a full-screen quad).
void draw_screen_overlay(RenderView& slot);

/*
 * Gives the frame's hooks inert bodies: queries answer false, with `lit` left unwritten, actions
 * do nothing, and callers share one changeable set of light factors.
 */
#include "resources/renderer_call_points.h"

bool sample_sun_shadow(const RenderView&, const Vec3&, float&) { return false; }
void restore_post_effects(RenderView&) {}
void run_post_effect_chain(RenderView&, float) {}
void evict_ondemand_textures() {}

PostEffectLightFactors& post_effect_light_factors()
{
    static PostEffectLightFactors factors;
    return factors;
}
bool shadow_map_material_ready() { return false; }
bool post_effect_loaded() { return false; }
void draw_screen_overlay(RenderView&) {}

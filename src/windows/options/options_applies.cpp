/*
 * Turns changes made in an options tab into work for the renderer. A snapshot of the settings
 * taken when the tab was built is compared with one taken on leaving, the differences become an
 * ordered list of steps, and the list is then run. The comparison touches no global state, while
 * running the steps reads the live settings and acts on the graphics manager, the renderer, the
 * textures and the scene. Reloading textures can also be called by itself, as the language switch
 * does.
 */
#include "windows/options/options_applies.h"

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_thread.h"
#include "mission/mission.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "scene/scene.h"

namespace zyn::windows {

// Copies plain values, so a snapshot keeps the old settings while the globals change. A setting
// that should trigger a step needs a field in the struct, a line here and a condition in
// options_applies.
OptionsSnapshot take_options_snapshot()
{
    namespace s = config::settings;
    OptionsSnapshot snapshot;
    snapshot.force_vsync = s::graphics.bForceVSync;
    snapshot.texture_quality = s::graphics.iTextureQuality;
    snapshot.multisample_type = s::graphics.iMultisampleType;
    snapshot.shader_quality = s::graphics.iShaderQuality;
    snapshot.instancing = s::graphics.bInstancing;
    snapshot.anisotropic_filtering = s::graphics.iAnisotropicFiltering;
    snapshot.high_dynamic_range = s::post_fx.iHighDynamicRange;
    snapshot.fxaa = s::post_fx.iFxaa;
    snapshot.post_process = s::post_fx.iPostProcess;
    snapshot.depth_effects = s::post_fx.bDepthEffects;
    snapshot.blood_stains = s::battle.iBloodStains;
    snapshot.particle_systems = s::particle_systems.bParticleSystems;
    snapshot.flora_lod = s::flora.iFloraLod;
    snapshot.max_frame_rate = s::general.iMaxFrameRate;
    return snapshot;
}

// Equal snapshots give an empty list. One setting can ask for several steps: a change of HDR alone
// gives post_effects, texture_reload and device_reset, in that order, and a change of vsync alone
// gives frame_rate_limit and device_reset.
std::vector<OptionsApply> options_applies(const OptionsSnapshot& before, const OptionsSnapshot& now,
                                          bool connected_client, bool scene_exists)
{
    std::vector<OptionsApply> applies;
    // Each step is offered in a single call, its causes joined with "or", so two changed causes
    // still add it once. The order of the calls is the order of the steps.
    auto add_when = [&applies](bool changed, OptionsApply apply) {
        if (changed)
            applies.push_back(apply);
    };
    add_when(connected_client &&
                 (before.blood_stains != now.blood_stains || before.particle_systems != now.particle_systems),
             OptionsApply::client_effect_settings);
    add_when(before.max_frame_rate != now.max_frame_rate || before.force_vsync != now.force_vsync,
             OptionsApply::frame_rate_limit);
    add_when(before.instancing != now.instancing, OptionsApply::instancing);
    add_when(before.anisotropic_filtering != now.anisotropic_filtering, OptionsApply::sampler_states);
    add_when(before.high_dynamic_range != now.high_dynamic_range || before.depth_effects != now.depth_effects ||
                 before.fxaa != now.fxaa || before.post_process != now.post_process,
             OptionsApply::post_effects);
    add_when(before.multisample_type != now.multisample_type, OptionsApply::multisample_state);
    add_when(before.shader_quality != now.shader_quality, OptionsApply::material_shaders);
    add_when(before.texture_quality != now.texture_quality || before.high_dynamic_range != now.high_dynamic_range,
             OptionsApply::texture_reload);
    add_when(before.force_vsync != now.force_vsync || before.high_dynamic_range != now.high_dynamic_range ||
                 before.depth_effects != now.depth_effects || before.multisample_type != now.multisample_type,
             OptionsApply::device_reset);
    add_when(scene_exists && before.flora_lod != now.flora_lod, OptionsApply::flora_levels);
    return applies;
}

void reload_textures(bool quality, bool hdr, bool language)
{
    // The lock covers both the release and the loading, so the render thread does not draw while
    // textures are gone. The flags act on the release; load_textures is given none.
    graphics::lock_render_thread_in_frame();
    resources::ResourceManager& resources = resources::resource_manager();
    resources.release_textures_by_filter(quality, hdr, language);
    resources.load_textures();
    if (graphics::render_thread_mode())
        graphics::render_thread().thread_lock.unlock();
}

// The switch has no default, so a new step does nothing until it gets a case here.
void run_options_applies(const std::vector<OptionsApply>& applies, const OptionsSnapshot& before,
                         const OptionsSnapshot& now)
{
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    for (const OptionsApply apply : applies) {
        switch (apply) {
        case OptionsApply::frame_rate_limit: {
            const int32_t rate = config::settings::general.iMaxFrameRate;
            // The limit becomes the shortest time a frame may take: 50 frames per second gives
            // 0.02 seconds. Zero or a negative rate gives 0.0, which also avoids dividing by zero.
            graphics.set_min_frame_time(rate > 0 ? 1.0 / rate : 0.0);
            break;
        }
        case OptionsApply::instancing: {
            // The braces of this case end the lock's life right after the flag is changed.
            graphics::RenderThreadLock lock;
            resources::renderer().instancing = config::settings::graphics.bInstancing;
            break;
        }
        case OptionsApply::flora_levels:
            // The mission is looked up again and may be null, as the list records just that a
            // scene existed when it was made.
            if (mission::Mission* mission = mission::mission(); mission && mission->scene)
                mission->scene->refresh_flora_lod();
            break;
        case OptionsApply::device_reset:
        case OptionsApply::sampler_states:
        case OptionsApply::post_effects:
        case OptionsApply::multisample_state:
        case OptionsApply::material_shaders:
            // The device's reset builds the sampler blocks, the post-effect
            // state and shaders, the material shaders and the textures
            // afresh from the settings, on the render thread's side.
            graphics.force_reset = true;
            break;
        case OptionsApply::texture_reload:
            // The step has two possible causes, so they are told apart again here: a change of HDR
            // alone calls reload_textures(false, true, false). The language has its own path,
            // through switch_interface_language.
            reload_textures(before.texture_quality != now.texture_quality,
                            before.high_dynamic_range != now.high_dynamic_range, false);
            break;
        case OptionsApply::client_effect_settings:
            // No client event carries the settings to a server yet.
            break;
        }
    }
}

}  // namespace zyn::windows

#pragma once
// What leaving an options tab applies: the settings the tab's frame noted
// when it was built, compared with the settings at the leave, give the
// renderer-side steps to run, in a fixed order.

#include <cstdint>
#include <vector>

namespace zyn::windows {

struct OptionsSnapshot {
    bool force_vsync = false;
    int32_t texture_quality = 0;
    int32_t multisample_type = 0;
    int32_t shader_quality = 0;
    bool instancing = false;
    int32_t anisotropic_filtering = 0;
    int32_t high_dynamic_range = 0;
    int32_t fxaa = 0;
    int32_t post_process = 0;
    bool depth_effects = false;
    int32_t blood_stains = 0;
    bool particle_systems = false;
    int32_t flora_lod = 0;
    int32_t max_frame_rate = 0;
    bool operator==(const OptionsSnapshot&) const = default;
};

[[nodiscard]] OptionsSnapshot take_options_snapshot();

enum class OptionsApply : int32_t {
    client_effect_settings,  // a client tells the server its blood and particle settings
    frame_rate_limit,
    instancing,
    sampler_states,
    post_effects,
    multisample_state,
    material_shaders,
    texture_reload,
    device_reset,
    flora_levels,
};

// The steps for the change, each once, in the order above. The client's
// message only on a connected client; the flora levels only with a scene.
[[nodiscard]] std::vector<OptionsApply> options_applies(const OptionsSnapshot& before, const OptionsSnapshot& now,
                                                        bool connected_client, bool scene_exists);

// Reads again the textures of full detail (quality), those kept apart for
// HDR on or off (hdr) and those in the language's own version (language),
// the render thread standing still while they go.
void reload_textures(bool quality, bool hdr, bool language);

// Runs the steps; a device reset stands in for the rebuilds of the sampler
// states, the post effects and the material shaders. No client event
// carries the effect settings yet.
void run_options_applies(const std::vector<OptionsApply>& applies, const OptionsSnapshot& before,
                         const OptionsSnapshot& now);

}  // namespace zyn::windows

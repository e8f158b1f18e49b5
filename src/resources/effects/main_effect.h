#pragma once
// The main effect: the one effect whose techniques every material is drawn
// with. It is the module's own "tv.fx", else a precompiled "tv_2a.fxo" or
// "tv_2b.fxo" chosen by the device's pixel-shader capabilities, looked for
// in the module folder and then in the program's folder. A module's file
// that is not one of the engine's effect descriptions (a source or a
// compiled effect of the original effect language) gives way, with one
// warning naming it, to the program folder's description.

#include <array>
#include <cstdint>
#include <utility>

#include "platform/gfx/effect.h"

namespace zyn::resources {

// The handles of the main effect's parameters the scene pass sets, named
// as the effect names them; 0 for one the effect lacks (setting it is then
// skipped). Looked up at every load.
// The handles of the main effect's parameters the renderer sets, named as
// the effect names them and listed in the order they are looked up (a
// missing one among the first 80 is reported by that index); 0 for one the
// effect lacks (setting it is then skipped). Looked up at every load.
struct MainEffectParameters {
    platform::EffectHandle vMaterialColor = 0;
    platform::EffectHandle vMaterialColor2 = 0;
    platform::EffectHandle fMaterialPower = 0;
    platform::EffectHandle vSpecularColor = 0;
    platform::EffectHandle vAmbientColor = 0;
    platform::EffectHandle vGroundAmbientColor = 0;
    platform::EffectHandle output_gamma = 0;
    platform::EffectHandle output_gamma_inv = 0;
    platform::EffectHandle time_var = 0;
    platform::EffectHandle fFogDensity = 0;
    platform::EffectHandle diffuse_texture = 0;
    platform::EffectHandle diffuse_texture_2 = 0;
    platform::EffectHandle specular_texture = 0;
    platform::EffectHandle normal_texture = 0;
    platform::EffectHandle env_texture = 0;
    platform::EffectHandle shadowmap_texture = 0;
    platform::EffectHandle cubic_texture = 0;
    platform::EffectHandle depth_texture = 0;
    platform::EffectHandle screen_texture = 0;
    platform::EffectHandle use_depth_effects = 0;
    platform::EffectHandle far_clip_Inv = 0;
    platform::EffectHandle vDepthRT_HalfPixel_ViewportSizeInv = 0;
    platform::EffectHandle flora_detail = 0;
    platform::EffectHandle iLightIndices = 0;
    platform::EffectHandle vLightPosDir = 0;
    platform::EffectHandle vLightDiffuse = 0;
    platform::EffectHandle vSkyLightDir = 0;
    platform::EffectHandle vSkyLightColor = 0;
    platform::EffectHandle vSunDir = 0;
    platform::EffectHandle vSunColor = 0;
    platform::EffectHandle vPointLightColor = 0;
    platform::EffectHandle reflection_factor = 0;
    platform::EffectHandle fShadowMapNextPixel = 0;
    platform::EffectHandle fShadowMapSize = 0;
    platform::EffectHandle iLightPointCount = 0;
    platform::EffectHandle matWorldViewProj = 0;
    platform::EffectHandle matWorldView = 0;
    platform::EffectHandle matViewProj = 0;
    platform::EffectHandle matWorld = 0;
    platform::EffectHandle matView = 0;
    platform::EffectHandle matSunViewProj = 0;
    platform::EffectHandle matWaterViewProj = 0;
    platform::EffectHandle matWaterWorldViewProj = 0;
    platform::EffectHandle vCameraPos = 0;
    platform::EffectHandle texture_offset = 0;
    platform::EffectHandle spec_coef = 0;
    platform::EffectHandle bUseMotionBlur = 0;
    platform::EffectHandle matMotionBlur = 0;
    // The bone matrices, "matWorldArray[0]" to "[63]", after the named ones.
    std::array<platform::EffectHandle, 64> matWorldArray{};

    static constexpr int32_t kReportedHandles = 80;
    void look_up(platform::Effect& effect);
    [[nodiscard]] std::array<std::pair<platform::EffectHandle*, const char*>, 48> named_handles()
    {
        return {{
            {&vMaterialColor, "vMaterialColor"},
            {&vMaterialColor2, "vMaterialColor2"},
            {&fMaterialPower, "fMaterialPower"},
            {&vSpecularColor, "vSpecularColor"},
            {&vAmbientColor, "vAmbientColor"},
            {&vGroundAmbientColor, "vGroundAmbientColor"},
            {&output_gamma, "output_gamma"},
            {&output_gamma_inv, "output_gamma_inv"},
            {&time_var, "time_var"},
            {&fFogDensity, "fFogDensity"},
            {&diffuse_texture, "diffuse_texture"},
            {&diffuse_texture_2, "diffuse_texture_2"},
            {&specular_texture, "specular_texture"},
            {&normal_texture, "normal_texture"},
            {&env_texture, "env_texture"},
            {&shadowmap_texture, "shadowmap_texture"},
            {&cubic_texture, "cubic_texture"},
            {&depth_texture, "depth_texture"},
            {&screen_texture, "screen_texture"},
            {&use_depth_effects, "use_depth_effects"},
            {&far_clip_Inv, "far_clip_Inv"},
            {&vDepthRT_HalfPixel_ViewportSizeInv, "vDepthRT_HalfPixel_ViewportSizeInv"},
            {&flora_detail, "flora_detail"},
            {&iLightIndices, "iLightIndices"},
            {&vLightPosDir, "vLightPosDir"},
            {&vLightDiffuse, "vLightDiffuse"},
            {&vSkyLightDir, "vSkyLightDir"},
            {&vSkyLightColor, "vSkyLightColor"},
            {&vSunDir, "vSunDir"},
            {&vSunColor, "vSunColor"},
            {&vPointLightColor, "vPointLightColor"},
            {&reflection_factor, "reflection_factor"},
            {&fShadowMapNextPixel, "fShadowMapNextPixel"},
            {&fShadowMapSize, "fShadowMapSize"},
            {&iLightPointCount, "iLightPointCount"},
            {&matWorldViewProj, "matWorldViewProj"},
            {&matWorldView, "matWorldView"},
            {&matViewProj, "matViewProj"},
            {&matWorld, "matWorld"},
            {&matView, "matView"},
            {&matSunViewProj, "matSunViewProj"},
            {&matWaterViewProj, "matWaterViewProj"},
            {&matWaterWorldViewProj, "matWaterWorldViewProj"},
            {&vCameraPos, "vCameraPos"},
            {&texture_offset, "texture_offset"},
            {&spec_coef, "spec_coef"},
            {&bUseMotionBlur, "bUseMotionBlur"},
            {&matMotionBlur, "matMotionBlur"},
        }};
    }
};

[[nodiscard]] MainEffectParameters& main_effect_parameters();

// Null until loaded.
[[nodiscard]] platform::Effect* main_effect();
// (Re)loads it; a failure to load stops the program with "Failed to load
// shaders (%X)" and the compiler's text. The technique records are
// invalidated; the callers resolve them again.
void load_main_effect();
void release_main_effect();
// With the device: the effect, then its state manager.
void release_effect_state_manager_and_main_effect();

}  // namespace zyn::resources

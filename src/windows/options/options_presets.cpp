/*
 * Copies one column of a table into the global quality settings. The preset number picks the
 * column and each setting brings its own row of four values, where an empty value leaves that
 * setting untouched. Only the settings are assigned here; applying them to the renderer is left to
 * the caller.
 */
#include "windows/options/options_presets.h"

#include <array>
#include <optional>
#include <type_traits>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/rendering_settings.h"

namespace zyn::windows {

namespace {

// One column of the table: the values of low, medium, high, very high.
// An empty value leaves the setting as the player had it.
template <typename T>
using PresetRow = std::array<std::optional<std::type_identity_t<T>>, 4>;

// T is taken from the setting, so the row's plain numbers convert to the setting's own type. The
// column has to be 0 to 3, since the array access does not check it.
template <typename T>
void write_preset_value(T& setting, const PresetRow<T>& row, int32_t column)
{
    // This tests whether a value is present, not whether it is non-zero, so a 0 or false in the
    // table is still written.
    if (const std::optional<T>& value = row[static_cast<size_t>(column)])
        setting = *value;
}

}  // namespace

void write_quality_preset(int32_t preset)
{
    // Only 1 to 4 get past this, which keeps the column within the four entries of each row.
    if (preset <= kCustomQualityPreset || preset >= kQualityPresetCount)
        return;
    namespace s = config::settings;
    const int32_t c = preset - 1;
    const std::optional<int32_t> keep;
    write_preset_value(s::battle.iBloodStains, {0, 1, 2, 2}, c);
    write_preset_value(s::reflections.iReflectionsMode, {0, 1, 2, 2}, c);
    write_preset_value(s::fake_character_shadows.bFakeCharacterShadows, {false, true, true, true}, c);
    write_preset_value(s::graphics.bDynamicLighting, {false, false, true, true}, c);
    write_preset_value(s::graphics.iAnisotropicFiltering, {0, 4, 8, 16}, c);
    // Preset 2 writes 0 here while preset 3 writes nothing, so going from medium to high leaves
    // multisampling at 0.
    write_preset_value(s::graphics.iMultisampleType, {0, 0, keep, keep}, c);
    write_preset_value(s::post_fx.iHighDynamicRange, {0, 1, 2, 2}, c);
    write_preset_value(s::post_fx.bAutoExposure, {false, false, true, true}, c);
    write_preset_value(s::post_fx.bDepthEffects, {false, false, false, true}, c);
    write_preset_value(s::battle.iMaxNumCorpses, {0, 20, 50, 100}, c);
    write_preset_value(s::battle.iMaxNumRagdolls, {0, 5, 10, 50}, c);
    write_preset_value(s::shadow_map.bShadowMap, {false, true, true, true}, c);
    write_preset_value(s::flora.iFloraShadows, {0, 1, 2, 2}, c);
    write_preset_value(s::particle_systems.bParticleSystems, {false, true, true, true}, c);
    write_preset_value(s::particle_systems.fParticleSystemDegradeDistance, {10.0f, 15.0f, 40.0f, 60.0f}, c);
    write_preset_value(s::graphics.iShaderQuality, {0, 1, 2, 3}, c);
    write_preset_value(s::shadow_map.iShadowMapTextureSize, {1024, 2048, 4096, 4096}, c);
    write_preset_value(s::reflections.iReflectionsTextureSize, {128, 128, 256, 512}, c);
    write_preset_value(s::flora.fGrassDensity, {0.0f, 0.5f, 1.0f, 1.0f}, c);
    write_preset_value(s::scene.fCharacterDetail, {0.1f, 0.7f, 1.0f, 1.0f}, c);
    write_preset_value(s::graphics.iTextureQuality, {1, 2, 3, 3}, c);
    // The numbers fall as quality rises, because a lower level means more detail.
    write_preset_value(s::flora.iFloraLod, {3, 2, 1, 0}, c);
    write_preset_value(s::fake_character_shadows.fFakeCharacterShadowDetail, {0.1f, 0.7f, 1.0f, 1.0f}, c);
    write_preset_value(s::flora.fFloraDegradeDistance, {75.0f, 100.0f, 125.0f, 150.0f}, c);
    write_preset_value(s::post_fx.iFxaa, {0, 0, 1, 2}, c);
    write_preset_value(s::post_fx.iPostProcess, {0, 0, keep, keep}, c);
    write_preset_value(s::general.iMaxFrameRate, {45, 60, 90, 120}, c);
    write_preset_value(s::battle.iWeaponTrails, {0, 0, 2, 2}, c);
    write_preset_value(s::scene.bSunFlare, {false, false, true, true}, c);
}

}  // namespace zyn::windows

/*
 * Owns the main effect and the handles of its parameters. Loading picks a file, creates the effect
 * in a static slot, attaches the device's state manager, looks up the handles and invalidates the
 * techniques. Handles belong to one loaded effect, so releasing the effect also clears them. A
 * load without a device does nothing and leaves the current effect in place.
 */
#include "resources/effects/main_effect.h"

#include <memory>
#include <string>

#include "core/files/current_module.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"
#include "platform/gfx/graphics_device.h"
#include "resources/effects/effect_state_manager.h"
#include "resources/gfx_device.h"
#include "resources/post_effects/post_effect_shaders.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kEffectFlags = platform::kEffectNotCloneable | platform::kEffectLargeAddressAware;
constexpr uint32_t kPs2aTemps = 22;
constexpr uint32_t kPs2bTemps = 32;
constexpr uint32_t kPs2aBits = platform::kPs20ArbitrarySwizzle | platform::kPs20GradientInstructions |
                               platform::kPs20Predication | platform::kPs20NoDependentReadLimit;

std::unique_ptr<platform::Effect>& effect_slot()
{
    static std::unique_ptr<platform::Effect> effect;
    return effect;
}

bool exists(const core::EngineString& path) { return platform::file_exists(platform::resolve_path(path.c_str())); }

// The precompiled file for the device: the one for the 2.x profile with
// arbitrary swizzles, gradients, predication and unlimited dependent reads,
// unless the device also has the temporaries and texture instructions of
// the other.
const char* precompiled_effect_name(platform::GraphicsDevice& device)
{
    platform::DeviceCaps caps;
    // Without readable capabilities the choice falls to the same file as for a device that meets
    // neither profile.
    if (!platform::gfx_succeeded(device.get_caps(caps)))
        return "tv_2b.fxo";
    // With all four capability bits, 24 temporaries give profile a alone and "tv_2a.fxo". With 32
    // temporaries and no texture instruction limit both profiles hold, and "tv_2b.fxo" is taken.
    const bool profile_a = caps.ps20_num_temps >= kPs2aTemps && (caps.ps20_caps & kPs2aBits) == kPs2aBits;
    const bool profile_b = caps.ps20_num_temps >= kPs2bTemps && (caps.ps20_caps & platform::kPs20NoTexInstructionLimit);
    return profile_a && !profile_b ? "tv_2a.fxo" : "tv_2b.fxo";
}

}  // namespace

platform::Effect* main_effect() { return effect_slot().get(); }

void release_main_effect()
{
    effect_slot().reset();
    // The handles came from the effect just released. Back at 0, they read as parameters the
    // effect lacks.
    main_effect_parameters() = MainEffectParameters{};
}

void release_effect_state_manager_and_main_effect()
{
    release_post_effect_shaders();
    release_main_effect();
    release_effect_state_manager();
}

MainEffectParameters& main_effect_parameters()
{
    static MainEffectParameters parameters;
    return parameters;
}

void MainEffectParameters::look_up(platform::Effect& effect)
{
    // Counts every handle looked up, found or not, so the reported number is its place in the
    // order. The 48 named ones take 0 to 47 and the bones follow: bone 31 is index 79, the last
    // that can be reported, and bones 32 to 63 go unreported.
    int32_t index = 0;
    auto report_missing = [&](platform::EffectHandle handle) {
        if (handle == 0 && index < kReportedHandles)
            core::log_warning_once("invalid effect handle %d", index);
        ++index;
    };
    for (const auto& [handle, name] : named_handles()) {
        *handle = effect.get_parameter_by_name(name);
        report_missing(*handle);
    }
    for (size_t bone = 0; bone < matWorldArray.size(); ++bone) {
        // Each array element has its own handle, looked up by its indexed name, such as
        // "matWorldArray[5]".
        const core::EngineString name = core::EngineString::format("matWorldArray[%d]", static_cast<int32_t>(bone));
        matWorldArray[bone] = effect.get_parameter_by_name(name.c_str());
        report_missing(matWorldArray[bone]);
    }
}

void load_main_effect()
{
    platform::GraphicsDevice* device = gfx_device();
    if (!device)
        return;
    const core::EngineString& module = core::module_selection().module_path;
    core::EngineString path = module.concat_cstr("tv.fx");
    // The old effect goes before the new one is created in the same slot, so main_effect() is null
    // if creation fails.
    release_main_effect();
    const char* own_name = precompiled_effect_name(*device);
    // Tries the module's "tv.fx", then the module's precompiled file, then the bare precompiled
    // name. The last is not tested for existence; if it is absent, creating the effect reports the
    // failure.
    if (!exists(path)) {
        path = module.concat_cstr(own_name);
        if (!exists(path))
            path = own_name;
    }
    std::string errors;
    platform::GfxResult result = device->create_effect_from_file(path.c_str(), {}, kEffectFlags, effect_slot(), errors);
    // A module's own effect file in the original effect language (its
    // source or a compiled effect) is none of this engine's effect
    // descriptions, which are all its devices can draw with: the program
    // folder's description of the same effect stands in for it.
    if (result == platform::GfxResult::invalid_data && path != own_name) {
        // Reached only for a module's file: when the path is already own_name, a second attempt
        // would read the same file again.
        core::log_warning("%s is not an effect description this engine can draw with; using its own %s", path.c_str(),
                          own_name);
        path = own_name;
        // Keeps the first file's error text out of the message for a failure of the second.
        errors.clear();
        result = device->create_effect_from_file(path.c_str(), {}, kEffectFlags, effect_slot(), errors);
    }
    if (!platform::gfx_succeeded(result)) {
        core::EngineString message = core::EngineString::format("Failed to load shaders (%X)",
                                                                platform::gfx_result_code(result));
        if (!errors.empty())
            message.append_format(": %s", errors.c_str());
        core::fatal_error("%s", message.c_str());
    }
    effect_slot()->set_state_manager(&effect_state_manager_for(*device));
    // Has to follow every successful load, since handles from an earlier effect mean nothing to
    // this one.
    main_effect_parameters().look_up(*effect_slot());
    resource_manager().invalidate_techniques();
}

}  // namespace zyn::resources

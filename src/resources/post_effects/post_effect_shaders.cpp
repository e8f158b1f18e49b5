/*
 * Compiles the post effect and keeps it, with its parameter, texture and technique handles, in one
 * shared object that the drawing code reads. Loading always releases the previous effects first,
 * then creates the depth pre-pass effect if depth of field is on and the main effect if any flag
 * is set. Tone mapping values and settings reach the shader as macro text, so a change to them
 * shows only after another load. A separate test compiles a throwaway copy and leaves the shared
 * object alone.
 */
#include "resources/post_effects/post_effect_shaders.h"

#include "config/config_files.h"
#include "config/rendering_settings.h"
#include "core/files/current_module.h"
#include "core/log/log.h"
#include "graphics/render_device.h"
#include "platform/fs/file_system.h"
#include "platform/gfx/graphics_device.h"
#include "resources/effects/effect_state_manager.h"
#include "resources/gfx_device.h"
#include "resources/renderer/renderer.h"
#include "script/records/post_effect.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kEffectFlags = platform::kEffectNotCloneable | platform::kEffectLargeAddressAware;

// The order must follow PostFxParameter, whose values index the handles. The assertion below
// checks the number of names, not their order.
constexpr const char* kParameterNames[] = {"g_DOF_Focus",    "g_DOF_Range",  "g_HalfPixel_ViewportSizeInv",
                                           "color_value",    "output_gamma", "output_gamma_inv",
                                           "g_HDR_frameTime"};
static_assert(std::size(kParameterNames) == std::tuple_size_v<decltype(PostEffectShaders::parameters)>);

// Written by test_post_effect_shaders; false until that has run with a device.
bool g_lacks_engine_part = false;

// Writes the four values as an HLSL float4 with five decimals. With the suffix, 1, 0.5, 0, 2
// becomes (float4( 1.00000f, 0.50000f, 0.00000f, 2.00000f )).
std::string params_text(const script::PostEffectParams& p, bool float_suffix)
{
    const char* format = float_suffix ? "(float4( %.5ff, %.5ff, %.5ff, %.5ff ))" : "(float4( %.5f, %.5f, %.5f, %.5f ))";
    return core::EngineString::format(format, static_cast<double>(p[0]), static_cast<double>(p[1]),
                                      static_cast<double>(p[2]), static_cast<double>(p[3]))
        .c_str();
}

// Ends with the result code in hexadecimal, followed by the compiler's messages when there are
// some.
void end_with_compile_error(const char* what, platform::GfxResult result, const std::string& errors)
{
    core::EngineString message = core::EngineString::format("%s (%X)", what, platform::gfx_result_code(result));
    if (!errors.empty())
        message.append_format(": %s", errors.c_str());
    core::fatal_error("%s", message.c_str());
}

// A name the effect lacks leaves a handle of 0 and a log line with its index in kParameterNames;
// loading goes on.
void get_post_effect_parameters(PostEffectShaders& shaders)
{
    for (size_t i = 0; i < shaders.parameters.size(); ++i) {
        shaders.parameters[i] = shaders.post_effect->get_parameter_by_name(kParameterNames[i]);
        if (shaders.parameters[i] == 0)
            core::log_message("invalid PostFX effect handle %d", static_cast<int32_t>(i));
    }
}

}  // namespace

PostEffectShaders& post_effect_shaders()
{
    static PostEffectShaders shaders;
    return shaders;
}

std::vector<platform::EffectMacro> make_post_effect_macros(bool shader_model_3)
{
    const script::PostEffect& current = script::current_post_effect();
    script::PostEffectParams params_1 = current.params_1;
    // A first value under 0.01 counts as unset and replaces the first three, while the fourth is
    // kept: 0, 5, 5, 2 becomes 128, 128, 128, 2. The change is made on a copy, so the script
    // record keeps its own values.
    if (params_1[0] < 0.01f)
        params_1[0] = params_1[1] = params_1[2] = 128.0f;
    return {
        {"postfxTonemapOp", core::EngineString::format("((int)%d)", current.tonemap_op).c_str()},
        {"postfxParams1", params_text(params_1, true)},
        {"postfxParams2", params_text(current.params_2, false)},
        {"postfxParams3", params_text(current.params_3, false)},
        {"PS_3", shader_model_3 ? "1" : "0"},
        {"FXAA", std::to_string(config::settings::post_fx.iFxaa)},
        {"POSTPROCESS", std::to_string(config::settings::post_fx.iPostProcess)},
        {"ZYN2", "1"},
    };
}

// The module's own copy wins when it exists; otherwise the bare name is returned, without checking
// that such a file exists.
std::string locate_post_effect_file(const char* name)
{
    const core::EngineString module_copy = core::module_selection().module_path.concat_cstr(name);
    if (platform::file_exists(platform::resolve_path(module_copy.c_str())))
        return module_copy.c_str();
    return name;
}

// The handles belong to the effect, so they are zeroed along with it. The renderer owns the depth
// pre-pass effect and has to be told to drop it.
void release_post_effect_shaders()
{
    PostEffectShaders& shaders = post_effect_shaders();
    renderer().set_early_z_effect(nullptr);
    shaders.post_effect.reset();
    shaders.true_color = 0;
    shaders.textures.fill(0);
    shaders.parameters.fill(0);
}

void load_post_effect_shaders()
{
    const uint32_t flags = graphics::render_device().post_effect_flags;
    core::log_message("Loading post effect shaders (HDR: %d, DoF: %d, FXAA: %d, PP: %d)...",
                      (flags & graphics::kPostEffectHdr) ? 1 : 0, (flags & graphics::kPostEffectDof) ? 1 : 0,
                      (flags & graphics::kPostEffectFxaa) ? 1 : 0, (flags & graphics::kPostEffectPp) ? 1 : 0);
    platform::GraphicsDevice* device = gfx_device();
    // Comes before the device check, so that without a device nothing of the old effects remains.
    release_post_effect_shaders();
    if (!device)
        return;
    PostEffectShaders& shaders = post_effect_shaders();
    std::string errors;
    if (flags & graphics::kPostEffectDof) {
        std::unique_ptr<platform::Effect> early_z;
        const platform::GfxResult result = device->create_effect_from_file(locate_post_effect_file("earlyZ.fxo"), {},
                                                                           kEffectFlags, early_z, errors);
        if (!platform::gfx_succeeded(result)) {
            // The setting is switched off and saved before the fatal error, so that the next start
            // does not ask for the same shaders again.
            config::settings::post_fx.bDepthEffects = false;
            config::save_config_files();
            end_with_compile_error("Failed to load earlyZ shaders", result, errors);
        }
        // Must be done before the effect is moved to the renderer, which leaves this pointer null.
        early_z->set_state_manager(&effect_state_manager_for(*device));
        core::log_message("Loaded earlyZ shaders...");
        // The renderer's depth pre-pass owns it and looks up its techniques.
        renderer().set_early_z_effect(std::move(early_z));
    }
    if (flags != 0) {
        const platform::GfxResult result =
            device->create_effect_from_file(locate_post_effect_file("PostFx.fx"),
                                            make_post_effect_macros(graphics::render_device().shader_model3_usable),
                                            kEffectFlags, shaders.post_effect, errors);
        if (!platform::gfx_succeeded(result)) {
            // Any of the four settings can be what made the compile fail, so all of them are
            // switched off and saved.
            config::settings::post_fx.iHighDynamicRange = 0;
            config::settings::post_fx.bDepthEffects = false;
            config::settings::post_fx.iFxaa = 0;
            config::settings::post_fx.iPostProcess = 0;
            config::save_config_files();
            end_with_compile_error("Failed to load PostFx shaders", result, errors);
        }
        renderer().post_effect_restore_frames = 1;
        shaders.post_effect->set_state_manager(&effect_state_manager_for(*device));
        core::log_message("Loaded PostFx shaders...");
    }
    if (shaders.post_effect) {
        get_post_effect_parameters(shaders);
        // Handles from an earlier effect mean nothing to this one, so each load looks them up
        // again. Slot i gets the texture parameter whose name ends in i, which is how pass inputs
        // find their samplers.
        for (size_t i = 0; i < shaders.textures.size(); ++i)
            shaders.textures[i] = shaders.post_effect->get_parameter_by_name(
                core::EngineString::format("postFX_texture%d", static_cast<int32_t>(i)).c_str());
        shaders.true_color = shaders.post_effect->get_technique_by_name("postFX_TrueColor");
    }
}

// Tells whether PostFx.fx compiles on this device with the current settings and PS_3 set to 0. The
// probe is destroyed on return, so a success still needs load_post_effect_shaders before anything
// can be drawn.
bool test_post_effect_shaders()
{
    platform::GraphicsDevice* device = gfx_device();
    if (!device)
        return false;
    const std::string path = locate_post_effect_file("PostFx.fx");
    const std::optional<std::string> text = platform::read_file(platform::resolve_path(path));
    // A file that cannot be read counts as lacking the part too. The search is for the exact text,
    // so other spacing in the directive is not found.
    g_lacks_engine_part = !text || text->find("#if ZYN2") == std::string::npos;
    std::unique_ptr<platform::Effect> probe;
    std::string errors;
    const platform::GfxResult result = device->create_effect_from_file(path, make_post_effect_macros(false),
                                                                       kEffectFlags, probe, errors);
    if (platform::gfx_succeeded(result))
        return true;
    // The flag decides only whether the reason is logged; the answer is false either way.
    if (graphics::render_device().log_capability_failures) {
        core::EngineString message = core::EngineString::format("PostFx not supported (%X)",
                                                                platform::gfx_result_code(result));
        if (!errors.empty())
            message.append_format(": %s", errors.c_str());
        core::log_message("%s", message.c_str());
    }
    return false;
}

bool post_effect_file_lacks_engine_part() { return g_lacks_engine_part; }

}  // namespace zyn::resources

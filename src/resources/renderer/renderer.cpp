/*
 * Ties the renderer to the life of the graphics device and carries out the calls sent to it.
 * handle_device_event maps each device event to a fixed list of steps, draw_frame draws and counts
 * frames, and run_render_call dispatches single requests such as texture loads, screenshots and
 * effect parameters. Many steps simply forward to the resource manager, the render device or the
 * main effect, so what is settled here is mostly their order. apply_post_effect_state decides
 * where multisampling happens and passes that on through the graphics manager and the render
 * thread's state.
 */
#include "resources/renderer/renderer.h"

#include <array>

#include "config/game_variables.h"
#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "platform/gfx/effect.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/texture.h"
#include "resources/post_effects/post_effect_shaders.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/screenshot_saving.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

// The single instance is built on the first call, and the language guarantees that this happens
// once even if several threads arrive together.
Renderer& renderer()
{
    static Renderer instance;
    return instance;
}

// The main effect, the textures and the shaders are the resource manager's.
void Renderer::init()
{
    // The setting is read once here, and the instance data is allocated only when it is on.
    instancing = config::settings::graphics.bInstancing;
    if (instancing)
        allocate_instance_data();
    post_effect_restore_frames = 2;
    init_index_buffers();
    find_depth_shaders();
}

// Fills depth_shaders in the order of the names, so a position in the list is the shader's index
// and the array must not have more entries than there are names. A missing shader is logged and
// replaced by def_shader, then by the manager's first shader; an entry is null only when the
// manager has no shaders at all.
void Renderer::find_depth_shaders()
{
    static constexpr const char* kNames[] = {"render_to_depth_shader", "render_to_depth_skin_shader",
                                             "render_to_depth_biased_shader", "render_character_shadow",
                                             "render_character_shadow_with_skin"};
    ResourceManager& manager = resource_manager();
    for (size_t i = 0; i < depth_shaders.size(); ++i) {
        Shader* shader = manager.find_shader(core::EngineString(kNames[i]));
        if (!shader) {
            core::log_message("Unable to find shader %s", kNames[i]);
            shader = manager.find_shader(core::EngineString("def_shader"));
            if (!shader) {
                core::log_message("Unable to find default shader");
                shader = manager.shaders.empty() ? nullptr : manager.shaders.front();
            }
        }
        depth_shaders[i] = shader;
    }
}

// The device's events: each is the fixed sequence of the renderer's steps
// that the step of the device's life needs.
void Renderer::handle_device_event(graphics::DeviceEvent event)
{
    using graphics::DeviceEvent;
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // an event added without its steps.
    switch (event) {
    case DeviceEvent::created:
        device_created();
        return;
    case DeviceEvent::restored:
        device_restored();
        return;
    case DeviceEvent::reset_begins:
        device_reset_begins();
        return;
    case DeviceEvent::releasing:
        device_releasing();
        return;
    case DeviceEvent::lost:
        device_lost();
        return;
    case DeviceEvent::reset:
        device_reset(true);
        return;
    case DeviceEvent::reset_failed:
        device_reset(false);
        return;
    case DeviceEvent::deleted:
        device_deleted();
        return;
    }
}

// Capabilities come first because the post-effect flags follow from them, and
// apply_post_effect_state reads those flags. The main effect is loaded and the technique records
// are created before the techniques are resolved against them.
void Renderer::device_created()
{
    init_after_create();
    compute_post_effect_flags();
    apply_post_effect_state();
    // The main effect is built with the game variables of the module.
    config::load_game_variables();
    load_main_effect();
    create_vertex_declarations();
    load_textures();
    link_material_objects();
    resolve_shader_techniques();
    resolve_texture_shaders();
}

// The shorter counterpart of device_created: capabilities are read again, then buffers and render
// targets are brought back, while the main effect and the ordinary textures are not loaded again
// here.
void Renderer::device_restored()
{
    init_after_create();
    restore_gpu_buffers();
    recreate_render_target_textures();
}

void Renderer::device_reset_begins() { free_unused_render_targets(true); }

// Gives up the GPU buffers that device_restored brings back. The false leaves unmanaged textures
// alone; a failed reset passes true and lets those go too.
void Renderer::device_releasing()
{
    release_shadow_map_readback();
    release_gpu_buffers();
    free_render_state_objects();
    release_default_pool_textures(false);
}

void Renderer::device_lost() { effects_on_lost_device(); }

// Success completes what device_lost began by telling the same effects that the device is back.
// After a failure they are not told, and the default-pool textures are released instead.
void Renderer::device_reset(bool succeeded)
{
    if (succeeded)
        effects_on_reset_device();
    else
        release_default_pool_textures(true);
}

void Renderer::device_deleted()
{
    release_all_textures();
    release_renderer_device_objects();
    release_effect_state_manager_and_main_effect();
}

bool Renderer::draw_frame()
{
    // A frame that render_frame did not complete is not counted.
    if (!render_frame(nullptr))
        return false;
    ++m_presented_frames;
    return true;
}

// Returns whether the request was carried out, but for loads, releases and resolves true only
// means that the step was run. Screenshots and effect parameters pass on their real result, and an
// unknown kind gives false. The texture calls use call.data without a check, so it must point at a
// texture.
bool Renderer::run_render_call(const graphics::RenderCall& call)
{
    switch (call.kind) {
    case graphics::kRenderCallLoadMainEffect:
        load_main_effect();
        return true;
    case graphics::kRenderCallLoadTexture:
        load_texture(call.data);
        return true;
    case graphics::kRenderCallCreateTextureObjects:
        create_texture_device_resources(call.data);
        return true;
    case graphics::kRenderCallReleaseTexture:
        release_texture(call.data);
        return true;
    case graphics::kRenderCallScreenshot:
        return save_screenshot(call.text, call.value);
    case graphics::kRenderCallLoadPostEffects:
        load_post_effect_shaders();
        return true;
    case graphics::kRenderCallResolveShaderTechniques:
        resolve_shader_techniques();
        return true;
    case graphics::kRenderCallResolveMaterialShaders:
        resolve_material_shaders();
        return true;
    case graphics::kRenderCallShaderInt:
    case graphics::kRenderCallShaderFloat:
    case graphics::kRenderCallShaderVector:
    case graphics::kRenderCallShaderMatrix:
        return set_main_effect_parameter(call);
    default:
        return false;
    }
}

// Whether the post-effect shaders compile is found out on the device,
// between reading its capabilities and deciding what follows from them.
void Renderer::init_after_create()
{
    graphics::RenderDevice& rd = graphics::render_device();
    // When the capabilities cannot be read, the shader test is not run and the earlier feature
    // decisions stay as they were.
    if (rd.read_device_caps())
        rd.decide_features(test_post_effect_shaders());
}
void Renderer::free_render_state_objects() { graphics::render_device().free_render_state_objects(); }

void Renderer::compute_post_effect_flags() { graphics::render_device().compute_post_effect_flags(); }

// With any post effect on, the main view draws into targets of its own,
// which take the multisampling; the back buffer then needs none.
void Renderer::apply_post_effect_state()
{
    // With a wanted type of 4 and any post effect on, the view's own targets get 4 and the back
    // buffer 0; with all effects off it is the other way round.
    const int32_t wanted = config::settings::graphics.iMultisampleType;
    auto schedule_restore = [&] {
        // A countdown already running is left alone, so repeated changes do not prolong it.
        if (post_effect_restore_frames == 0)
            post_effect_restore_frames = graphics::render_thread_mode() ? 2 : 1;
    };
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    int32_t back_buffer_type = wanted;
    if (graphics::render_device().post_effect_flags != 0) {
        if (wanted != active_multisample_type) {
            active_multisample_type = wanted;
            schedule_restore();
        }
        back_buffer_type = 0;
    } else if (active_multisample_type != 0) {
        active_multisample_type = 0;
        schedule_restore();
    }
    // The costly part is reached only when the back buffer itself changes. Going from 4 to 8 with
    // effects on alters the active type alone: the back buffer stays at 0 and no device reset is
    // asked for.
    if (graphics.multisample_type == back_buffer_type)
        return;
    graphics.multisample_type = back_buffer_type;
    graphics.force_reset = true;
    int32_t& clear_target_draws = graphics::render_thread().clear_target_draws;
    if (clear_target_draws == 0)
        clear_target_draws = graphics::render_thread_mode() ? 2 : 1;
}

bool Renderer::save_screenshot(const core::EngineString& file_name, int32_t image_format)
{
    return save_back_buffer_now(file_name, image_format);
}

// What the device hooks and the render calls ask of the resource manager
// and the main effect.
void Renderer::load_main_effect() { ::zyn::resources::load_main_effect(); }
void Renderer::load_textures() { resource_manager().load_textures(); }
void Renderer::link_material_objects() { resource_manager().create_technique_records(); }
void Renderer::resolve_shader_techniques() { resource_manager().resolve_shader_techniques(); }
// The names shift by one between the two classes: this calls the manager's
// resolve_material_shaders, while the renderer's function of that name, next below, calls
// resolve_all_material_shaders. Check which side is meant before changing a call.
void Renderer::resolve_texture_shaders() { resource_manager().resolve_material_shaders(); }
void Renderer::resolve_material_shaders() { resource_manager().resolve_all_material_shaders(); }
void Renderer::recreate_render_target_textures() { resource_manager().recreate_render_target_textures(); }
void Renderer::free_unused_render_targets(bool all) { (void)resource_manager().prune_render_target_textures(all); }
void Renderer::release_default_pool_textures(bool also_unmanaged)
{
    resource_manager().release_default_pool_textures(also_unmanaged);
}
void Renderer::release_all_textures() { resource_manager().release_all_textures(); }
// The body names the free function in full because the bare name would find this member and call
// itself without end; load_main_effect above does the same.
void Renderer::release_effect_state_manager_and_main_effect()
{
    ::zyn::resources::release_effect_state_manager_and_main_effect();
}
// The result of the load is dropped, so the render call that leads here reports true even when the
// file could not be read.
void Renderer::load_texture(Texture* texture) { (void)texture->load_from_file(); }
void Renderer::create_texture_device_resources(Texture* texture) { texture->create_device_resources(); }
void Renderer::release_texture(Texture* texture) { texture->release(); }
void Renderer::stop_texture_loader() { resource_manager().stop_texture_threads(); }
void Renderer::release_shadow_map_readback() { shadow_mapper().release_readback(); }

// Any of the three effects may be absent, hence the null test. The list must match the one in
// effects_on_reset_device, so an effect added to one belongs in the other as well.
void Renderer::effects_on_lost_device()
{
    PostEffectShaders& post = post_effect_shaders();
    for (platform::Effect* effect : {main_effect(), post.post_effect.get(), early_z().effect}) {
        if (effect)
            (void)effect->on_lost_device();
    }
}

void Renderer::effects_on_reset_device()
{
    PostEffectShaders& post = post_effect_shaders();
    for (platform::Effect* effect : {main_effect(), post.post_effect.get(), early_z().effect}) {
        if (effect)
            (void)effect->on_reset_device();
    }
}

// A script's setting of one of the main effect's parameters by name; false
// when there is no effect or it has no parameter of that name. A matrix is
// given row by row and set transposed, as the effect's shaders read it.
bool Renderer::set_main_effect_parameter(const graphics::RenderCall& call)
{
    platform::Effect* effect = main_effect();
    if (effect == nullptr)
        return false;
    const platform::EffectHandle parameter = effect->get_parameter_by_name(call.text.c_str());
    // A handle of 0 means that the effect has no parameter of this name.
    if (parameter == 0)
        return false;
    switch (call.kind) {
    case graphics::kRenderCallShaderInt:
        (void)effect->set_int(parameter, call.value);
        break;
    case graphics::kRenderCallShaderFloat:
        (void)effect->set_float(parameter, call.float_value);
        break;
    case graphics::kRenderCallShaderVector:
        (void)effect->set_floats(parameter, call.vector.data(), static_cast<uint32_t>(call.vector.size()));
        break;
    // Rows and columns change places on the way: the value at row 1, column 2 is read from index 6
    // and written to index 9.
    case graphics::kRenderCallShaderMatrix: {
        constexpr size_t kSide = 4;
        std::array<float, kSide * kSide> transposed{};
        for (size_t row = 0; row < kSide; ++row)
            for (size_t column = 0; column < kSide; ++column)
                transposed[column * kSide + row] = call.matrix[row * kSide + column];
        (void)effect->set_floats(parameter, transposed.data(), static_cast<uint32_t>(transposed.size()));
        break;
    }
    // run_render_call passes on only the four parameter kinds; this answers a direct call with
    // another kind.
    default:
        return false;
    }
    // True means that the parameter was found and a set was tried, since the results of the set
    // calls themselves are ignored.
    return true;
}

}  // namespace zyn::resources

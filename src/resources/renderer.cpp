#include "resources/renderer.h"

#include "config/rendering_settings.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"

Renderer& renderer()
{
    static Renderer instance;
    return instance;
}

// Shaders, effects, textures, render views and post effects are not built
// yet: the renderer keeps no object on the device, no post effect is ever on,
// and a frame is an empty scene that is presented.
void Renderer::compute_post_effect_flags() { render_device().post_effect_flags = 0; }

void Renderer::apply_post_effect_state()
{
    GraphicsManager& graphics = graphics_manager();
    const int32_t before = graphics.multisample_type;
    graphics.multisample_type = render_device().post_effect_flags != 0 ? 0 : settings::graphics.iMultisampleType;
    if (graphics.multisample_type == before)
        return;
    graphics.force_reset = true;
    if (m_clear_target_counter == 0)
        m_clear_target_counter = render_thread_mode() ? 2 : 1;
}

bool Renderer::render_frame()
{
    platform::GraphicsDevice* device = render_device().device.get();
    if (!device)
        return false;
    if (!platform::gfx_succeeded(device->begin_scene()))
        return false;
    (void)device->end_scene();
    if (m_clear_target_counter > 0)
        --m_clear_target_counter;
    return true;
}

bool Renderer::save_screenshot(const EngineString& file_name, int32_t image_format) { return false; }

bool Renderer::set_main_effect_parameter(const RenderCall& call) { return false; }

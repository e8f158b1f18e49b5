#include "scene/rendering/scene_picture.h"

#include "core/log/log.h"
#include "core/math/camera.h"
#include "core/text/engine_string.h"
#include "graphics/graphics_manager.h"
#include "resources/gfx_device.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/scene_environment.h"
#include "resources/renderer/screenshot_saving.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

}  // namespace

bool save_scene_picture(Scene& scene, const core::Camera& camera, const core::EngineString& path, int32_t format)
{
    if (!resources::gfx_device() || resources::gfx_device_lost()) {
        core::log_warning("Could not draw %s: there is no graphics device", path.c_str());
        return false;
    }
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    resources::Renderer& renderer = resources::renderer();
    resources::ResourceManager& manager = resources::resource_manager();
    // The render thread stands still from the first batch to the saved file:
    // the picture shares the renderer's batch records with the frame it draws.
    resources::RenderThreadPause pause;
    renderer.clear_render_lists();
    resources::RenderView* view = manager.acquire_render_view();
    view->viewport = platform::Viewport{0, 0, screen.width, screen.height, 0.0f, 1.0f};
    view->camera = camera;
    view->is_main_view = true;
    view->dynamic_lights = true;
    view->flags = resources::kViewClearColor | resources::kViewClearDepth;
    // Where no sky is drawn the air's own colour shows, as far terrain fades into it.
    view->clear_color = scene.environment.fog_color | kOpaque;
    scene.render_to_view(*view, true);
    (void)view->count_texture_uses(false);
    manager.flush_ondemand_textures();
    // Targets the scene asked for in this render (the characters' shadow
    // textures) would be made by the render thread's calls after the frame:
    // the picture is drawn before that, so they are made now.
    for (resources::RenderView* queued : renderer.queued_views()) {
        if (queued->current_color_target && !queued->current_color_target->loaded)
            queued->current_color_target->create_device_resources();
    }
    // The queue holds the scene's views alone: the main view and what it
    // asked for (the water's mirror, the characters' shadow textures), which
    // were queued after it and so are drawn before it.
    const bool drawn = renderer.render_frame();
    const bool saved = drawn && resources::save_back_buffer_now(path, format);
    if (!drawn)
        core::log_warning("Could not draw %s: the renderer could not fill its buffers", path.c_str());
    renderer.clear_render_lists();
    view->scene = nullptr;
    view->fog = nullptr;
    view->lights.clear();
    manager.release_render_view(view);
    return saved;
}

}  // namespace zyn::scene

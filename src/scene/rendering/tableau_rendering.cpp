/*
 * Turns a tableau material into a picture by running its script on a temporary scene and rendering
 * that scene into the material instance's texture. Asking for an instance, directly or through a
 * quad mesh, only attaches the callback; the drawing happens when the callback is called. It then
 * pushes a scene, runs the script, copies the result into a pooled view, renders with a few
 * retries and takes everything down again. The scene stack is shared with the script operations,
 * so the callback restores the depth it found.
 */
#include "scene/rendering/tableau_rendering.h"

#include <algorithm>

#include "core/log/log.h"
#include "core/math/light.h"
#include "platform/gfx/gfx_types.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/materials/tableau_material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "scene/rendering/tableau_scene.h"
#include "scene/scene.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::scene {

namespace {

constexpr uint32_t kQuadColor = 0xFFFFFFFF;
// The default camera of a tableau scene: an orthographic box 1 x 0.75
// looking down from 400 m, reaching 501 m.
constexpr float kCameraHalfWidth = 0.5f;
constexpr float kCameraHalfHeight = 0.375f;
constexpr float kCameraHeight = 400.0f;
constexpr float kCameraFar = 501.0f;
constexpr uint32_t kTableauViewFlags = 0x8000 | resources::kViewClearColor | resources::kViewClearDepth;
constexpr uint32_t kTableauVisibilityMask = 0x2000;
// The depth target is at least this large a side, so tableaus share a few.
constexpr int32_t kMinDepthTargetSide = 512;

// A new tableau scene with its reset state and default camera.
TableauScene& push_default_scene()
{
    tableau_push_scene();
    TableauScene& tableau = *current_tableau_scene();
    core::Camera& camera = tableau.camera;
    camera.perspective = false;
    camera.near = 0.0f;
    camera.far = kCameraFar;
    camera.left = -kCameraHalfWidth;
    camera.right = kCameraHalfWidth;
    camera.bottom = -kCameraHalfHeight;
    camera.top = kCameraHalfHeight;
    camera.frame.set_identity();
    // From height 400 with a reach of 501, the box covers z from 400 down to -101.
    camera.frame.origin = core::Vec4{0.0f, 0.0f, kCameraHeight, 1.0f};
    camera.update_frustum();
    return tableau;
}

// Copies the tableau's settings into the view, so it must run after the script has finished
// changing them. The lights and fog are borrowed from the scene and have to be dropped from the
// view before that scene is popped or the view is reused.
void configure_view(resources::RenderView& view, TableauScene& tableau, const resources::TableauMaterial& record,
                    resources::Texture& target)
{
    view.viewport = platform::Viewport{0,
                                       0,
                                       static_cast<uint32_t>(std::max(record.effective_width, 1)),
                                       static_cast<uint32_t>(std::max(record.effective_height, 1)),
                                       0.0f,
                                       1.0f};
    view.camera = tableau.camera;
    view.dynamic_lights = true;
    view.character_shadow_pass = tableau.flag;
    view.antialias = false;
    view.flags = kTableauViewFlags;
    view.clear_color = tableau.background;
    view.lights.clear();
    for (const std::unique_ptr<core::Light>& light : tableau.scene->lights)
        view.lights.push_back(light.get());
    view.visibility_mask = kTableauVisibilityMask;
    view.enabled = false;
    view.fog = &tableau.scene->environment;
    view.current_color_target = &target;
}

// One render of the scene into the view with a pooled depth target; false
// when the renderer could not draw it.
bool render_once(resources::RenderView& view, Scene& scene, const resources::TableauMaterial& record)
{
    // Not a main view, so water in a tableau never starts a reflection.
    scene.render_to_view(view, false);
    (void)view.count_texture_uses(false);
    resources::resource_manager().flush_ondemand_textures();
    // Each side is raised on its own: a 300 x 700 tableau gets a 512 x 700 depth target.
    const auto side = [](int32_t size) { return static_cast<uint32_t>(std::max(size, kMinDepthTargetSide)); };
    resources::Texture* depth = resources::resource_manager().acquire_render_target_texture(
        side(record.effective_width), side(record.effective_height), platform::PixelFormat::d16,
        resources::TextureKind::depth_stencil, 0, 0);
    view.current_depth_target = depth;
    // A missing depth target counts as a failed attempt, and the renderer isn't called.
    const bool drawn = depth && resources::renderer().render_frame(&view);
    // The depth target goes back to the pool after each attempt, drawn or not, and the view
    // forgets it so that it keeps no pointer to a texture others may take.
    if (depth)
        depth->in_use = 0;
    view.current_depth_target = nullptr;
    return drawn;
}

}  // namespace

std::unique_ptr<resources::Mesh> create_tableau_mesh(int32_t tableau, int32_t key)
{
    resources::Material* instance = get_tableau_material_instance(tableau, key);
    if (!instance)
        return nullptr;
    // The lookup can't fail here: an instance was returned, so the record exists.
    const resources::TableauMaterial& record = *resources::find_tableau_material(tableau);
    auto mesh = std::make_unique<resources::Mesh>();
    const float uv0[2] = {0.0f, 0.0f};
    const float uv1[2] = {1.0f, 1.0f};
    mesh->add_quad_between(core::Vec3{record.quad_min_x, record.quad_min_y, 0.0f},
                           core::Vec3{record.quad_max_x, record.quad_max_y, 0.0f}, uv0, uv1, kQuadColor);
    mesh->set_material(instance);
    return mesh;
}

resources::Material* get_tableau_material_instance(int32_t tableau, int32_t key)
{
    resources::TableauMaterial* record = resources::find_tableau_material(tableau);
    if (!record)
        return nullptr;
    // Freeing comes before the lookup, so the instance returned below can't be among those freed
    // by this call.
    resources::release_unused_tableau_instances();
    resources::Material* instance = record->get_material_instance(key);
    if (!instance)
        return nullptr;
    // The callback receives only the instance and finds its record again through this index.
    instance->tableau_id = tableau;
    instance->draw_callback = &tableau_render_callback;
    return instance;
}

void tableau_render_callback(resources::Material& instance)
{
    resources::TableauMaterial* record = resources::find_tableau_material(instance.tableau_id);
    resources::Texture* target = instance.textures[0];
    // Nothing has been pushed or acquired yet, so leaving here needs no cleanup.
    if (!record || !target || resources::gfx_device_lost())
        return;
    const bool threaded = resources::threaded_renderer();
    // With a render thread the creation is only queued and the work goes on, since the texture is
    // looked at again under the pause below. Without one it is created at once, and a failure ends
    // the call before the script runs.
    if (!target->loaded) {
        if (threaded)
            resources::queue_texture_render_call(resources::kTextureCallCreate, target);
        else
            target->create_device_resources();
        if (!threaded && !target->loaded)
            return;
    }

    resources::RenderView* view = resources::resource_manager().acquire_render_view();
    const int32_t depth_before = tableau_scene_depth();
    // The reference stays good even if the script pushes more scenes, because the stack holds each
    // scene behind a pointer.
    TableauScene& tableau = push_default_scene();
    int64_t key = instance.tableau_key;
    (void)script::run_statement_block(record->script, 0, 0, 1, &key, nullptr);
    // The script may have pushed scenes of its own: the callback's is the one it draws.
    tableau.scene->ambient_color = tableau.ambient_color;
    // Both colours take the tableau's ambient colour, so the view's ambient and ground ambient
    // come out equal.
    tableau.scene->secondary_color = tableau.ambient_color;
    // A step of zero seconds updates what the script has placed without letting time pass.
    tableau.scene->update(0.0f);
    configure_view(*view, tableau, *record, *target);
    {
        // Held to the end of the block, so the scenes are deleted and the view is released while
        // the render thread is still paused.
        resources::RenderThreadPause pause;
        // The creation queued above may not have run yet, so it is done here.
        if (threaded && !target->loaded)
            target->create_device_resources();
        if (target->loaded) {
            bool drawn = false;
            // Stops at the first success. Each attempt fills the view anew through render_to_view.
            for (int32_t attempt = 0; attempt < kMaxTableauRenderAttempts && !drawn; ++attempt)
                drawn = render_once(*view, *tableau.scene, *record);
            // Only a finished picture is counted.
            if (drawn)
                ++target->rendered;
            else
                core::log_warning_once("Unable to render tableau material %s after %d attempts", record->id.c_str(),
                                       kMaxTableauRenderAttempts);
        } else {
            core::log_warning_once("!mater->textures[qel_mtk_diffusemap]->valid");
        }
        // The scene goes whether or not it was drawn (and any the script left
        // above it), so it never stays on the stack as the next script's
        // current scene.
        while (tableau_scene_depth() > depth_before)
            tableau_pop_scene();
        // The texture belongs to the instance, not to the view's pool.
        view->current_color_target = nullptr;
        // The scene that these pointers lead into was deleted just above, so they must be gone
        // before the view returns to the pool.
        view->scene = nullptr;
        view->fog = nullptr;
        view->lights.clear();
        resources::resource_manager().release_render_view(view);
    }
}

}  // namespace zyn::scene

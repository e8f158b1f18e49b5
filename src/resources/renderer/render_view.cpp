/*
 * Carries one picture from the game's view to the device. The game fills a queued view; copy_from
 * duplicates its settings into a renderer slot, takes over its batches and sets `source`, the mark
 * by which the destructor, reset_after_frame and release_resources tell a slot copy from the
 * owner. apply_viewport_and_fog turns the slot's settings into device state. The queued view alone
 * keeps the per-material batch meshes, which collect small meshes, and it alone gives back the
 * pooled textures and the linked view.
 */
#include "resources/renderer/render_view.h"

#include <algorithm>
#include <cstring>

#include "config/rendering_settings.h"
#include "core/math/color.h"
#include "core/math/light.h"
#include "core/math/position.h"
#include "graphics/render_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/scene_environment.h"
#include "resources/renderer/scene_render_queries.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/renderer/view_matrices.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kFogLinear = 3;  // the fog vertex mode: linear from start to end

// Render states take 32-bit words, so the fog distances travel as the bit pattern of the float,
// not as a converted integer: 1.0f goes out as 0x3F800000, not as 1. Copying the bytes avoids the
// undefined behaviour of reading a float through an integer pointer.
uint32_t float_bits(float value)
{
    uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// Defined here because the header only declares Mesh, and destroying the unique_ptr batch meshes
// needs the whole type.
RenderView::RenderView() = default;
// A queued view that goes away leaves the renderer's queue, so that the
// next frame never reads it.
RenderView::~RenderView()
{
    // A slot copy carries `queued` over from its source but is not itself the view that was
    // queued, so it has nothing to withdraw.
    if (queued && !source)
        renderer().forget_queued_view(this);
}

void RenderView::reset()
{
    reset_queues();
    is_main_view = false;
    viewport = platform::Viewport{};
    camera = core::Camera();
    dynamic_lights = clip_plane_enabled = shadow_pass = character_shadow_pass = false;
    shadow_cull = underwater_invert = antialias = false;
    for (int i = 0; i < 4; ++i) {
        clip_plane[i] = 0.0f;
        ambient_color[i] = ground_ambient_color[i] = 1.0f;
        overlay_color[i] = 0.0f;
    }
    flags = 0;
    clear_color = 0;
    overlay_on = false;
    visibility_mask = 1;
    queued = false;
    scene = nullptr;
    enabled = enabled_second = true;
    sun_visibility = 0.0f;
    sun_direction = core::Vec4{};
    fog = nullptr;
    // These pointers are dropped with in_use left as it stands, so a pooled texture still held
    // here would stay marked as taken. The pool therefore calls release_resources before a view
    // becomes free for reuse.
    color_target = depth_texture = msaa_color_target = msaa_depth_target = nullptr;
    current_color_target = current_depth_target = nullptr;
    reflection_texture = second_render_texture = nullptr;
    linked_view = nullptr;
    dof_range = dof_focus = 0.0f;
    depth_bias = slope_scale_depth_bias = 0.0f;
    target_face = -1;
    lights.clear();
    batches.clear();
    source = nullptr;
}

void RenderView::copy_from(RenderView& queued_view)
{
    source = &queued_view;
    is_main_view = queued_view.is_main_view;
    dof_range = queued_view.dof_range;
    dof_focus = queued_view.dof_focus;
    linked_view = queued_view.linked_view;
    fog = queued_view.fog;
    // The frame's preparation takes these from the scene when it has them.
    overlay_on = false;
    sun_visibility = queued_view.sun_visibility;
    sun_direction = queued_view.sun_direction;
    viewport = queued_view.viewport;
    camera = queued_view.camera;
    dynamic_lights = queued_view.dynamic_lights;
    clip_plane_enabled = queued_view.clip_plane_enabled;
    shadow_pass = queued_view.shadow_pass;
    character_shadow_pass = queued_view.character_shadow_pass;
    shadow_cull = queued_view.shadow_cull;
    underwater_invert = queued_view.underwater_invert;
    antialias = queued_view.antialias;
    scene = queued_view.scene;
    for (int i = 0; i < 4; ++i) {
        clip_plane[i] = queued_view.clip_plane[i];
        ambient_color[i] = queued_view.ambient_color[i];
        ground_ambient_color[i] = queued_view.ground_ambient_color[i];
    }
    flags = queued_view.flags;
    clear_color = queued_view.clear_color;
    lights = queued_view.lights;
    queued = queued_view.queued;
    visibility_mask = queued_view.visibility_mask;
    enabled = queued_view.enabled;
    enabled_second = queued_view.enabled_second;
    target_face = queued_view.target_face;
    depth_bias = queued_view.depth_bias;
    slope_scale_depth_bias = queued_view.slope_scale_depth_bias;
    // The swap hands over the records without copying the list and lets both vectors keep their
    // capacity. What comes back is the slot's previous list, which must be cleared so that the
    // queued view does not start with an earlier frame's records.
    batches.swap(queued_view.batches);
    queued_view.batches.clear();
    // The pointer still leads to the live linked view, not to a copy, so its matrices are taken
    // now and later changes to its camera do not reach this frame.
    if (linked_view) {
        linked_projection = camera_projection(linked_view->camera);
        linked_view_matrix = linked_view->camera.get_view_matrix();
    }
}

void RenderView::reset_after_frame()
{
    batches.clear();
    queued = false;
    // copy_from leaves the batch meshes with the queued view, so a slot has none to empty; a view
    // drawn without a copy has to empty its own.
    if (!source)
        reset_queues();
}

void RenderView::apply_viewport_and_fog(bool post_effects_on) const
{
    platform::GraphicsDevice& device = *graphics::render_device().device;
    if (!(is_main_view && post_effects_on))
        (void)device.set_viewport(viewport);
    // With neither flag set the clear is skipped altogether, and the view draws over what the
    // target already holds.
    const uint32_t clear_flags = ((flags & kViewClearColor) ? platform::kClearTarget : 0) |
                                 ((flags & kViewClearDepth) ? platform::kClearZBuffer : 0);
    if (clear_flags != 0)
        (void)device.clear(clear_flags, clear_color, 1.0f, 0);
    (void)device.set_render_state(platform::RenderState::multisample_antialias, antialias ? 1 : 0);
    (void)device.set_render_state(platform::RenderState::clip_plane_enable, 0);
    graphics::RenderDevice& rd = graphics::render_device();
    // Records the wanted cull mode in the render device's state without a device call here. A
    // shadow_cull view culls the opposite winding from an ordinary one, or nothing at all with
    // hardware shadow maps.
    if (!shadow_cull)
        rd.desired_cull = platform::kCullClockwise;
    else
        rd.desired_cull = rd.hardware_shadow_maps ? platform::kCullNone : platform::kCullCounterClockwise;
    // A missing environment and one with its fog switched off are treated alike: fog is disabled
    // and the remaining fog states keep their old values.
    const bool fog_on = fog && fog->fog_on;
    rd.set_fog_enable(fog_on);
    if (!fog_on)
        return;
    // The camera's height alone picks the set, so start, end and colour change together when the
    // camera crosses the surface.
    const bool underwater = fog->is_underwater(camera.frame.origin.z, underwater_invert);
    const float start = underwater ? fog->underwater_fog_start : fog->fog_start;
    const float end = underwater ? fog->underwater_fog_end : fog->fog_end;
    (void)device.set_render_state(platform::RenderState::fog_vertex_mode, kFogLinear);
    (void)device.set_render_state(platform::RenderState::fog_color,
                                  underwater ? fog->underwater_fog_color : fog->fog_color);
    (void)device.set_render_state(platform::RenderState::fog_start, float_bits(start));
    (void)device.set_render_state(platform::RenderState::fog_end, float_bits(end));
}

void RenderView::update_sun_visibility(float dt)
{
    // The first light is the sun; without one a fixed direction keeps the ray below well defined.
    sun_direction = lights.empty() || !lights[0] ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : lights[0]->direction;
    const core::Vec3 eye = camera.frame.origin.to_vec3();
    float lit = 0.0f;
    if (sample_sun_shadow(eye, lit)) {
        // Moves by a share of the remaining distance, 10 * dt. The target is twice the lit
        // fraction, so a half-lit sample already counts as full sun. From 0.2 with lit 0.5 and dt
        // 0.016 the step is (1.0 - 0.2) * 0.16 = 0.128, giving 0.328.
        sun_visibility += (2.0f * lit - sun_visibility) * 10.0f * dt;
    } else {
        // Without a scene nothing stands between the camera and the sun.
        const core::Vec3 towards_sun = eye - sun_direction.to_vec3() * 500.0f;
        // The light's direction points away from the sun, hence the subtraction above. This answer
        // is only yes or no, so visibility moves at a constant rate and a full swing from 0 to 1
        // takes about 0.29 seconds.
        const bool free = !scene || scene_render_queries().segment_is_free(*scene, eye, towards_sun, 500.0f);
        sun_visibility += (free ? 3.5f : -3.5f) * dt;
    }
    // Both branches can leave the range: the first aims above 1 when lit exceeds 0.5 and
    // overshoots its target when dt exceeds 0.1, and the second keeps adding or subtracting for as
    // long as its answer stays the same.
    sun_visibility = std::clamp(sun_visibility, 0.0f, 1.0f);
}

int32_t RenderView::count_texture_uses(bool alpha_only) const
{
    if (!resource_manager().ondemand_enabled)
        return 0;
    constexpr uint32_t kMaterialAlphaTestBits = 0x3000;
    int32_t requested = 0;
    auto request = [&](Texture* texture) {
        // Only an on-demand texture whose state is still 0 is asked for and counted; null texture
        // slots are passed over.
        if (texture && (texture->flags & kTextureOnDemand) && texture->ondemand_state == 0) {
            texture->request_full_load();
            ++requested;
        }
    };
    for (const MeshBatch* batch : batches) {
        // The mesh's present material comes first, so this works whether or not the record has
        // been filled from the mesh yet; the record's own copy serves only when it has no mesh.
        const Material* material = batch->mesh ? batch->mesh->material : batch->material;
        if (!material)
            continue;
        if (alpha_only) {
            // Either of the two bits is enough.
            if (material->flags & kMaterialAlphaTestBits)
                request(material->textures[0]);
            continue;
        }
        for (Texture* texture : material->textures)
            request(texture);
    }
    return requested;
}

void RenderView::release_resources()
{
    if (source)
        return;  // a slot copy: the queued view owns them
    if (linked_view) {
        // The linked (reflection) view draws into this view's pooled
        // textures: they are released once, here, and the linked view
        // forgets them before it goes back to the pool.
        linked_view->forget_target(reflection_texture);
        linked_view->forget_target(second_render_texture);
        // This only appends to the recycle list, so the linked view's own release_resources runs
        // later. A texture left in its targets could belong to another view by then and would be
        // marked free under it, which is why both are forgotten first.
        resource_manager().release_render_view(linked_view);
        linked_view = nullptr;
    }
    for (Texture** pooled : {&reflection_texture, &second_render_texture}) {
        if (*pooled)
            (*pooled)->in_use = 0;
        *pooled = nullptr;
    }
    material_batch_meshes.clear();
    release_targets();
}

void RenderView::release_targets()
{
    for (Texture** target : {&color_target, &depth_texture, &msaa_color_target, &msaa_depth_target}) {
        // The current colour target may be one of these four. Forgetting it here keeps the lines
        // after the loop from touching a texture already given back; for the depth target a second
        // write of 0 changes nothing.
        if (*target == current_color_target)
            current_color_target = nullptr;
        if (*target) {
            (*target)->in_use = 0;
            *target = nullptr;
        }
    }
    if (current_color_target)
        current_color_target->in_use = 0;
    if (current_depth_target)
        current_depth_target->in_use = 0;
    current_color_target = current_depth_target = nullptr;
}

void RenderView::forget_target(const Texture* texture)
{
    if (!texture)
        return;
    for (Texture** target : {&color_target, &depth_texture, &msaa_color_target, &msaa_depth_target,
                             &current_color_target, &current_depth_target}) {
        if (*target == texture)
            *target = nullptr;
    }
}

void RenderView::reset_queues()
{
    // The meshes stay in the list with their materials, so the next frame finds them again instead
    // of building new ones.
    for (const std::unique_ptr<Mesh>& mesh : material_batch_meshes) {
        mesh->clear_geometry();
        mesh->remove_particle_systems(-1);
        mesh->set_light(nullptr);
    }
}

Mesh* RenderView::get_material_batch_mesh(Material* material)
{
    // One batch mesh per material, matched by address. The list holds pointers, so a mesh returned
    // earlier keeps its address when the list grows; it lasts until release_resources clears the
    // list.
    for (const std::unique_ptr<Mesh>& mesh : material_batch_meshes) {
        if (mesh->material == material)
            return mesh.get();
    }
    auto mesh = std::make_unique<Mesh>();
    mesh->set_material(material);
    // Its vertices are appended already placed in the world.
    mesh->world_matrix = core::Position().to_matrix();
    mesh->set_static_buffer_flag(0, 1);
    mesh->set_static_buffer_flag(1, 1);
    mesh->mark_vertices_dirty();
    mesh->mark_faces_dirty();
    material_batch_meshes.push_back(std::move(mesh));
    return material_batch_meshes.back().get();
}

bool RenderView::can_batch_mesh(const Mesh& mesh, const core::Position& frame)
{
    Mesh* batch = get_material_batch_mesh(mesh.material);
    // Tested before the mesh is added, so a batch can end above the limit: with a limit of 1000, a
    // batch of 1000 still takes a mesh of 200 and refuses the next one. A refusal by append_mesh
    // can leave an empty batch mesh behind for a new material.
    if (static_cast<int32_t>(batch->vertices.size()) > config::settings::graphics.iMaxNumBatchedMeshVertices)
        return false;
    return batch->append_mesh(mesh, frame, -1, mesh.color, false);  // no bone
}

void RenderView::show_tint(uint32_t argb)
{
    // The whole word is tested, not the alpha: 0x00FF0000 turns the overlay on with a share of 0.
    // On 0 the old colour stays in overlay_color, and overlay_on alone tells that it no longer
    // counts.
    overlay_on = argb != 0;
    if (argb == 0)
        return;
    const core::Color colour = core::Color::from_argb(argb);
    overlay_color[0] = colour.r;
    overlay_color[1] = colour.g;
    overlay_color[2] = colour.b;
    overlay_color[3] = colour.a;
}

}  // namespace zyn::resources

// Drawing a scene: a view is queued first and filled afterwards with the
// visible entities (admitted and pending), the particle systems and, for a
// main view that shows water, a mirrored reflection view. Flora fades by
// distance in views that ask for it; the fake-shadow distance adapts so
// that about 24, 48 or 64 shadows are drawn a frame.

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/math/light.h"
#include "core/math/plane_set.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// Both limits are squared: the distance stays between 8 (8 x 8 = 64) and 200 (200 x 200 = 40000).
constexpr float kMinShadowDistanceSq = 64.0f;
constexpr float kMaxShadowDistanceSq = 40000.0f;
constexpr float kFloraFullAlphaShare = 0.75f;  // of the degrade distance
constexpr uint32_t kSceneRenderOpaque = 255;
constexpr float kReflectionClipOffset = 0.25f;
constexpr float kReflectionRadiusFactor = 35.0f;
constexpr int32_t kReflectSkyOnly = 1;
constexpr int32_t kReflectWithoutSmall = 2;
constexpr int32_t kReflectAll = 3;

int32_t fake_shadow_target()
{
    const float detail = config::settings::fake_character_shadows.fFakeCharacterShadowDetail;
    if (detail <= 0.5f)
        return 24;
    if (detail <= 0.75f)
        return 48;
    return 64;
}

void copy_color(const core::Color& color, float (&out)[4])
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

// An empty plane set counts as no culling, so every sphere passes; the count is tested before the
// planes are read.
bool is_sphere_inside(const core::PlaneSet& planes, const core::Vec3& centre, float radius)
{
    return planes.count == 0 || core::is_point_inside_planes(planes, radius, centre);
}

// The entity's bounding sphere in the world.
core::Vec3 world_centre(const Entity& entity) { return entity.frame.transform_point(entity.bounds.center.to_vec3()); }

}  // namespace

// Steers the squared distance by the count gathered since the previous call, then clears the
// count. With a target of 48, a count of 72 or more halves the square (the distance itself shrinks
// by about 29 percent), 48 to 71 takes off 5 percent, and fewer than 24 adds 5 percent. From 24 to
// 47 nothing changes, which keeps the distance from swinging back and forth.
void Scene::adapt_fake_shadow_distance()
{
    const int32_t target = fake_shadow_target();
    const int32_t drawn = fake_shadows_last_frame;
    if (drawn * 2 >= target * 3)
        fake_shadow_distance_sq *= 0.5f;
    else if (drawn >= target)
        fake_shadow_distance_sq *= 0.95f;
    else if (drawn < target / 2)
        fake_shadow_distance_sq *= 1.05f;
    fake_shadow_distance_sq = std::clamp(fake_shadow_distance_sq, kMinShadowDistanceSq, kMaxShadowDistanceSq);
    fake_shadows_last_frame = 0;
}

// Decides through the visible flags which plants the entity loops of render_to_view will draw, so
// it has to run before them. A fading view shows the near plants and the substitute together; any
// other view shows every plant and hides the substitute. When there is no substitute, a view that
// doesn't fade leaves the flags as they stood.
void Scene::fade_flora(const resources::RenderView& view)
{
    if (flora_entities.empty())
        return;
    const core::Vec3 eye = view.camera.frame.origin.to_vec3();
    if (view.flags & resources::kViewFadeFlora) {
        const float far = config::settings::flora.fFloraDegradeDistance;
        for (Entity* entity : flora_entities) {
            // Squares are compared first, so the root is taken only for plants that stay visible.
            const float d2 = (entity->origin() - eye).length_squared();
            entity->visible = d2 < far * far;
            if (!entity->visible)
                continue;
            const float d = std::sqrt(d2);
            uint32_t alpha = kSceneRenderOpaque;
            if (d > kFloraFullAlphaShare * far) {
                // Alpha falls in a straight line over the last quarter of the distance. With far =
                // 100, a plant at 87.5 gets (100 - 87.5) / 25 = 0.5, and 127.5 is cut to 127; at
                // 75 or nearer it stays at 255.
                const float share = (far - d) / ((1.0f - kFloraFullAlphaShare) * far);
                alpha = std::min(kSceneRenderOpaque,
                                 static_cast<uint32_t>(share * static_cast<float>(kSceneRenderOpaque)));
            }
            entity->set_alpha(alpha);
        }
        if (flora_substitute)
            flora_substitute->visible = true;
    } else if (flora_substitute) {
        for (Entity* entity : flora_entities)
            entity->visible = true;
        flora_substitute->visible = false;
    }
}

// Sets up the view's lights and frustum, queues it, then walks the entities that pass the
// visibility and box tests. What those entities report about water decides at the end whether a
// mirror view is needed. The view keeps bare pointers to the scene, its environment and its
// lights, so it must not be used after the scene is gone.
void Scene::render_to_view(resources::RenderView& view, bool is_main_view)
{
    adapt_fake_shadow_distance();

    view.scene = this;
    view.fog = &environment;
    copy_color(ambient_color, view.ambient_color);
    copy_color(secondary_color, view.ground_ambient_color);
    // The sun goes first: the renderer reads the first light as the sun.
    view.lights.clear();
    const core::Light* sun = find_sun_light();
    view.lights.push_back(const_cast<core::Light*>(sun));
    for (const std::unique_ptr<core::Light>& light : lights) {
        // The sun is already at the front, so it is skipped here and not listed twice.
        if (light.get() != sun)
            view.lights.push_back(light.get());
    }
    // The box tests below read these planes, so they must match the camera before any entity is
    // tested.
    view.camera.update_frustum();
    resources::renderer().queue_view(&view);

    fade_flora(view);

    // Detail is measured from the scene's own camera position, not from view.camera, so a view
    // with another camera still picks its detail by the scene's.
    const core::Vec3 camera = camera_position.to_vec3();
    // One record passes through both loops, so water met in either of them can call for a
    // reflection.
    WaterInfo water;
    for (const std::unique_ptr<Entity>& entity : entities) {
        if (!entity->visible ||
            !core::is_box_inside_planes(view.camera.frustum, entity->bounds, entity->frame, entity->get_scale()))
            continue;
        entity->update_lod_size(camera);
        entity->render(view, water, false);
    }
    for (const std::unique_ptr<Entity>& entity : pending_entities) {
        if (!entity->visible ||
            !core::is_box_inside_planes(view.camera.frustum, entity->bounds, entity->frame, entity->get_scale()))
            continue;
        entity->update_lod_size(camera);
        entity->render(view, water, false);
    }

    // A view that isn't of the full scene ends here, without particles or reflection.
    if (!view.is_full_scene())
        return;
    render_particle_systems(view);

    // A view flagged as having its water at zero mirrors about height 0, whatever height the
    // entities reported.
    if (is_main_view && water.seen && config::settings::reflections.iReflectionsMode != 0)
        render_reflection(view, (view.flags & resources::kViewWaterAtZero) ? 0.0f : water.height);
}

void Scene::render_particle_systems(resources::RenderView& view)
{
    for (const std::unique_ptr<ParticleSystem>& system : particle_systems) {
        // The system's radius reaches from the world origin to its farthest particle.
        if (is_sphere_inside(view.camera.frustum, core::Vec3(), system->radius))
            system->render(view);
    }
}

void Scene::render_reflection(resources::RenderView& view, float water_height)
{
    // The main view owns its mirror view and the mirror's two targets (as
    // its reflection and second render textures) and gives all three back
    // when it goes back to the pool; the mirror only draws into them.
    resources::ResourceManager& manager = resources::resource_manager();
    // The mirror view and its targets are taken only when still null, so later calls reuse them.
    // The size setting therefore acts only on textures acquired here, and the viewport below
    // follows the texture's real size.
    if (!view.linked_view) {
        view.linked_view = manager.acquire_render_view();
        view.linked_view->visibility_mask = view.visibility_mask;
    }
    const auto size = static_cast<uint32_t>(config::settings::reflections.iReflectionsTextureSize);
    if (!view.reflection_texture)
        view.reflection_texture = manager.acquire_render_target_texture(size, size, platform::PixelFormat::x8r8g8b8,
                                                                        resources::TextureKind::color_target, 0, 0);
    if (!view.second_render_texture)
        view.second_render_texture = manager.acquire_render_target_texture(size, size, platform::PixelFormat::d16,
                                                                           resources::TextureKind::depth_stencil, 0, 0);
    resources::Texture* const color_target = view.reflection_texture;
    // Without a usable colour texture the mirror is never queued.
    if (!color_target || color_target->get_d3d_texture() == 0)
        return;

    resources::RenderView& mirror = *view.linked_view;
    mirror.flags = view.flags | resources::kViewClearColor | resources::kViewClearDepth;
    mirror.dynamic_lights = view.dynamic_lights;
    // The camera is copied before it is turned, so the main view's own camera stays as it was.
    mirror.camera = view.camera;
    core::Position& frame = mirror.camera.frame;
    // Mirrors the frame about a level plane. Flipping z on all three axes would reverse the
    // handedness, so f is negated as well: its z sign cancels out and its x and y change instead.
    frame.s.z = -frame.s.z;
    frame.f.x = -frame.f.x;
    frame.f.y = -frame.f.y;
    frame.u.z = -frame.u.z;
    // Puts the camera as far below the water as it was above. With water at 2 and the camera at 5,
    // the result is 2 x 2 - 5 = -1, which is 3 away on either side.
    frame.origin.z = 2.0f * water_height - frame.origin.z;
    mirror.clip_plane_enabled = true;
    mirror.clip_plane[0] = 0.0f;
    mirror.clip_plane[1] = 0.0f;
    mirror.clip_plane[2] = 1.0f;
    // The plane lies a quarter unit under the surface. With water at 2 the equation is z - 1.75,
    // positive above 1.75, so a thin strip below the waterline stays on the upper side.
    mirror.clip_plane[3] = -(water_height - kReflectionClipOffset);
    mirror.scene = this;
    mirror.fog = &environment;
    // The mirror draws into the main view's reflection targets, which its water then samples.
    mirror.current_color_target = color_target;
    mirror.current_depth_target = view.second_render_texture;
    mirror.viewport.x = mirror.viewport.y = 0;
    mirror.viewport.width = color_target->width;
    mirror.viewport.height = color_target->height;
    copy_color(ambient_color, mirror.ambient_color);
    copy_color(secondary_color, mirror.ground_ambient_color);
    mirror.lights = view.lights;
    // The frame has changed since the camera was copied, so the copied planes no longer fit and
    // are rebuilt before the sphere tests.
    mirror.camera.update_frustum();
    resources::renderer().queue_view(&mirror);

    const int32_t mode = config::settings::reflections.iReflectionsMode;
    WaterInfo ignored;
    if (mode == kReflectSkyOnly) {
        if (sky_entity)
            sky_entity->render(mirror, ignored, true);
        return;
    }
    // For a mode outside the three known ones the mirror stays queued, but no entity is drawn into
    // it.
    if (mode != kReflectWithoutSmall && mode != kReflectAll)
        return;
    const core::Vec3 camera = camera_position.to_vec3();
    for (const std::unique_ptr<Entity>& entity : entities) {
        if (!entity->visible || (entity->flags & kEntityNoReflection) ||
            (mode == kReflectWithoutSmall && (entity->flags & kEntityNoReflectionInMode2)))
            continue;
        const core::Vec3 centre = world_centre(*entity);
        // An entity is reflected only while it is nearer to the scene's camera than 35 times its
        // radius: one of radius 2 drops out at 70.
        if ((entity->origin() - camera).length() >= kReflectionRadiusFactor * entity->bounds.radius)
            continue;
        if (!is_sphere_inside(mirror.camera.frustum, centre, entity->bounds.radius))
            continue;
        entity->render(mirror, ignored, true);
    }
}

// Draws one share of the entities, chosen by id, so the work can be spread over several passes.
// With 3 passes, id 7 belongs to pass 1 (7 % 3); covering every entity takes calls with pass 0, 1
// and 2.
void Scene::render_to_shadow_view(resources::RenderView& view, int32_t pass)
{
    copy_color(ambient_color, view.ambient_color);
    copy_color(secondary_color, view.ground_ambient_color);
    view.camera.update_frustum();
    resources::renderer().queue_view(&view);
    // At least 1, because the setting is used as a divisor below.
    const int32_t passes = std::max(config::settings::shadow_map.iShadowMapNumPasses, 1);
    WaterInfo ignored;
    for (const std::unique_ptr<Entity>& entity : entities) {
        if (!entity->visible || entity->id % passes != pass)
            continue;
        if (!core::is_point_inside_planes(view.camera.frustum, entity->bounds.radius, world_centre(*entity)))
            continue;
        entity->render(view, ignored, true);
    }
    for (const std::unique_ptr<Entity>& entity : pending_entities) {
        if (!entity->visible || entity->id % passes != pass)
            continue;
        if (!is_sphere_inside(view.camera.frustum, world_centre(*entity), entity->bounds.radius))
            continue;
        entity->render(view, ignored, true);
    }
}

}  // namespace zyn::scene

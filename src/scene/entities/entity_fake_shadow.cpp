// An entity's fake shadow: the receiver faces under it, searched again only
// after it moved a fifth of its shadow radius, its near and far shadow
// meshes rebuilt over them for the view that draws the entity, and the
// silhouette the near shadow may carry, drawn from the light into a small
// texture a few times a second.

#include <algorithm>
#include <cstdlib>

#include "config/rendering_settings.h"
#include "core/math/light.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/materials/material.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "resources/materials/texture.h"
#include "scene/entities/entity.h"
#include "scene/entities/entity_animator.h"
#include "scene/entities/fake_shadow.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

constexpr uint32_t kReceiverQueryMask = 0x1200104;
constexpr uint32_t kOwnNormalFlags = 0x860000;  // face bodies whose own normal and points are used
// Makes the search capsule a tenth wider than the shadow, so faces at its rim are found too;
// shadow_receiver_is_outside later drops those that lie beyond it.
constexpr float kCapsuleRadiusScale = 1.1f;
constexpr float kCapsuleDepth = 3.0f;  // radii below the shadow origin
// Added on every side of the capsule's box for the grid query only; the exact capsule test does
// not use it.
constexpr float kQueryMargin = 0.1f;
constexpr float kResearchDistance = 0.2f;  // of the shadow radius
constexpr float kFarShadowWeightScale = 0.9f;

// The silhouette: redrawn 25 x detail times a second, each entity late by a
// random 0 .. 0.01 s so that many do not redraw in the same frame.
constexpr float kSilhouetteRate = 25.0f;
constexpr float kSilhouetteJitter = 0.01f;
// The number of different delays the random jitter can take.
constexpr int32_t kJitterSteps = 15817;
constexpr float kMinSilhouetteRate = 0.01f;      // keeps a zero detail from an endless wait
constexpr float kSilhouetteDueMargin = 0.0001f;  // a stamp this little ahead counts as due
constexpr uint32_t kSilhouetteMaterialFlags = 264;
constexpr uint32_t kSilhouetteTextureFlag = 0x20000000;
constexpr uint32_t kSilhouetteVisibilityMask = 8192;
constexpr uint32_t kSilhouetteViewFlags = resources::kViewKeepBatchOrder | resources::kViewClearColor |
                                          resources::kViewClearDepth;
constexpr float kSilhouetteNear = 0.01f;
constexpr float kSilhouetteDepth = 5.0f;  // radii from the light origin to the far plane

core::Vec3 world_bounds_centre(const Entity& entity)
{
    const core::Vec3 local = ((entity.bounds.min + entity.bounds.max) * 0.5f).to_vec3();
    return entity.frame.transform_point(local);
}

// The dominant light: the sun's direction and colour.
bool dominant_light(const Scene& scene, core::Vec3& direction, core::Vec3& color)
{
    // Without a sun this returns false and leaves both outputs untouched; the callers then stop
    // without drawing a shadow.
    const core::Light* sun = scene.find_sun_light();
    if (!sun)
        return false;
    direction = sun->direction.to_vec3();
    color = {sun->color.r, sun->color.g, sun->color.b};
    return true;
}

// A receiver's points: the manifold face's vertices with their normals and
// light values, or the face body's own points and normal when it is flagged.
bool receiver_of(const Scene& scene, const resources::FaceBody& face, ShadowReceiver& out)
{
    const resources::Manifold* manifold = scene.collision_manifold.get();
    const bool own_normal = (face.flags & kOwnNormalFlags) != 0;
    out.flagged_body = own_normal;
    // The face body's own points also serve when there is no manifold or its owner is not a valid
    // face index. Such points share the one face normal and get a light value of 0.
    if (own_normal || !manifold || face.owner < 0 || face.owner >= static_cast<intptr_t>(manifold->faces.size())) {
        if (face.point_count < 3 || face.point_count > kMaxShadowReceiverPoints)
            return false;
        out.count = face.point_count;
        for (int32_t i = 0; i < face.point_count; ++i)
            out.points[static_cast<size_t>(i)] = {face.world_points[i].to_vec3(), face.normal.to_vec3(), 0.0f};
        return true;
    }
    const resources::ManifoldFace& source = manifold->faces[static_cast<size_t>(face.owner)];
    // Fewer than three points span no face, and more than the limit would overrun the receiver's
    // fixed array.
    if (source.count < 3 || source.count > kMaxShadowReceiverPoints)
        return false;
    out.count = source.count;
    for (int32_t i = 0; i < source.count; ++i) {
        const int32_t v = source.vertex[static_cast<size_t>(i)];
        // A bad vertex index rejects the whole face. The receiver may be partly filled by then, so
        // the caller must discard it when false is returned.
        if (v < 0 || v >= static_cast<int32_t>(manifold->vertices.size()))
            return false;
        const resources::ManifoldVertex& vertex = manifold->vertices[static_cast<size_t>(v)];
        // Negative light values are raised to 0.
        out.points[static_cast<size_t>(i)] = {vertex.position, vertex.normal, std::max(vertex.light, 0.0f)};
    }
    return true;
}

}  // namespace

FakeShadowState::FakeShadowState() = default;
FakeShadowState::~FakeShadowState() = default;

void Entity::collect_shadow_receivers()
{
    // The state must exist already; update_fake_shadow makes it before calling here. The old
    // receivers are cleared before the light is looked up, so losing the sun leaves an empty list
    // rather than a stale one.
    FakeShadowState& state = *fake_shadow;
    state.receivers.clear();
    core::Vec3 light_direction, light_color;
    if (!scene || !dominant_light(*scene, light_direction, light_color))
        return;
    const core::Vec3 centre = world_bounds_centre(*this);
    const core::Position shadow_frame = compute_shadow_frame(centre, light_direction, shadow_radius);
    // The search runs from the middle of the entity against the shadow frame's up axis. For a
    // shadow radius of 0.5 the segment is 1.5 long and the capsule's radius 0.55.
    const core::Vec3 bottom = centre - shadow_frame.u.to_vec3() * (kCapsuleDepth * shadow_radius);
    resources::CapsuleBody capsule;
    capsule.set_segment(kCapsuleRadiusScale * shadow_radius, core::Vec4{centre.x, centre.y, centre.z, 0.0f},
                        core::Vec4{bottom.x, bottom.y, bottom.z, 0.0f});
    const core::Vec4 margin{kQueryMargin, kQueryMargin, kQueryMargin, 0.0f};
    BodyList found;
    scene->collect_objects_in_rect(capsule.min - margin, capsule.max + margin, kReceiverQueryMask, found);
    const core::Vec3 up = shadow_frame.u.to_vec3();
    for (resources::Body* body : found) {
        // Once the limit is reached the remaining bodies are ignored, so the order in which the
        // grid returns them decides which faces count.
        if (static_cast<int32_t>(state.receivers.size()) >= kMaxShadowReceivers)
            break;
        if (body->type() != resources::BodyType::face || body->owner < 0)
            continue;
        const auto& face = static_cast<const resources::FaceBody&>(*body);
        ShadowReceiver receiver;
        if (!receiver_of(*scene, face, receiver))
            continue;
        // A manifold face is judged by the normal of its first vertex, a flagged face by its own.
        const core::Vec3 normal = (face.flags & kOwnNormalFlags) != 0 || !scene->collision_manifold
                                      ? face.normal.to_vec3()
                                      : receiver.points[0].normal;
        // Faces turned away from the shadow's up axis, or edge-on to it, cannot receive it. That
        // cheap test comes first, so the capsule collision runs only for the faces left.
        if (up.dot(normal) <= 0.0f || resources::collide_bodies(capsule, face, 0, nullptr, false) == 0)
            continue;
        core::Vec3 points[kMaxShadowReceiverPoints];
        for (int32_t i = 0; i < receiver.count; ++i)
            points[i] = receiver.points[static_cast<size_t>(i)].position;
        // The last test works on the polygon's plain positions, which is why they are copied out
        // of the receiver first.
        if (shadow_receiver_is_outside(shadow_frame, shadow_radius, points, receiver.count))
            continue;
        state.receivers.push_back(receiver);
    }
}

void Entity::update_fake_shadow(resources::RenderView& view, bool near, bool far)
{
    if (!fake_shadow)
        fake_shadow = std::make_unique<FakeShadowState>();
    FakeShadowState& state = *fake_shadow;
    core::Vec3 light_direction, light_color;
    if (!scene || !dominant_light(*scene, light_direction, light_color))
        return;
    const core::Vec3 here = origin();
    // The search is costly, so the last receivers are reused while the entity stays near where
    // they were collected. With a shadow radius of 0.5 it must move more than 0.1 before they are
    // collected again. The meshes below are still rebuilt on each call.
    if ((here - state.last_receiver_origin).length() > kResearchDistance * shadow_radius) {
        collect_shadow_receivers();
        state.last_receiver_origin = here;
    }
    const core::Vec3 centre = world_bounds_centre(*this);
    ShadowLighting lighting;
    lighting.light_color = light_color;
    lighting.ambient_color = {scene->ambient_color.r, scene->ambient_color.g, scene->ambient_color.b};
    // The fill light is optional; without one has_fill_light keeps its default.
    if (const core::Light* fill = scene->find_fill_light()) {
        lighting.has_fill_light = true;
        lighting.fill_light_color = {fill->color.r, fill->color.g, fill->color.b};
    }
    ShadowMeshInputs inputs;
    inputs.frame = compute_shadow_frame(centre, light_direction, shadow_radius);
    inputs.entity_origin = centre;
    inputs.shadow_radius = shadow_radius;
    inputs.detail_factor = detail_factor;
    inputs.shadow_strength = shadow_strength;
    inputs.shadow_color = config::settings::fake_character_shadows.uFakeCharacterShadowColor;
    // The meshes are built over the receivers' own positions, so they are submitted without the
    // entity's frame.
    const core::Position identity;
    if (near) {
        if (!state.near_mesh)
            state.near_mesh = create_shadow_mesh();
        inputs.near = true;
        inputs.weight = near_shadow_weight;
        build_shadow_mesh(*state.near_mesh, state.receivers, lighting, inputs);
        // The timer is set to a negative value and counts up, so reaching about 0 means that the
        // silhouette is due.
        if ((flags & kEntitySilhouetteShadow) && silhouette_timer.get_elapsed_seconds() >= -kSilhouetteDueMargin) {
            const float jitter = static_cast<float>(std::rand() % kJitterSteps) / kJitterSteps * kSilhouetteJitter;
            // A detail factor of 1 gives 1 / 25 = 0.04 s between drawings and 0.5 gives 0.08 s,
            // plus the jitter. At 0 the floor of 0.01 applies and the wait is 100 s. The timer is
            // set before the drawing, so a failed attempt also waits its turn instead of being
            // repeated each frame.
            silhouette_timer.reset_delayed(1.0f / std::max(kSilhouetteRate * detail_factor, kMinSilhouetteRate) +
                                           jitter);
            render_shadow_texture();
            // Without a silhouette (no render target to be had) the blob stays.
            if (shadow_material)
                state.near_mesh->set_material(shadow_material);
        }
        state.near_mesh->submit_to_view(view, identity);
        fake_shadow_drawn = true;
    }
    if (far) {
        if (!state.far_mesh)
            state.far_mesh = create_shadow_mesh();
        // The inputs are shared with the near shadow, so both the near flag and the weight must be
        // set again here.
        inputs.near = false;
        inputs.weight = kFarShadowWeightScale * far_shadow_weight;
        build_shadow_mesh(*state.far_mesh, state.receivers, lighting, inputs);
        // The far shadow does not use the silhouette; it takes the common shadow material each
        // time.
        state.far_mesh->set_material(resources::resource_manager().get_shadow_default_material());
        state.far_mesh->submit_to_view(view, identity);
    }
}

void Entity::render_shadow_texture()
{
    core::Vec3 light_direction, light_color;
    if (!scene || !dominant_light(*scene, light_direction, light_color))
        return;
    const config::settings::FakeCharacterShadowsSettings& config = config::settings::fake_character_shadows;
    resources::ResourceManager& manager = resources::resource_manager();
    // The material is acquired once and then kept until the entity's teardown. The configured
    // texture size is raised to at least 1, so a zero or negative setting cannot reach the
    // unsigned conversion.
    if (!shadow_material) {
        const auto size = static_cast<uint32_t>(std::max(config.iFakeCharacterShadowTextureSize, 1));
        const bool high_quality = config.bFakeCharacterShadowsHighQuality;
        shadow_material = manager.acquire_render_target_material(size, size,
                                                                 high_quality ? platform::PixelFormat::l8
                                                                              : platform::PixelFormat::a8,
                                                                 0);
        // A material that came without a texture is given back at once. The pointer is left null,
        // so the next due drawing tries again and the caller keeps the plain blob.
        if (!shadow_material || !shadow_material->textures[0]) {
            if (shadow_material)
                shadow_material->in_use = 0;
            shadow_material = nullptr;
            return;
        }
        // The name must be set before bind_shader is called.
        shadow_material->shader_name = high_quality ? config.sFakeCharacterShadowShaderHighQuality
                                                    : config.sFakeCharacterShadowShader;
        shadow_material->bind_shader();
        shadow_material->flags = kSilhouetteMaterialFlags;
        shadow_material->textures[0]->flags |= kSilhouetteTextureFlag;
    }
    resources::Texture* texture = shadow_material->textures[0];
    if (!texture->loaded)
        texture->create_device_resources_async();  // through the render thread when it runs

    // The view is also kept between drawings. Its viewport covers the whole texture and is set
    // only here, which holds because the texture stays the same while the material is kept.
    if (!shadow_view) {
        shadow_view = manager.acquire_render_view();
        shadow_view->visibility_mask = kSilhouetteVisibilityMask;
        shadow_view->viewport = {0, 0, texture->width, texture->height, 0.0f, 1.0f};
        shadow_view->flags = kSilhouetteViewFlags;
        shadow_view->depth_bias = config.fFakeCharacterShadowDepthBias;
        shadow_view->slope_scale_depth_bias = config.fFakeCharacterShadowSlopeScaledDepthBias;
    }
    resources::RenderView& view = *shadow_view;
    // The targets point at a texture that belongs to the material, which is why the entity's
    // destructor clears them before releasing the view.
    view.color_target = view.current_color_target = texture;
    view.scene = scene;
    core::Camera& camera = view.camera;
    // The projection is orthographic and just wide enough for the shadow: a radius of 0.5 gives a
    // picture 1 unit wide and high, with the far plane at 2.5.
    const float r = shadow_radius;
    camera.perspective = false;
    camera.left = -r;
    camera.right = r;
    camera.top = r;
    camera.bottom = -r;
    camera.near = kSilhouetteNear;
    camera.far = kSilhouetteDepth * r;
    // This is the same frame that update_fake_shadow hands to the shadow mesh, so the silhouette
    // lines up with the mesh that carries it.
    camera.frame = compute_shadow_frame(world_bounds_centre(*this), light_direction, r);
    // Must come after the planes and the frame are set, since the frustum follows from them.
    camera.update_frustum();
    resources::renderer().queue_view(&view);

    WaterInfo ignored;
    // The entity's normal drawing is reused with the light's view. What it learns about water is
    // thrown away, as it concerns only the scene's own drawing.
    render(view, ignored, true);
    if (linked_entity_id < 0)
        return;
    // The link is an id rather than a pointer, so a linked entity that has been removed is simply
    // not found. Only the meshes its animator poses are added, with that entity's own frame and
    // level-of-detail size.
    const Entity* linked = scene->find_entity(linked_entity_id);
    if (linked && linked->animator)
        linked->animator->render(view, linked->frame, linked->lod_size);
}

}  // namespace zyn::scene

// An entity's fake shadow: the receiver faces under it, searched again only
// after it moved a fifth of its shadow radius, and its near and far shadow
// meshes rebuilt over them for the view that draws the entity.

#include <algorithm>

#include "config/rendering_settings.h"
#include "core/light.h"
#include "resources/body.h"
#include "resources/body_contacts.h"
#include "resources/manifold.h"
#include "resources/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entity.h"
#include "scene/fake_shadow.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"

namespace {

constexpr uint32_t kReceiverQueryMask = 0x1200104;
constexpr uint32_t kOwnNormalFlags = 0x860000;  // face bodies whose own normal and points are used
// Slightly wider than the shadow, so faces just past its edge are still found.
constexpr float kCapsuleRadiusScale = 1.1f;
constexpr float kCapsuleDepth = 3.0f;            // radii below the shadow origin
constexpr float kQueryMargin = 0.1f;
// With a shadow radius of 1.5 the receivers are searched again after a move of more than 0.3.
constexpr float kResearchDistance = 0.2f;        // of the shadow radius
constexpr float kFarShadowWeightScale = 0.9f;

Vec3 world_bounds_centre(const Entity& entity)
{
    // The bounds are in the entity's own space; the frame takes their centre into the world.
    const Vec3 local = ((entity.bounds.min + entity.bounds.max) * 0.5f).to_vec3();
    return entity.frame.transform_point(local);
}

// The dominant light: the sun's direction and colour.
bool dominant_light(const Scene& scene, Vec3& direction, Vec3& color)
{
    // Without a sun both outputs stay untouched, so callers must check the result before using
    // them.
    const Light* sun = scene.find_sun_light();
    if (!sun)
        return false;
    direction = sun->direction.to_vec3();
    color = {sun->color.r, sun->color.g, sun->color.b};
    return true;
}

// A receiver's points: the manifold face's vertices with their normals and
// light values, or the face body's own points and normal when it is flagged.
bool receiver_of(const Scene& scene, const FaceBody& face, ShadowReceiver& out)
{
    const Manifold* manifold = scene.collision_manifold.get();
    const bool own_normal = (face.flags & kOwnNormalFlags) != 0;
    out.flagged_body = own_normal;
    // The body's own points also serve when there is no manifold or owner is not a valid face
    // index. They share the face normal and carry no light value.
    if (own_normal || !manifold || face.owner < 0 || face.owner >= static_cast<intptr_t>(manifold->faces.size())) {
        if (face.point_count < 3 || face.point_count > kMaxShadowReceiverPoints)
            return false;
        out.count = face.point_count;
        for (int32_t i = 0; i < face.point_count; ++i)
            out.points[static_cast<size_t>(i)] = {face.world_points[i].to_vec3(), face.normal.to_vec3(), 0.0f};
        return true;
    }
    const ManifoldFace& source = manifold->faces[static_cast<size_t>(face.owner)];
    if (source.count < 3 || source.count > kMaxShadowReceiverPoints)
        return false;
    out.count = source.count;
    for (int32_t i = 0; i < source.count; ++i) {
        const int32_t v = source.vertex[static_cast<size_t>(i)];
        // One bad index refuses the whole face. out may be partly filled by then, so a false
        // result means it has to be discarded.
        if (v < 0 || v >= static_cast<int32_t>(manifold->vertices.size()))
            return false;
        const ManifoldVertex& vertex = manifold->vertices[static_cast<size_t>(v)];
        // Negative light values are raised to 0, the value that stands for none.
        out.points[static_cast<size_t>(i)] = {vertex.position, vertex.normal, std::max(vertex.light, 0.0f)};
    }
    return true;
}

}  // namespace

// Defined here, where Mesh is a full type, as the unique_ptr members need.
FakeShadowState::FakeShadowState() = default;
FakeShadowState::~FakeShadowState() = default;

void Entity::collect_shadow_receivers()
{
    // fake_shadow must already exist; update_fake_shadow() creates it before calling this.
    FakeShadowState& state = *fake_shadow;
    // Cleared before the light is looked up, so a scene without a sun leaves no old receivers
    // behind.
    state.receivers.clear();
    Vec3 light_direction, light_color;
    if (!scene || !dominant_light(*scene, light_direction, light_color))
        return;
    const Vec3 centre = world_bounds_centre(*this);
    const Position shadow_frame = compute_shadow_frame(centre, light_direction, shadow_radius);
    // u points against the light, so subtracting it follows the light downwards. A shadow radius
    // of 2 gives a capsule of radius 2.2 whose segment runs 6 from the bounds centre.
    const Vec3 bottom = centre - shadow_frame.u.to_vec3() * (kCapsuleDepth * shadow_radius);
    CapsuleBody capsule;
    capsule.set_segment(kCapsuleRadiusScale * shadow_radius, Vec4{centre.x, centre.y, centre.z, 0.0f},
                        Vec4{bottom.x, bottom.y, bottom.z, 0.0f});
    const Vec4 margin{kQueryMargin, kQueryMargin, kQueryMargin, 0.0f};
    BodyList found;
    // A coarse search by the capsule's box; the loop below narrows the result face by face.
    scene->collect_objects_in_rect(capsule.min - margin, capsule.max + margin, kReceiverQueryMask, found);
    const Vec3 up = shadow_frame.u.to_vec3();
    for (Body* body : found) {
        // Past the limit further faces are dropped in the order found, not by distance.
        if (static_cast<int32_t>(state.receivers.size()) >= kMaxShadowReceivers)
            break;
        if (body->type() != BodyType::face || body->owner < 0)
            continue;
        const auto& face = static_cast<const FaceBody&>(*body);
        ShadowReceiver receiver;
        if (!receiver_of(*scene, face, receiver))
            continue;
        // Faces taken from the manifold are judged by their first vertex's normal, flagged ones by
        // the body's own.
        const Vec3 normal = (face.flags & kOwnNormalFlags) != 0 || !scene->collision_manifold
                                ? face.normal.to_vec3()
                                : receiver.points[0].normal;
        // Faces turned away from the light are dropped first, which spares them the capsule test.
        if (up.dot(normal) <= 0.0f || collide_bodies(capsule, face, 0, nullptr, false) == 0)
            continue;
        Vec3 points[kMaxShadowReceiverPoints];
        for (int32_t i = 0; i < receiver.count; ++i)
            points[i] = receiver.points[static_cast<size_t>(i)].position;
        if (shadow_receiver_is_outside(shadow_frame, shadow_radius, points, receiver.count))
            continue;
        state.receivers.push_back(receiver);
    }
}

void Entity::update_fake_shadow(RenderView& view, bool near, bool far)
{
    if (!fake_shadow)
        fake_shadow = std::make_unique<FakeShadowState>();
    FakeShadowState& state = *fake_shadow;
    Vec3 light_direction, light_color;
    // Without a light nothing is drawn, and the search origin is left as it was, so the search
    // still happens once a light is back.
    if (!scene || !dominant_light(*scene, light_direction, light_color))
        return;
    const Vec3 here = origin();
    // Measured from the place of the last search, not from the last frame, so slow movement adds
    // up until it triggers a new one.
    if ((here - state.last_receiver_origin).length() > kResearchDistance * shadow_radius) {
        collect_shadow_receivers();
        state.last_receiver_origin = here;
    }
    // Taken afresh on every call, so the shadow follows the entity smoothly while the receivers
    // are reused.
    const Vec3 centre = world_bounds_centre(*this);
    ShadowLighting lighting;
    lighting.light_color = light_color;
    lighting.ambient_color = {scene->ambient_color.r, scene->ambient_color.g, scene->ambient_color.b};
    if (const Light* fill = scene->find_fill_light()) {
        lighting.has_fill_light = true;
        lighting.fill_light_color = {fill->color.r, fill->color.g, fill->color.b};
    }
    // Shared by both meshes; near and weight are set again before each build.
    ShadowMeshInputs inputs;
    inputs.frame = compute_shadow_frame(centre, light_direction, shadow_radius);
    inputs.entity_origin = centre;
    inputs.shadow_radius = shadow_radius;
    inputs.detail_factor = detail_factor;
    inputs.shadow_strength = shadow_strength;
    inputs.shadow_color = settings::fake_character_shadows.uFakeCharacterShadowColor;
    const Position identity;
    if (near) {
        // Created on first use and then kept, so an entity that never shows a near shadow never
        // allocates its mesh.
        if (!state.near_mesh)
            state.near_mesh = create_shadow_mesh();
        inputs.near = true;
        inputs.weight = near_shadow_weight;
        build_shadow_mesh(*state.near_mesh, state.receivers, lighting, inputs);
        state.near_mesh->submit_to_view(view, identity);
        fake_shadow_drawn = true;
    }
    if (far) {
        if (!state.far_mesh)
            state.far_mesh = create_shadow_mesh();
        inputs.near = false;
        // A far weight of 0.5 is passed on as 0.45.
        inputs.weight = kFarShadowWeightScale * far_shadow_weight;
        build_shadow_mesh(*state.far_mesh, state.receivers, lighting, inputs);
        // Set on every draw for the far mesh only; the near mesh keeps the material it already
        // has.
        state.far_mesh->set_material(resource_manager().get_shadow_default_material());
        state.far_mesh->submit_to_view(view, identity);
    }
}

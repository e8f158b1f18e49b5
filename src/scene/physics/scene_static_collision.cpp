// Static collision: the site's terrain and static geometry arrive as one
// manifold whose faces become face bodies in the object grid; scene props
// and flora with collision add their bodies with a rigid body in the
// physics world and, for sound, an occlusion geometry.

#include "scene/physics/scene_static_collision.h"

#include <utility>

#include "core/log/log.h"
#include "core/math/position.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/physics_transform.h"
#include "scene/scene.h"
#include "sound/sound_system.h"

namespace zyn::scene {

namespace {

constexpr uint32_t kDynamicBodyFlag = 0x20000;
constexpr uint32_t kSilentBodyFlags = 0x8002;  // bodies that never occlude sound
constexpr float kDynamicMass = 30.0f;
constexpr float kDynamicFriction = 0.8f;
constexpr float kStaticFriction = 2.0f;

// Each vertex's normal: the faces' normals around it weighted by their areas.
void smooth_vertex_normals(resources::Manifold& manifold)
{
    // The sums start from zero, so normals that came with the manifold do not weigh in.
    for (resources::ManifoldVertex& vertex : manifold.vertices)
        vertex.normal = core::Vec3();
    const auto vertex_count = static_cast<int32_t>(manifold.vertices.size());
    for (const resources::ManifoldFace& face : manifold.faces) {
        for (int32_t i = 0; i < face.count; ++i) {
            const int32_t v = face.vertex[static_cast<size_t>(i)];
            // Corners with an index outside the vertex list are skipped. Where a face of area 3
            // facing z meets one of area 1 facing x, the sum (1, 0, 3) becomes about (0.32, 0,
            // 0.95), leaning to the larger face.
            if (v >= 0 && v < vertex_count)
                manifold.vertices[static_cast<size_t>(v)].normal += face.normal * face.area;
        }
    }
    for (resources::ManifoldVertex& vertex : manifold.vertices)
        vertex.normal.normalize();
}

}  // namespace

// Takes over the manifold and makes one body per face. A null manifold just drops the one held
// before and adds no bodies.
void Scene::set_static_collision(std::unique_ptr<resources::Manifold> manifold)
{
    collision_manifold = std::move(manifold);
    if (!collision_manifold)
        return;
    resources::Manifold& target = *collision_manifold;
    const auto vertex_count = static_cast<int32_t>(target.vertices.size());
    core::Position identity;
    identity.set_identity();
    for (int32_t i = 0; i < target.face_count(); ++i) {
        resources::ManifoldFace& face = target.faces[static_cast<size_t>(i)];
        core::Vec4 points[resources::FaceBody::kMaxPoints];
        int32_t count = 0;
        // Corners beyond kMaxPoints are dropped so the fixed array cannot overflow. Bad indices
        // are left out as well, so a face of 4 with one bad index gives a body of 3 points.
        for (int32_t k = 0; k < face.count && k < resources::FaceBody::kMaxPoints; ++k) {
            const int32_t v = face.vertex[static_cast<size_t>(k)];
            if (v >= 0 && v < vertex_count)
                points[count++] = target.vertices[static_cast<size_t>(v)].position.to_vec4();
        }
        auto body = std::make_unique<resources::FaceBody>(points, count);
        body->user_value = face.user_value;
        body->flags = face.flags;
        // The owner is the face's index in the manifold, which leads from a body back to its face.
        body->set_owner(i);
        // The points are already in the manifold's space, so the body needs no placement of its
        // own.
        body->set_frame(identity);
        // The face only borrows the body; static_bodies owns it, and moving the unique_ptr there
        // leaves this address valid.
        face.body = body.get();
        bin_body(*body);
        static_bodies.push_back(std::move(body));
    }
    smooth_vertex_normals(target);
}

// The scene keeps the body in its manifold, list and grid whatever happens next. A null result
// means only that no rigid body stands for it in the physics world, not that the body was refused.
platform::PhysicsBody* Scene::add_physics_body(std::unique_ptr<resources::Body> owned, const core::Position& frame,
                                               bool keyframed)
{
    // Taken before the pointer is moved into static_bodies; the body stays where it is, so the
    // reference holds for the rest of the method.
    resources::Body& body = *owned;
    // A scene without static collision gets an empty manifold here, so that add_body has one to go
    // into.
    if (!collision_manifold)
        collision_manifold = std::make_unique<resources::Manifold>();
    collision_manifold->add_body(body);
    static_bodies.push_back(std::move(owned));
    bin_body(body);

    PhysicsBridge& bridge = physics_bridge();
    if (!bridge.has_world())
        return nullptr;
    platform::PhysicsBodyInfo info;
    info.shape = make_shape_from_body(*bridge.kit(), body, frame);
    if (!info.shape) {
        core::log_warning("A collision body has no physics shape: it stays out of the physics world");
        return nullptr;
    }
    info.restitution = 0.0f;
    // The flag wins over the keyframed argument, which matters only for bodies without it.
    if (body.flags & kDynamicBodyFlag) {
        info.mass = kDynamicMass;
        info.friction = kDynamicFriction;
        info.motion = platform::PhysicsMotion::dynamic;
        // Only a warning: the mesh still goes into the world as a dynamic body.
        if (info.shape->kind() == platform::PhysicsShapeKind::mesh)
            core::log_performance_warning_once("Triangular collision mesh uses dynamic physics");
    } else {
        info.mass = 0.0f;
        info.friction = kStaticFriction;
        info.motion = keyframed ? platform::PhysicsMotion::keyframed : platform::PhysicsMotion::fixed;
    }
    info.collision_layer = collision_layer_for_flags(body.flags);
    info.transform = to_physics_transform(frame);
    platform::PhysicsBody* rigid_body = bridge.world()->add_body(info);
    if (!rigid_body) {
        core::log_warning("The physics kit could not make a rigid body for a collision body");
        return nullptr;
    }
    // Here user_data points to the collision body, while a ragdoll bone's points to its
    // RagdollBodyListener. Code that reads it must know which kind of rigid body it has before
    // casting.
    rigid_body->user_data = &body;
    bridge.register_body(&body, rigid_body);
    // Only moving bodies meet the faces the filter guards against.
    if (info.motion == platform::PhysicsMotion::dynamic)
        bridge.add_contact_filter(*rigid_body);
    return rigid_body;
}

platform::GeometryHandle create_entity_sound_geometry(const resources::Body& body, const core::Position& frame,
                                                      const core::Vec3& scale, float occlusion_factor)
{
    return create_entity_sound_geometry(sound::sound_system(), body, frame, scale, occlusion_factor);
}

platform::GeometryHandle create_entity_sound_geometry(sound::SoundSystem& sound, const resources::Body& body,
                                                      const core::Position& frame, const core::Vec3& scale,
                                                      float occlusion_factor)
{
    const platform::GeometryHandle geometry = sound.create_sound_geometry(&body, occlusion_factor);
    // An empty handle goes straight back, so nothing is placed for a geometry that was not made.
    if (!geometry)
        return geometry;
    // The audio side turns the other way round: its axes are the frame's columns.
    const core::Vec3 forward{frame.s.z, frame.f.z, frame.u.z};
    // For a pure rotation the columns are the inverse's rows. A frame turned a quarter about z,
    // with s = (0, 1, 0) and f = (-1, 0, 0), gives up = (1, 0, 0), the opposite of f.
    const core::Vec3 up{frame.s.y, frame.f.y, frame.u.y};
    // Either of the two bits in the mask is enough to make the geometry inactive; it is still
    // created and placed.
    sound.place_sound_geometry(geometry, scale, frame.origin.to_vec3(), forward, up,
                               (body.flags & kSilentBodyFlags) == 0);
    return geometry;
}

}  // namespace zyn::scene

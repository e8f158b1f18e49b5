/*
 * Stands in for a physics engine without simulating one: shapes, bodies, systems and proxies are
 * plain records of what they were created with. The kit makes shapes and worlds, and a world owns
 * its bodies, systems and proxies through unique pointers, handing out raw pointers that last
 * until removal or the end of the world. Contacts and collected points come from the caller: touch
 * and add_contact pass them on to the bodies' listeners, and a proxy replays the points stored in
 * it.
 */
#include "platform/physics/fake_physics_kit.h"

#include <algorithm>
#include <utility>

namespace zyn::platform {

// Returns the concrete type so that each create function can fill in its own fields before the
// shape goes out as a PhysicsShapeRef. The count rises here, so a list refused before this call is
// not counted.
std::shared_ptr<FakePhysicsShape> FakePhysicsKit::make(PhysicsShapeKind kind)
{
    auto shape = std::make_shared<FakePhysicsShape>();
    shape->shape_kind = kind;
    ++m_shapes_made;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_sphere_shape(float radius)
{
    auto shape = make(PhysicsShapeKind::sphere);
    shape->radius = radius;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_translate_shape(PhysicsShapeRef child, const PhysicsVector& offset)
{
    auto shape = make(PhysicsShapeKind::translate);
    shape->offset = offset;
    shape->child = std::move(child);
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_capsule_shape(const PhysicsVector& a, const PhysicsVector& b, float radius)
{
    auto shape = make(PhysicsShapeKind::capsule);
    shape->radius = radius;
    shape->points[0] = a;
    shape->points[1] = b;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_triangle_shape(const PhysicsVector& a, const PhysicsVector& b,
                                                      const PhysicsVector& c)
{
    auto shape = make(PhysicsShapeKind::triangle);
    shape->points[0] = a;
    shape->points[1] = b;
    shape->points[2] = c;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_box_shape(const PhysicsVector& half_extents, float convex_radius)
{
    auto shape = make(PhysicsShapeKind::box);
    shape->half_extents = half_extents;
    shape->radius = convex_radius;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_list_shape(const std::vector<PhysicsShapeRef>& parts)
{
    if (parts.empty()) {
        report("list shape of no parts refused");
        return nullptr;
    }
    auto shape = make(PhysicsShapeKind::list);
    shape->parts = parts;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_mesh_shape(const std::vector<PhysicsVector>& vertices,
                                                  const std::vector<int32_t>& indices, float convex_radius)
{
    auto shape = make(PhysicsShapeKind::mesh);
    shape->vertices = vertices;
    shape->indices = indices;
    shape->radius = convex_radius;
    return shape;
}

std::unique_ptr<PhysicsWorld> FakePhysicsKit::create_world(const PhysicsWorldInfo& info)
{
    if (refuse_worlds) {
        report("world refused: out of memory");
        return nullptr;
    }
    auto world = std::make_unique<FakePhysicsWorld>(info);
    // A plain pointer beside the caller's ownership: it does not keep the world alive, so it must
    // not be followed once the caller has destroyed the world.
    m_last_world = world.get();
    return world;
}

PhysicsBody* FakePhysicsWorld::add_body(const PhysicsBodyInfo& body_info)
{
    if (refuse_bodies || !body_info.shape)
        return nullptr;
    // The vector holds pointers to bodies, so the address handed out stays the same when the
    // vector grows or another body is erased.
    bodies.push_back(std::make_unique<FakePhysicsBody>(body_info));
    return bodies.back().get();
}

bool FakePhysicsWorld::remove_body(PhysicsBody* body)
{
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& b) { return b.get() == body; });
    if (it == bodies.end())
        return false;
    bodies.erase(it);
    return true;
}

PhysicsSystem* FakePhysicsWorld::create_system()
{
    systems.push_back(std::make_unique<FakePhysicsSystem>(*this));
    return systems.back().get();
}

bool FakePhysicsWorld::remove_system(PhysicsSystem* system)
{
    auto it = std::find_if(systems.begin(), systems.end(), [&](const auto& s) { return s.get() == system; });
    if (it == systems.end())
        return false;
    // The world owns the bodies and the system only lists them, so they have to be removed by
    // hand, and before the erase below destroys the list being walked.
    for (FakePhysicsBody* body : (*it)->bodies)
        remove_body(body);
    systems.erase(it);
    return true;
}

PhysicsBody* FakePhysicsSystem::add_body(const PhysicsBodyInfo& info)
{
    // The cast holds because the world's add_body makes nothing but FakePhysicsBody. A refused
    // body comes back null and stays out of the system's list.
    auto* body = static_cast<FakePhysicsBody*>(m_world.add_body(info));
    if (body)
        bodies.push_back(body);
    return body;
}

bool FakePhysicsSystem::add_ragdoll_joint(PhysicsBody& body, PhysicsBody& parent, const PhysicsRagdollJoint& joint)
{
    // Membership goes by address: both ends of a joint must have been added through this system,
    // and a body added straight to the world is turned down.
    auto mine = [&](PhysicsBody& b) { return std::find(bodies.begin(), bodies.end(), &b) != bodies.end(); };
    if (!mine(body) || !mine(parent))
        return false;
    joints.push_back({&body, &parent, joint});
    return true;
}

void FakePhysicsWorld::step(float seconds)
{
    steps.push_back(seconds);
    for (auto& body : bodies) {
        // Only keyframed bodies move in a step, and only once a keyframe has been applied; before
        // that the target holds nothing asked for. The body lands on its target in one step,
        // whatever the length of the step.
        if (body->info.motion == PhysicsMotion::keyframed && body->keyframes_applied > 0)
            body->current = body->keyframe_target;
    }
}

void FakePhysicsWorld::touch(PhysicsBody& a, PhysicsBody& b, const PhysicsContactPoint& point_on_a)
{
    if (a.contact_listener)
        a.contact_listener->contact_point(a, b, point_on_a);
    // The second listener sees the contact from its own side: the bodies swap places and a normal
    // of (0, 1, 0) arrives as (0, -1, 0). The copy leaves the caller's point as it was.
    if (b.contact_listener) {
        PhysicsContactPoint turned = point_on_a;
        turned.normal = {-point_on_a.normal.x, -point_on_a.normal.y, -point_on_a.normal.z};
        b.contact_listener->contact_point(b, a, turned);
    }
}

bool FakePhysicsWorld::add_contact(PhysicsBody& a, PhysicsBody& b, const PhysicsContactAdded& point_on_a)
{
    bool stands = !a.contact_listener || a.contact_listener->contact_point_added(a, b, point_on_a);
    if (b.contact_listener) {
        const PhysicsVector& n = point_on_a.normal;
        PhysicsContactAdded turned = point_on_a;
        turned.normal = {-n.x, -n.y, -n.z};
        turned.body_part = point_on_a.other_part;
        turned.body_surface_normal = point_on_a.other_surface_normal;
        turned.other_part = point_on_a.body_part;
        turned.other_surface_normal = point_on_a.body_surface_normal;
        // The call stands before stands in the condition so that b's listener is still told when
        // a's has already refused the point. One refusal from either side is enough to drop it.
        stands = b.contact_listener->contact_point_added(b, a, turned) && stands;
    }
    return stands;
}

PhysicsCharacterProxy* FakePhysicsWorld::add_character_proxy(const PhysicsCharacterInfo& proxy_info)
{
    if (refuse_bodies || !proxy_info.shape)
        return nullptr;
    proxies.push_back(std::make_unique<FakeCharacterProxy>(proxy_info));
    return proxies.back().get();
}

bool FakePhysicsWorld::remove_character_proxy(PhysicsCharacterProxy* proxy)
{
    auto it = std::find_if(proxies.begin(), proxies.end(), [&](const auto& p) { return p.get() == proxy; });
    if (it == proxies.end())
        return false;
    proxies.erase(it);
    return true;
}

void FakeCharacterProxy::integrate(float seconds, PhysicsPointCollector& cast, PhysicsPointCollector& start)
{
    integrations.push_back(seconds);
    // The move is velocity times time and takes no notice of the points handed out below: 2 along
    // x for 0.5 seconds adds 1 to x.
    current.position.x += linear.x * seconds;
    current.position.y += linear.y * seconds;
    current.position.z += linear.z * seconds;
    for (const PhysicsCollectedPoint& point : cast_points)
        cast.add(point);
    for (const PhysicsCollectedPoint& point : start_points)
        start.add(point);
}

int32_t FakeCharacterProxy::closest_points(float max_distance, PhysicsClosestPoints& out) const
{
    out.count = 0;
    for (const PhysicsCollectedPoint& point : near_points) {
        if (point.distance > max_distance)
            continue;
        int32_t at = out.count;
        // Walks back past the farther points to find the new one's place, which keeps the output
        // sorted nearest first. Distances 3, 1, 2 end as 1, 2, 3 where there is room, and equal
        // distances keep the order they were stored in.
        while (at > 0 && out.points[static_cast<size_t>(at - 1)].distance > point.distance)
            --at;
        if (at >= kClosestPointCapacity)
            continue;
        // Shifts from the back so that no point is overwritten before it has been copied. When the
        // output is full the start is held to the last slot, and the farthest point falls off.
        for (int32_t i = std::min(out.count, kClosestPointCapacity - 1); i > at; --i)
            out.points[static_cast<size_t>(i)] = out.points[static_cast<size_t>(i - 1)];
        out.points[static_cast<size_t>(at)] = point;
        out.count = std::min(out.count + 1, kClosestPointCapacity);
    }
    return out.count;
}

}  // namespace zyn::platform

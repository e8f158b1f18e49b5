// The Bullet world behind the kit's world. Bullet has no layer filter of its
// own: one broad-phase filter callback reads each body's layer from its user
// index and asks the installed matrix. Keyframed bodies are Bullet's
// kinematic bodies, moved here before every step by the velocities a hard
// keyframe gave them, so Bullet sees their motion and pushes dynamic bodies.
//
// Listeners may reject contact points as they are found: Bullet's
// contact-added callback (every body asks for it) asks both bodies'
// listeners and marks a rejected point; the world takes the marked points
// out of their manifolds before the solver runs, so they push nothing and
// are not reported. A point found again in a later step is asked again.

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btTransformUtil.h>

#include "platform/physics/bullet_character_proxy.h"
#include "platform/physics/bullet_shape.h"
#include "platform/physics/bullet_world_changes.h"
#include "platform/physics/physics_inertia.h"
#include "platform/physics/physics_world.h"

namespace zyn::platform {

namespace {

class BulletWorld;

// A bit of Bullet's per-point flags that Bullet itself leaves alone.
constexpr int kRejectedContactFlag = 1 << 20;
constexpr float kMostStillSecondsBeforeSleep = 10.0f;

PhysicsBody* kit_body_of(const btCollisionObject* object)
{
    return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}

// The part of a body a contact met and its outward face normal (world space).
void describe_part(const btCollisionObjectWrapper& wrapper, const btVector3& outward_contact_normal,
                   PhysicsShapeKind& part, PhysicsVector& surface_normal)
{
    const btCollisionShape* shape = wrapper.getCollisionShape();
    surface_normal = from_bullet(outward_contact_normal);
    const int whole = wrapper.getCollisionObject()->getUserIndex2();
    part = whole >= 0 && whole <= static_cast<int>(PhysicsShapeKind::mesh) ? static_cast<PhysicsShapeKind>(whole)
                                                                           : PhysicsShapeKind::mesh;
    if (shape && shape->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        part = PhysicsShapeKind::triangle;
        const auto* triangle = static_cast<const btTriangleShape*>(shape);
        const btVector3 n = (triangle->m_vertices1[1] - triangle->m_vertices1[0])
                                .cross(triangle->m_vertices1[2] - triangle->m_vertices1[0]);
        if (n.length2() > SIMD_EPSILON)
            surface_normal = from_bullet(wrapper.getWorldTransform().getBasis() * n.normalized());
    }
}

bool contact_added(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper_a, int, int,
                   const btCollisionObjectWrapper* wrapper_b, int, int)
{
    PhysicsBody* a = kit_body_of(wrapper_a->getCollisionObject());
    PhysicsBody* b = kit_body_of(wrapper_b->getCollisionObject());
    if (!a || !b || (!a->contact_listener && !b->contact_listener))
        return false;
    const btVector3& n = point.m_normalWorldOnB;  // from B towards A
    PhysicsContactAdded on_a;
    on_a.position = from_bullet(point.getPositionWorldOnA());
    on_a.normal = from_bullet(n);
    describe_part(*wrapper_a, -n, on_a.body_part, on_a.body_surface_normal);
    describe_part(*wrapper_b, n, on_a.other_part, on_a.other_surface_normal);
    bool stands = !a->contact_listener || a->contact_listener->contact_point_added(*a, *b, on_a);
    if (b->contact_listener) {
        PhysicsContactAdded on_b;
        on_b.position = from_bullet(point.getPositionWorldOnB());
        on_b.normal = from_bullet(-n);
        on_b.body_part = on_a.other_part;
        on_b.body_surface_normal = on_a.other_surface_normal;
        on_b.other_part = on_a.body_part;
        on_b.other_surface_normal = on_a.body_surface_normal;
        stands = b->contact_listener->contact_point_added(*b, *a, on_b) && stands;
    }
    if (!stands)
        point.m_contactPointFlags |= kRejectedContactFlag;
    return false;  // friction and restitution unchanged
}

// Takes the points the listeners rejected out before the solver sees them.
class FilteredDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void solveConstraints(btContactSolverInfo& info) override
    {
        btDispatcher* dispatcher = getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
            for (int k = manifold->getNumContacts() - 1; k >= 0; --k) {
                if (manifold->getContactPoint(k).m_contactPointFlags & kRejectedContactFlag)
                    manifold->removeContactPoint(k);
            }
        }
        btDiscreteDynamicsWorld::solveConstraints(info);
    }
};

class BulletBody final : public PhysicsBody {
public:
    BulletBody(BulletWorld& world, const PhysicsBodyInfo& info);

    [[nodiscard]] PhysicsMotion motion() const override { return m_motion; }
    [[nodiscard]] PhysicsTransform transform() const override { return from_bullet(m_body->getWorldTransform()); }
    void set_transform(const PhysicsTransform& transform) override;
    [[nodiscard]] PhysicsVector linear_velocity() const override
    {
        return m_motion == PhysicsMotion::keyframed ? from_bullet(m_keyframe_linear)
                                                    : from_bullet(m_body->getLinearVelocity());
    }
    [[nodiscard]] PhysicsVector angular_velocity() const override
    {
        return m_motion == PhysicsMotion::keyframed ? from_bullet(m_keyframe_angular)
                                                    : from_bullet(m_body->getAngularVelocity());
    }
    void set_velocities(const PhysicsVector& linear, const PhysicsVector& angular) override
    {
        m_keyframe_linear = to_bullet(linear);
        m_keyframe_angular = to_bullet(angular);
        if (m_motion == PhysicsMotion::dynamic) {
            m_body->setLinearVelocity(m_keyframe_linear);
            m_body->setAngularVelocity(m_keyframe_angular);
            m_body->activate(true);
        }
    }
    void apply_hard_keyframe(const PhysicsTransform& target, float seconds) override
    {
        if (!(seconds > 0.0f))
            return;
        btVector3 linear;
        btVector3 angular;
        btTransformUtil::calculateVelocity(m_body->getWorldTransform(), to_bullet(target), seconds, linear, angular);
        set_velocities(from_bullet(linear), from_bullet(angular));
    }
    [[nodiscard]] bool is_active() const override { return m_body->isActive(); }
    void activate() override { m_body->activate(true); }
    // Asleep, a body is neither integrated nor solved, and Bullet keeps it
    // asleep while every body of its island sleeps.
    void put_to_sleep() override
    {
        if (m_motion != PhysicsMotion::dynamic)
            return;
        m_body->setLinearVelocity(btVector3(0, 0, 0));
        m_body->setAngularVelocity(btVector3(0, 0, 0));
        m_body->clearForces();
        m_body->setActivationState(ISLAND_SLEEPING);
    }
    void apply_point_impulse(const PhysicsVector& impulse, const PhysicsVector& point) override
    {
        if (m_motion != PhysicsMotion::dynamic)
            return;
        m_body->activate(true);
        m_body->applyImpulse(to_bullet(impulse), to_bullet(point) - m_body->getCenterOfMassPosition());
    }
    // The force over the time is the impulse it gives.
    void apply_force(const PhysicsVector& force, float seconds) override
    {
        if (m_motion != PhysicsMotion::dynamic)
            return;
        m_body->activate(true);
        m_body->applyCentralImpulse(to_bullet(force) * seconds);
    }
    [[nodiscard]] uint32_t collision_layer() const override { return static_cast<uint32_t>(m_body->getUserIndex()); }
    void set_collision_layer(uint32_t layer) override;
    void set_shape(PhysicsShapeRef shape) override;
    void set_material(const PhysicsBodyMaterial& material) override;
    [[nodiscard]] PhysicsBodyMaterial material() const override
    {
        return {m_mass, static_cast<float>(m_body->getFriction()), static_cast<float>(m_body->getRestitution()),
                static_cast<float>(m_body->getLinearDamping())};
    }

    // Keyframed bodies: moves the body along its velocities by `seconds`;
    // whether it moved.
    bool advance_keyframed(btScalar seconds)
    {
        if (m_motion != PhysicsMotion::keyframed || (m_keyframe_linear.isZero() && m_keyframe_angular.isZero()))
            return false;
        btTransform next;
        btTransformUtil::integrateTransform(m_body->getWorldTransform(), m_keyframe_linear, m_keyframe_angular, seconds,
                                            next);
        m_body->setWorldTransform(next);
        return true;
    }
    // Whether the solver may have moved the body in the last step: only an
    // awake dynamic body moves, and one that moved is still awake after it.
    [[nodiscard]] bool may_have_moved() const { return m_motion == PhysicsMotion::dynamic && m_body->isActive(); }

    btRigidBody& body() { return *m_body; }

private:
    void set_mass_properties();

    BulletWorld& m_world;
    PhysicsMotion m_motion;
    float m_mass;
    PhysicsShapeRef m_shape;
    std::unique_ptr<btRigidBody> m_body;
    btVector3 m_keyframe_linear{0, 0, 0};
    btVector3 m_keyframe_angular{0, 0, 0};
};

// Bullet has no ragdoll joint of the kit's shape (asymmetric cone, plane
// and twist limits): a cone-twist joint stands in, its cone centred between
// the cone limits, its swing towards the plane axis held to the plane
// limits, and its twist centred between the twist limits.
class BulletSystem final : public PhysicsSystem {
public:
    explicit BulletSystem(BulletWorld& world) : m_world(world) {}

    PhysicsBody* add_body(const PhysicsBodyInfo& info) override;
    bool add_ragdoll_joint(PhysicsBody& body, PhysicsBody& parent, const PhysicsRagdollJoint& joint) override;
    void project_joints() override;
    void balance_inertias(PhysicsBody& root, float factor) override;
    void set_system_group(int32_t group) override;
    [[nodiscard]] int32_t system_group() const override { return m_group; }
    [[nodiscard]] int32_t body_count() const override { return static_cast<int32_t>(m_bodies.size()); }
    [[nodiscard]] PhysicsBody* body(int32_t index) const override
    {
        return index >= 0 && index < body_count() ? m_bodies[index] : nullptr;
    }
    // Takes the joints out of the world and the bodies with them.
    void remove_all();

private:
    [[nodiscard]] bool owns(const PhysicsBody& body) const
    {
        return std::find(m_bodies.begin(), m_bodies.end(), &body) != m_bodies.end();
    }

    // Joined bodies of a system group skip each other's collisions.
    void apply_group(btTypedConstraint& joint) const
    {
        const bool ignore = m_group > 0;
        joint.getRigidBodyA().setIgnoreCollisionCheck(&joint.getRigidBodyB(), ignore);
        joint.getRigidBodyB().setIgnoreCollisionCheck(&joint.getRigidBodyA(), ignore);
    }

    BulletWorld& m_world;
    std::vector<BulletBody*> m_bodies;  // owned by the world
    std::vector<std::unique_ptr<btConeTwistConstraint>> m_joints;
    int32_t m_group = 0;
};

// Bullet's default rule (static bodies do not meet static bodies) and then
// the layer matrix.
struct LayerFilterCallback final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        const bool by_groups = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                               (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
        if (!by_groups)
            return false;
        const auto* object_a = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* object_b = static_cast<const btCollisionObject*>(b->m_clientObject);
        return filter.collides(object_a->getUserIndex(), object_b->getUserIndex());
    }

    PhysicsLayerFilter filter;
};

class BulletWorld final : public PhysicsWorld {
public:
    BulletWorld(const PhysicsWorldInfo& info, PhysicsReportHandler report)
        : m_report(report)
        , m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broad_phase, &m_solver, &m_configuration)
    {
        m_world.setGravity(to_bullet(info.gravity));
        m_world.getSolverInfo().m_numIterations = std::clamp(info.solver_iterations, 1, 64);
        m_world.getPairCache()->setOverlapFilterCallback(&m_filter);
        if (info.still_seconds_before_sleep > 0.0f)
            gDeactivationTime = std::min(info.still_seconds_before_sleep, kMostStillSecondsBeforeSleep);
        gContactAddedCallback = contact_added;
    }

    ~BulletWorld() override
    {
        for (auto& system : m_systems)
            system->remove_all();
        for (auto& body : m_bodies)
            m_world.removeRigidBody(&body->body());
    }

    PhysicsSystem* create_system() override
    {
        m_systems.push_back(std::make_unique<BulletSystem>(*this));
        return m_systems.back().get();
    }

    bool remove_system(PhysicsSystem* system) override
    {
        auto it = std::find_if(m_systems.begin(), m_systems.end(), [&](const auto& s) { return s.get() == system; });
        if (it == m_systems.end())
            return false;
        (*it)->remove_all();
        m_systems.erase(it);
        return true;
    }

    btDiscreteDynamicsWorld& dynamics() { return m_world; }

    void set_layer_filter(const PhysicsLayerFilter& filter) override
    {
        note_change();
        m_filter.filter = filter;
        for (auto& body : m_bodies)
            recheck(body->body());
    }

    PhysicsBody* add_body(const PhysicsBodyInfo& info) override
    {
        if (!bullet_shape_of(info.shape)) {
            report("rigid body refused: it has no shape of this kit");
            return nullptr;
        }
        if (info.motion == PhysicsMotion::dynamic && !(info.mass > 0.0f)) {
            report("rigid body refused: a dynamic body needs a mass above 0");
            return nullptr;
        }
        auto body = std::make_unique<BulletBody>(*this, info);
        BulletBody* result = body.get();
        note_change();
        m_world.addRigidBody(&result->body());
        m_bodies.push_back(std::move(body));
        return result;
    }

    bool remove_body(PhysicsBody* body) override
    {
        auto it = std::find_if(m_bodies.begin(), m_bodies.end(), [&](const auto& b) { return b.get() == body; });
        if (it == m_bodies.end())
            return false;
        note_change();
        m_world.removeRigidBody(&(*it)->body());
        m_bodies.erase(it);
        return true;
    }

    void step(float seconds) override
    {
        if (!(seconds > 0.0f))
            return;
        // A step moves bodies, and brings the broadphase's boxes up to where
        // the bodies stood when it began: a change before it, or a body moved
        // in the last step, changes the world again here. Where nothing
        // changed since the last step, only the bodies that are not fixed
        // can have moved or had their broadphase boxes brought up: the
        // change lies within what those boxed before and after the step.
        const bool changed_between = m_changes.count() != m_changes_at_step;
        if (!changed_between) {
            // With nothing changed since, the boxes the last step took after
            // itself are where the bodies stand now.
            if (m_boxed_after_is_current)
                std::swap(m_boxed_before, m_boxed_after);
            else
                box_movable_bodies(m_boxed_before);
        }
        m_boxed_after_is_current = false;
        bool moved = false;
        for (auto& body : m_bodies)
            moved = body->advance_keyframed(seconds) || moved;
        m_world.stepSimulation(seconds, 0, seconds);
        for (auto& body : m_bodies)
            moved = moved || body->may_have_moved();
        if (changed_between) {
            note_change();
        } else if (moved || m_moved_in_last_step) {
            box_movable_bodies(m_boxed_after);
            m_boxed_after_is_current = true;
            note_moved_bodies();
        }
        m_moved_in_last_step = moved;
        m_changes_at_step = m_changes.count();
        report_contacts();
    }

    // What a body that is not fixed takes up for the proxies' queries: its
    // broadphase box as Bullet's tree holds it, and its shape's box where it
    // stands (a proxy tests pairs where the bodies stand, which the
    // broadphase box follows only at the next step).
    struct BodyBoxes {
        const btCollisionObject* object = nullptr;
        btTransform place;
        btVector3 low;
        btVector3 high;
    };
    void box_movable_bodies(std::vector<BodyBoxes>& out) const
    {
        out.clear();
        for (const auto& body : m_bodies) {
            if (body->motion() == PhysicsMotion::fixed)
                continue;
            const btRigidBody& object = body->body();
            BodyBoxes boxed;
            boxed.object = &object;
            boxed.place = object.getWorldTransform();
            object.getCollisionShape()->getAabb(boxed.place, boxed.low, boxed.high);
            if (const auto* entry = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
                entry && entry->leaf) {
                boxed.low.setMin(entry->leaf->volume.Mins());
                boxed.high.setMax(entry->leaf->volume.Maxs());
            }
            out.push_back(boxed);
        }
    }
    // The step's change: the boxes, before and after, of each body whose
    // place or boxes the step changed.
    void note_moved_bodies()
    {
        m_changes.note_within();
        if (m_boxed_before.size() != m_boxed_after.size()) {
            m_changes.note_anywhere();
            return;
        }
        for (size_t i = 0; i < m_boxed_after.size(); ++i) {
            const BodyBoxes& before = m_boxed_before[i];
            const BodyBoxes& after = m_boxed_after[i];
            if (before.object != after.object) {
                m_changes.note_anywhere();
                return;
            }
            if (same_bits(before.place, after.place) && same_bits(before.low, after.low) &&
                same_bits(before.high, after.high))
                continue;
            btVector3 low = before.low;
            btVector3 high = before.high;
            low.setMin(after.low);
            high.setMax(after.high);
            m_changes.add_box(low, high);
        }
    }
    template <class T>
    static bool same_bits(const T& a, const T& b)
    {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }

    // Bullet keeps the touching pairs of the step as manifolds of points;
    // each point that overlaps goes to the listener of either body.
    void report_contacts()
    {
        btDispatcher* dispatcher = m_world.getDispatcher();
        const int manifolds = dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
            PhysicsBody* a = kit_body_of(manifold->getBody0());
            PhysicsBody* b = kit_body_of(manifold->getBody1());
            if (!a || !b || (!a->contact_listener && !b->contact_listener))
                continue;
            for (int k = 0; k < manifold->getNumContacts(); ++k) {
                const btManifoldPoint& point = manifold->getContactPoint(k);
                if (point.getDistance() > 0.0f)
                    continue;
                const btVector3& n = point.m_normalWorldOnB;  // from B towards A
                if (a->contact_listener) {
                    const btVector3& p = point.getPositionWorldOnA();
                    a->contact_listener->contact_point(
                        *a, *b, {{p.x(), p.y(), p.z()}, {n.x(), n.y(), n.z()}, -point.getDistance()});
                }
                if (b->contact_listener) {
                    const btVector3& p = point.getPositionWorldOnB();
                    b->contact_listener->contact_point(
                        *b, *a, {{p.x(), p.y(), p.z()}, {-n.x(), -n.y(), -n.z()}, -point.getDistance()});
                }
            }
        }
    }

    [[nodiscard]] int32_t body_count() const override { return static_cast<int32_t>(m_bodies.size()); }

    PhysicsCharacterProxy* add_character_proxy(const PhysicsCharacterInfo& info) override
    {
        std::unique_ptr<PhysicsCharacterProxy> proxy = create_bullet_character_proxy(m_world, m_filter.filter, info,
                                                                                     &m_changes);
        if (!proxy) {
            report("character proxy refused: it has no shape of this kit");
            return nullptr;
        }
        m_proxies.push_back(std::move(proxy));
        return m_proxies.back().get();
    }

    bool remove_character_proxy(PhysicsCharacterProxy* proxy) override
    {
        auto it = std::find_if(m_proxies.begin(), m_proxies.end(), [&](const auto& p) { return p.get() == proxy; });
        if (it == m_proxies.end())
            return false;
        m_proxies.erase(it);
        return true;
    }

    // Drops the body's pairs so the broad phase meets them again under the current rules.
    void recheck(btRigidBody& body)
    {
        note_change();
        if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
            m_world.getPairCache()->cleanProxyFromPairs(proxy, &m_dispatcher);
        m_world.refreshBroadphaseProxy(&body);
        body.activate(true);
    }

    void report(const char* text) const
    {
        if (m_report)
            m_report(text);
    }

    // Something a proxy could meet was added, removed, placed, reshaped,
    // put in another layer or seen through another filter.
    void note_change() { m_changes.note_anywhere(); }

private:
    PhysicsReportHandler m_report;
    LayerFilterCallback m_filter;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broad_phase;
    btSequentialImpulseConstraintSolver m_solver;
    FilteredDynamicsWorld m_world;
    std::vector<std::unique_ptr<BulletBody>> m_bodies;
    std::vector<std::unique_ptr<BulletSystem>> m_systems;
    std::vector<std::unique_ptr<PhysicsCharacterProxy>> m_proxies;
    // Raised on every change the proxies could meet (note_change and the
    // steps that move bodies): a proxy's remembered answers hold while it
    // stays, or while every change since lies away from them.
    BulletWorldChanges m_changes;
    uint64_t m_changes_at_step = 0;
    // The bodies that are not fixed, boxed before and after a step.
    std::vector<BodyBoxes> m_boxed_before;
    std::vector<BodyBoxes> m_boxed_after;
    bool m_boxed_after_is_current = false;  // the last step boxed after itself and nothing changed since
    bool m_moved_in_last_step = false;
};

PhysicsBody* BulletSystem::add_body(const PhysicsBodyInfo& info)
{
    auto* body = static_cast<BulletBody*>(m_world.add_body(info));
    if (body)
        m_bodies.push_back(body);
    return body;
}

// A joint frame in a body's space: x along the twist axis, y towards the plane axis.
btTransform joint_frame(btRigidBody& body, const btVector3& pivot, const btVector3& twist, const btVector3& plane)
{
    const btTransform to_local = body.getWorldTransform().inverse();
    const btMatrix3x3& turn = to_local.getBasis();
    btVector3 x = (turn * twist).normalized();
    btVector3 y = turn * plane;
    y = (y - x * x.dot(y));
    y = y.length2() > SIMD_EPSILON ? y.normalized() : x.cross(btVector3(0, 0, 1)).normalized();
    const btVector3 z = x.cross(y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, to_local(pivot));
}

bool BulletSystem::add_ragdoll_joint(PhysicsBody& body, PhysicsBody& parent, const PhysicsRagdollJoint& joint)
{
    if (!owns(body) || !owns(parent) || &body == &parent)
        return false;
    btRigidBody& a = static_cast<BulletBody&>(body).body();
    btRigidBody& b = static_cast<BulletBody&>(parent).body();
    const btVector3 pivot = to_bullet(joint.pivot);
    const btVector3 twist = to_bullet(joint.twist_axis);
    const btVector3 plane = to_bullet(joint.plane_axis);
    btTransform frame_a = joint_frame(a, pivot, twist, plane);
    btTransform frame_b = joint_frame(b, pivot, twist, plane);
    // Centre the cone and the twist in the parent's frame.
    const btQuaternion cone_centre(btVector3(0, 0, 1), -(joint.cone_min + joint.cone_max) * 0.5f);
    const btQuaternion twist_centre(btVector3(1, 0, 0), (joint.twist_min + joint.twist_max) * 0.5f);
    frame_b.setRotation(frame_b.getRotation() * cone_centre * twist_centre);
    auto constraint = std::make_unique<btConeTwistConstraint>(a, b, frame_a, frame_b);
    const btScalar cone = std::max(0.0f, (joint.cone_max - joint.cone_min) * 0.5f);
    const btScalar plane_span = std::max(std::fabs(joint.plane_min), std::fabs(joint.plane_max));
    const btScalar twist_span = std::max(0.0f, (joint.twist_max - joint.twist_min) * 0.5f);
    constraint->setLimit(cone, std::min(cone, plane_span), twist_span);
    constraint->setDamping(joint.friction_torque);
    m_world.dynamics().addConstraint(constraint.get(), false);
    apply_group(*constraint);
    m_joints.push_back(std::move(constraint));
    return true;
}

void BulletSystem::set_system_group(int32_t group)
{
    m_group = std::max(group, 0);
    for (auto& joint : m_joints)
        apply_group(*joint);
}

// Puts every child back at its joint's pivot where the solver let it drift.
void BulletSystem::project_joints()
{
    if (!m_joints.empty())
        m_world.note_change();
    for (auto& joint : m_joints) {
        btRigidBody& child = static_cast<btTypedConstraint&>(*joint).getRigidBodyA();
        btRigidBody& parent = static_cast<btTypedConstraint&>(*joint).getRigidBodyB();
        const btVector3 at_parent = parent.getWorldTransform() * joint->getBFrame().getOrigin();
        const btVector3 at_child = child.getWorldTransform() * joint->getAFrame().getOrigin();
        btTransform moved = child.getWorldTransform();
        moved.setOrigin(moved.getOrigin() + (at_parent - at_child));
        child.setWorldTransform(moved);
    }
}

void BulletSystem::balance_inertias(PhysicsBody& root, float factor)
{
    const auto found = std::find(m_bodies.begin(), m_bodies.end(), &root);
    if (found == m_bodies.end())
        return;
    const int32_t count = body_count();
    auto index_of = [&](const btRigidBody& rigid) {
        for (int32_t i = 0; i < count; ++i) {
            if (&m_bodies[static_cast<size_t>(i)]->body() == &rigid)
                return i;
        }
        return -1;
    };
    std::vector<std::pair<int32_t, int32_t>> joints;
    for (const auto& joint : m_joints)
        joints.emplace_back(index_of(joint->getRigidBodyA()), index_of(joint->getRigidBodyB()));
    const std::vector<int32_t> parents = joint_tree_parents(count, joints,
                                                            static_cast<int32_t>(found - m_bodies.begin()));
    std::vector<btVector3> diagonals;
    std::vector<float> largest;
    for (BulletBody* body : m_bodies) {
        const btVector3 inverse = body->body().getInvInertiaDiagLocal();
        const btVector3 diagonal(inverse.x() > 0 ? 1 / inverse.x() : 0, inverse.y() > 0 ? 1 / inverse.y() : 0,
                                 inverse.z() > 0 ? 1 / inverse.z() : 0);
        diagonals.push_back(diagonal);
        largest.push_back(diagonal.x() > diagonal.y() ? std::max(diagonal.x(), diagonal.z())
                                                      : std::max(diagonal.y(), diagonal.z()));
    }
    std::vector<float> balanced = largest;
    balance_tree_inertias(balanced, parents, factor);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        btRigidBody& rigid = m_bodies[at]->body();
        if (balanced[at] <= largest[at] || largest[at] <= 0 || rigid.getInvMass() <= 0)
            continue;
        rigid.setMassProps(1 / rigid.getInvMass(), diagonals[at] * (balanced[at] / largest[at]));
        rigid.updateInertiaTensor();
    }
}

void BulletSystem::remove_all()
{
    for (auto& joint : m_joints)
        m_world.dynamics().removeConstraint(joint.get());
    m_joints.clear();
    for (BulletBody* body : m_bodies)
        m_world.remove_body(body);
    m_bodies.clear();
}

BulletBody::BulletBody(BulletWorld& world, const PhysicsBodyInfo& info)
    : m_world(world)
    , m_motion(info.motion)
    , m_mass(info.motion == PhysicsMotion::dynamic ? info.mass : 0.0f)
    , m_shape(info.shape)
{
    btRigidBody::btRigidBodyConstructionInfo construction(m_mass, nullptr, bullet_shape_of(m_shape));
    construction.m_startWorldTransform = to_bullet(info.transform);
    construction.m_friction = info.friction;
    construction.m_restitution = info.restitution;
    construction.m_linearDamping = info.linear_damping;
    construction.m_angularDamping = info.angular_damping;
    construction.m_rollingFriction = std::clamp(info.rolling_friction, 0.0f, 1.0f);
    construction.m_spinningFriction = construction.m_rollingFriction;
    m_body = std::make_unique<btRigidBody>(construction);
    if (m_motion == PhysicsMotion::dynamic) {
        set_mass_properties();
    } else if (m_motion == PhysicsMotion::keyframed) {
        m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        m_body->setActivationState(DISABLE_DEACTIVATION);
    }
    m_body->setUserIndex(static_cast<int>(info.collision_layer));
    // Character proxies read the kind of what they touch from here.
    m_body->setUserIndex2(static_cast<int>(m_shape->kind()));
    // Kept as the kit body, which contact callbacks and proxies read back.
    m_body->setUserPointer(static_cast<PhysicsBody*>(this));
    // Every body asks for the contact-added callback; it returns at once
    // when neither body has a listener.
    m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Higher levels let a slowly settling body sleep sooner.
    if (info.deactivation_level > 1) {
        const btScalar scale = info.deactivation_level == 2 ? 2.0f : 4.0f;
        m_body->setSleepingThresholds(m_body->getLinearSleepingThreshold() * scale,
                                      m_body->getAngularSleepingThreshold() * scale);
    }
}

void BulletBody::set_mass_properties()
{
    btVector3 inertia(0, 0, 0);
    m_body->getCollisionShape()->calculateLocalInertia(m_mass, inertia);
    m_body->setMassProps(m_mass, inertia);
    m_body->updateInertiaTensor();
}

void BulletBody::set_transform(const PhysicsTransform& transform)
{
    const btTransform t = to_bullet(transform);
    m_world.note_change();
    m_body->setWorldTransform(t);
    m_body->setInterpolationWorldTransform(t);
    m_body->activate(true);
}

void BulletBody::set_collision_layer(uint32_t layer)
{
    m_body->setUserIndex(static_cast<int>(layer));
    if (m_body->isInWorld())
        m_world.recheck(*m_body);
}

void BulletBody::set_shape(PhysicsShapeRef shape)
{
    btCollisionShape* bullet = bullet_shape_of(shape);
    if (!bullet)
        return;
    m_shape = std::move(shape);
    m_body->setCollisionShape(bullet);
    m_body->setUserIndex2(static_cast<int>(m_shape->kind()));
    if (m_motion == PhysicsMotion::dynamic)
        set_mass_properties();
    if (m_body->isInWorld())
        m_world.recheck(*m_body);
}

void BulletBody::set_material(const PhysicsBodyMaterial& material)
{
    if (material.mass > 0.0f && m_motion == PhysicsMotion::dynamic) {
        m_mass = material.mass;
        set_mass_properties();
    }
    m_body->setFriction(material.friction);
    m_body->setRestitution(material.restitution);
    m_body->setDamping(material.linear_damping, m_body->getAngularDamping());
    m_body->activate(true);
}

}  // namespace

std::unique_ptr<PhysicsWorld> create_bullet_world(const PhysicsWorldInfo& info, PhysicsReportHandler report)
{
    return std::make_unique<BulletWorld>(info, report);
}

}  // namespace zyn::platform

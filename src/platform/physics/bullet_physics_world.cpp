// The Bullet world behind the kit's world. Bullet has no layer filter of its
// own: one broad-phase filter callback reads each body's layer from its user
// index and asks the installed matrix. Keyframed bodies are Bullet's
// kinematic bodies, moved here before every step by the velocities a hard
// keyframe gave them, so Bullet sees their motion and pushes dynamic bodies.

#include <algorithm>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <LinearMath/btTransformUtil.h>

#include "platform/physics/bullet_shape.h"
#include "platform/physics/physics_world.h"

namespace platform {

namespace {

class BulletWorld;

class BulletBody final : public PhysicsBody {
public:
    BulletBody(BulletWorld& world, const PhysicsBodyInfo& info);

    [[nodiscard]] PhysicsMotion motion() const override { return m_motion; }
    [[nodiscard]] PhysicsTransform transform() const override { return from_bullet(m_body->getWorldTransform()); }
    void set_transform(const PhysicsTransform& transform) override
    {
        const btTransform t = to_bullet(transform);
        m_body->setWorldTransform(t);
        m_body->setInterpolationWorldTransform(t);
        m_body->activate(true);
    }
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
    [[nodiscard]] uint32_t collision_layer() const override { return static_cast<uint32_t>(m_body->getUserIndex()); }
    void set_collision_layer(uint32_t layer) override;
    void set_shape(PhysicsShapeRef shape) override;

    // Keyframed bodies: moves the body along its velocities by `seconds`.
    void advance_keyframed(btScalar seconds)
    {
        if (m_motion != PhysicsMotion::keyframed || (m_keyframe_linear.isZero() && m_keyframe_angular.isZero()))
            return;
        btTransform next;
        btTransformUtil::integrateTransform(m_body->getWorldTransform(), m_keyframe_linear, m_keyframe_angular,
                                            seconds, next);
        m_body->setWorldTransform(next);
    }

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
    }

    ~BulletWorld() override
    {
        for (auto& body : m_bodies)
            m_world.removeRigidBody(&body->body());
    }

    void set_layer_filter(const PhysicsLayerFilter& filter) override
    {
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
        m_world.addRigidBody(&result->body());
        m_bodies.push_back(std::move(body));
        return result;
    }

    bool remove_body(PhysicsBody* body) override
    {
        auto it = std::find_if(m_bodies.begin(), m_bodies.end(), [&](const auto& b) { return b.get() == body; });
        if (it == m_bodies.end())
            return false;
        m_world.removeRigidBody(&(*it)->body());
        m_bodies.erase(it);
        return true;
    }

    void step(float seconds) override
    {
        if (!(seconds > 0.0f))
            return;
        for (auto& body : m_bodies)
            body->advance_keyframed(seconds);
        m_world.stepSimulation(seconds, 0, seconds);
    }

    [[nodiscard]] int32_t body_count() const override { return static_cast<int32_t>(m_bodies.size()); }

    // Drops the body's pairs so the broad phase meets them again under the current rules.
    void recheck(btRigidBody& body)
    {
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

private:
    PhysicsReportHandler m_report;
    LayerFilterCallback m_filter;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broad_phase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    std::vector<std::unique_ptr<BulletBody>> m_bodies;
};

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
    m_body = std::make_unique<btRigidBody>(construction);
    if (m_motion == PhysicsMotion::dynamic) {
        set_mass_properties();
    } else if (m_motion == PhysicsMotion::keyframed) {
        m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        m_body->setActivationState(DISABLE_DEACTIVATION);
    }
    m_body->setUserIndex(static_cast<int>(info.collision_layer));
    m_body->setUserPointer(this);
}

void BulletBody::set_mass_properties()
{
    btVector3 inertia(0, 0, 0);
    m_body->getCollisionShape()->calculateLocalInertia(m_mass, inertia);
    m_body->setMassProps(m_mass, inertia);
    m_body->updateInertiaTensor();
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
    if (m_motion == PhysicsMotion::dynamic)
        set_mass_properties();
    if (m_body->isInWorld())
        m_world.recheck(*m_body);
}

}  // namespace

std::unique_ptr<PhysicsWorld> create_bullet_world(const PhysicsWorldInfo& info, PhysicsReportHandler report)
{
    return std::make_unique<BulletWorld>(info, report);
}

}  // namespace platform

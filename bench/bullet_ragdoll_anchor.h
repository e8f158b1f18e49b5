#pragma once
// The battle benchmark's physics anchor: Bullet itself, used as its own
// samples use it, stepping the same ragdolls on the same ground. The
// ground is the terrain's collision triangles in one bounding-volume tree
// (a quantised triangle-mesh shape); each ragdoll bone is a capsule body
// centred on its capsule, of the bone's mass, damping and friction, placed
// and moving as the battle's body of that bone is, joined to its parent by
// a cone-twist joint at the bone's origin with the bone's cone, plane and
// twist spans; bodies sleep at Bullet's thresholds scaled as the engine
// scales them, after the engine's still time (Bullet keeps one for every
// world), are held from rolling as the engine's are, and joined bodies
// skip each other. Stepped at the engine's fixed step and solver
// iterations, from a 60 Hz frame.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "mission/agent/agent.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/mission.h"
#include "platform/physics/physics_world.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/terrain/terrain_generator.h"

namespace zyn::bench {

class BulletRagdollAnchor {
public:
    static constexpr float kStep = 0.025f;  // the engine's fixed physics step
    static constexpr int kSolverIterations = 4;
    static constexpr float kSleepScale = 4.0f;       // the engine's scale with several ragdolls
    static constexpr float kRollingFriction = 0.1f;  // the engine's bones', which then lie still

    BulletRagdollAnchor()
        : m_dispatcher(&m_configuration), m_world(&m_dispatcher, &m_broad_phase, &m_solver, &m_configuration)
    {
        m_world.setGravity(btVector3(0, 0, -9.8f));
        m_world.getSolverInfo().m_numIterations = kSolverIterations;
    }
    ~BulletRagdollAnchor()
    {
        for (auto& joint : m_joints)
            m_world.removeConstraint(joint.get());
        for (auto& body : m_bodies)
            m_world.removeRigidBody(body.get());
        if (m_ground)
            m_world.removeRigidBody(m_ground.get());
    }
    BulletRagdollAnchor(const BulletRagdollAnchor&) = delete;
    BulletRagdollAnchor& operator=(const BulletRagdollAnchor&) = delete;

    // The ground of the terrain and a copy of every active ragdoll of the mission.
    void copy(const mission::Mission& m)
    {
        const scene::TerrainGenerator& terrain = scene::terrain_generator();
        m_points.clear();
        for (const platform::PhysicsVector& p : terrain.collision_points)
            m_points.insert(m_points.end(), {p.x, p.y, p.z});
        m_indices.assign(terrain.collision_indices.begin(), terrain.collision_indices.end());
        if (!m_indices.empty()) {
            m_mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(m_indices.size() / 3),
                                                                  m_indices.data(), 3 * static_cast<int>(sizeof(int)),
                                                                  static_cast<int>(m_points.size() / 3),
                                                                  m_points.data(),
                                                                  3 * static_cast<int>(sizeof(btScalar)));
            m_ground_shape = std::make_unique<btBvhTriangleMeshShape>(m_mesh.get(), true, true);
            m_ground_shape->setMargin(0.05f);
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, m_ground_shape.get());
            info.m_friction = 0.5f;
            m_ground = std::make_unique<btRigidBody>(info);
            m_world.addRigidBody(m_ground.get());
        }
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            copy_ragdoll(m.get_agent(id));
    }

    // One 60 Hz frame: the fixed steps it holds.
    void frame(float dt)
    {
        m_remainder += dt;
        while (m_remainder > kStep) {
            m_remainder -= kStep;
            m_world.stepSimulation(kStep, 0, kStep);
        }
    }

    [[nodiscard]] int32_t ragdolls() const { return m_ragdolls; }
    [[nodiscard]] int32_t bodies() const { return static_cast<int32_t>(m_bodies.size()); }
    [[nodiscard]] int32_t awake() const
    {
        return static_cast<int32_t>(
            std::count_if(m_bodies.begin(), m_bodies.end(), [](const auto& body) { return body->isActive(); }));
    }

private:
    static btVector3 to_bt(const core::Vec3& v) { return {v.x, v.y, v.z}; }
    static btVector3 to_bt(const platform::PhysicsVector& v) { return {v.x, v.y, v.z}; }

    void copy_ragdoll(const mission::Agent& agent)
    {
        resources::SkeletonAnimator* skeleton = agent.ragdoll.active ? mission::agent_skeleton(agent) : nullptr;
        if (!skeleton)
            return;
        const int32_t count = skeleton->bone_count();
        std::vector<btRigidBody*> made(static_cast<size_t>(count), nullptr);
        bool any = false;
        for (int32_t b = 0; b < count; ++b) {
            const platform::PhysicsBody* kit = mission::ragdoll_bone_body(agent, b);
            if (!kit)
                continue;
            const resources::SkeletonBone& bone = *skeleton->bone(b).skeleton_bone;
            const resources::BoneCapsule& capsule = bone.capsules[static_cast<size_t>(bone.ragdoll_capsules.back())];
            const btVector3 a = to_bt(capsule.end1) * agent.scale;
            const btVector3 z = to_bt(capsule.end2) * agent.scale;
            const btScalar length = (z - a).length();
            // The body sits on its capsule: the centre of mass in the middle.
            const platform::PhysicsTransform at = kit->transform();
            const btTransform bone_frame(btQuaternion(at.rotation.x, at.rotation.y, at.rotation.z, at.rotation.w),
                                         to_bt(at.position));
            btTransform local = btTransform::getIdentity();
            local.setOrigin((a + z) * 0.5f);
            if (length > SIMD_EPSILON)
                local.setRotation(shortestArcQuat(btVector3(1, 0, 0), (z - a) / length));
            m_shapes.push_back(std::make_unique<btCapsuleShapeX>(capsule.radius * agent.scale, length));
            btVector3 inertia(0, 0, 0);
            m_shapes.back()->calculateLocalInertia(bone.bone_mass, inertia);
            const bool heavy = bone.bone_mass > 20.0f;
            btRigidBody::btRigidBodyConstructionInfo info(bone.bone_mass, nullptr, m_shapes.back().get(), inertia);
            info.m_startWorldTransform = bone_frame * local;
            info.m_linearDamping = heavy ? 0.63f : 0.7f;
            info.m_angularDamping = heavy ? 0.53f : 0.7f;
            info.m_friction = heavy ? 0.83f : 1.23f;
            info.m_rollingFriction = kRollingFriction;
            info.m_spinningFriction = kRollingFriction;
            m_bodies.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody& body = *m_bodies.back();
            body.setSleepingThresholds(body.getLinearSleepingThreshold() * kSleepScale,
                                       body.getAngularSleepingThreshold() * kSleepScale);
            body.setLinearVelocity(to_bt(kit->linear_velocity()));
            body.setAngularVelocity(to_bt(kit->angular_velocity()));
            m_world.addRigidBody(&body);
            made[static_cast<size_t>(b)] = &body;
            any = true;
            btRigidBody* parent = nullptr;
            for (int32_t k = skeleton->bone(b).parent; k >= 0 && !parent; k = skeleton->bone(k).parent)
                parent = made[static_cast<size_t>(k)];
            if (parent)
                join(body, *parent, bone_frame.getOrigin(), bone);
        }
        m_ragdolls += any ? 1 : 0;
    }

    // A cone-twist joint at the pivot, twisting about the world's up axis
    // at the start, with the bone's spans.
    void join(btRigidBody& body, btRigidBody& parent, const btVector3& pivot, const resources::SkeletonBone& bone)
    {
        constexpr btScalar kDegrees = SIMD_PI / 180.0f;
        btTransform world_pivot = btTransform::getIdentity();
        world_pivot.setOrigin(pivot);
        const btTransform in_body = body.getWorldTransform().inverse() * world_pivot;
        const btTransform in_parent = parent.getWorldTransform().inverse() * world_pivot;
        auto joint = std::make_unique<btConeTwistConstraint>(body, parent, in_body, in_parent);
        const btScalar cone = std::max(0.0f, (bone.bone_cone_max - bone.bone_cone_min) * 0.5f * kDegrees);
        const btScalar plane = std::max(std::fabs(bone.bone_plane_min), std::fabs(bone.bone_plane_max)) * kDegrees;
        const btScalar twist = std::max(0.0f,
                                        (bone.bone_twist_limit_max - bone.bone_twist_limit_min) * 0.5f * kDegrees);
        joint->setLimit(cone, std::min(cone, plane), twist);
        m_world.addConstraint(joint.get(), true);
        m_joints.push_back(std::move(joint));
    }

    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broad_phase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    std::vector<btScalar> m_points;
    std::vector<int> m_indices;
    std::unique_ptr<btTriangleIndexVertexArray> m_mesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_ground_shape;
    std::unique_ptr<btRigidBody> m_ground;
    std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> m_joints;
    int32_t m_ragdolls = 0;
    float m_remainder = 0.0f;
};

}  // namespace zyn::bench

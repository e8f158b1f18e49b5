// Physics steps per second of a battle's worth of bodies through the physics
// bridge on Bullet: 100 ragdolls of 10 jointed bones and 1,000 free boxes
// falling onto a static ground mesh of 80 x 80 quads.
//
// The anchor, in the same run, builds the same scene in Bullet directly and
// steps it the way the kit does: the same ground triangles in a BVH mesh
// shape, the same boxes, the same ragdoll bones (capsules in a compound, as
// the kit places them) with the bridge's masses, damping, friction,
// bounciness and sleep thresholds, joined by cone-twist joints with the same
// frames and limits, the same layer pairs (the bridge's collision filter as
// Bullet's group masks), four solver iterations and one fixed step of the
// bridge's step length. What it leaves out is what the engine adds: the
// layer filter callback, the contact reports to the bodies' listeners, the
// ragdoll stabilising and the bridge's bookkeeping, which is what the ratio
// measures.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "config/campaign_settings.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "platform/physics/bullet_physics_kit.h"
#include "plain_bullet_world.h"
#include "platform/physics/physics_world.h"
#include "scene/physics/physics_bridge.h"

namespace {

constexpr int32_t kRagdolls = 100;
constexpr int32_t kBonesPerRagdoll = 10;
constexpr int32_t kFreeBodies = 1000;
constexpr int32_t kGroundQuads = 80;  // per side, 2 units each
constexpr float kStep = 0.025f;
constexpr int kDirectSolverIterations = 4;  // the kit's

// The scene both paths build.
constexpr uint32_t kGroundLayer = 4;
constexpr float kGroundFriction = 2.0f;
constexpr float kGroundRestitution = 0.4f;  // the kit's default
constexpr float kConvexRadius = 0.05f;      // the bridge's mesh and box margin
constexpr float kBoxHalf = 0.3f;
constexpr float kBoxMass = 30.0f;
constexpr float kBoxFriction = 0.8f;
constexpr float kBoxAngularDamping = 0.05f;  // the kit's default
constexpr float kRootMass = 10.0f;
constexpr float kBoneMass = 5.0f;
constexpr float kRootRadius = 0.1f;
constexpr float kBoneRadius = 0.08f;
constexpr float kBoneLength = 0.3f;
constexpr float kBoneStep = 0.4f;  // along x from the parent bone
constexpr float kConeDegrees = 30.0f;
constexpr float kPlaneDegrees = 20.0f;
constexpr float kTwistDegrees = 10.0f;

// What the bridge gives bones lighter than its heavy-bone mass, and the
// bounce and sleep it gives ragdolls by how many are in use (1-based).
constexpr float kBoneDamping = 0.7f;
constexpr float kBoneFriction = 1.23f;
constexpr float kBoneRestitution = 0.95f;
constexpr int32_t kManyRagdollsForBounce = 10;
constexpr int32_t kManyRagdollsForSleep = 2;
constexpr float kJointDamping = 0.7f;
using zyn::core::kDegreesToRadians;

btVector3 ground_vertex(int32_t x, int32_t y)
{
    return {x * 2.0f - kGroundQuads, y * 2.0f - kGroundQuads, ((x * 7 + y * 3) % 5) * 0.05f};
}

std::vector<int32_t> ground_indices()
{
    const int32_t n = kGroundQuads + 1;
    std::vector<int32_t> indices;
    for (int32_t y = 0; y < kGroundQuads; ++y) {
        for (int32_t x = 0; x < kGroundQuads; ++x) {
            const int32_t i = y * n + x;
            indices.insert(indices.end(), {i, i + 1, i + n + 1, i, i + n + 1, i + n});
        }
    }
    return indices;
}

btVector3 box_position(int32_t i)
{
    return {(i % 32) * 2.0f - 32.0f, (i / 32 % 32) * 2.0f - 32.0f, 2.0f + (i / 1024) * 2.0f};
}
btVector3 ragdoll_root(int32_t r) { return {(r % 10) * 6.0f - 30.0f, (r / 10) * 6.0f - 30.0f, 6.0f}; }

void build_scene(zyn::scene::PhysicsBridge& bridge)
{
    bridge.start();
    bridge.reset();
    bridge.create_world(zyn::core::Vec4{-100, -100, -50, 0}, zyn::core::Vec4{100, 100, 100, 0});
    std::vector<zyn::platform::PhysicsVector> vertices;
    for (int32_t y = 0; y <= kGroundQuads; ++y) {
        for (int32_t x = 0; x <= kGroundQuads; ++x) {
            const btVector3 v = ground_vertex(x, y);
            vertices.push_back({v.x(), v.y(), v.z()});
        }
    }
    zyn::platform::PhysicsBodyInfo ground;
    ground.shape = zyn::scene::make_mesh_shape(*bridge.kit(), vertices, ground_indices());
    ground.friction = kGroundFriction;
    ground.collision_layer = kGroundLayer;
    bridge.world()->add_body(ground);

    zyn::platform::PhysicsShapeRef box = bridge.kit()->create_box_shape({kBoxHalf, kBoxHalf, kBoxHalf}, kConvexRadius);
    for (int32_t i = 0; i < kFreeBodies; ++i) {
        zyn::platform::PhysicsBodyInfo info;
        info.shape = box;
        info.motion = zyn::platform::PhysicsMotion::dynamic;
        info.mass = kBoxMass;
        info.friction = kBoxFriction;
        info.restitution = 0.0f;
        info.collision_layer = kGroundLayer;
        const btVector3 at = box_position(i);
        info.transform.position = {at.x(), at.y(), at.z()};
        bridge.world()->add_body(info);
    }
    zyn::scene::RagdollBoneLimits limits;
    limits.socket_direction = zyn::core::Vec3{1, 0, 0};
    limits.plane_direction = zyn::core::Vec3{0, 1, 0};
    limits.cone_min = -kConeDegrees;
    limits.cone_max = kConeDegrees;
    limits.plane_max = kPlaneDegrees;
    limits.twist_min = -kTwistDegrees;
    limits.twist_max = kTwistDegrees;
    for (int32_t r = 0; r < kRagdolls; ++r) {
        const int32_t slot = bridge.take_slot();
        bridge.create_system(slot);
        zyn::core::Position root;
        const btVector3 at = ragdoll_root(r);
        root.origin = zyn::core::Vec4{at.x(), at.y(), at.z(), 0.0f};
        zyn::platform::PhysicsBody* parent = bridge.add_ragdoll_bone(kRootMass, slot, nullptr, root, kRootRadius,
                                                                     kBoneLength, zyn::core::Position{}, limits, 0);
        for (int32_t b = 1; b < kBonesPerRagdoll; ++b) {
            zyn::core::Position next;
            next.origin = zyn::core::Vec4{kBoneStep, 0.0f, 0.0f, 0.0f};
            parent = bridge.add_ragdoll_bone(kBoneMass, slot, parent, next, kBoneRadius, kBoneLength,
                                             zyn::core::Position{}, limits, b);
        }
    }
}

void BM_BridgeSteps(benchmark::State& state)
{
    zyn::scene::PhysicsBridge bridge;
    build_scene(bridge);
    for (auto _ : state)
        bridge.step(kStep + 1e-6f, false);
    state.SetItemsProcessed(state.iterations());
    state.counters["step_seconds"] = zyn::config::settings::physics.fMaxDeltaTimeStep;
    bridge.shut_down();
}
BENCHMARK(BM_BridgeSteps)->Unit(benchmark::kMillisecond);

// The same scene in Bullet, built as the kit builds it.
class DirectScene {
public:
    DirectScene()
        : m_bullet(kDirectSolverIterations)
        , m_indices(ground_indices())
        , m_box(btVector3(kBoxHalf, kBoxHalf, kBoxHalf))
        , m_root_capsule(kRootRadius, kBoneLength)
        , m_bone_capsule(kBoneRadius, kBoneLength)
    {
        m_filter = zyn::scene::build_collision_filter();

        for (int32_t y = 0; y <= kGroundQuads; ++y) {
            for (int32_t x = 0; x <= kGroundQuads; ++x) {
                const btVector3 v = ground_vertex(x, y);
                m_ground_vertices.insert(m_ground_vertices.end(), {v.x(), v.y(), v.z()});
            }
        }
        const int vertex_count = (kGroundQuads + 1) * (kGroundQuads + 1);
        m_ground_arrays = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(m_indices.size() / 3),
                                                                       m_indices.data(),
                                                                       3 * static_cast<int>(sizeof(int)), vertex_count,
                                                                       m_ground_vertices.data(),
                                                                       3 * static_cast<int>(sizeof(btScalar)));
        m_ground_shape = std::make_unique<btBvhTriangleMeshShape>(m_ground_arrays.get(), true, true);
        m_ground_shape->setMargin(kConvexRadius);
        add_body(0.0f, m_ground_shape.get(), btVector3(0, 0, 0), kGroundFriction, kGroundRestitution, 0.0f,
                 kBoxAngularDamping, kGroundLayer);

        m_box.setMargin(kConvexRadius);
        for (int32_t i = 0; i < kFreeBodies; ++i)
            add_body(kBoxMass, &m_box, box_position(i), kBoxFriction, 0.0f, 0.0f, kBoxAngularDamping, kGroundLayer);

        // A capsule along x around the bone's origin, placed in a compound as the kit places shapes.
        for (btCapsuleShapeX* capsule : {&m_root_capsule, &m_bone_capsule}) {
            auto compound = std::make_unique<btCompoundShape>(false, 1);
            compound->addChildShape(btTransform::getIdentity(), capsule);
            m_compounds.push_back(std::move(compound));
        }
        for (int32_t r = 0; r < kRagdolls; ++r) {
            const int32_t in_use = r + 1;
            const float restitution = in_use > kManyRagdollsForBounce ? 0.0f : kBoneRestitution;
            const float sleep_scale = in_use > kManyRagdollsForSleep ? 4.0f : 2.0f;
            btVector3 at = ragdoll_root(r);
            btRigidBody* parent = nullptr;
            for (int32_t b = 0; b < kBonesPerRagdoll; ++b) {
                btRigidBody* bone = add_body(b == 0 ? kRootMass : kBoneMass, m_compounds[b == 0 ? 0 : 1].get(), at,
                                             kBoneFriction, restitution, kBoneDamping, kBoneDamping,
                                             zyn::scene::kRagdollBoneLayer);
                bone->setSleepingThresholds(bone->getLinearSleepingThreshold() * sleep_scale,
                                            bone->getAngularSleepingThreshold() * sleep_scale);
                if (parent)
                    join(*bone, *parent);
                parent = bone;
                at += btVector3(kBoneStep, 0, 0);
            }
        }
    }

    ~DirectScene()
    {
        for (auto& joint : m_joints)
            m_world.removeConstraint(joint.get());
        for (auto& body : m_bodies)
            m_world.removeRigidBody(body.get());
    }

    void step()
    {
        m_world.stepSimulation(zyn::config::settings::physics.fMaxDeltaTimeStep, 0,
                               zyn::config::settings::physics.fMaxDeltaTimeStep);
    }

private:
    btRigidBody* add_body(float mass, btCollisionShape* shape, const btVector3& at, float friction, float restitution,
                          float linear_damping, float angular_damping, uint32_t layer)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(at);
        info.m_friction = friction;
        info.m_restitution = restitution;
        info.m_linearDamping = linear_damping;
        info.m_angularDamping = angular_damping;
        m_bodies.push_back(std::make_unique<btRigidBody>(info));
        const int group = 1 << layer;
        m_world.addRigidBody(m_bodies.back().get(), group, static_cast<int>(m_filter.row(static_cast<int32_t>(layer))));
        return m_bodies.back().get();
    }

    // The pivot at the child's origin; both frames unturned, as the bones are when joined.
    void join(btRigidBody& child, btRigidBody& parent)
    {
        btTransform child_frame = btTransform::getIdentity();
        btTransform parent_frame = btTransform::getIdentity();
        parent_frame.setOrigin(btVector3(kBoneStep, 0, 0));
        auto joint = std::make_unique<btConeTwistConstraint>(child, parent, child_frame, parent_frame);
        joint->setLimit(kConeDegrees * kDegreesToRadians, kPlaneDegrees * kDegreesToRadians,
                        kTwistDegrees * kDegreesToRadians);
        joint->setDamping(kJointDamping);
        m_world.addConstraint(joint.get(), true);
        m_joints.push_back(std::move(joint));
    }

    PlainBulletWorld m_bullet;
    btDiscreteDynamicsWorld& m_world = m_bullet.world;
    zyn::platform::PhysicsLayerFilter m_filter;
    std::vector<int32_t> m_indices;
    std::vector<btScalar> m_ground_vertices;
    std::unique_ptr<btTriangleIndexVertexArray> m_ground_arrays;
    std::unique_ptr<btBvhTriangleMeshShape> m_ground_shape;
    btBoxShape m_box;
    btCapsuleShapeX m_root_capsule;
    btCapsuleShapeX m_bone_capsule;
    std::vector<std::unique_ptr<btCompoundShape>> m_compounds;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> m_joints;
};

void BM_BulletDirectSteps(benchmark::State& state)
{
    DirectScene scene;
    for (auto _ : state)
        scene.step();
    state.SetItemsProcessed(state.iterations());
    state.counters["step_seconds"] = zyn::config::settings::physics.fMaxDeltaTimeStep;
}
BENCHMARK(BM_BulletDirectSteps)->Unit(benchmark::kMillisecond);

}  // namespace

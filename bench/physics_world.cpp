// Physics steps per second of a battle's worth of bodies through the physics
// bridge on Bullet: 100 ragdolls of 10 jointed bones and 1,000 free bodies
// falling onto a static ground mesh of 80 x 80 quads. Beside, as an outside
// anchor, Bullet driven directly with the same 2,000 bodies (unjointed)
// over a ground plane: the cost of the simulation without our layer.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "core/position.h"
#include "platform/physics/bullet_physics_kit.h"
#include "platform/physics/physics_world.h"
#include "scene/physics_bridge.h"

namespace {

constexpr int32_t kRagdolls = 100;
constexpr int32_t kBonesPerRagdoll = 10;
constexpr int32_t kFreeBodies = 1000;
constexpr int32_t kGroundQuads = 80;  // per side, 2 units each
constexpr float kStep = 0.025f;

void build_scene(PhysicsBridge& bridge)
{
    bridge.start();
    bridge.reset();
    bridge.create_world(Vec4{-100, -100, -50, 0}, Vec4{100, 100, 100, 0});
    std::vector<platform::PhysicsVector> vertices;
    std::vector<int32_t> indices;
    const int32_t n = kGroundQuads + 1;
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x)
            vertices.push_back({x * 2.0f - kGroundQuads, y * 2.0f - kGroundQuads, ((x * 7 + y * 3) % 5) * 0.05f});
    }
    for (int32_t y = 0; y < kGroundQuads; ++y) {
        for (int32_t x = 0; x < kGroundQuads; ++x) {
            const int32_t i = y * n + x;
            indices.insert(indices.end(), {i, i + 1, i + n + 1, i, i + n + 1, i + n});
        }
    }
    platform::PhysicsBodyInfo ground;
    ground.shape = make_mesh_shape(*bridge.kit(), vertices, indices);
    ground.friction = 2.0f;
    ground.collision_layer = 4;
    bridge.world()->add_body(ground);

    platform::PhysicsShapeRef box = bridge.kit()->create_box_shape({0.3f, 0.3f, 0.3f}, 0.05f);
    for (int32_t i = 0; i < kFreeBodies; ++i) {
        platform::PhysicsBodyInfo info;
        info.shape = box;
        info.motion = platform::PhysicsMotion::dynamic;
        info.mass = 30.0f;
        info.friction = 0.8f;
        info.restitution = 0.0f;
        info.collision_layer = 4;
        info.transform.position = {(i % 32) * 2.0f - 32.0f, (i / 32 % 32) * 2.0f - 32.0f, 2.0f + (i / 1024) * 2.0f};
        bridge.world()->add_body(info);
    }
    RagdollBoneLimits limits;
    limits.socket_direction = Vec3{1, 0, 0};
    limits.plane_direction = Vec3{0, 1, 0};
    limits.cone_min = -30.0f;
    limits.cone_max = 30.0f;
    limits.plane_max = 20.0f;
    limits.twist_min = -10.0f;
    limits.twist_max = 10.0f;
    for (int32_t r = 0; r < kRagdolls; ++r) {
        const int32_t slot = bridge.take_slot();
        bridge.create_system(slot);
        Position root;
        root.origin = Vec4{(r % 10) * 6.0f - 30.0f, (r / 10) * 6.0f - 30.0f, 6.0f, 0.0f};
        platform::PhysicsBody* parent = bridge.add_ragdoll_bone(10.0f, slot, nullptr, root, 0.1f, 0.3f, Position{},
                                                                limits, 0);
        for (int32_t b = 1; b < kBonesPerRagdoll; ++b) {
            Position next;
            next.origin = Vec4{0.4f, 0.0f, 0.0f, 0.0f};
            parent = bridge.add_ragdoll_bone(5.0f, slot, parent, next, 0.08f, 0.3f, Position{}, limits, b);
        }
    }
}

void BM_BridgeSteps(benchmark::State& state)
{
    PhysicsBridge bridge;
    build_scene(bridge);
    for (auto _ : state)
        bridge.step(kStep + 1e-6f, false);
    state.SetItemsProcessed(state.iterations());
    bridge.shut_down();
}
BENCHMARK(BM_BridgeSteps)->Unit(benchmark::kMillisecond);

void BM_BulletDirectSteps(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broad_phase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broad_phase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, -9.8f));
    world.getSolverInfo().m_numIterations = 4;
    btStaticPlaneShape plane(btVector3(0, 0, 1), 0);
    btRigidBody ground(0.0f, nullptr, &plane);
    world.addRigidBody(&ground);
    btBoxShape box(btVector3(0.3f, 0.3f, 0.3f));
    btVector3 inertia;
    box.calculateLocalInertia(30.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    const int32_t count = kFreeBodies + kRagdolls * kBonesPerRagdoll;
    for (int32_t i = 0; i < count; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(30.0f, nullptr, &box, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(
            btVector3((i % 45) * 2.0f - 45.0f, (i / 45 % 45) * 2.0f - 45.0f, 2.0f + (i / 2025) * 2.0f));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    for (auto _ : state)
        world.stepSimulation(kStep, 0, kStep);
    state.SetItemsProcessed(state.iterations());
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    world.removeRigidBody(&ground);
}
BENCHMARK(BM_BulletDirectSteps)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// The physics layer's fake backend: every shape and body is kept as the
// plain values it was made from, so tests of the engine's own logic can read
// back what was asked of the kit. Its world moves nothing by itself: steps
// are counted, keyframed bodies jump to their last keyframe target, and a
// test decides which bodies are active.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/physics_kit.h"
#include "platform/physics/physics_world.h"

namespace zyn::platform {

struct FakePhysicsShape final : PhysicsShape {
    [[nodiscard]] PhysicsShapeKind kind() const override { return shape_kind; }
    [[nodiscard]] const PhysicsVector* triangle_corners() const override
    {
        return shape_kind == PhysicsShapeKind::triangle ? points : nullptr;
    }

    PhysicsShapeKind shape_kind = PhysicsShapeKind::sphere;
    float radius = 0.0f;                  // sphere and capsule; the convex radius of boxes and meshes
    PhysicsVector points[3];              // capsule: the two ends; triangle: the corners
    PhysicsVector offset;                 // translate
    PhysicsVector half_extents;           // box
    PhysicsShapeRef child;                // translate
    std::vector<PhysicsShapeRef> parts;   // list
    std::vector<PhysicsVector> vertices;  // mesh
    std::vector<int32_t> indices;         // mesh, as given
};

class FakePhysicsBody final : public PhysicsBody {
public:
    explicit FakePhysicsBody(const PhysicsBodyInfo& made_from) : info(made_from), current(made_from.transform) {}

    [[nodiscard]] PhysicsMotion motion() const override { return info.motion; }
    [[nodiscard]] PhysicsTransform transform() const override { return current; }
    void set_transform(const PhysicsTransform& transform) override { current = transform; }
    [[nodiscard]] PhysicsVector linear_velocity() const override { return linear; }
    [[nodiscard]] PhysicsVector angular_velocity() const override { return angular; }
    void set_velocities(const PhysicsVector& new_linear, const PhysicsVector& new_angular) override
    {
        linear = new_linear;
        angular = new_angular;
    }
    void apply_hard_keyframe(const PhysicsTransform& target, float seconds) override
    {
        keyframe_target = target;
        keyframe_seconds = seconds;
        ++keyframes_applied;
    }
    [[nodiscard]] bool is_active() const override { return active; }
    void activate() override { active = true; }
    void put_to_sleep() override
    {
        if (info.motion != PhysicsMotion::dynamic)
            return;
        active = false;
        linear = {};
        angular = {};
    }
    // Kept as asked; the fake moves nothing by itself.
    void apply_point_impulse(const PhysicsVector& impulse, const PhysicsVector& point) override
    {
        if (info.motion != PhysicsMotion::dynamic)
            return;
        active = true;
        impulses.push_back({impulse, point});
    }
    // The velocity change a force makes, as the real kit makes it.
    void apply_force(const PhysicsVector& force, float seconds) override
    {
        if (info.motion != PhysicsMotion::dynamic || !(info.mass > 0.0f))
            return;
        active = true;
        forces.push_back({force, seconds});
        const float share = seconds / info.mass;
        linear = {linear.x + force.x * share, linear.y + force.y * share, linear.z + force.z * share};
    }
    [[nodiscard]] uint32_t collision_layer() const override { return info.collision_layer; }
    void set_collision_layer(uint32_t layer) override
    {
        info.collision_layer = layer;
        ++layer_rechecks;
    }
    void set_shape(PhysicsShapeRef shape) override
    {
        info.shape = std::move(shape);
        ++shapes_set;
    }
    void set_material(const PhysicsBodyMaterial& material) override
    {
        if (material.mass > 0.0f && info.motion == PhysicsMotion::dynamic)
            info.mass = material.mass;
        info.friction = material.friction;
        info.restitution = material.restitution;
        info.linear_damping = material.linear_damping;
    }
    [[nodiscard]] PhysicsBodyMaterial material() const override
    {
        return {info.motion == PhysicsMotion::dynamic ? info.mass : 0.0f, info.friction, info.restitution,
                info.linear_damping};
    }

    PhysicsBodyInfo info;
    PhysicsTransform current;
    PhysicsVector linear;
    PhysicsVector angular;
    PhysicsTransform keyframe_target;
    float keyframe_seconds = 0.0f;
    int32_t keyframes_applied = 0;
    int32_t layer_rechecks = 0;
    int32_t shapes_set = 0;
    bool active = true;
    struct PointImpulse {
        PhysicsVector impulse;
        PhysicsVector point;
    };
    std::vector<PointImpulse> impulses;  // every point impulse taken, in order
    struct Force {
        PhysicsVector force;
        float seconds;
    };
    std::vector<Force> forces;  // every force taken, in order
};

// A proxy that moves along its velocity through nothing: integrate adds
// velocity x seconds and hands the points a test put in `cast_points` and
// `start_points` to the collectors; closest_points answers the nearest of
// `near_points`. Every call is counted.
class FakeCharacterProxy final : public PhysicsCharacterProxy {
public:
    explicit FakeCharacterProxy(const PhysicsCharacterInfo& made_from)
        : info(made_from)
        , current{made_from.position, {}}
        , linear(made_from.velocity)
        , recovery_speed(made_from.penetration_recovery_speed)
    {
    }

    [[nodiscard]] PhysicsVector position() const override { return current.position; }
    void set_position(const PhysicsVector& position) override { current.position = position; }
    [[nodiscard]] PhysicsTransform transform() const override { return current; }
    void set_transform(const PhysicsTransform& transform) override
    {
        current = transform;
        ++transforms_set;
    }
    [[nodiscard]] PhysicsVector velocity() const override { return linear; }
    void set_velocity(const PhysicsVector& velocity) override { linear = velocity; }
    [[nodiscard]] float penetration_recovery_speed() const override { return recovery_speed; }
    void set_penetration_recovery_speed(float speed) override { recovery_speed = speed; }
    [[nodiscard]] uint32_t collision_layer() const override { return info.collision_layer; }
    void set_collision_layer(uint32_t layer) override
    {
        info.collision_layer = layer;
        ++layer_updates;
    }
    void integrate(float seconds, PhysicsPointCollector& cast, PhysicsPointCollector& start) override;
    int32_t closest_points(float max_distance, PhysicsClosestPoints& out) const override;

    PhysicsCharacterInfo info;
    PhysicsTransform current;
    PhysicsVector linear;
    float recovery_speed = 0.0f;
    std::vector<PhysicsCollectedPoint> cast_points;
    std::vector<PhysicsCollectedPoint> start_points;
    std::vector<PhysicsCollectedPoint> near_points;
    std::vector<float> integrations;  // the length of every step
    int32_t transforms_set = 0;
    int32_t layer_updates = 0;
};

class FakePhysicsWorld;

class FakePhysicsSystem final : public PhysicsSystem {
public:
    explicit FakePhysicsSystem(FakePhysicsWorld& world) : m_world(world) {}

    PhysicsBody* add_body(const PhysicsBodyInfo& info) override;
    bool add_ragdoll_joint(PhysicsBody& body, PhysicsBody& parent, const PhysicsRagdollJoint& joint) override;
    void project_joints() override { ++projections; }
    void balance_inertias(PhysicsBody& root, float factor) override
    {
        inertia_root = &root;
        inertia_factor = factor;
    }
    void set_system_group(int32_t new_group) override { group = new_group; }
    [[nodiscard]] int32_t system_group() const override { return group; }
    [[nodiscard]] int32_t body_count() const override { return static_cast<int32_t>(bodies.size()); }
    [[nodiscard]] PhysicsBody* body(int32_t index) const override
    {
        return index >= 0 && index < body_count() ? bodies[index] : nullptr;
    }

    struct Joint {
        PhysicsBody* body;
        PhysicsBody* parent;
        PhysicsRagdollJoint limits;
    };
    std::vector<FakePhysicsBody*> bodies;  // owned by the world
    std::vector<Joint> joints;
    int32_t projections = 0;
    int32_t group = 0;                    // the system group; 0 none
    PhysicsBody* inertia_root = nullptr;  // the last balance_inertias call
    float inertia_factor = 0.0f;

private:
    FakePhysicsWorld& m_world;
};

class FakePhysicsWorld final : public PhysicsWorld {
public:
    PhysicsSystem* create_system() override;
    bool remove_system(PhysicsSystem* system) override;

    explicit FakePhysicsWorld(const PhysicsWorldInfo& made_from) : info(made_from) {}

    void set_layer_filter(const PhysicsLayerFilter& new_filter) override
    {
        filter = new_filter;
        has_filter = true;
    }
    PhysicsBody* add_body(const PhysicsBodyInfo& body_info) override;
    bool remove_body(PhysicsBody* body) override;
    void step(float seconds) override;
    [[nodiscard]] int32_t body_count() const override { return static_cast<int32_t>(bodies.size()); }
    // As the end of a step where a touches b at the point (normal from b
    // towards a): each body's listener hears of it, b's with the normal turned.
    void touch(PhysicsBody& a, PhysicsBody& b, const PhysicsContactPoint& point_on_a);
    // As the kit finding a new point between a and b (seen from a, normal
    // from b towards a): each body's listener may reject it, b's hearing it
    // turned round. True when the point stands.
    bool add_contact(PhysicsBody& a, PhysicsBody& b, const PhysicsContactAdded& point_on_a);
    PhysicsCharacterProxy* add_character_proxy(const PhysicsCharacterInfo& proxy_info) override;
    bool remove_character_proxy(PhysicsCharacterProxy* proxy) override;

    PhysicsWorldInfo info;
    PhysicsLayerFilter filter;
    bool has_filter = false;
    std::vector<std::unique_ptr<FakePhysicsBody>> bodies;
    std::vector<std::unique_ptr<FakePhysicsSystem>> systems;
    std::vector<std::unique_ptr<FakeCharacterProxy>> proxies;
    std::vector<float> steps;    // the length of every step taken
    bool refuse_bodies = false;  // add_body answers null, as a kit out of memory
};

class FakePhysicsKit final : public PhysicsKit {
public:
    PhysicsShapeRef create_sphere_shape(float radius) override;
    PhysicsShapeRef create_translate_shape(PhysicsShapeRef child, const PhysicsVector& offset) override;
    PhysicsShapeRef create_capsule_shape(const PhysicsVector& a, const PhysicsVector& b, float radius) override;
    PhysicsShapeRef create_triangle_shape(const PhysicsVector& a, const PhysicsVector& b,
                                          const PhysicsVector& c) override;
    PhysicsShapeRef create_box_shape(const PhysicsVector& half_extents, float convex_radius) override;
    PhysicsShapeRef create_list_shape(const std::vector<PhysicsShapeRef>& parts) override;
    PhysicsShapeRef create_mesh_shape(const std::vector<PhysicsVector>& vertices, const std::vector<int32_t>& indices,
                                      float convex_radius) override;
    std::unique_ptr<PhysicsWorld> create_world(const PhysicsWorldInfo& info) override;

    [[nodiscard]] int32_t shapes_made() const { return m_shapes_made; }
    // The world made last (owned by whoever asked for it); null before the first.
    [[nodiscard]] FakePhysicsWorld* last_world() const { return m_last_world; }

    bool refuse_worlds = false;  // create_world answers null, as a kit out of memory

private:
    std::shared_ptr<FakePhysicsShape> make(PhysicsShapeKind kind);

    int32_t m_shapes_made = 0;
    FakePhysicsWorld* m_last_world = nullptr;
};

}  // namespace zyn::platform

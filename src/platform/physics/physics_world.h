#pragma once
// A physics world of the kit: gravity, a 32-layer group filter, and the
// rigid bodies it steps. Bodies belong to the world that made them: a body
// lives until remove_body or until the world is destroyed.
//
// Motion types: dynamic bodies fall and collide; keyframed bodies move only
// as the game drives them (by a hard keyframe or by their velocities) and
// push dynamic bodies aside; fixed bodies never move.

#include <cstdint>

#include "platform/physics/physics_character.h"
#include "platform/physics/physics_kit.h"

namespace zyn::platform {

// Which of the 32 collision layers collide: a symmetric matrix of bits,
// row i bit j set when layers i and j collide. Every pair collides at first.
class PhysicsLayerFilter {
public:
    static constexpr int32_t kLayerCount = 32;

    PhysicsLayerFilter();

    // Every layer of bits_a with every layer of bits_b (both ways).
    void enable_collisions(uint32_t bits_a, uint32_t bits_b);
    void disable_collisions(uint32_t bits_a, uint32_t bits_b);
    // Layers out of [0, 31] never collide with anything.
    [[nodiscard]] bool collides(int32_t layer_a, int32_t layer_b) const;
    [[nodiscard]] uint32_t row(int32_t layer) const;

private:
    uint32_t m_rows[kLayerCount];
};

struct PhysicsWorldInfo {
    PhysicsVector gravity{0.0f, 0.0f, -9.8f};                     // world units per second squared; z is up
    PhysicsVector broad_phase_min{-1000.0f, -1000.0f, -1000.0f};  // bodies leaving this box are left alone
    PhysicsVector broad_phase_max{1000.0f, 1000.0f, 1000.0f};
    int32_t solver_iterations = 4;  // [1, 64]
    // Seconds a body stays below its sleeping thresholds before it sleeps,
    // (0, 10]; one rule for every body of the kit (Bullet keeps one, so the
    // last world made sets it).
    float still_seconds_before_sleep = 2.0f;
};

enum class PhysicsMotion : int32_t { dynamic, keyframed, fixed };

struct PhysicsBodyInfo {
    PhysicsShapeRef shape;  // required
    PhysicsMotion motion = PhysicsMotion::fixed;
    float mass = 0.0f;              // kilograms, > 0 for dynamic bodies
    float friction = 0.5f;          // [0, 4]
    float restitution = 0.4f;       // [0, 1]
    float linear_damping = 0.0f;    // per second, >= 0
    float angular_damping = 0.05f;  // per second, >= 0
    PhysicsTransform transform;
    uint32_t collision_layer = 0;  // [0, 31]
    // How eagerly a body at rest goes to sleep: 1 the kit's default, 2 and 3 sooner.
    int32_t deactivation_level = 1;
    // [0, 1]: how much what the body lies on holds it from rolling and
    // spinning in place (a round body on the ground rolls on for ever without).
    float rolling_friction = 0.0f;
};

// What set_material changes of a body that exists.
struct PhysicsBodyMaterial {
    float mass = 0.0f;            // kilograms; 0 for bodies that are not dynamic
    float friction = 0.5f;        // [0, 4]
    float restitution = 0.4f;     // [0, 1]
    float linear_damping = 0.0f;  // per second, >= 0
};

class PhysicsBody;

// One point where two bodies touch at the end of a step.
struct PhysicsContactPoint {
    PhysicsVector position;  // on the listened body's surface, world space
    PhysicsVector normal;    // unit, from the other body towards the listened one
    float depth = 0.0f;      // how far they overlap, world units, >= 0
};

// A point the kit has just found between a listened body and another,
// before the step solves it.
struct PhysicsContactAdded {
    PhysicsVector position;  // on the listened body's surface, world space
    PhysicsVector normal;    // unit, from the other body towards the listened one
    // The part of each body met (triangle for a face of a mesh or a
    // triangle shape, else the body's whole shape kind) and that part's own
    // outward face normal on triangles (the contact normal, turned to point
    // out of that body, on other parts).
    PhysicsShapeKind body_part = PhysicsShapeKind::sphere;
    PhysicsVector body_surface_normal;
    PhysicsShapeKind other_part = PhysicsShapeKind::sphere;
    PhysicsVector other_surface_normal;
};

// Hears of a body's contacts: after every step, once for each point where
// the body touches another. The listener belongs to the game; the kit only calls it.
class PhysicsContactListener {
public:
    virtual ~PhysicsContactListener() = default;
    virtual void contact_point(PhysicsBody& body, PhysicsBody& other, const PhysicsContactPoint& point) = 0;
    // A point was just found between the body and another, as it is found
    // (again) in each step; false rejects it: the step neither solves nor
    // reports it. A point either body's listener rejects is rejected.
    virtual bool contact_point_added(PhysicsBody& body, PhysicsBody& other, const PhysicsContactAdded& point)
    {
        (void)body;
        (void)other;
        (void)point;
        return true;
    }
};

class PhysicsBody {
public:
    virtual ~PhysicsBody() = default;

    [[nodiscard]] virtual PhysicsMotion motion() const = 0;
    [[nodiscard]] virtual PhysicsTransform transform() const = 0;
    // Puts the body there at once (no sweep, velocities kept).
    virtual void set_transform(const PhysicsTransform& transform) = 0;
    [[nodiscard]] virtual PhysicsVector linear_velocity() const = 0;   // units per second
    [[nodiscard]] virtual PhysicsVector angular_velocity() const = 0;  // radians per second
    virtual void set_velocities(const PhysicsVector& linear, const PhysicsVector& angular) = 0;
    // Gives the body the velocities that bring it to `target` in `seconds`
    // (> 0); it keeps them until told otherwise.
    virtual void apply_hard_keyframe(const PhysicsTransform& target, float seconds) = 0;
    // False once the kit has put the body to sleep (at rest).
    [[nodiscard]] virtual bool is_active() const = 0;
    [[nodiscard]] virtual uint32_t collision_layer() const = 0;
    // The body's collisions are checked again under the new layer.
    virtual void set_collision_layer(uint32_t layer) = 0;
    // A new shape for the body; its mass properties follow for dynamic bodies.
    virtual void set_shape(PhysicsShapeRef shape) = 0;
    // Mass, surface and damping after creation, in the units and ranges of
    // PhysicsBodyInfo. A mass of 0 or less is refused (the body keeps its
    // own); bodies that are not dynamic keep their infinite mass but take
    // the rest.
    virtual void set_material(const PhysicsBodyMaterial& material) = 0;
    [[nodiscard]] virtual PhysicsBodyMaterial material() const = 0;
    // Wakes a sleeping body so the next step moves it again.
    virtual void activate() = 0;
    // A dynamic body stops and sleeps until a push, a set transform or
    // velocity, an awake body it touches or activate wakes it; others are
    // left as they are.
    virtual void put_to_sleep() = 0;
    // A blow: `impulse` (kilogram units per second, world space) at `point`
    // (world space) changes the linear velocity by impulse / mass and, off
    // the centre of mass, the angular velocity too; the body wakes. Only
    // dynamic bodies take it: the others keep moving as the game drives them.
    virtual void apply_point_impulse(const PhysicsVector& impulse, const PhysicsVector& point) = 0;
    // A force (kilogram units per second squared, world space) acting on the
    // centre of mass for `seconds`: the linear velocity grows by
    // force x seconds / mass at once; the body wakes. Dynamic bodies only.
    virtual void apply_force(const PhysicsVector& force, float seconds) = 0;

    // The game's own object standing behind the body; the kit never reads it.
    void* user_data = nullptr;
    // Told of the body's contacts after each step; null: nobody listens.
    PhysicsContactListener* contact_listener = nullptr;
};

// A ragdoll joint between a body and its parent; axes and pivot in world
// space at the time the joint is made, angles in radians.
struct PhysicsRagdollJoint {
    PhysicsVector pivot;
    PhysicsVector twist_axis;  // the bone's own axis (the socket direction)
    PhysicsVector plane_axis;  // normal of the plane the twist axis swings in
    float cone_min = 0.0f;     // the asymmetric cone about the twist axis
    float cone_max = 0.0f;
    float plane_min = 0.0f;
    float plane_max = 0.0f;
    float twist_min = 0.0f;
    float twist_max = 0.0f;
    float friction_torque = 0.0f;  // newton metres
};

// Bodies and joints that enter and leave the world together (a ragdoll).
class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;

    // A body of the system, in the world and active; null (and a report) when refused.
    virtual PhysicsBody* add_body(const PhysicsBodyInfo& info) = 0;
    // Both bodies must be this system's; false otherwise.
    virtual bool add_ragdoll_joint(PhysicsBody& body, PhysicsBody& parent, const PhysicsRagdollJoint& joint) = 0;
    // Moves the bodies back within the limits of violated joints.
    virtual void project_joints() = 0;
    // Raises the inertias along the joint tree grown from `root` (a body of
    // the system; otherwise nothing happens) so that no joined body has
    // less than 1/factor of its neighbour's: light limbs on heavy ones stay
    // steady. Masses stay.
    virtual void balance_inertias(PhysicsBody& root, float factor) = 0;
    // Puts every body of the system in the system group `group` (> 0): two
    // bodies of one group that a joint joins never collide; the others still do.
    virtual void set_system_group(int32_t group) = 0;
    [[nodiscard]] virtual int32_t system_group() const = 0;
    [[nodiscard]] virtual int32_t body_count() const = 0;
    [[nodiscard]] virtual PhysicsBody* body(int32_t index) const = 0;
};

class PhysicsWorld {
public:
    // An empty system in the world; it lives until remove_system or the world's end.
    virtual PhysicsSystem* create_system() = 0;
    // Removes and destroys the system with its bodies and joints; false when it is not this world's.
    virtual bool remove_system(PhysicsSystem* system) = 0;

    virtual ~PhysicsWorld() = default;

    // Installs the filter and checks every pair of bodies again.
    virtual void set_layer_filter(const PhysicsLayerFilter& filter) = 0;
    // A new body in the world, active; null (and a report) when refused.
    virtual PhysicsBody* add_body(const PhysicsBodyInfo& info) = 0;
    // Removes and destroys the body; false when it is not this world's.
    virtual bool remove_body(PhysicsBody* body) = 0;
    // Advances the world by one step of `seconds` (> 0).
    virtual void step(float seconds) = 0;
    [[nodiscard]] virtual int32_t body_count() const = 0;

    // A character proxy of the world (physics_character.h); it lives until
    // remove_character_proxy or the world's end. Null (and a report) when refused.
    virtual PhysicsCharacterProxy* add_character_proxy(const PhysicsCharacterInfo& info) = 0;
    // Removes and destroys the proxy; false when it is not this world's.
    virtual bool remove_character_proxy(PhysicsCharacterProxy* proxy) = 0;
};

}  // namespace zyn::platform

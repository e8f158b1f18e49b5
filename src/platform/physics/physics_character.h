#pragma once
// The character proxy of the physics layer: a shape that walks through a
// world's static geometry and props without being a rigid body. The game
// sets its velocity, integrates it for one step and reads back where the
// shape could go; the world's bodies are not pushed. What the step touched
// is handed to two point collectors (the points met by the cast, and those
// touching the shape where it started), each keeping only the points its
// filter lets through (and, when the game gives one, its judge keeps).
// The proxy's own solving uses only the points its collectors keep: a
// surface the game drops neither stops nor pushes the shape. A
// closest-points query fills a fixed buffer of the
// six nearest points around the shape, without allocating.
//
// A proxy meets the bodies whose layers its own layer collides with under
// the world's filter; proxies never meet each other.

#include <array>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/physics/physics_kit.h"

namespace zyn::platform {

class PhysicsBody;

struct PhysicsCharacterInfo {
    PhysicsShapeRef shape;   // required: a capsule of the kit, in the proxy's local frame
    PhysicsVector position;  // world units
    PhysicsVector velocity;  // world units per second
    float mass = 100.0f;     // kilograms, > 0
    // radians from up; steeper faces act as walls, (0, pi/2]
    float max_slope = 0.5f * std::numbers::pi_v<float>;
    float max_speed = 10.0f;        // fastest the solver weighs against what it pushes, world units per second, > 0
    float dynamic_friction = 1.0f;  // [0, 1]
    float static_friction = 0.0f;   // [0, 1]
    float keep_distance = 0.05f;    // gap kept to surfaces, world units, >= 0
    int32_t user_planes = 4;        // planes the solver keeps at once, [1, 16]
    float penetration_recovery_speed = 10.0f;  // world units per second the proxy backs out of overlaps
    int32_t cast_iterations = 3;               // sweeps per step, [1, 16]
    PhysicsVector up{0.0f, 0.0f, 1.0f};
    uint32_t collision_layer = 0;  // [0, 31]
};

// One point where the proxy's shape meets another collidable.
struct PhysicsCollectedPoint {
    PhysicsVector position;         // world space, on the other collidable
    PhysicsVector normal;           // unit, from the other collidable towards the proxy
    float distance = 0.0f;          // gap (negative: overlap), world units
    PhysicsVector triangle_normal;  // the face's own normal on meshes and triangles, else the normal
    PhysicsShapeKind other_kind = PhysicsShapeKind::sphere;  // the other collidable's whole shape
    // The part of it that was met: triangle for a face of a mesh or a
    // triangle shape, else the whole shape's kind.
    PhysicsShapeKind part_kind = PhysicsShapeKind::sphere;
    uint32_t other_layer = 0;
    // The other collidable's frame: its second (forward) axis in world space.
    PhysicsVector other_forward{0.0f, 1.0f, 0.0f};
    // The rigid body met; null for what is not one of the world's bodies.
    const PhysicsBody* other_body = nullptr;
};

// The game's say over the points a collector gathers: asked once for each
// point the collector's fixed filter lets through, in the order met.
class PhysicsPointJudge {
public:
    virtual ~PhysicsPointJudge() = default;
    // True keeps the point (it is stored and the proxy's solving uses it).
    virtual bool keep_point(const PhysicsCollectedPoint& point) = 0;
    // The collector was reset: whatever the judge remembers of the last step goes.
    virtual void points_reset() {}
};

// What a collector keeps: points of the layers in the mask whose normal
// and triangle normal lie at least that far up (z, unit vectors).
struct PhysicsPointFilter {
    uint32_t layer_mask = 0xFFFFFFFFu;
    float min_normal_z = -2.0f;
    float min_triangle_normal_z = -2.0f;

    [[nodiscard]] bool accepts(const PhysicsCollectedPoint& point) const
    {
        return point.other_layer < 32 && ((layer_mask >> point.other_layer) & 1u) != 0 &&
               point.normal.z >= min_normal_z && point.triangle_normal.z >= min_triangle_normal_z;
    }
};

// Gathers the points of a step. The storage is kept across resets, so a
// collector used every frame allocates only while it grows.
class PhysicsPointCollector {
public:
    PhysicsPointFilter filter;
    PhysicsPointJudge* judge = nullptr;  // the game's; null keeps what the filter lets through

    void reset()
    {
        m_points.clear();
        if (judge)
            judge->points_reset();
    }
    // True when the point was kept.
    bool add(const PhysicsCollectedPoint& point)
    {
        if (!filter.accepts(point) || (judge && !judge->keep_point(point)))
            return false;
        m_points.push_back(point);
        return true;
    }
    [[nodiscard]] const std::vector<PhysicsCollectedPoint>& points() const { return m_points; }

private:
    std::vector<PhysicsCollectedPoint> m_points;
};

constexpr int32_t kClosestPointCapacity = 6;

// The nearest points around a proxy, nearest first.
struct PhysicsClosestPoints {
    std::array<PhysicsCollectedPoint, kClosestPointCapacity> points{};
    int32_t count = 0;
};

class PhysicsCharacterProxy {
public:
    virtual ~PhysicsCharacterProxy() = default;

    [[nodiscard]] virtual PhysicsVector position() const = 0;
    virtual void set_position(const PhysicsVector& position) = 0;
    // The shape's orientation and position together (the position as set_position).
    [[nodiscard]] virtual PhysicsTransform transform() const = 0;
    virtual void set_transform(const PhysicsTransform& transform) = 0;
    [[nodiscard]] virtual PhysicsVector velocity() const = 0;
    virtual void set_velocity(const PhysicsVector& velocity) = 0;
    [[nodiscard]] virtual float penetration_recovery_speed() const = 0;
    virtual void set_penetration_recovery_speed(float speed) = 0;
    [[nodiscard]] virtual uint32_t collision_layer() const = 0;
    // The proxy meets the world under the new layer from its next query on.
    virtual void set_collision_layer(uint32_t layer) = 0;

    // Moves the proxy along its velocity for `seconds` (> 0), sliding along
    // what it meets and backing out of overlaps; the velocity left is what
    // the surfaces allowed. The cast's points go to `cast`, the points
    // touching the shape at the start to `start`; neither is reset here.
    // Only the points a collector keeps shape the motion.
    virtual void integrate(float seconds, PhysicsPointCollector& cast, PhysicsPointCollector& start) = 0;
    // The nearest points within `max_distance` of the shape where it stands;
    // the number found (at most kClosestPointCapacity).
    virtual int32_t closest_points(float max_distance, PhysicsClosestPoints& out) const = 0;

    // The game's own object behind the proxy; the kit never reads it.
    void* user_data = nullptr;
};

}  // namespace zyn::platform

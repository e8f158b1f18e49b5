#pragma once
// The physics layer: the rigid-body kit that scenes hand their collision
// shapes and bodies to. The kit makes shapes (spheres, capsules, triangles,
// boxes, triangle meshes, shapes moved off their origin and lists of
// shapes) and worlds (physics_world.h) that hold rigid bodies and step them.
// Shapes are shared: whoever holds a reference keeps the shape alive, as
// the kit's reference-counted shapes are.
//
// The kit reports what it finds worth saying (a mesh it could not build, a
// body it refused) through one report handler, set once at start-up.
//
// Backends: Bullet (bullet_physics_kit.h) for the game, and the fake of
// fake_physics_kit.h, which keeps each shape and body as plain data so tests
// of the engine's own logic can read back what was asked of the kit.

#include <cstdint>
#include <memory>
#include <vector>

namespace zyn::platform {

struct PhysicsVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const PhysicsVector&) const = default;
};

// A unit rotation in the kit's order x, y, z, w.
struct PhysicsQuaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
    bool operator==(const PhysicsQuaternion&) const = default;
};

struct PhysicsTransform {
    PhysicsVector position;
    PhysicsQuaternion rotation;
};

enum class PhysicsShapeKind : int32_t { sphere, translate, capsule, triangle, box, list, mesh };

class PhysicsShape {
public:
    virtual ~PhysicsShape() = default;
    [[nodiscard]] virtual PhysicsShapeKind kind() const = 0;
    // Triangle shapes: the three corners in the order made; null for other kinds.
    [[nodiscard]] virtual const PhysicsVector* triangle_corners() const { return nullptr; }
};

using PhysicsShapeRef = std::shared_ptr<const PhysicsShape>;

class PhysicsWorld;
struct PhysicsWorldInfo;

// The text of one report of the kit.
using PhysicsReportHandler = void (*)(const char* text);

class PhysicsKit {
public:
    virtual ~PhysicsKit() = default;

    // A sphere of `radius` (world units) around the shape's origin.
    virtual PhysicsShapeRef create_sphere_shape(float radius) = 0;
    // `child` moved by `offset`; the new shape holds a reference to the child.
    virtual PhysicsShapeRef create_translate_shape(PhysicsShapeRef child, const PhysicsVector& offset) = 0;
    // The points within `radius` of the segment from `a` to `b`.
    virtual PhysicsShapeRef create_capsule_shape(const PhysicsVector& a, const PhysicsVector& b, float radius) = 0;
    // One flat triangle with the corners in this order; no welding, no extrusion.
    virtual PhysicsShapeRef create_triangle_shape(const PhysicsVector& a, const PhysicsVector& b,
                                                  const PhysicsVector& c) = 0;
    // A box of the half extents around the origin; `convex_radius` rounds its
    // edges inside those extents (world units, >= 0).
    virtual PhysicsShapeRef create_box_shape(const PhysicsVector& half_extents, float convex_radius) = 0;
    // The shapes together as one; holds references to them. An empty list is refused (null).
    virtual PhysicsShapeRef create_list_shape(const std::vector<PhysicsShapeRef>& parts) = 0;
    // A static triangle mesh with a bounding-volume tree: triangles from the
    // index triples, or from consecutive vertex triples when `indices` is
    // empty. Null (and a report) when no whole triangle remains or an index
    // is out of range.
    virtual PhysicsShapeRef create_mesh_shape(const std::vector<PhysicsVector>& vertices,
                                              const std::vector<int32_t>& indices, float convex_radius) = 0;

    // A world; null (and a report) when it cannot be made.
    virtual std::unique_ptr<PhysicsWorld> create_world(const PhysicsWorldInfo& info) = 0;

    // Where the kit's reports go; a null handler drops them.
    void set_report_handler(PhysicsReportHandler handler) { m_report_handler = handler; }
    [[nodiscard]] PhysicsReportHandler report_handler() const { return m_report_handler; }

protected:
    void report(const char* text) const
    {
        if (m_report_handler)
            m_report_handler(text);
    }

private:
    PhysicsReportHandler m_report_handler = nullptr;
};

}  // namespace zyn::platform

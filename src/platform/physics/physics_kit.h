#pragma once
// The physics layer: the rigid-body kit that scenes hand their collision
// shapes and bodies to. This part holds the shapes the engine's own
// collision bodies turn into: spheres, spheres and other shapes moved off
// their origin (translate shapes), capsules and single triangles. Shapes are
// shared: whoever holds a reference keeps the shape alive, as the kit's
// reference-counted shapes are.
//
// Backends: the fake of fake_physics_kit.h, which keeps each shape as plain
// data for tests; a rigid-body engine implements the same calls.

#include <cstdint>
#include <memory>

namespace platform {

struct PhysicsVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const PhysicsVector&) const = default;
};

enum class PhysicsShapeKind : int32_t { sphere, translate, capsule, triangle };

class PhysicsShape {
public:
    virtual ~PhysicsShape() = default;
    [[nodiscard]] virtual PhysicsShapeKind kind() const = 0;
};

using PhysicsShapeRef = std::shared_ptr<const PhysicsShape>;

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
};

}  // namespace platform

#pragma once
// The physics layer's fake backend: every shape is kept as the plain values
// it was made from, so tests of the engine's own logic can read back what
// their bodies asked the kit for.

#include <cstdint>

#include "platform/physics/physics_kit.h"

namespace platform {

struct FakePhysicsShape final : PhysicsShape {
    [[nodiscard]] PhysicsShapeKind kind() const override { return shape_kind; }

    PhysicsShapeKind shape_kind = PhysicsShapeKind::sphere;
    float radius = 0.0f;          // sphere and capsule
    PhysicsVector points[3];      // capsule: the two ends; triangle: the corners
    PhysicsVector offset;         // translate
    PhysicsShapeRef child;        // translate
};

class FakePhysicsKit final : public PhysicsKit {
public:
    PhysicsShapeRef create_sphere_shape(float radius) override;
    PhysicsShapeRef create_translate_shape(PhysicsShapeRef child, const PhysicsVector& offset) override;
    PhysicsShapeRef create_capsule_shape(const PhysicsVector& a, const PhysicsVector& b, float radius) override;
    PhysicsShapeRef create_triangle_shape(const PhysicsVector& a, const PhysicsVector& b,
                                          const PhysicsVector& c) override;

    [[nodiscard]] int32_t shapes_made() const { return m_shapes_made; }

private:
    int32_t m_shapes_made = 0;
};

}  // namespace platform

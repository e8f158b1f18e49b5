#include "platform/physics/fake_physics_kit.h"

#include <utility>

namespace platform {

PhysicsShapeRef FakePhysicsKit::create_sphere_shape(float radius)
{
    auto shape = std::make_shared<FakePhysicsShape>();
    shape->shape_kind = PhysicsShapeKind::sphere;
    shape->radius = radius;
    ++m_shapes_made;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_translate_shape(PhysicsShapeRef child, const PhysicsVector& offset)
{
    auto shape = std::make_shared<FakePhysicsShape>();
    shape->shape_kind = PhysicsShapeKind::translate;
    shape->offset = offset;
    shape->child = std::move(child);
    ++m_shapes_made;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_capsule_shape(const PhysicsVector& a, const PhysicsVector& b, float radius)
{
    auto shape = std::make_shared<FakePhysicsShape>();
    shape->shape_kind = PhysicsShapeKind::capsule;
    shape->radius = radius;
    shape->points[0] = a;
    shape->points[1] = b;
    ++m_shapes_made;
    return shape;
}

PhysicsShapeRef FakePhysicsKit::create_triangle_shape(const PhysicsVector& a, const PhysicsVector& b,
                                                      const PhysicsVector& c)
{
    auto shape = std::make_shared<FakePhysicsShape>();
    shape->shape_kind = PhysicsShapeKind::triangle;
    shape->points[0] = a;
    shape->points[1] = b;
    shape->points[2] = c;
    ++m_shapes_made;
    return shape;
}

}  // namespace platform

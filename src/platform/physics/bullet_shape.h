#pragma once
// Bullet's side of a kit shape: the Bullet shape, the shapes it refers to
// (kept alive as long as it is) and, for meshes, the triangle arrays that
// Bullet reads in place. Only the Bullet backend's files include this.

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "platform/physics/physics_kit.h"

namespace zyn::platform {

struct BulletShape final : PhysicsShape {
    [[nodiscard]] PhysicsShapeKind kind() const override { return shape_kind; }
    [[nodiscard]] const PhysicsVector* triangle_corners() const override
    {
        return shape_kind == PhysicsShapeKind::triangle ? corners : nullptr;
    }

    PhysicsShapeKind shape_kind = PhysicsShapeKind::sphere;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<PhysicsShapeRef> children;
    PhysicsVector corners[3];  // triangles only
    // Mesh shapes only: Bullet reads these arrays where they lie.
    std::vector<btScalar> mesh_vertices;
    std::vector<int> mesh_indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_arrays;
};

inline btVector3 to_bullet(const PhysicsVector& v) { return {v.x, v.y, v.z}; }
inline PhysicsVector from_bullet(const btVector3& v)
{
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion to_bullet(const PhysicsQuaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform to_bullet(const PhysicsTransform& t)
{
    return btTransform(to_bullet(t.rotation), to_bullet(t.position));
}
inline PhysicsTransform from_bullet(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return {from_bullet(t.getOrigin()),
            {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
             static_cast<float>(q.w())}};
}
// The Bullet shape behind a kit shape of this backend; null for none.
inline btCollisionShape* bullet_shape_of(const PhysicsShapeRef& ref)
{
    const auto* s = dynamic_cast<const BulletShape*>(ref.get());
    return s ? s->shape.get() : nullptr;
}

}  // namespace zyn::platform

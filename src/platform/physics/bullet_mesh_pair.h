#pragma once
// A convex shape's contact test against one triangle mesh, kept from one
// test to the next by its owner (a character proxy). Bullet's own pair test
// makes a pair algorithm and its manifold, walks the mesh's tree and frees
// it all again on every call; this one keeps them, and keeps the mesh's
// triangles near the shape, for as long as the mesh stays the same. Only
// the Bullet backend's files include this.

#include <btBulletCollisionCommon.h>

#include "platform/physics/bullet_kept_meshes.h"

namespace zyn::platform {

class KeptMeshPair {
public:
    KeptMeshPair();
    ~KeptMeshPair();
    KeptMeshPair(const KeptMeshPair&) = delete;
    KeptMeshPair& operator=(const KeptMeshPair&) = delete;

    // What world.contactPairTest(&convex, &mesh, result) reports, point for
    // point and bit for bit: `convex` holds a convex shape, `mesh` a
    // triangle mesh seen in the world's broadphase as entry `mesh_id`.
    // False, reporting nothing, where this pair is not one it can test (the
    // caller then asks Bullet).
    [[nodiscard]] bool test(btCollisionWorld& world, const btCollisionObject& convex, const btCollisionObject& mesh,
                            int mesh_id, btCollisionWorld::ContactResultCallback& result);

private:
    struct Kept;
    KeptPerMesh<Kept> m_kept;
};

}  // namespace zyn::platform

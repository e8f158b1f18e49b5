#pragma once
// A convex shape's sweep through the world, with the triangles of each
// triangle mesh near the sweep kept from one sweep to the next by its owner
// (a character proxy). Bullet's own sweep walks a mesh's whole tree from
// its root for every sweep to find the few triangles the swept box meets;
// this one walks it only when the sweep leaves the box its triangles were
// kept for. Only the Bullet backend's files include this.

#include <btBulletCollisionCommon.h>

#include "platform/physics/bullet_kept_meshes.h"

namespace zyn::platform {

class KeptMeshSweep {
public:
    KeptMeshSweep();
    ~KeptMeshSweep();
    KeptMeshSweep(const KeptMeshSweep&) = delete;
    KeptMeshSweep& operator=(const KeptMeshSweep&) = delete;

    // What world.convexSweepTest(&shape, from, to, result) reports, hit for
    // hit and bit for bit (the same results handed to `result` in the same
    // order). Meshes whose triangles cannot be kept are swept by Bullet.
    void sweep(btCollisionWorld& world, const btConvexShape& shape, const btTransform& from, const btTransform& to,
               btCollisionWorld::ConvexResultCallback& result);

    // Bullet's own sweep of `shape` against the one object `mesh`, played
    // on the kept triangles; false, reporting nothing, where the object is
    // not a mesh whose triangles can be kept (the caller then asks Bullet).
    [[nodiscard]] bool sweep_mesh(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                  const btCollisionObject& mesh, btCollisionWorld::ConvexResultCallback& result);

private:
    struct Kept;
    KeptPerMesh<Kept> m_kept;
};

}  // namespace zyn::platform

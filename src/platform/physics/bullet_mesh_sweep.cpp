// Bullet's convex sweep through the world, played the way Bullet plays it,
// less the walk of a mesh's tree from its root on every sweep.
//
// Bullet's sweep boxes the shape over its turn, asks the broadphase for the
// objects along the sweep and sweeps the shape against each. Against a
// triangle mesh it boxes the shape as turned at the end, in the mesh's
// frame, and walks the mesh's tree with that box cast along the sweep: a
// leaf (one triangle) is visited where its quantized box meets the
// quantized box of the whole cast and its box, widened by the shape's,
// meets the sweep's line; each visited triangle is handed, in the order of
// the tree's nodes, to Bullet's per-triangle convex cast, whose hits go to
// the result callback.
//
// Here the leaves whose quantized boxes meet a box a little wider than the
// cast's are kept, in node order, with their triangles. While later casts
// lie inside that box, the same two tests are made on the kept leaves
// alone, and Bullet's own per-triangle cast is run on the ones that pass.
//
// Why the kept leaves stand for a walk: the quantizing of a box only grows
// with the box, so a leaf meeting the cast's quantized box meets the wider
// one and was kept. The walk skips a node's children only where the node
// fails a test, and a node's box holds its children's (the tree merges
// them so), so a leaf that passes both tests is always reached. The walk
// thus visits exactly the kept leaves that pass, in the same order.

#include "platform/physics/bullet_mesh_sweep.h"

#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include "platform/physics/bullet_triangle_bounds.h"

namespace zyn::platform {

namespace {

// The axes of a quantized box.
constexpr int kAxes = 3;

// Bullet's bridge from its per-triangle convex cast to the world sweep's
// result callback, as the world's object query makes it for a mesh.
struct MeshSweepBridge final : btTriangleConvexcastCallback {
    MeshSweepBridge(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                    btCollisionWorld::ConvexResultCallback& result, const btCollisionObject& mesh,
                    const btTriangleMeshShape& mesh_shape)
        : btTriangleConvexcastCallback(&shape, from, to, mesh.getWorldTransform(), mesh_shape.getMargin())
        , m_result(result)
        , m_mesh(mesh)
    {
    }

    btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int part,
                       int triangle) override
    {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = triangle;
        if (!(fraction <= m_result.m_closestHitFraction))
            return fraction;
        btCollisionWorld::LocalConvexResult hit(&m_mesh, &info, normal, point, fraction);
        const bool normal_in_world = true;
        return m_result.addSingleResult(hit, normal_in_world);
    }

    btCollisionWorld::ConvexResultCallback& m_result;
    const btCollisionObject& m_mesh;
};

// A leaf's quantized box, the first test of every cast: kept apart from the
// rest, so that the casts run over a short list, mostly of leaves they miss.
struct KeptLeafBox {
    unsigned short low[kAxes] = {0, 0, 0};
    unsigned short high[kAxes] = {0, 0, 0};
};

// The rest of a leaf of the mesh's tree: its box as the walk's line test
// takes it, and its triangle as the mesh gives it (corners in the mesh's
// frame, part and index).
struct KeptLeaf {
    btVector3 low{0, 0, 0};
    btVector3 high{0, 0, 0};
    btVector3 corners[3];
    int part = 0;
    int index = 0;
    TrianglePlanes planes;  // for the swept capsule's bounds
};

// The triangles the mesh hands out for a box, in its order.
struct TriangleList final : btTriangleCallback {
    explicit TriangleList(std::vector<KeptLeaf>& list) : m_list(list) {}
    void processTriangle(btVector3* corners, int part, int index) override
    {
        if (m_next < m_list.size() && m_list[m_next].part == part && m_list[m_next].index == index) {
            for (int k = 0; k < 3; ++k)
                m_list[m_next].corners[k] = corners[k];
            m_list[m_next].planes = planes_of(corners);
        } else {
            m_matches = false;
        }
        ++m_next;
    }
    [[nodiscard]] bool matched() const { return m_matches && m_next == m_list.size(); }

    std::vector<KeptLeaf>& m_list;
    size_t m_next = 0;
    bool m_matches = true;
};

// The world's broadphase walk along the sweep, as Bullet's world sweep
// makes it, with meshes swept on their kept triangles.
struct WorldSweep final : btBroadphaseRayCallback {
    WorldSweep(KeptMeshSweep& kept, const btConvexShape& shape, const btTransform& from, const btTransform& to,
               btCollisionWorld::ConvexResultCallback& result)
        : m_kept(kept), m_shape(shape), m_from(from), m_to(to), m_result(result)
    {
        const btVector3 unnormalized = to.getOrigin() - from.getOrigin();
        const btVector3 direction = unnormalized.fuzzyZero() ? btVector3(0, 0, 0) : unnormalized.normalized();
        for (int axis = 0; axis < kAxes; ++axis) {
            m_rayDirectionInverse[axis] = direction[axis] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT)
                                                                           : btScalar(1.0) / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0;
        }
        m_lambda_max = direction.dot(unnormalized);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        // Bullet stops once a hit lies at the start.
        if (m_result.m_closestHitFraction == btScalar(0.f))
            return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!m_result.needsCollision(object->getBroadphaseHandle()))
            return true;
        if (!m_kept.sweep_mesh(m_shape, m_from, m_to, *object, m_result))
            btCollisionWorld::objectQuerySingle(&m_shape, m_from, m_to, object, object->getCollisionShape(),
                                                object->getWorldTransform(), m_result, kAllowedPenetration);
        return true;
    }

    // What Bullet's world sweep is asked with by default.
    static constexpr btScalar kAllowedPenetration = btScalar(0.);

    KeptMeshSweep& m_kept;
    const btConvexShape& m_shape;
    const btTransform& m_from;
    const btTransform& m_to;
    btCollisionWorld::ConvexResultCallback& m_result;
};

}  // namespace

struct KeptMeshSweep::Kept {
    // Keeps the leaves meeting near_low..near_high (mesh frame) in node
    // order, with their triangles; false where they cannot be had as the
    // walk has them (a tree not quantized, a box not finite, a mesh that
    // hands out other triangles than the tree's leaves).
    [[nodiscard]] bool keep_near_leaves(btBvhTriangleMeshShape& mesh, btQuantizedBvh& tree)
    {
        boxes.clear();
        leaves.clear();
        const QuantizedNodeArray& nodes = tree.getQuantizedNodeArray();
        if (!tree.isQuantized() || nodes.size() == 0)
            return false;
        unsigned short query_low[kAxes];
        unsigned short query_high[kAxes];
        tree.quantizeWithClamp(query_low, near_low, 0);
        tree.quantizeWithClamp(query_high, near_high, 1);
        // The walk runs over the root's subtree.
        const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
        if (end < 1 || end > nodes.size())
            return false;
        int at = 0;
        while (at < end) {
            const btQuantizedBvhNode& node = nodes[at];
            const bool overlap = testQuantizedAabbAgainstQuantizedAabb(query_low, query_high, node.m_quantizedAabbMin,
                                                                       node.m_quantizedAabbMax) != 0;
            if (node.isLeafNode() && overlap) {
                KeptLeafBox& box = boxes.emplace_back();
                for (int axis = 0; axis < kAxes; ++axis) {
                    box.low[axis] = node.m_quantizedAabbMin[axis];
                    box.high[axis] = node.m_quantizedAabbMax[axis];
                }
                KeptLeaf& leaf = leaves.emplace_back();
                leaf.low = tree.unQuantize(node.m_quantizedAabbMin);
                leaf.high = tree.unQuantize(node.m_quantizedAabbMax);
                leaf.part = node.getPartId();
                leaf.index = node.getTriangleIndex();
            }
            if (overlap || node.isLeafNode()) {
                ++at;
            } else {
                const int escape = node.getEscapeIndex();
                if (escape < 1)
                    return false;
                at += escape;
            }
        }
        // The corners as the mesh hands them out for the same box: the same
        // leaves in the same order, or the kept ones stand for nothing.
        TriangleList list(leaves);
        mesh.processAllTriangles(&list, near_low, near_high);
        return list.matched();
    }

    // The pair the leaves are for.
    const btCollisionObject* mesh = nullptr;
    const btCollisionShape* mesh_shape = nullptr;
    const btQuantizedBvh* tree = nullptr;
    int mesh_id = -1;
    int mesh_revision = -1;
    // The kept leaves in node order, their quantized boxes by themselves.
    std::vector<KeptLeafBox> boxes;
    std::vector<KeptLeaf> leaves;
    btVector3 near_low{0, 0, 0};
    btVector3 near_high{0, 0, 0};
    bool near_valid = false;
};

KeptMeshSweep::KeptMeshSweep() = default;
KeptMeshSweep::~KeptMeshSweep() = default;

void KeptMeshSweep::sweep(btCollisionWorld& world, const btConvexShape& shape, const btTransform& from,
                          const btTransform& to, btCollisionWorld::ConvexResultCallback& result)
{
    // The shape's box over its turn, as Bullet's world sweep takes it.
    btVector3 linear;
    btVector3 angular;
    btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
    btTransform turn;
    turn.setIdentity();
    turn.setRotation(from.getRotation());
    btVector3 low;
    btVector3 high;
    shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, low, high);
    WorldSweep walk(*this, shape, from, to, result);
    world.getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), walk, low, high);
}

bool KeptMeshSweep::sweep_mesh(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                               const btCollisionObject& mesh, btCollisionWorld::ConvexResultCallback& result)
{
    const btCollisionShape* mesh_shape = mesh.getCollisionShape();
    const btBroadphaseProxy* handle = mesh.getBroadphaseHandle();
    if (!mesh_shape || !handle || mesh_shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return false;
    // Bullet's own sweep takes the mesh as writable too, and only reads it.
    auto& triangles = *const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(mesh_shape));
    btQuantizedBvh* tree = triangles.getOptimizedBvh();
    if (!tree)
        return false;

    // The cast as Bullet's object query makes it, in the mesh's frame.
    const btTransform& mesh_to_world = mesh.getWorldTransform();
    const btTransform world_to_mesh = mesh_to_world.inverse();
    const btVector3 source = world_to_mesh * from.getOrigin();
    const btVector3 target = world_to_mesh * to.getOrigin();
    const btTransform turned(world_to_mesh.getBasis() * to.getBasis());
    btVector3 box_low;
    btVector3 box_high;
    shape.getAabb(turned, box_low, box_high);
    // And its walk's box and line, as the tree's cast walk makes them.
    btVector3 direction = target - source;
    direction.safeNormalize();
    const btScalar lambda_max = direction.dot(target - source);
    btVector3 inverse;
    unsigned int sign[kAxes];
    for (int axis = 0; axis < kAxes; ++axis) {
        inverse[axis] = direction[axis] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[axis];
        sign[axis] = inverse[axis] < 0.0;
    }
    btVector3 cast_low = source;
    btVector3 cast_high = source;
    cast_low.setMin(target);
    cast_high.setMax(target);
    cast_low += box_low;
    cast_high += box_high;

    std::unique_ptr<Kept>& slot = m_kept.entry_for(mesh, handle->m_uniqueId);
    if (!slot)
        slot = std::make_unique<Kept>();
    Kept& kept = *slot;
    const bool known = kept.mesh == &mesh && kept.mesh_shape == mesh_shape && kept.tree == tree &&
                       kept.mesh_id == handle->m_uniqueId && kept.mesh_revision == mesh.getUpdateRevisionInternal();
    if (!known || !kept.near_valid || !near_box_holds(cast_low, cast_high, kept.near_low, kept.near_high)) {
        kept.mesh = &mesh;
        kept.mesh_shape = mesh_shape;
        kept.tree = tree;
        kept.mesh_id = handle->m_uniqueId;
        kept.mesh_revision = mesh.getUpdateRevisionInternal();
        const btVector3 margin(kNearTrianglesMargin, kNearTrianglesMargin, kNearTrianglesMargin);
        kept.near_low = cast_low - margin;
        kept.near_high = cast_high + margin;
        // A box no wider box holds (not finite) keeps nothing.
        kept.near_valid = near_box_holds(cast_low, cast_high, kept.near_low, kept.near_high) &&
                          kept.keep_near_leaves(triangles, *tree);
        if (!kept.near_valid)
            return false;
    }

    MeshSweepBridge bridge(shape, from, to, result, mesh, triangles);
    bridge.m_hitFraction = result.m_closestHitFraction;
    bridge.m_allowedPenetration = WorldSweep::kAllowedPenetration;
    // A triangle the swept capsule surely finds no hit on is left out:
    // Bullet's per-triangle cast keeps nothing of a cast without a hit.
    const CapsuleBounds swept = swept_capsule_bounds(shape, from, to, mesh, bridge.m_allowedPenetration);
    unsigned short query_low[kAxes];
    unsigned short query_high[kAxes];
    tree->quantizeWithClamp(query_low, cast_low, 0);
    tree->quantizeWithClamp(query_high, cast_high, 1);
    for (size_t i = 0; i < kept.boxes.size(); ++i) {
        if (!testQuantizedAabbAgainstQuantizedAabb(query_low, query_high, kept.boxes[i].low, kept.boxes[i].high))
            continue;
        const KeptLeaf& leaf = kept.leaves[i];
        // The leaf's box widened by the shape's, against the sweep's line.
        const btVector3 bounds[2] = {leaf.low - box_high, leaf.high - box_low};
        btScalar entry = 1.0;
        if (!btRayAabb2(source, inverse, sign, bounds, entry, 0.0f, lambda_max) || swept.clear_of(leaf.planes))
            continue;
        btVector3 corners[3] = {leaf.corners[0], leaf.corners[1], leaf.corners[2]};
        bridge.processTriangle(corners, leaf.part, leaf.index);
    }
    return true;
}

}  // namespace zyn::platform

// Bullet's contact pair test of a convex shape and a triangle mesh, played
// the way Bullet plays it, less what it makes and throws away on each call.
//
// Bullet's test makes the pair's convex-concave algorithm (and, in it, a
// triangle callback with a manifold) through the world's dispatcher, boxes
// the convex shape in the mesh's frame, walks the mesh's tree for the
// triangles in that box, hands each to the callback (which tests the shape
// against the triangle by the dispatcher's convex algorithm and reports the
// points), and frees the algorithm again. Here the callback and its
// manifold are kept for the pair, and so are the triangles the tree gives
// for a box a little wider than the shape's: while later boxes lie inside
// it, the tree is not walked again. Bullet's own callback still tests every
// triangle, in the order the tree gives them, so the points are the same.
//
// Why the kept triangles stand for a walk: the tree reports every triangle
// whose box meets the box asked about (and maybe more, as its boxes are
// rounded outwards), always in the same order of its nodes. A triangle the
// callback does not throw away at once meets the shape's box, so it meets
// the wider box too, and the wider walk found it, in the same order. The
// triangles the callback would throw away at once (by the same box test)
// are skipped without the call, and so are those the capsule bounds show
// it would give no point for: Bullet's callback keeps nothing of a
// triangle that gives no point (each one's algorithm is made and freed
// again, and the kept manifold never holds a point).

#include "platform/physics/bullet_mesh_pair.h"

#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/physics/bullet_triangle_bounds.h"

namespace zyn::platform {

namespace {

// The world's dispatcher, but for the manifold of the kept triangle
// callback: that one is the pair's own, never in the world's list (where
// the solver would meet it and another manifold's place would change).
// The algorithm the callback asks for each triangle is handed that manifold
// too, where it would make one of its own in the world's dispatcher and
// free it again: one for the same two objects, with the same distances,
// and as empty, since points go to the result callback only.
class KeptManifoldDispatcher final : public btDispatcher {
public:
    KeptManifoldDispatcher(btDispatcher& world, btPersistentManifold& kept) : m_world(world), m_kept(kept) {}

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override
    {
        return m_world.findAlgorithm(a, b, shared ? shared : &m_kept, type);
    }
    btPersistentManifold* getNewManifold(const btCollisionObject*, const btCollisionObject*) override
    {
        return &m_kept;
    }
    void releaseManifold(btPersistentManifold*) override {}
    void clearManifold(btPersistentManifold* manifold) override { manifold->clearManifold(); }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        return m_world.needsCollision(a, b);
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override
    {
        return m_world.needsResponse(a, b);
    }
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override
    {
        m_world.dispatchAllCollisionPairs(pairs, info, dispatcher);
    }
    int getNumManifolds() const override { return m_world.getNumManifolds(); }
    btPersistentManifold* getManifoldByIndexInternal(int index) override
    {
        return m_world.getManifoldByIndexInternal(index);
    }
    btPersistentManifold** getInternalManifoldPointer() override { return m_world.getInternalManifoldPointer(); }
    btPoolAllocator* getInternalManifoldPool() override { return m_world.getInternalManifoldPool(); }
    const btPoolAllocator* getInternalManifoldPool() const override
    {
        return static_cast<const btDispatcher&>(m_world).getInternalManifoldPool();
    }
    void* allocateCollisionAlgorithm(int size) override { return m_world.allocateCollisionAlgorithm(size); }
    void freeCollisionAlgorithm(void* memory) override { m_world.freeCollisionAlgorithm(memory); }

private:
    btDispatcher& m_world;
    btPersistentManifold& m_kept;
};

// What Bullet's pair test hands its result callback for each point: the
// point on the second object, the first's along the normal by the depth,
// both also in each object's own frame, and the parts they lie on.
struct ReportedResult final : btManifoldResult {
    ReportedResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                   btCollisionWorld::ContactResultCallback& callback)
        : btManifoldResult(a, b), m_callback(callback)
    {
    }

    void addContactPoint(const btVector3& normal_on_b, const btVector3& point_on_b, btScalar depth) override
    {
        const bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
        const btVector3 point_on_a = point_on_b + normal_on_b * depth;
        const btCollisionObjectWrapper* first = swapped ? m_body1Wrap : m_body0Wrap;
        const btCollisionObjectWrapper* second = swapped ? m_body0Wrap : m_body1Wrap;
        const btVector3 local_a = first->getCollisionObject()->getWorldTransform().invXform(point_on_a);
        const btVector3 local_b = second->getCollisionObject()->getWorldTransform().invXform(point_on_b);
        btManifoldPoint point(local_a, local_b, normal_on_b, depth);
        point.m_positionWorldOnA = point_on_a;
        point.m_positionWorldOnB = point_on_b;
        point.m_partId0 = swapped ? m_partId1 : m_partId0;
        point.m_partId1 = swapped ? m_partId0 : m_partId1;
        point.m_index0 = swapped ? m_index1 : m_index0;
        point.m_index1 = swapped ? m_index0 : m_index1;
        m_callback.addSingleResult(point, first, point.m_partId0, point.m_index0, second, point.m_partId1,
                                   point.m_index1);
    }

    btCollisionWorld::ContactResultCallback& m_callback;
};

// A triangle the mesh's tree gave, as it gave it (corners in the mesh's
// frame, its part and index), with its box as Bullet's box test takes it
// and its planes for the capsule bounds.
struct NearTriangle {
    btVector3 corners[3];
    btVector3 low;
    btVector3 high;
    int part = 0;
    int index = 0;
    TrianglePlanes planes;
};

struct NearTriangleList final : btTriangleCallback {
    explicit NearTriangleList(std::vector<NearTriangle>& list) : m_list(list) {}
    void processTriangle(btVector3* corners, int part, int index) override
    {
        NearTriangle& t = m_list.emplace_back();
        for (int k = 0; k < 3; ++k)
            t.corners[k] = corners[k];
        for (int axis = 0; axis < 3; ++axis) {
            t.low[axis] = btMin(btMin(corners[0][axis], corners[1][axis]), corners[2][axis]);
            t.high[axis] = btMax(btMax(corners[0][axis], corners[1][axis]), corners[2][axis]);
        }
        t.part = part;
        t.index = index;
        t.planes = planes_of(t.corners);
    }
    std::vector<NearTriangle>& m_list;
};

// Bullet's box test of a triangle (TestTriangleAgainstAabb2), on the
// triangle's kept box: the same comparisons, so the same answer.
bool triangle_meets_box(const NearTriangle& t, const btVector3& low, const btVector3& high)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (t.low[axis] > high[axis] || t.high[axis] < low[axis])
            return false;
    }
    return true;
}

}  // namespace

struct KeptMeshPair::Kept {
    explicit Kept(btDispatcher& world) : world_dispatcher(&world), dispatcher(world, manifold) {}

    // Hands Bullet's triangle callback the triangles of the mesh in its box.
    // Those `bounds` shows the capsule clear of are left out: Bullet's
    // callback would give no point for them.
    void visit_near_triangles(const btConcaveShape& mesh, const CapsuleBounds& bounds)
    {
        const btVector3& low = callback->getAabbMin();
        const btVector3& high = callback->getAabbMax();
        if (!near_valid || !near_box_holds(low, high, near_low, near_high)) {
            const btVector3 margin(kNearTrianglesMargin, kNearTrianglesMargin, kNearTrianglesMargin);
            near_low = low - margin;
            near_high = high + margin;
            near.clear();
            NearTriangleList list(near);
            mesh.processAllTriangles(&list, near_low, near_high);
            near_valid = true;
            if (!near_box_holds(low, high, near_low, near_high)) {
                // A box no wider box holds (not finite): the walk as Bullet makes it.
                near_valid = false;
                mesh.processAllTriangles(callback.get(), low, high);
                return;
            }
        }
        for (const NearTriangle& t : near) {
            if (!triangle_meets_box(t, low, high) || bounds.clear_of(t.planes))
                continue;
            btVector3 corners[3] = {t.corners[0], t.corners[1], t.corners[2]};
            callback->processTriangle(corners, t.part, t.index);
        }
    }

    btDispatcher* world_dispatcher;
    btPersistentManifold manifold;
    KeptManifoldDispatcher dispatcher;
    // Made with `dispatcher`, so its manifold is `manifold`; null until the pair is known.
    std::unique_ptr<btConvexTriangleCallback> callback;
    // The pair the callback and the triangles are for.
    const btCollisionObject* convex = nullptr;
    const btCollisionShape* convex_shape = nullptr;
    const btCollisionObject* mesh = nullptr;
    const btCollisionShape* mesh_shape = nullptr;
    int mesh_id = -1;
    int mesh_revision = -1;
    // The triangles the tree gave for near_low..near_high (mesh frame), in its order.
    std::vector<NearTriangle> near;
    btVector3 near_low{0, 0, 0};
    btVector3 near_high{0, 0, 0};
    bool near_valid = false;
};

KeptMeshPair::KeptMeshPair() = default;
KeptMeshPair::~KeptMeshPair() = default;

bool KeptMeshPair::test(btCollisionWorld& world, const btCollisionObject& convex, const btCollisionObject& mesh,
                        int mesh_id, btCollisionWorld::ContactResultCallback& result)
{
    const btCollisionShape* convex_shape = convex.getCollisionShape();
    const btCollisionShape* mesh_shape = mesh.getCollisionShape();
    btDispatcher* world_dispatcher = world.getDispatcher();
    if (!convex_shape || !mesh_shape || !world_dispatcher || !convex_shape->isConvex() ||
        mesh_shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return false;
    btCollisionObjectWrapper convex_wrap(nullptr, convex_shape, &convex, convex.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper mesh_wrap(nullptr, mesh_shape, &mesh, mesh.getWorldTransform(), -1, -1);
    std::unique_ptr<Kept>* slot = &m_kept.entry_for(mesh, mesh_id);
    Kept* kept = slot->get();
    const bool known = kept && kept->callback && kept->world_dispatcher == world_dispatcher &&
                       kept->convex == &convex && kept->convex_shape == convex_shape && kept->mesh == &mesh &&
                       kept->mesh_shape == mesh_shape && kept->mesh_id == mesh_id &&
                       kept->mesh_revision == mesh.getUpdateRevisionInternal();
    if (!known) {
        // The algorithm Bullet makes for the pair must be the one played
        // here; its manifold gives the distances the kept one is made with.
        btCollisionAlgorithm* algorithm = world_dispatcher->findAlgorithm(&convex_wrap, &mesh_wrap, nullptr,
                                                                          BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm)
            return false;
        btManifoldArray manifolds;
        const bool playable = dynamic_cast<btConvexConcaveCollisionAlgorithm*>(algorithm) != nullptr;
        if (playable)
            algorithm->getAllContactManifolds(manifolds);
        btScalar breaking = 0;
        btScalar processing = 0;
        if (manifolds.size() == 1) {
            breaking = manifolds[0]->getContactBreakingThreshold();
            processing = manifolds[0]->getContactProcessingThreshold();
        }
        algorithm->~btCollisionAlgorithm();
        world_dispatcher->freeCollisionAlgorithm(algorithm);
        if (!playable || manifolds.size() != 1) {
            slot->reset();
            return false;
        }
        if (!kept || kept->world_dispatcher != world_dispatcher) {
            *slot = std::make_unique<Kept>(*world_dispatcher);
            kept = slot->get();
        }
        kept->callback.reset();
        kept->manifold.clearManifold();
        kept->manifold.setBodies(&convex, &mesh);
        kept->manifold.setContactBreakingThreshold(breaking);
        kept->manifold.setContactProcessingThreshold(processing);
        kept->callback = std::make_unique<btConvexTriangleCallback>(&kept->dispatcher, &convex_wrap, &mesh_wrap, false);
        kept->convex = &convex;
        kept->convex_shape = convex_shape;
        kept->mesh = &mesh;
        kept->mesh_shape = mesh_shape;
        kept->mesh_id = mesh_id;
        kept->mesh_revision = mesh.getUpdateRevisionInternal();
        kept->near_valid = false;
    }
    // As the convex-concave algorithm's processCollision goes, on the kept callback.
    ReportedResult out(&convex_wrap, &mesh_wrap, result);
    out.m_closestPointDistanceThreshold = result.m_closestDistanceThreshold;
    const auto* concave = static_cast<const btConcaveShape*>(mesh_shape);
    btConvexTriangleCallback& callback = *kept->callback;
    out.setPersistentManifold(callback.m_manifoldPtr);
    callback.setTimeStepAndCounters(concave->getMargin(), world.getDispatchInfo(), &convex_wrap, &mesh_wrap, &out);
    callback.m_manifoldPtr->setBodies(&convex, &mesh);
    kept->visit_near_triangles(*concave,
                               capsule_bounds(convex, mesh, callback.m_manifoldPtr->getContactBreakingThreshold(),
                                              out.m_closestPointDistanceThreshold, concave->getMargin()));
    // The triangles' own algorithms left the result on their manifolds,
    // freed since; points reach the callback only, so every manifold is
    // empty and the refresh finds nothing to do.
    out.setPersistentManifold(callback.m_manifoldPtr);
    out.refreshContactPoints();
    callback.clearWrapperData();
    return true;
}

}  // namespace zyn::platform

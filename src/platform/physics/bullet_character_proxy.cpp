// The character proxy on Bullet. Bullet's own kinematic controller steps
// up and falls by itself, which the game decides on its own (the ground
// step of the agents), so the proxy is written here on Bullet's queries: a
// contact test for what touches the shape and a convex sweep for where it
// can go. A step: the contacts at the start become planes; the velocity
// loses what runs into them and gains a push out of overlaps (at most the
// recovery speed); then up to `cast_iterations` sweeps move the shape,
// each stopping short of what it hits by the keep distance and sliding the
// rest of the motion along the hit surface.
//
// The collectors have the last word on every point: a start contact they
// drop makes no plane and no push, and a sweep hit they drop is swept
// through (the sweep is cast again without that face, or that body when it
// is not a mesh, up to kMaxDroppedHits times in one sweep; past that the
// shape stops at the hit as if it had been kept).
//
// The shape is never in the world: it cannot be hit by bodies, rays or
// other proxies, and it pushes nothing.

#include "platform/physics/bullet_character_proxy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include <btBulletCollisionCommon.h>

#include "platform/physics/bullet_broadphase_walk.h"
#include "platform/physics/bullet_mesh_pair.h"
#include "platform/physics/bullet_mesh_sweep.h"
#include "platform/physics/bullet_shape.h"
#include "platform/physics/bullet_world_changes.h"
#include "platform/physics/physics_world.h"

namespace zyn::platform {

namespace {

constexpr int32_t kMaxStartPlanes = 16;
constexpr btScalar kMinMotion = btScalar(1e-6);
// The start contacts are gathered this far beyond the keep distance, so a
// surface the shape is about to reach already shapes the velocity.
constexpr btScalar kStartContactMargin = btScalar(0.05);

PhysicsShapeKind kind_of(const btCollisionObject& object)
{
    const int kind = object.getUserIndex2();
    return kind >= 0 && kind <= static_cast<int>(PhysicsShapeKind::mesh) ? static_cast<PhysicsShapeKind>(kind)
                                                                         : PhysicsShapeKind::mesh;
}

uint32_t layer_of(const btCollisionObject& object) { return static_cast<uint32_t>(object.getUserIndex()); }

constexpr int32_t kMaxDroppedHits = 8;

// What a point says of the collidable it lies on.
void describe_other(const btCollisionObject& object, bool on_triangle, PhysicsCollectedPoint& point)
{
    point.other_kind = kind_of(object);
    point.part_kind = on_triangle ? PhysicsShapeKind::triangle : point.other_kind;
    point.other_layer = layer_of(object);
    point.other_forward = from_bullet(object.getWorldTransform().getBasis().getColumn(1));
    // The world's bodies keep their kit body here; nothing else in the world has one.
    point.other_body = static_cast<const PhysicsBody*>(object.getUserPointer());
}

// The winding normal of triangle `triangle` of a mesh shape, in world space.
bool mesh_triangle_normal(const btCollisionObject& object, int part, int triangle, btVector3& out)
{
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE || part < 0 || triangle < 0)
        return false;
    const btStridingMeshInterface* data = static_cast<const btTriangleMeshShape*>(shape)->getMeshInterface();
    if (!data || part >= data->getNumSubParts())
        return false;
    const unsigned char* vertices = nullptr;
    const unsigned char* indices = nullptr;
    int vertex_count = 0;
    int vertex_stride = 0;
    int index_stride = 0;
    int face_count = 0;
    PHY_ScalarType vertex_type = PHY_FLOAT;
    PHY_ScalarType index_type = PHY_INTEGER;
    data->getLockedReadOnlyVertexIndexBase(&vertices, vertex_count, vertex_type, vertex_stride, &indices, index_stride,
                                           face_count, index_type, part);
    bool found = false;
    if (vertex_type == PHY_FLOAT && index_type == PHY_INTEGER && triangle < face_count) {
        const auto* corner = reinterpret_cast<const int*>(indices + static_cast<size_t>(triangle) * index_stride);
        btVector3 p[3];
        found = true;
        for (int k = 0; k < 3; ++k) {
            if (corner[k] < 0 || corner[k] >= vertex_count) {
                found = false;
                break;
            }
            const auto* v = reinterpret_cast<const float*>(vertices + static_cast<size_t>(corner[k]) * vertex_stride);
            p[k].setValue(v[0], v[1], v[2]);
        }
        if (found) {
            const btVector3 n = (p[1] - p[0]).cross(p[2] - p[0]);
            found = n.length2() > SIMD_EPSILON;
            if (found)
                out = object.getWorldTransform().getBasis() * n.normalized();
        }
    }
    data->unLockReadOnlyVertexBase(part);
    return found;
}

// Keeps the nearest points of a contact test, nearest first.
struct ClosestPointsCallback final : btCollisionWorld::ContactResultCallback {
    ClosestPointsCallback(const btCollisionObject& self, const PhysicsLayerFilter& filter, uint32_t layer,
                          btScalar max_distance, PhysicsCollectedPoint* out, int32_t capacity)
        : m_self(self), m_filter(filter), m_layer(layer), m_out(out), m_capacity(capacity)
    {
        m_closestDistanceThreshold = max_distance;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != &m_self && m_filter.collides(static_cast<int32_t>(m_layer), other->getUserIndex());
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        if (point.getDistance() > m_closestDistanceThreshold)
            return 0;
        const bool self_is_a = a->getCollisionObject() == &m_self;
        const btCollisionObjectWrapper* other = self_is_a ? b : a;
        PhysicsCollectedPoint found;
        // Bullet's normal points from b towards a.
        const btVector3 normal = self_is_a ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        found.normal = from_bullet(normal);
        found.position = from_bullet(self_is_a ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
        found.distance = static_cast<float>(point.getDistance());
        found.triangle_normal = found.normal;
        const bool on_triangle = other->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
        if (on_triangle) {
            const auto* triangle = static_cast<const btTriangleShape*>(other->getCollisionShape());
            const btVector3 n = (triangle->m_vertices1[1] - triangle->m_vertices1[0])
                                    .cross(triangle->m_vertices1[2] - triangle->m_vertices1[0]);
            if (n.length2() > SIMD_EPSILON)
                found.triangle_normal = from_bullet(other->getWorldTransform().getBasis() * n.normalized());
        }
        describe_other(*other->getCollisionObject(), on_triangle, found);
        insert(found);
        return 0;
    }

    void insert(const PhysicsCollectedPoint& point)
    {
        int32_t at = count;
        while (at > 0 && m_out[at - 1].distance > point.distance)
            --at;
        if (at >= m_capacity)
            return;
        const int32_t last = std::min(count, m_capacity - 1);
        for (int32_t i = last; i > at; --i)
            m_out[i] = m_out[i - 1];
        m_out[at] = point;
        count = std::min(count + 1, m_capacity);
    }

    int32_t count = 0;

private:
    const btCollisionObject& m_self;
    const PhysicsLayerFilter& m_filter;
    uint32_t m_layer;
    PhysicsCollectedPoint* m_out;
    int32_t m_capacity;
};

// A sweep hit the collector dropped: the face of a mesh (part and
// triangle), or the whole collidable (part and triangle -1).
struct DroppedHit {
    const btCollisionObject* object = nullptr;
    int part = -1;
    int triangle = -1;
};

// The nearest hit of a sweep against surfaces the motion runs into.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const PhysicsLayerFilter& filter, uint32_t layer, const btVector3& motion, const DroppedHit* dropped,
                  int32_t dropped_count)
        : m_filter(filter), m_layer(layer), m_motion(motion), m_dropped(dropped), m_dropped_count(dropped_count)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        for (int32_t i = 0; i < m_dropped_count; ++i) {
            if (m_dropped[i].object == other && m_dropped[i].triangle < 0)
                return false;
        }
        return m_filter.collides(static_cast<int32_t>(m_layer), other->getUserIndex());
    }

    [[nodiscard]] bool was_dropped(const btCollisionObject* object, int part, int triangle) const
    {
        for (int32_t i = 0; i < m_dropped_count; ++i) {
            if (m_dropped[i].object == object && m_dropped[i].part == part && m_dropped[i].triangle == triangle)
                return true;
        }
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override
    {
        const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
        const int triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (was_dropped(result.m_hitCollisionObject, part, triangle))
            return m_closestHitFraction;
        const btVector3 normal = normal_in_world ? result.m_hitNormalLocal
                                                 : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                       result.m_hitNormalLocal;
        if (normal.dot(m_motion) >= 0)  // moving away from it
            return m_closestHitFraction;
        if (result.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = result.m_hitFraction;
            hit = result.m_hitCollisionObject;
            hit_normal = normal.length2() > SIMD_EPSILON ? normal.normalized() : btVector3(0, 0, 1);
            hit_point = result.m_hitPointLocal;
            hit_part = part;
            hit_triangle = triangle;
            triangle_normal = hit_normal;
            on_triangle = hit->getCollisionShape() &&
                          hit->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
            if (result.m_localShapeInfo && mesh_triangle_normal(*hit, part, triangle, triangle_normal))
                on_triangle = true;
        }
        return result.m_hitFraction;
    }

    const btCollisionObject* hit = nullptr;
    btVector3 hit_normal{0, 0, 1};
    btVector3 hit_point{0, 0, 0};
    btVector3 triangle_normal{0, 0, 1};
    int hit_part = -1;
    int hit_triangle = -1;
    bool on_triangle = false;

private:
    const PhysicsLayerFilter& m_filter;
    uint32_t m_layer;
    btVector3 m_motion;
    const DroppedHit* m_dropped;
    int32_t m_dropped_count;
};

// Notes whether a mesh has any triangle in a box, and keeps the box of the
// first one it meets (in the mesh's frame).
struct AnyTriangle final : btTriangleCallback {
    void processTriangle(btVector3* corners, int, int) override
    {
        if (found)
            return;
        found = true;
        low = corners[0];
        high = corners[0];
        for (int k = 1; k < 3; ++k) {
            low.setMin(corners[k]);
            high.setMax(corners[k]);
        }
    }
    bool found = false;
    btVector3 low{0, 0, 0};
    btVector3 high{0, 0, 0};
};

// Bullet's own queries box their pairs with rounding of their own; the
// boxes checked here are widened by this much more so that they always
// hold Bullet's.
constexpr btScalar kBoxSlack = btScalar(0.01);

// The box in a mesh's own frame that mesh_misses_box asks the mesh about
// for the world-space box `low`..`high`: it holds that box turned into the
// mesh's frame, widened by the mesh's margin and the slack.
void mesh_query_box(const btCollisionObject& mesh, const btVector3& low, const btVector3& high, btVector3& local_low,
                    btVector3& local_high)
{
    const btCollisionShape* shape = mesh.getCollisionShape();
    const btTransform to_local = mesh.getWorldTransform().inverse();
    const btVector3 center = to_local(btScalar(0.5) * (low + high));
    const btVector3 half = btScalar(0.5) * (high - low);
    const btMatrix3x3 basis = to_local.getBasis().absolute();
    const btScalar widen = static_cast<const btConcaveShape*>(shape)->getMargin() + kBoxSlack;
    const btVector3 extent(basis[0].dot(half) + widen, basis[1].dot(half) + widen, basis[2].dot(half) + widen);
    local_low = center - extent;
    local_high = center + extent;
}

// Whether the mesh's tree has no triangle in the box of its own frame.
bool walk_misses(const btCollisionObject& mesh, const btVector3& local_low, const btVector3& local_high,
                 AnyTriangle& met)
{
    static_cast<const btConcaveShape*>(mesh.getCollisionShape())->processAllTriangles(&met, local_low, local_high);
    return !met.found;
}

// Whether a mesh has no triangle in the world-space box `low`..`high`
// (widened by the mesh's margin and the slack). A convex shape tested or
// swept against a mesh only ever meets the triangles Bullet finds in such
// a box around it, so a box with none means no point and no hit. `met`
// gets the first triangle found.
bool mesh_misses_box(const btCollisionObject& mesh, const btVector3& low, const btVector3& high, AnyTriangle& met)
{
    btVector3 local_low;
    btVector3 local_high;
    mesh_query_box(mesh, low, high, local_low, local_high);
    return walk_misses(mesh, local_low, local_high, met);
}
bool mesh_misses_box(const btCollisionObject& mesh, const btVector3& low, const btVector3& high)
{
    AnyTriangle met;
    return mesh_misses_box(mesh, low, high, met);
}

// Whether two boxes overlap, touching included.
bool boxes_overlap(const btVector3& low, const btVector3& high, const btVector3& other_low, const btVector3& other_high)
{
    return low.x() <= other_high.x() && low.y() <= other_high.y() && low.z() <= other_high.z() &&
           high.x() >= other_low.x() && high.y() >= other_low.y() && high.z() >= other_low.z();
}

// Whether a box lies inside another.
bool box_inside(const btVector3& low, const btVector3& high, const btVector3& outer_low, const btVector3& outer_high)
{
    return low.x() >= outer_low.x() && low.y() >= outer_low.y() && low.z() >= outer_low.z() &&
           high.x() <= outer_high.x() && high.y() <= outer_high.y() && high.z() <= outer_high.z();
}

// A proxy asks about the same meshes near nearly the same box step after
// step. Each box check looks this much wider than asked, and while later
// boxes stay inside a wider box the mesh had no triangle in, the walk of the
// mesh's tree is not made again. Walkers move across the ground, and the
// ground's own triangles lie a little below their shapes: looking wider up
// and down would mostly find those.
constexpr btScalar kRememberedMarginAcross = btScalar(0.5);
constexpr btScalar kRememberedMarginUp = btScalar(0.05);
// A remembered box is shrunk by this much, and by this part of its largest
// coordinate, before later boxes are held against it: taken into the mesh's
// frame, a box inside it then still lies inside the one the mesh was walked
// with, whatever the rounding of the change of frame.
constexpr btScalar kRememberedGuard = btScalar(0.01);
constexpr btScalar kRememberedGuardPart = btScalar(1e-5);
constexpr int32_t kRememberedMeshes = 4;

// How far a box found clear is shrunk before it is remembered.
btVector3 guard_for(const btVector3& low, const btVector3& high)
{
    btVector3 far = low.absolute();
    far.setMax(high.absolute());
    const btScalar guard = kRememberedGuard + kRememberedGuardPart * std::max(far.x(), std::max(far.y(), far.z()));
    return {guard, guard, guard};
}

// What a proxy remembers of the meshes it looked at: per mesh, a box (world
// space) and whether the mesh has any triangle in it. A mesh is known by
// its broadphase entry's id, which Bullet makes new whenever a body enters
// the world or its shape or layer changes, and by its update revision,
// which Bullet raises whenever the object is placed anew or given another
// shape: a mesh moved, or one put in its place, is walked again. A dynamic
// mesh is moved by the solver without a new revision, so it is never
// remembered.
class RememberedMeshBoxes {
public:
    // Whether the mesh has no triangle in low..high (as mesh_misses_box), from
    // a remembered box where one answers, else by walking the mesh's tree
    // around a wider box first.
    bool misses(const btCollisionObject& mesh, int id, const btVector3& low, const btVector3& high)
    {
        if (!mesh.isStaticOrKinematicObject())
            return mesh_misses_box(mesh, low, high);
        Entry* known = find(mesh, id);
        if (known && box_inside(low, high, known->low, known->high)) {
            if (known->clear)
                return true;
            return box_misses_near_triangles(mesh, *known, low, high);
        }
        const btVector3 margin(kRememberedMarginAcross, kRememberedMarginAcross, kRememberedMarginUp);
        const btVector3 wide_low = low - margin;
        const btVector3 wide_high = high + margin;
        AnyTriangle met;
        if (mesh_misses_box(mesh, wide_low, wide_high, met)) {
            const btVector3 shrink = guard_for(wide_low, wide_high);
            remember(mesh, id, wide_low + shrink, wide_high - shrink, true);
            return true;
        }
        Entry& entry = remember(mesh, id, wide_low, wide_high, false);
        entry.met_low = met.low;
        entry.met_high = met.high;
        return box_misses_near_triangles(mesh, entry, low, high);
    }
    // True only where a remembered box shows the mesh has no triangle in low..high.
    [[nodiscard]] bool known_to_miss(const btCollisionObject& mesh, int id, const btVector3& low,
                                     const btVector3& high) const
    {
        const Entry* known = find(mesh, id);
        return known && known->clear && box_inside(low, high, known->low, known->high);
    }

private:
    struct Entry {
        int id = -1;
        int revision = 0;
        btVector3 low;
        btVector3 high;
        bool clear = false;  // no triangle in low..high; else some, and no wider look is tried inside it
        // Not clear: the box (mesh frame) of the last triangle met near here.
        btVector3 met_low{0, 0, 0};
        btVector3 met_high{0, 0, 0};
    };

    // Whether the mesh, which has triangles near, has none in low..high. A
    // triangle whose own box overlaps the box the mesh would be asked about
    // is always found (Bullet's tree boxes its triangles and the query
    // outwards), so the last triangle met answers "not clear" without a walk
    // while the box still overlaps it.
    static bool box_misses_near_triangles(const btCollisionObject& mesh, Entry& entry, const btVector3& low,
                                          const btVector3& high)
    {
        btVector3 local_low;
        btVector3 local_high;
        mesh_query_box(mesh, low, high, local_low, local_high);
        if (boxes_overlap(local_low, local_high, entry.met_low, entry.met_high))
            return false;
        AnyTriangle met;
        if (walk_misses(mesh, local_low, local_high, met))
            return true;
        entry.met_low = met.low;
        entry.met_high = met.high;
        return false;
    }

    [[nodiscard]] Entry* find(const btCollisionObject& mesh, int id)
    {
        return const_cast<Entry*>(std::as_const(*this).find(mesh, id));
    }
    [[nodiscard]] const Entry* find(const btCollisionObject& mesh, int id) const
    {
        if (!mesh.isStaticOrKinematicObject())
            return nullptr;
        for (const Entry& entry : m_entries) {
            if (entry.id == id)
                return entry.revision == mesh.getUpdateRevisionInternal() ? &entry : nullptr;
        }
        return nullptr;
    }
    Entry& remember(const btCollisionObject& mesh, int id, const btVector3& low, const btVector3& high, bool clear)
    {
        Entry* slot = nullptr;
        for (Entry& entry : m_entries) {
            if (entry.id == id)
                slot = &entry;
        }
        if (!slot) {
            slot = &m_entries[static_cast<size_t>(m_next)];
            m_next = (m_next + 1) % kRememberedMeshes;
        }
        *slot = {id, mesh.getUpdateRevisionInternal(), low, high, clear};
        return *slot;
    }

    std::array<Entry, kRememberedMeshes> m_entries{};
    int32_t m_next = 0;
};

// How a contact gather treats a mesh near the shape: always tested as a
// pair; skipped where a remembered box shows it has no triangle near; or
// first checked for triangles near by a walk of its tree.
enum class MeshCheck { none, remembered, walk };

// Removes the part of v that runs into the plane of normal n.
void clip(btVector3& v, const btVector3& n)
{
    const btScalar into = v.dot(n);
    if (into < 0)
        v -= n * into;
}

class BulletCharacterProxy final : public PhysicsCharacterProxy {
public:
    BulletCharacterProxy(btCollisionWorld& world, const PhysicsLayerFilter& filter, const PhysicsCharacterInfo& info,
                         btCollisionShape& shape, const BulletWorldChanges* world_changes)
        : m_world(world)
        , m_filter(filter)
        , m_world_changes(world_changes)
        , m_tree_broadphase(dynamic_cast<const btDbvtBroadphase*>(world.getBroadphase()))
        , m_shape(&shape)
        , m_info(info)
    {
        m_object.setCollisionShape(&shape);
        m_object.setUserIndex(static_cast<int>(info.collision_layer));
        m_rotation = btQuaternion::getIdentity();
        m_position = to_bullet(info.position);
        m_velocity = to_bullet(info.velocity);
        m_recovery_speed = info.penetration_recovery_speed;
        m_up = to_bullet(info.up);
        if (m_up.length2() < SIMD_EPSILON)
            m_up.setValue(0, 0, 1);
        m_up.normalize();
        m_min_up = std::cos(std::clamp(info.max_slope, 0.0f, 0.5f * std::numbers::pi_v<float>));
        find_convex_part(shape);
        turn_frames();
        if (m_convex) {
            m_part_object.setCollisionShape(m_convex);
            m_part_object.setUserIndex(static_cast<int>(info.collision_layer));
        }
        place();
    }

    [[nodiscard]] PhysicsVector position() const override { return from_bullet(m_position); }
    void set_position(const PhysicsVector& position) override
    {
        m_position = to_bullet(position);
        place();
    }
    [[nodiscard]] PhysicsTransform transform() const override
    {
        return from_bullet(btTransform(m_rotation, m_position));
    }
    void set_transform(const PhysicsTransform& transform) override
    {
        btQuaternion rotation = to_bullet(transform.rotation);
        if (rotation.length2() < SIMD_EPSILON)
            rotation = btQuaternion::getIdentity();
        rotation.normalize();
        m_position = to_bullet(transform.position);
        // Most proxies are set to the rotation they had (walkers keep the
        // identity): the frames it turns stay as they were.
        if (std::memcmp(&rotation, &m_rotation, sizeof rotation) != 0) {
            m_rotation = rotation;
            turn_frames();
        }
        place();
    }
    [[nodiscard]] PhysicsVector velocity() const override { return from_bullet(m_velocity); }
    void set_velocity(const PhysicsVector& velocity) override { m_velocity = to_bullet(velocity); }
    [[nodiscard]] float penetration_recovery_speed() const override { return m_recovery_speed; }
    void set_penetration_recovery_speed(float speed) override { m_recovery_speed = speed; }
    [[nodiscard]] uint32_t collision_layer() const override { return m_info.collision_layer; }
    void set_collision_layer(uint32_t layer) override
    {
        m_info.collision_layer = layer;
        m_object.setUserIndex(static_cast<int>(layer));
        m_part_object.setUserIndex(static_cast<int>(layer));
    }

    void integrate(float seconds, PhysicsPointCollector& cast, PhysicsPointCollector& start) override;
    void set_box_checks(bool on) { m_box_checks = on; }
    int32_t closest_points(float max_distance, PhysicsClosestPoints& out) const override
    {
        if (m_box_checks && m_convex && within_clear_region(max_distance)) {
            out.count = 0;
            return 0;
        }
        out.count = gather(static_cast<btScalar>(max_distance), out.points.data(), kClosestPointCapacity,
                           m_box_checks ? MeshCheck::walk : MeshCheck::none);
        return out.count;
    }

private:
    // The parts of a step that meets something (see integrate).
    [[gnu::noinline]] void meet_start_contacts(float seconds, btScalar keep, PhysicsPointCollector& start,
                                               btVector3& velocity, btVector3& recovery) const;
    [[gnu::noinline]] void sweep(btScalar keep, PhysicsPointCollector& cast, btVector3 motion, btVector3& velocity);
    // The convex shape the sweeps cast and where it sits in the proxy's frame.
    void find_convex_part(btCollisionShape& shape)
    {
        m_part_frame.setIdentity();
        if (shape.isConvex()) {
            m_convex = static_cast<btConvexShape*>(&shape);
        } else if (shape.isCompound()) {
            auto& compound = static_cast<btCompoundShape&>(shape);
            if (compound.getNumChildShapes() > 0 && compound.getChildShape(0)->isConvex()) {
                m_convex = static_cast<btConvexShape*>(compound.getChildShape(0));
                m_part_frame = compound.getChildTransform(0);
            }
        }
    }
    // The proxy is set somewhere new: its objects are placed there when a
    // query first needs them. A proxy is set two or three times a frame and
    // asked from one or two of those places.
    void place() { m_placed = false; }
    void place_objects() const
    {
        if (m_placed)
            return;
        m_object.setWorldTransform(btTransform(m_basis, m_position));
        m_part_object.setWorldTransform(part_transform());
        m_placed = true;
    }
    // What btTransform(m_rotation, m_position) * m_part_frame gives, with the
    // turned parts kept from turn_frames: the same operations on the same
    // values, so the same bits.
    [[nodiscard]] btTransform part_transform() const { return btTransform(m_part_basis, m_part_offset + m_position); }
    // The rotation's basis, and the convex part's frame turned by it.
    void turn_frames()
    {
        m_basis.setRotation(m_rotation);
        m_part_basis = m_basis * m_part_frame.getBasis();
        m_part_offset = m_part_frame.getOrigin().dot3(m_basis[0], m_basis[1], m_basis[2]);
        // Bullet boxes a capsule as its origin less and plus extents that
        // only its turn decides: Bullet's own extents for this turn (the
        // box at the origin's far corner, 0 plus each extent) stand for
        // every place until the proxy turns again.
        m_part_capsule = m_convex && m_convex->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
        if (m_part_capsule) {
            btVector3 low;
            m_convex->getAabb(btTransform(m_part_basis, btVector3(0, 0, 0)), low, m_part_extent);
        }
        keep_compound_box();
    }
    // Bullet boxes a compound as the centre of its own box turned and
    // placed (turned, then the place added), less and plus the box's half
    // extents with the margin through the turn's absolute basis: all of it
    // but the place is the turn's, kept until the proxy turns again. Held
    // against Bullet's own box where the proxy stands: on any other bits the
    // box stays Bullet's call.
    void keep_compound_box()
    {
        m_shape_box_kept = false;
        if (!m_shape->isCompound())
            return;
        const auto& compound = static_cast<const btCompoundShape&>(*m_shape);
        if (compound.getNumChildShapes() == 0)
            return;
        btVector3 local_low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 local_high(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            btVector3 low;
            btVector3 high;
            compound.getChildShape(i)->getAabb(compound.getChildTransform(i), low, high);
            local_low.setMin(low);
            local_high.setMax(high);
        }
        btVector3 half = btScalar(0.5) * (local_high - local_low);
        const btVector3 center = btScalar(0.5) * (local_high + local_low);
        const btScalar margin = compound.getMargin();
        half += btVector3(margin, margin, margin);
        const btMatrix3x3 turned = m_basis.absolute();
        m_shape_center = center.dot3(m_basis[0], m_basis[1], m_basis[2]);
        m_shape_extent = half.dot3(turned[0], turned[1], turned[2]);
        btVector3 low;
        btVector3 high;
        m_shape->getAabb(btTransform(m_basis, m_position), low, high);
        m_shape_box_kept = true;
        btVector3 kept_low;
        btVector3 kept_high;
        shape_box(m_position, kept_low, kept_high);
        constexpr size_t kCoordinates = 3 * sizeof(btScalar);
        m_shape_box_kept = std::memcmp(low.m_floats, kept_low.m_floats, kCoordinates) == 0 &&
                           std::memcmp(high.m_floats, kept_high.m_floats, kCoordinates) == 0;
    }
    // The whole shape's box turned as the proxy and at `origin`: the bits
    // of Bullet's own box.
    void shape_box(const btVector3& origin, btVector3& low, btVector3& high) const
    {
        if (m_shape_box_kept) {
            const btVector3 center = m_shape_center + origin;
            low = center - m_shape_extent;
            high = center + m_shape_extent;
            return;
        }
        m_shape->getAabb(btTransform(m_basis, origin), low, high);
    }
    // The convex part's box with its frame turned as the proxy's and at
    // `origin`: the bits Bullet's own box gives, without its call for a
    // capsule.
    void part_box(const btVector3& origin, btVector3& low, btVector3& high) const
    {
        if (m_part_capsule) {
            low = origin - m_part_extent;
            high = origin + m_part_extent;
            return;
        }
        m_convex->getAabb(btTransform(m_part_basis, origin), low, high);
    }
    // Bullet's own contact test looks only where the shape's box overlaps:
    // the box is widened by the distance asked for, and each object found
    // in it is tested as a pair. The pairs are tested with the convex part
    // where the placing compound puts it: the compound would only wrap that
    // same test in an algorithm made and freed for every pair.
    // With MeshCheck::walk, a mesh is tested only where a box check finds
    // it has triangles near the shape: worth it where most shapes stand
    // clear of the meshes (closest points asked for anywhere). A step whose
    // reach box already met a triangle would mostly walk the mesh twice: it
    // skips only the meshes a remembered box shows clear.
    int32_t gather(btScalar max_distance, PhysicsCollectedPoint* out, int32_t capacity, MeshCheck check_meshes) const
    {
        place_objects();
        btCollisionObject& tested = m_convex ? m_part_object : m_object;
        ClosestPointsCallback callback(tested, m_filter, m_info.collision_layer, max_distance, out, capacity);
        // A convex part meets a mesh only at the mesh's triangles in a box
        // around the part: where the mesh has none, the pair test (an
        // algorithm and a manifold made and freed, and the same mesh walk)
        // would find nothing, and is left out.
        btVector3 reach_low(0, 0, 0);
        btVector3 reach_high(0, 0, 0);
        if (check_meshes != MeshCheck::none && m_convex) {
            part_box(m_part_object.getWorldTransform().getOrigin(), reach_low, reach_high);
            const btScalar widen = max_distance + kBoxSlack;
            reach_low -= btVector3(widen, widen, widen);
            reach_high += btVector3(widen, widen, widen);
        }
        struct PairTests final : btBroadphaseAabbCallback {
            PairTests(btCollisionWorld& world, btCollisionObject& self, ClosestPointsCallback& result,
                      RememberedMeshBoxes& remembered, KeptMeshPair& kept, MeshCheck checked, const btVector3& low,
                      const btVector3& high)
                : m_world(world)
                , m_self(self)
                , m_result(result)
                , m_remembered(remembered)
                , m_kept(kept)
                , m_checked(checked)
                , m_low(low)
                , m_high(high)
            {
            }
            bool process(const btBroadphaseProxy* proxy) override
            {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (!m_result.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
                    return true;
                const btCollisionShape* shape = other->getCollisionShape();
                if (m_checked != MeshCheck::none && shape && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
                    const bool misses = m_checked == MeshCheck::walk
                                            ? m_remembered.misses(*other, proxy->m_uniqueId, m_low, m_high)
                                            : m_remembered.known_to_miss(*other, proxy->m_uniqueId, m_low, m_high);
                    if (misses)
                        return true;
                    // The proxy's own pair test with this mesh: the same points.
                    if (m_kept.test(m_world, m_self, *other, proxy->m_uniqueId, m_result))
                        return true;
                }
                m_world.contactPairTest(&m_self, other, m_result);
                return true;
            }
            btCollisionWorld& m_world;
            btCollisionObject& m_self;
            ClosestPointsCallback& m_result;
            RememberedMeshBoxes& m_remembered;
            KeptMeshPair& m_kept;
            MeshCheck m_checked;
            btVector3 m_low;
            btVector3 m_high;
        } tests(m_world, tested, callback, m_remembered, m_mesh_pair, m_convex ? check_meshes : MeshCheck::none,
                reach_low, reach_high);
        btVector3 low;
        btVector3 high;
        shape_box(m_position, low, high);  // where place_objects put m_object
        const btVector3 widen(max_distance, max_distance, max_distance);
        query_broadphase(low - widen, high + widen, tests);
        return callback.count;
    }
    // Bullet's box query of the broadphase, walked here where the world's
    // broadphase is Bullet's tree (as it always is): the same proxies in the
    // same order.
    template <class Callback>
    void query_broadphase(const btVector3& low, const btVector3& high, Callback& callback) const
    {
        if (m_tree_broadphase)
            walk_broadphase_box(*m_tree_broadphase, low, high, callback);
        else
            m_world.getBroadphase()->aabbTest(low, high, callback);
    }
    // Whether nothing the proxy collides with could give a point in the
    // world-space box: only meshes lie in it, none with a triangle there.
    // Anything else in the box (a body, a ragdoll part) counts as a hit.
    [[nodiscard]] bool box_is_clear(const btVector3& low, const btVector3& high) const
    {
        struct Check final : btBroadphaseAabbCallback {
            Check(const PhysicsLayerFilter& filter, uint32_t layer, RememberedMeshBoxes& remembered,
                  const btVector3& low, const btVector3& high)
                : m_filter(filter), m_layer(layer), m_remembered(remembered), m_low(low), m_high(high)
            {
            }
            bool process(const btBroadphaseProxy* proxy) override
            {
                const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (!clear || !m_filter.collides(static_cast<int32_t>(m_layer), other->getUserIndex()))
                    return true;
                const btCollisionShape* shape = other->getCollisionShape();
                clear = shape && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
                        m_remembered.misses(*other, proxy->m_uniqueId, m_low, m_high);
                return true;
            }
            const PhysicsLayerFilter& m_filter;
            uint32_t m_layer;
            RememberedMeshBoxes& m_remembered;
            btVector3 m_low;
            btVector3 m_high;
            bool clear = true;
        } check(m_filter, m_info.collision_layer, m_remembered, low, high);
        query_broadphase(low, high, check);
        return check.clear;
    }
    // Whether the world held nothing the proxy meets in a box found clear
    // that holds low..high, and still does: unchanged since, or every change
    // since lay away from the whole box (the box is clear at the world's
    // count from then on).
    [[nodiscard]] bool in_clear_region(const btVector3& low, const btVector3& high) const
    {
        ClearRegion& region = m_clear_region;
        if (!m_world_changes || !region.valid || region.layer != m_info.collision_layer ||
            !box_inside(low, high, region.low, region.high))
            return false;
        const uint64_t now = m_world_changes->count();
        if (region.changes == now)
            return true;
        if (!m_world_changes->clear_since(region.changes, region.low, region.high))
            return false;
        region.changes = now;
        return true;
    }
    // Whether both boxes a closest-points gather out to max_distance looks
    // in (the broadphase's around the shape, the meshes' around the convex
    // part) lie in the clear region: the gather would find nothing. Boxed
    // where place_objects would put the shapes, as reach_box does.
    [[nodiscard]] bool within_clear_region(float max_distance) const
    {
        btVector3 low;
        btVector3 high;
        shape_box(m_position, low, high);
        const btVector3 widen(max_distance, max_distance, max_distance);
        if (!in_clear_region(low - widen, high + widen))
            return false;
        part_box(m_part_offset + m_position, low, high);
        const btScalar reach = static_cast<btScalar>(max_distance) + kBoxSlack;
        const btVector3 part_widen(reach, reach, reach);
        return in_clear_region(low - part_widen, high + part_widen);
    }
    // box_is_clear for a step's reach box. Where the world tells its changes,
    // a clear reach box is looked at wider once (as the meshes are), and
    // while the world stays as it was, later boxes inside the wider clear
    // one are clear without a look.
    [[nodiscard]] bool reach_is_clear(const btVector3& low, const btVector3& high) const
    {
        if (!m_world_changes)
            return box_is_clear(low, high);
        if (in_clear_region(low, high))
            return true;
        ClearRegion& region = m_clear_region;
        const bool tried_here = region.changes == m_world_changes->count() && region.layer == m_info.collision_layer &&
                                box_inside(low, high, region.tried_low, region.tried_high);
        if (tried_here)
            return box_is_clear(low, high);  // the wider box around here was not clear
        const btVector3 margin(kRememberedMarginAcross, kRememberedMarginAcross, kRememberedMarginUp);
        const btVector3 wide_low = low - margin;
        const btVector3 wide_high = high + margin;
        region.changes = m_world_changes->count();
        region.layer = m_info.collision_layer;
        region.tried_low = wide_low;
        region.tried_high = wide_high;
        region.valid = box_is_clear(wide_low, wide_high);
        if (!region.valid)
            return box_is_clear(low, high);
        const btVector3 shrink = guard_for(wide_low, wide_high);
        region.low = wide_low + shrink;
        region.high = wide_high - shrink;
        return box_inside(low, high, region.low, region.high) || box_is_clear(low, high);
    }
    // The box holding everything the start contacts (out to max_distance)
    // and a first sweep by `motion` could reach, for box_is_clear. The
    // shapes are boxed where place_objects would put them, without placing
    // the objects: a clear step never needs them.
    void reach_box(btScalar max_distance, const btVector3& motion, btVector3& low, btVector3& high) const
    {
        shape_box(m_position, low, high);
        if (m_convex) {
            btVector3 part_low;
            btVector3 part_high;
            part_box(m_part_offset + m_position, part_low, part_high);
            low.setMin(part_low);
            high.setMax(part_high);
            low.setMin(part_low + motion);
            high.setMax(part_high + motion);
        }
        const btScalar widen = max_distance + kBoxSlack;
        low -= btVector3(widen, widen, widen);
        high += btVector3(widen, widen, widen);
    }
    // A face steeper than the proxy may climb acts as a wall.
    [[nodiscard]] btVector3 walkable_normal(const btVector3& n) const
    {
        const btScalar up = n.dot(m_up);
        if (up <= 0 || up >= m_min_up)
            return n;
        const btVector3 wall = n - m_up * up;
        return wall.length2() > SIMD_EPSILON ? wall.normalized() : n;
    }

    btCollisionWorld& m_world;
    const PhysicsLayerFilter& m_filter;
    const BulletWorldChanges* m_world_changes = nullptr;
    const btDbvtBroadphase* m_tree_broadphase = nullptr;  // the world's broadphase, where it is Bullet's tree
    // What a step reads, together: a proxy's step is far apart from its last
    // one, and each cache line of it is a miss.
    btVector3 m_position;
    btVector3 m_velocity;
    btMatrix3x3 m_basis;                  // m_rotation's
    btMatrix3x3 m_part_basis;             // m_basis * m_part_frame's basis
    btVector3 m_part_offset;              // m_part_frame's origin turned by m_basis
    btVector3 m_part_extent{0, 0, 0};     // a capsule part's box extents at m_part_basis
    bool m_part_capsule = false;          // the convex part is a capsule: part_box adds m_part_extent
    btVector3 m_shape_center{0, 0, 0};    // a compound's box centre turned by m_basis
    btVector3 m_shape_extent{0, 0, 0};    // and its extents at m_basis
    bool m_shape_box_kept = false;        // shape_box adds them to the place
    btCollisionShape* m_shape = nullptr;  // the whole shape, m_object's
    btConvexShape* m_convex = nullptr;
    float m_recovery_speed = 10.0f;
    bool m_box_checks = true;
    mutable bool m_placed = false;  // m_object and m_part_object stand where the proxy is
    // A box in which nothing the proxy meets lay (valid), found while the
    // world's change count stood at `changes` and the proxy was in `layer`;
    // and the last wider box looked at.
    struct ClearRegion {
        btVector3 low{0, 0, 0};
        btVector3 high{0, 0, 0};
        uint64_t changes = 0;
        uint32_t layer = 0;
        bool valid = false;
        btVector3 tried_low{0, 0, 0};
        btVector3 tried_high{0, 0, 0};
    };
    mutable ClearRegion m_clear_region;
    PhysicsCharacterInfo m_info;
    btQuaternion m_rotation;
    btTransform m_part_frame;
    btVector3 m_up;
    btScalar m_min_up = 0;
    mutable btCollisionObject m_object;
    // The convex part alone, placed where the compound puts it.
    mutable btCollisionObject m_part_object;
    // The box checks' memory: answers, not state of the proxy.
    mutable RememberedMeshBoxes m_remembered;
    // The pair test with the mesh last tested (the ground, mostly), kept
    // from step to step; used with the box checks.
    mutable KeptMeshPair m_mesh_pair;
    // The sweeps' triangles of the meshes last swept against, kept from
    // step to step: the same hits as Bullet's own sweep.
    KeptMeshSweep m_mesh_sweep;
};

void BulletCharacterProxy::integrate(float seconds, PhysicsPointCollector& cast, PhysicsPointCollector& start)
{
    if (!(seconds > 0.0f))
        return;
    const btScalar keep = std::max(0.0f, m_info.keep_distance);
    // Most steps of a proxy on open ground meet nothing: with no start
    // contact the first sweep's motion is known before the contacts are
    // gathered, and one check of the box around both (the broadphase and
    // the meshes' triangles in it) stands for the pair tests and the sweep.
    // A clear box means they would find no point and no hit, so skipping
    // them leaves every result as it was. The work of a step that meets
    // something lies out of line, so that the common step stays short.
    bool clear = false;
    if (m_box_checks) {
        const btVector3 free_motion = (m_velocity + btVector3(0, 0, 0)) * seconds;
        btVector3 reach_low;
        btVector3 reach_high;
        reach_box(keep + kStartContactMargin, free_motion, reach_low, reach_high);
        clear = reach_is_clear(reach_low, reach_high);
    }
    btVector3 velocity = m_velocity;
    btVector3 recovery(0, 0, 0);
    if (!clear)
        meet_start_contacts(seconds, keep, start, velocity, recovery);
    btVector3 motion = (velocity + recovery) * seconds;
    if (!clear) {
        sweep(keep, cast, motion, velocity);
    } else if (motion.length2() > kMinMotion * kMinMotion) {
        m_position += motion;  // the first sweep from a clear box hits nothing
    }
    m_velocity = velocity;
    place();
}

// What touches the shape where it starts: the points the start collector
// keeps become planes, the nearest first. The velocity loses what runs into
// them and `recovery` gains the push out of overlaps.
void BulletCharacterProxy::meet_start_contacts(float seconds, btScalar keep, PhysicsPointCollector& start,
                                               btVector3& velocity, btVector3& recovery) const
{
    std::array<PhysicsCollectedPoint, kMaxStartPlanes> touching;
    const int32_t found = gather(keep + kStartContactMargin, touching.data(), kMaxStartPlanes,
                                 m_box_checks ? MeshCheck::remembered : MeshCheck::none);
    const int32_t max_planes = std::clamp(m_info.user_planes, 1, kMaxStartPlanes);
    int32_t planes = 0;
    for (int32_t i = 0; i < found && planes < max_planes; ++i) {
        if (start.add(touching[static_cast<size_t>(i)]))
            touching[static_cast<size_t>(planes++)] = touching[static_cast<size_t>(i)];
    }
    for (int32_t i = 0; i < planes; ++i) {
        const PhysicsCollectedPoint& point = touching[static_cast<size_t>(i)];
        const btVector3 n = walkable_normal(to_bullet(point.normal));
        clip(velocity, n);
        if (point.distance < keep) {
            // Enough along this normal; two points of one surface do not push twice.
            const btScalar push = std::min<btScalar>((keep - point.distance) / seconds, m_recovery_speed);
            const btScalar short_by = push - recovery.dot(n);
            if (short_by > 0)
                recovery += n * short_by;
        }
    }
    // A second pass: clipping by one plane may have pushed into another.
    for (int32_t i = 0; i < planes; ++i)
        clip(velocity, walkable_normal(to_bullet(touching[static_cast<size_t>(i)].normal)));
}

// The sweeps by `motion`, each stopping short of what it hits and sliding
// the rest along it; `velocity` loses what runs into the hit surfaces.
void BulletCharacterProxy::sweep(btScalar keep, PhysicsPointCollector& cast, btVector3 motion, btVector3& velocity)
{
    const int32_t iterations = std::clamp(m_info.cast_iterations, 1, 16);
    for (int32_t i = 0; i < iterations && motion.length2() > kMinMotion * kMinMotion; ++i) {
        if (!m_convex) {
            m_position += motion;
            break;
        }
        const btTransform from = part_transform();
        btTransform to = from;
        to.setOrigin(from.getOrigin() + motion);
        // Cast again past every hit the collector drops.
        std::array<DroppedHit, kMaxDroppedHits> dropped;
        int32_t dropped_count = 0;
        const btCollisionObject* hit = nullptr;
        btScalar fraction = 1;
        btVector3 hit_normal(0, 0, 1);
        for (;;) {
            SweepCallback found(m_filter, m_info.collision_layer, motion, dropped.data(), dropped_count);
            m_mesh_sweep.sweep(m_world, *m_convex, from, to, found);
            hit = found.hit;
            if (!hit)
                break;
            fraction = found.m_closestHitFraction;
            hit_normal = found.hit_normal;
            PhysicsCollectedPoint point;
            point.position = from_bullet(found.hit_point);
            point.normal = from_bullet(found.hit_normal);
            point.triangle_normal = from_bullet(found.triangle_normal);
            point.distance = 0.0f;
            describe_other(*found.hit, found.on_triangle, point);
            if (cast.add(point) || dropped_count == kMaxDroppedHits)
                break;
            dropped[static_cast<size_t>(dropped_count++)] = {found.hit, found.hit_part, found.hit_triangle};
        }
        if (!hit) {
            m_position += motion;
            break;
        }
        const btScalar length = motion.length();
        const btScalar travel = std::max<btScalar>(0, fraction * length - keep);
        m_position += motion * (travel / length);
        const btVector3 n = walkable_normal(hit_normal);
        motion *= (length - travel) / length;
        clip(motion, n);
        clip(velocity, n);
    }
}

}  // namespace

std::unique_ptr<PhysicsCharacterProxy> create_bullet_character_proxy(btCollisionWorld& world,
                                                                     const PhysicsLayerFilter& filter,
                                                                     const PhysicsCharacterInfo& info,
                                                                     const BulletWorldChanges* world_changes)
{
    btCollisionShape* shape = bullet_shape_of(info.shape);
    if (!shape)
        return nullptr;
    return std::make_unique<BulletCharacterProxy>(world, filter, info, *shape, world_changes);
}

void set_bullet_proxy_box_checks(PhysicsCharacterProxy& proxy, bool on)
{
    if (auto* bullet = dynamic_cast<BulletCharacterProxy*>(&proxy))
        bullet->set_box_checks(on);
}

}  // namespace zyn::platform

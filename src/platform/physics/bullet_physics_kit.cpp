/*
 * Builds the kit's shapes out of Bullet's collision shapes and starts the worlds whose bodies use
 * them. A shape comes back as a shared BulletShape that owns its Bullet object together with what
 * that object only points at: the children of a compound, or the vertex and index arrays of a
 * mesh. Shapes placed off the origin are wrapped in a compound, so moving or turning one means
 * building a parent around it. A null child, an empty list or a mesh without usable triangles
 * yields null instead of a shape, so callers have to check the result.
 */
#include "platform/physics/bullet_physics_kit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/physics/bullet_shape.h"
#include "platform/physics/physics_world.h"

namespace zyn::platform {

// Defined beside the Bullet world's implementation and declared here by hand, so the two
// signatures must change together.
std::unique_ptr<PhysicsWorld> create_bullet_world(const PhysicsWorldInfo& info, PhysicsReportHandler report);

namespace {

// Takes ownership of `shape`: the caller must not delete it or hand it to a second BulletShape.
std::shared_ptr<BulletShape> make_shape(PhysicsShapeKind kind, btCollisionShape* shape)
{
    auto result = std::make_shared<BulletShape>();
    result->shape_kind = kind;
    result->shape.reset(shape);
    return result;
}

// A compound of one child placed by `local`: how Bullet moves a shape off
// its origin or turns it.
std::shared_ptr<BulletShape> make_placed_shape(PhysicsShapeKind kind, PhysicsShapeRef child, const btTransform& local)
{
    // With a single child there is nothing to cull, so the compound is built without its tree of
    // child boxes.
    auto* compound = new btCompoundShape(false, 1);
    compound->addChildShape(local, bullet_shape_of(child));
    auto result = make_shape(kind, compound);
    // Bullet's compound stores only a raw pointer to the child; this reference keeps the child
    // alive as long as the compound.
    result->children.push_back(std::move(child));
    return result;
}

class BulletPhysicsKit final : public PhysicsKit {
public:
    PhysicsShapeRef create_sphere_shape(float radius) override
    {
        return make_shape(PhysicsShapeKind::sphere, new btSphereShape(radius));
    }

    PhysicsShapeRef create_translate_shape(PhysicsShapeRef child, const PhysicsVector& offset) override
    {
        if (!bullet_shape_of(child))
            return nullptr;
        btTransform local = btTransform::getIdentity();
        local.setOrigin(to_bullet(offset));
        return make_placed_shape(PhysicsShapeKind::translate, std::move(child), local);
    }

    // Bullet's capsules lie along their own x axis around the origin: the
    // capsule is turned onto the segment and moved to its middle.
    PhysicsShapeRef create_capsule_shape(const PhysicsVector& a, const PhysicsVector& b, float radius) override
    {
        const btVector3 pa = to_bullet(a);
        const btVector3 pb = to_bullet(b);
        const btVector3 axis = pb - pa;
        const btScalar length = axis.length();
        // Bullet's height is the distance between the cap centres, without the caps, so the
        // segment's length fits as it is. From (0,0,0) to (0,4,0) with radius 1 the height is 4,
        // the middle (0,2,0), and the turn takes x onto y.
        auto capsule = make_shape(PhysicsShapeKind::capsule, new btCapsuleShapeX(radius, length));
        btTransform local = btTransform::getIdentity();
        local.setOrigin((pa + pb) * btScalar(0.5));
        // When both ends coincide there is no direction to divide out; the capsule is then a
        // sphere and needs no turn.
        if (length > SIMD_EPSILON)
            local.setRotation(shortestArcQuat(btVector3(1, 0, 0), axis / length));
        auto placed = make_placed_shape(PhysicsShapeKind::capsule, capsule, local);
        return placed;
    }

    PhysicsShapeRef create_triangle_shape(const PhysicsVector& a, const PhysicsVector& b,
                                          const PhysicsVector& c) override
    {
        auto shape = make_shape(PhysicsShapeKind::triangle,
                                new btTriangleShape(to_bullet(a), to_bullet(b), to_bullet(c)));
        shape->corners[0] = a;
        shape->corners[1] = b;
        shape->corners[2] = c;
        return shape;
    }

    PhysicsShapeRef create_box_shape(const PhysicsVector& half_extents, float convex_radius) override
    {
        auto* box = new btBoxShape(to_bullet(half_extents));
        const float smallest = std::min(half_extents.x, std::min(half_extents.y, half_extents.z));
        // Bullet takes the margin out of the box's inner size, so the outer size stays the same
        // only while the margin fits inside the thinnest half extent. Half extents (0.5, 0.1, 0.5)
        // with radius 0.2 give 0.1; a negative radius gives 0.
        box->setMargin(std::max(0.0f, std::min(convex_radius, smallest)));
        return make_shape(PhysicsShapeKind::box, box);
    }

    PhysicsShapeRef create_list_shape(const std::vector<PhysicsShapeRef>& parts) override
    {
        if (parts.empty()) {
            report("list shape of no parts refused");
            return nullptr;
        }
        auto* compound = new btCompoundShape(true, static_cast<int>(parts.size()));
        auto result = make_shape(PhysicsShapeKind::list, compound);
        for (const PhysicsShapeRef& part : parts) {
            btCollisionShape* child = bullet_shape_of(part);
            if (!child)
                continue;
            compound->addChildShape(btTransform::getIdentity(), child);
            // Appended only along with the compound's own child, so a skipped part leaves no gap
            // and both lists share their indices.
            result->children.push_back(part);
        }
        return result;
    }

    PhysicsShapeRef create_mesh_shape(const std::vector<PhysicsVector>& vertices, const std::vector<int32_t>& indices,
                                      float convex_radius) override
    {
        auto result = std::make_shared<BulletShape>();
        result->shape_kind = PhysicsShapeKind::mesh;
        const int32_t vertex_count = static_cast<int32_t>(vertices.size());
        if (indices.empty()) {
            for (int32_t i = 0; i + 2 < vertex_count; ++i)
                result->mesh_indices.push_back(i);
            result->mesh_indices.resize(result->mesh_indices.size() / 3 * 3);
        } else {
            // Indices that do not complete a triangle are dropped unchecked: of 8, the first 6 are
            // used.
            const size_t whole = indices.size() / 3 * 3;
            for (size_t i = 0; i < whole; ++i) {
                // Bullet does not check indices itself and would read outside the vertex array
                // while building its tree.
                if (indices[i] < 0 || indices[i] >= vertex_count) {
                    report("mesh shape refused: a triangle index lies beyond the vertices");
                    return nullptr;
                }
                result->mesh_indices.push_back(indices[i]);
            }
        }
        const int triangle_count = static_cast<int>(result->mesh_indices.size() / 3);
        if (triangle_count == 0) {
            report("mesh shape of no triangles refused");
            return nullptr;
        }
        for (const PhysicsVector& v : vertices) {
            result->mesh_vertices.push_back(v.x);
            result->mesh_vertices.push_back(v.y);
            result->mesh_vertices.push_back(v.z);
        }
        // Bullet keeps these pointers and copies nothing, so both vectors must be full by now and
        // must not grow afterwards.
        result->mesh_arrays = std::make_unique<btTriangleIndexVertexArray>(triangle_count, result->mesh_indices.data(),
                                                                           3 * static_cast<int>(sizeof(int)),
                                                                           vertex_count, result->mesh_vertices.data(),
                                                                           3 * static_cast<int>(sizeof(btScalar)));
        // The tree over the triangles is built inside this constructor, from the arrays filled
        // above.
        auto* mesh = new btBvhTriangleMeshShape(result->mesh_arrays.get(), true, true);
        mesh->setMargin(convex_radius);
        result->shape.reset(mesh);
        return result;
    }

    std::unique_ptr<PhysicsWorld> create_world(const PhysicsWorldInfo& info) override
    {
        // The world stores the handler it is given here and uses it for its own refusals.
        return create_bullet_world(info, report_handler());
    }
};

}  // namespace

std::unique_ptr<PhysicsKit> create_bullet_physics_kit() { return std::make_unique<BulletPhysicsKit>(); }

std::string bullet_version()
{
    // Bullet numbers its versions as major * 100 + minor (324 for 3.24).
    const int version = btGetVersion();
    char text[16];
    // Two digits keep the minor number's leading zero: 305 becomes 3.05, not 3.5.
    std::snprintf(text, sizeof text, "%d.%02d", version / 100, version % 100);
    return text;
}

}  // namespace zyn::platform

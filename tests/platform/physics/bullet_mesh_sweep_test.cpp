// The character proxy's world sweep with kept mesh triangles, against
// Bullet's own world sweep: every result handed to the callback, in order,
// bit for bit, whatever the sweep crosses and whatever happens to the mesh.

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/bullet_mesh_sweep.h"

namespace zyn::platform {

namespace {

// One result as the world sweep hands it to the callback.
struct Reported {
    const btCollisionObject* object = nullptr;
    int part = -1;
    int triangle = -1;
    btScalar fraction = 0;
    btScalar normal[3] = {0, 0, 0};
    btScalar point[3] = {0, 0, 0};
    bool normal_in_world = false;
};

bool same_bits(const btScalar* a, const btScalar* b) { return std::memcmp(a, b, 3 * sizeof(btScalar)) == 0; }

bool same_bits(const Reported& a, const Reported& b)
{
    return a.object == b.object && a.part == b.part && a.triangle == b.triangle &&
           std::memcmp(&a.fraction, &b.fraction, sizeof(btScalar)) == 0 && same_bits(a.normal, b.normal) &&
           same_bits(a.point, b.point) && a.normal_in_world == b.normal_in_world;
}

// Keeps the closest hit, as the proxy's sweep does, and writes down every
// result it is handed.
struct RecordingCallback final : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override
    {
        Reported& r = reported.emplace_back();
        r.object = result.m_hitCollisionObject;
        r.part = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
        r.triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        r.fraction = result.m_hitFraction;
        for (int axis = 0; axis < 3; ++axis) {
            r.normal[axis] = result.m_hitNormalLocal[axis];
            r.point[axis] = result.m_hitPointLocal[axis];
        }
        r.normal_in_world = normal_in_world;
        m_closestHitFraction = result.m_hitFraction;
        return result.m_hitFraction;
    }
    std::vector<Reported> reported;
};

// A triangle mesh with its triangles' own storage.
struct Mesh {
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

constexpr int kGridCells = 16;          // along each side
constexpr btScalar kCellSize = 1.0f;    // metres
constexpr btScalar kGridLow = -8.0f;    // metres, the grid's first corner on x and y
constexpr btScalar kBumpHeight = 0.4f;  // metres, the highest bump

// A bumpy square of kGridCells cells a side, two triangles a cell; a flat
// one (all heights 0) puts two triangles' faces in one plane.
std::unique_ptr<Mesh> make_ground(std::mt19937& random, bool flat)
{
    std::uniform_real_distribution<btScalar> height(0.0f, kBumpHeight);
    std::vector<btScalar> heights((kGridCells + 1) * (kGridCells + 1));
    for (btScalar& h : heights)
        h = flat ? 0.0f : height(random);
    auto corner = [&](int i, int j) {
        return btVector3(kGridLow + i * kCellSize, kGridLow + j * kCellSize, heights[j * (kGridCells + 1) + i]);
    };
    auto mesh = std::make_unique<Mesh>();
    for (int j = 0; j < kGridCells; ++j) {
        for (int i = 0; i < kGridCells; ++i) {
            mesh->triangles.addTriangle(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1));
            mesh->triangles.addTriangle(corner(i, j), corner(i + 1, j + 1), corner(i, j + 1));
        }
    }
    mesh->shape = std::make_unique<btBvhTriangleMeshShape>(&mesh->triangles, true);
    return mesh;
}

// A collision world of its own objects, emptied before the shapes they
// hold go.
struct SweepWorld {
    SweepWorld() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {}
    ~SweepWorld()
    {
        for (btCollisionObject* object : objects)
            world.removeCollisionObject(object);
    }
    SweepWorld(const SweepWorld&) = delete;
    SweepWorld& operator=(const SweepWorld&) = delete;

    btCollisionObject& add(btCollisionShape& shape, const btTransform& at)
    {
        auto& object = *owned.emplace_back(std::make_unique<btCollisionObject>());
        object.setCollisionShape(&shape);
        object.setWorldTransform(at);
        world.addCollisionObject(&object);
        objects.push_back(&object);
        return object;
    }
    void remove(btCollisionObject& object)
    {
        world.removeCollisionObject(&object);
        std::erase(objects, &object);
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::vector<std::unique_ptr<btCollisionObject>> owned;
    std::vector<btCollisionObject*> objects;
};

TEST(BulletMeshSweepTest, AKeptSweepReportsWhatBulletsOwnReports)
{
    enum class Change { none, move, turn, reshape, replace };
    enum class Path { walk, leaps, straight_down, graze };
    struct Case {
        const char* what;
        bool flat;
        bool box;  // a box swept, else a capsule
        bool turned;
        Path path;
        Change change;
        // metres; Bullet's cast meets a triangle this much wider than the
        // box its tree walks by, so some it could meet are never tried
        btScalar margin = 0.0f;
    };
    const Case cases[] = {
        {"a capsule walking over bumps, in and out of kept boxes", false, false, false, Path::walk, Change::none},
        {"a capsule leaping far and back", false, false, false, Path::leaps, Change::none},
        {"a turned box turning as it walks", false, true, true, Path::walk, Change::none},
        {"a turned capsule turning as it leaps", false, false, true, Path::leaps, Change::none},
        {"a box dropped flat onto two triangles' shared edge", true, true, false, Path::straight_down, Change::none},
        {"the ground moved under a walker", false, false, false, Path::walk, Change::move},
        {"the ground turned under a walker", false, true, true, Path::walk, Change::turn},
        {"the ground given another mesh", false, false, false, Path::walk, Change::reshape},
        {"the ground removed and another added", false, false, false, Path::walk, Change::replace},
        {"a capsule walking over a ground with a margin", false, false, false, Path::walk, Change::none, 0.2f},
        {"a turned box leaping over a ground with a margin", false, true, true, Path::leaps, Change::none, 0.2f},
        // Many triangles pass a sweep by a hair here, above, below and beside.
        {"a capsule grazing the bumps sideways", false, false, false, Path::graze, Change::none},
        {"a capsule grazing a ground with a margin", false, false, false, Path::graze, Change::none, 0.2f},
    };
    constexpr int kSweeps = 240;
    constexpr btScalar kStartHeight = 1.0f;        // metres, of the shape's centre, the lowest
    constexpr btScalar kStartHeightSpread = 0.3f;  // metres
    constexpr int kChangeSweep = 120;
    // metres, of a grazing capsule's centre: its lowest point from the
    // ground's lowest to a little above its highest bump
    constexpr btScalar kGrazeHeight = 0.75f;
    constexpr btScalar kGrazeHeightSpread = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(31);
        std::uniform_real_distribution<btScalar> unit(0.0f, 1.0f);
        std::unique_ptr<Mesh> mesh = make_ground(random, c.flat);
        std::unique_ptr<Mesh> other = make_ground(random, c.flat);
        mesh->shape->setMargin(c.margin);
        other->shape->setMargin(c.margin);
        btBoxShape block(btVector3(0.3f, 0.3f, 0.3f));
        btCapsuleShapeZ capsule(0.25f, 1.0f);
        btBoxShape box(btVector3(0.3f, 0.2f, 0.5f));
        SweepWorld w;
        btCollisionWorld& world = w.world;
        btCollisionObject* ground = &w.add(*mesh->shape, btTransform::getIdentity());
        // Something else along the way, swept by Bullet for both.
        w.add(block, btTransform(btQuaternion::getIdentity(), btVector3(1.0f, 1.0f, 0.5f)));
        btConvexShape& shape = c.box ? static_cast<btConvexShape&>(box) : capsule;
        auto turn = [&] {
            if (!c.turned)
                return btQuaternion::getIdentity();
            btQuaternion q(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f, 1.0f);
            return q.normalized();
        };
        KeptMeshSweep kept;
        btVector3 at(0.0f, 0.0f, kStartHeight);
        btQuaternion facing = turn();
        int hits = 0;
        int ties = 0;
        for (int sweep = 0; sweep < kSweeps; ++sweep) {
            SCOPED_TRACE(sweep);
            if (sweep == kChangeSweep) {
                switch (c.change) {
                case Change::none:
                    break;
                case Change::move:
                    ground->setWorldTransform(
                        btTransform(btQuaternion::getIdentity(), btVector3(0.37f, -0.21f, 0.05f)));
                    world.updateSingleAabb(ground);
                    break;
                case Change::turn:
                    ground->setWorldTransform(btTransform(btQuaternion(btVector3(0, 0, 1), 0.2f)));
                    world.updateSingleAabb(ground);
                    break;
                case Change::reshape:
                    ground->setCollisionShape(other->shape.get());
                    world.updateSingleAabb(ground);
                    break;
                case Change::replace:
                    w.remove(*ground);
                    ground = &w.add(*other->shape, btTransform::getIdentity());
                    break;
                }
            }
            btVector3 motion(0, 0, 0);
            switch (c.path) {
            case Path::walk:
                motion = btVector3((unit(random) - 0.5f) * 0.4f, (unit(random) - 0.5f) * 0.4f, -0.7f);
                break;
            case Path::leaps:
                motion = btVector3((unit(random) - 0.5f) * 6.0f, (unit(random) - 0.5f) * 6.0f, -1.0f);
                break;
            case Path::graze:
                motion = btVector3((unit(random) - 0.5f) * 1.2f, (unit(random) - 0.5f) * 1.2f,
                                   (unit(random) - 0.5f) * 0.1f);
                break;
            case Path::straight_down:
                // Over the diagonal of one cell, where its two triangles meet.
                at = btVector3(kGridLow + 3.5f, kGridLow + 3.5f, 1.0f);
                motion = btVector3(0, 0, -1.0f);
                break;
            }
            const btQuaternion next_facing = turn();
            const btTransform from(facing, at);
            const btTransform to(next_facing, at + motion);
            RecordingCallback bullets;
            world.convexSweepTest(&shape, from, to, bullets);
            RecordingCallback keeps;
            kept.sweep(world, shape, from, to, keeps);
            ASSERT_EQ(keeps.reported.size(), bullets.reported.size());
            for (size_t i = 0; i < bullets.reported.size(); ++i)
                ASSERT_TRUE(same_bits(keeps.reported[i], bullets.reported[i])) << "result " << i;
            hits += bullets.reported.empty() ? 0 : 1;
            for (size_t i = 1; i < bullets.reported.size(); ++i)
                ties += bullets.reported[i].fraction == bullets.reported[i - 1].fraction ? 1 : 0;
            // On from the hit (or the end), lifted back above the bumps, kept
            // on the grid.
            const btScalar travel = bullets.reported.empty() ? 1.0f : bullets.m_closestHitFraction;
            at += motion * travel;
            if (c.path == Path::graze)
                at.setZ(kGrazeHeight + c.margin + kGrazeHeightSpread * unit(random));
            else
                at.setZ(kStartHeight + kStartHeightSpread * unit(random));
            at.setX(btMin(btMax(at.x(), kGridLow + 1.0f), -kGridLow - 1.0f));
            at.setY(btMin(btMax(at.y(), kGridLow + 1.0f), -kGridLow - 1.0f));
            facing = next_facing;
        }
        if (c.path == Path::graze) {
            EXPECT_GT(hits, kSweeps / 8) << "the grazing sweeps meet the ground now and then";
        } else {
            EXPECT_GT(hits, kSweeps / 2) << "the sweeps meet the ground most times";
        }
        if (c.path == Path::straight_down) {
            EXPECT_GT(ties, 0) << "two triangles are met at one fraction";
        }
    }
}

}  // namespace

}  // namespace zyn::platform

// The character proxy's kept contact pair test with a triangle mesh, against
// Bullet's own pair test: every point handed to the result callback, in
// order, bit for bit, for capsules near steep and bumpy ground, turned or
// not, close to the origin or far from it, and near the distance at which
// Bullet stops looking at a triangle the capsule lies wholly beside.

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/bullet_mesh_pair.h"

namespace zyn::platform {

namespace {

// One point as the pair test hands it to the callback.
struct ReportedPoint {
    btScalar on_a[3] = {0, 0, 0};
    btScalar on_b[3] = {0, 0, 0};
    btScalar normal[3] = {0, 0, 0};
    btScalar distance = 0;
    int part0 = -1;
    int index0 = -1;
    int part1 = -1;
    int index1 = -1;
};

bool same_point_bits(const ReportedPoint& a, const ReportedPoint& b)
{
    return std::memcmp(&a, &b, sizeof(ReportedPoint)) == 0;
}

// Writes down every point it is handed, far ones too.
struct RecordingPairCallback final : btCollisionWorld::ContactResultCallback {
    explicit RecordingPairCallback(btScalar distance) { m_closestDistanceThreshold = distance; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int part0, int index0,
                             const btCollisionObjectWrapper*, int part1, int index1) override
    {
        ReportedPoint r;
        for (int axis = 0; axis < 3; ++axis) {
            r.on_a[axis] = point.getPositionWorldOnA()[axis];
            r.on_b[axis] = point.getPositionWorldOnB()[axis];
            r.normal[axis] = point.m_normalWorldOnB[axis];
        }
        r.distance = point.getDistance();
        r.part0 = part0;
        r.index0 = index0;
        r.part1 = part1;
        r.index1 = index1;
        reported.push_back(r);
        return 0;
    }
    std::vector<ReportedPoint> reported;
};

constexpr int kPairGridCells = 12;        // along each side
constexpr btScalar kPairCellSize = 1.0f;  // metres
constexpr btScalar kPairGridLow = -6.0f;  // metres, the grid's first corner on x and y

// A square of kPairGridCells cells a side, two triangles a cell, its heights
// drawn up to `bumps` metres: with bumps well above the cell size most
// faces are steep, so their boxes meet a capsule's far from their planes.
std::unique_ptr<btTriangleMesh> make_steep_ground(std::mt19937& random, btScalar bumps)
{
    std::uniform_real_distribution<btScalar> height(0.0f, bumps);
    std::vector<btScalar> heights((kPairGridCells + 1) * (kPairGridCells + 1));
    for (btScalar& h : heights)
        h = height(random);
    auto corner = [&](int i, int j) {
        return btVector3(kPairGridLow + i * kPairCellSize, kPairGridLow + j * kPairCellSize,
                         heights[j * (kPairGridCells + 1) + i]);
    };
    auto mesh = std::make_unique<btTriangleMesh>();
    for (int j = 0; j < kPairGridCells; ++j) {
        for (int i = 0; i < kPairGridCells; ++i) {
            mesh->addTriangle(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1));
            mesh->addTriangle(corner(i, j), corner(i + 1, j + 1), corner(i, j + 1));
        }
    }
    return mesh;
}

struct PairWorld {
    PairWorld() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {}
    ~PairWorld() { world.removeCollisionObject(&mesh); }
    PairWorld(const PairWorld&) = delete;
    PairWorld& operator=(const PairWorld&) = delete;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btCollisionObject mesh;
};

TEST(BulletMeshPairTest, AKeptPairTestReportsWhatBulletsOwnReports)
{
    enum class Capsule { upright_x, along_z, lying };
    struct Case {
        const char* what;
        Capsule capsule;
        btScalar bumps;      // metres
        btScalar distance;   // the closest-point distance asked for, metres
        btVector3 mesh_at;   // metres
        btScalar mesh_turn;  // radians about z
        bool tilted;         // the capsule leans a random way
    };
    const Case cases[] = {
        {"an upright capsule over steep ground", Capsule::upright_x, 3.0f, 0.07f, {0, 0, 0}, 0, false},
        {"an upright capsule over gentle ground", Capsule::upright_x, 0.4f, 0.07f, {0, 0, 0}, 0, false},
        {"a leaning capsule over steep ground", Capsule::upright_x, 3.0f, 0.07f, {0, 0, 0}, 0, true},
        {"a capsule along z, asked out further", Capsule::along_z, 3.0f, 0.4f, {0, 0, 0}, 0, true},
        {"a lying capsule, asked out a little", Capsule::lying, 2.0f, 0.02f, {0, 0, 0}, 0, true},
        {"steep ground far from the origin, turned", Capsule::upright_x, 3.0f, 0.07f, {1500, -900, 40}, 0.7f, true},
    };
    constexpr int kPlaces = 600;
    constexpr btScalar kRadius = 0.3f;
    constexpr btScalar kLength = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(31);
        PairWorld w;
        std::unique_ptr<btTriangleMesh> triangles = make_steep_ground(random, c.bumps);
        btBvhTriangleMeshShape mesh_shape(triangles.get(), true);
        btTransform mesh_place(btQuaternion(btVector3(0, 0, 1), c.mesh_turn), c.mesh_at);
        w.mesh.setCollisionShape(&mesh_shape);
        w.mesh.setWorldTransform(mesh_place);
        w.world.addCollisionObject(&w.mesh);
        std::unique_ptr<btCapsuleShape> shape;
        btQuaternion base = btQuaternion::getIdentity();
        switch (c.capsule) {
        case Capsule::upright_x:  // as the proxies' capsules stand
            shape = std::make_unique<btCapsuleShapeX>(kRadius, kLength);
            base = shortestArcQuat(btVector3(1, 0, 0), btVector3(0, 0, 1));
            break;
        case Capsule::along_z:
            shape = std::make_unique<btCapsuleShapeZ>(kRadius, kLength);
            break;
        case Capsule::lying:
            shape = std::make_unique<btCapsuleShape>(kRadius, kLength);
            base = btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI);
            break;
        }
        btCollisionObject capsule;
        capsule.setCollisionShape(shape.get());
        KeptMeshPair kept;
        std::uniform_real_distribution<btScalar> across(kPairGridLow + 1.0f, -kPairGridLow - 1.0f);
        std::uniform_real_distribution<btScalar> up(-0.5f, c.bumps + 1.5f);
        std::uniform_real_distribution<btScalar> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<btScalar> nudge(-0.02f, 0.02f);
        size_t points = 0;
        btVector3 local(across(random), across(random), up(random));
        for (int place = 0; place < kPlaces; ++place) {
            // Mostly small steps, as a walker's, now and then a leap.
            if (place % 25 == 0)
                local = btVector3(across(random), across(random), up(random));
            else
                local += btVector3(nudge(random), nudge(random), nudge(random));
            btQuaternion turn = base;
            if (c.tilted)
                turn = btQuaternion(btVector3(unit(random), unit(random), 0.1f).normalized(), 0.4f * unit(random)) *
                       base;
            capsule.setWorldTransform(mesh_place * btTransform(turn, local));
            RecordingPairCallback own(c.distance);
            RecordingPairCallback bullets(c.distance);
            ASSERT_TRUE(kept.test(w.world, capsule, w.mesh, w.mesh.getBroadphaseHandle()->m_uniqueId, own));
            w.world.contactPairTest(&capsule, &w.mesh, bullets);
            ASSERT_EQ(own.reported.size(), bullets.reported.size()) << "place " << place;
            for (size_t i = 0; i < own.reported.size(); ++i)
                ASSERT_TRUE(same_point_bits(own.reported[i], bullets.reported[i]))
                    << "place " << place << " point " << i;
            points += bullets.reported.size();
        }
        EXPECT_GT(points, static_cast<size_t>(kPlaces / 4)) << "the capsule meets the ground often";
    }
}

}  // namespace

}  // namespace zyn::platform

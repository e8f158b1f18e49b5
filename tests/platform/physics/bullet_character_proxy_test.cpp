// The character proxy on Bullet, run for real: it slides on the ground and
// stops at walls a keep distance away, backs out of overlaps no faster than
// its recovery speed, sees only the layers its own layer meets, and reports
// what it touches through filtering collectors and a six-point buffer.

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/bullet_character_proxy.h"
#include "platform/physics/bullet_physics_kit.h"
#include "platform/physics/physics_world.h"

namespace zyn::platform {

namespace {

using platform::PhysicsBody;
using platform::PhysicsBodyInfo;
using platform::PhysicsCharacterInfo;
using platform::PhysicsCharacterProxy;
using platform::PhysicsClosestPoints;
using platform::PhysicsCollectedPoint;
using platform::PhysicsMotion;
using platform::PhysicsPointCollector;
using platform::PhysicsPointJudge;
using platform::PhysicsShapeKind;
using platform::PhysicsVector;
using platform::PhysicsWorldInfo;

constexpr float kStep = 0.02f;
constexpr uint32_t kWalkerLayer = 2;
constexpr uint32_t kGroundLayer = 4;
constexpr float kKeep = 0.05f;

class BulletCharacterProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit = platform::create_bullet_physics_kit();
        world = kit->create_world(PhysicsWorldInfo{});
        ASSERT_NE(world, nullptr);
    }

    PhysicsBody* add_fixed(platform::PhysicsShapeRef shape, const PhysicsVector& at, uint32_t layer)
    {
        PhysicsBodyInfo info;
        info.shape = std::move(shape);
        info.motion = PhysicsMotion::fixed;
        info.transform.position = at;
        info.collision_layer = layer;
        PhysicsBody* body = world->add_body(info);
        EXPECT_NE(body, nullptr);
        return body;
    }
    // A 40 x 40 square at z = 0 as a two-triangle mesh.
    void add_ground(uint32_t layer = kGroundLayer)
    {
        add_fixed(kit->create_mesh_shape({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}, {0, 1, 2, 0, 2, 3},
                                         0.0f),
                  {}, layer);
    }
    // A capsule standing on its lowest point at the proxy's position.
    PhysicsCharacterProxy* add_walker(const PhysicsVector& at, const PhysicsVector& velocity)
    {
        PhysicsCharacterInfo info;
        info.shape = kit->create_capsule_shape({0, 0, 0.25f}, {0, 0, 1.25f}, 0.25f);
        info.position = at;
        info.velocity = velocity;
        info.collision_layer = kWalkerLayer;
        info.keep_distance = kKeep;
        PhysicsCharacterProxy* proxy = world->add_character_proxy(info);
        EXPECT_NE(proxy, nullptr);
        return proxy;
    }
    void run(PhysicsCharacterProxy& proxy, int32_t steps, const PhysicsVector& velocity)
    {
        for (int32_t i = 0; i < steps; ++i) {
            proxy.set_velocity(velocity);
            cast.reset();
            start.reset();
            proxy.integrate(kStep, cast, start);
        }
    }

    std::unique_ptr<platform::PhysicsKit> kit;
    std::unique_ptr<platform::PhysicsWorld> world;
    PhysicsPointCollector cast;
    PhysicsPointCollector start;
};

TEST_F(BulletCharacterProxyTest, ItLandsOnTheGroundAndSlidesAlongIt)
{
    add_ground();
    PhysicsCharacterProxy* proxy = add_walker({0, 0, 1}, {});
    run(*proxy, 100, {3, 0, -5});
    const PhysicsVector at = proxy->position();
    EXPECT_GE(at.z, 0.0f) << "never through the ground";
    EXPECT_LT(at.z, 0.15f) << "resting a keep distance above it";
    EXPECT_NEAR(at.x, 6.0f, 0.3f) << "the horizontal motion goes on";
    EXPECT_NEAR(proxy->velocity().z, 0.0f, 1e-3f) << "the part into the ground is taken out";
    ASSERT_FALSE(start.points().empty());
    EXPECT_GT(start.points()[0].normal.z, 0.99f);
    EXPECT_GT(start.points()[0].triangle_normal.z, 0.99f);
    EXPECT_EQ(start.points()[0].other_kind, PhysicsShapeKind::mesh);
    EXPECT_EQ(start.points()[0].other_layer, kGroundLayer);
}

TEST_F(BulletCharacterProxyTest, AWallStopsItAKeepDistanceAwayAndFiltersSeeOnlyWhatTheyAsk)
{
    add_fixed(kit->create_box_shape({0.5f, 10, 5}, 0.0f), {3, 0, 5}, kGroundLayer);  // its face at x = 2.5
    PhysicsCharacterProxy* proxy = add_walker({0, 0, 0.5f}, {});
    // One fast step: the sweep meets the wall and stops short of it.
    run(*proxy, 1, {200, 0, 0});
    ASSERT_EQ(cast.points().size(), 1u);
    EXPECT_LT(cast.points()[0].normal.x, -0.99f);
    EXPECT_EQ(cast.points()[0].other_kind, PhysicsShapeKind::box);
    EXPECT_NEAR(2.5f - (proxy->position().x + 0.25f), kKeep, 0.01f);
    // Pushing on: it stays there, and a collector of floors sees nothing.
    PhysicsPointCollector floors;
    floors.filter.min_normal_z = 0.5f;
    for (int32_t i = 0; i < 30; ++i) {
        proxy->set_velocity({4, 0, 0});
        cast.reset();
        floors.reset();
        proxy->integrate(kStep, cast, floors);
        EXPECT_TRUE(floors.points().empty()) << "a wall is not a floor";
    }
    const float gap = 2.5f - (proxy->position().x + 0.25f);
    EXPECT_GE(gap, 0.0f) << "not into the wall";
    EXPECT_LT(gap, 0.12f);

    PhysicsClosestPoints near;
    ASSERT_GE(proxy->closest_points(0.2f, near), 1);
    EXPECT_LT(near.points[0].normal.x, -0.99f) << "pointing from the wall to the proxy";
    EXPECT_EQ(near.points[0].other_kind, PhysicsShapeKind::box);
}

TEST_F(BulletCharacterProxyTest, ItPassesThroughLayersItsLayerDoesNotMeet)
{
    add_ground(kGroundLayer);
    platform::PhysicsLayerFilter filter;
    filter.disable_collisions(1u << kWalkerLayer, 1u << kGroundLayer);
    world->set_layer_filter(filter);
    PhysicsCharacterProxy* proxy = add_walker({0, 0, 0.5f}, {});
    run(*proxy, 50, {0, 0, -5});
    EXPECT_LT(proxy->position().z, -3.0f);
    PhysicsClosestPoints near;
    proxy->set_position({0, 0, 0.02f});
    EXPECT_EQ(proxy->closest_points(1.0f, near), 0);

    proxy->set_collision_layer(kGroundLayer + 1);  // a layer the ground meets
    EXPECT_GE(proxy->closest_points(1.0f, near), 1);
}

TEST_F(BulletCharacterProxyTest, AnOverlapIsLeftNoFasterThanTheRecoverySpeed)
{
    add_ground();
    PhysicsCharacterProxy* proxy = add_walker({0, 0, -0.2f}, {});
    proxy->set_penetration_recovery_speed(1.0f);
    run(*proxy, 1, {});
    EXPECT_NEAR(proxy->position().z, -0.2f + 1.0f * kStep, 1e-3f) << "1 m/s for one step";
    run(*proxy, 30, {});
    EXPECT_GE(proxy->position().z, 0.0f);
    EXPECT_LT(proxy->position().z, 0.1f);
}

TEST_F(BulletCharacterProxyTest, TheClosestPointsAreTheNearestSixNearestFirst)
{
    // Eight small boxes in a ring at growing distances.
    for (int32_t i = 0; i < 8; ++i) {
        const float angle = static_cast<float>(i) * 0.785398f;
        const float distance = 0.5f + 0.05f * static_cast<float>(i);
        add_fixed(kit->create_box_shape({0.1f, 0.1f, 0.1f}, 0.0f),
                  {std::cos(angle) * (0.25f + distance + 0.1f), std::sin(angle) * (0.25f + distance + 0.1f), 0.6f},
                  kGroundLayer);
    }
    PhysicsCharacterProxy* proxy = add_walker({0, 0, 0}, {});
    PhysicsClosestPoints near;
    ASSERT_EQ(proxy->closest_points(2.0f, near), platform::kClosestPointCapacity);
    for (int32_t i = 1; i < near.count; ++i)
        EXPECT_LE(near.points[static_cast<size_t>(i - 1)].distance, near.points[static_cast<size_t>(i)].distance);
    EXPECT_NEAR(near.points[0].distance, 0.5f, 0.06f);
    EXPECT_LT(near.points[5].distance, 0.5f + 0.05f * 6.0f) << "the two farthest are left out";
    EXPECT_EQ(proxy->closest_points(0.3f, near), 0) << "none within 0.3";
}

// A horse's capsule lies along its forward axis, off the proxy's origin:
// the world is met where the turned and moved capsule lies, not where the
// capsule would lie around the origin or unturned.
TEST_F(BulletCharacterProxyTest, ATurnedProxyMeetsTheWorldWhereItsPlacedCapsuleLies)
{
    add_fixed(kit->create_box_shape({0.5f, 5, 0.5f}, 0.0f), {2, 0, 1},
              kGroundLayer);  // its face at x = 1.5, z 0.5..1.5
    PhysicsCharacterInfo info;
    info.shape = kit->create_capsule_shape({0, -1, 1}, {0, 1, 1}, 0.3f);
    info.collision_layer = kWalkerLayer;
    PhysicsCharacterProxy* proxy = world->add_character_proxy(info);
    ASSERT_NE(proxy, nullptr);
    constexpr float kHalfTurn = 0.70710678f;                                     // sine and cosine of 45 degrees
    const platform::PhysicsQuaternion quarter_turn{0, 0, kHalfTurn, kHalfTurn};  // about z: y onto -x, x onto y
    struct Case {
        const char* name;
        platform::PhysicsTransform transform;
        float distance;  // to the wall; below 0: nothing within 0.5
    };
    const Case cases[] = {
        {"unturned, its side 1.2 from the wall", {{0, 0, 0}, {}}, -1.0f},
        {"turned, an end 0.2 from the wall", {{0, 0, 0}, quarter_turn}, 0.2f},
        {"turned and moved back 0.2", {{-0.2f, 0, 0}, quarter_turn}, 0.4f},
        {"turned and lifted over the wall", {{0, 0, 1.5f}, quarter_turn}, -1.0f},
    };
    for (const Case& c : cases) {
        proxy->set_transform(c.transform);
        PhysicsClosestPoints near;
        const int32_t found = proxy->closest_points(0.5f, near);
        if (c.distance < 0.0f) {
            EXPECT_EQ(found, 0) << c.name;
            continue;
        }
        ASSERT_GE(found, 1) << c.name;
        EXPECT_NEAR(near.points[0].distance, c.distance, 0.02f) << c.name;
        EXPECT_LT(near.points[0].normal.x, -0.99f) << c.name << ": from the wall towards the proxy";
    }
}

// The sweeps cast the capsule as the proxy's latest turn places it: turned
// one way and back, and given one turn anew (unnormalised), a proxy walking
// into a wall stops where its side or its end meets it.
TEST_F(BulletCharacterProxyTest, AProxyTurnedAgainStopsWhereItsTurnedCapsuleMeetsAWall)
{
    add_fixed(kit->create_box_shape({0.5f, 5, 0.5f}, 0.0f), {2, 0, 1},
              kGroundLayer);  // its face at x = 1.5, z 0.5..1.5
    PhysicsCharacterInfo info;
    info.shape = kit->create_capsule_shape({0, -1, 1}, {0, 1, 1}, 0.3f);
    info.collision_layer = kWalkerLayer;
    info.keep_distance = kKeep;
    PhysicsCharacterProxy* proxy = world->add_character_proxy(info);
    ASSERT_NE(proxy, nullptr);
    constexpr float kHalfTurn = 0.70710678f;  // sine and cosine of 45 degrees
    struct Case {
        const char* name;
        platform::PhysicsQuaternion rotation;
        float stop_x;  // the side (0.3) or the end (1.3) out from the position, a keep distance from the wall
    };
    const Case cases[] = {
        {"unturned", {}, 1.5f - kKeep - 0.3f},
        {"a quarter turn about z", {0, 0, kHalfTurn, kHalfTurn}, 1.5f - kKeep - 1.3f},
        {"turned back", {0, 0, 0, 1}, 1.5f - kKeep - 0.3f},
        {"the quarter turn unnormalised", {0, 0, 2, 2}, 1.5f - kKeep - 1.3f},
        {"the same turn again", {0, 0, kHalfTurn, kHalfTurn}, 1.5f - kKeep - 1.3f},
        {"half a turn", {0, 0, 1, 0}, 1.5f - kKeep - 0.3f},
    };
    for (const Case& c : cases) {
        proxy->set_transform({{0, 0, 0}, c.rotation});
        run(*proxy, 100, {2, 0, 0});
        // The sweeps stop a little short of the keep distance; the side and the end lie a metre apart.
        EXPECT_NEAR(proxy->position().x, c.stop_x, 0.05f) << c.name;
        EXPECT_NEAR(proxy->position().y, 0.0f, 1e-4f) << c.name;
    }
}

TEST_F(BulletCharacterProxyTest, AProxyIsRemovedOnce)
{
    PhysicsCharacterProxy* proxy = add_walker({0, 0, 0}, {});
    EXPECT_TRUE(world->remove_character_proxy(proxy));
    EXPECT_FALSE(world->remove_character_proxy(proxy));
    PhysicsCharacterInfo without_shape;
    EXPECT_EQ(world->add_character_proxy(without_shape), nullptr);
}

}  // namespace

namespace {

// Keeps or drops every point, and remembers what it was asked.
struct AskedJudge final : PhysicsPointJudge {
    bool keep_point(const PhysicsCollectedPoint& point) override
    {
        asked.push_back(point);
        return keep;
    }
    void points_reset() override { ++resets; }
    bool keep = true;
    int32_t resets = 0;
    std::vector<PhysicsCollectedPoint> asked;
};

// The game's judge has the last word: a wall whose points it drops
// neither stops the sweep nor pushes the proxy back, and is not collected;
// one it keeps stops the proxy a keep distance away. Each point names the
// body met, its forward axis and the part of it met.
TEST_F(BulletCharacterProxyTest, TheJudgeDecidesWhichSurfacesStopTheProxy)
{
    struct Case {
        const char* what;
        bool keep;
        float min_x;
        float max_x;
    };
    const Case cases[] = {
        {"a kept wall stops it", true, 2.0f, 2.25f},
        {"a dropped wall lets it through", false, 3.9f, 4.1f},
    };
    for (const Case& c : cases) {
        SetUp();
        // A wall turned a quarter about z: its forward axis points along -x.
        PhysicsBodyInfo info;
        info.shape = kit->create_box_shape({10, 0.5f, 5}, 0.0f);
        info.motion = PhysicsMotion::fixed;
        info.transform.position = {3, 0, 5};
        info.transform.rotation = {0, 0, 0.70710678f, 0.70710678f};
        info.collision_layer = kGroundLayer;
        PhysicsBody* wall = world->add_body(info);
        ASSERT_NE(wall, nullptr);
        AskedJudge judge;
        judge.keep = c.keep;
        cast.judge = &judge;
        start.judge = &judge;
        PhysicsCharacterProxy* proxy = add_walker({0, 0, 0.5f}, {});
        run(*proxy, 20, {10, 0, 0});  // 4 units in all
        const float x = proxy->position().x;
        EXPECT_GE(x, c.min_x) << c.what;
        EXPECT_LE(x, c.max_x) << c.what;
        EXPECT_EQ(judge.resets, 40) << c.what << ": each collector reset tells the judge";
        ASSERT_FALSE(judge.asked.empty()) << c.what;
        const PhysicsCollectedPoint& first = judge.asked.front();
        EXPECT_EQ(first.other_body, wall) << c.what;
        EXPECT_NEAR(first.other_forward.x, -1.0f, 1e-4f) << c.what;
        EXPECT_EQ(first.part_kind, PhysicsShapeKind::box) << c.what;
        EXPECT_EQ(cast.points().empty() && start.points().empty(), !c.keep) << c.what;
        cast.judge = nullptr;
        start.judge = nullptr;
    }
}

// A face of a mesh is one part: dropping it does not drop the mesh's other
// faces. The proxy walks through a dropped slanted face of a mesh and is
// stopped by the upright face of the same mesh behind it.
TEST_F(BulletCharacterProxyTest, ADroppedMeshFaceLeavesTheMeshsOtherFacesSolid)
{
    struct DropSlanted final : PhysicsPointJudge {
        bool keep_point(const PhysicsCollectedPoint& point) override
        {
            if (point.part_kind == PhysicsShapeKind::triangle && point.triangle_normal.z > 0.3f) {
                ++dropped;
                return false;
            }
            return true;
        }
        int32_t dropped = 0;
    } judge;
    // A slanted face from x = 1 to x = 2 rising to z = 2, then an upright wall at x = 3.
    add_fixed(kit->create_mesh_shape(
                  {{1, -5, 0}, {2, -5, 2}, {2, 5, 2}, {1, 5, 0}, {3, -5, 0}, {3, -5, 3}, {3, 5, 3}, {3, 5, 0}},
                  {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, 0.0f),
              {}, kGroundLayer);
    cast.judge = &judge;
    start.judge = &judge;
    PhysicsCharacterProxy* proxy = add_walker({0, 0, 0.5f}, {});
    run(*proxy, 30, {10, 0, 0});
    EXPECT_GT(judge.dropped, 0);
    const float x = proxy->position().x;
    EXPECT_GT(x, 2.0f) << "through the dropped slope";
    EXPECT_NEAR(proxy->position().z, 0.5f, 0.01f) << "not lifted by it";
    EXPECT_LT(x + 0.25f, 3.0f) << "not through the wall of the same mesh";
    cast.judge = nullptr;
    start.judge = nullptr;
}

// The same bits, or a message naming what differs.
::testing::AssertionResult same_bits(const void* a, const void* b, size_t size, const char* what)
{
    if (std::memcmp(a, b, size) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " differs";
}

::testing::AssertionResult same_points(const std::vector<PhysicsCollectedPoint>& a,
                                       const std::vector<PhysicsCollectedPoint>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " points against " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        for (const auto& [x, y, what] :
             {std::tuple{&a[i].position, &b[i].position, "position"}, std::tuple{&a[i].normal, &b[i].normal, "normal"},
              std::tuple{&a[i].triangle_normal, &b[i].triangle_normal, "triangle normal"},
              std::tuple{&a[i].other_forward, &b[i].other_forward, "forward"}}) {
            if (auto same = same_bits(x, y, sizeof(PhysicsVector), what); !same)
                return same << " at point " << i;
        }
        if (std::memcmp(&a[i].distance, &b[i].distance, sizeof(float)) != 0 || a[i].other_kind != b[i].other_kind ||
            a[i].part_kind != b[i].part_kind || a[i].other_layer != b[i].other_layer ||
            a[i].other_body != b[i].other_body)
            return ::testing::AssertionFailure() << "point " << i << " meets something else";
    }
    return ::testing::AssertionSuccess();
}

// Rolling ground: a 24 x 24 grid of 1 m cells around the origin with random
// heights up to 0.6 m.
platform::PhysicsShapeRef rolling_ground(platform::PhysicsKit& kit, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    constexpr int kCells = 24;
    std::vector<PhysicsVector> corners;
    std::vector<int32_t> indices;
    for (int y = 0; y <= kCells; ++y) {
        for (int x = 0; x <= kCells; ++x)
            corners.push_back({x - kCells * 0.5f, y - kCells * 0.5f, 0.6f * unit(random)});
    }
    for (int y = 0; y < kCells; ++y) {
        for (int x = 0; x < kCells; ++x) {
            const int32_t at = y * (kCells + 1) + x;
            for (int32_t corner : {at, at + 1, at + kCells + 2, at, at + kCells + 2, at + kCells + 1})
                indices.push_back(corner);
        }
    }
    return kit.create_mesh_shape(corners, indices, 0.0f);
}

// Two proxies of one world, one with its box checks and one running every
// query, stepped and asked alike.
struct CheckedAndPlain {
    PhysicsCharacterProxy* checked = nullptr;
    PhysicsCharacterProxy* plain = nullptr;
    PhysicsPointCollector cast;
    PhysicsPointCollector start;
    PhysicsPointCollector plain_cast;
    PhysicsPointCollector plain_start;
    int32_t near_count = 0;

    CheckedAndPlain(PhysicsCharacterProxy* with_checks, PhysicsCharacterProxy* without)
        : checked(with_checks), plain(without)
    {
        set_bullet_proxy_box_checks(*plain, false);
    }
    // Steps both by the velocity, then asks both for their closest points out
    // to `reach`: the same bits everywhere, or what differs.
    ::testing::AssertionResult step(const PhysicsVector& velocity, float reach)
    {
        checked->set_velocity(velocity);
        plain->set_velocity(velocity);
        for (PhysicsPointCollector* collector : {&cast, &start, &plain_cast, &plain_start})
            collector->reset();
        checked->integrate(kStep, cast, start);
        plain->integrate(kStep, plain_cast, plain_start);
        const PhysicsVector at = checked->position();
        const PhysicsVector plain_at = plain->position();
        const PhysicsVector moving = checked->velocity();
        const PhysicsVector plain_moving = plain->velocity();
        if (auto same = same_bits(&at, &plain_at, sizeof at, "position"); !same)
            return same;
        if (auto same = same_bits(&moving, &plain_moving, sizeof moving, "velocity"); !same)
            return same;
        if (auto same = same_points(start.points(), plain_start.points()); !same)
            return same << " (start)";
        if (auto same = same_points(cast.points(), plain_cast.points()); !same)
            return same << " (cast)";
        PhysicsClosestPoints near;
        PhysicsClosestPoints plain_near;
        near_count = checked->closest_points(reach, near);
        if (near_count != plain->closest_points(reach, plain_near))
            return ::testing::AssertionFailure() << "another number of closest points";
        return same_points({near.points.begin(), near.points.begin() + near.count},
                           {plain_near.points.begin(), plain_near.points.begin() + plain_near.count})
               << " (closest)";
    }
};

// A proxy skips the queries its box checks show would find nothing: over
// rolling ground, walls, loose boxes and a layer it passes through, it must
// keep every bit of one running every query, in its steps and its closest
// points.
TEST_F(BulletCharacterProxyTest, SkippingQueriesThatFindNothingChangesNoPositionVelocityOrPoint)
{
    std::mt19937 random(4049);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    add_fixed(rolling_ground(*kit, random), {}, kGroundLayer);
    // A turned wall mesh, boxes of the ground's layer and boxes of a layer the walker passes through.
    add_fixed(kit->create_mesh_shape({{0, 0, 0}, {0, 6, 0}, {0, 6, 3}, {0, 0, 3}}, {0, 1, 2, 0, 2, 3}, 0.0f),
              {4, -3, 0}, kGroundLayer)
        ->set_transform({{4, -3, 0}, {0, 0, 0.3826834f, 0.9238795f}});
    constexpr uint32_t kPassedLayer = 7;
    platform::PhysicsLayerFilter filter;
    filter.disable_collisions(1u << kWalkerLayer, 1u << kPassedLayer);
    world->set_layer_filter(filter);
    for (int i = 0; i < 12; ++i) {
        const PhysicsVector at{unit(random) * 20 - 10, unit(random) * 20 - 10, unit(random) * 1.5f};
        add_fixed(kit->create_box_shape({0.3f + unit(random), 0.3f + unit(random), 0.3f + unit(random)}, 0.0f), at,
                  i % 3 == 0 ? kPassedLayer : kGroundLayer);
    }

    // Upright walkers, and walkers leaning as a turned proxy does (its box
    // checks box the turned capsule).
    const PhysicsQuaternion upright{0, 0, 0, 1};
    const PhysicsQuaternion leaning{0.2588190f, 0, 0.2588190f, 0.9306049f};
    for (const PhysicsQuaternion& turn : {upright, leaning}) {
        CheckedAndPlain walkers(add_walker({}, {}), add_walker({}, {}));
        int clear_steps = 0;
        for (int walk = 0; walk < 120; ++walk) {
            const PhysicsTransform from{{unit(random) * 18 - 9, unit(random) * 18 - 9, unit(random) * 1.2f}, turn};
            walkers.checked->set_transform(from);
            walkers.plain->set_transform(from);
            for (int step = 0; step < 25; ++step) {
                // Walking, falling, jumping, and now and then a dash far beyond the keep distance.
                const float speed = step % 7 == 0 ? 30.0f : 5.0f;
                const PhysicsVector velocity{(unit(random) - 0.5f) * speed, (unit(random) - 0.5f) * speed,
                                             (unit(random) - 0.7f) * speed};
                // The closest points, out to distances short and long.
                const float reach = step % 5 == 0 ? 2.0f : 0.3f * unit(random);
                ASSERT_TRUE(walkers.step(velocity, reach)) << "walk " << walk << " step " << step;
                clear_steps += walkers.start.points().empty() && walkers.cast.points().empty() ? 1 : 0;
            }
        }
        // Both kinds of step were met: ones that touch something and clear ones.
        EXPECT_GT(clear_steps, 300);
        EXPECT_LT(clear_steps, 2700);
    }
}

// A proxy remembers the boxes in which a mesh has no triangle and answers
// later steps inside them without walking the mesh again. Whatever places a
// triangle there afterwards (the mesh moved, given another shape, carried
// by its keyframe velocity, or another mesh put in its place) must be seen
// at once, as a proxy running every query sees it.
TEST_F(BulletCharacterProxyTest, AMeshChangedNearARememberedClearBoxIsMetAtOnce)
{
    // Two upright quads far apart: the walker stands inside the mesh's box,
    // nine metres from either face.
    const auto far_walls = [&] {
        return kit->create_mesh_shape(
            {{-10, -5, 0}, {-10, 5, 0}, {-10, 5, 3}, {-10, -5, 3}, {10, -5, 0}, {10, 5, 0}, {10, 5, 3}, {10, -5, 3}},
            {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, 0.0f);
    };
    // A face a metre ahead of the walker, and the far one behind it.
    const auto near_wall = [&] {
        return kit->create_mesh_shape(
            {{-1, -5, 0}, {-1, 5, 0}, {-1, 5, 3}, {-1, -5, 3}, {10, -5, 0}, {10, 5, 0}, {10, 5, 3}, {10, -5, 3}},
            {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, 0.0f);
    };
    enum class Change { move, reshape, replace, carry };
    struct Case {
        const char* what;
        PhysicsMotion motion;
        Change change;
    };
    const Case cases[] = {
        {"moved onto the walker", PhysicsMotion::fixed, Change::move},
        {"given another shape", PhysicsMotion::fixed, Change::reshape},
        {"replaced by another mesh", PhysicsMotion::fixed, Change::replace},
        {"carried by its keyframe velocity", PhysicsMotion::keyframed, Change::carry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PhysicsBodyInfo info;
        info.shape = far_walls();
        info.motion = c.motion;
        info.collision_layer = kGroundLayer;
        PhysicsBody* mesh = world->add_body(info);
        ASSERT_NE(mesh, nullptr);
        CheckedAndPlain walkers(add_walker({0, 0, 0.5f}, {}), add_walker({0, 0, 0.5f}, {}));
        int32_t points_after_change = 0;
        for (int32_t step = 0; step < 20; ++step) {
            if (step == 10) {
                switch (c.change) {
                case Change::move:
                    mesh->set_transform({{9, 0, 0}, {0, 0, 0, 1}});
                    break;
                case Change::reshape:
                    mesh->set_shape(near_wall());
                    break;
                case Change::replace:
                    ASSERT_TRUE(world->remove_body(mesh));
                    mesh = add_fixed(near_wall(), {}, kGroundLayer);
                    break;
                case Change::carry:
                    mesh->set_velocities({9 / kStep, 0, 0}, {});
                    world->step(kStep);
                    mesh->set_velocities({}, {});
                    break;
                }
            }
            ASSERT_TRUE(walkers.step({-2, 0.5f, 0}, 0.3f)) << "step " << step;
            const size_t met = walkers.cast.points().size() + walkers.start.points().size();
            if (step < 10)
                ASSERT_EQ(met + static_cast<size_t>(walkers.near_count), 0u)
                    << "the walker starts clear of the far faces";
            else
                points_after_change += static_cast<int32_t>(met);
        }
        EXPECT_GT(points_after_change, 0) << "the new face stops the walker";
        EXPECT_GT(walkers.checked->position().x, -0.8f) << "a keep distance short of the face";
    }
}

// A proxy also remembers a box in which nothing it meets lay, while the
// world tells it nothing changed. Whatever puts something there afterwards
// (a body added, placed, falling, put in another layer, the filter, or the
// proxy's own layer) must be seen at once, as a proxy running every query
// sees it.
TEST_F(BulletCharacterProxyTest, ABodyOrLayerChangedNearARememberedClearBoxIsMetAtOnce)
{
    constexpr uint32_t kPassedLayer = 7;
    constexpr uint32_t kOtherWalkerLayer = 9;
    enum class Change { add, move, fall, filter, body_layer, walker_layer };
    struct Case {
        const char* what;
        Change change;
        PhysicsVector box_at;  // the box there before the change
        uint32_t box_layer;
        PhysicsMotion motion;
    };
    const Case cases[] = {
        {"a box put in the way", Change::add, {}, kGroundLayer, PhysicsMotion::fixed},
        {"a box moved into the way", Change::move, {-1, 30, 1}, kGroundLayer, PhysicsMotion::fixed},
        {"a box falling into the way", Change::fall, {-1.2f, 0.2f, 2.6f}, kGroundLayer, PhysicsMotion::dynamic},
        {"a box in the way met under a new filter", Change::filter, {-1, 0.2f, 1}, kPassedLayer, PhysicsMotion::fixed},
        {"a box in the way put in a layer the walker meets",
         Change::body_layer,
         {-1, 0.2f, 1},
         kPassedLayer,
         PhysicsMotion::fixed},
        {"the walker put in a layer that meets a box in the way",
         Change::walker_layer,
         {-1, 0.2f, 1},
         kPassedLayer,
         PhysicsMotion::fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        platform::PhysicsLayerFilter filter;
        filter.disable_collisions(1u << kWalkerLayer, 1u << kPassedLayer);
        world->set_layer_filter(filter);
        // A mesh around the walker with its faces far off, so that its clear
        // boxes are remembered too.
        add_fixed(kit->create_mesh_shape({{-10, -5, 0}, {-10, 5, 0}, {-10, 5, 3}, {10, -5, 0}, {10, 5, 0}, {10, 5, 3}},
                                         {0, 1, 2, 3, 4, 5}, 0.0f),
                  {}, kGroundLayer);
        PhysicsBody* box = nullptr;
        if (c.change != Change::add) {
            PhysicsBodyInfo info;
            info.shape = kit->create_box_shape({0.3f, 0.3f, 0.3f}, 0.0f);
            info.motion = c.motion;
            info.mass = 10.0f;
            info.transform.position = c.box_at;
            info.collision_layer = c.box_layer;
            box = world->add_body(info);
            ASSERT_NE(box, nullptr);
        }
        CheckedAndPlain walkers(add_walker({0, 0, 0.5f}, {}), add_walker({0, 0, 0.5f}, {}));
        int32_t points_after_change = 0;
        for (int32_t step = 0; step < 30; ++step) {
            if (step == 10) {
                switch (c.change) {
                case Change::add:
                    add_fixed(kit->create_box_shape({0.3f, 0.3f, 0.3f}, 0.0f), {-1, 0.2f, 1}, kGroundLayer);
                    break;
                case Change::move:
                    box->set_transform({{-1, 0.2f, 1}, {0, 0, 0, 1}});
                    break;
                case Change::fall:
                    break;
                case Change::filter:
                    world->set_layer_filter({});
                    break;
                case Change::body_layer:
                    box->set_collision_layer(kGroundLayer);
                    break;
                case Change::walker_layer:
                    walkers.checked->set_collision_layer(kOtherWalkerLayer);
                    walkers.plain->set_collision_layer(kOtherWalkerLayer);
                    break;
                }
            }
            // A placed body's broadphase box follows at the world's next step:
            // the walker steps once between the two.
            if (c.change == Change::fall || (c.change == Change::move && step == 12))
                world->step(kStep);
            ASSERT_TRUE(walkers.step({-1, 0, 0}, 0.3f)) << "step " << step;
            const size_t met = walkers.cast.points().size() + walkers.start.points().size();
            if (step < 10)
                ASSERT_EQ(met + static_cast<size_t>(walkers.near_count), 0u) << "the walker starts clear";
            else
                points_after_change += static_cast<int32_t>(met) + walkers.near_count;
        }
        EXPECT_GT(points_after_change, 0) << "the box is met";
    }
}

// A step that only moves bodies tells the proxies where: a box a proxy
// found clear stays clear while the bodies move away from it (falling
// boxes and a chain of joined limbs far off), and a body that moves into it
// (a box dropping into the walkers' way, a ball rolled at them) must be met
// at once, as by a proxy running every query. A chain's joints put back in
// place between steps change the world anywhere.
TEST_F(BulletCharacterProxyTest, BodiesMovedByAStepAreMetWhereTheyGoAndLeaveClearBoxesAwayFromThemClear)
{
    enum class Into { none, drop, roll };
    struct Case {
        const char* what;
        Into into;
        bool project_joints;
    };
    const Case cases[] = {
        {"bodies moving far off only", Into::none, false},
        {"a box dropping into the way", Into::drop, false},
        {"a ball rolled at the walkers", Into::roll, false},
        {"a box dropping into the way, joints put back between steps", Into::drop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A mesh around the walkers with its faces far off, and a floor far
        // off for the far bodies to land on.
        add_fixed(kit->create_mesh_shape({{-10, -5, 0}, {-10, 5, 0}, {-10, 5, 3}, {10, -5, 0}, {10, 5, 0}, {10, 5, 3}},
                                         {0, 1, 2, 3, 4, 5}, 0.0f),
                  {}, kGroundLayer);
        add_fixed(kit->create_box_shape({3, 3, 0.2f}, 0.0f), {0, 20, -0.2f}, kGroundLayer);
        const auto add_moving = [&](PhysicsShapeRef shape, const PhysicsVector& at, const PhysicsVector& velocity) {
            PhysicsBodyInfo info;
            info.shape = std::move(shape);
            info.motion = PhysicsMotion::dynamic;
            info.mass = 10.0f;
            info.transform.position = at;
            info.collision_layer = kGroundLayer;
            PhysicsBody* body = world->add_body(info);
            EXPECT_NE(body, nullptr);
            if (body)
                body->set_velocities(velocity, {});
            return body;
        };
        for (int i = 0; i < 4; ++i)
            add_moving(kit->create_box_shape({0.3f, 0.3f, 0.3f}, 0.0f),
                       {-1.5f + static_cast<float>(i), 20, 1.0f + 0.7f * static_cast<float>(i)}, {});
        PhysicsSystem* chain = world->create_system();
        chain->set_system_group(1);
        PhysicsBody* parent = nullptr;
        for (int link = 0; link < 3; ++link) {
            PhysicsBodyInfo info;
            info.shape = kit->create_capsule_shape({-0.25f, 0, 0}, {0.25f, 0, 0}, 0.12f);
            info.motion = PhysicsMotion::dynamic;
            info.mass = 4.0f;
            info.transform.position = {-0.5f + 0.5f * static_cast<float>(link), 19, 2.5f};
            PhysicsBody* body = chain->add_body(info);
            ASSERT_NE(body, nullptr);
            if (parent) {
                platform::PhysicsRagdollJoint joint;
                joint.pivot = {-0.75f + 0.5f * static_cast<float>(link), 19, 2.5f};
                joint.twist_axis = {1, 0, 0};
                joint.plane_axis = {0, 0, 1};
                joint.cone_max = 0.5f;
                joint.plane_max = 0.5f;
                joint.twist_max = 0.2f;
                ASSERT_TRUE(chain->add_ragdoll_joint(*body, *parent, joint));
            }
            parent = body;
        }
        if (c.into == Into::drop)
            add_moving(kit->create_box_shape({0.3f, 0.3f, 0.3f}, 0.0f), {-0.6f, 0.1f, 6.0f}, {});
        else if (c.into == Into::roll)
            add_moving(kit->create_sphere_shape(0.3f), {-0.5f, 12.0f, 1.0f}, {0, -12.0f, 4.5f});

        CheckedAndPlain walkers(add_walker({0, 0, 0.5f}, {}), add_walker({0, 0, 0.5f}, {}));
        int32_t points = 0;
        for (int32_t step = 0; step < 90; ++step) {
            world->step(kStep);
            if (c.project_joints && step % 10 == 5)
                chain->project_joints();
            ASSERT_TRUE(walkers.step({-0.5f, 0, 0}, step % 10 == 0 ? 1.0f : 0.2f)) << "step " << step;
            points += static_cast<int32_t>(walkers.cast.points().size() + walkers.start.points().size()) +
                      walkers.near_count;
        }
        if (c.into == Into::none)
            EXPECT_EQ(points, 0) << "the walkers stay clear of everything";
        else
            EXPECT_GT(points, 0) << "the body is met";
    }
}

// A proxy keeps its pair test with the mesh it stands on from step to step
// (the pair's algorithm and the mesh's triangles around it). Whatever moves,
// turns, reshapes or replaces the mesh, and proxies taking turns on one mesh
// or removed and made anew, its points must stay those of Bullet's own pair
// test, bit for bit, as a proxy running every query finds them.
TEST_F(BulletCharacterProxyTest, AKeptMeshPairTestFindsWhatBulletsOwnFinds)
{
    enum class Change { none, move, turn, reshape, replace, remake_walker };
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"the ground left as it is", Change::none},
        {"the ground moved", Change::move},
        {"the ground turned", Change::turn},
        {"the ground given another shape", Change::reshape},
        {"the ground replaced by another mesh", Change::replace},
        {"a walker removed and made anew", Change::remake_walker},
    };
    const PhysicsVector starts[] = {{-3, -2, 0.7f}, {2, 1, 0.7f}, {0, 3, 0.7f}};
    constexpr int32_t kSteps = 60;
    constexpr int32_t kChangeStep = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::mt19937 random(77);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        PhysicsBody* ground = add_fixed(rolling_ground(*kit, random), {}, kGroundLayer);
        std::vector<std::unique_ptr<CheckedAndPlain>> walkers;
        for (const PhysicsVector& at : starts)
            walkers.push_back(std::make_unique<CheckedAndPlain>(add_walker(at, {}), add_walker(at, {})));
        int32_t touching_steps = 0;
        for (int32_t step = 0; step < kSteps; ++step) {
            if (step == kChangeStep) {
                switch (c.change) {
                case Change::none:
                    break;
                case Change::move:
                    ground->set_transform({{0.37f, -0.21f, 0.05f}, {0, 0, 0, 1}});
                    break;
                case Change::turn:
                    ground->set_transform({{}, {0, 0, 0.09983342f, 0.9950042f}});
                    break;
                case Change::reshape:
                    ground->set_shape(rolling_ground(*kit, random));
                    break;
                case Change::replace:
                    ASSERT_TRUE(world->remove_body(ground));
                    ground = add_fixed(rolling_ground(*kit, random), {}, kGroundLayer);
                    break;
                case Change::remake_walker: {
                    const PhysicsVector at = walkers[0]->checked->position();
                    ASSERT_TRUE(world->remove_character_proxy(walkers[0]->checked));
                    ASSERT_TRUE(world->remove_character_proxy(walkers[0]->plain));
                    walkers[0] = std::make_unique<CheckedAndPlain>(add_walker(at, {}), add_walker(at, {}));
                    break;
                }
                }
            }
            // The walkers take turns on the ground, walking and pressed onto it.
            for (size_t i = 0; i < walkers.size(); ++i) {
                const PhysicsVector velocity{(unit(random) - 0.5f) * 8.0f, (unit(random) - 0.5f) * 8.0f, -3.0f};
                const float reach = step % 4 == 0 ? 2.0f : 0.3f * unit(random);
                ASSERT_TRUE(walkers[i]->step(velocity, reach)) << "walker " << i << " step " << step;
                touching_steps += walkers[i]->start.points().empty() ? 0 : 1;
            }
        }
        EXPECT_GT(touching_steps, kSteps * 2) << "the walkers stand on the ground most steps";
    }
}

}  // namespace

}  // namespace zyn::platform

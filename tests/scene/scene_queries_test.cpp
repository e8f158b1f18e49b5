// Queries through the scene's object grid: the cells a segment crosses,
// bodies in a box or along a segment (in the order they joined the grid,
// whatever their addresses; unique, masked, cut at 8192), ray casts that
// agree with a brute-force test of every body, the ground
// below a point and the most upward face.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "core/math/position.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

core::Vec4 point4(float x, float y, float z) { return core::Vec4{x, y, z, 0.0f}; }

// A square face of half-width `half` around (x, y) at height z, owned by entity 0.
std::unique_ptr<resources::FaceBody> floor_at(float x, float y, float z, float half = 1.0f)
{
    const core::Vec4 points[] = {point4(x - half, y - half, z), point4(x + half, y - half, z),
                                 point4(x + half, y + half, z), point4(x - half, y + half, z)};
    auto face = std::make_unique<resources::FaceBody>(points, 4);
    face->set_frame(core::kIdentityPosition);
    face->owner = 0;
    return face;
}

resources::Body& add_static(Scene& scene, std::unique_ptr<resources::Body> body)
{
    scene.static_bodies.push_back(std::move(body));
    scene.bin_body(*scene.static_bodies.back());
    return *scene.static_bodies.back();
}

std::vector<GridCellIndex> walk(const Scene& scene, const core::Vec3& start, const core::Vec3& end)
{
    std::vector<GridCellIndex> cells(kMaxQueryResults);
    cells.resize(static_cast<size_t>(scene.cells_along_segment(start, end, cells.data())));
    return cells;
}

std::vector<resources::Body*> listed(const BodyList& list)
{
    return std::vector<resources::Body*>(list.begin(), list.end());
}

// Adds the bodies in a shuffled order, so that the order they join the grid
// is not the order of their addresses; returns them in the order they joined.
std::vector<resources::Body*> add_shuffled(Scene& scene, std::vector<std::unique_ptr<resources::Body>> bodies,
                                           uint32_t seed)
{
    std::shuffle(bodies.begin(), bodies.end(), std::mt19937(seed));
    std::vector<resources::Body*> joined;
    for (std::unique_ptr<resources::Body>& body : bodies)
        joined.push_back(&add_static(scene, std::move(body)));
    return joined;
}

bool in_address_order(const std::vector<resources::Body*>& bodies)
{
    return std::is_sorted(bodies.begin(), bodies.end(), std::less<resources::Body*>());
}

}  // namespace

TEST(SceneQueriesTest, SegmentsWalkTheCellsTheyCross)
{
    // Cells 1 .. 6 cover -30 .. 30 in steps of 10.
    const Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0);
    using Cells = std::vector<GridCellIndex>;
    EXPECT_EQ(walk(scene, core::Vec3(5, 5, 0), core::Vec3(5, 5, 9)), (Cells{{4, 4}}));  // no length in x/y
    EXPECT_EQ(walk(scene, core::Vec3(-25, 5, 0), core::Vec3(5, 5, 0)), (Cells{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(walk(scene, core::Vec3(5, 5, 0), core::Vec3(-25, 5, 0)), (Cells{{4, 4}, {3, 4}, {2, 4}, {1, 4}}));
    EXPECT_EQ(walk(scene, core::Vec3(5, -15, 0), core::Vec3(5, 2, 0)), (Cells{{4, 2}, {4, 3}, {4, 4}}));
    EXPECT_EQ(walk(scene, core::Vec3(15, 15, 0), core::Vec3(29, 19, 0)), (Cells{{5, 5}, {6, 5}}));
    // From outside the rectangle, through it, and out the far side: the
    // border cells reach to infinity, so the walk stops in them.
    const Cells across = walk(scene, core::Vec3(-100, 5, 0), core::Vec3(100, 5, 0));
    ASSERT_EQ(across.size(), 8u);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(across[static_cast<size_t>(i)], (GridCellIndex{i, 4}));
    // A diagonal steps through one neighbour per boundary.
    const Cells diagonal = walk(scene, core::Vec3(-24, -26, 0), core::Vec3(24, 22, 0));
    ASSERT_EQ(diagonal.front(), (GridCellIndex{1, 1}));
    ASSERT_EQ(diagonal.back(), (GridCellIndex{6, 6}));
    for (size_t i = 1; i < diagonal.size(); ++i) {
        const int32_t moved = std::abs(diagonal[i].x - diagonal[i - 1].x) + std::abs(diagonal[i].y - diagonal[i - 1].y);
        EXPECT_EQ(moved, 1);
    }
    // One cell: every segment lists cell 0 alone.
    const Scene single;
    EXPECT_EQ(walk(single, core::Vec3(-5000, -5000, 0), core::Vec3(5000, 5000, 0)), (Cells{{0, 0}}));
}

TEST(SceneQueriesTest, BoxAndSegmentQueriesListEachUnskippedBodyOnceInTheOrderTheyJoined)
{
    Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0);
    // Made first and added later at descending addresses: a list by address
    // would come out reversed (the order decides which body a ray or a
    // sweep meets first, and addresses differ from run to run).
    std::vector<std::unique_ptr<resources::Body>> made;
    made.push_back(std::make_unique<resources::SphereBody>(15.0f, point4(0, 0, 0)));  // cells 2 .. 5
    made.push_back(std::make_unique<resources::SphereBody>(1.0f, point4(5, 5, 0)));
    made.push_back(std::make_unique<resources::SphereBody>(1.0f, point4(5, 5, 20)));
    made.push_back(std::make_unique<resources::SphereBody>(1.0f, point4(-5, 5, 0)));
    made.push_back(std::make_unique<resources::SphereBody>(1.0f, point4(25, -25, 0)));
    resources::Body* spanning = made[0].get();
    resources::Body* small = made[1].get();
    resources::Body* high = made[2].get();
    resources::Body* masked = made[3].get();
    masked->flags |= 0x100;
    resources::Body* far = made[4].get();
    std::sort(made.begin(), made.end(),
              [](const auto& a, const auto& b) { return std::greater<resources::Body*>()(a.get(), b.get()); });
    std::vector<resources::Body*> joined;
    for (std::unique_ptr<resources::Body>& body : made)
        joined.push_back(&add_static(scene, std::move(body)));
    // Each expected list in the order of joining.
    const auto joined_order = [&](std::vector<resources::Body*> bodies) {
        std::sort(bodies.begin(), bodies.end(), [&](const resources::Body* a, const resources::Body* b) {
            return std::find(joined.begin(), joined.end(), a) < std::find(joined.begin(), joined.end(), b);
        });
        return bodies;
    };

    BodyList found;
    found.count = 99;  // the query starts its own count
    scene.collect_objects_in_rect(point4(-12, -12, -2), point4(12, 12, 2), Scene::kRayMask, found);
    EXPECT_EQ(listed(found), joined_order({spanning, small}));
    EXPECT_FALSE(in_address_order(listed(found)));
    scene.collect_objects_in_rect(point4(-12, -12, -2), point4(12, 12, 2), 0, found);
    EXPECT_EQ(listed(found), joined_order({spanning, small, masked}));

    // Along a segment the cells' bodies are merged without a box test.
    scene.collect_objects_along_segment(core::Vec3(-25, 5, 0), core::Vec3(9, 5, 0), Scene::kRayMask, found);
    EXPECT_EQ(listed(found), joined_order({spanning, small, high}));
    scene.collect_objects_along_segment(core::Vec3(25, -25, 0), core::Vec3(25, -24, 0), 0, found);
    EXPECT_EQ(listed(found), std::vector<resources::Body*>{far});
}

TEST(SceneQueriesTest, MergedResultsStopAt8192)
{
    Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 1, 1, 0);
    // 5000 bodies in each half of the grid and 1000 across the middle.
    std::vector<std::unique_ptr<resources::Body>> made;
    for (int32_t i = 0; i < 11000; ++i) {
        const float x = i < 5000 ? -5.0f : (i < 6000 ? 0.0f : 5.0f);
        made.push_back(std::make_unique<resources::SphereBody>(0.5f, point4(x, 0, 0)));
    }
    std::vector<resources::Body*> joined = add_shuffled(scene, std::move(made), 8192);
    BodyList found;
    scene.collect_objects_in_rect(point4(-10, -10, -10), point4(10, 10, 10), 0, found);
    ASSERT_EQ(found.count, kMaxQueryResults);
    // The first 8192 to join of the 11000, once each.
    joined.resize(kMaxQueryResults);
    EXPECT_EQ(listed(found), joined);
    EXPECT_FALSE(in_address_order(listed(found)));
}

// Random spheres, capsules and faces over and around a grid: every ray's
// answer (blocked or not, and the first blocking body in the order they
// joined the grid) equals that of testing the ray's capsule against every
// body.
TEST(SceneQueriesTest, RayCastsAgreeWithTestingEveryBody)
{
    Scene scene(core::Vec2(-100.0f, -100.0f), core::Vec2(100.0f, 100.0f), 4, 4, 0);
    std::mt19937 random(20261216);
    std::uniform_real_distribution<float> across(-120.0f, 120.0f);
    std::uniform_real_distribution<float> height(0.0f, 10.0f);
    std::uniform_real_distribution<float> size(0.2f, 3.0f);
    std::vector<std::unique_ptr<resources::Body>> made;
    for (int32_t i = 0; i < 1500; ++i) {
        const core::Vec4 at = point4(across(random), across(random), height(random));
        std::unique_ptr<resources::Body> body;
        switch (i % 3) {
        case 0:
            body = std::make_unique<resources::SphereBody>(size(random), at);
            break;
        case 1:
            body = std::make_unique<resources::CapsuleBody>(size(random) * 0.3f, at,
                                                            point4(at.x + size(random), at.y - size(random),
                                                                   at.z + 1.0f));
            break;
        default:
            body = floor_at(at.x, at.y, at.z, size(random));
            break;
        }
        if (i % 17 == 0)
            body->flags |= 0x10;  // skipped by rays
        made.push_back(std::move(body));
    }
    const std::vector<resources::Body*> joined = add_shuffled(scene, std::move(made), 1500);

    int32_t blocked = 0;
    for (int32_t i = 0; i < 400; ++i) {
        const core::Vec3 start(across(random), across(random), height(random));
        const core::Vec3 end(across(random), across(random), height(random));
        const float max_length = i % 4 == 0 ? 30.0f : 1e6f;
        core::Vec3 direction = end - start;
        const float length = direction.normalize();
        const core::Vec3 clipped = length > max_length ? start + direction * max_length : end;
        const resources::CapsuleBody ray(0.015f, resources::to_point4(start), resources::to_point4(clipped));
        resources::Body* expected = nullptr;
        for (resources::Body* body : joined) {
            if (!is_skipped(body->flags, Scene::kRayMask) &&
                resources::collide_bodies(ray, *body, 0, nullptr, false) > 0) {
                expected = body;
                break;
            }
        }
        resources::Body* hit = reinterpret_cast<resources::Body*>(1);
        const bool clear = scene.cast_ray(start, end, hit, max_length);
        EXPECT_EQ(clear, expected == nullptr) << "ray " << i;
        EXPECT_EQ(hit, expected) << "ray " << i;
        blocked += clear ? 0 : 1;
    }
    // Both answers were asked for often enough to mean something.
    EXPECT_GT(blocked, 50);
    EXPECT_LT(blocked, 350);
}

namespace {

// The plain form of a segment query: every body listed in a crossed cell,
// read from the cells' own lists, kept by the mask, once, in grid order.
std::vector<resources::Body*> plain_along_segment(const Scene& scene, const core::Vec3& start, const core::Vec3& end,
                                                  uint32_t mask)
{
    std::vector<resources::Body*> found;
    for (const GridCellIndex& at : walk(scene, start, end)) {
        for (resources::Body* body : scene.cell(at).objects) {
            if (!is_skipped(body->flags, mask))
                found.push_back(body);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const resources::Body* a, const resources::Body* b) { return a->grid_order < b->grid_order; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The plain form of a ray cast: the first of those the ray's capsule touches.
resources::Body* plain_ray_hit(const Scene& scene, const core::Vec3& start, const core::Vec3& end, float max_length)
{
    core::Vec3 direction = end - start;
    const float length = direction.normalize();
    const core::Vec3 clipped = length > max_length ? start + direction * max_length : end;
    const resources::CapsuleBody ray(0.015f, resources::to_point4(start), resources::to_point4(clipped));
    for (resources::Body* body : plain_along_segment(scene, start, clipped, Scene::kRayMask)) {
        if (resources::collide_bodies(ray, *body, 0, nullptr, false) > 0)
            return body;
    }
    return nullptr;
}

core::Position placed_at(float x, float y)
{
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{x, y, 0.0f, 0.0f};
    return frame;
}

}  // namespace

// Bodies of every kind (composites by their parts), many sharing cells, some
// skipped by rays, moved about so that cells empty, fill and grow their
// lists, then the grid cleared and filled again: segment queries and ray
// casts agree at every stage with reading the crossed cells' own lists.
// Rays run along cell edges, through cell corners, straight up and nowhere.
TEST(SceneQueriesTest, SegmentQueriesAgreeWithTheCellsListsWhileBodiesMove)
{
    Scene scene(core::Vec2(-40.0f, -40.0f), core::Vec2(40.0f, 40.0f), 3, 3, 0);  // cells of 80 / 6
    const float edge = -40.0f + 80.0f / 6.0f;                                    // between cells 1 and 2
    std::mt19937 random(4920261218u);
    std::uniform_real_distribution<float> across(-50.0f, 50.0f);
    std::uniform_real_distribution<float> height(0.0f, 6.0f);
    std::uniform_real_distribution<float> size(0.2f, 4.0f);
    std::vector<std::unique_ptr<resources::Body>> made;
    for (int32_t i = 0; i < 240; ++i) {
        // Placed about the origin: set_frame moves them later.
        const core::Vec4 at = point4(0.0f, 0.0f, height(random));
        std::unique_ptr<resources::Body> body;
        switch (i % 4) {
        case 0:
            body = std::make_unique<resources::SphereBody>(size(random), at);
            break;
        case 1:
            body = std::make_unique<resources::CapsuleBody>(size(random) * 0.3f, at,
                                                            point4(size(random), -size(random), at.z + 1.0f));
            break;
        case 2:
            body = floor_at(0.0f, 0.0f, at.z, size(random));
            break;
        default: {
            auto composite = std::make_unique<resources::CompositeBody>();
            composite->add_part(std::make_unique<resources::SphereBody>(size(random) * 0.5f, at));
            composite->add_part(floor_at(size(random), 0.0f, at.z + 0.5f, size(random)));
            body = std::move(composite);
            break;
        }
        }
        if (i % 5 == 0)
            body->flags |= 0x10;  // skipped by rays
        if (i % 7 == 0)
            body->flags |= 0x1000000;
        made.push_back(std::move(body));
    }
    std::vector<resources::Body*> bodies;
    for (std::unique_ptr<resources::Body>& body : made)
        bodies.push_back(body.get());
    const auto place_all = [&](bool bin) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            resources::Body* body = bodies[i];
            // Every fourth body stays in a crowd about one cell corner.
            const bool crowd = i % 4 == 0;
            body->set_frame(crowd ? placed_at(edge + across(random) * 0.02f, edge + across(random) * 0.02f)
                                  : placed_at(across(random), across(random)));
            if (bin)
                scene.bin_body(*body);
            else
                scene.rebin_body(*body);
        }
    };
    for (std::unique_ptr<resources::Body>& body : made)
        scene.static_bodies.push_back(std::move(body));
    place_all(true);

    int32_t rays = 0;
    int32_t blocked = 0;
    const auto check = [&](const char* stage) {
        std::vector<std::pair<core::Vec3, core::Vec3>> segments = {
            {core::Vec3(edge, -45, 1), core::Vec3(edge, 45, 1)},  // along a cell edge
            {core::Vec3(-45, edge, 2), core::Vec3(45, edge, 2)},
            {core::Vec3(edge, edge, 1), core::Vec3(edge + 30, edge + 30, 3)},  // through corners
            {core::Vec3(edge, edge, 0), core::Vec3(edge, edge, 9)},            // straight up
            {core::Vec3(edge, edge, 1), core::Vec3(edge, edge, 1)},            // no length
        };
        for (int32_t i = 0; i < 150; ++i)
            segments.emplace_back(core::Vec3(across(random), across(random), height(random)),
                                  core::Vec3(across(random), across(random), height(random)));
        for (const auto& [start, end] : segments) {
            for (uint32_t mask : {Scene::kRayMask, 0u, 0x10u}) {
                BodyList found;
                scene.collect_objects_along_segment(start, end, mask, found);
                ASSERT_EQ(listed(found), plain_along_segment(scene, start, end, mask)) << stage;
            }
            for (float max_length : {1e6f, 12.0f}) {
                resources::Body* hit = reinterpret_cast<resources::Body*>(1);
                const bool clear = scene.cast_ray(start, end, hit, max_length);
                resources::Body* expected = plain_ray_hit(scene, start, end, max_length);
                ASSERT_EQ(hit, expected) << stage;
                ASSERT_EQ(clear, expected == nullptr) << stage;
                ++rays;
                blocked += clear ? 0 : 1;
            }
        }
    };
    check("binned");
    for (int32_t round = 0; round < 3; ++round) {
        place_all(false);
        check("moved");
    }
    scene.clear_grid();
    BodyList found;
    scene.collect_objects_along_segment(core::Vec3(-45, -45, 1), core::Vec3(45, 45, 1), 0, found);
    EXPECT_EQ(found.count, 0);
    // clear_grid deleted the static bodies: bin new ones into the emptied cells.
    made.clear();
    for (int32_t i = 0; i < 60; ++i)
        made.push_back(std::make_unique<resources::SphereBody>(size(random), point4(0.0f, 0.0f, height(random))));
    bodies.clear();
    for (std::unique_ptr<resources::Body>& body : made)
        bodies.push_back(body.get());
    for (std::unique_ptr<resources::Body>& body : made)
        scene.static_bodies.push_back(std::move(body));
    place_all(true);
    check("binned again");
    // Both answers came up often enough to mean something.
    EXPECT_GT(blocked, rays / 10);
    EXPECT_LT(blocked, rays - rays / 10);
}

TEST(SceneQueriesTest, GroundBelowAPoint)
{
    struct Case {
        const char* what;
        std::vector<float> faces;  // heights of faces over (0, 0)
        float point_z;
        float expected_height;
        int32_t expected_face;  // index in `faces`, -1 for none
    };
    const Case cases[] = {
        {"a face 0.9 below", {4.1f}, 5.0f, 4.1f, 0},
        {"a face 0.9 above still counts as below", {5.9f}, 5.0f, 5.9f, 0},
        {"the highest of the faces below", {1.0f, 4.0f, 2.0f, 8.0f}, 5.0f, 4.0f, 1},
        {"only faces from 1 above: the lowest", {9.0f, 6.0f, 7.5f}, 5.0f, 6.0f, 1},
        {"no face at all", {}, 5.0f, 100000.0f, -1},
    };
    for (const Case& c : cases) {
        Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0);
        std::vector<resources::Body*> faces;
        for (float z : c.faces)
            faces.push_back(&add_static(scene, floor_at(0, 0, z)));
        float height = 0.0f;
        resources::FaceBody* face = reinterpret_cast<resources::FaceBody*>(1);
        scene.find_ground_below(core::Vec3(0.2f, -0.3f, c.point_z), height, face);
        EXPECT_NEAR(height, c.expected_height, 1e-5f) << c.what;
        EXPECT_EQ(face, c.expected_face < 0 ? nullptr : faces[static_cast<size_t>(c.expected_face)]) << c.what;
        EXPECT_NEAR(scene.ground_height_below(core::Vec3(0.2f, -0.3f, c.point_z)), c.expected_height, 1e-5f) << c.what;
    }
}

TEST(SceneQueriesTest, GroundSkipsUnownedMaskedAndSteepFacesAndFacesBesideThePoint)
{
    Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0);
    const resources::Body& ground = add_static(scene, floor_at(0, 0, 0));
    add_static(scene, floor_at(0, 0, 1)).owner = -1;
    add_static(scene, floor_at(0, 0, 2)).flags |= 0x200;
    add_static(scene, floor_at(0, 0, 3)).flags |= 0x4;
    // Its box holds the point, its polygon does not.
    const core::Vec4 triangle_points[] = {point4(-1, -1, 0.5f), point4(1, -1, 0.5f), point4(1, 1, 0.5f)};
    auto triangle = std::make_unique<resources::FaceBody>(triangle_points, 3);
    triangle->set_frame(core::kIdentityPosition);
    triangle->owner = 0;
    add_static(scene, std::move(triangle));
    const core::Vec4 wall_points[] = {point4(-1, 0.5f, 0), point4(1, 0.5f, 0), point4(1, 0.5f, 5), point4(-1, 0.5f, 5)};
    auto wall = std::make_unique<resources::FaceBody>(wall_points, 4);
    wall->set_frame(core::kIdentityPosition);
    wall->owner = 0;
    add_static(scene, std::move(wall));
    float height = 0.0f;
    resources::FaceBody* face = nullptr;
    scene.find_ground_below(core::Vec3(-0.5f, 0.5f, 4.5f), height, face);
    EXPECT_EQ(face, &ground);
    EXPECT_FLOAT_EQ(height, 0.0f);

    // Flag 4 together with 0x10000 is ground again.
    add_static(scene, floor_at(0, 0, 3.5f)).flags |= 0x10004;
    scene.find_ground_below(core::Vec3(-0.5f, 0.5f, 4.5f), height, face);
    EXPECT_FLOAT_EQ(height, 3.5f);
}

// The ground below a point as the query found it from a list of the
// cell's bodies under the point: the answer to match.
void ground_from_listed_bodies(const Scene& scene, const core::Vec3& point, float& height, resources::FaceBody*& face)
{
    height = -1000000.0f;
    face = nullptr;
    float above_height = 100000.0f;
    resources::FaceBody* above_face = nullptr;
    BodyList candidates;
    scene.cell(scene.cell_of_point(point)).collect_overlapping(point, Scene::kGroundMask, candidates);
    for (resources::Body* body : candidates) {
        if (body->owner < 0 || body->type() != resources::BodyType::face)
            continue;
        if ((body->flags & 0x4) != 0 && (body->flags & 0x10000) == 0)
            continue;
        auto* ground = static_cast<resources::FaceBody*>(body);
        if (!ground->contains_xy(point.x, point.y))
            continue;
        const float h = ground->plane_height_at(point.x, point.y);
        if (h < point.z + 1.0f) {
            if (h > height) {
                height = h;
                face = ground;
            }
        } else if (h < above_height) {
            above_height = h;
            above_face = ground;
        }
    }
    if (height <= -900000.0f) {
        height = above_height;
        face = above_face;
    }
}

// Floors, slopes and spheres scattered over the cells at many heights,
// some unowned, masked, flagged or steep, some at the same height as
// another: at points all over them, and on the sides of their boxes, the
// query finds the same face and the same height's bits as from the list.
TEST(SceneQueriesTest, GroundBelowAPointIsWhatTheListOfTheCellsBodiesGives)
{
    std::mt19937 random(3301);
    std::uniform_real_distribution<float> across(-28.0f, 28.0f);
    std::uniform_real_distribution<float> up(-2.0f, 6.0f);
    std::uniform_real_distribution<float> size(0.3f, 4.0f);
    std::uniform_int_distribution<int32_t> pick(0, 9);
    Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 6, 6, 0);
    for (int32_t i = 0; i < 300; ++i) {
        const float x = across(random);
        const float y = across(random);
        const float z = i % 7 == 0 ? 1.0f : up(random);  // some share a height
        const float half = size(random);
        const int32_t kind = pick(random);
        if (kind == 0) {
            add_static(scene, std::make_unique<resources::SphereBody>(half, point4(x, y, z))).owner = 0;
            continue;
        }
        const float rise = kind == 1 ? 20.0f : (kind == 2 ? 0.7f : 0.0f);  // steep, sloping, flat
        const core::Vec4 points[] = {point4(x - half, y - half, z), point4(x + half, y - half, z + rise),
                                     point4(x + half, y + half, z + rise), point4(x - half, y + half, z)};
        auto face = std::make_unique<resources::FaceBody>(points, kind == 3 ? 3 : 4);
        face->set_frame(core::kIdentityPosition);
        face->owner = kind == 4 ? -1 : 0;
        face->flags |= kind == 5 ? 0x200u : (kind == 6 ? 0x4u : (kind == 7 ? 0x10004u : 0u));
        add_static(scene, std::move(face));
    }
    int32_t found = 0;
    for (int32_t i = 0; i < 4000; ++i) {
        core::Vec3 point(across(random), across(random), up(random));
        if (i % 4 == 0) {
            // On a side of some body's box.
            const resources::Body& body = *scene.static_bodies[static_cast<size_t>(i / 4) % scene.static_bodies.size()];
            point.x = i % 8 == 0 ? body.min.x : body.max.x;
        }
        float height = 0.0f;
        resources::FaceBody* face = nullptr;
        scene.find_ground_below(point, height, face);
        float expected_height = 0.0f;
        resources::FaceBody* expected_face = nullptr;
        ground_from_listed_bodies(scene, point, expected_height, expected_face);
        ASSERT_EQ(face, expected_face) << "point " << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(height), std::bit_cast<uint32_t>(expected_height)) << "point " << i;
        found += face ? 1 : 0;
    }
    EXPECT_GT(found, 1000) << "most points have ground";
    EXPECT_LT(found, 3900) << "some have none";
}

TEST(SceneQueriesTest, FindUpwardFaceTakesTheFirstFaceFacingUpElseTheMostUpward)
{
    Scene scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 1, 1, 0);
    EXPECT_EQ(scene.find_upward_face(), nullptr);
    // Steep faces only (normal z 0.2 and 0.3), one of them inside a composite.
    auto steep = [](float rise, float x) {
        const core::Vec4 points[] = {point4(x, -1, 0), point4(x + 1, -1, rise), point4(x + 1, 1, rise),
                                     point4(x, 1, 0)};
        auto face = std::make_unique<resources::FaceBody>(points, 4);
        face->set_frame(core::kIdentityPosition);
        return face;
    };
    const float rise_02 = std::sqrt(1.0f / 0.04f - 1.0f);
    const float rise_03 = std::sqrt(1.0f / 0.09f - 1.0f);
    add_static(scene, steep(rise_02, -20.0f));
    auto composite = std::make_unique<resources::CompositeBody>();
    composite->add_part(std::make_unique<resources::SphereBody>(1.0f, point4(-20, 0, 0)));
    composite->add_part(steep(rise_03, -20.0f));
    composite->update_bounds();
    resources::Body& holder = add_static(scene, std::move(composite));
    resources::FaceBody* found = scene.find_upward_face();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, static_cast<resources::CompositeBody&>(holder).parts[1].get());
    EXPECT_NEAR(found->normal.z, 0.3f, 1e-4f);

    // A face over 0.35 in a later cell wins over the steeper ones.
    resources::Body& flat = add_static(scene, floor_at(20, 20, 0));
    EXPECT_EQ(scene.find_upward_face(), &flat);
}

}  // namespace zyn::scene

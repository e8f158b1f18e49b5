// The scene's object grid: where points fall, bodies binned and rebinned
// (composites by their leaves, manifolds not at all), entities linked and
// unlinked through the pooled links, and the grid emptied for the next
// mission.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace zyn::scene {

namespace {

core::Vec4 p4(float x, float y, float z) { return core::Vec4{x, y, z, 0.0f}; }

bool cell_lists(const Scene& scene, GridCellIndex at, const resources::Body* body)
{
    const std::vector<resources::Body*>& objects = scene.cell(at).objects;
    return std::find(objects.begin(), objects.end(), body) != objects.end();
}

int32_t cells_listing(const Scene& scene, const resources::Body* body)
{
    int32_t count = 0;
    for (int32_t x = 0; x < scene.cells_x(); ++x) {
        for (int32_t y = 0; y < scene.cells_y(); ++y)
            count += cell_lists(scene, {x, y}, body) ? 1 : 0;
    }
    return count;
}

int32_t links_in_cell(const Scene& scene, GridCellIndex at)
{
    return static_cast<int32_t>(scene.entity_links(at).size());
}

int32_t total_links(const Scene& scene)
{
    int32_t count = 0;
    for (int32_t x = 0; x < scene.cells_x(); ++x) {
        for (int32_t y = 0; y < scene.cells_y(); ++y)
            count += links_in_cell(scene, {x, y});
    }
    return count;
}

Entity& add_entity(Scene& scene, const core::Vec4& low, const core::Vec4& high)
{
    Entity& entity = *scene.add_entity();
    entity.grid_box_min = low;
    entity.grid_box_max = high;
    return entity;
}

// Cells 1 .. 6 cover -30 .. 30 in steps of 10 on both axes.
Scene eight_by_eight() { return Scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0); }

}  // namespace

TEST(SceneGridTest, PointsFallIntoCellsByAxis)
{
    struct Case {
        const char* what;
        int32_t log2;
        float coordinate;
        int32_t expected;
    };
    // Grids over -10 .. 10 on both axes; x and y are mapped alike.
    const Case cases[] = {
        {"one cell: everything", 0, -1e6f, 0},
        {"one cell: everything", 0, 1e6f, 0},
        {"two cells: below the midpoint", 1, -0.01f, 0},
        {"two cells: the midpoint itself", 1, 0.0f, 0},
        {"two cells: past the midpoint", 1, 0.01f, 1},
        {"two cells: far out", 1, 1e9f, 1},
        {"four cells: far below", 2, -50.0f, 0},
        {"four cells: exactly at min", 2, -10.0f, 0},
        {"four cells: just past min", 2, -9.99f, 1},
        {"four cells: the middle boundary", 2, 0.0f, 2},
        {"four cells: just below max", 2, 9.99f, 2},
        {"four cells: exactly at max", 2, 10.0f, 3},
        {"four cells: far above", 2, 50.0f, 3},
        {"sixteen cells: first inner boundary", 4, -10.0f + 20.0f / 14.0f * 1.5f, 2},
    };
    for (const Case& c : cases) {
        const Scene scene(core::Vec2(-10.0f, -10.0f), core::Vec2(10.0f, 10.0f), c.log2, c.log2, 0);
        EXPECT_EQ(scene.cell_of_point(core::Vec3(c.coordinate, 0.0f, 0.0f)).x, c.expected) << c.what;
        EXPECT_EQ(scene.cell_of_point(core::Vec3(0.0f, c.coordinate, 0.0f)).y, c.expected) << c.what;
    }
    const Scene lopsided(core::Vec2(-10.0f, -10.0f), core::Vec2(10.0f, 10.0f), 3, 0, 0);
    EXPECT_EQ(lopsided.cells_x(), 8);
    EXPECT_EQ(lopsided.cells_y(), 1);
    EXPECT_EQ(lopsided.cell_of_point(core::Vec3(9.0f, 9.0f, 0.0f)), (GridCellIndex{6, 0}));
}

TEST(SceneGridTest, TheSceneWithoutArgumentsHasOneCell)
{
    const Scene scene;
    EXPECT_EQ(scene.cells_x(), 1);
    EXPECT_EQ(scene.cells_y(), 1);
    EXPECT_EQ(scene.cell_of_point(core::Vec3(5000.0f, -5000.0f, 0.0f)), (GridCellIndex{0, 0}));
}

TEST(SceneGridTest, BodiesAreBinnedIntoEveryCellUnderTheirBoxInTheOrderTheyJoined)
{
    Scene fine = eight_by_eight();
    std::vector<std::unique_ptr<resources::Body>> bodies;
    for (int32_t i = 0; i < 20; ++i)
        bodies.push_back(
            std::make_unique<resources::SphereBody>(1.0f, p4(-15.0f + 2.0f * static_cast<float>(i), 5.0f, 0)));
    // Binned at descending addresses, so that an order by address would
    // reverse every cell that holds two.
    std::vector<resources::Body*> joined;
    for (const std::unique_ptr<resources::Body>& body : bodies)
        joined.push_back(body.get());
    std::sort(joined.begin(), joined.end(), std::greater<resources::Body*>());
    for (resources::Body* body : joined)
        fine.bin_body(*body);
    int32_t shared = 0;
    for (int32_t x = 0; x < fine.cells_x(); ++x) {
        for (int32_t y = 0; y < fine.cells_y(); ++y) {
            const std::vector<resources::Body*>& objects = fine.cell({x, y}).objects;
            std::vector<size_t> places;
            for (const resources::Body* body : objects)
                places.push_back(static_cast<size_t>(std::find(joined.begin(), joined.end(), body) - joined.begin()));
            EXPECT_TRUE(std::adjacent_find(places.begin(), places.end(), std::greater_equal<size_t>()) == places.end())
                << "cell " << x << ", " << y << " lists its bodies out of the order they joined, or one twice";
            shared += objects.size() > 1 ? 1 : 0;
        }
    }
    EXPECT_GT(shared, 0);
    // The sphere at (-1, 5) reaches -2 .. 0 on x: cells 3 and 4 of the fine grid.
    const resources::Body* straddling = bodies[7].get();
    EXPECT_EQ(straddling->cell_min_x, 3);
    EXPECT_EQ(straddling->cell_max_x, 4);
    EXPECT_EQ(straddling->cell_min_y, 4);
    EXPECT_EQ(straddling->cell_max_y, 4);
    EXPECT_EQ(cells_listing(fine, straddling), 2);
}

TEST(SceneGridTest, CompositesAreBinnedByTheirLeavesAndManifoldsNotAtAll)
{
    Scene scene = eight_by_eight();
    auto outer = std::make_unique<resources::CompositeBody>();
    outer->add_part(std::make_unique<resources::SphereBody>(1.0f, p4(-25, -25, 0)));
    auto inner = std::make_unique<resources::CompositeBody>();
    inner->add_part(std::make_unique<resources::SphereBody>(1.0f, p4(25, 25, 0)));
    outer->add_part(std::move(inner));
    auto manifold = std::make_unique<resources::ManifoldBody>();
    manifold->local_points = manifold->world_points = {p4(0, 0, 0), p4(1, 0, 0), p4(0, 1, 0)};
    manifold->update_bounds();
    outer->update_bounds();
    scene.bin_body(*outer);
    scene.bin_body(*manifold);

    const resources::Body* near_leaf = outer->parts[0].get();
    const resources::Body* far_leaf = static_cast<resources::CompositeBody&>(*outer->parts[1]).parts[0].get();
    EXPECT_EQ(cells_listing(scene, near_leaf), 1);
    EXPECT_TRUE(cell_lists(scene, {1, 1}, near_leaf));
    EXPECT_EQ(cells_listing(scene, far_leaf), 1);
    EXPECT_TRUE(cell_lists(scene, {6, 6}, far_leaf));
    EXPECT_EQ(cells_listing(scene, outer.get()), 0);
    EXPECT_EQ(cells_listing(scene, outer->parts[1].get()), 0);
    EXPECT_EQ(cells_listing(scene, manifold.get()), 0);
}

TEST(SceneGridTest, ARebinnedBodyLeavesTheCellsItLeftAndEntersTheNewOnes)
{
    Scene scene = eight_by_eight();
    resources::SphereBody sphere(1.0f, p4(-1, 5, 0));  // cells x 3 .. 4
    resources::SphereBody other(1.0f, p4(-1, 5, 0));
    scene.bin_body(sphere);
    scene.bin_body(other);
    core::Position frame;
    frame.set_identity();
    frame.origin = p4(20, 0, 0);  // now 18 .. 20: cells 5 .. 6
    sphere.set_frame(frame);
    scene.rebin_body(sphere);
    EXPECT_EQ(cells_listing(scene, &sphere), 2);
    EXPECT_TRUE(cell_lists(scene, {5, 4}, &sphere));
    EXPECT_TRUE(cell_lists(scene, {6, 4}, &sphere));
    EXPECT_EQ(sphere.cell_min_x, 5);
    EXPECT_EQ(sphere.cell_max_x, 6);
    // Overlapping ranges: one cell kept, one left, one entered.
    frame.origin = p4(10, 0, 0);  // 8 .. 10: cells 4 .. 5
    sphere.set_frame(frame);
    scene.rebin_body(sphere);
    EXPECT_EQ(cells_listing(scene, &sphere), 2);
    EXPECT_TRUE(cell_lists(scene, {4, 4}, &sphere));
    EXPECT_TRUE(cell_lists(scene, {5, 4}, &sphere));
    // The body beside it never moved.
    EXPECT_EQ(cells_listing(scene, &other), 2);
    EXPECT_TRUE(cell_lists(scene, {3, 4}, &other));
    // A body rebinned without ever being binned is simply binned.
    resources::SphereBody fresh(1.0f, p4(25, 25, 0));
    scene.rebin_body(fresh);
    EXPECT_EQ(cells_listing(scene, &fresh), 1);
    EXPECT_TRUE(cell_lists(scene, {6, 6}, &fresh));
}

TEST(SceneGridTest, EntitiesLinkIntoEveryCellUnderTheirBoxAndUnlinkWithoutAllocating)
{
    Scene scene = eight_by_eight();
    Entity& wide = add_entity(scene, p4(-15, -15, 0), p4(-5, 5, 0));  // x 2 .. 3, y 2 .. 4
    Entity& point = add_entity(scene, p4(-12, 1, 0), p4(-12, 1, 0));  // cell (2, 4)
    scene.link_entity(wide);
    scene.link_entity(point);
    EXPECT_EQ(total_links(scene), 6 + 1);
    EXPECT_EQ(links_in_cell(scene, {2, 4}), 2);
    EXPECT_EQ(scene.entity_links({2, 4}).back().entity, &point);  // appended

    // Unlinking the older entity from the middle of a cell's list keeps the other.
    scene.unlink_entity(wide);
    EXPECT_EQ(wide.cell_refs, nullptr);
    EXPECT_EQ(total_links(scene), 1);
    ASSERT_EQ(links_in_cell(scene, {2, 4}), 1);
    EXPECT_EQ(scene.entity_links({2, 4}).front().entity, &point);
    // The link that took the freed place is where its registration says.
    ASSERT_NE(point.cell_refs, nullptr);
    EXPECT_EQ(point.cell_refs->link, &scene.entity_links({2, 4}).front());
    EXPECT_EQ(point.cell_refs->link->ref, point.cell_refs);

    // Relinking many times reuses the pooled registrations and the arrays' room.
    for (int32_t i = 0; i < 1000; ++i) {
        scene.link_entity(wide);
        scene.unlink_entity(wide);
    }
    scene.link_entity(wide);
    EXPECT_EQ(total_links(scene), 7);
    scene.unlink_entity(point);
    scene.unlink_entity(wide);
    EXPECT_EQ(total_links(scene), 0);
    scene.unlink_entity(wide);  // nothing left to unlink
    EXPECT_EQ(total_links(scene), 0);
}

TEST(SceneGridTest, ClearGridEmptiesEveryCellAndKeepsTheSceneUsable)
{
    Scene scene(core::Vec2(-40.0f, -40.0f), core::Vec2(40.0f, 40.0f), 2, 2, 0);
    scene.static_bodies.push_back(std::make_unique<resources::SphereBody>(1.0f, p4(0, 0, 0)));
    scene.bin_body(*scene.static_bodies.back());
    Entity& entity = add_entity(scene, p4(-50, -50, 0), p4(50, 50, 0));
    scene.link_entity(entity);
    ASSERT_EQ(total_links(scene), 16);

    scene.clear_grid();
    EXPECT_TRUE(scene.static_bodies.empty());
    EXPECT_EQ(total_links(scene), 0);
    EXPECT_EQ(entity.cell_refs, nullptr);
    for (int32_t x = 0; x < 4; ++x) {
        for (int32_t y = 0; y < 4; ++y)
            EXPECT_TRUE(scene.cell({x, y}).objects.empty());
    }
    scene.unlink_entity(entity);  // its links went with the grid
    scene.link_entity(entity);
    EXPECT_EQ(total_links(scene), 16);
}

TEST(SceneGridTest, GatherObjectsBetweenListsEachOverlappingEntityOnce)
{
    Scene scene = eight_by_eight();
    Entity& spanning = add_entity(scene, p4(-25, -25, 0), p4(25, 25, 2));
    Entity& low = add_entity(scene, p4(1, 1, 0), p4(2, 2, 1));
    Entity& high = add_entity(scene, p4(1, 1, 10), p4(2, 2, 11));
    Entity& far = add_entity(scene, p4(25, 25, 0), p4(36, 36, 1));
    for (Entity* entity : {&spanning, &low, &high, &far})
        scene.link_entity(*entity);

    std::vector<Entity*> found;
    scene.gather_objects_between(p4(-5, -5, -1), p4(5, 5, 3), found);
    EXPECT_EQ(found, (std::vector<Entity*>{&spanning, &low}));
    scene.gather_objects_between(p4(-5, -5, 9), p4(5, 5, 12), found);
    EXPECT_EQ(found, std::vector<Entity*>{&high});
}

// Agents meet what they touch in this order, so it must not follow where
// the entities happen to lie in memory. Entities are added, some removed and
// more added in their place (which an allocator may hand out anywhere, or,
// holding freed memory back, above the rest), the later ones under lower ids:
// whichever way the allocator lays them out, they come back by id.
TEST(SceneGridTest, GatherObjectsBetweenListsEntitiesByIdWhereverTheyLie)
{
    Scene scene = eight_by_eight();
    std::vector<Entity*> first;
    scene.next_entity_id = 1000;
    for (int32_t i = 0; i < 48; ++i) {
        Entity& entity = add_entity(scene, p4(1, 1, 0), p4(2, 2, 1));
        if (i % 2 == 0)
            scene.remove_entity(entity.id);
        else
            first.push_back(&entity);
    }
    scene.next_entity_id = 1;
    std::vector<Entity*> by_id;
    for (int32_t i = 0; i < 48; ++i)
        by_id.push_back(&add_entity(scene, p4(1, 1, 0), p4(2, 2, 1)));
    by_id.insert(by_id.end(), first.begin(), first.end());
    for (Entity* entity : by_id)
        scene.link_entity(*entity);
    ASSERT_FALSE(std::is_sorted(by_id.begin(), by_id.end(), std::less<Entity*>()))
        << "the entities lie in the order of their ids: the order by address would pass unseen";

    std::vector<Entity*> found;
    scene.gather_objects_between(p4(0, 0, 0), p4(3, 3, 1), found);
    EXPECT_EQ(found, by_id);
}

// A crowd of any size, half of it spanning the four cells round a corner
// (linked in each) and its ids out of the order of the links: each entity
// comes back once, by id, whether the crowd fits the query's own list, just
// fills it, or overflows it part way through the cells.
TEST(SceneGridTest, GatherObjectsBetweenListsACrowdAcrossCellsOnceByIdAtAnySize)
{
    for (const int32_t crowd : {1, 2, 7, 63, 64, 65, 66, 130}) {
        Scene scene = eight_by_eight();
        std::vector<Entity*> expected;
        for (int32_t i = 0; i < crowd; ++i) {
            // Ids 0, crowd - 1, 1, crowd - 2, ...: neither rising nor falling.
            scene.next_entity_id = i % 2 == 0 ? i / 2 : crowd - 1 - i / 2;
            const bool spanning = i % 2 == 0;
            Entity& entity = spanning ? add_entity(scene, p4(-2, -2, 0), p4(2, 2, 1))
                                      : add_entity(scene, p4(1, 1 + 0.01f * static_cast<float>(i), 0), p4(2, 3, 1));
            scene.link_entity(entity);
            expected.push_back(&entity);
        }
        std::sort(expected.begin(), expected.end(), [](const Entity* a, const Entity* b) { return a->id < b->id; });
        ASSERT_EQ(std::adjacent_find(expected.begin(), expected.end(),
                                     [](const Entity* a, const Entity* b) { return a->id == b->id; }),
                  expected.end());

        std::vector<Entity*> found{expected.front()};  // what the last query left is not kept
        scene.gather_objects_between(p4(-5, -5, -1), p4(5, 5, 2), found);
        EXPECT_EQ(found, expected) << crowd << " entities";
        scene.gather_objects_between(p4(-5, -5, 5), p4(5, 5, 6), found);
        EXPECT_TRUE(found.empty()) << crowd << " entities, above them all";
    }
}

// The box query compares a link's box with the query's on each of the six
// sides: an entity whose box just touches the query's on any side counts,
// one a float's step beyond it does not, and a box with a side that is no
// number is never found. The query must find what six plain comparisons
// find, side by side.
TEST(SceneGridTest, GatherObjectsBetweenComparesEachSideOfTheBoxes)
{
    const core::Vec4 low = p4(3.0f, 4.0f, 0.5f);
    const core::Vec4 high = p4(5.0f, 7.0f, 2.0f);
    const float sides_low[] = {low.x, low.y, low.z};
    const float sides_high[] = {high.x, high.y, high.z};
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    Scene scene = eight_by_eight();
    struct Placed {
        Entity* entity;
        core::Vec3 box_min;
        core::Vec3 box_max;
    };
    std::vector<Placed> placed;
    auto place = [&](const core::Vec3& box_min, const core::Vec3& box_max) {
        Entity& entity = add_entity(scene, p4(box_min.x, box_min.y, box_min.z), p4(box_max.x, box_max.y, box_max.z));
        scene.link_entity(entity);
        placed.push_back({&entity, box_min, box_max});
    };
    // Per axis: boxes that end on the query's low side, a step short of it,
    // begin on its high side, a step past it, and span it with a side that
    // is no number.
    for (int32_t axis = 0; axis < 3; ++axis) {
        const float below = std::nextafter(sides_low[axis], -1e9f);
        const float above = std::nextafter(sides_high[axis], 1e9f);
        const float ends[][2] = {{sides_low[axis] - 1.0f, sides_low[axis]},
                                 {sides_low[axis] - 1.0f, below},
                                 {sides_high[axis], sides_high[axis] + 1.0f},
                                 {above, sides_high[axis] + 1.0f},
                                 {kNaN, sides_high[axis]},
                                 {sides_low[axis], kNaN}};
        for (const auto& end : ends) {
            core::Vec3 box_min(low.x + 0.5f, low.y + 0.5f, low.z + 0.5f);
            core::Vec3 box_max(high.x - 0.5f, high.y - 0.5f, high.z - 0.5f);
            (axis == 0 ? box_min.x : axis == 1 ? box_min.y : box_min.z) = end[0];
            (axis == 0 ? box_max.x : axis == 1 ? box_max.y : box_max.z) = end[1];
            place(box_min, box_max);
        }
    }
    // And a box holding the query's, and one inside it.
    place(core::Vec3(-9.0f, -9.0f, -9.0f), core::Vec3(9.0f, 9.0f, 9.0f));
    place(core::Vec3(3.5f, 4.5f, 1.0f), core::Vec3(4.5f, 6.5f, 1.5f));

    std::vector<Entity*> expected;
    for (const Placed& p : placed) {
        const bool overlaps = p.box_min.x <= high.x && p.box_max.x >= low.x && p.box_min.y <= high.y &&
                              p.box_max.y >= low.y && p.box_min.z <= high.z && p.box_max.z >= low.z;
        if (overlaps)
            expected.push_back(p.entity);
    }
    ASSERT_EQ(expected.size(), 3u * 2u + 2u) << "each axis's two touching boxes, the holding one and the inner one";
    std::vector<Entity*> found;
    scene.gather_objects_between(low, high, found);
    EXPECT_EQ(found, expected);
}

TEST(SceneGridTest, BoxQueriesSeeAGridBoxTheMomentItFollowsItsBody)
{
    // The links keep a copy of the grid box for the query: a body that moved
    // (here within its cell, so no relinking would change the cells) is
    // found where it is now, and no longer where it was, as soon as the
    // entity's grid box follows it, before the scene's update relinks it.
    Scene scene = eight_by_eight();
    Entity& entity = add_entity(scene, p4(0, 0, 0), p4(0, 0, 0));
    entity.collision_body = std::make_unique<resources::SphereBody>(0.5f, core::Vec4());
    core::Position frame;
    frame.set_identity();
    frame.origin = p4(2, 2, 0);
    entity.frame = frame;
    entity.sync_bounds_from_body();
    scene.link_entity(entity);

    const core::Vec4 around_old_low = p4(1, 1, -1);
    const core::Vec4 around_old_high = p4(3, 3, 1);
    const core::Vec4 around_new_low = p4(6, 6, -1);
    const core::Vec4 around_new_high = p4(8, 8, 1);
    std::vector<Entity*> found;
    scene.gather_objects_between(around_old_low, around_old_high, found);
    EXPECT_EQ(found, std::vector<Entity*>{&entity});

    frame.origin = p4(7, 7, 0);
    entity.frame = frame;
    entity.sync_bounds_from_body();
    scene.gather_objects_between(around_old_low, around_old_high, found);
    EXPECT_TRUE(found.empty()) << "the old place";
    scene.gather_objects_between(around_new_low, around_new_high, found);
    EXPECT_EQ(found, std::vector<Entity*>{&entity}) << "the new place";

    scene.unlink_entity(entity);
    scene.link_entity(entity);
    scene.gather_objects_between(around_new_low, around_new_high, found);
    EXPECT_EQ(found, std::vector<Entity*>{&entity}) << "relinked";
}

TEST(SceneGridTest, ListEntitiesCopiesAtMost8192AndCountsThemAll)
{
    Scene scene;
    for (int32_t i = 0; i < 9000; ++i)
        scene.entities.push_back(std::make_unique<Entity>());
    std::vector<Entity*> out(kMaxQueryResults);
    int32_t copied = 0;
    EXPECT_EQ(scene.list_entities(out.data(), copied), 9000);
    EXPECT_EQ(copied, kMaxQueryResults);
    EXPECT_EQ(out[0], scene.entities[0].get());
    EXPECT_EQ(out[8191], scene.entities[8191].get());
}

// The counts and corners come from module text: the checks hold in every
// build (an assert would leave an optimised one to shift past 31 bits).
TEST(SceneGridTest, CountsOutsideTheBoundAndCornersThatAreNoNumbersAreKeptInCheck)
{
    test_support::TempHome home;
    test_support::LogCapture log(home.path());
    ASSERT_TRUE(core::open_log());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        core::Vec2 min, max;
        int32_t log2_x, log2_y;
        int32_t cells_x, cells_y;
        const char* warning;
    };
    const Case cases[] = {
        {{0, 0},
         {100, 100},
         40,
         3,
         4096,
         8,
         "WARNING: Scene grid of 2^40 x 2^3 cells is outside 2^0..2^12 a side; 2^12 x 2^3 are used"},
        {{0, 0},
         {100, 100},
         -1,
         13,
         1,
         4096,
         "WARNING: Scene grid of 2^-1 x 2^13 cells is outside 2^0..2^12 a side; 2^0 x 2^12 are used"},
        {{nan, 0},
         {100, 100},
         4,
         4,
         1,
         16,
         "WARNING: Scene grid corners (nan, 0)..(100, 100) are not all numbers; one cell is used on their axis"},
        {{0, 0},
         {100, std::numeric_limits<float>::infinity()},
         4,
         4,
         16,
         1,
         "WARNING: Scene grid corners (0, 0)..(100, inf) are not all numbers; one cell is used on their axis"},
        {{0, 0}, {100, 100}, 12, 0, 4096, 1, nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        Scene scene(c.min, c.max, c.log2_x, c.log2_y, 0);
        EXPECT_EQ(scene.cells_x(), c.cells_x) << c.log2_x;
        EXPECT_EQ(scene.cells_y(), c.cells_y) << c.log2_y;
        if (c.warning) {
            EXPECT_TRUE(log.logged(c.warning)) << c.warning;
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        // Every point, a number or not, falls into a cell of the grid.
        for (const core::Vec3& point : {core::Vec3{50, 50, 0}, core::Vec3{-1e30f, 1e30f, 0}, core::Vec3{nan, nan, 0}}) {
            const GridCellIndex at = scene.cell_of_point(point);
            EXPECT_TRUE(scene.is_cell(at)) << at.x << ", " << at.y;
        }
    }
}

}  // namespace zyn::scene

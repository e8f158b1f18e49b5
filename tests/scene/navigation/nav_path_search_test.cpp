/*
 * Checks path finding and the related reach and straight-line questions on grids whose answers can
 * be counted by hand. Tests change faces or edge costs in place and then search again, so each
 * later result depends on the changes before it. A found path lists its faces from the source side
 * to the destination, with a crossing point for each step and the destination's centre last; a
 * failed search is reported by a face count of 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/navigation/ai_mesh.h"
#include "scene/navigation/nav_mesh_fixture.h"

namespace zyn::scene {

namespace {

// A grid of 10 m faces; face (i, j) is column i, row j.
struct GridMesh {
    // The faces are filled in the body, once mesh and faces both exist. They point to faces of
    // mesh, so they serve only until that mesh is cleared or rebuilt.
    GridMesh(int32_t columns_in, int32_t rows_in) : columns(columns_in)
    {
        faces = build_grid_mesh(mesh, columns_in, rows_in);
    }
    // Faces are stored row by row: with 5 columns, at(2, 1) is index 7. There is no range check,
    // so i and j must lie inside the grid.
    NavFace& at(int32_t i, int32_t j) { return *faces[static_cast<size_t>(j * columns + i)]; }

    AiMesh mesh;
    std::vector<NavFace*> faces;
    int32_t columns;
};

// Paths are big (two 1,024-entry arrays): one per test, on the heap.
std::unique_ptr<NavPath> new_path() { return std::make_unique<NavPath>(); }

TEST(NavPathSearchTest, SourceEqualToDestinationIsOneFaceAtItsCentre)
{
    GridMesh grid(3, 3);
    auto path = new_path();
    grid.mesh.find_path(grid.at(1, 1), grid.at(1, 1), *path, 0, 0.5f);
    ASSERT_EQ(path->face_count, 1);
    EXPECT_EQ(path->faces[0], &grid.at(1, 1));
    EXPECT_EQ(path->points[0].position, grid.at(1, 1).centre);
    EXPECT_EQ(path->points[0].edge, nullptr);
    // No face is expanded, so the answer comes without a search; the single point has no edge
    // because nothing is crossed.
    EXPECT_EQ(path->expanded, 0);
}

TEST(NavPathSearchTest, APathCrossesSharedEdgesAtTheFraction)
{
    GridMesh grid(5, 1);
    auto path = new_path();
    grid.mesh.find_path(grid.at(0, 0), grid.at(4, 0), *path, 0, 0.25f);
    ASSERT_EQ(path->face_count, 5);
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(path->faces[static_cast<size_t>(k)], &grid.at(k, 0));
    // Five faces have four crossings. Point k lies on the edge between faces k and k + 1, a
    // quarter of the way from end a to end b: 0.25 * 10 = 2.5.
    for (int32_t k = 0; k < 4; ++k) {
        const NavPathPoint& point = path->points[static_cast<size_t>(k)];
        ASSERT_NE(point.edge, nullptr);
        EXPECT_EQ(point.edge, grid.at(k, 0).edges[1]) << "the right side of face " << k;
        EXPECT_FLOAT_EQ(point.position.x, 10.0f * static_cast<float>(k + 1));
        // The right side runs from y = 0 (end a) to y = 10 (end b).
        EXPECT_FLOAT_EQ(point.position.y, 2.5f);
    }
    EXPECT_EQ(path->points[4].position, grid.at(4, 0).centre);
    // In a single row the goal is reached only through the four faces before it, so at least those
    // must be expanded.
    EXPECT_GE(path->expanded, 4);
}

TEST(NavPathSearchTest, DisabledFacesWallTheGoalOffOrLeaveAGap)
{
    GridMesh grid(5, 5);
    for (int32_t j = 0; j < 5; ++j)
        grid.at(2, j).enabled = false;
    auto path = new_path();
    grid.mesh.find_path(grid.at(0, 2), grid.at(4, 2), *path, 0, 0.5f);
    EXPECT_EQ(path->face_count, 0) << "walled off";
    // A depth of 100 is more than the 25 faces of the grid, so the wall must be the reason and not
    // the depth.
    EXPECT_FALSE(grid.mesh.is_reachable(grid.at(0, 2), grid.at(4, 2), 100));

    grid.at(2, 4).enabled = true;
    grid.mesh.find_path(grid.at(0, 2), grid.at(4, 2), *path, 0, 0.5f);
    // The way through the gap at row 4 goes up two rows and down again, so it needs at least 9
    // faces instead of the direct 5.
    ASSERT_GT(path->face_count, 5);
    bool through_gap = false;
    for (int32_t k = 0; k < path->face_count; ++k) {
        EXPECT_TRUE(path->faces[static_cast<size_t>(k)]->enabled);
        through_gap = through_gap || path->faces[static_cast<size_t>(k)] == &grid.at(2, 4);
    }
    EXPECT_TRUE(through_gap);
    EXPECT_EQ(path->faces[static_cast<size_t>(path->face_count - 1)], &grid.at(4, 2));
}

TEST(NavPathSearchTest, CostClassOneGoesRoundSlopesThatClassZeroTakes)
{
    // Three rows; the straight way along the middle row enters faces over
    // edges that cost a little in class 0 and much in class 1.
    GridMesh grid(5, 3);
    for (int32_t i = 1; i < 4; ++i) {
        // Costs belong to the face being entered, so charging this slot of the left side affects
        // moves to the right into columns 1 to 3, not moves back.
        NavFace& entered = grid.at(i, 1);
        NavEdge& left = *entered.edges[3];
        const auto slot = static_cast<size_t>(nav_edge_slot(left, &entered));
        left.cost[slot] = {0.22f, 40.0f};
    }
    // The straight way pays 3 * 0.22 = 0.66 extra in class 0 but 3 * 40 = 120 in class 1, while
    // going round through an outer row takes 7 faces and pays nothing extra.
    auto path = new_path();
    grid.mesh.find_path(grid.at(0, 1), grid.at(4, 1), *path, 0, 0.5f);
    ASSERT_EQ(path->face_count, 5) << "class 0 goes straight";
    grid.mesh.find_path(grid.at(0, 1), grid.at(4, 1), *path, 1, 0.5f);
    ASSERT_GT(path->face_count, 5) << "class 1 goes round";
    for (int32_t k = 0; k + 1 < path->face_count; ++k) {
        const NavFace* from = path->faces[static_cast<size_t>(k)];
        const NavFace* to = path->faces[static_cast<size_t>(k + 1)];
        // The middle row has its centres at y = 15, and the charged faces theirs at x = 15, 25 and
        // 35. Column 4, at x = 45, is left out because its left side has no charge.
        const bool costly = to->centre.y == 15.0f && from->centre.y == 15.0f && to->centre.x > 10.0f &&
                            to->centre.x < 40.0f;
        EXPECT_FALSE(costly) << "step " << k << " along the middle row";
    }
}

// The strip has 1100 faces and a path holds 1024, so the first 76 are dropped and the path begins
// at strip[76]. A path this long therefore does not start at its source face.
TEST(NavPathSearchTest, ALongPathKeepsItsLastFacesUpToTheDestination)
{
    AiMesh mesh;
    const std::vector<NavFace*> strip = build_grid_mesh(mesh, 1100, 1, 1.0f);
    auto path = new_path();
    mesh.find_path(*strip.front(), *strip.back(), *path, 0, 0.5f);
    ASSERT_EQ(path->face_count, kMaxNavPathFaces);
    EXPECT_EQ(path->faces[0], strip[1100 - 1024]);
    EXPECT_EQ(path->faces[1023], strip.back());
    EXPECT_EQ(path->points[1023].position, strip.back()->centre);
}

TEST(NavPathSearchTest, StampsStartAgainPastOneBillion)
{
    GridMesh grid(3, 1);
    // Sets the counter past the limit, so the search has to start again from small numbers. The
    // goal's old stamp is larger than those, and would make it look already reached if it were
    // still trusted.
    grid.mesh.search_counter = 1000000001;
    grid.at(2, 0).visit_stamp = 1000000002;  // reached by that old search
    auto path = new_path();
    grid.mesh.find_path(grid.at(0, 0), grid.at(2, 0), *path, 0, 0.5f);
    EXPECT_EQ(grid.mesh.search_counter, 3);
    EXPECT_EQ(path->face_count, 3) << "the old stamp does not count as reached";
}

TEST(NavPathSearchTest, ReachWithinADepth)
{
    GridMesh grid(5, 1);
    struct Case {
        int32_t destination;
        int32_t max_depth;
        bool reachable;
    };
    // Depth counts the faces between the two: a direct neighbour needs 0 and face 4 needs 3. The
    // source itself is reachable at depth 0.
    const Case cases[] = {
        {0, 0, true}, {1, 0, true}, {2, 0, false}, {2, 1, true}, {4, 2, false}, {4, 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid.mesh.is_reachable(grid.at(0, 0), grid.at(c.destination, 0), c.max_depth), c.reachable)
            << "to face " << c.destination << " within depth " << c.max_depth;
    }
}

TEST(NavPathSearchTest, ARegionReachesItsModeInStepsAroundItsFace)
{
    GridMesh grid(12, 1);
    struct Case {
        int32_t face;
        int32_t mode;
        bool inside;
    };
    // The reach is one step more than the mode: mode 2 includes face 3 but not face 4, and mode 7
    // includes face 8 but not face 9.
    const Case cases[] = {
        {0, 2, true}, {3, 2, true}, {4, 2, false}, {8, 7, true}, {9, 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid.mesh.face_in_region(grid.at(0, 0), grid.at(c.face, 0), c.mode), c.inside)
            << "face " << c.face << " in mode " << c.mode;
    }
    // With a single row, disabling face 2 cuts off everything beyond it, although face 3 was
    // inside before. A region's own face still counts as inside even when it is disabled.
    grid.at(2, 0).enabled = false;
    EXPECT_FALSE(grid.mesh.face_in_region(grid.at(0, 0), grid.at(3, 0), 2)) << "no way round a disabled face";
    EXPECT_TRUE(grid.mesh.face_in_region(grid.at(2, 0), grid.at(2, 0), 2)) << "the region's own face";
}

TEST(NavPathSearchTest, StraightWalksStayOnTheMesh)
{
    GridMesh grid(4, 2);
    // Each end is given as column, row and point. The point is passed separately and need not lie
    // in the face named with it, which two of the cases below use.
    const auto clear = [&](int32_t fi, int32_t fj, core::Vec3 from, int32_t ti, int32_t tj, core::Vec3 to) {
        return grid.mesh.is_straight_path_clear(grid.at(fi, fj), from, grid.at(ti, tj), to);
    };
    EXPECT_TRUE(clear(0, 0, {5, 5, 0}, 3, 0, {35, 5, 0})) << "along the bottom row";
    // The line rises 9 m over 20 m and reaches y = 10 at about x = 16.1, so it changes rows inside
    // column 1, well away from a corner.
    EXPECT_TRUE(clear(0, 0, {5, 5, 0}, 2, 1, {25, 14, 0})) << "slanting up a row";
    EXPECT_TRUE(clear(1, 1, {15, 15, 0}, 1, 1, {16, 14, 0})) << "within one face";
    // The points are about 0.007 apart, so the walk counts as clear even though the target face
    // named here is far away.
    EXPECT_TRUE(clear(0, 0, {5, 5, 0}, 3, 1, {5.005f, 5.005f, 0})) << "points closer than 0.01";
    // The end point (25, 5) lies in column 2, but the target face is in column 3.
    EXPECT_FALSE(clear(0, 0, {5, 5, 0}, 3, 0, {25, 5, 0})) << "ends short of the target face";
    // Faces (0, 0) and (1, 1) meet at a single point and share no edge, so a line through that
    // corner has no edge to cross between them.
    EXPECT_FALSE(clear(0, 0, {5, 5, 0}, 1, 1, {15, 15, 0})) << "through the corner at (10, 10)";
    grid.at(1, 0).enabled = false;
    EXPECT_FALSE(clear(0, 0, {5, 5, 0}, 3, 0, {35, 5, 0})) << "a disabled face on the way";
}

}  // namespace

}  // namespace zyn::scene

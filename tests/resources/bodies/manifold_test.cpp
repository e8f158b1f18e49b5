// Manifolds: map.txt read into faces, edges and neighbours; side costs that
// keep water and land apart; regions; the straight walk; A* routes; faces
// added from bodies; and the walk around a vertex. A small grid map in the
// map.txt form, beside this file, is the main fixture:
//
//   row 2:  L  L  W  L  L  W  L  W        L land (kind 2), W water (0),
//   row 1:  L  L  K  L  M  L  K  W        K link (7), M impassable (1)
//   row 0:  L  L  W  L  L  W  W  W
//
// Cells are 10 units square; face (column c, row r) is number 8r + c, its
// corners counter-clockwise from (10c, 10r).

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "core/math/position.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "support/source_dir.h"
#include "support/temp_home.h"

namespace zyn::resources {

namespace {

// Cells are numbered row by row, so face_at(2, 1) is 8 + 2 = 10. The column is not range-checked:
// column 8 of row 0 would give the number of column 0 in row 1.
int32_t face_at(int32_t column, int32_t row) { return row * 8 + column; }

// Half a cell in from the south-west corner: centre_of(2, 1) is (25, 15, 0). The tests compare
// these values exactly, which works because such small multiples of five have exact floats.
core::Vec3 centre_of(int32_t column, int32_t row) { return {10.0f * column + 5.0f, 10.0f * row + 5.0f, 0.0f}; }

// Googletest builds a new fixture object for each test, so a test may change costs, regions or
// search stamps in its map without affecting the others.
class SmallGridMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves only SetUp, but googletest then skips the test body, so no test
        // indexes into a map that was not read.
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(
            core::EngineString((test_support::source_dir() + "/tests/resources/bodies/small_grid_map.txt").c_str())));
        core::EngineString error;
        ASSERT_TRUE(map.read(reader, error)) << error.c_str();
    }

    // Costs and regions as the world map sets them up.
    void set_up_as_world_map(bool strict_ship_paths)
    {
        // The two modes differ in how water meets a link: the strict kinds leave that side open,
        // while the plain ones block it. Land and link stay joined in both.
        if (strict_ship_paths)
            map.compute_side_costs(Manifold::kStrictLinkKind, Manifold::kStrictShipKind);
        else
            map.compute_side_costs(Manifold::kNoLinkKind, Manifold::kNoShipKind);
        map.label_regions();
    }

    // The cost is read from a's own side, so (a, b) and (b, a) look at two separately stored
    // values. That is why the cases below list the pairs in both orders. A pair that does not
    // touch is a mistake in the test: it is reported without stopping, and -1 is returned.
    float cost_between(int32_t a, int32_t b) const
    {
        const ManifoldFace& face = map.faces[static_cast<size_t>(a)];
        for (int32_t i = 0; i < face.count; ++i) {
            if (face.neighbour[static_cast<size_t>(i)] == b)
                return face.cost[static_cast<size_t>(i)];
        }
        ADD_FAILURE() << a << " and " << b << " are not neighbours";
        return -1.0f;
    }
    int16_t region(int32_t column, int32_t row) const
    {
        return map.faces[static_cast<size_t>(face_at(column, row))].region;
    }

    Manifold map;
};

// The manifold is the return value, so success goes out through ok and the message through error.
// The open is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. The file name matters too: the test of refused faces looks for map.txt in the message.
Manifold read_text(test_support::TempHome& home, const std::string& text, bool& ok, core::EngineString& error)
{
    core::TextFileReader reader;
    const std::string path = home.write_file("map.txt", text);
    EXPECT_TRUE(reader.open(core::EngineString(path.c_str())));
    Manifold manifold;
    ok = manifold.read(reader, error);
    return manifold;
}

}  // namespace

TEST_F(SmallGridMapTest, ReadsFacesEdgesAndNeighbours)
{
    // Eight by three cells have 9 * 4 = 36 corners and 24 faces. Shared sides are stored once,
    // which gives 32 + 27 = 59 edges instead of the 96 sides of the separate faces.
    ASSERT_EQ(map.vertices.size(), 36u);
    ASSERT_EQ(map.face_count(), 24);
    EXPECT_EQ(map.edges.size(), 8u * 4 + 9u * 3);  // horizontal, then vertical edges of the grid
    // Vertices read from a map start with light -1, whereas those made by add_body, tested below,
    // start with 0.
    EXPECT_EQ(map.vertices[0].light, -1.0f);
    const ManifoldFace& bridge = map.faces[static_cast<size_t>(face_at(2, 1))];
    EXPECT_EQ(bridge.kind, 7);
    // Side i runs from corner i to the next one, so with corners counter-clockwise from the
    // south-west the order is south, east, north, west. The region test relies on the same order.
    EXPECT_EQ(bridge.neighbour, (std::array<int32_t, 4>{face_at(2, 0), face_at(3, 1), face_at(2, 2), face_at(1, 1)}));
    EXPECT_EQ(bridge.centre, centre_of(2, 1));
    EXPECT_EQ(bridge.area, 100.0f);
    EXPECT_EQ(bridge.normal, core::Vec3(0, 0, 1));
    EXPECT_EQ(bridge.cost[0], 1.0f);  // every side with a neighbour, before the world map's costs
    const ManifoldFace& corner = map.faces[static_cast<size_t>(face_at(0, 0))];
    // The south and west sides of this cell lie on the rim of the grid, and a side with nothing
    // beyond it holds -1.
    EXPECT_EQ(corner.neighbour, (std::array<int32_t, 4>{-1, face_at(1, 0), face_at(0, 1), -1}));
    // Side 1 is the east side, from (10, 0) to (10, 10), hence the midpoint (10, 5, 0) and the two
    // faces that share it.
    const ManifoldEdge& shared = map.edges[static_cast<size_t>(corner.edge[1])];
    EXPECT_EQ(shared.face_count, 2);
    EXPECT_EQ(shared.midpoint, core::Vec3(10, 5, 0));
    EXPECT_EQ(map.min.x, 0.0f);
    EXPECT_EQ(map.max.x, 80.0f);
    EXPECT_EQ(map.max.y, 30.0f);
}

TEST_F(SmallGridMapTest, SideCostsKeepWaterAndLandApart)
{
    struct Case {
        const char* what;
        int32_t a, b;
        // Whether the side from a to b is expected to be blocked under the strict and under the
        // plain kinds. Only the two rows that pair water with a link differ.
        bool strict_blocked, plain_blocked;
    };
    const Case cases[] = {
        {"land and land", face_at(0, 0), face_at(1, 0), false, false},
        {"water and water", face_at(5, 0), face_at(6, 0), false, false},
        {"water and land", face_at(2, 0), face_at(1, 0), true, true},
        {"land and water", face_at(1, 0), face_at(2, 0), true, true},
        {"land and link", face_at(1, 1), face_at(2, 1), false, false},
        {"link and land", face_at(2, 1), face_at(1, 1), false, false},
        {"water and link", face_at(2, 0), face_at(2, 1), false, true},
        {"link and water", face_at(2, 1), face_at(2, 0), false, true},
        {"impassable and land", face_at(4, 1), face_at(3, 1), true, true},
        {"land and impassable", face_at(3, 1), face_at(4, 1), true, true},
    };
    // Both passes use the same map, so the plain pass also proves that costs are replaced: the
    // sides between water and link hold 10 after the strict pass and must then become blocked.
    for (const bool strict : {true, false}) {
        set_up_as_world_map(strict);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (strict ? ", strict" : ", plain"));
            const float cost = cost_between(c.a, c.b);
            if (strict ? c.strict_blocked : c.plain_blocked)
                EXPECT_EQ(cost, Manifold::kBlockedCost);
            else
                EXPECT_FLOAT_EQ(cost, 10.0f);  // the distance between the centres
        }
    }
}

TEST_F(SmallGridMapTest, RegionsJoinThroughLinksOnlyWithinWaterOrLand)
{
    set_up_as_world_map(true);
    // The west and middle land meet over the bridge; the river's two halves
    // meet under it; the land east of the mountain is apart, and so are the
    // sea and the pond.
    const int16_t mainland = region(0, 0);
    for (const int32_t column : {1, 3, 4})
        EXPECT_EQ(region(column, 0), mainland) << column;
    EXPECT_EQ(region(3, 1), mainland);
    EXPECT_EQ(region(4, 2), mainland);
    const int16_t river = region(2, 0);
    EXPECT_EQ(region(2, 2), river);
    const int16_t east = region(5, 1);
    EXPECT_EQ(region(6, 2), east);
    const int16_t sea = region(5, 0);
    for (const auto& [column, row] : {std::pair{6, 0}, {7, 0}, {7, 1}, {7, 2}})
        EXPECT_EQ(region(column, row), sea);
    const int16_t mountain = region(4, 1);
    const int16_t pond = region(5, 2);
    std::vector<int16_t> distinct{mainland, river, east, sea, mountain, pond};
    std::sort(distinct.begin(), distinct.end());
    // Comparing the sorted list with 0 to 5 checks two things at once: the six areas have
    // different numbers, and no number is skipped.
    EXPECT_EQ(distinct, (std::vector<int16_t>{0, 1, 2, 3, 4, 5}));  // dense, no gaps after merging

    const ManifoldFace& bridge = map.faces[static_cast<size_t>(face_at(2, 1))];
    // A link belongs to no single area, so it carries a marker in place of a region number and
    // names the two regions it connects.
    EXPECT_EQ(bridge.region, Manifold::kLinkRegion);
    EXPECT_EQ(bridge.link_region_a, river);  // its sides in order: south, east, ...
    EXPECT_EQ(bridge.link_region_b, mainland);
    // The second region is not simply the one across side 1. The ford has sea to the south and
    // again to the east, so the different region, the eastern land, first turns up on its north
    // side.
    const ManifoldFace& ford = map.faces[static_cast<size_t>(face_at(6, 1))];
    EXPECT_EQ(ford.link_region_a, sea);
    EXPECT_EQ(ford.link_region_b, east);
}

TEST_F(SmallGridMapTest, StraightWalks)
{
    set_up_as_world_map(true);
    struct Case {
        const char* what;
        core::Vec3 from, to;
        bool clear;
    };
    // The walk through a vertex is refused although all four cells around (10, 10) are open land.
    // The mountain at (4, 1) stops both the northward walk from (45, 5) and the eastward one from
    // (35, 15).
    const Case cases[] = {
        {"a point to itself", {5, 5, 0}, {5, 5, 0}, true},
        {"next door", {5, 5, 0}, {15, 5, 0}, true},
        {"over the bridge", {5, 15, 0}, {35, 15, 0}, true},
        {"through a vertex", {5, 5, 0}, {15, 15, 0}, false},
        {"into the mountain's way", {45, 5, 0}, {45, 25, 0}, false},
        {"land to sea", {45, 5, 0}, {55, 5, 0}, false},
        {"to the land behind the mountain", {35, 15, 0}, {55, 15, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cells are 10 wide, so whole-number division finds the face: x = 35 gives column 3. This
        // holds only for points that are not negative.
        const int32_t from = face_at(static_cast<int32_t>(c.from.x) / 10, static_cast<int32_t>(c.from.y) / 10);
        const int32_t to = face_at(static_cast<int32_t>(c.to.x) / 10, static_cast<int32_t>(c.to.y) / 10);
        // The last argument limits the steps. The longest walk here, over the bridge, crosses
        // three sides, so 100 never cuts one short; the final check repeats that walk with a limit
        // of 2 and must fail.
        EXPECT_EQ(map.is_straight_path_clear(from, c.from, to, c.to, 100), c.clear);
    }
    // Equal face numbers count as arrived, even when both are -1 for no face. A missing start with
    // a real target is not clear.
    EXPECT_TRUE(map.is_straight_path_clear(-1, {}, -1, {}, 10));
    EXPECT_FALSE(map.is_straight_path_clear(-1, {}, 0, {}, 10));
    // Too few steps to arrive.
    EXPECT_FALSE(map.is_straight_path_clear(face_at(0, 1), {5, 15, 0}, face_at(3, 1), {35, 15, 0}, 2));
}

TEST_F(SmallGridMapTest, FindPathCrossesTheBridgeAlongEdgeMidpoints)
{
    set_up_as_world_map(true);
    ManifoldRoute route;
    ASSERT_TRUE(map.find_path(face_at(0, 0), face_at(4, 2), route, ManifoldKindFilter{}, false));
    // Only the first length entries of the route's arrays belong to the route, so they are copied
    // out before comparing.
    const std::vector<int32_t> faces(route.faces.begin(), route.faces.begin() + route.length);
    // Going through (0, 1) instead of (1, 0) would cost the same by centre distances, so this list
    // also pins which of the two the search picks. A change to its order of visiting can break the
    // test without making the route longer.
    EXPECT_EQ(faces, (std::vector<int32_t>{face_at(0, 0), face_at(1, 0), face_at(1, 1), face_at(2, 1), face_at(3, 1),
                                           face_at(3, 2), face_at(4, 2)}));
    const std::vector<core::Vec3> points(route.points.begin(), route.points.begin() + route.length);
    // Point i is the midpoint of the side between face i and face i + 1: (10, 5) lies between the
    // first two cells. The last face has no next side, so its point is its centre, and both lists
    // have the same length.
    EXPECT_EQ(points,
              (std::vector<core::Vec3>{
                  {10, 5, 0}, {15, 10, 0}, {20, 15, 0}, {30, 15, 0}, {35, 20, 0}, {40, 25, 0}, centre_of(4, 2)}));
    EXPECT_GT(route.iterations, 0);

    // Land kinds only (2 and the link kind): the same crossing, by 2-D distances.
    ManifoldKindFilter land;
    land.allowed = {2, 7, -1};
    ASSERT_TRUE(map.find_path(face_at(0, 0), face_at(4, 2), route, land, true));
    EXPECT_EQ(route.faces[static_cast<size_t>(route.length - 1)], face_at(4, 2));
    EXPECT_NE(std::find(route.faces.begin(), route.faces.begin() + route.length, face_at(2, 1)),
              route.faces.begin() + route.length);
}

TEST_F(SmallGridMapTest, FindPathFailures)
{
    set_up_as_world_map(true);
    ManifoldRoute route;
    ManifoldKindFilter land;
    land.allowed = {2, 7, -1};
    EXPECT_FALSE(map.find_path(face_at(0, 0), face_at(4, 1), route, land, false));  // a target of no allowed kind
    EXPECT_EQ(route.length, 0);
    ManifoldKindFilter no_links;
    // Column 2 is water above and below the bridge, so closing kind 7 cuts the only crossing from
    // the west land to the middle.
    no_links.forbidden = {7, -1};
    EXPECT_FALSE(map.find_path(face_at(0, 0), face_at(4, 2), route, no_links, false));  // the bridge is closed
    EXPECT_FALSE(
        map.find_path(face_at(0, 0), face_at(5, 1), route, ManifoldKindFilter{}, false));  // behind the mountain
    EXPECT_EQ(route.length, 0);

    // Start and target are the same face: the route is that face with its centre as the only
    // point, found without a single search iteration.
    ASSERT_TRUE(map.find_path(face_at(3, 0), face_at(3, 0), route, ManifoldKindFilter{}, false));
    ASSERT_EQ(route.length, 1);
    EXPECT_EQ(route.faces[0], face_at(3, 0));
    EXPECT_EQ(route.points[0], centre_of(3, 0));
    EXPECT_EQ(route.iterations, 0);
}

TEST_F(SmallGridMapTest, SearchStampsAreClearedOnceTheGenerationRunsHigh)
{
    ManifoldRoute route;
    // This test leaves out the world map's costs. Every shared side still costs 1 from reading, so
    // a route exists, and the first search on a new map leaves the generation at 3.
    ASSERT_TRUE(map.find_path(face_at(0, 0), face_at(1, 2), route, ManifoldKindFilter{}, false));
    EXPECT_EQ(map.search_generation, 3);
    // Stamps tell the current search's faces from older ones by number. If the generation
    // restarted low while old stamps stayed, the huge one on (7, 2) would seem to come from a
    // later search.
    map.search_generation = 1000000001;
    map.faces[static_cast<size_t>(face_at(7, 2))].visit_stamp = 1000000002;  // from a search long ago
    ASSERT_TRUE(map.find_path(face_at(0, 0), face_at(1, 2), route, ManifoldKindFilter{}, false));
    // The generation is 3 again, as after the first search on a new map. The far face reads 0, so
    // clearing reaches faces off the route, while the start face holds 4, one above the
    // generation.
    EXPECT_EQ(map.search_generation, 3);
    EXPECT_EQ(map.faces[static_cast<size_t>(face_at(7, 2))].visit_stamp, 0);
    EXPECT_EQ(map.faces[static_cast<size_t>(face_at(0, 0))].visit_stamp, 4);
}

TEST(ManifoldTest, SharedSidesNeedOppositeWinding)
{
    struct Case {
        const char* what;
        const char* faces;
        bool neighbours;
        size_t edges;
    };
    // Face 0 runs along its side 1 from vertex 1 to vertex 2. The face 2 1 3 runs along it from 2
    // to 1, so the two join and 3 + 3 - 1 = 5 edges remain. The face 1 2 3 also runs from 1 to 2,
    // so nothing is shared and all 6 stay.
    const Case cases[] = {
        {"opposite winding", "2\n0 0 3 0 1 2\n0 0 3 2 1 3\n", true, 5},
        {"same winding", "2\n0 0 3 0 1 2\n0 0 3 1 2 3\n", false, 6},
    };
    test_support::TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        core::EngineString error;
        const Manifold manifold = read_text(home, std::string("4\n0 0 0  1 0 0  0 1 0  1 1 0\n") + c.faces, ok, error);
        ASSERT_TRUE(ok) << error.c_str();
        EXPECT_EQ(manifold.edges.size(), c.edges);
        EXPECT_EQ(manifold.faces[0].neighbour[1] == 1, c.neighbours);
    }
}

TEST(ManifoldTest, FacesThatBreakTheFormatAreRefused)
{
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    // The third number of a face line is its vertex count. The two-vertex case puts a good face
    // first, so the message must name face 1. In the last case nothing follows the count, so the
    // count itself has to be refused.
    const Case cases[] = {
        {"five vertices", "5\n0 0 0 1 0 0 1 1 0 0 1 0 0 2 0\n1\n2 0 5 0 1 2 3 4\n",
         "face 0: 5 vertices (a face has 3 or 4)"},
        {"two vertices", "3\n0 0 0 1 0 0 1 1 0\n2\n2 0 3 0 1 2\n2 0 2 0 1\n", "face 1: 2 vertices (a face has 3 or 4)"},
        {"a vertex past the list", "3\n0 0 0 1 0 0 1 1 0\n1\n2 0 3 0 1 3\n",
         "face 0: vertex index 3 outside the 3 vertices"},
        {"a negative vertex", "3\n0 0 0 1 0 0 1 1 0\n1\n2 0 3 -1 1 2\n",
         "face 0: vertex index -1 outside the 3 vertices"},
        {"a negative count", "-2\n", "a negative vertex count (-2)"},
    };
    test_support::TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = true;
        core::EngineString error;
        read_text(home, c.text, ok, error);
        EXPECT_FALSE(ok);
        // The message is searched, not compared whole, since it must also name the file.
        EXPECT_NE(std::string(error.c_str()).find(c.error), std::string::npos) << error.c_str();
        EXPECT_NE(std::string(error.c_str()).find("map.txt"), std::string::npos) << error.c_str();
    }
}

TEST(ManifoldTest, FaceBodiesBecomeFacesOfTheirOwn)
{
    const core::Vec4 square[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
    const core::Vec4 triangle[] = {{0, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}};
    CompositeBody composite;
    composite.add_part(std::make_unique<FaceBody>(square, 4));
    composite.add_part(std::make_unique<SphereBody>(1.0f, core::Vec4{}));
    composite.add_part(std::make_unique<FaceBody>(triangle, 3));
    composite.add_part(std::make_unique<FaceBody>(triangle, 2));  // no polygon
    composite.set_frame(core::kIdentityPosition);
    Manifold manifold;
    // Faces are numbered in the order they are added, and each FaceBody gets its face's number as
    // index. The sphere is passed over, so part 2 becomes face 1; the part with two vertices makes
    // no face and keeps -1.
    manifold.add_body(composite);
    manifold.build_adjacency();
    ASSERT_EQ(manifold.face_count(), 2);
    auto& first = static_cast<FaceBody&>(*composite.parts[0]);
    auto& second = static_cast<FaceBody&>(*composite.parts[2]);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(composite.parts[3]->index, -1);
    // The face points at the part inside the composite, not at a copy, so the composite has to
    // outlive the use of that pointer.
    EXPECT_EQ(manifold.faces[1].body, &second);
    EXPECT_EQ(manifold.faces[1].count, 3);
    EXPECT_EQ(manifold.faces[1].kind, 0);
    // Four vertices from the square and three from the triangle, so vertex 4 is the triangle's
    // first corner. The identity frame leaves its position as given.
    ASSERT_EQ(manifold.vertices.size(), 7u);
    EXPECT_EQ(manifold.vertices[4].position, core::Vec3(0, 0, 1));
    EXPECT_EQ(manifold.vertices[4].normal, core::Vec3(0, 0, 1));
    EXPECT_EQ(manifold.vertices[4].light, 0.0f);
    EXPECT_EQ(manifold.faces[0].neighbour[0], -1);  // added faces share no vertices
}

TEST(ManifoldTest, CollectVertexNeighboursWalksTheFacesAroundAVertex)
{
    // A fan of four triangles around vertex 0 at the centre of a square.
    test_support::TempHome home;
    bool ok = false;
    core::EngineString error;
    Manifold fan = read_text(home,
                             "5\n0 0 0  1 0 0  0 1 0  -1 0 0  0 -1 0\n"
                             "4\n0 0 3 0 1 2\n0 0 3 0 2 3\n0 0 3 0 3 4\n0 0 3 0 4 1\n",
                             ok, error);
    ASSERT_TRUE(ok) << error.c_str();
    std::vector<int32_t> around;
    fan.collect_vertex_neighbours(0, 0, around);
    // Sorted because the order depends on which way the walk goes round; only the set of vertices
    // matters here.
    std::vector<int32_t> sorted = around;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4}));
    // Vertex 1 also touches 2 and 4, but along rim edges with a face on one side only, so just 0
    // is reported. The vector still holds the four earlier results, so this also checks that they
    // are replaced and not added to.
    fan.collect_vertex_neighbours(1, 0, around);  // an outer vertex: one inner edge
    EXPECT_EQ(around, (std::vector<int32_t>{0}));
}

}  // namespace zyn::resources

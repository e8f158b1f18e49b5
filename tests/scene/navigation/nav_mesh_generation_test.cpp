/*
 * Checks meshes generated from height grids and the two ways of splitting faces. Flat ground gives
 * exact counts and positions, a single spike shows how one quad is cut, and rough ground tests the
 * general rules and that the result repeats. The splitting tests set marks on edges or vertices
 * first and then call the split, which must refuse any wrong number of marks it is given here.
 * After each change check_mesh_consistency confirms that faces and edges still agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/vec2.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/navigation/nav_mesh_fixture.h"

namespace zyn::scene {

namespace {

float flat(float, float) { return 0.0f; }

int32_t count_faces_with(const AiMesh& mesh, int32_t corners)
{
    int32_t count = 0;
    for (const NavFace* face : mesh.faces)
        count += face->count == corners ? 1 : 0;
    return count;
}

// Looks up the ground under x and y and ignores p.z, so it can be compared with a vertex's own
// height; the face index that sample also reports is dropped.
float ground_at(const TerrainGrid& grid, const core::Vec3& p)
{
    float height = 0.0f;
    int32_t face = 0;
    grid.sample(core::Vec2(p.x, p.y), height, face);
    return height;
}

// Vertices stand every 3 cells from cell 4 to cell 13, which at 2 m a cell is 8, 14, 20 and 26 m.
// That makes 4 x 4 vertices, 3 x 3 quads and 12 + 12 edges.
TEST(NavMeshGenerationTest, AFlatTwentyCellGridGivesNineQuads)
{
    const TerrainGrid grid = make_height_grid(20, 20, 2.0f, [](float, float) { return 3.0f; });
    AiMesh mesh;
    mesh.generate_from_terrain(grid);
    EXPECT_EQ(mesh.spacing, 3);
    ASSERT_EQ(mesh.vertices.size(), 16u);
    EXPECT_EQ(mesh.edges.size(), 24u);
    ASSERT_EQ(mesh.face_count(), 9);
    EXPECT_EQ(count_faces_with(mesh, 4), 9) << "flat ground cuts nothing";
    EXPECT_EQ(check_mesh_consistency(mesh), "");
    // The ground is at 3.0, and generated corners are lifted 0.25 above it.
    EXPECT_EQ(mesh.vertices[0]->position, core::Vec3(8.0f, 8.0f, 3.25f));
    EXPECT_EQ(mesh.vertices[5]->position, core::Vec3(14.0f, 14.0f, 3.25f)) << "row 1, column 1";
    EXPECT_EQ(mesh.vertices[3]->position, core::Vec3(26.0f, 8.0f, 3.25f));
    // The first 12 edges are the rows' horizontal edges.
    EXPECT_EQ(mesh.edges[0]->a, mesh.vertices[0]);
    EXPECT_EQ(mesh.edges[0]->b, mesh.vertices[1]);
    // The first vertical edge joins vertex 0 to vertex 4, the one above it, as each row holds four
    // vertices.
    EXPECT_EQ(mesh.edges[12]->a, mesh.vertices[0]);
    EXPECT_EQ(mesh.edges[12]->b, mesh.vertices[4]);

    mesh.update_face_centres();
    // Face 4 is the middle of the 3 x 3 quads and so the one face with a neighbour on all four
    // sides: 1 below, 5 to the right, 7 above and 3 to the left.
    const NavFace& middle = *mesh.faces[4];
    for (const NavFace* neighbour : middle.neighbours)
        EXPECT_NE(neighbour, nullptr);
    EXPECT_EQ(middle.neighbours[0], mesh.faces[1]);
    EXPECT_EQ(middle.neighbours[1], mesh.faces[5]);
    EXPECT_EQ(middle.neighbours[2], mesh.faces[7]);
    EXPECT_EQ(middle.neighbours[3], mesh.faces[3]);
}

TEST(NavMeshGenerationTest, GridsUnderEightCellsMakeNoFaces)
{
    // Covers one short side next to a long one, in both directions, and also 8 and 11 cells a
    // side, which are not under eight but still leave no room for a quad.
    for (const auto& [x, y] : {std::pair{7, 20}, std::pair{20, 7}, std::pair{8, 8}, std::pair{11, 11}}) {
        AiMesh mesh;
        mesh.generate_from_terrain(make_height_grid(x, y, 2.0f, flat));
        EXPECT_EQ(mesh.face_count(), 0) << x << " x " << y;
    }
}

TEST(NavMeshGenerationTest, AQuadOverASpikeBecomesTrianglesAroundTheGround)
{
    // A spike at (10, 10), inside the first quad (8..14 in x and y).
    const TerrainGrid grid = make_height_grid(20, 20, 2.0f,
                                              [](float x, float y) { return x == 10.0f && y == 10.0f ? 3.0f : 0.0f; });
    AiMesh mesh;
    mesh.generate_from_terrain(grid);
    EXPECT_EQ(check_mesh_consistency(mesh), "");
    EXPECT_EQ(count_faces_with(mesh, 4), 8) << "only the quad over the spike is cut";
    // Eight quads remain, so more than 11 faces means that the cut quad gave at least four
    // triangles.
    EXPECT_GT(mesh.face_count(), 9 + 2);
    // The cut's middle vertex lies on the ground itself, without the lift.
    const NavVertex* middle = nullptr;
    for (const NavVertex* vertex : mesh.vertices) {
        // The middle of 8 and 14 is exactly 11 in floating point, so the positions can be compared
        // with ==.
        if (vertex->position.x == 11.0f && vertex->position.y == 11.0f)
            middle = vertex;
    }
    ASSERT_NE(middle, nullptr);
    EXPECT_FLOAT_EQ(middle->position.z, ground_at(grid, middle->position));
    // Every face still covers the same ground: the areas add up to the 3 x 3 quads.
    float area = 0.0f;
    // Adds up signed areas seen from above. The check above has shown that every face winds
    // counter-clockwise, so no area cancels another: a gap would lower the sum and an overlap
    // raise it. Three quads of 6 m a side give 18 x 18 = 324.
    for (const NavFace* face : mesh.faces) {
        for (int32_t i = 0; i < face->count; ++i) {
            const core::Vec3& a = face->corners[static_cast<size_t>(i)]->position;
            const core::Vec3& b = face->corners[static_cast<size_t>((i + 1) % face->count)]->position;
            area += (a.x * b.y - b.x * a.y) * 0.5f;
        }
    }
    EXPECT_NEAR(area, 18.0f * 18.0f, 1e-3f);
}

TEST(NavMeshGenerationTest, RoughGroundGivesASoundMeshAndTheSameMeshEveryTime)
{
    const auto rough = [](float x, float y) { return 2.5f * std::sin(x * 0.7f) * std::cos(y * 0.45f) + 0.1f * x; };
    // The sides differ in length, and the height varies differently along x and y, so mixing up
    // the two axes would not go unnoticed.
    const TerrainGrid grid = make_height_grid(60, 45, 3.0f, rough);
    AiMesh first;
    first.generate_from_terrain(grid);
    EXPECT_EQ(check_mesh_consistency(first), "");
    EXPECT_GT(first.face_count(), 17 * 12) << "cuts and splits add faces";
    EXPECT_GT(count_faces_with(first, 3), 0);
    for (const NavVertex* vertex : first.vertices) {
        const float above = vertex->position.z - ground_at(grid, vertex->position);
        // Generated corners and split points sit 0.25 above the ground, cut middles on it.
        EXPECT_TRUE(std::fabs(above - 0.25f) < 1e-4f || std::fabs(above) < 1e-4f) << above;
    }
    std::vector<uint8_t> first_bytes;
    first.write(first_bytes);

    AiMesh second;
    // The second mesh already holds four faces, so equal bytes also prove that generating drops
    // the old content and does not depend on it.
    build_grid_mesh(second, 2, 2);
    second.generate_from_terrain(grid);
    std::vector<uint8_t> second_bytes;
    second.write(second_bytes);
    EXPECT_EQ(first_bytes, second_bytes);
}

TEST(NavMeshGenerationTest, SplittingTheMarkedEdgeFansBothFaces)
{
    AiMesh mesh;
    const std::vector<NavFace*> faces = build_grid_mesh(mesh, 2, 1);
    EXPECT_FALSE(mesh.split_marked_edge()) << "nothing marked";
    NavEdge* shared = faces[0]->edges[1];
    shared->mark = true;
    // A second mark makes the choice unclear, so the split refuses and leaves both faces as they
    // were.
    faces[0]->edges[0]->mark = true;
    EXPECT_FALSE(mesh.split_marked_edge()) << "two marked";
    EXPECT_EQ(mesh.face_count(), 2);
    faces[0]->edges[0]->mark = false;

    ASSERT_TRUE(mesh.split_marked_edge());
    EXPECT_EQ(mesh.face_count(), 6) << "each quad becomes three triangles";
    EXPECT_EQ(mesh.vertices.size(), 7u);
    // The grid starts with 7 edges. Halving the shared one adds 1, and joining the new midpoint to
    // the two far corners of each quad adds 4, which makes 12.
    EXPECT_EQ(mesh.edges.size(), 7u + 1u + 4u);
    EXPECT_EQ(count_faces_with(mesh, 3), 6);
    EXPECT_EQ(check_mesh_consistency(mesh), "");
    // The new vertex is the middle of the shared edge from (10, 0) to (10, 10) and comes after the
    // six old ones.
    EXPECT_EQ(mesh.vertices[6]->position, core::Vec3(10.0f, 5.0f, 0.0f));
    mesh.update_face_centres();
    int32_t shared_edges = 0;
    for (const NavEdge* edge : mesh.edges)
        shared_edges += edge->face_count == 2 ? 1 : 0;
    EXPECT_EQ(shared_edges, 2 + 4) << "the two halves and the four spokes";
}

TEST(NavMeshGenerationTest, SplittingAFaceNeedsTwoOppositeMarkedCorners)
{
    AiMesh mesh;
    const std::vector<NavFace*> faces = build_grid_mesh(mesh, 2, 1);
    NavFace& face = *faces[1];
    // Corner 0 is (10, 0), which face 0 uses too. Face 0 has just this one marked corner, so it
    // has to stay whole when face 1 is split.
    face.corners[0]->mark = true;
    face.corners[1]->mark = true;
    EXPECT_FALSE(mesh.split_face_at_marked_vertices()) << "an edge joins them";
    face.corners[2]->mark = true;
    EXPECT_FALSE(mesh.split_face_at_marked_vertices()) << "three marked";
    // Leaves (10, 0) and (20, 10) marked, the ends of a diagonal. The cut adds one edge to the
    // seven and one face to the two.
    face.corners[1]->mark = false;
    ASSERT_TRUE(mesh.split_face_at_marked_vertices()) << "corners 0 and 2";
    EXPECT_EQ(mesh.face_count(), 3);
    EXPECT_EQ(mesh.edges.size(), 8u);
    EXPECT_EQ(check_mesh_consistency(mesh), "");
    EXPECT_EQ(faces[0]->count, 4) << "the other face is untouched";
}

}  // namespace

}  // namespace zyn::scene

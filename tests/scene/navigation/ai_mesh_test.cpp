/*
 * Checks the navigation mesh from its building to its use by a mission. Small grids and a two-face
 * slope are built by hand, then their links, slope costs, stored bytes and debug picture are
 * compared with values worked out from the geometry. Stored blocks go through write and read, or
 * are put together field by field so that one bad index can be tried at a time. The mission tests
 * run the same mesh through build_mission_nav_mesh, reusing one mesh and one set of sources, so
 * the order of their steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/files/binary_file_writer.h"
#include "core/files/current_module.h"
#include "core/math/color.h"
#include "core/text/engine_string.h"
#include "resources/meshes/mesh.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/navigation/mission_nav_mesh.h"
#include "scene/navigation/nav_mesh_fixture.h"
#include "scene/scene_fixture.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_generator.h"

namespace zyn::scene {

namespace {

// Copies by the buffer's stored length and not up to a terminator, because the binary data is full
// of zero bytes.
std::vector<uint8_t> bytes_of(core::BinaryFileWriter& writer)
{
    const core::EngineString& buffer = writer.get_buffer();
    const auto* begin = reinterpret_cast<const uint8_t*>(buffer.c_str());
    return {begin, begin + buffer.get_length()};
}

TEST(AiMeshTest, UpdateLinksNeighboursAcrossSharedEdges)
{
    AiMesh mesh;
    const std::vector<NavFace*> faces = build_grid_mesh(mesh, 2, 2);
    // A 2 x 2 grid has 3 x 3 corners. Its edges are 3 rows of 2 plus 3 columns of 2, so 12;
    // separate edges for each face would give 16.
    EXPECT_EQ(mesh.vertices.size(), 9u);
    EXPECT_EQ(mesh.edges.size(), 12u);
    EXPECT_EQ(check_mesh_consistency(mesh), "");
    // Face 0 (lower left): edge 1 is its right side, edge 2 its top.
    EXPECT_EQ(faces[0]->neighbours[0], nullptr);
    EXPECT_EQ(faces[0]->neighbours[1], faces[1]);
    EXPECT_EQ(faces[0]->neighbours[2], faces[2]);
    EXPECT_EQ(faces[0]->neighbours[3], nullptr);
    // Face 3 is the upper right one: its edge 0 is the bottom side, towards face 1, and its edge 3
    // the left side, towards face 2.
    EXPECT_EQ(faces[3]->neighbours[0], faces[1]);
    EXPECT_EQ(faces[3]->neighbours[3], faces[2]);
    EXPECT_FLOAT_EQ(faces[3]->centre.x, 15.0f);
    EXPECT_FLOAT_EQ(faces[3]->centre.y, 15.0f);
    EXPECT_FLOAT_EQ(faces[3]->normal.z, 1.0f);
    EXPECT_FLOAT_EQ(faces[0]->edges[1]->midpoint.x, 10.0f);
    EXPECT_FLOAT_EQ(faces[0]->edges[1]->midpoint.y, 5.0f);
}

TEST(AiMeshTest, ClearEmptiesTheListsAndTheMeshBuildsAgain)
{
    AiMesh mesh;
    build_grid_mesh(mesh, 3, 3);
    mesh.clear();
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.edges.empty());
    EXPECT_EQ(mesh.face_count(), 0);
    // build_grid_mesh adds to the mesh it is given and does not clear it, so a count of 9 here
    // depends on the clear() above; without it the faces of both builds would add up to 18.
    const std::vector<NavFace*> faces = build_grid_mesh(mesh, 3, 3);
    EXPECT_EQ(mesh.face_count(), 9);
    EXPECT_EQ(check_mesh_consistency(mesh), "");
    EXPECT_TRUE(faces[4]->enabled);
    EXPECT_EQ(faces[4]->visit_stamp, 0) << "items from the pool start fresh";
}

// Two faces over one edge along x: the near face flat, the far one rising
// in +y at `rise` metres per metre, or falling when negative.
struct SlopeMesh {
    AiMesh mesh;
    NavFace* flat = nullptr;
    NavFace* slope = nullptr;
    NavEdge* shared = nullptr;
};

// Both faces wind counter-clockwise, so they walk their common side in opposite directions: c to d
// in the flat face, d to c in the sloping one. The far corners lie 10 m beyond that side, which
// makes their height 10 * rise.
void build_slope(SlopeMesh& s, float rise)
{
    NavVertex& a = s.mesh.add_vertex({0.0f, 0.0f, 0.0f});
    NavVertex& b = s.mesh.add_vertex({10.0f, 0.0f, 0.0f});
    NavVertex& c = s.mesh.add_vertex({10.0f, 10.0f, 0.0f});
    NavVertex& d = s.mesh.add_vertex({0.0f, 10.0f, 0.0f});
    NavVertex& e = s.mesh.add_vertex({10.0f, 20.0f, 10.0f * rise});
    NavVertex& f = s.mesh.add_vertex({0.0f, 20.0f, 10.0f * rise});
    s.flat = &s.mesh.add_face({&a, &b, &c, &d});
    s.slope = &s.mesh.add_face({&d, &c, &e, &f});
    // Edge 2 runs from corner 2 to corner 3, here c to d, and is also edge 0 of the sloping face.
    s.shared = s.flat->edges[2];
    s.mesh.update_face_centres();
    s.mesh.compute_slope_costs();
}

// An edge keeps one slope value and one pair of costs for each of its two faces, indexed by the
// slot of the face being entered. The far slot therefore describes the step from the flat face
// onto the slope, and the near slot the way back.
TEST(AiMeshTest, SlopeCostsChargeForEnteringUphill)
{
    struct Case {
        const char* what;
        float rise;
        float slope_of_far;
        float class_0;
        float class_1;
    };
    // The uphill slope value is the z part of the face's unit normal, 1 / sqrt(1 + rise * rise): a
    // rise of 1 gives 0.7071 and a rise of 3 gives 0.3162. Downhill it stays 1 and costs nothing.
    // For the steep face, class 0 pays (0.56 - 0.3162) * 600 + 26.25, about 172.5, and class 1
    // about 220.5.
    const Case cases[] = {
        {"level", 0.0f, 1.0f, 0.0f, 0.0f},
        {"45 degrees uphill", 1.0f, 0.70710677f, 0.2170f, 8.684f},
        {"downhill", -1.0f, 1.0f, 0.0f, 0.0f},
        {"steep uphill", 3.0f, 0.31622776f, (0.56f - 0.31622776f) * 600.0f + 26.25f,
         (0.64f - 0.31622776f) * 600.0f + 26.25f},
    };
    for (const Case& c : cases) {
        SlopeMesh s;
        build_slope(s, c.rise);
        const int32_t far = nav_edge_slot(*s.shared, s.slope);
        const int32_t near = nav_edge_slot(*s.shared, s.flat);
        // nav_edge_slot is negative for a face the edge does not list, and a negative slot cast to
        // size_t would index far outside the arrays, so the test stops here first.
        ASSERT_GE(far, 0);
        ASSERT_GE(near, 0);
        EXPECT_NEAR(s.shared->slope[static_cast<size_t>(far)], c.slope_of_far, 1e-4f) << c.what;
        EXPECT_NEAR(s.shared->cost[static_cast<size_t>(far)][0], c.class_0, 1e-3f) << c.what;
        EXPECT_NEAR(s.shared->cost[static_cast<size_t>(far)][1], c.class_1, 1e-3f) << c.what;
        // Coming back down (or up out of a dip) onto the flat face.
        if (c.rise >= 0.0f) {
            EXPECT_FLOAT_EQ(s.shared->slope[static_cast<size_t>(near)], 1.0f) << c.what;
            EXPECT_FLOAT_EQ(s.shared->cost[static_cast<size_t>(near)][1], 0.0f) << c.what;
        }
    }
}

TEST(AiMeshTest, TheBinaryFormRoundTrips)
{
    AiMesh mesh;
    const std::vector<NavFace*> faces = build_grid_mesh(mesh, 3, 2, 4.0f, 1.25f);
    // One positive and one negative tag, so that a lost sign would show as well as a lost value.
    faces[1]->tag = 7;
    faces[4]->tag = -3;
    std::vector<uint8_t> bytes;
    mesh.write(bytes);

    AiMesh read;
    core::EngineString error;
    ASSERT_TRUE(read.read(bytes.data(), bytes.size(), error)) << error.c_str();
    // The centres and neighbours compared below are brought up to date here, as build_grid_mesh
    // did for the original mesh.
    read.update_face_centres();
    ASSERT_EQ(read.vertices.size(), mesh.vertices.size());
    ASSERT_EQ(read.edges.size(), mesh.edges.size());
    ASSERT_EQ(read.face_count(), mesh.face_count());
    EXPECT_EQ(check_mesh_consistency(read), "");
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        EXPECT_EQ(read.vertices[i]->position, mesh.vertices[i]->position);
    for (size_t f = 0; f < faces.size(); ++f) {
        EXPECT_EQ(read.faces[f]->tag, faces[f]->tag);
        EXPECT_EQ(read.faces[f]->centre, faces[f]->centre);
        for (size_t n = 0; n < 4; ++n) {
            // The two meshes hold different face objects, so the pointers cannot be compared; only
            // whether a side has a neighbour can.
            const bool has_neighbour = faces[f]->neighbours[n] != nullptr;
            EXPECT_EQ(read.faces[f]->neighbours[n] != nullptr, has_neighbour) << "face " << f << " side " << n;
        }
    }
    // Writing the mesh that was read must give the same bytes again, which also covers stored
    // values not compared one by one above.
    std::vector<uint8_t> again;
    read.write(again);
    EXPECT_EQ(again, bytes);
}

// One triangle: three vertices, three edges; `patch` changes the fields.
struct BlobFields {
    // With three vertices and three edges, 2 is the last valid index, so the defaults sit right at
    // the limit and 3 is the first value to be refused.
    int32_t vertex_count = 3;
    int32_t edge_end = 2;
    int32_t corner_count = 3;
    int32_t corner = 2;
    int32_t edge = 2;
    bool truncate = false;
};

// Writes the block in the order read() takes it: the vertex count and positions, the edge count
// and five integers an edge, the face count, then the face's corner count, corner indices and edge
// indices, and last its tag. The counts are written as given and do not change how much data
// follows, so a wrong count disagrees with the rest of the block.
std::vector<uint8_t> triangle_blob(const BlobFields& fields)
{
    core::BinaryFileWriter w;
    w.write_int(fields.vertex_count);
    const float points[3][2] = {{0, 0}, {4, 0}, {0, 4}};
    for (const auto& p : points) {
        w.write_float(p[0]);
        w.write_float(p[1]);
        w.write_float(0.25f);
    }
    const int32_t ends[3][2] = {{0, 1}, {1, 2}, {fields.edge_end, 0}};
    w.write_int(3);
    for (const auto& e : ends) {
        // The two vertex indices are the second and third of the five integers.
        for (int32_t value : {0, e[0], e[1], 0, 0})
            w.write_int(value);
    }
    w.write_int(1);
    w.write_int(fields.corner_count);
    for (int32_t value : {0, 1, fields.corner, 0, 1, fields.edge})
        w.write_int(value);
    w.write_int(1);
    if (!fields.truncate)
        w.write_int(42);
    return bytes_of(w);
}

TEST(AiMeshTest, ABlobWithIndicesOutsideItsListsIsRefused)
{
    struct Case {
        const char* what;
        BlobFields fields;
        bool ok;
    };
    // Each refused row changes one field of the sound triangle, so its refusal comes from that
    // field alone.
    const Case cases[] = {
        {"sound", {}, true},
        {"edge end past the vertices", {.edge_end = 3}, false},
        {"negative corner", {.corner = -1}, false},
        {"corner past the vertices", {.corner = 3}, false},
        {"edge past the edges", {.edge = 3}, false},
        {"five corners", {.corner_count = 5}, false},
        {"vertex count past the end", {.vertex_count = 100000}, false},
        {"tag missing at the end", {.truncate = true}, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = triangle_blob(c.fields);
        AiMesh mesh;
        // The mesh starts with a face of its own. A refused block must remove it, and the sound
        // block must replace it, since adding to it would give two faces.
        build_grid_mesh(mesh, 1, 1);
        core::EngineString error;
        EXPECT_EQ(mesh.read(bytes.data(), bytes.size(), error), c.ok) << c.what;
        if (c.ok) {
            ASSERT_EQ(mesh.face_count(), 1) << c.what;
            EXPECT_EQ(mesh.faces[0]->tag, 42);
            EXPECT_EQ(check_mesh_consistency(mesh), "");
        } else {
            EXPECT_EQ(mesh.face_count(), 0) << c.what << ": a refused block leaves no mesh";
            EXPECT_TRUE(mesh.vertices.empty()) << c.what;
            EXPECT_NE(std::string(error.c_str()).find("navigation mesh refused"), std::string::npos) << c.what;
        }
    }
}

// A null pointer with size 0 counts as success, unlike a damaged block, but it still empties the
// mesh that was there before.
TEST(AiMeshTest, AnEmptyBlockIsNoMesh)
{
    AiMesh mesh;
    build_grid_mesh(mesh, 2, 2);
    core::EngineString error;
    EXPECT_TRUE(mesh.read(nullptr, 0, error));
    EXPECT_EQ(mesh.face_count(), 0);
}

// Adds nothing to SceneTest beyond a suite name for the mission tests.
class MissionNavMeshTest : public SceneTest {};

// The Sample's sites as module loading reads them, and the mesh each
// mission starts with: the meadow's stored block, the village's none; the
// meadow asked to generate from its own generated terrain.
TEST_F(MissionNavMeshTest, TheSampleSitesGiveTheirStoredMeshes)
{
    load_sample_records();
    core::module_selection().module_path = sample_module_path();
    load_sites_file(sample_module_path());
    ASSERT_EQ(site_count(), 3);

    Site& meadow = *find_site(0);
    std::vector<uint8_t> block;
    std::vector<uint8_t> paint_blob;
    ASSERT_TRUE(meadow.load_scene_objects(block, paint_blob));
    AiMesh mesh;
    MissionNavMeshSources sources;
    // The sources hold the address of the block, so a later change to the vector is seen by the
    // next build, and the vector has to outlive the calls.
    sources.stored_block = &block;
    sources.site_flags = meadow.flags;
    core::EngineString error;
    ASSERT_TRUE(build_mission_nav_mesh(mesh, sources, error)) << error.c_str();
    ASSERT_EQ(mesh.face_count(), 2);
    EXPECT_EQ(check_mesh_consistency(mesh), "");
    EXPECT_EQ(mesh.faces[0]->neighbours[1], mesh.faces[1]);
    EXPECT_FLOAT_EQ(mesh.faces[1]->centre.x, 55.0f);
    EXPECT_FLOAT_EQ(mesh.faces[1]->centre.z, 0.25f);

    // The stored block is empty now, which would leave 0 faces if it were read, as the village
    // shows below. The two faces that remain prove that a client returns success without touching
    // the mesh.
    sources.network_mode = core::NetworkMode::client;
    std::vector<uint8_t> none;
    sources.stored_block = &none;
    ASSERT_TRUE(build_mission_nav_mesh(mesh, sources, error));
    EXPECT_EQ(mesh.face_count(), 2) << "a client builds no mesh";

    // Generating from the meadow's terrain: it is gentle, so the mission keeps no mesh.
    TerrainGenerator generator;
    generator.code.parse(meadow.terrain_code);
    generator.site_name = meadow.id;
    RecordingScene scene;
    generator.generate(scene, nullptr, true);
    ASSERT_NE(scene.grid, nullptr);
    sources.network_mode = core::NetworkMode::single_player;
    sources.stored_block = &block;
    // The flag makes the terrain take the place of the stored block, although that block is still
    // set; the block would give two faces.
    sources.site_flags = meadow.flags | kSiteNavMeshFromTerrain;
    sources.terrain = scene.grid.get();
    sources.steep_cells = generator.count_steep_cells();
    ASSERT_TRUE(build_mission_nav_mesh(mesh, sources, error));
    // The number of steep cells depends on the generated terrain, so the empty mesh is expected
    // only when the count is under the limit.
    if (sources.steep_cells < kMinSteepCellsForNavMesh) {
        EXPECT_EQ(mesh.face_count(), 0);
    }
    // Sets the count to exactly the limit, which must already be enough to build a mesh, whatever
    // the meadow's real count is.
    sources.steep_cells = kMinSteepCellsForNavMesh;
    ASSERT_TRUE(build_mission_nav_mesh(mesh, sources, error));
    EXPECT_EQ(mesh.spacing, 3);
    EXPECT_GE(mesh.face_count(), 13 * 13) << "50 cells: 14 x 14 vertices, 13 x 13 quads before cutting";
    EXPECT_EQ(check_mesh_consistency(mesh), "");

    Site& village = *find_site(1);
    // Emptied first, so that a file without a navigation block cannot leave the meadow's two faces
    // in it.
    block.clear();
    ASSERT_TRUE(village.load_scene_objects(block, paint_blob));
    // Drops the terrain, the flags and the steep cell count of the previous step; otherwise the
    // village would be asked to generate from the meadow's ground.
    sources = {};
    sources.stored_block = &block;
    ASSERT_TRUE(build_mission_nav_mesh(mesh, sources, error));
    EXPECT_EQ(mesh.face_count(), 0) << "a version-3 file has no navigation block";
}

TEST_F(MissionNavMeshTest, ADamagedStoredBlockLeavesNoMesh)
{
    // The triangle has three edges, so index 9 is out of range. The failure must reach the caller
    // with its text, and the four faces built below must go.
    std::vector<uint8_t> block = triangle_blob({.edge = 9});
    AiMesh mesh;
    build_grid_mesh(mesh, 2, 2);
    MissionNavMeshSources sources;
    sources.stored_block = &block;
    core::EngineString error;
    EXPECT_FALSE(build_mission_nav_mesh(mesh, sources, error));
    EXPECT_EQ(mesh.face_count(), 0);
    EXPECT_NE(std::string(error.c_str()).find("edge outside the edge list"), std::string::npos) << error.c_str();
}

}  // namespace

namespace {

TEST(AiMeshTest, TheDebugMeshDrawsEveryFaceInsideItsOutline)
{
    AiMesh mesh;
    const std::vector<NavFace*> faces = build_grid_mesh(mesh, 2, 1);
    faces[1]->group = 2;
    faces[0]->mark = true;
    mesh.debug_color_mode = 2;
    const std::unique_ptr<resources::Mesh> picture = mesh.build_debug_mesh();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->name, "AI_face_mesh");
    EXPECT_EQ(picture->material_name, "vertex_color_blend_mat");
    // Corners are not shared between faces in the picture: vertices 0 to 3 belong to face 0 and 4
    // to 7 to face 1, which lets each face carry its own colour.
    ASSERT_EQ(picture->vertices.size(), 8u);
    EXPECT_EQ(picture->faces.size(), 4u) << "two triangles a quad";
    // Corner (0, 0) of face 0 moves 0.1 towards its centre (5, 5).
    const core::Vec3 inset = picture->positions[0].current;
    // The way from (0, 0) to (5, 5) has the unit direction (0.7071, 0.7071), so a move of 0.1 adds
    // about 0.0707 on each axis.
    EXPECT_NEAR(inset.x, 0.1f * 0.70710677f, 1e-5f);
    EXPECT_NEAR(inset.y, 0.1f * 0.70710677f, 1e-5f);
    // A flat face turned up is shaded by (n . light + 1) / 2 of the light (1, 1, 1).
    const float shade = (0.57735027f + 1.0f) * 0.5f;
    // Alpha is the top byte of the packed colour: 0.45 * 256 is 115.2, cut down to 115.
    const uint32_t alpha = picture->vertices[4].color >> 24;
    EXPECT_EQ(alpha, static_cast<uint32_t>(0.45f * 256.0f));
    EXPECT_NE(picture->vertices[0].color, picture->vertices[4].color) << "marked and grouped faces differ";
    // The shade is about 0.7887, so each channel is about 0.71. Packing it through Color applies
    // the same rounding as a colour in the picture.
    const uint32_t grey = core::Color(0.9f * shade, 0.9f * shade, 0.9f * shade, 0.45f).to_argb();
    faces[0]->mark = false;
    faces[1]->group = 0;
    const std::unique_ptr<resources::Mesh> plain = mesh.build_debug_mesh();
    EXPECT_EQ(plain->vertices[0].color, grey);
    EXPECT_EQ(plain->vertices[4].color, grey);
}

}  // namespace

}  // namespace zyn::scene

// Navigation faces through the scene: filed into the grid's cells, the face
// under a point found in its cell, beside it or over the whole mesh, and the
// short neighbour search from a known face with its visit stamps.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/navigation/ai_mesh.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

constexpr float kMeshHeight = 0.25f;

// A row of `count` unit quads from x = 0 along +x at height 0.25, each the
// neighbour of the next across its right (1) and left (3) edges.
std::vector<NavFace*> add_strip(AiMesh& mesh, int32_t count, float z = kMeshHeight)
{
    std::vector<NavVertex*> bottom;
    std::vector<NavVertex*> top;
    for (int32_t i = 0; i <= count; ++i) {
        bottom.push_back(&mesh.add_vertex(core::Vec3(static_cast<float>(i), 0.0f, z)));
        top.push_back(&mesh.add_vertex(core::Vec3(static_cast<float>(i), 1.0f, z)));
    }
    std::vector<NavFace*> faces;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        faces.push_back(&mesh.add_face({bottom[i], bottom[i + 1], top[i + 1], top[i]}));
    for (size_t i = 0; i + 1 < faces.size(); ++i) {
        faces[i]->neighbours[1] = faces[i + 1];
        faces[i + 1]->neighbours[3] = faces[i];
    }
    return faces;
}

struct NavScene {
    NavScene() : scene(core::Vec2(-30.0f, -30.0f), core::Vec2(30.0f, 30.0f), 3, 3, 0) { scene.ai_mesh = &mesh; }

    AiMesh mesh;
    Scene scene;
};

}  // namespace

TEST(SceneNavFacesTest, WithoutAnAiMeshEveryLookupIsNull)
{
    Scene scene;
    AiMesh mesh;
    NavFace* face = add_strip(mesh, 1)[0];
    scene.register_nav_faces();
    EXPECT_EQ(scene.find_nav_face(core::Vec3(0.5f, 0.5f, kMeshHeight)), nullptr);
    EXPECT_EQ(scene.search_nav_faces(core::Vec3(0.5f, 0.5f, kMeshHeight), face), nullptr);
    EXPECT_TRUE(scene.cell({0, 0}).nav_faces.empty());
}

TEST(SceneNavFacesTest, FacesAreFiledIntoEveryCellUnderTheirOutline)
{
    NavScene nav;
    // 0 .. 12 on x crosses from cell 4 (0 .. 10) into cell 5.
    const std::vector<NavFace*> faces = add_strip(nav.mesh, 12);
    nav.scene.register_nav_faces();
    EXPECT_EQ(nav.scene.cell({4, 4}).nav_faces.size(), 10u);
    EXPECT_EQ(nav.scene.cell({5, 4}).nav_faces.size(), 3u);  // the face over 9 .. 10 is in both
    EXPECT_TRUE(nav.scene.cell({3, 4}).nav_faces.empty());
}

TEST(SceneNavFacesTest, FindNavFace)
{
    struct Case {
        const char* what;
        core::Vec3 point;
        int32_t expected;  // face index, -1 for none
    };
    const Case cases[] = {
        {"standing on a face", {2.5f, 0.5f, 0.5f}, 2},
        {"a little below the mesh", {4.5f, 0.5f, -1.0f}, 4},
        {"too high above it: the nearest face in the cell", {2.5f, 0.5f, 3.0f}, 2},
        {"beside the strip in the same cell", {8.0f, 0.5f, kMeshHeight}, 5},
        {"beside the strip in the next cell over", {-0.5f, 0.5f, kMeshHeight}, 0},
        {"far from every face", {25.0f, 25.0f, 0.0f}, -1},
    };
    NavScene nav;
    const std::vector<NavFace*> faces = add_strip(nav.mesh, 6);
    nav.scene.register_nav_faces();
    for (const Case& c : cases) {
        NavFace* expected = c.expected < 0 ? nullptr : faces[static_cast<size_t>(c.expected)];
        EXPECT_EQ(nav.scene.find_nav_face(c.point), expected) << c.what;
    }
    // A disabled face is never the answer.
    faces[2]->enabled = false;
    EXPECT_NE(nav.scene.find_nav_face(core::Vec3(2.5f, 0.5f, 0.5f)), faces[2]);
}

TEST(SceneNavFacesTest, FindNavFaceSearchesTheWholeMeshWhenTheCellsHoldNothing)
{
    // The faces are not filed into the grid: every lookup falls back to the whole mesh.
    NavScene nav;
    const std::vector<NavFace*> low = add_strip(nav.mesh, 3);
    const std::vector<NavFace*> high = add_strip(nav.mesh, 3, 1.25f);
    EXPECT_EQ(nav.scene.find_nav_face(core::Vec3(1.5f, 0.5f, 1.0f)), high[1]);  // the nearer in height
    EXPECT_EQ(nav.scene.find_nav_face(core::Vec3(1.5f, 0.5f, 0.3f)), low[1]);
    EXPECT_EQ(nav.scene.find_nav_face(core::Vec3(6.0f, 0.5f, 0.3f)), low[2]);    // 3 outside the last: the nearest
    EXPECT_EQ(nav.scene.find_nav_face(core::Vec3(20.0f, 0.5f, 0.3f)), nullptr);  // 17 outside: none
}

TEST(SceneNavFacesTest, SearchNavFacesLooksTwoStepsAway)
{
    NavScene nav;
    const std::vector<NavFace*> faces = add_strip(nav.mesh, 5);
    nav.scene.register_nav_faces();
    const auto over = [](int32_t face) { return core::Vec3(static_cast<float>(face) + 0.5f, 0.5f, 0.5f); };
    EXPECT_EQ(nav.scene.search_nav_faces(over(1), faces[0]), faces[1]);
    EXPECT_EQ(nav.scene.search_nav_faces(over(2), faces[0]), faces[2]);
    EXPECT_EQ(nav.scene.search_nav_faces(over(3), faces[0]), nullptr);  // three steps
    EXPECT_EQ(nav.scene.search_nav_faces(over(0), faces[2]), faces[0]);
    EXPECT_EQ(nav.scene.search_nav_faces(core::Vec3(1.5f, 0.5f, 5.0f), faces[0]), nullptr);  // too high
    EXPECT_EQ(nav.scene.search_nav_faces(over(1), nullptr), nullptr);

    // With every neighbour impassable nothing is found, even one step away.
    faces[1]->enabled = false;
    faces[3]->enabled = false;
    EXPECT_EQ(nav.scene.search_nav_faces(over(1), faces[2]), nullptr);
    EXPECT_EQ(nav.scene.search_nav_faces(over(3), faces[2]), nullptr);
}

TEST(SceneNavFacesTest, SearchStampsAreClearedBeforeTheCounterRunsHigh)
{
    NavScene nav;
    const std::vector<NavFace*> faces = add_strip(nav.mesh, 3);
    nav.mesh.search_counter = 1000000001;
    faces[1]->visit_stamp = 3;  // what the first stamp after the reset will be
    EXPECT_EQ(nav.scene.search_nav_faces(core::Vec3(1.5f, 0.5f, 0.5f), faces[0]), faces[1]);
    EXPECT_EQ(nav.mesh.search_counter, 3);
    // Each search takes a new stamp: the same search answers again.
    EXPECT_EQ(nav.scene.search_nav_faces(core::Vec3(1.5f, 0.5f, 0.5f), faces[0]), faces[1]);
    EXPECT_EQ(nav.mesh.search_counter, 6);
}

}  // namespace zyn::scene

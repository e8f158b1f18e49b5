// Module meshes (meshes.txt) over a real resource manager: the table read,
// the lookup by exact name, and the instances each record places: scaled,
// then turned about x, y and z, then moved.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/files/text_file_reader.h"
#include "resources/files/module_meshes.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

class ModuleMeshesTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // One position at (1, 2, 3) in a mesh named "point"; "track" is the
        // fallback of a name the resources lack.
        ASSERT_TRUE(read_brf(brf_bytes(R"(
shader plain
  flags 0x20000000
end
material default
  shader plain
end
mesh point
  material default
  position 1 2 3
  position 1 2 3
  position 1 2 3
  vertex 0 0xFFFFFFFF 0 0 1 0 0
  vertex 1 0xFFFFFFFF 0 0 1 0 0
  vertex 2 0xFFFFFFFF 0 0 1 0 0
  face 0 1 2
end
mesh track
  material default
  box 0 0 0  1 1 1
end
)"),
                             "module_meshes.brf"));
        manager->bind_mesh_materials();
        manager->sort_meshes();
    }
    void TearDown() override
    {
        module_meshes().clear();
        ResourceTest::TearDown();
    }
    int32_t read(const std::string& text)
    {
        write_file("meshes.txt", text);
        core::TextFileReader reader;
        EXPECT_TRUE(reader.open(core::EngineString("meshes.txt")));
        return read_module_meshes(reader);
    }
    static core::Vec3 first_position(const Mesh& mesh) { return mesh.get_positions().front().rest; }
};

void expect_near(const core::Vec3& got, const core::Vec3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(ModuleMeshesTest, AnInstanceIsScaledThenTurnedAboutXYAndZThenMoved)
{
    struct Case {
        const char* record;
        core::Vec3 point;  // where (1, 2, 3) ends up
    };
    // (1, 2, 3) scaled by (2, 1, 1) is (2, 2, 3). Turned 90 degrees about x:
    // (2, -3, 2); then about the turned frame's y (the old z) and z axes.
    const Case cases[] = {
        {"plain 0 point 0 0 0 0 0 0 1 1 1", {1.0f, 2.0f, 3.0f}},
        {"scaled 0 point 0 0 0 0 0 0 2 1 1", {2.0f, 2.0f, 3.0f}},
        {"moved 0 point 10 0 -1 0 0 0 1 1 1", {11.0f, 2.0f, 2.0f}},
        {"about_x 0 point 0 0 0 90 0 0 1 1 1", {1.0f, -3.0f, 2.0f}},
        {"about_z 0 point 0 0 0 0 0 90 1 1 1", {-2.0f, 1.0f, 3.0f}},
        // Scale before the turn: the x stretch stays on the point's x.
        {"scaled_turned 0 point 0 0 0 0 0 90 2 1 1", {-2.0f, 2.0f, 3.0f}},
        // Turn before the move: the move is not turned.
        {"turned_moved 0 point 5 0 0 0 0 90 1 1 1", {3.0f, 1.0f, 3.0f}},
        // x first, then the frame's own y, then its own z.
        {"x_then_y 0 point 0 0 0 90 90 0 1 1 1", {3.0f, 1.0f, 2.0f}},
        {"x_then_z 0 point 0 0 0 90 0 90 1 1 1", {-2.0f, -3.0f, 1.0f}},
    };
    std::string text = std::to_string(std::size(cases)) + "\n";
    for (const Case& c : cases)
        text += std::string(c.record) + "\n";
    ASSERT_EQ(read(text), static_cast<int32_t>(std::size(cases)));
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) {
        std::unique_ptr<Mesh> instance = create_module_mesh_instance(i);
        ASSERT_NE(instance, nullptr) << cases[i].record;
        expect_near(first_position(*instance), cases[i].point, cases[i].record);
    }
    // The resource mesh itself is left as it was.
    expect_near(first_position(*manager->find_mesh(core::EngineString("point"))), {1.0f, 2.0f, 3.0f}, "resource");
}

TEST_F(ModuleMeshesTest, TheFirstRecordOfANameIsFoundAndAMissingMeshFallsBackToTrack)
{
    ASSERT_EQ(read("4\n"
                   "twice 0 point 0 0 0 0 0 0 1 1 1\n"
                   "twice 1 nothing 0 0 0 0 0 0 1 1 1\n"
                   "twicer 0 point 0 0 0 0 0 0 1 1 1\n"
                   "lost 1 nothing 0 0 0 0 0 0 1 1 1\n"),
              4);
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {{"twice", 0}, {"twicer", 2}, {"twic", -1}, {"lost", 3}, {"", -1}, {"LOST", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(find_module_mesh(core::EngineString(c.name)), c.index) << c.name;

    std::unique_ptr<Mesh> lost = create_module_mesh_instance(3);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(module_meshes()[3].cached_mesh, manager->find_mesh(core::EngineString("track")));
    EXPECT_NE(lost->flags & kModuleMeshMarkedRenderFlag, 0u) << "flag bit 0 marks the copy";
    EXPECT_EQ(create_module_mesh_instance(0)->flags & kModuleMeshMarkedRenderFlag, 0u);
    EXPECT_EQ(create_module_mesh_instance(4), nullptr);
    EXPECT_EQ(create_module_mesh_instance(-1), nullptr);
}

TEST_F(ModuleMeshesTest, ARecordWithAnEmptyNameIsFoundByTheEmptyName)
{
    // An empty word cannot be written in the text; a record made so is found.
    ASSERT_EQ(read("1\nnamed 0 point 0 0 0 0 0 0 1 1 1\n"), 1);
    module_meshes().front().name = core::EngineString("");
    EXPECT_EQ(find_module_mesh(core::EngineString("")), 0);
}

TEST_F(ModuleMeshesTest, ATableWithANumberThatIsNotFiniteIsRefusedWhole)
{
    EXPECT_EQ(read("2\na 0 point 0 0 0 0 0 0 1 1 1\nb 0 point nan 0 0 0 0 0 1 1 1\n"), -1);
    EXPECT_TRUE(module_meshes().empty());
    EXPECT_EQ(read("-3\n"), -1);
    EXPECT_TRUE(module_meshes().empty());
}

}  // namespace

}  // namespace zyn::resources

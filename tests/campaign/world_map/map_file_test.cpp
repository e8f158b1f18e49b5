// Reading "map.txt": the writer's small map as it is, every kind of bad token
// refused with the file and the place named, the end-of-file stop, and the
// Game's reading through the module path (the Sample's real world).

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "campaign/world_map/map_terrain.h"
#include "support/temp_home.h"
#include "campaign/world_map/world_map_fixture.h"

namespace zyn::campaign {

namespace {

// Feeds map text to read_map_mesh, directly or through the Game's read_map_file, and checks the
// mesh or the error. A bad token makes read_map_mesh return false with a message, while a file
// that ends early or cannot be opened goes to the fatal error hook. This hook prints the message
// between tags for the death tests to match and leaves with code 42. It flushes first because
// _Exit need not flush streams, and it runs no destructors or exit handlers.
void print_fatal_and_exit(const core::EngineString& message)
{
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(42);
}

// A unit square: four corners and one face of `face` ("code second n corners").
std::string square_with(const std::string& face) { return "4  0 0 0  1 0 0  1 1 0  0 1 0\n1\n" + face + "\n"; }

// Writes the text to a real file named map.txt, so the error carries a path as it would in the
// game. The home is declared before the reader and therefore outlives it. EXPECT_TRUE is used
// because ASSERT_TRUE cannot return from a function that yields a bool.
bool read_text(const std::string& text, resources::Manifold& mesh, core::EngineString& error)
{
    const test_support::TempHome home;
    const std::string path = home.write_file("map.txt", text);
    core::TextFileReader reader;
    EXPECT_TRUE(reader.open(core::EngineString(path.c_str())));
    return read_map_mesh(reader, mesh, error);
}

using MapFileTest = WorldMapTest;

}  // namespace

TEST_F(MapFileTest, ReadsTheWritersSmallMapWithItsCodesAndNeighbours)
{
    load_fixture_map(false);
    const resources::Manifold& mesh = *map_mesh();
    // 17 x 17 corners enclose 16 x 16 = 256 square faces.
    ASSERT_EQ(mesh.vertices.size(), 17u * 17u);
    ASSERT_EQ(mesh.face_count(), 256);
    // Vertices run row by row along x, so 17 + 3 is x 3, y 1. Its height is 0.1 x 3 + 0.05 x 1 =
    // 0.35.
    EXPECT_EQ(mesh.vertices[17 + 3].position, core::Vec3(3.0f, 1.0f, 0.35f));
    const resources::ManifoldFace& bridge = mesh.faces[fixture_face(7, 4)];
    EXPECT_EQ(bridge.kind, kTerrainBridge);
    EXPECT_EQ(bridge.count, 4);
    // Neighbours are listed by edge, starting with the lower y and going round: y - 1, x + 1, y +
    // 1, x - 1.
    EXPECT_EQ(bridge.neighbour,
              (std::array<int32_t, 4>{fixture_face(7, 3), fixture_face(8, 4), fixture_face(7, 5), fixture_face(6, 4)}));
    EXPECT_EQ(mesh.faces[fixture_face(12, 8)].kind, kTerrainPlain);
    EXPECT_EQ(mesh.faces[fixture_face(12, 9)].kind, kTerrainMountain);
    EXPECT_EQ(mesh.faces[fixture_face(8, 13)].kind, kTerrainOcean);
}

TEST_F(MapFileTest, KeepsTheSecondCodeAndANegativeTerrainCode)
{
    resources::Manifold mesh;
    core::EngineString error;
    // The terrain code is signed, while the second code may use the full unsigned 32-bit range:
    // 4294967295 must arrive with all bits set.
    ASSERT_TRUE(read_text(square_with("-3 4294967295 4 0 1 2 3"), mesh, error)) << error.c_str();
    EXPECT_EQ(mesh.faces[0].kind, -3);
    EXPECT_EQ(mesh.faces[0].flags, 0xFFFFFFFFu);
}

TEST_F(MapFileTest, RefusesEveryTokenThatBreaksTheFormatNamingTheFileAndPlace)
{
    struct Case {
        std::string text;
        std::string message;  // after the file's path
    };
    // Each text has one fault. Numbers are checked before their meaning: 4.5 corners fails as a
    // number, 5 corners as a count. The highest corner index follows from the vertex count, so
    // four vertices allow 0 to 3. 1e40 is well formed but too large for a float, so it is refused
    // like inf.
    const Case cases[] = {
        {square_with("3 0 5 0 1 2 3 0"), ", face 0: 5 corners (a face has 3 to 4)"},
        {square_with("3 0 17 0 1 2 3 0 1 2 3 0 1 2 3 0 1 2 3 0"), ", face 0: 17 corners (a face has 3 to 4)"},
        {square_with("3 0 2 0 1"), ", face 0: 2 corners (a face has 3 to 4)"},
        {square_with("3 0 4 0 1 2 4"), ", face 0: the corner index \"4\" is not a whole number from 0 to 3"},
        {square_with("3 0 4 0 -1 2 3"), ", face 0: the corner index \"-1\" is not a whole number from 0 to 3"},
        {square_with("40000 0 4 0 1 2 3"),
         ", face 0: the terrain code \"40000\" is not a whole number from -32768 to 32767"},
        {square_with("3 -2147483649 4 0 1 2 3"),
         ", face 0: the second code \"-2147483649\" is not a whole number from -2147483648 to 4294967295"},
        {square_with("3 0 4.5 0 1 2 3"),
         ", face 0: the corner count \"4.5\" is not a whole number from 0 to 2147483647"},
        {square_with("3x 0 4 0 1 2 3"), ", face 0: the terrain code \"3x\" is not a whole number from -32768 to 32767"},
        {"-1\n0\n", ": the vertex count \"-1\" is not a whole number from 0 to 2147483647"},
        {"1 0 0 0\n-2\n", ": the face count \"-2\" is not a whole number from 0 to 2147483647"},
        {"2 0 0 0 1 abc 0\n0\n", ", vertex 1: the y \"abc\" is not a finite number"},
        {"2 0 0 0 1 1 nan\n0\n", ", vertex 1: the height \"nan\" is not a finite number"},
        {"1 inf 0 0\n0\n", ", vertex 0: the x \"inf\" is not a finite number"},
        {"1 1e40 0 0\n0\n", ", vertex 0: the x \"1e40\" is not a finite number"},
    };
    for (const Case& c : cases) {
        resources::Manifold mesh;
        core::EngineString error;
        EXPECT_FALSE(read_text(c.text, mesh, error)) << c.text;
        const std::string message = error.c_str();
        // The message begins with the temporary directory, which changes, so the search starts at
        // the file name.
        EXPECT_NE(message.find("map.txt" + c.message), std::string::npos) << c.text << " gave: " << message;
        // A refused file leaves nothing behind, even when its vertices were read in full before
        // the bad face.
        EXPECT_TRUE(mesh.vertices.empty() && mesh.faces.empty()) << c.text;
    }
}

TEST_F(MapFileTest, AShortFileEndsAtTheReadersEndOfFileError)
{
    // The face promises 4 corners but lists 2, so the reader runs out of tokens. That ends the
    // process instead of returning false, hence the death test. The hook is set inside the
    // statement, so it exists only in the child process.
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            resources::Manifold mesh;
            core::EngineString error;
            (void)read_text(square_with("3 0 4 0 1"), mesh, error);
        },
        ::testing::ExitedWithCode(42), "<fatal>.*Unexpected End of File while reading file: .*map.txt</fatal>");
}

TEST_F(MapFileTest, TheGameReadsMapTxtFromItsModuleOnceTheMapIsBuiltNoMore)
{
    // The file name is appended directly to module_path, so the path has to end with a slash.
    campaign().module_path = core::EngineString((test_support::source_dir() + "/game/Modules/Sample/").c_str());
    campaign().read_map_file();
    ASSERT_NE(map_mesh(), nullptr);
    EXPECT_GT(map_mesh()->face_count(), 2000);
    EXPECT_FALSE(map_mesh()->edges.empty());

    // Once the map is built, a later game of the module keeps it.
    resources::Manifold* built = map_mesh();
    // Set by hand to stand for a finished map. The next path has no map.txt, and a read from it
    // would be fatal, so coming through with the same mesh pointer shows that no file was opened.
    world_map_cells().world_map_loaded = true;
    campaign().module_path = core::EngineString("/nowhere/");
    campaign().read_map_file();
    EXPECT_EQ(map_mesh(), built);
}

TEST_F(MapFileTest, AMissingMapFileIsFatalWithItsPath)
{
    // The home is left empty, so opening map.txt is what fails.
    const test_support::TempHome home;
    campaign().module_path = core::EngineString((home.path() + "/").c_str());
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            campaign().read_map_file();
        },
        ::testing::ExitedWithCode(42), "<fatal>.*Unable to open file .*/map.txt</fatal>");
}

TEST_F(MapFileTest, ADamagedMapFileIsFatalWithTheFileAndFaceNamed)
{
    const test_support::TempHome home;
    (void)home.write_file("map.txt", square_with("3 0 6 0 1 2 3 0 1"));
    // The same kind of fault that read_map_mesh reports by returning false is fatal when the Game
    // reads the file. The parentheses in the pattern are escaped because it is a regular
    // expression.
    campaign().module_path = core::EngineString((home.path() + "/").c_str());
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            campaign().read_map_file();
        },
        ::testing::ExitedWithCode(42), "<fatal>.*/map.txt, face 0: 6 corners \\(a face has 3 to 4\\)</fatal>");
}

}  // namespace zyn::campaign

// The world map's drawn terrain on the writer's small map (16 x 16 unit
// faces from (0, 0): plain west, a river in column 7 with a bridge at row
// 4 and a lake around (8, 13), a mountain wall in column 12, steppe east
// of it): the chunks the map is cut into and the layer meshes each gets.

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "campaign/clock/map_step_state.h"
#include "campaign/world_map/map_terrain_build.h"
#include "campaign/world_map/world_map_fixture.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"

namespace zyn::campaign {

namespace {

class MapTerrainBuildTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        forget_map_terrain_materials();
    }
    void TearDown() override
    {
        forget_map_terrain_materials();
        WorldMapTest::TearDown();
    }

    static std::set<std::string> layer_names(const scene::Entity& chunk)
    {
        std::set<std::string> names;
        for (const auto& mesh : chunk.meshes)
            names.insert(mesh->material_name.c_str());
        return names;
    }
};

TEST_F(MapTerrainBuildTest, AnAxisIsCutIntoTheCeilingOfItsExtentOverTheChunkSize)
{
    struct Case {
        float extent;
        int32_t chunks;
    };
    // The chunk size is (extent + 5) / 8, so no extent needs more than 8.
    const Case cases[] = {{16.0f, 7}, {3.0f, 3}, {80.0f, 8}, {60.0f, 8}, {1000.0f, 8}, {0.5f, 1}, {0.0f, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(map_chunk_count(c.extent), c.chunks) << c.extent;
        EXPECT_LE(map_chunk_count(c.extent), kMapChunkLimit);
    }
}

TEST_F(MapTerrainBuildTest, EachChunkHasOneMeshForEachLayerOfTheTerrainsItsFacesTouch)
{
    load_fixture_map();
    campaign().build_map_terrain();
    const WorldMapCells& cells = world_map_cells();
    ASSERT_TRUE(cells.chunks_built);
    EXPECT_EQ(cells.chunks_x, 7);
    EXPECT_EQ(cells.chunks_y, 7);
    struct Case {
        int32_t x, y;
        std::set<std::string> layers;
    };
    // Chunks of 2.625 units: column i holds the faces whose first corner's
    // x lies in [2.625 i, 2.625 (i + 1)). The bridge face is drawn by the
    // river layer only; the plain faces beside the river take no river
    // layer; column 6 starts past every face's first corner.
    const Case cases[] = {
        {0, 0, {"map_plain"}},
        {2, 0, {"map_plain", "map_river"}},
        {2, 1, {"map_plain", "map_river"}},
        {3, 0, {"map_plain"}},
        {4, 0, {"map_mountain", "map_steppe", "map_plain"}},
        {5, 0, {"map_steppe"}},
        {6, 0, {}},
        {6, 6, {}},
    };
    for (const Case& c : cases) {
        const scene::Entity* chunk = cells.world_map_cell_entities[c.x][c.y];
        ASSERT_NE(chunk, nullptr) << c.x << ", " << c.y;
        EXPECT_EQ(layer_names(*chunk), c.layers) << c.x << ", " << c.y;
        EXPECT_EQ(chunk->meshes.size(), c.layers.size()) << c.x << ", " << c.y;
    }
    for (int32_t i = 0; i < WorldMapCells::kCells; ++i)
        for (int32_t j = 0; j < WorldMapCells::kCells; ++j)
            EXPECT_EQ(cells.world_map_cell_entities[i][j] != nullptr, i < 7 && j < 7) << i << ", " << j;
}

TEST_F(MapTerrainBuildTest, EveryFaceIsDrawnOnceByTheLayerOfItsOwnTerrainAndTheWaterIsListed)
{
    load_fixture_map();
    campaign().build_map_terrain();
    const WorldMapCells& cells = world_map_cells();
    // Each face of the map is whole in the layer of its own class (a quad as
    // two triangles; the bridge in the river's); the layers that fade over
    // it draw it again, so the own layers' triangles are at least twice the faces.
    size_t triangles = 0;
    for (int32_t i = 0; i < cells.chunks_x; ++i)
        for (int32_t j = 0; j < cells.chunks_y; ++j)
            for (const auto& mesh : cells.world_map_cell_entities[i][j]->meshes) {
                triangles += mesh->faces.size();
                EXPECT_EQ(mesh->visibility_mask(), kMapLayerVisibility);
                for (const resources::MeshFace& face : mesh->faces)
                    for (const uint16_t v : face.vertices)
                        ASSERT_LT(v, mesh->vertices.size());
            }
    EXPECT_GE(triangles, 2u * map_mesh()->faces.size());
    const MapWaterMeshes& water = campaign().map_water_meshes;
    EXPECT_FALSE(water.ocean.empty());
    EXPECT_FALSE(water.river.empty());
    EXPECT_FALSE(water.foam.empty());
    EXPECT_FALSE(water.reverse_foam.empty());
    for (const MapWaterMesh& entry : water.river)
        EXPECT_EQ(std::string(entry.mesh->material_name.c_str()), "map_river");
    EXPECT_EQ(campaign().map_lit_entities.size(), 49u);
}

TEST_F(MapTerrainBuildTest, AFaceWhoseFirstCornerLiesOnAChunksUpperBoundBelongsToTheNextChunk)
{
    // 11 plain quads of 1 unit in a row: the extent 11 gives chunks of
    // exactly 2 units, so the first corners at x 2, 4, 6, 8 and 10 lie on
    // the upper bounds of the chunks before them.
    std::string text = "24\n";
    for (int32_t y = 0; y <= 1; ++y)
        for (int32_t x = 0; x <= 11; ++x)
            text += std::to_string(x) + " " + std::to_string(y) + " 0\n";
    text += "11\n";
    for (int32_t x = 0; x < 11; ++x)
        text += "3 0 4 " + std::to_string(x) + " " + std::to_string(x + 1) + " " + std::to_string(x + 13) + " " +
                std::to_string(x + 12) + "\n";
    load_map(m_home.write_file("edge_map.txt", text), true);
    campaign().build_map_terrain();
    const WorldMapCells& cells = world_map_cells();
    ASSERT_EQ(cells.chunks_x, 6);
    ASSERT_EQ(cells.chunks_y, 2);
    for (int32_t i = 0; i < cells.chunks_x; ++i) {
        const scene::Entity& chunk = *cells.world_map_cell_entities[i][0];
        ASSERT_EQ(chunk.meshes.size(), 1u) << i;
        // Two quads (four triangles) a chunk; the last chunk holds only x 10.
        EXPECT_EQ(chunk.meshes.front()->faces.size(), i < 5 ? 4u : 2u) << i;
        EXPECT_TRUE(cells.world_map_cell_entities[i][1]->meshes.empty()) << i;
    }
}

TEST_F(MapTerrainBuildTest, ALayerFadesOutAtTheCornersItsTerrainDoesNotReach)
{
    load_fixture_map();
    campaign().build_map_terrain();
    // The steppe layer of the mountain chunk covers the wall's faces too
    // (column 12, whose east corners at x 13 the steppe shares): opaque on
    // the steppe's corners, clear on the wall's west corners at x 12, which
    // only the wall and the plain use.
    const scene::Entity& chunk = *world_map_cells().world_map_cell_entities[4][0];
    const auto steppe = std::find_if(chunk.meshes.begin(), chunk.meshes.end(), [](const auto& mesh) {
        return std::string(mesh->material_name.c_str()) == "map_steppe";
    });
    ASSERT_NE(steppe, chunk.meshes.end());
    const float cx = chunk.frame.origin.x;
    int32_t opaque = 0;
    int32_t clear = 0;
    for (const resources::MeshVertex& vertex : (*steppe)->vertices) {
        const float x = (*steppe)->positions[vertex.position_index].rest.x + cx;
        const uint32_t alpha = vertex.color >> 24;
        if (x > 12.5f) {
            EXPECT_EQ(alpha, 255u) << x;
            ++opaque;
        } else {
            EXPECT_EQ(alpha, 0u) << x;
            ++clear;
        }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);
}

}  // namespace

}  // namespace zyn::campaign

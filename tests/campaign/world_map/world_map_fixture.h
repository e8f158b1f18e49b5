#pragma once
// The world map for tests: the writer's small map (16 x 16 unit cells from
// (0, 0) on the plane z = 0.1 x + 0.05 y; a river in column 7 through a lake
// around (8, 13), a bridge at (7, 4); a mountain wall in column 12 with a
// pass at row 8; plain west of the wall, steppe east of it) read as the
// world map's mesh, optionally with the map scene built over it, and a Game
// with parties behind the global pointer. The map goes again at the end.

#include <string>

#include <gtest/gtest.h>

#include "campaign/game_party_fixture.h"
#include "campaign/world_map/map_file.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map_cells.h"
#include "core/files/text_file_reader.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "scene/scene.h"
#include "support/source_dir.h"

namespace zyn::campaign {

inline std::string fixture_map_path()
{
    return test_support::source_dir() + "/tests/campaign/world_map/data/fixture_map.txt";
}

// The fixture map's face at (column, row).
constexpr int32_t fixture_face(int32_t column, int32_t row) { return row * 16 + column; }

inline void clear_world_map() { release_world_map(world_map_cells()); }

class WorldMapTest : public GamePartyTest {
protected:
    void TearDown() override
    {
        clear_world_map();
        GamePartyTest::TearDown();
    }

    // Reads map text from a file into the world map's mesh.
    static void load_map(const std::string& path, bool with_scene)
    {
        clear_world_map();
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
        world_map_cells().world_map_mesh = std::make_unique<resources::Manifold>();
        core::EngineString error;
        ASSERT_TRUE(read_map_mesh(reader, *world_map_cells().world_map_mesh, error)) << error.c_str();
        if (with_scene)
            build_map_scene_grid();
    }
    static void load_fixture_map(bool with_scene = true) { load_map(fixture_map_path(), with_scene); }

    // The terrain code of the face under (x, y), or -1 outside the map.
    static int32_t terrain_at(float x, float y)
    {
        const resources::FaceBody* face = find_map_face(x, y);
        if (!face)
            return -1;
        return map_mesh()->faces[static_cast<size_t>(face->owner)].kind;
    }
};

}  // namespace zyn::campaign

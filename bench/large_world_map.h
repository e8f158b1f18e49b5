#pragma once
// The benchmarks' large world map: the world map writer's large world
// (256 x 256 quads of 1.25 units, 65,536 faces, centred on (0, 0)) written
// into a temporary "map.txt", read the way the campaign reads its map, and
// the map scene built over it (the scene's grid, side costs, regions, one
// face body per face). Built once per program, on first use; the map mesh
// and scene stay the campaign's globals until the program ends.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "campaign/world_map/map_file.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map_cells.h"
#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"
#include "generated_file.h"
#include "resources/bodies/manifold.h"
#include "world_map_shapes.h"

constexpr int32_t kLargeWorldSide = 256;

// The map mesh with its scene, or the program ends with the reason.
inline zyn::resources::Manifold& large_world_map()
{
    static zyn::resources::Manifold* mesh = [] {
        const GeneratedFile file("map.txt", zyn::tools::write_grid_map(zyn::tools::large_world_shape(kLargeWorldSide)));
        zyn::core::TextFileReader reader;
        zyn::campaign::WorldMapCells& cells = zyn::campaign::world_map_cells();
        cells.world_map_mesh = std::make_unique<zyn::resources::Manifold>();
        zyn::core::EngineString error;
        if (!reader.open(zyn::core::EngineString(file.path().c_str())) ||
            !zyn::campaign::read_map_mesh(reader, *cells.world_map_mesh, error)) {
            std::fprintf(stderr, "the large world map was not read: %s\n", error.c_str());
            std::exit(1);
        }
        cells.world_map_loaded = true;
        zyn::campaign::build_map_scene_grid();
        return zyn::campaign::map_mesh();
    }();
    return *mesh;
}

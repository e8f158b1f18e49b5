// zyn_terrain_dump: generates the terrain of a terrain code and describes it.
//   zyn_terrain_dump <code> [<module folder> [<heights.pgm>]]
// Prints the grid, the height range, the river and the layer shares; with a
// module folder its Data\ground_specs.txt is read first; with a picture name
// the heights are written as a grey PGM (river bed black, banks dark).

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/text/engine_string.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/loading/module_record_files.h"

namespace {

// Rows run from the highest y down to 0 because a PGM's first row is the top of the picture, so
// larger y ends up at the top and x grows to the right.
void write_picture(const zyn::scene::TerrainGenerator& g, const std::string& path, float low, float high)
{
    std::ofstream out(path, std::ios::binary);
    // The picture has one pixel per vertex, and a grid has one more vertex than cells each way: 50
    // cells give 51 pixels. With P5 and a maximum of 255, each pixel is a single byte.
    out << "P5\n" << g.cells_x + 1 << " " << g.cells_y + 1 << "\n255\n";
    for (int32_t y = g.cells_y; y >= 0; --y) {
        for (int32_t x = 0; x <= g.cells_x; ++x) {
            const zyn::scene::TerrainVertex& v = g.vertex(x, y);
            // The height range is stretched over 0 to 255: with low 2 and high 12, a height of 7
            // gives 0.5 * 255, cut to 127. Flat ground has high equal to low and would divide by
            // zero, so it gets the middle grey.
            int32_t grey = high > low ? static_cast<int32_t>((v.z - low) / (high - low) * 255.0f) : 128;
            // The bed is tested first, so a vertex with both flags comes out black. A bank is
            // capped at 40, not set to it, so lower banks stay darker.
            if (v.flags & zyn::scene::kVertexRiverBed)
                grey = 0;
            else if (v.flags & zyn::scene::kVertexRiverBank)
                grey = std::min(grey, 40);
            out.put(static_cast<char>(std::clamp(grey, 0, 255)));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zyn_terrain_dump <terrain code> [<module folder> [<heights.pgm>]]\n");
        return 2;
    }
    if (argc >= 3)
        zyn::script::load_ground_specs_file(zyn::core::EngineString((std::string(argv[2]) + "/").c_str()));
    zyn::scene::TerrainGenerator& generator = zyn::scene::terrain_generator();
    generator.code.parse(zyn::core::EngineString(argv[1]));
    generator.site_name = "dump";
    zyn::scene::DetachedTerrainScene scene;
    generator.generate(scene, nullptr, false);

    // The limits start the wrong way round so that the first vertex replaces both. The loops
    // include cells_x and cells_y themselves, since they walk vertices, not cells.
    float low = 1e30f;
    float high = -1e30f;
    int32_t bed = 0;
    int32_t bank = 0;
    for (int32_t x = 0; x <= generator.cells_x; ++x) {
        for (int32_t y = 0; y <= generator.cells_y; ++y) {
            const zyn::scene::TerrainVertex& v = generator.vertex(x, y);
            low = std::min(low, v.z);
            high = std::max(high, v.z);
            bed += (v.flags & zyn::scene::kVertexRiverBed) ? 1 : 0;
            bank += (v.flags & zyn::scene::kVertexRiverBank) ? 1 : 0;
        }
    }
    std::printf("code %s\n", generator.code.to_text().c_str());
    std::printf("region %s, %d x %d cells of %g m (%g x %g m)\n",
                zyn::scene::terrain_region_name(generator.code.region_type()), generator.cells_x, generator.cells_y,
                generator.cell_size, generator.extent_x, generator.extent_y);
    std::printf("heights %.3f .. %.3f, noise scale %.3f\n", low, high, generator.height_noise_scale);
    std::printf("river: %d bed vertices, %d bank vertices, widened %d times\n", bed, bank, generator.river_widen_steps);
    std::printf("steep cells %d, gradient-noise calls %lld\n", generator.count_steep_cells(),
                static_cast<long long>(generator.noise_calls));
    std::printf("layers (ground spec: share of the cells):");
    for (int32_t m = 0; m < zyn::scene::kGroundLayerCount; ++m) {
        // A negative ground_spec means the layer has no ground here, so it is left out of the
        // list.
        if (generator.layers[static_cast<size_t>(m)].ground_spec < 0)
            continue;
        // The share is the mean coverage over the cells: coverage 1 in a quarter of them and 0
        // elsewhere prints 25.0%.
        double share = 0.0;
        for (int32_t x = 0; x < generator.cells_x; ++x)
            for (int32_t y = 0; y < generator.cells_y; ++y)
                share += generator.cell(x, y).coverage[static_cast<size_t>(m)];
        std::printf(" %d:%d %.1f%%", m, generator.layers[static_cast<size_t>(m)].ground_spec,
                    100.0 * share / (generator.cells_x * generator.cells_y));
    }
    std::printf("\n");
    // The picture reuses the limits found above, so its grey scale spans the printed height range.
    if (argc >= 4)
        write_picture(generator, argv[3], low, high);
    return 0;
}

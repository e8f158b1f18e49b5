#pragma once
// The world maps this tool writes: a grid of square cells, one quad face per
// cell with a terrain code, and a height for every grid corner. The Sample's
// world, a small map for tests and the benchmarks' large map are all drawn
// as a terrain code per cell and a height per corner, then written in the
// "map.txt" text form.

#include <cstdint>
#include <functional>
#include <string>

namespace zyn::tools {

struct GridMapShape {
    float min_x = 0.0f;  // the map's south-west corner
    float min_y = 0.0f;
    float cell_size = 1.0f;
    int32_t columns = 0;
    int32_t rows = 0;
    std::function<int32_t(int32_t column, int32_t row)> terrain;  // the code of each cell
    std::function<float(float x, float y)> height;                // the ground's height at a corner
};

// The "map.txt" text of a grid map: corners row by row from the south-west,
// faces row by row, each counter-clockwise seen from above.
std::string write_grid_map(const GridMapShape& shape);

GridMapShape sample_world_shape();
GridMapShape fixture_map_shape();
// A large world for benchmarks: side x side cells of 1.25 units centred on
// (0, 0), with the Sample's kinds of terrain (sea, shore, lakes, rivers with
// bridges, mountain walls with passes and forested flanks, forests, steppe,
// plain, snow, desert); the same side always gives the same map.
GridMapShape large_world_shape(int32_t side);

}  // namespace zyn::tools

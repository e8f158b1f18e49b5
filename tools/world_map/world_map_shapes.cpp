#include "world_map_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "campaign/world_map/map_terrain.h"

namespace zyn::tools {

namespace {

void append_line(std::string& out, const char* format, auto... values)
{
    char line[128];
    const int written = std::snprintf(line, sizeof line, format, values...);
    if (written > 0)
        out.append(line, static_cast<size_t>(written));
}

// Rounded to the thousandth, with no negative zero, so that the text is the
// same on every machine.
float tidy(float value)
{
    const float rounded = std::round(value * 1000.0f) / 1000.0f;
    return rounded == 0.0f ? 0.0f : rounded;
}

// The Sample's world: 64 x 48 cells of 1.25 units over x -20..60, y -15..45.
// The sea lies to the west behind a shore; a river runs from the north edge
// through a lake and south to row 13, then west to the sea, and one bridge
// crosses it between Westmarch and Eastford. East of Eastford a mountain
// wall closes the map from south to north but for one pass; beyond it snow
// to the north and desert to the south. The bandits hide in a forest west of
// the river.
constexpr float kSampleMinX = -20.0f;
constexpr float kSampleMinY = -15.0f;
constexpr float kSampleCell = 1.25f;
constexpr int32_t kSampleColumns = 64;
constexpr int32_t kSampleRows = 48;
constexpr int32_t kRiverColumn = 34;      // x 22.5 .. 23.75
constexpr int32_t kRiverBendRow = 13;     // y 1.25 .. 2.5, where it turns west
constexpr int32_t kBridgeRow = 21;        // y 11.25 .. 12.5
constexpr int32_t kWallFirstColumn = 47;  // x 38.75 .. 45 with its forested flanks
constexpr int32_t kWallLastColumn = 51;
constexpr int32_t kPassFirstRow = 28;  // y 20 .. 22.5
constexpr int32_t kPassLastRow = 29;

float coast_x(float y) { return -12.0f + 2.0f * std::sin(y * 0.2f); }

bool in_lake(float x, float y)
{
    const float dx = (x - 22.0f) / 6.0f;
    const float dy = (y - 33.0f) / 4.0f;
    return dx * dx + dy * dy < 1.0f;
}

int32_t sample_terrain(int32_t column, int32_t row)
{
    const float x = kSampleMinX + (static_cast<float>(column) + 0.5f) * kSampleCell;
    const float y = kSampleMinY + (static_cast<float>(row) + 0.5f) * kSampleCell;
    if (x < coast_x(y))
        return campaign::kTerrainOcean;
    if (in_lake(x, y))
        return campaign::kTerrainOcean;
    if (column == kRiverColumn && row == kBridgeRow)
        return campaign::kTerrainBridge;
    if ((column == kRiverColumn && row >= kRiverBendRow) || (row == kRiverBendRow && column < kRiverColumn))
        return campaign::kTerrainRiver;
    if (x < coast_x(y) + 1.5f)
        return campaign::kTerrainShore;
    if (column >= kWallFirstColumn && column <= kWallLastColumn) {
        if (row >= kPassFirstRow && row <= kPassLastRow)
            return campaign::kTerrainSteppe;
        return column == kWallFirstColumn || column == kWallLastColumn ? campaign::kTerrainMountainForest
                                                                       : campaign::kTerrainMountain;
    }
    if (column > kWallLastColumn)
        return y > 22.0f ? campaign::kTerrainSnow : campaign::kTerrainDesert;
    const float fx = x - 20.0f;
    const float fy = y - 18.0f;
    if (fx * fx + fy * fy < 25.0f)
        return campaign::kTerrainPlainForest;
    return row < kRiverBendRow ? campaign::kTerrainSteppe : campaign::kTerrainPlain;
}

float sample_height(float x, float y)
{
    float z = 0.3f + 0.15f * std::sin(0.31f * x) * std::cos(0.23f * y);
    const float ridge = std::max(0.0f, 1.0f - std::fabs(x - 41.875f) / 4.0f);
    const float pass = (y - 21.25f) / 1.5f;
    z += 4.0f * ridge * (1.0f - 0.85f * std::exp(-pass * pass));
    const float sea = coast_x(y) - x;
    if (sea > 0.0f)
        z -= std::min(1.0f, 0.2f * sea);
    const float dx = (x - 22.0f) / 6.0f;
    const float dy = (y - 33.0f) / 4.0f;
    z -= 0.5f * std::max(0.0f, 1.0f - (dx * dx + dy * dy));
    return z;
}

// The map for tests: 16 x 16 unit cells from (0, 0), on a tilted plane
// (z = 0.1 x + 0.05 y) so that every face is flat and its height known. A
// river runs north-south in column 7 through a lake around (8, 13), with a
// bridge at row 4; a mountain wall fills column 12 but for a pass at row 8.
constexpr int32_t kFixtureSize = 16;
constexpr int32_t kFixtureRiverColumn = 7;
constexpr int32_t kFixtureBridgeRow = 4;
constexpr int32_t kFixtureWallColumn = 12;
constexpr int32_t kFixturePassRow = 8;

int32_t fixture_terrain(int32_t column, int32_t row)
{
    const float dx = static_cast<float>(column) + 0.5f - 8.0f;
    const float dy = static_cast<float>(row) + 0.5f - 13.0f;
    if (dx * dx + dy * dy < 6.25f)
        return campaign::kTerrainOcean;
    if (column == kFixtureRiverColumn)
        return row == kFixtureBridgeRow ? campaign::kTerrainBridge : campaign::kTerrainRiver;
    if (column == kFixtureWallColumn)
        return row == kFixturePassRow ? campaign::kTerrainPlain : campaign::kTerrainMountain;
    return column > kFixtureWallColumn ? campaign::kTerrainSteppe : campaign::kTerrainPlain;
}

}  // namespace

std::string write_grid_map(const GridMapShape& shape)
{
    std::string out;
    const int32_t corners_x = shape.columns + 1;
    append_line(out, "%d\n", corners_x * (shape.rows + 1));
    for (int32_t row = 0; row <= shape.rows; ++row) {
        for (int32_t column = 0; column < corners_x; ++column) {
            const float x = shape.min_x + static_cast<float>(column) * shape.cell_size;
            const float y = shape.min_y + static_cast<float>(row) * shape.cell_size;
            append_line(out, "%.3f %.3f %.3f\n", static_cast<double>(tidy(x)), static_cast<double>(tidy(y)),
                        static_cast<double>(tidy(shape.height(x, y))));
        }
    }
    append_line(out, "%d\n", shape.columns * shape.rows);
    for (int32_t row = 0; row < shape.rows; ++row) {
        for (int32_t column = 0; column < shape.columns; ++column) {
            const int32_t corner = row * corners_x + column;
            append_line(out, "%d 0 4 %d %d %d %d\n", shape.terrain(column, row), corner, corner + 1,
                        corner + 1 + corners_x, corner + corners_x);
        }
    }
    return out;
}

GridMapShape sample_world_shape()
{
    return {kSampleMinX, kSampleMinY, kSampleCell, kSampleColumns, kSampleRows, sample_terrain, sample_height};
}

GridMapShape fixture_map_shape()
{
    return {0.0f,
            0.0f,
            1.0f,
            kFixtureSize,
            kFixtureSize,
            fixture_terrain,
            [](float x, float y) { return 0.1f * x + 0.05f * y; }};
}

}  // namespace zyn::tools

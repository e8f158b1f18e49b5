#include <algorithm>
#include <cmath>

#include "campaign/world_map/map_terrain.h"
#include "world_map_shapes.h"

namespace zyn::tools {

namespace {

// A large world of side x side cells of 1.25 units, centred on (0, 0), drawn
// from smooth functions alone (no random draws) so that one side always
// gives the same map. It has every kind the Sample has: sea and shore to
// the west, lakes, two rivers from the north edge to the south edge with a
// bridge every sixth of the way, an east-west mountain wall and a
// north-south one with forested flanks and passes, forests on every kind of
// land, steppe, plain, snow to the north and desert to the south.
constexpr float kLargeCell = 1.25f;

// A land code's forest: 10 steppe, 11 plain, 12 snow, 13 desert.
constexpr int32_t kForestOffset = 8;

// Positions as shares of the map's width and height, 0 at the west or south edge.
constexpr float kCoastShare = 0.07f;
constexpr float kShoreShare = 0.012f;
constexpr float kRiverShares[] = {0.34f, 0.66f};
constexpr int32_t kBridgesPerRiver = 6;
constexpr float kWallRowShare = 0.45f;  // the east-west wall
constexpr float kWallFromShare = 0.40f;
constexpr float kWallToShare = 0.95f;
constexpr int32_t kWallPasses = 5;          // gaps of kPassCells columns, evenly spread
constexpr float kRidgeColumnShare = 0.82f;  // the north-south wall
constexpr float kRidgeFromShare = 0.55f;
constexpr float kRidgeToShare = 0.92f;
constexpr int32_t kRidgePasses = 3;
constexpr int32_t kPassCells = 3;
constexpr float kSnowShare = 0.82f;
constexpr float kDesertShare = 0.16f;

struct Lake {
    float u, v, radius_u, radius_v;
};
constexpr Lake kLakes[] = {
    {0.20f, 0.70f, 0.05f, 0.035f},
    {0.50f, 0.25f, 0.04f, 0.06f},
    {0.55f, 0.80f, 0.06f, 0.03f},
    {0.85f, 0.30f, 0.03f, 0.04f},
};

struct LargeWorld {
    int32_t side = 0;

    [[nodiscard]] float share(int32_t cell) const
    {
        return (static_cast<float>(cell) + 0.5f) / static_cast<float>(side);
    }
    [[nodiscard]] int32_t cell_of(float value_share) const
    {
        return static_cast<int32_t>(std::floor(value_share * static_cast<float>(side)));
    }
    [[nodiscard]] static float coast(float v) { return kCoastShare + 0.025f * std::sin(v * 13.0f); }
    // The river's column in a row: a slow meander about its share.
    [[nodiscard]] int32_t river_column(float river_share, int32_t row) const
    {
        const float v = share(row);
        return cell_of(river_share + 0.02f * std::sin(v * 7.0f + river_share * 10.0f));
    }
    // A river cell, or the cells that join its column in one row to the next.
    [[nodiscard]] bool is_river(int32_t column, int32_t row) const
    {
        for (const float river : kRiverShares) {
            const int32_t here = river_column(river, row);
            const int32_t below = row > 0 ? river_column(river, row - 1) : here;
            if (column >= std::min(here, below) && column <= std::max(here, below))
                return true;
        }
        return false;
    }
    [[nodiscard]] bool is_bridge_row(int32_t row) const
    {
        const int32_t spacing = std::max(side / kBridgesPerRiver, 1);
        return row % spacing == spacing / 2;
    }
    [[nodiscard]] static bool in_lake(float u, float v)
    {
        for (const Lake& lake : kLakes) {
            const float du = (u - lake.u) / lake.radius_u;
            const float dv = (v - lake.v) / lake.radius_v;
            if (du * du + dv * dv < 1.0f)
                return true;
        }
        return false;
    }
    // Whether `cell` falls in one of `passes` gaps spread over [from, to).
    [[nodiscard]] static bool in_pass(int32_t cell, int32_t from, int32_t to, int32_t passes)
    {
        const int32_t spacing = std::max((to - from) / (passes + 1), 1);
        const int32_t offset = (cell - from) % spacing;
        return cell > from + kPassCells && offset < kPassCells;
    }
    // 0 off a wall, 1 on its crest, 2 on its forested flank.
    [[nodiscard]] int32_t wall_part(int32_t column, int32_t row) const
    {
        const float u = share(column);
        const float v = share(row);
        if (u >= kWallFromShare && u < kWallToShare) {
            const int32_t crest = cell_of(kWallRowShare + 0.01f * std::sin(u * 11.0f));
            const int32_t off = std::abs(row - crest);
            if (off <= 1 && !in_pass(column, cell_of(kWallFromShare), cell_of(kWallToShare), kWallPasses))
                return off == 0 ? 1 : 2;
        }
        if (v >= kRidgeFromShare && v < kRidgeToShare) {
            const int32_t crest = cell_of(kRidgeColumnShare + 0.01f * std::sin(v * 9.0f));
            const int32_t off = std::abs(column - crest);
            if (off <= 1 && !in_pass(row, cell_of(kRidgeFromShare), cell_of(kRidgeToShare), kRidgePasses))
                return off == 0 ? 1 : 2;
        }
        return 0;
    }
    [[nodiscard]] static bool in_forest(float u, float v)
    {
        return std::sin(u * 37.0f) * std::cos(v * 29.0f) + 0.5f * std::sin((u + v) * 53.0f) > 0.95f;
    }
    [[nodiscard]] int32_t terrain(int32_t column, int32_t row) const
    {
        const float u = share(column);
        const float v = share(row);
        if (u < coast(v) || in_lake(u, v))
            return campaign::kTerrainOcean;
        if (is_river(column, row))
            return is_bridge_row(row) ? campaign::kTerrainBridge : campaign::kTerrainRiver;
        if (u < coast(v) + kShoreShare)
            return campaign::kTerrainShore;
        switch (wall_part(column, row)) {
        case 1:
            return campaign::kTerrainMountain;
        case 2:
            return campaign::kTerrainMountainForest;
        default:
            break;
        }
        int32_t land = campaign::kTerrainPlain;
        if (v > kSnowShare)
            land = campaign::kTerrainSnow;
        else if (v < kDesertShare)
            land = campaign::kTerrainDesert;
        else if (u > 0.5f + 0.1f * std::sin(v * 5.0f))
            land = campaign::kTerrainSteppe;
        return in_forest(u, v) ? land + kForestOffset : land;
    }
    [[nodiscard]] float height(float x, float y) const
    {
        const float extent = static_cast<float>(side) * kLargeCell;
        const float u = x / extent + 0.5f;
        const float v = y / extent + 0.5f;
        float z = 0.3f + 0.15f * std::sin(0.31f * x) * std::cos(0.23f * y);
        const float wall = (v - kWallRowShare) * static_cast<float>(side) / 2.0f;
        if (u >= kWallFromShare && u < kWallToShare)
            z += 3.0f * std::exp(-wall * wall);
        const float ridge = (u - kRidgeColumnShare) * static_cast<float>(side) / 2.0f;
        if (v >= kRidgeFromShare && v < kRidgeToShare)
            z += 3.0f * std::exp(-ridge * ridge);
        const float sea = coast(v) - u;
        if (sea > 0.0f)
            z -= std::min(1.0f, 20.0f * sea);
        return z;
    }
};

}  // namespace

GridMapShape large_world_shape(int32_t side)
{
    const LargeWorld world{side};
    const float half = static_cast<float>(side) * kLargeCell / 2.0f;
    return {-half,
            -half,
            kLargeCell,
            side,
            side,
            [world](int32_t column, int32_t row) { return world.terrain(column, row); },
            [world](float x, float y) { return world.height(x, y); }};
}

}  // namespace zyn::tools

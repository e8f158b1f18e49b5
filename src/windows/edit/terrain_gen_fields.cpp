/*
 * Converts terrain settings between a terrain code, plain fields and slider places. write_code and
 * read_code are counterparts and must cover the same fields, or a setting would be lost on the way
 * through a code. The slider functions come in pairs that undo each other within the slider's
 * range.
 */
#include "windows/edit/terrain_gen_fields.h"

#include <algorithm>

namespace zyn::windows {

// The position here is the list index, which need not equal the region's own value;
// terrain_gen_region_entry searches for it.
const scene::TerrainRegion kTerrainGenRegions[kTerrainGenRegionCount] = {
    scene::TerrainRegion::kSteppe,       scene::TerrainRegion::kPlain,        scene::TerrainRegion::kSnow,
    scene::TerrainRegion::kDesert,       scene::TerrainRegion::kForest,       scene::TerrainRegion::kSnowForest,
    scene::TerrainRegion::kSteppeForest, scene::TerrainRegion::kDesertForest,
};

const char* const kTerrainGenPolygonSizes[kTerrainGenPolygonSizeCount] = {"2 meters", "3 meters", "4 meters",
                                                                          "5 meters"};

namespace {

constexpr float kTerrainSizeBase = 140.0f;
constexpr float kTerrainSizeSpan = 700.0f;
constexpr float kTerrainSizeMost = 840.0f;
constexpr float kTerrainHillBase = 10.0f;
constexpr float kTerrainHillSpan = 100.0f;
constexpr float kTerrainPercent = 100.0f;
constexpr int32_t kTerrainMostSize = 1023;

}  // namespace

int32_t terrain_gen_region_entry(int32_t region_type)
{
    for (int32_t i = 0; i < kTerrainGenRegionCount; ++i) {
        if (static_cast<int32_t>(kTerrainGenRegions[i]) == region_type)
            return i;
    }
    return -1;
}

void TerrainGenFields::write_code(scene::TerrainCode& code) const
{
    code.set_disable_grass(disable_grass);
    code.set_place_river(place_river);
    code.set_deep_water(deep_water);
    // Larger sizes are cut to 1023. Sizes from terrain_size_from_slider end at 840 and pass
    // unchanged.
    code.set_size_x(std::min(size_x, static_cast<float>(kTerrainMostSize)));
    code.set_size_y(std::min(size_y, static_cast<float>(kTerrainMostSize)));
    code.set_hill_height(hill_height);
    code.set_valley(valley);
    // The order is terrain, river, flora, and read_code must fill the array in the same order.
    for (int32_t i = 0; i < 3; ++i)
        code.set_seed(i, seeds[i]);
    code.set_ruggedness(ruggedness);
    code.set_vegetation(vegetation);
    code.set_region_type(region_type);
    code.set_polygon_size(polygon_size);
}

void TerrainGenFields::read_code(const scene::TerrainCode& code)
{
    disable_grass = code.disable_grass();
    place_river = code.place_river() ? 1 : 0;
    deep_water = code.deep_water() ? 1 : 0;
    size_x = static_cast<float>(code.size_x());
    size_y = static_cast<float>(code.size_y());
    hill_height = static_cast<float>(code.hill_height());
    // The code gives whole percent, the field holds a fraction: 50 becomes 0.5.
    valley = static_cast<float>(code.valley()) / kTerrainPercent;
    seeds[0] = code.terrain_seed();
    seeds[1] = code.river_seed();
    seeds[2] = code.flora_seed();
    ruggedness = code.ruggedness();
    vegetation = static_cast<float>(code.vegetation()) / kTerrainPercent;
    region_type = code.region_type();
    polygon_size = code.polygon_size();
}

// 140 gives place 0, 840 gives 1, and a size below 140 gives a negative place.
float terrain_size_slider(float size) { return (size - kTerrainSizeBase) / kTerrainSizeSpan; }

float terrain_size_from_slider(float place)
{
    // Place 0.5 gives 0.5 * 700 + 140 = 490. The clamp matters only for places outside 0..1.
    return std::clamp(place * kTerrainSizeSpan + kTerrainSizeBase, 0.0f, kTerrainSizeMost);
}

float terrain_hill_slider(float hill_height) { return (hill_height - kTerrainHillBase) / kTerrainHillSpan; }

// Not clamped: places 0 to 1 give heights 10 to 110.
float terrain_hill_from_slider(float place) { return place * kTerrainHillSpan + kTerrainHillBase; }

float terrain_ruggedness_slider(int32_t ruggedness) { return static_cast<float>(ruggedness) / kTerrainPercent; }

// The cast drops the fraction, so 0.309 gives 30.
int32_t terrain_ruggedness_from_slider(float place) { return static_cast<int32_t>(place * kTerrainPercent); }

}  // namespace zyn::windows

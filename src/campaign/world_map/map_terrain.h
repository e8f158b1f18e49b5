#pragma once
// The terrain codes of world-map faces (a face's signed 16-bit code; the
// map mesh reads its low three bits: 0 water, 1 impassable, 2 to 6 land)
// and how many of them the terrain weights count.

#include <cstdint>

namespace zyn::campaign {

constexpr int32_t kTerrainOcean = 0;
constexpr int32_t kTerrainMountain = 1;
constexpr int32_t kTerrainSteppe = 2;
constexpr int32_t kTerrainPlain = 3;
constexpr int32_t kTerrainSnow = 4;
constexpr int32_t kTerrainDesert = 5;
constexpr int32_t kTerrainBridge = 7;  // land parties and ships both cross it
constexpr int32_t kTerrainRiver = 8;
constexpr int32_t kTerrainMountainForest = 9;
constexpr int32_t kTerrainPlainForest = 11;
constexpr int32_t kTerrainShore = 21;
constexpr int32_t kTerrainFoam = 22;
constexpr int32_t kTerrainReverseFoam = 23;

// Codes 10 to 13 slow land parties.
constexpr int32_t kFirstSlowTerrain = 10;
constexpr int32_t kLastSlowTerrain = 13;
// A ship that would land here counts it as water.
constexpr int32_t kTerrainShipLanding = 15;

[[nodiscard]] constexpr bool is_water_terrain(int32_t code) { return (code & 7) == 0; }
// Land parties walk it: a land kind, or the bridge both cross.
[[nodiscard]] constexpr bool is_land_terrain(int32_t code)
{
    return ((code & 7) >= 2 && (code & 7) <= 6) || code == kTerrainBridge;
}
[[nodiscard]] constexpr bool is_slow_terrain(int32_t code)
{
    return code >= kFirstSlowTerrain && code <= kLastSlowTerrain;
}

// Codes 0 to 15 count in the terrain weights around the main party.
constexpr int32_t kWeightedTerrainCodes = 16;

}  // namespace zyn::campaign

#pragma once
// TerrainGenFields: what the terrain generator window's controls show, as
// the fields of a terrain code: sizes and hill height in metres and percent,
// valley and vegetation as fractions, the switches, the region and polygon
// size, and the three seeds. write_code and read_code carry them to and from
// a code; the slider helpers give each slider's place for a field and the
// field for a slider's place, so a code pasted or typed shows on the
// controls as it will generate.

#include <cstdint>

#include "scene/terrain/terrain_code.h"

namespace zyn::windows {

// Seeds are drawn below this.
constexpr int32_t kTerrainSeedRange = 1791873;
// The region list's entries by index.
constexpr int32_t kTerrainGenRegionCount = 8;
extern const scene::TerrainRegion kTerrainGenRegions[kTerrainGenRegionCount];
constexpr int32_t kTerrainGenPolygonSizeCount = 4;
extern const char* const kTerrainGenPolygonSizes[kTerrainGenPolygonSizeCount];

// The entry of the region list that shows the type; -1 when none does.
[[nodiscard]] int32_t terrain_gen_region_entry(int32_t region_type);

struct TerrainGenFields {
    float size_x = 150.0f;
    float size_y = 150.0f;
    float hill_height = 100.0f;
    float valley = 0.5f;
    int32_t ruggedness = 30;
    float vegetation = 0.8f;
    int32_t region_type = static_cast<int32_t>(scene::TerrainRegion::kPlain);
    int32_t polygon_size = 0;
    int32_t place_river = 0;
    int32_t deep_water = 0;
    int32_t disable_grass = 0;
    int32_t seeds[3] = {0, 0, 0};  // terrain, river, flora

    void write_code(scene::TerrainCode& code) const;
    void read_code(const scene::TerrainCode& code);
};

// Slider places 0..1 and back.
[[nodiscard]] float terrain_size_slider(float size);
[[nodiscard]] float terrain_size_from_slider(float place);  // 140..840 metres
[[nodiscard]] float terrain_hill_slider(float hill_height);
[[nodiscard]] float terrain_hill_from_slider(float place);
[[nodiscard]] float terrain_ruggedness_slider(int32_t ruggedness);
[[nodiscard]] int32_t terrain_ruggedness_from_slider(float place);

}  // namespace zyn::windows

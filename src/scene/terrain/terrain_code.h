#pragma once
// TerrainCode: the six 32-bit words from which the terrain generator rebuilds
// the same ground every time. Sites keep it as text; scene objects and AI
// meshes stored with a site lie on the ground it makes, so the meaning of
// every field and the text form are a stored format.
//
//   word  bits   field           range
//   0     0-30   terrain_seed    heightmap stage
//   1     0-30   river_seed      river, smoothing and ground-layer stages
//   1     31     deep_water      deeper, narrower river
//   2     0-30   flora_seed      ground paint, flora, tint noise
//   3     0-9    size_x          metres, 0..1023
//   3     10-19  size_y          metres, 0..1023
//   3     31     place_river
//   4     0-6    valley          percent, 0..99
//   4     7-13   hill_height     percent, 0..127 (100 = as generated)
//   4     14-20  ruggedness      0..127, read as at most 99
//   4     21-27  vegetation      percent, 0..99
//   4     28-31  region_type     TerrainRegion
//   5     0-1    polygon_size    cell size 2, 3, 4 or 5 m
//   5     2-3    disable_grass   non-zero: no grass
// Text form: "0x" and 48 lower-case hexadecimal digits, word 5 first.
// Bits not listed are kept as parsed; setters touch only their own bits.

#include <array>
#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::scene {

// Each forest kind is its open kind plus 8 (River is 8).
enum class TerrainRegion : int32_t {
    kWater = 0,
    kMountain = 1,
    kSteppe = 2,
    kPlain = 3,
    kSnow = 4,
    kDesert = 5,
    kRiver = 8,
    kMountainForest = 9,
    kSteppeForest = 10,
    kForest = 11,
    kSnowForest = 12,
    kDesertForest = 13,
};
constexpr int32_t kTerrainRegionCount = 16;
// The name the terrain generator window shows; "unknown" for 6, 7, 14, 15 and values outside 0..15.
const char* terrain_region_name(int32_t region_type);

constexpr int32_t kTerrainCodeWords = 6;
constexpr int32_t kTerrainCodeTextLength = 50;

struct TerrainCode {
    std::array<uint32_t, kTerrainCodeWords> words{};

    [[nodiscard]] int32_t terrain_seed() const { return static_cast<int32_t>(words[0] & 0x7FFFFFFFu); }
    [[nodiscard]] int32_t river_seed() const { return static_cast<int32_t>(words[1] & 0x7FFFFFFFu); }
    [[nodiscard]] bool deep_water() const { return (words[1] >> 31) != 0; }
    [[nodiscard]] int32_t flora_seed() const { return static_cast<int32_t>(words[2] & 0x7FFFFFFFu); }
    [[nodiscard]] int32_t size_x() const { return static_cast<int32_t>(words[3] & 0x3FFu); }
    [[nodiscard]] int32_t size_y() const { return static_cast<int32_t>((words[3] >> 10) & 0x3FFu); }
    [[nodiscard]] bool place_river() const { return (words[3] >> 31) != 0; }
    [[nodiscard]] int32_t valley() const { return static_cast<int32_t>(words[4] & 0x7Fu); }
    [[nodiscard]] int32_t hill_height() const { return static_cast<int32_t>((words[4] >> 7) & 0x7Fu); }
    [[nodiscard]] int32_t ruggedness() const { return static_cast<int32_t>((words[4] >> 14) & 0x7Fu); }
    [[nodiscard]] int32_t vegetation() const { return static_cast<int32_t>((words[4] >> 21) & 0x7Fu); }
    [[nodiscard]] int32_t region_type() const { return static_cast<int32_t>(words[4] >> 28); }
    [[nodiscard]] int32_t polygon_size() const { return static_cast<int32_t>(words[5] & 3u); }
    [[nodiscard]] int32_t disable_grass() const { return static_cast<int32_t>((words[5] >> 2) & 3u); }

    // "0x%.8x%.8x%.8x%.8x%.8x%.8x" of words 5 down to 0: always 50 characters.
    [[nodiscard]] core::EngineString to_text() const;
    // All words 0, then hexadecimal groups of 8 from the end of the text
    // (after an optional "0x" or "0X"): the last 8 digits are word 0. A
    // character that is no hexadecimal digit counts as 0.
    void parse(const core::EngineString& text);

    // Setters clamp from above only: a negative argument keeps its low bits,
    // except where the comment says otherwise. A word index outside 0..2 is ignored.
    void set_seed(int32_t word_index, int32_t value);  // low 31 bits = min(value, 0x7FFFFFFF)
    void set_deep_water(int32_t value);                // min(value, 1)
    void set_place_river(int32_t value);               // min(value, 1)
    void set_disable_grass(int32_t value);             // min(value, 2)
    void set_polygon_size(int32_t value);              // min(value, 3)
    void set_size_x(float metres);                     // truncated, min(., 1023)
    void set_size_y(float metres);
    void set_hill_height(float percent);  // truncated; negative gives 0; min(., 127)
    void set_ruggedness(int32_t value);   // min(value, 127)
    void set_valley(float fraction);      // round(f x 100), halves down; negative gives 0; min(., 99)
    void set_vegetation(float fraction);
    void set_region_type(int32_t value);  // min(value, 15)

    bool operator==(const TerrainCode&) const = default;
};

}  // namespace zyn::scene

#pragma once
// GroundPaint: per-vertex data painted over a generated terrain and stored in
// the site's scene-object file: up to eleven ground layers laid on top of the
// generated ones, the elevation layer (height offsets) and the leveling layer
// (ARGB tints). The mission fills it from the file and hands it to the
// terrain generator.
//
// Blob layout (after the magic 0xFF4AD1A6 and the int32 byte count in the
// scene-object file; little-endian, no padding):
//   int32 layer count (above 13 reads as 13)
//   int32 vertices_x, int32 vertices_y
//   per layer: int32 id, string name (int32 n + n bytes), int32 has_data,
//     with data: vertices_x x vertices_y values in x-major order
//     (index y + x * vertices_y) as alternating runs:
//       int32 count of default values (0, or 0xFFFFFFFF for the leveling layer),
//       int32 count of literal values, then the values: one byte each
//       (weight = byte / 255) for ordinary layers, four bytes each for the
//       elevation (float) and leveling (ARGB) layers,
//       then the next default run, and so on until every value is filled.
//     Only the first default count may be 0; every later count is at least 1.
// The two special layers are the last two: elevation = count - 2, leveling = count - 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::scene {

constexpr int32_t kPaintLayerCount = 13;
constexpr int32_t kElevationLayerId = -7793;
constexpr int32_t kLevelingLayerId = -12565;
constexpr uint32_t kGroundPaintMagic = 0xFF4AD1A6u;
// Painted grids follow terrains of at most 251 vertices a side; a larger
// count than this is damage, not paint.
constexpr int32_t kMaxPaintVertices = 1024;
// The largest height offset, up or down, in metres the elevation layer holds;
// a larger one, an infinity or not a number is damage.
constexpr float kMaxPaintElevation = 10000.0f;

struct PaintLayer {
    core::EngineString name;
    int32_t id = -1;  // ground spec index, kElevationLayerId, kLevelingLayerId, or -1
    // Empty, or vertices_x x vertices_y words: float bits of a weight (ordinary
    // layers) or of a height offset (elevation), or an ARGB colour (leveling).
    std::vector<uint32_t> data;

    [[nodiscard]] bool has_data() const { return !data.empty(); }
};

struct GroundPaint {
    int32_t layer_count = 0;  // 0..13
    int32_t elevation_layer = -1;
    int32_t leveling_layer = -1;
    std::array<PaintLayer, kPaintLayerCount> layers;
    int32_t vertices_x = 0;
    int32_t vertices_y = 0;

    // Frees every layer's data, sets the ids to -1 and the count to 0.
    void clear();
    // Reads a blob (layout above). A layer's name that names a ground spec
    // replaces its id by the spec's index. False, with the reason and byte
    // position in `error`, when the blob is damaged (an elevation outside
    // kMaxPaintElevation or not a number included); the paint is then unchanged.
    [[nodiscard]] bool read(const uint8_t* bytes, size_t size, core::EngineString& error);
    // Writes the blob of the first layer_count layers (shortest runs).
    void write(std::vector<uint8_t>& blob) const;

    // The word of layer `layer` at vertex (x, y); the caller keeps x, y in range and the layer's data present.
    [[nodiscard]] uint32_t word_at(int32_t layer, int32_t x, int32_t y) const;
    [[nodiscard]] float float_at(int32_t layer, int32_t x, int32_t y) const;
};

}  // namespace zyn::scene

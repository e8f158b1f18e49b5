/*
 * Bounds a ground paint section by the terrain it will cover and only then lets the paint decode
 * it. ground_paint_limits() works out the vertex counts from the terrain code, and
 * read_ground_paint() holds the header's width and height against them before paint.read() runs.
 * Either refusal is logged and returns false.
 */
#include "mission/start/mission_ground_paint.h"

#include <algorithm>

#include "core/files/little_endian.h"
#include "core/log/log.h"
#include "core/math/numeric_helpers.h"
#include "core/text/engine_string.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_code.h"
#include "scene/terrain/terrain_records.h"

namespace zyn::mission {

namespace {

constexpr size_t kHeaderBytes = 12;   // int32 layer count, int32 width, int32 height
constexpr int32_t kCellSizeBase = 2;  // metres: polygon size 0..3 gives cells of 2..5 m

int32_t int_at(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<int32_t>(static_cast<uint32_t>(core::load_le(bytes.data() + offset, 4)));
}

}  // namespace

GroundPaintLimits ground_paint_limits(const scene::TerrainCode& code)
{
    // As the terrain generator sizes its grid from the code.
    const float cell_size = static_cast<float>(code.polygon_size() + kCellSizeBase);
    // A size of 100 with polygon size 1 gives 3 m cells, so 33 cells and 34 vertices, unless the
    // scene's cell bounds clamp the count.
    const int32_t cells_x = std::clamp(core::truncate_float_to_int32(static_cast<float>(code.size_x()) / cell_size),
                                       scene::kMinTerrainCells, scene::kMaxTerrainCells);
    const int32_t cells_y = std::clamp(core::truncate_float_to_int32(static_cast<float>(code.size_y()) / cell_size),
                                       scene::kMinTerrainCells, scene::kMaxTerrainCells);
    return {cells_x + 1, cells_y + 1};
}

bool read_ground_paint(const std::vector<uint8_t>& section, const GroundPaintLimits& limits,
                       const core::EngineString& site_id, scene::GroundPaint& paint)
{
    paint.clear();
    // int_at() does no bounds check, so the header is looked at only when all 12 bytes exist; a
    // shorter section goes straight to paint.read().
    if (section.size() >= kHeaderBytes) {
        const int32_t layers = int_at(section, 0);
        const int32_t width = int_at(section, 4);
        const int32_t height = int_at(section, 8);
        if (layers < 0 || width < 0 || height < 0 || width > limits.vertices_x || height > limits.vertices_y) {
            core::log_warning("Ground paint of site %s refused: %d layers of %d x %d vertices on a terrain of %d x %d",
                              site_id.c_str(), layers, width, height, limits.vertices_x, limits.vertices_y);
            return false;
        }
    }
    core::EngineString error;
    if (!paint.read(section.data(), section.size(), error)) {
        core::log_warning("Ground paint of site %s refused: %s", site_id.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace zyn::mission

/*
 * Reads a site's ground paint after checking its header against the terrain it must lie on. The
 * caller first gets the largest vertex grid from ground_paint_limits, then passes it to
 * read_ground_paint, which logs a refusal and returns false.
 */
#include "mission/mission_ground_paint.h"

#include <algorithm>

#include "core/engine_string.h"
#include "core/little_endian.h"
#include "core/log.h"
#include "core/numeric_helpers.h"
#include "scene/ground_paint.h"
#include "scene/terrain_code.h"
#include "scene/terrain_records.h"

namespace zyn::mission {

namespace {

constexpr size_t kHeaderBytes = 12;  // int32 layer count, int32 width, int32 height
constexpr int32_t kCellSizeBase = 2;  // metres: polygon size 0..3 gives cells of 2..5 m

int32_t int_at(const std::vector<uint8_t>& bytes, size_t offset)
{
    // A stored value with its top bit set comes out negative, which the header check refuses. The
    // caller must make sure four bytes follow the offset.
    return static_cast<int32_t>(static_cast<uint32_t>(load_le(bytes.data() + offset, 4)));
}

}  // namespace

GroundPaintLimits ground_paint_limits(const TerrainCode& code)
{
    // As the terrain generator sizes its grid from the code.
    const float cell_size = static_cast<float>(code.polygon_size() + kCellSizeBase);
    // Size 1000 with polygon size 1 gives 3 m cells and 333 of them, before clamping.
    const int32_t cells_x = std::clamp(truncate_float_to_int32(static_cast<float>(code.size_x()) / cell_size),
                                       kMinTerrainCells, kMaxTerrainCells);
    const int32_t cells_y = std::clamp(truncate_float_to_int32(static_cast<float>(code.size_y()) / cell_size),
                                       kMinTerrainCells, kMaxTerrainCells);
    // A row of cells has one more vertex than cells.
    return {cells_x + 1, cells_y + 1};
}

bool read_ground_paint(const std::vector<uint8_t>& section, const GroundPaintLimits& limits,
                       const EngineString& site_id, GroundPaint& paint)
{
    // Emptied first, so a header refusal leaves no earlier paint behind.
    paint.clear();
    // A section too short for a header skips the check and is left to paint.read to judge.
    if (section.size() >= kHeaderBytes) {
        const int32_t layers = int_at(section, 0);
        const int32_t width = int_at(section, 4);
        const int32_t height = int_at(section, 8);
        if (layers < 0 || width < 0 || height < 0 || width > limits.vertices_x || height > limits.vertices_y) {
            log_warning("Ground paint of site %s refused: %d layers of %d x %d vertices on a terrain of %d x %d",
                        site_id.c_str(), layers, width, height, limits.vertices_x, limits.vertices_y);
            return false;
        }
    }
    EngineString error;
    if (!paint.read(section.data(), section.size(), error)) {
        log_warning("Ground paint of site %s refused: %s", site_id.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace zyn::mission

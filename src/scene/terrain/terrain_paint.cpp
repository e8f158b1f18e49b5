// Ground paint on the generated terrain: paint layer i becomes ground layer
// i + 4, above the generated layers 0 to 3; the elevation layer offsets the
// generated heights and the leveling layer tints the ground.

#include <algorithm>

#include "core/files/little_endian.h"
#include "core/log/log.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/ground_spec.h"

namespace zyn::scene {

namespace {

constexpr int32_t kFirstPaintedLayer = 4;

}  // namespace

void TerrainGenerator::reset_ground_paint(GroundPaint& paint) const
{
    paint.clear();
    paint.vertices_x = cells_x + 1;
    paint.vertices_y = cells_y + 1;
    paint.layer_count = kPaintLayerCount;
    for (int32_t i = 0; i < kPaintLayerCount - 2; ++i) {
        paint.layers[static_cast<size_t>(i)].name = "none";
        paint.layers[static_cast<size_t>(i)].id = -1;
    }
    paint.elevation_layer = kPaintLayerCount - 2;
    paint.leveling_layer = kPaintLayerCount - 1;
    paint.layers[static_cast<size_t>(paint.elevation_layer)].name = "ground_elevation";
    paint.layers[static_cast<size_t>(paint.elevation_layer)].id = kElevationLayerId;
    paint.layers[static_cast<size_t>(paint.leveling_layer)].name = "ground_leveling";
    paint.layers[static_cast<size_t>(paint.leveling_layer)].id = kLevelingLayerId;
}

void TerrainGenerator::apply_ground_paint_layer(const GroundPaint& paint, int32_t index)
{
    if (index < 0 || index >= paint.layer_count || index >= kPaintLayerCount)
        return;
    const PaintLayer& layer = paint.layers[static_cast<size_t>(index)];
    // Data of the wrong size (a paint filled by hand) is taken as no data.
    const size_t expected = static_cast<size_t>(paint.vertices_x > 0 ? paint.vertices_x : 0) *
                            static_cast<size_t>(paint.vertices_y > 0 ? paint.vertices_y : 0);
    const bool has_data = layer.has_data() && layer.data.size() == expected;
    const int32_t columns = std::min(paint.vertices_x, cells_x + 1);
    const int32_t rows = std::min(paint.vertices_y, cells_y + 1);
    const int32_t ground_layer = index + kFirstPaintedLayer;
    const bool special = layer.id == kElevationLayerId || layer.id == kLevelingLayerId;
    if (!special && ground_layer >= kGroundLayerCount) {
        // Only paint layers 0 to 10 have a ground layer to receive them.
        core::log_warning_once("Ground paint layer %d of site %s has no ground layer to receive it; it is ignored",
                               index, site_name.c_str());
        return;
    }
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            TerrainVertex& v = vertex(x, y);
            if (layer.id == kElevationLayerId) {
                v.elevation = has_data ? paint.float_at(index, x, y) : 0.0f;
                v.z = v.elevation + v.base_height;
            } else if (layer.id == kLevelingLayerId) {
                v.tint = has_data ? paint.word_at(index, x, y) : 0xFFFFFFFFu;
            } else {
                v.layer_weight[static_cast<size_t>(ground_layer)] = has_data ? paint.float_at(index, x, y) : 0.0f;
            }
        }
    }
    if (special)
        return;
    GroundLayer& target = layers[static_cast<size_t>(ground_layer)];
    target = GroundLayer();
    // An id past the ground specs names no ground: the layer stays absent.
    target.ground_spec = layer.id < script::kGroundSpecCount ? layer.id : -1;
    if (target.ground_spec >= 0) {
        const script::GroundSpec& spec = script::ground_specs()[static_cast<size_t>(target.ground_spec)];
        target.material_name = spec.material_name;
        target.spec_flags = spec.flags;
        target.uv_scale = spec.uv_scale;
    }
}

}  // namespace zyn::scene

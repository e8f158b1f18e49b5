// The surface stages of terrain generation: which ground specs the layers
// take, then, over the finished heights, smoothing, normals, layer weights,
// the diagonal of every cell, its dominant layers, a last jitter of the
// heights and the layers' coverage of each cell.

#include <algorithm>

#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/ground_spec.h"

namespace zyn::scene {

namespace {

constexpr int32_t kNoSpec = -1;
constexpr int32_t kRiverBedSpec = 8;
constexpr int32_t kWeightOctaves = 4;
constexpr float kWeightNoiseScale = 15.0f;
// A weight must exceed this for its layer to count as the top one; exactly 0.4 does not.
constexpr float kTopLayerWeight = 0.4f;

// The ground specs a region asks for. The colour spec lends its colour and detail material without
// becoming a layer itself.
struct RegionLayers {
    int32_t layer_1;     // b
    int32_t layer_2;     // c, or kNoSpec
    int32_t color_spec;  // a, or kNoSpec
};

// The region comes from a cast number, so the default also catches values that have no enumerator.
RegionLayers region_layers(TerrainRegion region)
{
    switch (region) {
    case TerrainRegion::kSteppe:
        return {5, 3, 3};
    case TerrainRegion::kPlain:
        return {5, 2, 2};
    case TerrainRegion::kSnow:
    case TerrainRegion::kSnowForest:
        return {4, kNoSpec, kNoSpec};
    case TerrainRegion::kDesert:
    case TerrainRegion::kDesertForest:
        return {6, kNoSpec, kNoSpec};
    case TerrainRegion::kSteppeForest:
        return {7, 3, kNoSpec};
    case TerrainRegion::kForest:
        return {7, 2, 7};
    default:
        return {5, 2, kNoSpec};
    }
}

// Returns null for an index outside the table, kNoSpec included, so callers can pass an optional
// choice straight in.
const script::GroundSpec* find_spec(int32_t index)
{
    return index >= 0 && index < script::kGroundSpecCount ? &script::ground_specs()[static_cast<size_t>(index)]
                                                          : nullptr;
}

// Stores the index in any case; without a matching spec the flags, material and scale keep their
// former values.
void assign_spec(GroundLayer& layer, int32_t index)
{
    layer.ground_spec = index;
    if (const script::GroundSpec* spec = find_spec(index)) {
        layer.spec_flags = spec->flags;
        layer.material_name = spec->material_name;
        layer.uv_scale = spec->uv_scale;
    }
}

}  // namespace

// Fills layers 0 to 3 and sets the slope threshold and ground colour. The number and order of the
// draws matter as much as their values, since later stages read on from the same random sequence.
void TerrainGenerator::choose_layers()
{
    // ground_spec alone tells whether a layer is present, so this is enough to mark them all
    // absent, and layer 2 stays so in regions that name no second spec.
    for (GroundLayer& layer : layers)
        layer.ground_spec = kNoSpec;
    assign_spec(layers[0], (core::crt_rand() & 1) != 0 ? 1 : 0);
    core::crt_rand();  // drawn and dropped: the sequence depends on it
    slope_threshold = 0.19f;

    const auto region = static_cast<TerrainRegion>(code.region_type());
    const RegionLayers choice = region_layers(region);
    if (region == TerrainRegion::kSteppe)
        core::crt_rand();
    // Compared with 1 - normal.z, so 0.19 lets layer 1 start to fade at a slope of about 36
    // degrees, and 0.26 at about 42.
    if (region == TerrainRegion::kDesert || region == TerrainRegion::kDesertForest)
        slope_threshold = 0.26f;

    assign_spec(layers[1], choice.layer_1);
    if (choice.layer_2 != kNoSpec)
        assign_spec(layers[2], choice.layer_2);
    assign_spec(layers[3], kRiverBedSpec);

    // Cleared first, so that a region without a detail material does not keep the name from an
    // earlier call.
    layers[1].detail_material_name.clear();
    const script::GroundSpec* color_spec = find_spec(choice.color_spec);
    if (color_spec && color_spec->has_detail_material())
        layers[1].detail_material_name = color_spec->detail_material_name;
    // The colour spec goes before the layer's own: the plain puts spec 5 on layer 1 but takes its
    // colour from spec 2, while the snow regions name no colour spec and use spec 4 of layer 1.
    const script::GroundSpec* ground = color_spec ? color_spec : find_spec(choice.layer_1);
    ground_color = ground ? ground->color : script::kDefaultGroundSpecColor;
}

// Moves each vertex part of the way towards the mean of itself and its neighbours. It works in
// place, so a vertex sees neighbours already smoothed in the rows before it and untouched ones
// after it; another scan order gives another terrain.
void TerrainGenerator::smooth_heights()
{
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            TerrainVertex& v = vertex(x, y);
            float sum = v.z;
            int32_t count = 1;
            for (const GridOffset& d : kNeighbourDirections) {
                if (has_vertex(x + d.x, y + d.y)) {
                    sum += vertex(x + d.x, y + d.y).z;
                    ++count;
                }
            }
            // Peaks may sink faster than pits fill. A vertex at 9 among eight at 0 has the mean 1
            // and delta -8, and falls by 1.6 to 4.8; one at 0 among eight at 9 has delta 8, cut to
            // 2, and rises by 0.4 to 1.2.
            const float delta = std::clamp(sum / static_cast<float>(count) - v.z, -10.0f, 2.0f);
            const float r = core::random_unit_float();
            v.z += (r * 0.4f + 0.2f) * delta;
            v.base_height = v.z;
        }
    }
}

// A vertex's normal sums the normals of the triangles around it in the
// order the stored terrains summed them, which is that of a walk over the
// cells by columns (x outer, y inner), triangle 0 before triangle 1: the
// cells around vertex (x, y) in the order (x-1, y-1), (x-1, y), (x, y-1),
// (x, y). Each vertex gathers its own sum, so both passes walk by rows.
void TerrainGenerator::compute_normals()
{
    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            TerrainCell& c = cell(x, y);
            c.normal[0] = triangle_normal(x, y, 0);
            c.normal[1] = triangle_normal(x, y, 1);
        }
    }
    // Float sums depend on their order, so rearranging these offsets can change the last bits of
    // the normals and what is derived from them.
    static constexpr GridOffset kCellsAround[] = {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}};
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            core::Vec3 sum;
            for (const GridOffset& around : kCellsAround) {
                const int32_t cx = x + around.x;
                const int32_t cy = y + around.y;
                if (cx < 0 || cy < 0 || cx >= cells_x || cy >= cells_y)
                    continue;
                const TerrainCell& c = cell(cx, cy);
                for (int32_t t = 0; t < 2; ++t) {
                    // The split decides how often a cell counts: a vertex on its diagonal belongs
                    // to both triangles and adds both normals, the other two corners add one each.
                    // Changing splits afterwards does not update these sums.
                    for (const GridOffset& corner : kTriangleCorners[c.split][t]) {
                        if (cx + corner.x == x && cy + corner.y == y)
                            sum += c.normal[static_cast<size_t>(t)];
                    }
                }
            }
            TerrainVertex& v = vertex(x, y);
            v.normal = sum;
            v.normal.normalize();
        }
    }
}

// Needs the finished normals and the slope threshold. Layer 1 fades with steepness, layer 2 takes
// a noisy share of layer 1, and layer 3 goes by height.
void TerrainGenerator::compute_layer_weights()
{
    const bool has_layer_2 = layers[2].ground_spec >= 0;
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            TerrainVertex& v = vertex(x, y);
            if (v.z <= 10000.0f) {
                // With the threshold 0.19, layer 1 has full weight down to normal.z = 0.81 and
                // none from about 0.727, a slope of some 43 degrees.
                const float steep = std::clamp((1.0f - v.normal.z - slope_threshold) * 12.0f, 0.0f, 1.0f);
                v.layer_weight[1] = 1.0f - steep;
            }
            if (has_layer_2) {
                // Sampled at grid indices and not metres, so the patches span the same number of
                // cells whatever the cell size.
                const core::Vec3 n = octave_noise(core::Vec3{static_cast<float>(x), static_cast<float>(y), 0.0f},
                                                  kWeightNoiseScale, kWeightOctaves);
                // A noise sum of 0 gives 0.7; from about 0.067 upwards layer 2 takes everything,
                // and below about -0.156 it vanishes.
                const float d = std::clamp((n.x + n.y + n.z) * 4.5f + 0.7f, 0.0f, 1.0f);
                // Read before layer 1 is cleared below; the other way round a full patch of layer
                // 2 would get weight 0.
                v.layer_weight[2] = v.layer_weight[1] * d;
                if (d > 0.99f)
                    v.layer_weight[1] = 0.0f;
            }
            if (place_river && v.z < 0.0f)
                v.layer_weight[3] = 1.0f;
        }
    }
}

// Searches from the highest layer down, so a painted layer wins over the generated ones even where
// their weights are larger. Gives 0 when no layer above the lowest is strong enough, and -1 off
// the grid.
int32_t TerrainGenerator::top_layer(int32_t x, int32_t y) const
{
    if (!has_vertex(x, y))
        return -1;
    const TerrainVertex& v = vertex(x, y);
    for (int32_t m = kGroundLayerCount - 1; m >= 1; --m) {
        if (v.layer_weight[static_cast<size_t>(m)] > kTopLayerWeight)
            return m;
    }
    return 0;
}

// A corner whose top layer differs from both corners beside it gets a
// triangle of its own; otherwise the diagonal that gives the lower surface.
void TerrainGenerator::choose_splits()
{
    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            const int32_t t00 = top_layer(x, y);
            const int32_t t10 = top_layer(x + 1, y);
            const int32_t t11 = top_layer(x + 1, y + 1);
            const int32_t t01 = top_layer(x, y + 1);
            int32_t& split = cell(x, y).split;
            // If (0,1) alone shows layer 2 and the others layer 1, split 1 puts it in the triangle
            // (0,0), (1,1), (0,1) and the other triangle stays pure. In a checkerboard more than
            // one corner qualifies, and the first test decides.
            if (t01 != t11 && t01 != t00) {
                split = 1;
            } else if (t11 != t10 && t11 != t01) {
                split = 0;
            } else if (t10 != t00 && t10 != t11) {
                split = 1;
            } else if (t00 != t10 && t00 != t01) {
                split = 0;
            } else {
                const TerrainVertex& p00 = vertex(x, y);
                const core::Vec3 origin{p00.x, p00.y, p00.z};
                const TerrainVertex& p10 = vertex(x + 1, y);
                const TerrainVertex& p01 = vertex(x, y + 1);
                const TerrainVertex& p11 = vertex(x + 1, y + 1);
                const core::Vec3 a = core::Vec3{p10.x, p10.y, p10.z} - origin;
                const core::Vec3 b = core::Vec3{p01.x, p01.y, p01.z} - origin;
                const core::Vec3 c = core::Vec3{p11.x, p11.y, p11.z} - origin;
                // On an even grid the sign is that of z00 + z11 - z10 - z01. With (0,0) and (1,1)
                // at 0 and the others at 1 it is negative, and split 1 lays the diagonal at 0
                // instead of 1. A flat cell also gets split 1.
                split = a.cross(b).dot(c) <= 0.0f ? 1 : 0;
            }
        }
    }
}

// Takes the first corner, in the order of kTriangleCorners, whose top layer is above 0, not the
// highest of the three: corners showing 1, 3 and 0 give 1. The splits must be chosen before, as
// they decide which corners form a triangle.
void TerrainGenerator::choose_dominant_layers()
{
    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            TerrainCell& c = cell(x, y);
            for (int32_t t = 0; t < 2; ++t) {
                const auto& corners = kTriangleCorners[c.split][t];
                int32_t layer = top_layer(x + corners[0].x, y + corners[0].y);
                if (layer < 1)
                    layer = top_layer(x + corners[1].x, y + corners[1].y);
                if (layer < 1)
                    layer = top_layer(x + corners[2].x, y + corners[2].y);
                c.dominant_layer[static_cast<size_t>(t)] = layer;
            }
        }
    }
}

void TerrainGenerator::jitter_heights()
{
    for (int32_t y = 0; y <= cells_y; ++y) {
        for (int32_t x = 0; x <= cells_x; ++x) {
            TerrainVertex& v = vertex(x, y);
            // Only ground that layers 1 and 2 leave mostly bare is roughened, and only there is a
            // number drawn, so the weights also decide how far the random sequence advances.
            if (v.layer_weight[2] + v.layer_weight[1] < 0.5f) {
                const float r = core::random_unit_float();
                // At most 0.35 of a cell up or down: with 2 m cells and no layer 1 that is 0.7 m.
                // base_height gets the same shift, so painting an elevation later keeps the
                // jitter.
                const float delta = (1.0f - v.layer_weight[1]) * (r - 0.5f) * cell_size * 0.7f;
                v.z += delta;
                v.base_height += delta;
            }
        }
    }
}

// Looks at each corner from above: a layer shows its weight's share of what the higher layers left
// free. With weight 0.5 on layer 2 and 1 on layer 1, each shows half and layer 0 nothing. Each
// corner counts a quarter, so with weights from 0 to 1 a cell's shares add up to at most 1.
void TerrainGenerator::compute_coverage()
{
    static constexpr GridOffset kCorners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            TerrainCell& c = cell(x, y);
            c.coverage.fill(0.0f);
            for (const GridOffset& corner : kCorners) {
                const TerrainVertex& v = vertex(x + corner.x, y + corner.y);
                float remaining = 1.0f;
                for (int32_t m = kGroundLayerCount - 1; m >= 0; --m) {
                    const float w = v.layer_weight[static_cast<size_t>(m)];
                    c.coverage[static_cast<size_t>(m)] += w * remaining * 0.25f;
                    remaining -= w * remaining;
                }
            }
        }
    }
}

}  // namespace zyn::scene

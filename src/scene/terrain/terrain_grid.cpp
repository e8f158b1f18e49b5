#include "scene/terrain/terrain_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/numeric_helpers.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"

namespace zyn::scene {

namespace {

constexpr float kMaxHorizontalSpan = 1e10f;
constexpr float kNoCrossing = std::numeric_limits<float>::infinity();
// Relative to the heights involved: far above the few roundings of float
// arithmetic between a segment's ends or an edge's vertices (about 1e-7 each).
constexpr float kTileTopMargin = 1e-5f;
// And absolutely, for heights near zero, where float steps stop shrinking.
constexpr float kTileTopFloor = 1e-30f;
// Past this size a difference of heights, or one times a span, could run
// out of floats; such heights and segments read every edge.
constexpr float kLargestTiledHeight = 1e15f;

// Clips the ray's parameter range [t0, t1] to lo <= start + dir * t <= hi on one axis.
void clip_axis(float start, float dir, float lo, float hi, float& t0, float& t1)
{
    if (dir == 0.0f) {
        if (start < lo || start > hi)
            t0 = kNoCrossing;  // misses: t0 > t1 from here on
        return;
    }
    float enter = (lo - start) / dir;
    float leave = (hi - start) / dir;
    if (enter > leave)
        std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
}

}  // namespace

void TerrainGrid::init(int32_t cells_x, int32_t cells_y)
{
    m_cells_x = std::max(cells_x, 0);
    m_cells_y = std::max(cells_y, 0);
    m_cells.assign(static_cast<size_t>(m_cells_x + 1) * static_cast<size_t>(m_cells_y + 1), TerrainGridCell{});
    m_tile_tops.clear();
    m_tile_tops_noted = false;
}

void TerrainGrid::note_heights()
{
    m_tile_tops_noted = false;
    const int32_t tiles_x = (m_cells_x >> kTileShift) + 1;
    m_tiles_y = (m_cells_y >> kTileShift) + 1;
    m_tile_tops.assign(static_cast<size_t>(tiles_x) * static_cast<size_t>(m_tiles_y), -kNoCrossing);
    m_largest_height = 0.0f;
    for (int32_t x = 0; x <= m_cells_x; ++x) {
        for (int32_t y = 0; y <= m_cells_y; ++y) {
            const float height = m_cells[index(x, y)].height;
            if (!(std::fabs(height) <= kLargestTiledHeight))
                return;
            m_largest_height = std::max(m_largest_height, std::fabs(height));
            // A vertex on a tile's edge is a corner of the cells on both sides.
            for (int32_t tx = std::max(x - 1, 0) >> kTileShift; tx <= std::min(x, m_cells_x - 1) >> kTileShift; ++tx) {
                for (int32_t ty = std::max(y - 1, 0) >> kTileShift; ty <= std::min(y, m_cells_y - 1) >> kTileShift;
                     ++ty) {
                    float& top =
                        m_tile_tops[static_cast<size_t>(tx) * static_cast<size_t>(m_tiles_y) + static_cast<size_t>(ty)];
                    top = std::max(top, height);
                }
            }
        }
    }
    m_tile_tops_noted = true;
}

void TerrainGrid::sample(const core::Vec2& point, float& height, int32_t& face) const
{
    if (m_cells_x <= 0 || m_cells_y <= 0) {
        height = 0.0f;
        face = -1;
        return;
    }
    const float inv = 1.0f / cell_size;
    const float gx = point.x * inv;
    const float gy = point.y * inv;
    const int32_t x = std::clamp(core::truncate_float_to_int32(gx), 0, m_cells_x - 1);
    const int32_t y = std::clamp(core::truncate_float_to_int32(gy), 0, m_cells_y - 1);
    // Points outside the grid keep the fraction of their own position.
    const float fx = std::fmod(gx, 1.0f);
    const float fy = std::fmod(gy, 1.0f);
    const TerrainGridCell& cell = at(x, y);
    const float h00 = cell.height;
    const float h10 = at(x + 1, y).height;
    const float h01 = at(x, y + 1).height;
    const float h11 = at(x + 1, y + 1).height;
    bool second = false;
    if (cell.flags & kGridCellDiagonal00) {
        if (fx > fy) {
            height = h10 + (h00 - h10) * (1.0f - fx) + (h11 - h10) * fy;
        } else {
            height = h01 + (h00 - h01) * (1.0f - fy) + (h11 - h01) * fx;
            second = true;
        }
    } else if (1.0f - fx > fy) {
        height = h00 + (h10 - h00) * fx + (h01 - h00) * fy;
    } else {
        height = h11 + (h10 - h11) * (1.0f - fy) + (h01 - h11) * (1.0f - fx);
        second = true;
    }
    face = second && (cell.flags & kGridCellTwoFaces) ? cell.face1 : cell.face0;
}

float TerrainGrid::edge_height(int32_t x, int32_t y, bool along_y, float p) const
{
    const float a = at(x, y).height;
    const float b = along_y ? at(x, y + 1).height : at(x + 1, y).height;
    return a + (b - a) * std::clamp(p, 0.0f, 1.0f);
}

// Every cell edge is an edge of both triangles beside it, so along an edge
// the ground is the straight line between its two vertices: testing the
// segment at each edge it crosses agrees exactly with sample().
bool TerrainGrid::segment_clear(const core::Vec3& from, const core::Vec3& to) const
{
    if (m_cells_x <= 0 || m_cells_y <= 0)
        return true;
    for (float v : {from.x, from.y, from.z, to.x, to.y, to.z}) {
        if (!std::isfinite(v))
            return true;  // no point of such a segment lies over the grid
    }
    core::Vec3 dir = to - from;
    float length = dir.length();
    if (length <= core::kNormalizeThreshold) {
        dir = {0.0f, 1.0f, 0.0f};
        length = 0.0f;
    } else {
        dir = dir * (1.0f / length);
    }
    const float size_x = static_cast<float>(m_cells_x) * cell_size;
    const float size_y = static_cast<float>(m_cells_y) * cell_size;
    float t0 = 0.0f;
    float t1 = length;
    clip_axis(from.x, dir.x, origin_x, origin_x + size_x, t0, t1);
    clip_axis(from.y, dir.y, origin_y, origin_y + size_y, t0, t1);
    if (t0 > t1)
        return true;

    const core::Vec3 entry = from + dir * t0;
    const core::Vec3 exit = from + dir * t1;
    const float span = std::sqrt((exit.x - entry.x) * (exit.x - entry.x) + (exit.y - entry.y) * (exit.y - entry.y));
    if (span > kMaxHorizontalSpan)
        return false;
    const float hx = span > 0.0f ? (exit.x - entry.x) / span : 0.0f;
    const float hy = span > 0.0f ? (exit.y - entry.y) / span : 1.0f;

    // Grid traversal from the entry cell, one cell edge at a time.
    const float local_x = (entry.x - origin_x) / cell_size;
    const float local_y = (entry.y - origin_y) / cell_size;
    int32_t cx = std::clamp(core::truncate_float_to_int32(std::floor(local_x)), 0, m_cells_x - 1);
    int32_t cy = std::clamp(core::truncate_float_to_int32(std::floor(local_y)), 0, m_cells_y - 1);
    const int32_t step_x = hx > 0.0f ? 1 : (hx < 0.0f ? -1 : 0);
    const int32_t step_y = hy > 0.0f ? 1 : (hy < 0.0f ? -1 : 0);
    const float delta_x = step_x != 0 ? cell_size / std::fabs(hx) : kNoCrossing;
    const float delta_y = step_y != 0 ? cell_size / std::fabs(hy) : kNoCrossing;
    float next_x = kNoCrossing;
    float next_y = kNoCrossing;
    if (step_x != 0)
        next_x = (origin_x + static_cast<float>(cx + (step_x > 0 ? 1 : 0)) * cell_size - entry.x) / hx;
    if (step_y != 0)
        next_y = (origin_y + static_cast<float>(cy + (step_y > 0 ? 1 : 0)) * cell_size - entry.y) / hy;

    // Where the segment's lower end stands above a tile's top by more than
    // rounding could move the segment's height (a fraction of the way between
    // its ends) or an edge's ground (between the edge's two vertices), no
    // edge in the tile can rise above the segment: its ground is not read.
    // The crossings themselves are walked as before, so every other edge is
    // tested at exactly the same point.
    const float lowest_z = std::min(entry.z, exit.z);
    const float margin = kTileTopMargin * (std::fabs(entry.z) + std::fabs(exit.z) + m_largest_height) + kTileTopFloor;
    const bool tiled = m_tile_tops_noted && std::fabs(entry.z) <= kLargestTiledHeight &&
                       std::fabs(exit.z) <= kLargestTiledHeight;
    const float above_tops = tiled ? lowest_z - margin : -kNoCrossing;

    // Each crossing moves at least one cell on; the bound only guards against rounding.
    const int32_t max_crossings = 2 * (m_cells_x + m_cells_y) + 4;
    for (int32_t crossing = 0; crossing < max_crossings; ++crossing) {
        const bool across_x = next_x < next_y;
        const float s = across_x ? next_x : next_y;
        if (!(s < span))
            return true;
        // The crossed edge runs from vertex (edge_x, edge_y) along y (crossing
        // x) or along x (crossing y); the walk then stands in the cell beyond it.
        int32_t edge_x = cx;
        int32_t edge_y = cy;
        if (across_x) {
            edge_x = cx + (step_x > 0 ? 1 : 0);
            cx += step_x;
            next_x += delta_x;
        } else {
            edge_y = cy + (step_y > 0 ? 1 : 0);
            cy += step_y;
            next_y += delta_y;
        }
        const bool inside = cx >= 0 && cx < m_cells_x && cy >= 0 && cy < m_cells_y;
        // Only from s >= 0: before the entry point the height runs past the
        // segment's ends.
        if (inside && s >= 0.0f && tiled && above_tops > tile_top(cx, cy))
            continue;
        float ground = 0.0f;
        if (inside) {
            const float along = across_x ? (entry.y + hy * s - origin_y) / cell_size - static_cast<float>(cy)
                                         : (entry.x + hx * s - origin_x) / cell_size - static_cast<float>(cx);
            ground = edge_height(edge_x, edge_y, across_x, along);
        }
        const float z = entry.z + (exit.z - entry.z) * s / span;
        if (inside && ground > z)
            return false;
    }
    return true;
}

}  // namespace zyn::scene

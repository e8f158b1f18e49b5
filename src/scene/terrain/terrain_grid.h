#pragma once
// TerrainGrid: the height field of a generated terrain, which answers much
// faster than the collision manifold the two questions agents, missiles and
// the scene ask most: the ground height and face under a point, and whether
// a segment passes above the ground. Each cell is split into two triangles
// along the diagonal the terrain mesh uses, so the answers agree with it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyn::core {
struct Vec2;
struct Vec3;
}  // namespace zyn::core

namespace zyn::scene {

// Cell flags (kept on the cell's lowest vertex).
constexpr uint32_t kGridCellTwoFaces = 1;    // face1 is valid
constexpr uint32_t kGridCellDiagonal00 = 2;  // triangles meet along (0,0)-(1,1), else along (1,0)-(0,1)

// One per vertex; flags and faces describe the cell whose lowest corner the
// vertex is, and mean nothing on the last row and column.
struct TerrainGridCell {
    float height = 0.0f;
    uint32_t flags = 0;
    int32_t face0 = -1;  // collision face of the first triangle or the whole cell
    int32_t face1 = -1;  // of the second triangle
};

class TerrainGrid {
public:
    // Allocates cells_x + 1 columns of cells_y + 1 entries with flags 0 and
    // faces -1; heights are the caller's. Set the origin and cell size before.
    void init(int32_t cells_x, int32_t cells_y);

    // The ground height and face under a point; the point is clamped to the nearest cell.
    void sample(const core::Vec2& point, float& height, int32_t& face) const;
    // Notes the highest vertex of each tile of 4 x 4 cells, once the heights
    // are set: a segment well above the tops of the tiles it passes skips
    // the ground of their edges. Heights not all numbers within 1e15 note nothing.
    void note_heights();
    // True when the segment stays above the ground over the part of it that
    // lies over the grid; false when the ground rises above it at a cell edge.
    [[nodiscard]] bool segment_clear(const core::Vec3& from, const core::Vec3& to) const;

    // Writing through at() may change a height: the tile tops (note_heights)
    // stop counting until noted again.
    [[nodiscard]] TerrainGridCell& at(int32_t x, int32_t y)
    {
        m_tile_tops_noted = false;
        return m_cells[index(x, y)];
    }
    [[nodiscard]] const TerrainGridCell& at(int32_t x, int32_t y) const { return m_cells[index(x, y)]; }
    [[nodiscard]] int32_t cells_x() const { return m_cells_x; }
    [[nodiscard]] int32_t cells_y() const { return m_cells_y; }

    float origin_x = 0.0f;  // world position of vertex (0, 0); the generator sets 0 and sample assumes it
    float origin_y = 0.0f;
    float cell_size = 2.0f;  // metres: 2, 3, 4 or 5

private:
    [[nodiscard]] size_t index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(x) * static_cast<size_t>(m_cells_y + 1) + static_cast<size_t>(y);
    }
    // The ground height on the cell edge from vertex (x, y) along one axis, at fraction p of the edge.
    [[nodiscard]] float edge_height(int32_t x, int32_t y, bool along_y, float p) const;

    [[nodiscard]] float tile_top(int32_t x, int32_t y) const
    {
        return m_tile_tops[static_cast<size_t>(x >> kTileShift) * static_cast<size_t>(m_tiles_y) +
                           static_cast<size_t>(y >> kTileShift)];
    }

    static constexpr int32_t kTileShift = 2;  // tiles of 4 x 4 cells
    std::vector<TerrainGridCell> m_cells;     // column-major: column x holds cells_y + 1 entries
    // Per tile, column-major, the highest height of the vertices on or in it
    // (those of every cell edge in it); valid only while m_tile_tops_noted.
    std::vector<float> m_tile_tops;
    int32_t m_tiles_y = 0;
    float m_largest_height = 0.0f;  // the largest height by size, for rounding margins
    bool m_tile_tops_noted = false;
    int32_t m_cells_x = 0;
    int32_t m_cells_y = 0;
};

}  // namespace zyn::scene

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
constexpr uint32_t kGridCellTwoFaces = 1;     // face1 is valid
constexpr uint32_t kGridCellDiagonal00 = 2;   // triangles meet along (0,0)-(1,1), else along (1,0)-(0,1)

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
    // True when the segment stays above the ground over the part of it that
    // lies over the grid; false when the ground rises above it at a cell edge.
    [[nodiscard]] bool segment_clear(const core::Vec3& from, const core::Vec3& to) const;

    [[nodiscard]] TerrainGridCell& at(int32_t x, int32_t y) { return m_cells[index(x, y)]; }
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

    std::vector<TerrainGridCell> m_cells;  // column-major: column x holds cells_y + 1 entries
    int32_t m_cells_x = 0;
    int32_t m_cells_y = 0;
};

}  // namespace zyn::scene

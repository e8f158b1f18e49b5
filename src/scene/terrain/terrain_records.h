#pragma once
// The records of the terrain generator's grid: ground layers, vertices and
// cells, and the eight neighbour directions that every stage walks.

#include <array>
#include <cstdint>

#include "core/math/color.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::scene {

constexpr int32_t kGroundLayerCount = 15;
constexpr int32_t kMinTerrainCells = 40;
constexpr int32_t kMaxTerrainCells = 250;

// Vertex flag bits.
constexpr uint32_t kVertexRiverBed = 4;
constexpr uint32_t kVertexRiverBank = 16;

// One ground layer of the generated terrain; layer 0 lies lowest.
struct GroundLayer {
    int32_t ground_spec = -1;  // index into the ground specs, -1 when absent
    uint32_t spec_flags = 0;
    core::EngineString material_name;         // the ground's material
    core::EngineString detail_material_name;  // layer 1 only: serves the combined mesh of layers 1 and 2
    float uv_scale = 1.0f;
};

struct TerrainVertex {
    float x = 0.0f;  // metres
    float y = 0.0f;
    float z = 0.0f;                 // the current height
    int32_t mesh_vertex = -1;       // index in the mesh being built
    int32_t collision_vertex = -1;  // index in the collision manifold
    float hill_amplitude = 1.0f;    // 0.1..1.0
    uint32_t flags = 0;             // kVertexRiverBed, kVertexRiverBank
    core::Vec3 normal{0.0f, 0.0f, 1.0f};
    float river_u = 0.0f;  // water texture coordinates
    float river_v = 0.0f;
    float flow_x = 0.0f;  // river flow direction
    float flow_y = 1.0f;
    int32_t river_step = -1;  // the walk step that reached the vertex
    std::array<float, kGroundLayerCount> layer_weight{};
    float base_height = 0.0f;     // before the painted elevation
    float elevation = 0.0f;       // painted elevation offset
    uint32_t tint = 0xFFFFFFFFu;  // painted ARGB colour
    float border = 1.0f;          // 0 on the outermost ring
};

struct TerrainCell {
    // 1: the two triangles meet along (0,0)-(1,1); 0: along (1,0)-(0,1).
    int32_t split = 0;
    std::array<int32_t, 2> dominant_layer{};
    std::array<core::Vec3, 2> normal{core::Vec3{0.0f, 0.0f, 1.0f}, core::Vec3{0.0f, 0.0f, 1.0f}};
    std::array<float, kGroundLayerCount> coverage{};  // share of the cell each layer shows
};

struct GridOffset {
    int32_t x;
    int32_t y;
};

// (0,1), (1,1), (1,0), (1,-1), (0,-1), (-1,-1), (-1,0), (-1,1): even ones
// orthogonal, odd ones diagonal.
constexpr std::array<GridOffset, 8> kNeighbourDirections{{
    {0, 1},
    {1, 1},
    {1, 0},
    {1, -1},
    {0, -1},
    {-1, -1},
    {-1, 0},
    {-1, 1},
}};

// Corners of a cell's triangles as offsets from its lowest vertex: [split][triangle][corner].
constexpr GridOffset kTriangleCorners[2][2][3] = {
    {{{1, 0}, {0, 1}, {0, 0}}, {{1, 0}, {1, 1}, {0, 1}}},  // split 0
    {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}},  // split 1
};

}  // namespace zyn::scene

#pragma once
// Navigation meshes for tests: a flat grid of square faces built through
// AiMesh's own builders, a height grid for generation, and a check that a
// mesh's lists hold together after reading, generating or splitting.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/navigation/ai_mesh.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::test_support {

// columns x rows square faces of `size` metres at height z, counter-
// clockwise, face (i, j) at index j * columns + i; neighbours updated.
std::vector<scene::NavFace*> build_grid_mesh(scene::AiMesh& mesh, int32_t columns, int32_t rows, float size = 10.0f,
                                             float z = 0.0f);

// A height grid of cells_x x cells_y cells of `cell_size` metres whose
// vertex heights come from height(x, y) in metres.
scene::TerrainGrid make_height_grid(int32_t cells_x, int32_t cells_y, float cell_size,
                                    const std::function<float(float, float)>& height);

// Empty when every face's edges join its consecutive corners, every face
// is listed by each of its edges, no edge holds more than two faces and
// every face winds counter-clockwise seen from above; else what is wrong.
std::string check_mesh_consistency(const scene::AiMesh& mesh);

}  // namespace zyn::test_support

// The scene tests' own names for the meshes.
namespace zyn::scene {
using test_support::build_grid_mesh;
using test_support::check_mesh_consistency;
using test_support::make_height_grid;
}  // namespace zyn::scene

#pragma once
// Levels of detail: a meta mesh draws the level that its projected size
// (the scene's level-of-detail factor over the squared camera distance)
// falls into. Level k is used below threshold k, up to the mesh's last level.

#include <array>
#include <cstdint>

namespace zyn::resources {

class MetaMesh;

inline constexpr std::array<float, 5> kLodThresholds{1.0f, 0.01f, 0.0025f, 0.000625f, 0.00015625f};

// The level for a projected size among `level_count` levels (a size equal
// to a threshold stays at the lower level number).
[[nodiscard]] int32_t lod_for_size(float projected_size, int32_t level_count);
// The same, stored as the meta mesh's current level.
int32_t choose_lod(MetaMesh& meta_mesh, float projected_size);

}  // namespace zyn::resources

/*
 * Picks a detail level by walking the size thresholds while the projected size is below them, and
 * stores the choice in the meta mesh.
 */
#include "resources/meshes/level_of_detail.h"

#include "resources/meshes/meta_mesh.h"

namespace zyn::resources {

int32_t lod_for_size(float projected_size, int32_t level_count)
{
    int32_t level = 0;
    for (int32_t k = 1; k < static_cast<int32_t>(kLodThresholds.size()) && k < level_count; ++k) {
        // Written as a negation so that a NaN size stops at level 0.
        if (!(projected_size < kLodThresholds[static_cast<size_t>(k)]))
            break;
        level = k;
    }
    return level;
}

int32_t choose_lod(MetaMesh& meta_mesh, float projected_size)
{
    meta_mesh.current_lod = lod_for_size(projected_size, meta_mesh.lod_count);
    return meta_mesh.current_lod;
}

}  // namespace zyn::resources

/*
 * Settles the mission's mesh in stages, each of which may end the work: network mode, stored
 * block, site flags, then terrain roughness. The stored block is read even when a generated mesh
 * will replace it, so a damaged one fails first.
 */
#include "scene/navigation/mission_nav_mesh.h"

#include "core/text/engine_string.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/sites/site.h"

namespace zyn::scene {

bool build_mission_nav_mesh(AiMesh& mesh, const MissionNavMeshSources& sources, core::EngineString& error)
{
    // A client returns success with the mesh left as it was, not cleared.
    if (core::is_client_mode(sources.network_mode))
        return true;
    if (sources.stored_block == nullptr || sources.stored_block->empty()) {
        mesh.clear();
        return true;
    }
    if (!mesh.read(sources.stored_block->data(), sources.stored_block->size(), error))
        return false;
    mesh.update_face_centres();
    // Both bits must be set; one alone keeps the stored mesh.
    const int32_t from_terrain = kSiteGeneratedTerrain | kSiteNavMeshFromTerrain;
    if ((sources.site_flags & from_terrain) != from_terrain)
        return true;
    if (sources.terrain == nullptr || sources.steep_cells < kMinSteepCellsForNavMesh) {
        mesh.clear();
        return true;
    }
    mesh.generate_from_terrain(*sources.terrain);
    mesh.update_face_centres();
    mesh.compute_slope_costs();
    return true;
}

}  // namespace zyn::scene

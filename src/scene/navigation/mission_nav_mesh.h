#pragma once
// Which navigation mesh a mission starts with: the one stored in the site's
// scene-object file or, on generated sites that ask for it, one generated
// from the terrain when the terrain is rough enough to need it. Clients of
// a server build none: the server's agents do the walking.

#include <cstdint>
#include <vector>

#include "core/context/network_mode.h"

namespace zyn::core {
class EngineString;
}

namespace zyn::scene {

class AiMesh;
class TerrainGrid;

// Site flag: generate the navigation mesh from the terrain (with kSiteGeneratedTerrain).
constexpr int32_t kSiteNavMeshFromTerrain = 0x200;
// Fewer steep cells than this and a generated mesh is not worth having.
constexpr int32_t kMinSteepCellsForNavMesh = 11;

struct MissionNavMeshSources {
    core::NetworkMode network_mode = core::NetworkMode::single_player;
    const std::vector<uint8_t>* stored_block = nullptr;  // the scene-object file's navigation block
    int32_t site_flags = 0;
    const TerrainGrid* terrain = nullptr;  // the scene's height grid; null without generated terrain
    int32_t steep_cells = 0;               // TerrainGenerator::count_steep_cells
};

// Builds the mission's mesh from its sources. False, with the reason in
// `error` and the mesh empty, when the stored block is damaged.
[[nodiscard]] bool build_mission_nav_mesh(AiMesh& mesh, const MissionNavMeshSources& sources,
                                          core::EngineString& error);

}  // namespace zyn::scene

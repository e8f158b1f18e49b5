/*
 * Loads the world map's mesh and lays the collision scene over it. read_world_map_file must run
 * first, leaving the mesh in the shared cells; build_map_scene_grid then prepares it and moves it
 * into a new scene as its static collision. The mesh therefore changes owner on the way, and
 * map_mesh finds it in either place.
 */
#include <memory>

#include "campaign/world_map/map_file.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map_cells.h"
#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/math/vec2.h"
#include "resources/bodies/manifold.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

constexpr const char* kMapFileName = "map.txt";
constexpr int32_t kMapGridLog2 = 5;
constexpr int32_t kMapParticleClock = 0;

}  // namespace

resources::Manifold* map_mesh()
{
    WorldMapCells& cells = world_map_cells();
    if (cells.world_map_mesh)
        return cells.world_map_mesh.get();
    // Once the grid is built the cells no longer own the mesh and the scene does. The result is
    // null before anything is loaded.
    return cells.world_map_scene ? cells.world_map_scene->collision_manifold.get() : nullptr;
}

scene::Scene* map_scene() { return world_map_cells().world_map_scene; }

void read_world_map_file(const char* module_path)
{
    WorldMapCells& cells = world_map_cells();
    if (cells.world_map_loaded)
        return;
    cells.world_map_mesh = std::make_unique<resources::Manifold>();
    const core::EngineString path = core::EngineString(module_path).concat_cstr(kMapFileName);
    core::TextFileReader reader;
    if (!reader.open(path))
        core::fatal_error("Unable to open file %s", path.c_str());
    core::EngineString error;
    if (!read_map_mesh(reader, *cells.world_map_mesh, error))
        core::fatal_error("%s", error.c_str());
}

void build_map_scene_grid()
{
    WorldMapCells& cells = world_map_cells();
    // An empty mesh has no bounds to lay a grid over.
    if (!cells.world_map_mesh || cells.world_map_mesh->vertices.empty())
        return;
    resources::Manifold& mesh = *cells.world_map_mesh;
    // The bounds come first because the scene's rectangle is taken from mesh.min and mesh.max.
    mesh.compute_bounds();
    delete cells.world_map_scene;
    cells.world_map_scene = new scene::Scene(core::Vec2(mesh.min.x, mesh.min.y), core::Vec2(mesh.max.x, mesh.max.y),
                                             kMapGridLog2, kMapGridLog2, kMapParticleClock);
    if (config::settings::campaign_ai.bUseStrictPathfindingForShips)
        mesh.compute_side_costs(resources::Manifold::kStrictLinkKind, resources::Manifold::kStrictShipKind);
    else
        mesh.compute_side_costs(resources::Manifold::kNoLinkKind, resources::Manifold::kNoShipKind);
    mesh.label_regions();
    // This move comes last and leaves world_map_mesh null, so a second call without a fresh read
    // returns at the top and keeps the present scene.
    cells.world_map_scene->set_static_collision(std::move(cells.world_map_mesh));
}

}  // namespace zyn::campaign

/*
 * Holds the world map's state in one static object and frees it. Kept entities are owned here and
 * deleted, while the cell entities are only pointers, cleared without a delete. A full release
 * drops the chunks, then the scene, then a mesh no scene has taken.
 */
#include "campaign/world_map_cells.h"

#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map/map_terrain_build.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

// Defined here because the header only forward declares the types that are deleted.
WorldMapCells::~WorldMapCells()
{
    delete world_map_scene;
    world_map_scene = nullptr;
    for (auto& row : world_map_kept_entities) {
        for (scene::Entity*& entity : row) {
            delete entity;
            entity = nullptr;
        }
    }
}

void forget_world_map_chunks(WorldMapCells& cells)
{
    for (int32_t i = 0; i < WorldMapCells::kCells; ++i) {
        for (int32_t j = 0; j < WorldMapCells::kCells; ++j) {
            delete cells.world_map_kept_entities[i][j];
            cells.world_map_kept_entities[i][j] = nullptr;
            cells.world_map_cell_entities[i][j] = nullptr;
        }
    }
    cells.chunks_built = false;
    cells.chunks_x = 0;
    cells.chunks_y = 0;
}

WorldMapCells& world_map_cells()
{
    static WorldMapCells cells;
    return cells;
}

void release_world_map(WorldMapCells& cells)
{
    forget_world_map_chunks(cells);
    delete cells.world_map_scene;
    cells.world_map_scene = nullptr;
    cells.world_map_mesh.reset();
    cells.world_map_loaded = false;
    forget_map_terrain_materials();
    // Cleared so that no pointer into the deleted scene remains.
    map_compass_entity() = nullptr;
}

}  // namespace zyn::campaign

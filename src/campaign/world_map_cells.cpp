#include "campaign/world_map_cells.h"

#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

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

WorldMapCells& world_map_cells()
{
    static WorldMapCells cells;
    return cells;
}

}  // namespace zyn::campaign

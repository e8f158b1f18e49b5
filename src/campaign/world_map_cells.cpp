#include "campaign/world_map_cells.h"

#include "scene/entity.h"
#include "scene/scene.h"

WorldMapCells::~WorldMapCells()
{
    delete world_map_scene;
    world_map_scene = nullptr;
    for (auto& row : world_map_kept_entities) {
        for (Entity*& entity : row) {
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

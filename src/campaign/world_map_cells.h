#pragma once
// The world map's cells while they belong to its scene, and the same cells
// kept outside a scene until the map is built again (owned, with the map's
// scene: freed at exit). Main thread only.

#include <cstdint>
#include <memory>

namespace zyn::resources {
class Manifold;
}
namespace zyn::scene {
class Entity;
class Scene;
}  // namespace zyn::scene

namespace zyn::campaign {

struct WorldMapCells {
    static constexpr int32_t kCells = 8;

    WorldMapCells() = default;
    ~WorldMapCells();
    WorldMapCells(const WorldMapCells&) = delete;
    WorldMapCells& operator=(const WorldMapCells&) = delete;

    bool world_map_loaded = false;  // the map's mesh file has been read; later requests do nothing
    scene::Entity* world_map_cell_entities[kCells][kCells] = {};
    scene::Entity* world_map_kept_entities[kCells][kCells] = {};
    // The terrain chunks the map scene's first build made (per axis), kept from then on.
    bool chunks_built = false;
    int32_t chunks_x = 0;
    int32_t chunks_y = 0;
    scene::Scene* world_map_scene = nullptr;  // owned
    // The map mesh read from "map.txt" until the map scene takes it as its static collision.
    std::unique_ptr<resources::Manifold> world_map_mesh;
};

WorldMapCells& world_map_cells();
// Forgets the terrain chunks: those kept outside the scene are deleted, and
// the next map scene build makes them again.
void forget_world_map_chunks(WorldMapCells& cells);
// The whole world map goes: its chunks, its scene with every entity, its
// mesh and the terrain's materials; the next game reads and builds it again. Whoever releases the
// resources the entities' meshes use calls it first.
void release_world_map(WorldMapCells& cells);

}  // namespace zyn::campaign

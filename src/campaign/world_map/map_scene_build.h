#pragma once
// What the world map scene's build makes beside the Game's own fields: the
// compass entity the map window turns, and the label meshes of parties and
// battles (map_scene_build.cpp; the build itself is Game::build_map_scene).

#include <cstdint>

namespace zyn::resources {
class Mesh;
}
namespace zyn::scene {
class Entity;
}

namespace zyn::campaign {

// The kinds (scene::Entity::kind) of the map scene's entities of a party and
// of a map event; their owner index is the party's id or the event's index.
constexpr int32_t kMapPartyEntityKind = 1;
constexpr int32_t kMapEventEntityKind = 3;

// The compass of the map scene; null before a build. The map window reads it.
[[nodiscard]] scene::Entity*& map_compass_entity();

// A new label mesh of the "map_legend" material, drawn facing the camera in
// the views of visibility bit 0, appended to the entity; the entity keeps it.
resources::Mesh* create_legend_mesh(scene::Entity& entity);

// The world map's scene, its chunks, its mesh and the terrain's materials
// go, with every pointer the running Game keeps into them (before the
// resources those meshes use go); the next campaign reads and builds the
// map again.
void release_map_scene();

}  // namespace zyn::campaign

#pragma once
// The world map's drawn terrain, built once from the map mesh: the map is
// cut into at most 8 x 8 chunks, and each chunk's scene entity gets one mesh
// per terrain layer (ocean, mountain, steppe, plain, snow, desert, the
// land of class 6, river, mountain forest, shore, foam and reverse foam)
// and one mesh of the trees scattered over its forest faces. A layer covers
// every face that touches its terrain and fades out by vertex alpha at the
// corners that do not; vertex colours carry the sun's shading, noise and
// the darkening of deep water. The water layers are listed for the
// campaign step, which scrolls their textures.
//
// Files: map_terrain_build.cpp (chunks and passes), map_terrain_vertices.cpp
// (a layer vertex's position, texture coordinates and colour),
// map_trees.cpp (the tree lists and their scattering).

#include <cstdint>
#include <vector>

#include "core/math/vec3.h"

namespace zyn::resources {
class Manifold;
class Material;
class Mesh;
}  // namespace zyn::resources
namespace zyn::scene {
class Entity;
class Scene;
}  // namespace zyn::scene

namespace zyn::campaign {

struct MapWaterMeshes;
struct WorldMapCells;

constexpr int32_t kMapChunkLimit = 8;
constexpr int32_t kMapLayerPasses = 13;
// The terrain layers by pass: 0..9 their own codes, then shore, foam, reverse foam.
constexpr int32_t kMapLayerShore = 21;
constexpr int32_t kMapLayerFoam = 22;
constexpr int32_t kMapLayerReverseFoam = 23;
[[nodiscard]] constexpr int32_t map_layer_of_pass(int32_t pass)
{
    return pass <= 9 ? pass : kMapLayerShore + (pass - 10);
}
constexpr uint32_t kMapLayerVisibility = 0x1FFFF;

// The chunks along one axis of extent `extent`: ceil(extent / size) with
// size (extent + 5) / 8, at least 1.
[[nodiscard]] int32_t map_chunk_count(float extent);
[[nodiscard]] float map_chunk_size(float extent);

// The terrain class of a face code: 8 and 9 their own, 15 the sea's 0, any
// other its low three bits.
[[nodiscard]] int32_t map_terrain_class(int32_t code);

// A layer's material, looked up once per code and kept ("default" when the
// resources lack it); null for a code without one (the class 6 land among them).
[[nodiscard]] resources::Material* get_map_terrain_material(int32_t code);
// Forgets the kept materials (the resources were loaded again).
void forget_map_terrain_materials();

// What one build reads and fills.
struct MapTerrainTarget {
    resources::Manifold* mesh = nullptr;
    scene::Scene* scene = nullptr;
    WorldMapCells* cells = nullptr;
    MapWaterMeshes* water = nullptr;                      // emptied first
    std::vector<scene::Entity*>* lit_entities = nullptr;  // each chunk appended
    core::Vec3 sun_direction{0.0f, 0.0f, -1.0f};          // unit, toward the ground
};

// The whole build; the chunk counts used come back in `chunks_x` and
// `chunks_y`. False (nothing built) without a mesh of vertices or a scene.
bool build_map_terrain_chunks(const MapTerrainTarget& target, int32_t& chunks_x, int32_t& chunks_y);

// Per-vertex working data of a build.
struct MapTerrainVertexData {
    std::vector<uint32_t> masks;        // terrain-class bits of the faces using the vertex
    std::vector<float> shore_distance;  // 0 on the shore, growing over the edges (1000 far off)
    std::vector<float> light;           // the sun's shading, h^2
    std::vector<std::vector<int32_t>> neighbours;
    std::vector<int32_t> layer_index;  // the vertex's index in the layer mesh being built, -1 none
    [[nodiscard]] bool is_shore(int32_t v) const;
};

// Adds map vertex `v` to the layer mesh of layer `layer` (pass `pass`)
// whose chunk centre is (cx, cy); its index in the mesh
// (map_terrain_vertices.cpp). `face_code` is the code of the face that adds it.
int32_t add_map_layer_vertex(resources::Mesh& mesh, const resources::Manifold& map, const MapTerrainVertexData& data,
                             int32_t v, int32_t layer, int32_t pass, int32_t face_code, float cx, float cy);

// The tree meshes by kind (map_trees.cpp): map, snow, steppe and desert,
// each the resource meshes "<prefix>a", "<prefix>b", ... up to the first missing.
struct MapTreeLists {
    std::vector<resources::Mesh*> map;
    std::vector<resources::Mesh*> snow;
    std::vector<resources::Mesh*> steppe;
    std::vector<resources::Mesh*> desert;
};
[[nodiscard]] MapTreeLists find_map_tree_meshes();
// One tree for a face of `code` (forest codes 10 to 13; others get none)
// with corners a, b, c, appended to `trees` relative to (cx, cy, 0).
void scatter_map_tree(resources::Mesh& trees, const MapTreeLists& lists, int32_t code, const core::Vec3& a,
                      const core::Vec3& b, const core::Vec3& c, float cx, float cy);

}  // namespace zyn::campaign

/*
 * Cuts the world map mesh into a grid of chunks and gives each chunk's scene entity one drawn mesh
 * per terrain layer that has faces there, plus one mesh of trees. build_map_terrain_chunks first
 * derives per-vertex data for the whole map, then sorts the faces by chunk, and build_chunk runs
 * the layer passes over each chunk's own list. One face can enter several layers, so neighbouring
 * terrains overlap. All chunks share one MapTerrainVertexData, whose layer_index is rewritten in
 * every pass. The material cache outlives a build and holds plain pointers until
 * forget_map_terrain_materials empties it.
 */
#include "campaign/world_map/map_terrain_build.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "campaign/clock/map_step_state.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map_cells.h"
#include "core/log/log.h"
#include "core/math/position.h"
#include "resources/bodies/manifold.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

// Added to the extent before it is divided by the chunk limit, which keeps the quotient extent /
// size below 8, so its ceiling never passes 8.
constexpr float kChunkMargin = 5.0f;
constexpr float kChunkShare = 1.0f / static_cast<float>(kMapChunkLimit);
// Starting distance of every vertex off the shore. It lies far beyond both reaches below, so a
// vertex the relaxation never gets to counts as inland or open sea.
constexpr float kFarFromShore = 1000.0f;
constexpr int32_t kShorePasses = 10;
// A vertex of the sea's class is on the shore when land of these classes also uses it.
constexpr uint32_t kShoreLandBits = 0x3E3E;
// Classes 7 (bridge) and 8 (river): a sea face with such a corner is drawn in the river layer too.
constexpr uint32_t kRiverBits = (1u << 7) | (1u << 8);
constexpr float kShoreLayerReach = 1.51f;
// Shore vertices hold exactly 0, so this small reach picks the sea faces that have a corner on the
// shore itself.
constexpr float kFoamReach = 0.01f;
// The material's render-order field (flag bits 24-27), from the pass.
constexpr uint32_t kRenderOrderShift = 24;
constexpr uint32_t kRenderOrderMask = 0xFu << kRenderOrderShift;
// Passes 0 to 12 become orders -6 to 6. Only the low four bits are stored, so pass 0 is kept as 10
// and pass 12 as 6.
constexpr int32_t kRenderOrderPassOffset = 6;
constexpr uint32_t kTreeRenderOrder = 2;
// One slot for each code from 0 to 23, the reverse foam being the highest layer code.
constexpr int32_t kLayerMaterialCodes = 24;

// looked_up is kept apart from the pointer so that a null result is remembered as well and the
// lookup is not repeated.
struct LayerMaterialCache {
    std::array<resources::Material*, kLayerMaterialCodes> materials{};
    std::array<bool, kLayerMaterialCodes> looked_up{};
};

LayerMaterialCache& layer_material_cache()
{
    static LayerMaterialCache cache;
    return cache;
}

// Null means the code has no material of its own. finish_layer_mesh then leaves the mesh's
// material name alone and draws it with the default material.
const char* layer_material_name(int32_t code)
{
    switch (code) {
    case kTerrainOcean:
        return "map_ocean";
    case kTerrainMountain:
        return "map_mountain";
    case kTerrainSteppe:
        return "map_steppe";
    case kTerrainPlain:
        return "map_plain";
    case kTerrainSnow:
        return "map_snow";
    case kTerrainDesert:
        return "map_desert";
    case kTerrainBridge:
        return "map_bridge";
    case kTerrainRiver:
        return "map_river";
    case kTerrainMountainForest:
        return "map_mountain_forest";
    case kTerrainShore:
        return "map_shore";
    case kTerrainFoam:
        return "map_foam";
    case kTerrainReverseFoam:
        return "map_reverse_foam";
    default:
        return nullptr;
    }
}

void set_render_order(resources::Material& material, uint32_t order)
{
    // The old field is cleared first and the order cut to four bits, so the other flags stay as
    // they were.
    material.flags = (material.flags & ~kRenderOrderMask) | ((order & 0xFu) << kRenderOrderShift);
}

// The layer a pass draws takes a face of code t whose corners have the masks given.
bool layer_takes_face(int32_t layer, int32_t t, const uint32_t* masks, const float* shore, int32_t corners)
{
    // Both helpers need only one matching corner. That is what lets a layer spill one face past
    // its own terrain.
    auto any_mask = [&](uint32_t bits) {
        for (int32_t k = 0; k < corners; ++k)
            if ((masks[k] & bits) != 0)
                return true;
        return false;
    };
    auto any_shore_within = [&](float reach) {
        for (int32_t k = 0; k < corners; ++k)
            if (shore[k] < reach)
                return true;
        return false;
    };
    switch (layer) {
    // The tests on t use the raw face code, while the masks hold classes; code 15 therefore has to
    // be named here beside 0.
    case kTerrainOcean:
        return t == kTerrainOcean || t == kTerrainShipLanding;
    case kTerrainRiver:
        return t == kTerrainBridge || t == kTerrainRiver || (t == kTerrainOcean && any_mask(kRiverBits));
    // Land faces only, and only those with a corner less than 1.51 from the shore by the relaxed
    // edge distances.
    case kMapLayerShore:
        return t != kTerrainOcean && t != kTerrainMountain && t != kTerrainBridge && t != kTerrainRiver &&
               t != kTerrainShipLanding && any_shore_within(kShoreLayerReach);
    case kMapLayerFoam:
    case kMapLayerReverseFoam:
        return t == kTerrainOcean && any_shore_within(kFoamReach);
    // Bridge faces are taken by the river layer, so the bridge's own pass yields an empty mesh,
    // which build_chunk drops.
    case kTerrainBridge:
        return false;
    case kTerrainMountainForest:
        return t != kTerrainOcean && t != kTerrainRiver && any_mask(1u << kTerrainMountainForest);
    // The plain land layers, 1 to 6. A plain face (code 3) that shares a corner with a steppe face
    // (code 2) has bits 2 and 3 in that corner's mask, so it is drawn in both passes.
    default:
        return t != kTerrainOcean && t != kTerrainBridge && t != kTerrainRiver && any_mask(1u << layer);
    }
}

// Fills the working data in a fixed order: the masks must be complete before is_shore reads them,
// and the shore vertices must hold 0 before the distances spread from them.
void prepare_vertex_data(const resources::Manifold& map, const core::Vec3& sun, MapTerrainVertexData& data)
{
    const size_t n = map.vertices.size();
    data.masks.assign(n, 0u);
    data.shore_distance.assign(n, kFarFromShore);
    data.light.assign(n, 0.0f);
    data.neighbours.assign(n, {});
    data.layer_index.assign(n, -1);
    for (size_t v = 0; v < n; ++v) {
        // A normal of almost no length would give no shading, so such a vertex is lit as flat
        // ground facing up.
        core::Vec3 normal = map.vertices[v].normal;
        if (normal.length_squared() < 1e-12f)
            normal = core::Vec3{0.0f, 0.0f, 1.0f};
        // The sun vector points toward the ground, so it is negated. Slopes facing away are
        // clamped to 0 before squaring, or they would come out lit.
        const float h = std::max(0.0f, normal.dot(-sun));
        data.light[v] = h * h;
    }
    for (const resources::ManifoldFace& face : map.faces) {
        // The class is always 0 to 9, even for a negative code, so the shift stays within the 32
        // bits.
        const uint32_t bit = 1u << map_terrain_class(face.kind);
        for (int32_t k = 0; k < face.count; ++k)
            data.masks[static_cast<size_t>(face.vertex[static_cast<size_t>(k)])] |= bit;
    }
    for (const resources::ManifoldEdge& edge : map.edges) {
        // An edge with a missing end has no second vertex to index. The relaxation below skips it
        // for the same reason.
        if (edge.from < 0 || edge.to < 0)
            continue;
        data.neighbours[static_cast<size_t>(edge.from)].push_back(edge.to);
        data.neighbours[static_cast<size_t>(edge.to)].push_back(edge.from);
    }
    for (size_t v = 0; v < n; ++v)
        if (data.is_shore(static_cast<int32_t>(v)))
            data.shore_distance[v] = 0.0f;
    // Distances along the edges, relaxed a fixed number of times: far
    // enough for the shore's fades, which reach 1.5 units.
    for (int32_t pass = 0; pass < kShorePasses; ++pass) {
        for (const resources::ManifoldEdge& edge : map.edges) {
            if (edge.from < 0 || edge.to < 0)
                continue;
            float& a = data.shore_distance[static_cast<size_t>(edge.from)];
            float& b = data.shore_distance[static_cast<size_t>(edge.to)];
            const float l = (map.vertices[static_cast<size_t>(edge.from)].position -
                             map.vertices[static_cast<size_t>(edge.to)].position)
                                .length();
            // Each edge lowers its farther end: with a = 0, b = 1000 and l = 0.4, b becomes 0.4.
            // Values change in place, so one pass can carry a distance over several edges when
            // their order allows it.
            if (a > l + b)
                a = l + b;
            else if (b > l + a)
                b = l + a;
        }
    }
}

// The layer mesh's material, render order and visibility; it joins the
// chunk and, for water, the list the campaign step scrolls.
void finish_layer_mesh(std::unique_ptr<resources::Mesh> mesh, int32_t pass, scene::Entity& chunk, MapWaterMeshes* water)
{
    const int32_t layer = map_layer_of_pass(pass);
    resources::Material* material = get_map_terrain_material(layer);
    if (const char* name = layer_material_name(layer))
        mesh->material_name = name;
    if (material != nullptr) {
        // The material is shared by this layer's meshes in all chunks. Each chunk writes the same
        // order again, since the order depends on the pass alone.
        set_render_order(*material, static_cast<uint32_t>(pass - kRenderOrderPassOffset));
        mesh->mark_vertices_dirty();
        mesh->set_material(material);
    } else {
        // A layer of no material of its own (the class 6 land) is still drawn, with the default one.
        mesh->set_material(resources::resource_manager().get_default_material());
    }
    mesh->set_visibility_mask(kMapLayerVisibility);
    mesh->compute_bounds();
    // The plain pointer is taken before the chunk receives the mesh, because the water list must
    // refer to it afterwards. The list does not own it, so its entries are good only while the
    // chunk keeps the mesh.
    resources::Mesh* placed = mesh.get();
    chunk.add_mesh(std::move(mesh));
    if (water == nullptr)
        return;
    // Land layers match none of these and are not listed.
    std::vector<MapWaterMesh>* list = layer == kTerrainOcean          ? &water->ocean
                                      : layer == kTerrainRiver        ? &water->river
                                      : layer == kMapLayerFoam        ? &water->foam
                                      : layer == kMapLayerReverseFoam ? &water->reverse_foam
                                                                      : nullptr;
    if (list != nullptr)
        list->push_back(MapWaterMesh{placed, core::Vec2()});
}

// A chunk's rectangle on the map. Its centre becomes the entity's origin: with x0 = -27.5 and x1 =
// -17.5, cx is -22.5.
struct ChunkBounds {
    float x0 = 0.0f, x1 = 0.0f, y0 = 0.0f, y1 = 0.0f;
    [[nodiscard]] float cx() const { return 0.5f * (x0 + x1); }
    [[nodiscard]] float cy() const { return 0.5f * (y0 + y1); }
};

// Expects faces of at least three corners, which the caller has filtered. data is not const only
// because layer_index serves as scratch space here.
void build_chunk(const MapTerrainTarget& target, MapTerrainVertexData& data, const MapTreeLists& trees,
                 const ChunkBounds& bounds, const std::vector<int32_t>& chunk_faces, scene::Entity& chunk)
{
    const resources::Manifold& map = *target.mesh;
    const float cx = bounds.cx();
    const float cy = bounds.cy();
    auto tree_mesh = std::make_unique<resources::Mesh>();
    for (int32_t pass = 0; pass < kMapLayerPasses; ++pass) {
        const int32_t layer = map_layer_of_pass(pass);
        auto mesh = std::make_unique<resources::Mesh>();
        chunk.frame.origin = core::Vec4{cx, cy, 0.0f, 1.0f};
        // Each pass fills a new mesh whose indices start again, so an index left from the previous
        // pass or chunk would point at the wrong vertex.
        std::fill(data.layer_index.begin(), data.layer_index.end(), -1);
        for (const int32_t f : chunk_faces) {
            const resources::ManifoldFace& face = map.faces[static_cast<size_t>(f)];
            const core::Vec3& first = map.vertices[static_cast<size_t>(face.vertex[0])].position;
            uint32_t masks[resources::ManifoldFace::kMaxVertices] = {};
            float shore[resources::ManifoldFace::kMaxVertices] = {};
            for (int32_t k = 0; k < face.count; ++k) {
                masks[k] = data.masks[static_cast<size_t>(face.vertex[static_cast<size_t>(k)])];
                shore[k] = data.shore_distance[static_cast<size_t>(face.vertex[static_cast<size_t>(k)])];
            }
            if (layer_takes_face(layer, face.kind, masks, shore, face.count)) {
                int32_t ids[resources::ManifoldFace::kMaxVertices] = {};
                for (int32_t k = 0; k < face.count; ++k) {
                    const int32_t v = face.vertex[static_cast<size_t>(k)];
                    int32_t& at = data.layer_index[static_cast<size_t>(v)];
                    // The first face to use a vertex adds it, and later faces of this pass reuse
                    // the index. The face code handed over is therefore that of the first face in
                    // list order.
                    if (at < 0)
                        at = add_map_layer_vertex(*mesh, map, data, v, layer, pass, face.kind, cx, cy);
                    ids[k] = at;
                }
                // A quad of the map is drawn as two triangles over its first corner.
                for (int32_t k = 1; k + 1 < face.count; ++k)
                    mesh->add_face(ids[0], ids[k], ids[k + 1]);
            }
            // Trees depend on the face and not on the layer, so they are scattered in one pass
            // only; otherwise each face would be offered 13 times.
            if (pass == 0)
                scatter_map_tree(*tree_mesh, trees, face.kind, first,
                                 map.vertices[static_cast<size_t>(face.vertex[1])].position,
                                 map.vertices[static_cast<size_t>(face.vertex[2])].position, cx, cy);
        }
        // A layer without faces here leaves no mesh on the chunk and no entry in the water lists.
        if (!mesh->faces.empty())
            finish_layer_mesh(std::move(mesh), pass, chunk, target.water);
    }
    if (!tree_mesh->faces.empty()) {
        tree_mesh->material_name = "map_trees";
        resources::Material* material = resources::resource_manager().get_material(tree_mesh->material_name);
        if (material != nullptr)
            set_render_order(*material, kTreeRenderOrder);
        tree_mesh->set_material(material);
        tree_mesh->set_visibility_mask(kMapLayerVisibility);
        tree_mesh->compute_bounds();
        chunk.add_mesh(std::move(tree_mesh));
    }
    // Runs once all layer and tree meshes have been added.
    chunk.update_bounds();
    if (target.lit_entities != nullptr)
        target.lit_entities->push_back(&chunk);
}

// The chunk of an axis whose [low + i size, low + (i + 1) size) holds v, by
// the same sums the chunk bounds use; -1 outside every chunk.
int32_t chunk_index(float v, float low, float size, int32_t count)
{
    // The division may round to the wrong side of a border, so it gives only a first guess that
    // the two loops correct. The clamp needs a count of at least 1, which map_chunk_count
    // guarantees. A v below low ends at 0 and fails the last test, giving -1.
    int32_t i = std::clamp(static_cast<int32_t>(std::floor((v - low) / size)), 0, count - 1);
    while (i > 0 && v < low + static_cast<float>(i) * size)
        --i;
    while (i < count && v >= low + static_cast<float>(i + 1) * size)
        ++i;
    return i < count && v >= low + static_cast<float>(i) * size ? i : -1;
}

}  // namespace

bool MapTerrainVertexData::is_shore(int32_t v) const
{
    const uint32_t mask = masks[static_cast<size_t>(v)];
    return (mask & 1u) != 0 && (mask & kShoreLandBits) != 0;
}

// An extent of 75 gives chunks of 10, and map_chunk_count then returns ceil(7.5) = 8, so the grid
// reaches 80 and covers the whole extent.
float map_chunk_size(float extent) { return (extent + kChunkMargin) * kChunkShare; }

int32_t map_chunk_count(float extent)
{
    // Written as a negation so that a NaN extent also gives one chunk, as a flat or negative one
    // does.
    if (!(extent > 0.0f))
        return 1;
    return std::max(1, static_cast<int32_t>(std::ceil(extent / map_chunk_size(extent))));
}

int32_t map_terrain_class(int32_t code)
{
    // The low bits alone would turn river 8 into 0 (sea), mountain forest 9 into 1 (mountain) and
    // ship landing 15 into 7 (bridge), so these are handled first. Plain forest 11 does fall to 3
    // and is drawn as plain.
    if (code == kTerrainRiver || code == kTerrainMountainForest)
        return code;
    if (code == kTerrainShipLanding)
        return kTerrainOcean;
    return code & 7;
}

resources::Material* get_map_terrain_material(int32_t code)
{
    if (code < 0 || code >= kLayerMaterialCodes)
        return nullptr;
    LayerMaterialCache& cache = layer_material_cache();
    const size_t at = static_cast<size_t>(code);
    if (!cache.looked_up[at]) {
        // Marked before the lookup and whatever it returns, so each code asks the resource manager
        // at most once until the cache is forgotten.
        cache.looked_up[at] = true;
        const char* name = layer_material_name(code);
        cache.materials[at] = name != nullptr ? resources::resource_manager().get_material(name) : nullptr;
    }
    return cache.materials[at];
}

// Clears the looked_up marks along with the pointers, so the next request for each code goes to
// the resource manager again.
void forget_map_terrain_materials() { layer_material_cache() = LayerMaterialCache{}; }

bool build_map_terrain_chunks(const MapTerrainTarget& target, int32_t& chunks_x, int32_t& chunks_y)
{
    // Zeroed before the checks, so a caller that gets false also sees an empty grid. The water
    // lists are emptied only after the checks and stay untouched on failure.
    chunks_x = 0;
    chunks_y = 0;
    if (target.mesh == nullptr || target.scene == nullptr || target.cells == nullptr || target.mesh->vertices.empty())
        return false;
    if (target.water != nullptr)
        *target.water = MapWaterMeshes{};
    resources::Manifold& map = *target.mesh;
    MapTerrainVertexData data;
    prepare_vertex_data(map, target.sun_direction, data);
    // Only x and y matter to the grid; z is held at 0.
    core::Vec3 low = map.vertices.front().position;
    core::Vec3 high = low;
    for (const resources::ManifoldVertex& v : map.vertices) {
        low = core::Vec3{std::min(low.x, v.position.x), std::min(low.y, v.position.y), 0.0f};
        high = core::Vec3{std::max(high.x, v.position.x), std::max(high.y, v.position.y), 0.0f};
    }
    const MapTreeLists trees = find_map_tree_meshes();
    const float extent_x = high.x - low.x;
    const float extent_y = high.y - low.y;
    chunks_x = map_chunk_count(extent_x);
    chunks_y = map_chunk_count(extent_y);
    // The sizing rule keeps both within 8 for any map; this guards the tables.
    if (chunks_x > kMapChunkLimit)
        core::fatal_error("Map size too big in x axis!");
    if (chunks_y > kMapChunkLimit)
        core::fatal_error("Map size too big in y axis!");
    const float size_x = map_chunk_size(extent_x);
    const float size_y = map_chunk_size(extent_y);
    // Each face goes to the chunk of its first corner once, in face order,
    // so that every pass of a chunk visits only its own faces.
    std::vector<std::vector<int32_t>> chunk_faces(static_cast<size_t>(chunks_x * chunks_y));
    for (int32_t f = 0; f < map.face_count(); ++f) {
        const resources::ManifoldFace& face = map.faces[static_cast<size_t>(f)];
        // Fewer than three corners make no triangle, and build_chunk reads corners 0 to 2 without
        // checking.
        if (face.count < 3)
            continue;
        const core::Vec3& first = map.vertices[static_cast<size_t>(face.vertex[0])].position;
        const int32_t i = chunk_index(first.x, low.x, size_x, chunks_x);
        const int32_t j = chunk_index(first.y, low.y, size_y, chunks_y);
        // Chunks are stored column by column, i * chunks_y + j, and the loop below must read them
        // with the same formula. A face goes by its first corner alone, so it may reach over its
        // chunk's border.
        if (i >= 0 && j >= 0)
            chunk_faces[static_cast<size_t>(i * chunks_y + j)].push_back(f);
    }
    for (int32_t i = 0; i < chunks_x; ++i) {
        for (int32_t j = 0; j < chunks_y; ++j) {
            // Every cell of the used grid gets an entity, even one without faces. Cells beyond the
            // two counts are not written here.
            scene::Entity* chunk = target.scene->add_entity();
            chunk->bounds.radius = 0.0f;
            chunk->set_cube_bounds(0.0f);
            target.cells->world_map_cell_entities[i][j] = chunk;
            ChunkBounds bounds;
            bounds.x0 = low.x + static_cast<float>(i) * size_x;
            bounds.x1 = low.x + static_cast<float>(i + 1) * size_x;
            bounds.y0 = low.y + static_cast<float>(j) * size_y;
            bounds.y1 = low.y + static_cast<float>(j + 1) * size_y;
            build_chunk(target, data, trees, bounds, chunk_faces[static_cast<size_t>(i * chunks_y + j)], *chunk);
        }
    }
    return true;
}

}  // namespace zyn::campaign

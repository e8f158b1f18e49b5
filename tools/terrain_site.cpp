// zyn_terrain_site: builds the whole ground of terrain codes, as a mission
// does without physics, and prints what it consists of.
//   zyn_terrain_site <module folder> <terrain code>...
// Per code: the render chunks, the collision faces (quads and triangles),
// the water faces, the flora instances per list, and an FNV-1a hash over
// all of it, so that a change to any of them shows.

#include <cstdio>
#include <string>

#include "core/engine_string.h"
#include "resources/manifold.h"
#include "resources/mesh.h"
#include "scene/terrain_generator.h"
#include "scene/terrain_scene_target.h"
#include "script/module_record_files.h"

namespace {

struct Fnv {
    uint64_t value = 14695981039346656037ull;
    void add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }
    template <class T>
    void add_value(const T& v)
    {
        add(&v, sizeof v);
    }
};

void hash_flora(Fnv& hash, const FloraList& list)
{
    for (const FloraInstance& f : list.instances) {
        hash.add_value(f.kind);
        hash.add_value(f.variation);
        hash.add_value(f.frame);
        hash.add_value(f.scale);
    }
}

void describe(const char* code_text)
{
    TerrainGenerator& g = terrain_generator();
    g.code.parse(EngineString(code_text));
    g.site_name = "site";
    DetachedTerrainScene scene;
    g.generate(scene, nullptr, false);
    g.build_flora_and_meshes(false);

    const Manifold& manifold = *scene.static_collision();
    int32_t quads = 0;
    int32_t triangles = 0;
    for (const ManifoldFace& face : manifold.faces)
        (face.count == 4 ? quads : triangles) += 1;
    const size_t water_faces = g.water_mesh ? g.water_mesh->faces.size() : 0;

    Fnv hash;
    hash.add_value(g.chunks_x);
    hash.add_value(g.chunks_y);
    hash.add(g.collision_points.data(), g.collision_points.size() * sizeof(g.collision_points[0]));
    hash.add(g.collision_indices.data(), g.collision_indices.size() * sizeof(int32_t));
    if (g.water_mesh)
        for (const MeshPosition& p : g.water_mesh->positions)
            hash.add_value(p.rest);
    hash_flora(hash, g.tree_flora);
    hash_flora(hash, g.bush_flora);
    hash_flora(hash, g.grass_flora);

    std::printf("code %s\n", code_text);
    std::printf("  cells %d x %d, chunks %d x %d\n", g.cells_x, g.cells_y, g.chunks_x, g.chunks_y);
    std::printf("  collision faces %d (%d quads, %d triangles), vertices %zu\n", manifold.face_count(), quads,
                triangles, manifold.vertices.size());
    std::printf("  water faces %zu\n", water_faces);
    std::printf("  flora trees %zu, bushes %zu, grass %zu\n", g.tree_flora.instances.size(),
                g.bush_flora.instances.size(), g.grass_flora.instances.size());
    std::printf("  hash %016llx\n", static_cast<unsigned long long>(hash.value));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zyn_terrain_site <module folder> <terrain code>...\n");
        return 2;
    }
    const EngineString module_path((std::string(argv[1]) + "/").c_str());
    load_ground_specs_file(module_path);
    load_flora_kinds_file(module_path);
    for (int i = 2; i < argc; ++i)
        describe(argv[i]);
    return 0;
}

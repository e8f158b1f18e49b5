// zyn_terrain_site: builds the whole ground of terrain codes, as a mission
// does but without a physics world, and prints what it consists of.
//   zyn_terrain_site <module folder> [--resources <folder>] <terrain code>...
// With --resources, every resource file (.brf) of that folder is read first,
// so the flora kinds find their meshes and bodies.
// Per code: the render chunks, the collision faces (quads and triangles),
// the water faces, the flora instances per list, and an FNV-1a hash over
// all of it, so that a change to any of them shows; then what the flora
// became (bodies, chunk batches, tree entities, billboard batches, grass
// cells, every cell built as if the camera had passed) with a hash of its
// geometry.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/text/engine_string.h"
#include "resources/bodies/manifold.h"
#include "resources/files/record_lookups.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/loading/module_record_files.h"

namespace {

// A running 64-bit FNV-1a hash: each byte is xored in first and multiplied after. The value
// carries over between calls, so separate add calls hash like one long run of bytes, and their
// order matters.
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
    // Hashes the bytes of the value as they lie in memory, so T should be a plain type without
    // pointers or padding; either could change the result between equal runs. The hash also
    // depends on the machine's byte order.
    template <class T>
    void add_value(const T& v)
    {
        add(&v, sizeof v);
    }
};

// The fields go in one by one rather than as a whole instance, so only these four affect the hash.
// Two lists with the same instances in another order hash differently.
void hash_flora(Fnv& hash, const zyn::scene::FloraList& list)
{
    for (const zyn::scene::FloraInstance& f : list.instances) {
        hash.add_value(f.kind);
        hash.add_value(f.variation);
        hash.add_value(f.frame);
        hash.add_value(f.scale);
    }
}

// Only the rest positions and the vertex colours are hashed; a change to any other part of a mesh
// does not show in the result.
void hash_mesh(Fnv& hash, const zyn::resources::Mesh& mesh)
{
    for (const zyn::resources::MeshPosition& p : mesh.get_positions())
        hash.add_value(p.rest);
    for (const zyn::resources::MeshVertex& v : mesh.get_vertices())
        hash.add_value(v.color);
}

// A running total for one group of flora geometry; it starts at zero so that groups with nothing
// in them print as 0.
struct FloraCounts {
    int32_t meshes = 0;
    size_t vertices = 0;
};

// Counts the entity's meshes that have vertices and feeds them to the hash in the same pass. A
// null entity gives zero counts and leaves the hash as it was, so the caller can pass on the
// result of a failed lookup.
FloraCounts count_meshes(const zyn::scene::Entity* entity, Fnv& hash)
{
    FloraCounts counts;
    if (!entity)
        return counts;
    for (const auto& mesh : entity->meshes) {
        if (mesh->get_vertices().empty())
            continue;
        counts.meshes += 1;
        counts.vertices += mesh->get_vertices().size();
        hash_mesh(hash, *mesh);
    }
    return counts;
}

// Needs a generator whose flora and meshes have already been built into this scene. It is not a
// pure report: it builds the grass cells as it goes. The hash takes the batches first, then the
// tree frames, then the grass, and changing that order changes the printed value.
void describe_flora(zyn::scene::TerrainGenerator& g, zyn::scene::Scene& scene)
{
    Fnv hash;
    FloraCounts batches;
    FloraCounts billboards;
    for (const zyn::scene::FloraBatch& batch : g.flora_meshes.batches) {
        // A batch with a chunk number of 0 or more belongs to that render chunk; a negative one
        // marks a billboard batch. Both kinds go into the same hash and differ only in the totals
        // they count towards.
        FloraCounts& counts = batch.chunk >= 0 ? batches : billboards;
        counts.meshes += 1;
        counts.vertices += batch.mesh->get_vertices().size();
        hash_mesh(hash, *batch.mesh);
    }
    for (const zyn::scene::Entity* tree : scene.flora_entities)
        hash.add_value(tree->frame);
    int32_t grass_cells = 0;
    FloraCounts grass;
    for (int32_t column = 0; column < g.grass_cells.columns; ++column) {
        for (int32_t row = 0; row < g.grass_cells.rows; ++row) {
            // A cell without bounds has no grass to build, so it is neither built nor counted.
            if (!g.grass_cells.at(column, row).has_bounds)
                continue;
            ++grass_cells;
            // The build has to come before the lookup, because the cell's entity_id is read again
            // afterwards to find the entity with the grass meshes.
            g.build_grass_cell(column, row);
            const FloraCounts c = count_meshes(scene.find_entity(g.grass_cells.at(column, row).entity_id), hash);
            grass.meshes += c.meshes;
            grass.vertices += c.vertices;
        }
    }
    std::printf(
        "  flora bodies %zu, chunk batches %d (%zu vertices), tree entities %zu, billboard batches %d (%zu vertices)\n",
        scene.static_bodies.size(), batches.meshes, batches.vertices, scene.flora_entities.size(), billboards.meshes,
        billboards.vertices);
    std::printf("  grass cells %d x %d, %d with grass (%zu vertices)\n", g.grass_cells.columns, g.grass_cells.rows,
                grass_cells, grass.vertices);
    std::printf("  flora mesh hash %016llx\n", static_cast<unsigned long long>(hash.value));
}

// The generator is shared by all the codes of one run, so each call parses its own code and
// generates again before reading anything; the scene is new for each call. The flora step works on
// generated ground and so comes after generate.
void describe(const char* code_text)
{
    zyn::scene::TerrainGenerator& g = zyn::scene::terrain_generator();
    g.code.parse(zyn::core::EngineString(code_text));
    g.site_name = "site";
    zyn::scene::DetachedTerrainScene scene;
    g.generate(scene, nullptr, false);
    g.build_flora_and_meshes(true);

    const zyn::resources::Manifold& manifold = *scene.static_collision();
    int32_t quads = 0;
    int32_t triangles = 0;
    // The conditional picks which counter to raise. Any face that does not have four corners is
    // counted as a triangle.
    for (const zyn::resources::ManifoldFace& face : manifold.faces)
        (face.count == 4 ? quads : triangles) += 1;
    // Ground without water has no water mesh; it counts as 0 faces and adds nothing to the hash
    // below.
    const size_t water_faces = g.water_mesh ? g.water_mesh->faces.size() : 0;

    // The order of these additions is part of the result: moving one changes the hash of every
    // code, and values noted from earlier runs no longer compare.
    Fnv hash;
    hash.add_value(g.chunks_x);
    hash.add_value(g.chunks_y);
    hash.add(g.collision_points.data(), g.collision_points.size() * sizeof(g.collision_points[0]));
    hash.add(g.collision_indices.data(), g.collision_indices.size() * sizeof(int32_t));
    if (g.water_mesh)
        for (const zyn::resources::MeshPosition& p : g.water_mesh->positions)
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
    // This prints a second, separate hash, so a change that touches only the flora's built meshes
    // leaves the hash above as it was.
    describe_flora(g, scene.scene());
}

// Every resource file of the folder, in name order; false when one cannot be read.
bool read_resource_folder(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error_code argument, a folder that cannot be opened gives an empty loop and sets
    // error, instead of throwing; the test after the loop reports it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".brf")
            files.push_back(entry.path());
    }
    if (error) {
        std::fprintf(stderr, "cannot list %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    // The order in which a directory lists its files is unspecified, so they are sorted to load
    // alike on every run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        zyn::core::EngineString reason;
        // Reading through stream buffer iterators does not set the stream's fail state at the end
        // of the file, so !in here means that the file did not open. The parser is then not
        // called, and reason is printed empty.
        if (!in || !zyn::resources::resource_manager().read_resource_file(
                       reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                       zyn::core::EngineString(file.string().c_str()), reason)) {
            std::fprintf(stderr, "cannot read %s: %s\n", file.string().c_str(), reason.c_str());
            return false;
        }
    }
    // Both steps run once, after the last file, when the meshes and materials of the whole folder
    // have been read.
    zyn::resources::resource_manager().bind_mesh_materials();
    zyn::resources::resource_manager().sort_meshes();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Index of the first terrain code: 2 after the module folder, or 4 when the option and its
    // folder stand between them. With the option but no code, argc is 4 and the usage text is
    // printed, after the resources have been read.
    int first_code = 2;
    if (argc >= 4 && std::string(argv[2]) == "--resources") {
        if (!read_resource_folder(argv[3]))
            return 1;
        first_code = 4;
    }
    if (argc <= first_code) {
        std::fprintf(stderr, "usage: zyn_terrain_site <module folder> [--resources <folder>] <terrain code>...\n");
        return 2;
    }
    const zyn::core::EngineString module_path((std::string(argv[1]) + "/").c_str());
    zyn::script::load_ground_specs_file(module_path);
    zyn::script::load_flora_kinds_file(module_path);
    // The lookup joins the flora kinds to the resources, so it has to follow both the kinds file
    // and the resource folder.
    zyn::resources::look_up_flora_kind_resources();
    for (int i = first_code; i < argc; ++i)
        describe(argv[i]);
    return 0;
}

// Finding meshes by name: a linear search in file order until the module's
// meshes are sorted, then a binary search within the run of names that
// share the first byte (the 256-entry index), because mesh lookups by name
// are the hot path of scene loading, visuals and scripts.

#include <algorithm>
#include <cstring>

#include "config/application_settings.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// Unsigned byte order, a shorter prefix first.
int compare_names(const core::EngineString& a, const core::EngineString& b)
{
    const int32_t length = std::min(a.get_length(), b.get_length());
    const int result = std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(length));
    if (result != 0)
        return result;
    return a.get_length() < b.get_length() ? -1 : (a.get_length() > b.get_length() ? 1 : 0);
}

// A-Z to a-z; no other byte changes.
void fold_case(core::EngineString& name)
{
    char* bytes = name.data();
    for (int32_t i = 0; i < name.get_length(); ++i) {
        if (bytes[i] >= 'A' && bytes[i] <= 'Z')
            bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
    }
}

uint8_t first_byte(const core::EngineString& name) { return static_cast<uint8_t>(name.get_length() > 0 ? name[0] : 0); }

}  // namespace

Mesh* ResourceManager::find_mesh(const core::EngineString& name) const
{
    core::EngineString key = name;
    if (config::settings::general.bUseCaseInsensitiveMeshSearches)
        fold_case(key);
    if (!meshes_sorted) {
        for (Mesh* mesh : meshes) {
            if (mesh->name.equals(key))
                return mesh;
        }
        return nullptr;
    }
    const uint8_t first = first_byte(key);
    int32_t low = mesh_buckets[first];
    int32_t high = first == 255 ? static_cast<int32_t>(sorted_meshes.size()) : mesh_buckets[first + 1];
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        const int order = compare_names(sorted_meshes[static_cast<size_t>(middle)]->name, key);
        if (order == 0)
            return sorted_meshes[static_cast<size_t>(middle)];
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

void ResourceManager::sort_meshes()
{
    sorted_meshes = meshes;
    if (config::settings::general.bUseCaseInsensitiveMeshSearches) {
        for (Mesh* mesh : meshes)
            fold_case(mesh->name);  // for good: the names stay folded
    }
    std::stable_sort(sorted_meshes.begin(), sorted_meshes.end(),
                     [](const Mesh* a, const Mesh* b) { return compare_names(a->name, b->name) < 0; });
    // Entry b: the first sorted name whose first byte is b or greater. Names
    // of bytes 0x80 and above sort after the others, as unsigned bytes do.
    size_t next = 0;
    for (int32_t b = 0; b < 256; ++b) {
        while (next < sorted_meshes.size() && first_byte(sorted_meshes[next]->name) < b)
            ++next;
        mesh_buckets[static_cast<size_t>(b)] = static_cast<int32_t>(next);
    }
    meshes_sorted = true;
}

}  // namespace zyn::resources

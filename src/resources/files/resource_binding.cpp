// The steps that finish a load: meshes to their materials, materials to
// their textures, and vertex colours to linear space.

#include <algorithm>
#include <array>
#include <cmath>

#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// The exponent applied to red, green and blue; alpha never goes through it.
constexpr float kColorGamma = 2.2f;

// Each colour byte c to min(255, trunc((c / 255)^2.2 × 256)).
const std::array<uint8_t, 256>& linear_table()
{
    // Filled on the first call and kept, so a vertex costs three lookups instead of three pow
    // calls.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> values{};
        for (int c = 0; c < 256; ++c) {
            // For example, 128 gives 0.502^2.2 × 256 = 56.2, stored as 56; 255 gives 256, which a
            // byte cannot hold, hence the cap.
            const double linear = std::pow(static_cast<double>(static_cast<float>(c) / 255.0f), kColorGamma) * 256.0;
            values[static_cast<size_t>(c)] = static_cast<uint8_t>(std::min(255.0, std::trunc(linear)));
        }
        return values;
    }();
    return table;
}

uint32_t to_linear(uint32_t argb)
{
    const std::array<uint8_t, 256>& table = linear_table();
    // Alpha is scaled without the curve: a / 255 × 256 is a + a / 255, which truncates back to a,
    // and the cap brings 255's result of 256 back to 255.
    const uint32_t alpha = std::min<uint32_t>(255, static_cast<uint32_t>((argb >> 24) / 255.0f * 256.0f));
    return (alpha << 24) | (uint32_t(table[(argb >> 16) & 0xFF]) << 16) | (uint32_t(table[(argb >> 8) & 0xFF]) << 8) |
           table[argb & 0xFF];
}

}  // namespace

void ResourceManager::bind_mesh_materials()
{
    // Materials are looked up by name, so this runs once the files are loaded: a mesh may name a
    // material filed after it.
    for (Mesh* mesh : meshes)
        mesh->set_material(get_material(mesh->material_name));
}

void ResourceManager::bind_material_textures()
{
    for (Material* material : materials) {
        for (int32_t slot = 0; slot < kMaterialTextureSlots; ++slot) {
            const core::EngineString& name = material->texture_names[static_cast<size_t>(slot)];
            // "none" leaves the slot null without a lookup; any other name, an empty one included,
            // goes to get_texture.
            material->textures[static_cast<size_t>(slot)] = name.equals_cstr("none") ? nullptr : get_texture(name);
        }
    }
}

void convert_mesh_colors_to_linear(Mesh& mesh)
{
    // The flag makes a second call do nothing. Converting twice would darken the colours: 128
    // becomes 56, and 56 would become 9. A mesh that does not own its geometry is left alone and
    // its flag stays unset.
    if (!mesh.owns_geometry || (mesh.flags & kMeshColorsLinear))
        return;
    for (MeshVertex& vertex : mesh.vertices)
        vertex.color = to_linear(vertex.color);
    mesh.flags |= kMeshColorsLinear;  // never twice
    mesh.mark_vertices_dirty();
}

void ResourceManager::convert_vertex_colors_to_linear()
{
    for (Mesh* mesh : meshes)
        convert_mesh_colors_to_linear(*mesh);
}

}  // namespace zyn::resources

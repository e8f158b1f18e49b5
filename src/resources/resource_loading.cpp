#include "resources/resource_loading.h"

#include "core/engine_string.h"
#include "resources/mesh.h"
#include "resources/resource_manager.h"
#include "resources/screenshot_saving.h"

ResourceLoading& resource_loading()
{
    static ResourceLoading loading;
    return loading;
}

bool ResourceLoading::load_resource_file(const EngineString& name, bool shared, bool module_first)
{
    return resource_manager().load_resource_file(name, shared, module_first);
}

void ResourceLoading::bind_mesh_materials() { resource_manager().bind_mesh_materials(); }
void ResourceLoading::bind_material_textures() { resource_manager().bind_material_textures(); }
void ResourceLoading::linearize_vertex_colors() { resource_manager().convert_vertex_colors_to_linear(); }
// The case folding follows [General] bUseCaseInsensitiveMeshSearches, which the manager reads itself.
void ResourceLoading::build_mesh_index(bool lower_case_names) { resource_manager().sort_meshes(); }
int32_t ResourceLoading::texture_count() const { return resource_manager().texture_count(); }
void ResourceLoading::load_texture_step(int32_t index) { resource_manager().load_texture_step(index); }

// The manager keeps its meshes; the pointer handed out owns nothing.
std::shared_ptr<Mesh> ResourceLoading::find_mesh(const EngineString& name)
{
    Mesh* mesh = resource_manager().find_mesh(name);
    return mesh ? std::shared_ptr<Mesh>(mesh, [](Mesh*) {}) : nullptr;
}

std::shared_ptr<Mesh> ResourceLoading::copy_mesh(const std::shared_ptr<Mesh>& mesh)
{
    return mesh ? std::shared_ptr<Mesh>(mesh->create_copy()) : nullptr;
}

// Mesh building and editing come with the meshes: no quad is made yet and
// a mesh is not refitted.
std::shared_ptr<Mesh> ResourceLoading::create_quad_mesh(float, float, float, float, uint32_t) { return nullptr; }
void ResourceLoading::fit_mesh_to_rect(Mesh&, float, float, float, float) {}

void ResourceLoading::linearize_mesh_vertex_colors(Mesh& mesh) { convert_mesh_colors_to_linear(mesh); }

bool ResourceLoading::save_back_buffer_to_file(const EngineString& path, int32_t format)
{
    return save_back_buffer_now(path, format);
}

#include "resources/resource_loading.h"

#include "core/engine_string.h"
#include "resources/mesh.h"
#include "resources/resource_manager.h"

ResourceLoading& resource_loading()
{
    static ResourceLoading loading;
    return loading;
}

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

/*
 * Hands out meshes as shared pointers that differ in ownership: a found mesh stays the manager's,
 * while a copy or a new quad is deleted with its last pointer. A null mesh passes through
 * copy_mesh as null, so the result of find_mesh can go straight into it.
 */
#include "resources/files/resource_loading.h"

#include "core/text/engine_string.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

ResourceLoading& resource_loading()
{
    static ResourceLoading loading;
    return loading;
}

// The manager keeps its meshes; the pointer handed out owns nothing.
std::shared_ptr<Mesh> ResourceLoading::find_mesh(const core::EngineString& name)
{
    Mesh* mesh = resource_manager().find_mesh(name);
    // The empty deleter keeps the last pointer from deleting the manager's mesh, so the pointer
    // must not be used after the manager has dropped that mesh.
    return mesh ? std::shared_ptr<Mesh>(mesh, [](Mesh*) {}) : nullptr;
}

std::shared_ptr<Mesh> ResourceLoading::copy_mesh(const std::shared_ptr<Mesh>& mesh)
{
    return mesh ? std::shared_ptr<Mesh>(mesh->create_copy()) : nullptr;
}

std::shared_ptr<Mesh> ResourceLoading::create_quad_mesh(float x, float y, float w, float h, uint32_t argb)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->set_material(resource_manager().get_default_material());
    // add_quad's uv rectangle runs down from its origin: (0, 1) with size
    // (1, 1) gives the corners (0, 0) to (1, 1).
    const float uv_origin[2] = {0.0f, 1.0f};
    const float uv_size[2] = {1.0f, 1.0f};
    mesh->add_quad(core::Vec3{x, y, 0.0f}, core::Vec3{w, h, 0.0f}, uv_origin, uv_size, argb);
    // Computed after the quad is added, so that the bounds cover it.
    mesh->compute_bounds();
    return mesh;
}

void ResourceLoading::fit_mesh_to_rect(Mesh& mesh, float min_x, float min_y, float max_x, float max_y)
{
    mesh.fit_xy_to_rect(core::Vec3{min_x, min_y, 0.0f}, core::Vec3{max_x, max_y, 0.0f});
}

void ResourceLoading::linearize_mesh_vertex_colors(Mesh& mesh) { convert_mesh_colors_to_linear(mesh); }

}  // namespace zyn::resources

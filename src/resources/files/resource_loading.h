#pragma once
// The meshes the loading window shows: a named core mesh as a copy of its
// own, or a plain quad when the module lacks it. (Resource files, binding
// and the texture steps are the resource manager's, called directly.)

#include <cstdint>
#include <memory>

namespace zyn::core {
class EngineString;
}

namespace zyn::resources {

class Mesh;

class ResourceLoading {
public:
    // The manager's mesh of that name, owned by the manager; null when missing.
    std::shared_ptr<Mesh> find_mesh(const core::EngineString& name);
    std::shared_ptr<Mesh> copy_mesh(const std::shared_ptr<Mesh>& mesh);  // shares the geometry
    // A new mesh with the default material and one quad of the given colour
    // (packed ARGB) at (x, y), size (w, h), texture coordinates (0,0)..(1,1).
    std::shared_ptr<Mesh> create_quad_mesh(float x, float y, float w, float h, uint32_t argb);
    // Rescales the mesh so that its x/y extent fills the rectangle.
    void fit_mesh_to_rect(Mesh& mesh, float min_x, float min_y, float max_x, float max_y);
    void linearize_mesh_vertex_colors(Mesh& mesh);  // once per mesh that asks for it
};

ResourceLoading& resource_loading();

}  // namespace zyn::resources

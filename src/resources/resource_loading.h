#pragma once
// What module loading asks of the resource manager: resource files named by
// module.ini, the fix-ups after them, the texture steps and the loading
// window's meshes.

#include <cstdint>
#include <memory>

class EngineString;
class Mesh;

class ResourceLoading {
public:
    // "<module_path>Resource\<name>.brf" when not shared or module first, else
    // "CommonRes\<name>.brf"; a missing module-first file falls back to the
    // shared one; a missing file is a warning and false.
    bool load_resource_file(const EngineString& name, bool shared, bool module_first);
    void bind_mesh_materials();     // every mesh its material, "default" for a missing one
    void bind_material_textures();  // every material its textures, "cursor" for a missing one
    void linearize_vertex_colors(); // meshes that ask for it, once
    void build_mesh_index(bool lower_case_names);  // the sorted index of mesh names
    [[nodiscard]] int32_t texture_count() const;   // size of the texture list
    // Loads texture `index` (the finishing steps after the last one); a
    // negative index loads every texture and runs the finishing steps.
    void load_texture_step(int32_t index);
    std::shared_ptr<Mesh> find_mesh(const EngineString& name);  // null when missing
    std::shared_ptr<Mesh> copy_mesh(const std::shared_ptr<Mesh>& mesh);  // shares the geometry
    // A new mesh with the default material and one quad of the given colour
    // (packed ARGB) at (x, y), size (w, h), texture coordinates (0,0)..(1,1).
    std::shared_ptr<Mesh> create_quad_mesh(float x, float y, float w, float h, uint32_t argb);
    // Rescales the mesh so that its x/y extent fills the rectangle.
    void fit_mesh_to_rect(Mesh& mesh, float min_x, float min_y, float max_x, float max_y);
    void linearize_mesh_vertex_colors(Mesh& mesh);  // once per mesh that asks for it
};

ResourceLoading& resource_loading();

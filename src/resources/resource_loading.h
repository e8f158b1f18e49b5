#pragma once
// What module loading asks of the resource manager: resource files named by
// module.ini, the fix-ups after them, the texture steps, the loading
// window's meshes and screenshots.

#include "app/module_load_services.h"

class ResourceLoading final : public ResourceLoadServices {
public:
    bool load_resource_file(const EngineString& name, bool shared, bool module_first) override;
    void bind_mesh_materials() override;
    void bind_material_textures() override;
    void linearize_vertex_colors() override;
    void build_mesh_index(bool lower_case_names) override;
    int32_t texture_count() const override;
    void load_texture_step(int32_t index) override;
    std::shared_ptr<Mesh> find_mesh(const EngineString& name) override;
    std::shared_ptr<Mesh> copy_mesh(const std::shared_ptr<Mesh>& mesh) override;
    std::shared_ptr<Mesh> create_quad_mesh(float x, float y, float w, float h, uint32_t argb) override;
    void fit_mesh_to_rect(Mesh& mesh, float min_x, float min_y, float max_x, float max_y) override;
    void linearize_mesh_vertex_colors(Mesh& mesh) override;
    bool save_back_buffer_to_file(const EngineString& path, int32_t format) override;
};

ResourceLoading& resource_loading();

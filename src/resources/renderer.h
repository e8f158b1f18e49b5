#pragma once
// The renderer: the objects it keeps on the graphics device and the frame it
// draws. Implements the renderer services of the graphics manager and the
// render-call queue.

#include <atomic>
#include <cstdint>

#include "app/graphics_services.h"

class Renderer final : public RendererServices {
public:
    void init_after_create() override {}
    void check_format_support() override {}
    void compute_post_effect_flags() override;
    void apply_post_effect_state() override;
    void create_effect_state_manager() override {}
    void load_main_effect() override;
    void create_vertex_declarations() override {}
    void load_textures() override;
    void link_material_objects() override;
    void resolve_shader_techniques() override;
    void resolve_texture_shaders() override;
    void resolve_material_shaders() override;
    void load_post_effect_shaders() override {}
    void restore_gpu_buffers() override {}
    void recreate_render_target_textures() override;
    void free_unused_render_targets(bool all) override;
    void release_shadow_map_readback() override {}
    void release_gpu_buffers() override {}
    void free_render_state_objects() override {}
    void release_default_pool_textures(bool also_unmanaged) override;
    void effects_on_lost_device() override;
    void effects_on_reset_device() override;
    void release_all_textures() override;
    void release_renderer_device_objects() override {}
    void release_effect_state_manager_and_main_effect() override;
    void reset_render_lists() override {}
    bool render_frame() override;
    [[nodiscard]] int32_t clear_target_counter() const override { return m_clear_target_counter; }
    void count_presented_frame() override { ++m_presented_frames; }
    void load_texture(Texture* texture) override;
    void create_texture_device_resources(Texture* texture) override;
    void release_texture(Texture* texture) override;
    bool save_screenshot(const EngineString& file_name, int32_t image_format) override;
    bool set_main_effect_parameter(const RenderCall& call) override;
    void stop_texture_loader() override;

    [[nodiscard]] int32_t presented_frame_count() const { return m_presented_frames; }

    bool instancing = false;  // [Graphics] bInstancing, taken at start
private:
    std::atomic<int32_t> m_presented_frames{0};  // counted on the render thread, read at exit
    int32_t m_clear_target_counter = 0;
};

Renderer& renderer();

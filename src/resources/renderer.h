#pragma once
// The renderer: the objects it keeps on the graphics device and the frame it
// draws. The graphics manager and the render-call queue reach it through
// their renderer hooks, which the program's wiring sets to it.

#include <atomic>
#include <cstdint>

#include "graphics/renderer_hooks.h"
#include "resources/mesh_batch.h"

class Mesh;
class RenderView;

class Renderer final : public RendererHooks {
public:
    // Once at start, before any device exists: what the renderer takes from the configuration.
    void init();
    void compute_post_effect_flags() override;
    void apply_post_effect_state() override;
    void load_main_effect() override;
    void load_textures() override;
    void link_material_objects() override;
    void resolve_shader_techniques() override;
    void resolve_texture_shaders() override;
    void resolve_material_shaders() override;
    void recreate_render_target_textures() override;
    void free_unused_render_targets(bool all) override;
    void release_default_pool_textures(bool also_unmanaged) override;
    void effects_on_lost_device() override;
    void effects_on_reset_device() override;
    void release_all_textures() override;
    void release_effect_state_manager_and_main_effect() override;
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

    // One draw of the mesh in the view: the next record of the frame's
    // batch pools, appended to the view's batch list.
    MeshBatch* add_batch(RenderView& view, Mesh& mesh);
    // The records are taken from the first pool again (after the frame was drawn).
    void restart_batch_pools() { m_batch_pools.restart(); }
    [[nodiscard]] const MeshBatchPools& batch_pools() const { return m_batch_pools; }

    bool instancing = false;  // [Graphics] bInstancing, taken at start

private:
    std::atomic<int32_t> m_presented_frames{0};  // counted on the render thread, read at exit
    int32_t m_clear_target_counter = 0;
    MeshBatchPools m_batch_pools;
};

Renderer& renderer();

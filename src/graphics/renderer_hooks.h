#pragma once
// The renderer as the graphics manager and the render-call queue see it: the
// objects it keeps on the device, which every device operation releases and
// restores in a fixed order, the frame it draws, and the work that render
// calls hand it. The renderer implements this and the program's wiring
// installs it. The default keeps nothing on the device and draws nothing.

#include <cstdint>

class EngineString;
class Texture;
struct RenderCall;

template <class Interface>
class Seam;

class RendererHooks {
public:
    virtual ~RendererHooks() = default;
    // After creation and after every reset.
    virtual void init_after_create() {}
    virtual void check_format_support() {}
    virtual void compute_post_effect_flags() {}    // sets RenderDevice::post_effect_flags
    virtual void apply_post_effect_state() {}      // the graphics manager's multisample type and forced reset
    virtual void create_effect_state_manager() {}  // a new effect state manager becomes the global one
    virtual void load_main_effect() {}
    virtual void create_vertex_declarations() {}
    virtual void load_textures() {}                // every texture of the resource manager
    virtual void link_material_objects() {}
    virtual void resolve_shader_techniques() {}
    virtual void resolve_texture_shaders() {}
    virtual void resolve_material_shaders() {}
    virtual void load_post_effect_shaders() {}
    // Once at device initialisation: whether the post-effect shaders compile.
    [[nodiscard]] virtual bool test_post_effect_shaders() { return true; }
    virtual void restore_gpu_buffers() {}
    virtual void recreate_render_target_textures() {}
    // Before a reset or release.
    virtual void free_unused_render_targets(bool all) {}
    virtual void release_shadow_map_readback() {}
    virtual void release_gpu_buffers() {}
    virtual void free_render_state_objects() {}
    virtual void release_default_pool_textures(bool also_unmanaged) {}
    virtual void effects_on_lost_device() {}       // the main effect and the two post-effect effects
    virtual void effects_on_reset_device() {}
    // Device deletion.
    virtual void release_all_textures() {}
    virtual void release_renderer_device_objects() {}
    virtual void release_effect_state_manager_and_main_effect() {}
    // The frame.
    virtual void reset_render_lists() {}
    // The game frame has queued all its views: until then a hand-over to the
    // render thread (while the main thread pauses it mid-frame) takes none.
    virtual void mark_frame_built() {}
    // On the render thread, under the render-buffer lock: copies the views
    // the main thread queued for the frame, so that the main thread may build
    // the next frame while this one is drawn.
    virtual void copy_frame_views() {}
    // Draws the frame's views; true when something was drawn and should be presented.
    virtual bool render_frame() { return false; }
    [[nodiscard]] virtual int32_t clear_target_counter() const { return 0; }
    virtual void count_presented_frame() {}
    // Render calls.
    virtual void load_texture(Texture* texture) {}
    virtual void create_texture_device_resources(Texture* texture) {}
    virtual void release_texture(Texture* texture) {}
    // Saves the back buffer to the file in the screenshot format 0..3; false on failure.
    virtual bool save_screenshot(const EngineString& file_name, int32_t image_format) { return false; }
    // Sets a main-effect parameter from a call of kind 9 to 12; false when the effect has no such parameter.
    virtual bool set_main_effect_parameter(const RenderCall& call) { return false; }
    // At close: empties the texture loader's queues and ends its threads (waiting for them).
    virtual void stop_texture_loader() {}
};

Seam<RendererHooks>& renderer_hooks_seam();
RendererHooks& renderer_hooks();
void set_renderer_hooks(RendererHooks* hooks);  // null restores the default

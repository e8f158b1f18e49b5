#pragma once
// The renderer: the objects it keeps on the graphics device and the frame it
// draws. The graphics manager and the render-call queue reach it through
// their renderer hooks (the device's events, the render thread's hand-over
// and draw, and the render calls), which the program's wiring sets to it.
//
// A frame: the game's frame empties the queue (clear_render_lists), then
// game code queues views (queue_view) and submits batches into them;
// render_frame copies the queued views into the renderer's slots (at most
// 63), fills the GPU buffers, and draws every slot in order.
// Files: renderer.cpp (device hooks), renderer_frame.cpp (the frame).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/renderer_hooks.h"
#include "platform/gfx/gfx_types.h"
#include "resources/effects/effect_parameter_cache.h"
#include "resources/renderer/gpu_buffer.h"
#include "resources/renderer/mesh_batch.h"

namespace zyn::core {
class EngineString;
}
namespace zyn::graphics {
struct RenderCall;
}

namespace zyn::resources {

class Material;
class Mesh;
class RenderView;
struct PostFxPass;
class Shader;
class Texture;

class Renderer final : public graphics::RendererHooks {
public:
    Renderer();
    ~Renderer() override;

    // Once at start, before any device exists: what the renderer takes from the configuration.
    void init();

    // The device's events (renderer.cpp), each the fixed sequence of the steps below.
    void handle_device_event(graphics::DeviceEvent event) override;
    void device_created();
    void device_restored();
    void device_reset_begins();
    void device_releasing();
    void device_lost();
    void device_reset(bool succeeded);
    void device_deleted();
    // The render thread's frame.
    void hand_over_frame() override { copy_frame_views(); }
    // The frame loop's frame: every queued view; a frame drawn is presented.
    bool draw_frame() override;
    // Render calls (renderer.cpp).
    bool run_render_call(const graphics::RenderCall& call) override;

    // The steps of the device events.
    // The device's capabilities and the features that follow, the post-effect
    // shaders tried on it.
    void init_after_create();
    void compute_post_effect_flags();
    void apply_post_effect_state();
    void load_main_effect();
    void free_render_state_objects();
    // Buffers and declarations (renderer_buffers.cpp).
    void create_vertex_declarations();
    void restore_gpu_buffers();
    void release_gpu_buffers();
    void release_renderer_device_objects();
    void load_textures();
    void link_material_objects();
    void resolve_shader_techniques();
    void resolve_texture_shaders();
    void resolve_material_shaders();
    void recreate_render_target_textures();
    void free_unused_render_targets(bool all);
    void release_default_pool_textures(bool also_unmanaged);
    void effects_on_lost_device();
    void effects_on_reset_device();
    void release_all_textures();
    void release_effect_state_manager_and_main_effect();
    // Draws the queued views.
    bool render_frame() { return render_frame(nullptr); }
    // Draws one frame: null draws the queued views, a view draws exactly that
    // view (the queue stays as it is). False when the GPU buffers could not
    // be filled; nothing was drawn then.
    bool render_frame(RenderView* view);
    // The render thread's hand-over: the queued views are copied into the
    // slots and the buffers filled while the main thread waits.
    void copy_frame_views();
    // Before the game frame queues anything: the queue and the batch pools
    // start again.
    void clear_render_lists();
    // Queues the view for the next frame (once; never a disabled view). A
    // view whose flags hold kViewQueueLast goes to the end, any other to the
    // front, so that views queued later without it are drawn earlier.
    void queue_view(RenderView* view);
    [[nodiscard]] const std::vector<RenderView*>& queued_views() const { return m_queue; }
    // A queued view that is being destroyed leaves the queue.
    void forget_queued_view(RenderView* view);
    void load_texture(Texture* texture);
    void create_texture_device_resources(Texture* texture);
    void release_texture(Texture* texture);
    bool save_screenshot(const core::EngineString& file_name, int32_t image_format);
    bool set_main_effect_parameter(const graphics::RenderCall& call);
    void stop_texture_loader();
    void release_shadow_map_readback();
    // Post effects (post_effect_drawing.cpp).
    void load_post_effect_shaders();
    // Draw phase, main view: the auto-exposure ping-pong before the scene
    // pass; after it the view's chain, into the back buffer.
    void advance_auto_exposure();
    void draw_post_effects(RenderView& slot, float frame_time);
    // The view's overlay colour blended over the whole view.
    void draw_screen_overlay(RenderView& slot);
    void draw_full_screen_quad(platform::Effect& effect, platform::EffectHandle technique);
    void run_post_effect_pass(RenderView& view, PostFxPass& pass);
    void reset_post_effect_states();
    void restore_states_after_post_effects();
    bool states_dirty = false;  // post-effect passes changed device states

    [[nodiscard]] int32_t presented_frame_count() const { return m_presented_frames; }

    // What the frames drew, for the log at exit.
    struct FrameStats {
        int64_t frames = 0;           // frames drawn
        int64_t views = 0;            // view slots drawn
        int64_t batches = 0;          // batches drawn
        int64_t failed_frames = 0;    // frames whose buffers could not be filled
        int64_t dropped_views = 0;    // queued views past the slots of a frame
        int64_t skipped_batches = 0;  // batches without a technique to draw them with
    };
    [[nodiscard]] const FrameStats& frame_stats() const { return m_stats; }
    [[nodiscard]] std::string frame_stats_line() const;
    void log_frame_stats() const;

    static constexpr int32_t kViewSlots = 64;
    static constexpr int32_t kMaxViewsPerFrame = 63;
    int32_t frame_number = 0;  // counted by the render-call executor once a frame

    // The shared GPU buffers: per vertex kind a list of vertex buffers, and
    // the static and the dynamic index buffer.
    std::array<std::vector<std::unique_ptr<VertexBuffer>>, 5> vertex_buffers;
    std::array<IndexBuffer, 2> index_buffers;
    int32_t vertex_buffer_sizes[5][2] = {};  // vertices per kind, [static, dynamic]
    int32_t device_generation = 0;           // + 1 each time the buffers are restored
    // The buffer a mesh of the frame goes into (its list of its vertex kind);
    // keep_going false: buffers changed and the assignment starts again.
    int32_t find_vertex_buffer(Mesh& mesh, bool& keep_going);
    [[nodiscard]] int32_t consecutive_lock_failures() const { return m_lock_failures; }

    // One draw of the mesh in the view: the next record of the frame's
    // batch pools, appended to the view's batch list.
    MeshBatch* add_batch(RenderView& view, Mesh& mesh);
    // The records are taken from the first pool again (after the frame was drawn).
    void restart_batch_pools() { m_batch_pools.restart(); }
    [[nodiscard]] const MeshBatchPools& batch_pools() const { return m_batch_pools; }

    // Instancing (renderer_instances.cpp): runs of equal batches of an
    // instanced shader drawn in one call, one 48-byte record per batch (its
    // world frame's origin, side, forward and up) on stream 1.
    static constexpr int32_t kInstanceRecordSize = 48;
    bool instancing = false;  // [Graphics] bInstancing, taken at start
    // Switches instancing; the materials then take their (non-)instanced
    // techniques and the device is reset.
    void set_instancing(bool on);
    [[nodiscard]] int32_t instance_data_length() const { return m_instance_length; }
    [[nodiscard]] int32_t instance_data_capacity() const { return m_instance_capacity; }
    [[nodiscard]] const uint8_t* instance_record(int32_t index) const
    {
        return m_instance_data.data() + static_cast<size_t>(index) * kInstanceRecordSize;
    }
    [[nodiscard]] platform::VertexBufferId instance_buffer() const { return m_instance_buffer; }

    // The depth pre-pass's effect, with its techniques [skinned][alpha
    // tested][instanced] and parameters; null while depth effects are off.
    struct EarlyZEffect {
        platform::Effect* effect = nullptr;
        platform::EffectHandle techniques[2][2][2] = {};
        platform::EffectHandle far_clip = 0;
        platform::EffectHandle alpha_ref = 0;
        platform::EffectHandle alphatest_texture = 0;
        platform::EffectHandle view_projection = 0;
        platform::EffectHandle world_view_projection = 0;
        std::array<platform::EffectHandle, 64> world_array{};
    };
    // Takes the loaded early-Z effect (null: none) and looks up its
    // techniques and parameters.
    void set_early_z_effect(std::unique_ptr<platform::Effect> effect);
    [[nodiscard]] const EarlyZEffect& early_z() const { return m_early_z; }
    // The shaders shadow and character-shadow views draw with, found at start.
    enum DepthShader {
        kRenderToDepth,
        kRenderToDepthSkin,
        kRenderToDepthBiased,
        kCharacterShadow,
        kCharacterShadowSkin
    };
    std::array<Shader*, 5> depth_shaders{};
    void find_depth_shaders();
    // The multisample type of the main view's own targets (0: none).
    int32_t active_multisample_type = 0;

    // The scene pass (renderer_scene_pass.cpp).
    // Binds the colour target (the back buffer for null; face `face` of a
    // cube) and the depth target (the device's for null) unless bound.
    void set_render_targets(Texture* color, Texture* depth, int32_t face);
    // The kind's buffer `index` on stream 0 with its (instanced) declaration.
    void bind_vertex_buffer(int32_t kind, int32_t index, bool instanced);
    [[nodiscard]] EffectParameterCache& parameter_cache() { return m_parameter_cache; }
    int32_t post_effect_restore_frames = 0;

private:
    enum class FillOutcome { done, restart, failed };
    FillOutcome try_fill_gpu_buffers(int32_t count, const char*& failed_kind, uint32_t& failed_result);
    void init_index_buffers();

    // Steps of a frame (renderer_frame.cpp).
    int32_t copy_views(RenderView* view);
    void prepare_views(int32_t count);
    bool fill_gpu_buffers(int32_t count);
    bool fill_instance_buffer(int32_t count);
    void draw_views(int32_t count);
    void draw_view(RenderView& slot);
    void render_view(RenderView& slot, bool depth_pre_pass);
    void restore_device_bindings();
    void release_own_surfaces();
    void release_screen_copy();
    // Steps of the scene pass (renderer_scene_pass.cpp).
    bool set_view_parameters(RenderView& slot);  // true: the sun casts shadows
    // Both return how many following batches the draw took in as instances.
    int32_t draw_batch(RenderView& slot, MeshBatch& batch, const core::Matrix4& view, const core::Matrix4& projection,
                       bool sun_shadow);
    int32_t draw_batch_depth(RenderView& slot, MeshBatch& batch, const core::Matrix4& view_projection);
    void depth_pre_pass(RenderView& slot, const core::Matrix4& view_projection);
    void set_shadow_map_parameters(RenderView& slot, bool& sun_shadow);
    void copy_screen_for_water(RenderView& slot);
    void set_bone_matrices(platform::Effect& effect, const std::array<platform::EffectHandle, 64>& elements,
                           const MeshBatch& batch);
    [[nodiscard]] bool draws_instanced(const MeshBatch& batch) const;
    // Binds the batch's buffers (and instance stream), commits the effect
    // and draws; returns how many following batches it drew as instances.
    int32_t draw_bound_batch(const MeshBatch& batch, platform::Effect& effect, bool instanced);
    void run_technique(platform::EffectHandle technique);
    void end_technique();
    void run_early_z_technique(platform::EffectHandle technique);
    void end_early_z_technique();
    void enable_instance_stream(int32_t count, uint32_t byte_offset);
    void disable_instance_stream();
    // Instancing steps.
    void allocate_instance_data();
    void free_instance_data();
    int32_t append_instance(const MeshBatch& batch);  // record index, -1: instancing went off
    void grow_instance_data(int32_t capacity);
    bool restore_instance_buffer();
    bool upload_instances();
    // The frame starts with nothing known to be bound.
    void forget_bindings();

    EffectParameterCache m_parameter_cache;
    Material* m_current_material = nullptr;
    platform::EffectHandle m_running_technique = 0;  // begun with its pass, 0: none
    platform::EffectHandle m_running_early_z = 0;
    EarlyZEffect m_early_z;
    std::unique_ptr<platform::Effect> m_early_z_owner;
    // The half-size copy of the bound target that water reads, and the
    // frame it was last made in.
    Texture* m_screen_copy = nullptr;
    int32_t m_screen_copy_frame = -1;
    int32_t m_shadow_map_size = -1;
    bool m_prepared_before = false;  // a frame's views were prepared before
    uint64_t m_prepared_at = 0;      // application-clock ticks of the last frame's views
    float m_frame_seconds = 0.0f;    // since the frame before  // the size the shadow parameters were last set for
    // Instancing.
    std::vector<uint8_t> m_instance_data;  // the staging records
    int32_t m_instance_length = 0;         // bytes used
    int32_t m_instance_capacity = 0;       // bytes
    int32_t m_instance_maximum = 0;        // bytes
    platform::VertexBufferId m_instance_buffer = 0;
    int32_t m_bound_instance_count = -1;
    bool m_instance_stream_on = false;
    platform::VertexDeclarationId m_bound_declaration = 0;
    platform::VertexBufferId m_bound_stream = 0;
    int32_t m_bound_stride = 0;
    platform::IndexBufferId m_bound_indices = 0;
    Texture* m_bound_color = nullptr;
    int32_t m_bound_face = -1;
    Texture* m_bound_depth = nullptr;
    // The device's own back-buffer and depth surfaces, fetched after every
    // device creation or reset.
    platform::SurfaceId m_back_buffer_surface = 0;
    platform::SurfaceId m_depth_surface = 0;
    bool m_depth_texture_bound = false;

    std::atomic<int32_t> m_presented_frames{0};  // counted on the render thread, read at exit
    MeshBatchPools m_batch_pools;
    std::unique_ptr<RenderView[]> m_view_slots;
    std::vector<RenderView*> m_queue;
    // The slots filled by copy_frame_views for the render_frame that follows
    // it; -1 when no hand-over happened.
    int32_t m_handed_over_count = -1;
    bool m_handed_over_ok = false;
    FrameStats m_stats;
    std::vector<BatchSortEntry> m_sort_scratch;
    int32_t m_lock_failures = 0;  // frames in a row whose buffers could not be filled
    uint64_t m_fill_count = 0;    // fills tried, which number the meshes' slots assigned in each
    // The five kinds and the regular kind with the instance stream; the
    // instanced declarations of kinds 0, 1 and 4; the full-screen quad's.
    std::array<platform::VertexDeclarationId, 6> m_declarations{};
    std::array<platform::VertexDeclarationId, 5> m_instanced_declarations{};
    platform::VertexDeclarationId m_quad_declaration = 0;
};

Renderer& renderer();

// The world matrix a batch is drawn with in the view, by its transform kind
// (a sun flare also takes its colour).
[[nodiscard]] core::Matrix4 compute_batch_world_matrix(const RenderView& view, MeshBatch& batch);

}  // namespace zyn::resources

#pragma once
// The OpenGL device: the device layer drawn with OpenGL 3.3 core on a
// context of gl_context.h. Every surface lives in an object of its own (the
// back buffer and render targets are renderbuffers, texture levels are
// attached as they are), and draws go to one framebuffer to which the bound
// targets are attached. Pictures are stored top row first, as the original
// device stores them, so locks, read-backs and uploads need no flipping:
// the clip-space conversion in the shaders (gl_programs.cpp) and the
// present's flip (a window shows its bottom row first) are the only places
// that know the difference.
//
// Textures and buffers keep a copy of their bytes in memory, which locks
// hand out and unlocks upload; system-memory textures live only there.
// The device is never lost: a reset rebuilds the back buffer and the
// automatic depth surface and keeps every other object, but checks the
// reset contract (nothing of the default pool held by a plain device) as
// the original device did, so the engine's release and restore sequence is
// held to it here too.
//
// Files: gl_device.cpp (creation, presentation, reset, states, scenes),
// gl_textures.cpp (textures), gl_surfaces.cpp (surfaces, targets, fills,
// copies, read-back), gl_buffers.cpp (buffers, layouts, draws, state
// blocks), gl_effect.cpp (effects), gl_programs.cpp (the GLSL programs).

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/device_bookkeeping.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/surface_table.h"

namespace zyn::platform {

class GlContext;
struct GlProgram;
class GlProgramCache;

// Render states the device keeps and applies to GL (and to the programs:
// alpha testing and fog happen in the fragment shaders).
struct GlRenderStates {
    uint32_t z_enable = 1;
    uint32_t z_write = 1;
    uint32_t z_func = 4;  // less-equal
    uint32_t cull_mode = kCullCounterClockwise;
    uint32_t fill_mode = kFillSolid;
    uint32_t alpha_blend = 0;
    uint32_t src_blend = 2;   // one
    uint32_t dest_blend = 1;  // zero
    uint32_t blend_op = 1;    // add
    uint32_t alpha_test = 0;
    uint32_t alpha_func = 8;  // always
    uint32_t alpha_ref = 0;
    uint32_t fog_enable = 0;
    uint32_t fog_color = 0;               // ARGB
    uint32_t depth_bias = 0;              // float bits
    uint32_t slope_scale_depth_bias = 0;  // float bits
    uint32_t multisample_antialias = 1;
};

class GlDevice final : public GraphicsDevice {
public:
    static constexpr uint32_t kTextureStages = DeviceBookkeeping::kTextureStages;
    static constexpr uint32_t kRenderTargets = 4;
    static constexpr uint32_t kStreams = DeviceBookkeeping::kStreams;
    // The unit textures are bound on to be filled, so that the draw units keep their bindings.
    static constexpr uint32_t kUploadUnit = kTextureStages;

    // Takes the context; `params` has its sizes filled in. Check `ready()`.
    GlDevice(std::unique_ptr<GlContext> context, bool extended, bool multithreaded, const PresentParams& params);
    ~GlDevice() override;
    [[nodiscard]] bool ready() const { return m_ready; }
    // The vertical blanks each present waits for, as the window took the
    // presentation interval (0 offscreen and for the immediate interval).
    [[nodiscard]] int32_t swap_interval() const { return m_swap_interval; }
    [[nodiscard]] const std::string& creation_error() const { return m_creation_error; }
    // The display's mode, which get_display_mode answers while windowed.
    void set_desktop_mode(const DisplayMode& mode) { m_desktop_mode = mode; }

    GfxResult test_cooperative_level() override;
    GfxResult check_device_state() override;
    GfxResult reset(PresentParams& params, const DisplayModeEx* fullscreen_mode) override;
    GfxResult present() override;
    GfxResult set_maximum_frame_latency(uint32_t frames) override;
    GfxResult get_caps(DeviceCaps& out) override;
    GfxResult get_display_mode(DisplayMode& out) override;
    GfxResult get_back_buffer(uint32_t index, SurfaceId& out) override;
    GfxResult get_depth_stencil_surface(SurfaceId& out) override;
    GfxResult get_surface_desc(SurfaceId surface, SurfaceDesc& out) override;
    void release_surface(SurfaceId surface) override;
    GfxResult set_render_state(RenderState state, uint32_t value) override;
    GfxResult set_viewport(const Viewport& viewport) override;
    GfxResult clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    GfxResult begin_scene() override;
    GfxResult end_scene() override;

    GfxResult create_texture(const TextureDesc& desc, TextureId& out) override;
    void release_texture(TextureId texture) override;
    GfxResult get_texture_desc(TextureId texture, TextureDesc& out) override;
    GfxResult get_level_desc(TextureId texture, uint32_t level, SurfaceDesc& out) override;
    GfxResult get_texture_surface(TextureId texture, uint32_t face, uint32_t level, SurfaceId& out) override;
    GfxResult lock_texture(TextureId texture, uint32_t face, uint32_t level, const Rect* rect, uint32_t flags,
                           LockedRect& out) override;
    GfxResult unlock_texture(TextureId texture, uint32_t face, uint32_t level) override;
    GfxResult update_texture(TextureId source, TextureId destination) override;
    GfxResult set_texture(uint32_t stage, TextureId texture) override;
    GfxResult create_render_target(uint32_t width, uint32_t height, PixelFormat format, uint32_t multisample_type,
                                   uint32_t multisample_quality, bool lockable, SurfaceId& out) override;
    GfxResult create_depth_stencil_surface(uint32_t width, uint32_t height, PixelFormat format,
                                           uint32_t multisample_type, uint32_t multisample_quality, bool discard,
                                           SurfaceId& out) override;
    GfxResult set_render_target(uint32_t index, SurfaceId surface) override;
    GfxResult get_render_target(uint32_t index, SurfaceId& out) override;
    GfxResult set_depth_stencil_surface(SurfaceId surface) override;
    GfxResult color_fill(SurfaceId surface, const Rect* rect, uint32_t argb) override;
    GfxResult stretch_rect(SurfaceId source, const Rect* source_rect, SurfaceId destination,
                           const Rect* destination_rect, uint32_t filter) override;
    GfxResult get_render_target_data(SurfaceId render_target, SurfaceId destination) override;
    GfxResult lock_surface(SurfaceId surface, const Rect* rect, uint32_t flags, LockedRect& out) override;
    GfxResult unlock_surface(SurfaceId surface) override;
    GfxResult read_surface(SurfaceId surface, std::vector<uint8_t>& out) override;

    GfxResult create_vertex_buffer(const BufferDesc& desc, VertexBufferId& out) override;
    void release_vertex_buffer(VertexBufferId buffer) override;
    GfxResult lock_vertex_buffer(VertexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                 void*& out) override;
    GfxResult unlock_vertex_buffer(VertexBufferId buffer) override;
    GfxResult create_index_buffer(const BufferDesc& desc, IndexBufferId& out) override;
    void release_index_buffer(IndexBufferId buffer) override;
    GfxResult lock_index_buffer(IndexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                void*& out) override;
    GfxResult unlock_index_buffer(IndexBufferId buffer) override;
    GfxResult create_vertex_declaration(const std::vector<VertexElement>& elements, VertexDeclarationId& out) override;
    void release_vertex_declaration(VertexDeclarationId declaration) override;
    GfxResult set_vertex_declaration(VertexDeclarationId declaration) override;
    GfxResult set_stream_source(uint32_t stream, VertexBufferId buffer, uint32_t offset, uint32_t stride) override;
    GfxResult set_stream_source_freq(uint32_t stream, uint32_t frequency) override;
    GfxResult set_indices(IndexBufferId buffer) override;
    GfxResult draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index, uint32_t vertex_count,
                                     uint32_t start_index, uint32_t primitive_count) override;
    GfxResult draw_primitive_up(PrimitiveType type, uint32_t primitive_count, const void* vertices,
                                uint32_t stride) override;
    GfxResult set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value) override;
    GfxResult begin_state_block() override;
    GfxResult end_state_block(StateBlockId& out) override;
    GfxResult apply_state_block(StateBlockId block) override;
    void release_state_block(StateBlockId block) override;
    GfxResult create_effect_from_file(const std::string& path, const std::vector<EffectMacro>& macros, uint32_t flags,
                                      std::unique_ptr<Effect>& out, std::string& errors) override;

    void set_cursor_position(int32_t x, int32_t y, uint32_t flags) override;
    bool show_cursor(bool show) override;
    [[nodiscard]] uint32_t live_object_count() const override;
    [[nodiscard]] bool is_extended() const override { return m_extended; }

    // What effects use (gl_effect.cpp), under the device's lock.
    class Use;  // the lock and the current context for one call
    [[nodiscard]] GlProgramCache& programs() { return *m_programs; }
    void use_program(const GlProgram* program) { m_program = program; }
    void use_gl_program(uint32_t name);
    [[nodiscard]] const GlProgram* current_program() const { return m_program; }
    void set_sampler_state_locked(uint32_t sampler, SamplerState state, uint32_t value);
    void bind_texture_locked(uint32_t stage, TextureId texture);
    [[nodiscard]] std::recursive_mutex& mutex() { return m_mutex; }
    [[nodiscard]] GlContext& context() { return *m_context; }
    [[nodiscard]] bool multithreaded() const { return m_multithreaded; }
    void count_effect(int32_t delta) { m_effects_live += delta; }

private:
    enum class SurfaceKind { back_buffer, auto_depth, render_target, depth_stencil, texture_level };
    struct SurfaceObject {
        SurfaceKind kind = SurfaceKind::render_target;
        SurfaceDesc desc;
        uint32_t renderbuffer = 0;  // GL name of the own storage of all but texture levels
        TextureId texture = 0;      // texture_level: the level's texture, face and level
        uint32_t face = 0;
        uint32_t level = 0;
        bool lockable = false;
        bool locked = false;
        std::vector<uint8_t> lock_bytes;  // what a lock handed out
        int32_t refs = 0;                 // handles and bindings
    };
    struct TextureObject {
        TextureDesc desc;                          // levels filled in
        uint32_t name = 0;                         // GL texture; 0 for system-memory and scratch textures
        std::vector<std::vector<uint8_t>> levels;  // face × levels + level; the bytes locks hand out
        std::vector<bool> locked;
        int32_t refs = 1;       // the owner's and the level surfaces'
        bool released = false;  // the owner let go; kept while level surfaces live
    };
    // A drawing device answers misuse with the result alone.
    class QuietMisuse final : public DeviceMisuse {
    public:
        void report(const std::string&) override {}
    };

    // All below run under the lock with the context current.
    bool init_gl();
    void create_own_surfaces();
    void release_own_surfaces();
    void apply_presentation_interval();
    uint32_t make_renderbuffer(PixelFormat format, uint32_t width, uint32_t height, uint32_t samples);
    SurfaceId hand_out_surface(uint32_t object) { return m_surface_table.hand_out(object); }
    uint32_t new_surface_object(SurfaceObject object) { return m_surface_table.add(std::move(object)); }
    SurfaceObject* surface_object(SurfaceId handle) { return m_surface_table.find(handle); }
    void add_surface_ref(uint32_t object) { m_surface_table.add_ref(object); }
    void drop_surface_ref(uint32_t object);
    TextureObject* live_texture(TextureId texture);
    void drop_texture_ref(TextureId texture);
    std::vector<uint8_t>& level_bytes(TextureObject& texture, uint32_t face, uint32_t level);
    void upload_level(TextureObject& texture, uint32_t face, uint32_t level);
    void bind_for_upload(uint32_t target, uint32_t name);
    void forget_texture_name(uint32_t name);
    void attach(uint32_t framebuffer, uint32_t attachment, uint32_t object);
    // A framebuffer that reads the surface object (resolved when multisampled).
    uint32_t readable_framebuffer(uint32_t object);
    void prepare_targets();
    // The polygon offset of the depth-bias states, in units of the bound
    // depth buffer's resolution (set again whenever the targets change).
    void apply_depth_bias();
    void apply_render_state(RenderState state, uint32_t value);
    void apply_sampler_state(uint32_t sampler, SamplerState state, uint32_t value);
    void send_state_uniforms(const GlProgram& program, bool from_streams);
    // An indexed draw reads vertices min_index .. min_index + vertex_count - 1 (after base_vertex).
    GfxResult draw(PrimitiveType type, uint32_t primitive_count, bool indexed, int32_t base_vertex,
                   uint32_t start_index, const void* user_vertices, uint32_t user_stride, uint32_t min_index = 0,
                   uint32_t vertex_count = 0);
    void bind_vertex_streams(uint32_t user_buffer, uint32_t user_stride, uint32_t& instance_count);
    GfxResult create_buffer(BufferKind kind, const BufferDesc& desc, uint32_t& out, const char* call);
    void release_buffer(BufferKind kind, uint32_t id, const char* call);
    GfxResult lock_buffer(BufferKind kind, uint32_t id, uint32_t offset, uint32_t size, uint32_t flags, void*& out,
                          const char* call);
    GfxResult unlock_buffer(BufferKind kind, uint32_t id, const char* call);
    [[nodiscard]] uint32_t default_pool_objects_held() const;

    std::recursive_mutex m_mutex;
    std::unique_ptr<GlContext> m_context;
    bool m_extended;
    bool m_multithreaded;
    bool m_ready = false;
    std::string m_creation_error;
    PresentParams m_params;
    DisplayMode m_desktop_mode{1920, 1080, 60, PixelFormat::x8r8g8b8};
    Viewport m_viewport;
    GlRenderStates m_states;

    QuietMisuse m_misuse;
    DeviceBookkeeping m_book{m_misuse, false};
    SurfaceTable<SurfaceObject> m_surface_table{m_book.id_counter()};
    uint32_t m_back_buffer = 0;
    uint32_t m_auto_depth = 0;
    std::map<TextureId, TextureObject> m_textures;
    int32_t m_effects_live = 0;

    std::array<uint32_t, kRenderTargets> m_render_targets{};
    uint32_t m_depth_binding = 0;
    bool m_targets_dirty = true;
    std::array<TextureId, kTextureStages> m_textures_bound{};
    const GlProgram* m_program = nullptr;
    // What GL has bound, so that a draw sets only what changed.
    bool m_streams_dirty = true;
    uint32_t m_gl_program = 0;  // what glUseProgram was last given by a draw
    uint32_t m_instance_count = 1;
    bool m_textures_dirty = true;                          // the stages' textures changed since a draw bound them
    uint32_t m_gl_element_buffer = 0;                      // the index buffer bound to the vertex array
    std::array<uint32_t, kTextureStages> m_gl_textures{};  // GL name per unit
    std::array<bool, kTextureStages> m_gl_cube{};
    std::unique_ptr<GlProgramCache> m_programs;

    // GL objects of the device's own.
    uint32_t m_draw_framebuffer = 0;
    uint32_t m_read_framebuffer = 0;
    uint32_t m_resolve_framebuffer = 0;
    uint32_t m_resolve_renderbuffer = 0;
    uint32_t m_vertex_array = 0;
    uint32_t m_user_buffer = 0;  // vertices of draw_primitive_up
    std::array<uint32_t, kTextureStages> m_samplers{};
    // What each sampler state holds (by its number), so that only changes reach GL.
    static constexpr size_t kSamplerStates = static_cast<size_t>(SamplerState::max_anisotropy) + 1;
    std::array<std::array<uint32_t, kSamplerStates>, kTextureStages> m_sampler_values{};
    bool m_cursor_shown = false;
    int32_t m_swap_interval = 0;  // vertical blanks each present waits for
    int32_t m_use_depth = 0;      // nested Use objects of the thread that holds the lock
};

// The lock of a device call, with the device's context current for it. A
// device made for several threads lets the context go at the end of every
// call, so that the next call may come from another thread.
class GlDevice::Use {
public:
    explicit Use(GlDevice& device);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    [[nodiscard]] bool current() const { return m_current; }

private:
    GlDevice& m_device;
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_current = false;
    bool m_outermost = false;
};

}  // namespace zyn::platform

#pragma once
// The headless device: draws nothing, but keeps every object it hands out
// with its size, format and contents (texture levels, surfaces and buffers
// hold the bytes written into them; fills, clears and copies change them as
// a drawing device would), the states set, the bindings, and checks each
// call as a real device would. Tests reach it through the GraphicsDevice
// they were given (static_cast: devices of a headless backend are always
// this class) and look at what the engine left on it.
//
// Files: headless_device.cpp (presentation, reset, states, scenes),
// headless_textures.cpp (textures), headless_surfaces.cpp (surfaces,
// bindings, fills and copies), headless_buffers.cpp (buffers, layouts,
// streams, draws, state blocks), headless_effect.cpp (effects).

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device_bookkeeping.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/surface_table.h"
#include "platform/gfx/headless/headless_graphics.h"

namespace zyn::platform {

class HeadlessDevice final : public GraphicsDevice {
public:
    using State = HeadlessGraphicsBackend::State;
    static constexpr uint32_t kTextureStages = DeviceBookkeeping::kTextureStages;
    static constexpr uint32_t kRenderTargets = 4;

    HeadlessDevice(std::shared_ptr<State> state, uint32_t adapter, bool extended, const SurfaceDesc& back_buffer,
                   const PresentParams& params);
    ~HeadlessDevice() override;

    // Presentation, reset and states.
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

    // Textures and surfaces.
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

    // Buffers, layouts, streams, draws, state blocks.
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

    // What tests look at. Bytes of a level or surface that was never written are zero.
    [[nodiscard]] bool has_texture(TextureId texture) const;
    [[nodiscard]] std::vector<uint8_t> texture_bytes(TextureId texture, uint32_t face, uint32_t level) const;
    [[nodiscard]] std::vector<uint8_t> surface_bytes(SurfaceId surface) const;
    [[nodiscard]] std::vector<uint8_t> vertex_buffer_bytes(VertexBufferId buffer) const;
    [[nodiscard]] std::vector<uint8_t> index_buffer_bytes(IndexBufferId buffer) const;
    [[nodiscard]] std::vector<TextureId> texture_ids() const;
    [[nodiscard]] uint32_t render_state(RenderState state) const;  // 0 when never set
    [[nodiscard]] uint32_t sampler_state(uint32_t sampler, SamplerState state) const;
    [[nodiscard]] TextureId texture_at(uint32_t stage) const;
    // The description of what render target `index` and the depth binding hold (format unknown: nothing).
    [[nodiscard]] SurfaceDesc render_target_desc(uint32_t index) const;
    [[nodiscard]] SurfaceDesc depth_stencil_desc() const;
    [[nodiscard]] uint32_t vertex_buffer_count() const;
    [[nodiscard]] uint32_t index_buffer_count() const;

private:
    enum class SurfaceKind { back_buffer, auto_depth, render_target, depth_stencil, texture_level };
    struct SurfaceObject {
        SurfaceKind kind = SurfaceKind::render_target;
        SurfaceDesc desc;
        TextureId texture = 0;  // texture_level: the level's texture, face and level
        uint32_t face = 0;
        uint32_t level = 0;
        std::vector<uint8_t> bytes;  // own storage of the other kinds, sized on first write
        // A whole-surface fill or clear is kept as one pixel until the bytes
        // are needed, so that clearing every frame costs nothing.
        bool uniform = false;
        uint8_t uniform_pixel[16] = {};
        bool lockable = false;
        bool locked = false;
        int32_t refs = 0;  // handles and bindings
    };
    struct TextureObject {
        TextureDesc desc;                          // levels filled in
        std::vector<std::vector<uint8_t>> levels;  // face × levels + level, sized on first write
        std::vector<bool> locked;
        int32_t refs = 1;       // the owner's and the level surfaces'
        bool released = false;  // the owner let go; kept while level surfaces live
    };
    // Misuse becomes a call error of the backend's state.
    class Misuse final : public DeviceMisuse {
    public:
        explicit Misuse(State& state) : m_state(state) {}
        void report(const std::string& text) override;

    private:
        State& m_state;
    };

    // All below run with the backend's lock held.
    GfxResult check_state_locked();
    GfxResult fail_reset(GfxResult result);
    GfxResult check_plain_reset_objects();
    void rebuild_own_surfaces();
    SurfaceId hand_out_surface(uint32_t object);  // counted in the statistics
    uint32_t new_surface_object(SurfaceObject object) { return m_surface_table.add(std::move(object)); }
    SurfaceObject* surface_object(SurfaceId handle) { return m_surface_table.find(handle); }
    const SurfaceObject* surface_object(SurfaceId handle) const { return m_surface_table.find(handle); }
    void add_surface_ref(uint32_t object) { m_surface_table.add_ref(object); }
    void drop_surface_ref(uint32_t object);
    TextureObject* live_texture(TextureId texture, const char* call);
    void drop_texture_ref(TextureId texture);
    // The bytes behind a surface object, sized to its level.
    std::vector<uint8_t>& surface_storage(SurfaceObject& object);
    const std::vector<uint8_t>* surface_storage(const SurfaceObject& object) const;
    std::vector<uint8_t>& level_storage(TextureObject& texture, uint32_t face, uint32_t level);
    void fill_surface(SurfaceObject& object, const Rect* rect, uint32_t argb);
    void fill_depth(SurfaceObject& object, float z, uint32_t stencil);
    bool is_render_target_surface(const SurfaceObject& object) const;
    GfxResult lock_level(TextureObject& texture, uint32_t face, uint32_t level, const Rect* rect, uint32_t flags,
                         LockedRect& out, const char* call);
    GfxResult create_buffer(BufferKind kind, const BufferDesc& desc, uint32_t& out, const char* call);
    void release_buffer(BufferKind kind, uint32_t id, const char* call);
    GfxResult lock_buffer(BufferKind kind, uint32_t id, uint32_t offset, uint32_t size, uint32_t flags, void*& out,
                          const char* call);

    std::shared_ptr<State> m_state;
    uint32_t m_adapter;
    bool m_extended;
    PresentParams m_params;
    bool m_lost = false;
    Viewport m_viewport;

    Misuse m_misuse;
    DeviceBookkeeping m_book{m_misuse, true};
    SurfaceTable<SurfaceObject> m_surface_table{m_book.id_counter()};
    uint32_t m_back_buffer = 0;  // surface objects the device owns (0: none)
    uint32_t m_auto_depth = 0;
    std::map<TextureId, TextureObject> m_textures;

    // Bindings (surface objects hold a reference while bound).
    std::array<uint32_t, kRenderTargets> m_render_targets{};
    uint32_t m_depth_binding = 0;
    std::array<TextureId, kTextureStages> m_textures_bound{};
    std::map<RenderState, uint32_t> m_render_states;
    std::map<std::pair<uint32_t, SamplerState>, uint32_t> m_sampler_states;
};

}  // namespace zyn::platform

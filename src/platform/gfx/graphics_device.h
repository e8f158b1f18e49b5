#pragma once
// The graphics device layer: a backend gives a graphics system (what the
// adapters offer, and device creation), and the system gives devices (reset,
// presentation, surfaces, textures, buffers, vertex layouts, states, state
// blocks, effects, draws). The engine calls only these interfaces; a backend
// decides what a device draws to. Every object a device hands out is
// released through the device before the device goes; default-pool objects
// (render targets, depth surfaces, default-pool textures and buffers) and
// effects not told of the loss must be gone before a plain device resets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/gfx_draw_types.h"
#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    // Whether the device can be used; device_lost while lost and not yet
    // resettable, device_not_reset once a reset may succeed, device_removed,
    // device_hung or driver_internal_error when it is gone for good.
    virtual GfxResult test_cooperative_level() = 0;
    // The extended device's state check; the same answers.
    virtual GfxResult check_device_state() = 0;
    // Every surface handed out must be released first. An extended device
    // takes the fullscreen mode (null when windowed); a plain one takes null.
    virtual GfxResult reset(PresentParams& params, const DisplayModeEx* fullscreen_mode) = 0;
    virtual GfxResult present() = 0;
    virtual GfxResult set_maximum_frame_latency(uint32_t frames) = 0;

    virtual GfxResult get_caps(DeviceCaps& out) = 0;
    virtual GfxResult get_display_mode(DisplayMode& out) = 0;  // of the swap chain's display
    virtual GfxResult get_back_buffer(uint32_t index, SurfaceId& out) = 0;
    virtual GfxResult get_depth_stencil_surface(SurfaceId& out) = 0;
    virtual GfxResult get_surface_desc(SurfaceId surface, SurfaceDesc& out) = 0;
    virtual void release_surface(SurfaceId surface) = 0;

    virtual GfxResult set_render_state(RenderState state, uint32_t value) = 0;
    virtual GfxResult set_viewport(const Viewport& viewport) = 0;
    virtual GfxResult clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual GfxResult begin_scene() = 0;
    virtual GfxResult end_scene() = 0;

    // Textures. A cube texture's surfaces are addressed by face; a plain
    // texture has face 0 only. Surfaces of texture levels are released
    // like any other surface (the texture stays).
    virtual GfxResult create_texture(const TextureDesc& desc, TextureId& out) = 0;
    virtual void release_texture(TextureId texture) = 0;
    // The creation record with the level count filled in.
    virtual GfxResult get_texture_desc(TextureId texture, TextureDesc& out) = 0;
    virtual GfxResult get_level_desc(TextureId texture, uint32_t level, SurfaceDesc& out) = 0;
    virtual GfxResult get_texture_surface(TextureId texture, uint32_t face, uint32_t level, SurfaceId& out) = 0;
    // rect null: the whole level.
    virtual GfxResult lock_texture(TextureId texture, uint32_t face, uint32_t level, const Rect* rect, uint32_t flags,
                                   LockedRect& out) = 0;
    virtual GfxResult unlock_texture(TextureId texture, uint32_t face, uint32_t level) = 0;
    // Copies every level of a system-memory texture into a default-pool
    // texture of the same format and size (how default-pool textures get
    // their pixels).
    virtual GfxResult update_texture(TextureId source, TextureId destination) = 0;
    virtual GfxResult set_texture(uint32_t stage, TextureId texture) = 0;

    // Surfaces of their own: colour render targets (multisampled ones cannot
    // be sampled; copy them into a texture with stretch_rect) and depth-stencil
    // surfaces.
    virtual GfxResult create_render_target(uint32_t width, uint32_t height, PixelFormat format,
                                           uint32_t multisample_type, uint32_t multisample_quality, bool lockable,
                                           SurfaceId& out) = 0;
    virtual GfxResult create_depth_stencil_surface(uint32_t width, uint32_t height, PixelFormat format,
                                                   uint32_t multisample_type, uint32_t multisample_quality,
                                                   bool discard, SurfaceId& out) = 0;
    virtual GfxResult set_render_target(uint32_t index, SurfaceId surface) = 0;  // 0 unbinds (index above 0 only)
    virtual GfxResult get_render_target(uint32_t index, SurfaceId& out) = 0;
    virtual GfxResult set_depth_stencil_surface(SurfaceId surface) = 0;  // 0: none
    // Fills a render target or a default-pool surface (rect null: all of it).
    virtual GfxResult color_fill(SurfaceId surface, const Rect* rect, uint32_t argb) = 0;
    // Copies (scaling and resolving multisampling) between render-target surfaces.
    virtual GfxResult stretch_rect(SurfaceId source, const Rect* source_rect, SurfaceId destination,
                                   const Rect* destination_rect, uint32_t filter) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual GfxResult get_render_target_data(SurfaceId render_target, SurfaceId destination) = 0;
    virtual GfxResult lock_surface(SurfaceId surface, const Rect* rect, uint32_t flags, LockedRect& out) = 0;
    virtual GfxResult unlock_surface(SurfaceId surface) = 0;
    // Reads a surface's pixels in its own format, rows packed without
    // padding: the read-back behind screenshots and surface saving.
    virtual GfxResult read_surface(SurfaceId surface, std::vector<uint8_t>& out) = 0;

    // Vertex and index buffers. A lock hands out `size` bytes from `offset`
    // (size 0: to the end); discard gives fresh storage, no-overwrite
    // promises not to touch bytes a draw may still read.
    virtual GfxResult create_vertex_buffer(const BufferDesc& desc, VertexBufferId& out) = 0;
    virtual void release_vertex_buffer(VertexBufferId buffer) = 0;
    virtual GfxResult lock_vertex_buffer(VertexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                         void*& out) = 0;
    virtual GfxResult unlock_vertex_buffer(VertexBufferId buffer) = 0;
    virtual GfxResult create_index_buffer(const BufferDesc& desc, IndexBufferId& out) = 0;
    virtual void release_index_buffer(IndexBufferId buffer) = 0;
    virtual GfxResult lock_index_buffer(IndexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                        void*& out) = 0;
    virtual GfxResult unlock_index_buffer(IndexBufferId buffer) = 0;

    // Vertex layouts and streams.
    virtual GfxResult create_vertex_declaration(const std::vector<VertexElement>& elements,
                                                VertexDeclarationId& out) = 0;
    virtual void release_vertex_declaration(VertexDeclarationId declaration) = 0;
    virtual GfxResult set_vertex_declaration(VertexDeclarationId declaration) = 0;
    virtual GfxResult set_stream_source(uint32_t stream, VertexBufferId buffer, uint32_t offset, uint32_t stride) = 0;
    virtual GfxResult set_stream_source_freq(uint32_t stream, uint32_t frequency) = 0;
    virtual GfxResult set_indices(IndexBufferId buffer) = 0;

    // Draws, between begin_scene and end_scene.
    virtual GfxResult draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                             uint32_t vertex_count, uint32_t start_index, uint32_t primitive_count) = 0;
    virtual GfxResult draw_primitive_up(PrimitiveType type, uint32_t primitive_count, const void* vertices,
                                        uint32_t stride) = 0;

    // Sampler states and state blocks: between begin_state_block and
    // end_state_block the render and sampler states set are recorded, not
    // applied; applying the block sets them.
    virtual GfxResult set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value) = 0;
    virtual GfxResult begin_state_block() = 0;
    virtual GfxResult end_state_block(StateBlockId& out) = 0;
    virtual GfxResult apply_state_block(StateBlockId block) = 0;
    virtual void release_state_block(StateBlockId block) = 0;

    // Effects from a file; `errors` receives the compiler's text on failure.
    virtual GfxResult create_effect_from_file(const std::string& path, const std::vector<EffectMacro>& macros,
                                              uint32_t flags, std::unique_ptr<Effect>& out, std::string& errors) = 0;

    virtual void set_cursor_position(int32_t x, int32_t y, uint32_t flags) = 0;
    virtual bool show_cursor(bool show) = 0;  // returns the previous state

    // Objects handed out and not yet released; a device released with any
    // left over leaks them.
    [[nodiscard]] virtual uint32_t live_object_count() const = 0;
    // Whether the device was made by the extended creation call.
    [[nodiscard]] virtual bool is_extended() const = 0;
};

// What the adapters offer, and device creation. Adapter 0 is the default one.
class GraphicsSystem {
public:
    virtual ~GraphicsSystem() = default;

    [[nodiscard]] virtual bool is_extended() const = 0;
    // For the log: the graphics interface and what draws with it ("OpenGL 3.3
    // core: llvmpipe ..., 4.5 (Core Profile) Mesa ...", "the headless device"),
    // and a pixel format by the name of what its devices keep it as.
    [[nodiscard]] virtual std::string describe() const = 0;
    [[nodiscard]] virtual std::string format_name(PixelFormat format) const = 0;
    virtual uint32_t adapter_count() = 0;
    virtual GfxResult get_adapter_identifier(uint32_t adapter, AdapterIdentifier& out) = 0;
    virtual uint32_t adapter_mode_count(uint32_t adapter, PixelFormat format) = 0;
    virtual GfxResult enum_adapter_modes(uint32_t adapter, PixelFormat format, uint32_t index, DisplayMode& out) = 0;
    virtual GfxResult get_adapter_display_mode(uint32_t adapter, DisplayMode& out) = 0;
    virtual GfxResult get_device_caps(uint32_t adapter, DeviceType type, DeviceCaps& out) = 0;
    virtual GfxResult check_device_type(uint32_t adapter, DeviceType type, PixelFormat adapter_format,
                                        PixelFormat back_buffer_format, bool windowed) = 0;
    virtual GfxResult check_device_format(uint32_t adapter, DeviceType type, PixelFormat adapter_format,
                                          FormatUsage usage, ResourceKind kind, PixelFormat format) = 0;
    virtual GfxResult check_depth_stencil_match(uint32_t adapter, DeviceType type, PixelFormat adapter_format,
                                                PixelFormat render_target_format, PixelFormat depth_format) = 0;
    // quality_levels may be null.
    virtual GfxResult check_multisample_type(uint32_t adapter, DeviceType type, PixelFormat surface_format,
                                             bool windowed, uint32_t multisample_type, uint32_t* quality_levels) = 0;

    // Plain creation; the fullscreen mode is not passed.
    virtual GfxResult create_device(uint32_t adapter, DeviceType type, Window* focus_window, uint32_t flags,
                                    PresentParams& params, std::unique_ptr<GraphicsDevice>& out) = 0;
    // Extended creation (only on an extended system); fullscreen_mode is null when windowed.
    virtual GfxResult create_device_ex(uint32_t adapter, DeviceType type, Window* focus_window, uint32_t flags,
                                       PresentParams& params, const DisplayModeEx* fullscreen_mode,
                                       std::unique_ptr<GraphicsDevice>& out) = 0;
};

// Makes graphics systems: the extended kind when the backend has it.
class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;
    [[nodiscard]] virtual bool has_extended_system() const = 0;
    // Null with a result on failure.
    virtual std::unique_ptr<GraphicsSystem> create_system(bool extended, GfxResult& result) = 0;
};

}  // namespace zyn::platform

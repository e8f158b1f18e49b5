#pragma once
// The graphics device layer: a backend gives a graphics system (what the
// adapters offer, and device creation), and the system gives devices (reset,
// presentation, surfaces, states). The engine calls only these interfaces;
// a backend decides what a device draws to. Textures, buffers and effects
// join the same device interface as the renderer needs them.

#include <cstdint>
#include <memory>

#include "platform/gfx/gfx_types.h"

namespace platform {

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

}  // namespace platform

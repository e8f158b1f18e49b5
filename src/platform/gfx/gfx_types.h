#pragma once
// The records and codes of the graphics device layer: results, pixel formats,
// device types, display modes, capabilities, presentation parameters and
// surface descriptions. The numeric values of the results and formats are
// the ones the engine's log lines print, so a log reads the same on every
// backend.

#include <cstdint>
#include <string>

namespace platform {

class Window;

// A device call's outcome. ok is the only success.
enum class GfxResult : uint32_t {
    ok = 0,
    fail = 0x80004005,
    out_of_memory = 0x8007000E,
    invalid_call = 0x8876086C,
    not_available = 0x8876086A,
    device_lost = 0x88760868,
    device_not_reset = 0x88760869,
    device_hung = 0x88760874,
    device_removed = 0x88760870,
    driver_internal_error = 0x88760827,
};

inline bool gfx_succeeded(GfxResult result) { return result == GfxResult::ok; }
// The result as the hexadecimal code the log prints with %X.
inline uint32_t gfx_result_code(GfxResult result) { return static_cast<uint32_t>(result); }

// Surface formats; the values are those the format names and the catalogue use.
enum class PixelFormat : uint32_t {
    unknown = 0,
    r8g8b8 = 20,
    a8r8g8b8 = 21,
    x8r8g8b8 = 22,
    r5g6b5 = 23,
    x1r5g5b5 = 24,
    a1r5g5b5 = 25,
    a4r4g4b4 = 26,
    r3g3b2 = 27,
    a8r3g3b2 = 29,
    x4r4g4b4 = 30,
    a2b10g10r10 = 31,
    a2r10g10b10 = 35,
    d16_lockable = 70,
    d32 = 71,
    d15s1 = 73,
    d24s8 = 75,
    d24x8 = 77,
    d24x4s4 = 79,
    d16 = 80,
};

enum class DeviceType : uint32_t { hal = 1, ref = 2, sw = 3 };

// What a format check asks about.
enum class FormatUsage : uint32_t { depth_stencil = 2 };
enum class ResourceKind : uint32_t { surface = 1 };

// Presentation intervals, as bits of DeviceCaps::presentation_intervals
// (default is 0 and always allowed).
constexpr uint32_t kPresentIntervalDefault = 0;
constexpr uint32_t kPresentIntervalOne = 1;
constexpr uint32_t kPresentIntervalTwo = 2;
constexpr uint32_t kPresentIntervalThree = 4;
constexpr uint32_t kPresentIntervalFour = 8;
constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// Bits of DeviceCaps::dev_caps that the catalogue reads.
constexpr uint32_t kDevCapsHwTransformAndLight = 0x10000;
constexpr uint32_t kDevCapsPureDevice = 0x100000;

// Device creation flags.
constexpr uint32_t kCreateFpuPreserve = 0x2;
constexpr uint32_t kCreateMultithreaded = 0x4;
constexpr uint32_t kCreatePureDevice = 0x10;
constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;
constexpr uint32_t kCreateMixedVertexProcessing = 0x80;

// Clear flags.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearZBuffer = 2;

constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kPresentFlagDiscardDepthStencil = 2;
constexpr uint32_t kCursorImmediateUpdate = 1;
constexpr uint32_t kScanlineOrderingProgressive = 1;

// Render states the graphics manager sets.
enum class RenderState : uint32_t { lighting, cull_mode };
constexpr uint32_t kCullClockwise = 2;  // cull_mode value: faces wound clockwise are culled

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refresh_rate = 0;  // Hz; 0 = the adapter's default
    PixelFormat format = PixelFormat::unknown;
    bool operator==(const DisplayMode&) const = default;
};

// The fullscreen mode an extended device is created and reset with.
struct DisplayModeEx {
    uint32_t size = 24;  // bytes of the record on the original platform
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refresh_rate = 0;
    PixelFormat format = PixelFormat::unknown;
    uint32_t scanline_ordering = 0;
    bool operator==(const DisplayModeEx&) const = default;
};

struct AdapterIdentifier {
    std::string driver;
    std::string description;
    std::string device_name;
    uint32_t vendor_id = 0;
    uint32_t device_id = 0;
};

// The capabilities of one device type on one adapter.
struct DeviceCaps {
    DeviceType device_type = DeviceType::hal;
    uint32_t adapter_ordinal = 0;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t presentation_intervals = 0;
    uint32_t dev_caps = 0;
    uint32_t dev_caps2 = 0;
    uint32_t primitive_misc_caps = 0;
    uint32_t raster_caps = 0;
    uint32_t z_cmp_caps = 0;
    uint32_t src_blend_caps = 0;
    uint32_t dest_blend_caps = 0;
    uint32_t alpha_cmp_caps = 0;
    uint32_t texture_filter_caps = 0;
    uint32_t stretch_rect_filter_caps = 0;
    uint32_t vertex_texture_filter_caps = 0;
    uint32_t max_texture_width = 0;
    uint32_t max_texture_height = 0;
    uint32_t max_anisotropy = 0;
    uint32_t max_primitive_count = 0;
    uint32_t max_vertex_index = 0;
    uint32_t max_streams = 0;
    uint32_t max_stream_stride = 0;
    uint32_t num_simultaneous_rts = 0;
    uint32_t vertex_shader_version = 0;  // 0xFFFEmmnn
    uint32_t pixel_shader_version = 0;   // 0xFFFFmmnn
    uint32_t vs20_caps = 0;
    uint32_t ps20_caps = 0;
};

// How a device presents: sizes of 0 in windowed use follow the window's client area.
struct PresentParams {
    uint32_t back_buffer_width = 0;
    uint32_t back_buffer_height = 0;
    PixelFormat back_buffer_format = PixelFormat::unknown;
    uint32_t back_buffer_count = 0;
    uint32_t multisample_type = 0;  // 0 none, 2..16 samples
    uint32_t multisample_quality = 0;
    uint32_t swap_effect = 0;
    Window* device_window = nullptr;
    bool windowed = false;
    bool enable_auto_depth_stencil = false;
    PixelFormat auto_depth_stencil_format = PixelFormat::unknown;
    uint32_t flags = 0;
    uint32_t fullscreen_refresh_rate = 0;
    uint32_t presentation_interval = 0;
};

struct SurfaceDesc {
    PixelFormat format = PixelFormat::unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t multisample_type = 0;
};

struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float min_z = 0.0f;
    float max_z = 1.0f;
};

// A surface handed out by a device; 0 is none. Each one is released once.
using SurfaceId = uint32_t;

}  // namespace platform

#pragma once
// The records and codes of the graphics device layer: results, pixel formats,
// device types, display modes, capabilities, presentation parameters and
// surface descriptions. The numeric values of the results and formats are
// the ones the engine's log lines print, so a log reads the same on every
// backend.

#include <cstdint>
#include <string>

namespace zyn::platform {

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
    not_found = 0x88760866,
    was_still_drawing = 0x8876021C,
    invalid_data = 0x88760B59,
};

inline bool gfx_succeeded(GfxResult result) { return result == GfxResult::ok; }
// The result as the hexadecimal code the log prints with %X.
inline uint32_t gfx_result_code(GfxResult result) { return static_cast<uint32_t>(result); }

// Surface formats; the values are those the format names and the catalogue
// use. Block-compressed and vendor formats are four-character codes.
constexpr uint32_t make_four_cc(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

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
    a8 = 28,
    a8r3g3b2 = 29,
    x4r4g4b4 = 30,
    a2b10g10r10 = 31,
    a8b8g8r8 = 32,
    x8b8g8r8 = 33,
    g16r16 = 34,
    a2r10g10b10 = 35,
    a16b16g16r16 = 36,
    a8p8 = 40,
    p8 = 41,
    l8 = 50,
    a8l8 = 51,
    a4l4 = 52,
    v8u8 = 60,
    l6v5u5 = 61,
    x8l8v8u8 = 62,
    q8w8v8u8 = 63,
    v16u16 = 64,
    a2w10v10u10 = 67,
    d16_lockable = 70,
    d32 = 71,
    d15s1 = 73,
    d24s8 = 75,
    d24x8 = 77,
    d24x4s4 = 79,
    d16 = 80,
    l16 = 81,
    d32f_lockable = 82,
    d24fs8 = 83,
    d32_lockable = 84,
    s8_lockable = 85,
    vertex_data = 100,
    index16 = 101,
    index32 = 102,
    q16w16v16u16 = 110,
    r16f = 111,
    g16r16f = 112,
    a16b16g16r16f = 113,
    r32f = 114,
    g32r32f = 115,
    a32b32g32r32f = 116,
    cxv8u8 = 117,
    dxt1 = make_four_cc('D', 'X', 'T', '1'),
    dxt2 = make_four_cc('D', 'X', 'T', '2'),
    dxt3 = make_four_cc('D', 'X', 'T', '3'),
    dxt4 = make_four_cc('D', 'X', 'T', '4'),
    dxt5 = make_four_cc('D', 'X', 'T', '5'),
    yuy2 = make_four_cc('Y', 'U', 'Y', '2'),
    uyvy = make_four_cc('U', 'Y', 'V', 'Y'),
    multi2_argb8 = make_four_cc('M', 'E', 'T', '1'),
    // Vendor formats that format checks ask about.
    atoc = make_four_cc('A', 'T', 'O', 'C'),  // alpha to coverage, one vendor
    df24 = make_four_cc('D', 'F', '2', '4'),  // readable depth, the other vendor
};

enum class DeviceType : uint32_t { hal = 1, ref = 2, sw = 3 };

// What a format check asks about: the usage bits of the resource.
enum class FormatUsage : uint32_t {
    none = 0,
    render_target = 1,
    depth_stencil = 2,
    render_target_blending = 0x80001,  // a render target that the pixel pipeline blends into
};
enum class ResourceKind : uint32_t { surface = 1, texture = 3, cube_texture = 5 };

// Usage bits of textures and buffers.
constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageWriteOnly = 0x8;
constexpr uint32_t kUsageDynamic = 0x200;
constexpr uint32_t kUsageAutoGenMipmap = 0x400;

// Where an object lives. Default-pool objects are lost with the device (a
// plain device must have released them before a reset); managed ones survive.
enum class MemoryPool : uint32_t { default_pool = 0, managed = 1, system_memory = 2, scratch = 3 };

// Lock flags of textures, surfaces and buffers.
constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockNoSysLock = 0x800;
constexpr uint32_t kLockNoOverwrite = 0x1000;
constexpr uint32_t kLockDiscard = 0x2000;
constexpr uint32_t kLockNoDirtyUpdate = 0x8000;

// Faces of a cube texture, in the order they are stored.
enum class CubeFace : uint32_t { positive_x = 0, negative_x, positive_y, negative_y, positive_z, negative_z };
constexpr uint32_t kCubeFaceCount = 6;

// Texture filters (sampler states and copies).
constexpr uint32_t kFilterNone = 0;
constexpr uint32_t kFilterPoint = 1;
constexpr uint32_t kFilterLinear = 2;
constexpr uint32_t kFilterAnisotropic = 3;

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

// Bits of DeviceCaps::dev_caps2.
constexpr uint32_t kDevCaps2StreamOffset = 0x1;
// Bits of DeviceCaps::ps20_caps (pixel shader 2.x).
constexpr uint32_t kPs20ArbitrarySwizzle = 0x1;
constexpr uint32_t kPs20GradientInstructions = 0x2;
constexpr uint32_t kPs20Predication = 0x4;
constexpr uint32_t kPs20NoDependentReadLimit = 0x8;
constexpr uint32_t kPs20NoTexInstructionLimit = 0x10;
// Bits of DeviceCaps::texture_filter_caps.
constexpr uint32_t kFilterCapsMinPoint = 0x100;
constexpr uint32_t kFilterCapsMinLinear = 0x200;
constexpr uint32_t kFilterCapsMinAnisotropic = 0x400;
constexpr uint32_t kFilterCapsMipPoint = 0x10000;
constexpr uint32_t kFilterCapsMipLinear = 0x20000;
constexpr uint32_t kFilterCapsMagPoint = 0x1000000;
constexpr uint32_t kFilterCapsMagLinear = 0x2000000;
constexpr uint32_t kFilterCapsMagAnisotropic = 0x4000000;
// Bits of DeviceCaps::raster_caps.
constexpr uint32_t kRasterCapsAnisotropy = 0x20000;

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
constexpr uint32_t kClearStencil = 4;

constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kPresentFlagDiscardDepthStencil = 2;
constexpr uint32_t kCursorImmediateUpdate = 1;
constexpr uint32_t kScanlineOrderingProgressive = 1;

// Render states, with the numbers the original device used (a log or a
// call record reads the same on every backend).
enum class RenderState : uint32_t {
    lighting = 137,
    cull_mode = 22,
    z_enable = 7,
    fill_mode = 8,
    z_write_enable = 14,
    alpha_test_enable = 15,
    src_blend = 19,
    dest_blend = 20,
    z_func = 23,
    alpha_ref = 24,
    alpha_func = 25,
    alpha_blend_enable = 27,
    fog_enable = 28,
    fog_color = 34,
    fog_start = 36,
    fog_end = 37,
    range_fog_enable = 48,
    clip_plane_enable = 152,
    point_size = 154,
    multisample_antialias = 161,
    blend_op = 171,
    slope_scale_depth_bias = 175,
    adaptive_tess_y = 181,
    fog_vertex_mode = 140,
    depth_bias = 195,
};
constexpr uint32_t kCullNone = 1;
constexpr uint32_t kCullClockwise = 2;  // cull_mode value: faces wound clockwise are culled
constexpr uint32_t kCullCounterClockwise = 3;
constexpr uint32_t kFillWireframe = 2;
constexpr uint32_t kFillSolid = 3;

// Sampler states.
enum class SamplerState : uint32_t {
    address_u = 1,
    address_v = 2,
    address_w = 3,
    border_color = 4,
    mag_filter = 5,
    min_filter = 6,
    mip_filter = 7,
    mip_map_lod_bias = 8,
    max_mip_level = 9,
    max_anisotropy = 10,
};
constexpr uint32_t kAddressWrap = 1;
constexpr uint32_t kAddressClamp = 3;
constexpr uint32_t kAddressBorder = 4;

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
    uint32_t ps20_caps = 0;       // kPs20 bits
    uint32_t ps20_num_temps = 0;  // temporary registers of pixel shader 2.x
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
    uint32_t usage = 0;  // kUsage bits
    MemoryPool pool = MemoryPool::default_pool;
};

struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float min_z = 0.0f;
    float max_z = 1.0f;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// What a lock hands out: the first byte and the bytes from one row (or, for
// block-compressed formats, one row of 4 x 4 blocks) to the next.
struct LockedRect {
    void* bits = nullptr;
    uint32_t pitch = 0;
};

// A texture's creation record; levels 0 asks for the full mip chain.
struct TextureDesc {
    uint32_t width = 0;   // the edge of a cube texture
    uint32_t height = 0;  // equal to width for a cube texture
    uint32_t levels = 1;
    uint32_t usage = 0;  // kUsage bits
    PixelFormat format = PixelFormat::unknown;
    MemoryPool pool = MemoryPool::managed;
    bool cube = false;
};

struct BufferDesc {
    uint32_t size = 0;   // bytes
    uint32_t usage = 0;  // kUsage bits
    MemoryPool pool = MemoryPool::default_pool;
    PixelFormat format = PixelFormat::vertex_data;  // index16 or index32 for index buffers
};

// Objects handed out by a device; 0 is none. Each one is released once.
using SurfaceId = uint32_t;
using TextureId = uint32_t;
using VertexBufferId = uint32_t;
using IndexBufferId = uint32_t;
using VertexDeclarationId = uint32_t;
using StateBlockId = uint32_t;

}  // namespace zyn::platform

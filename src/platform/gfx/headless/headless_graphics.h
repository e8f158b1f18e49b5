#pragma once
// The headless graphics backend: a device that draws nothing. Its adapters,
// display modes, formats and capabilities come from a profile that a test
// may choose; it keeps every object it hands out with its size, format and
// contents (HeadlessDevice, headless_device.h, lets tests look), checks the
// calls against what a real device accepts (and records each misuse as a
// call error), records the calls when asked, and lets tests inject failures:
// a device lost at a present, resets that keep failing, refused formats,
// failed creations and failed locks. Systems and devices made by one backend
// share its state, so the faults a test sets reach the device in use. Any
// thread may call; one lock guards the state.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/graphics_device.h"

namespace zyn::platform {

struct HeadlessAdapterProfile {
    AdapterIdentifier identifier;
    DisplayMode desktop_mode;
    std::vector<DisplayMode> modes;  // of every format, in enumeration order
    std::vector<DeviceType> device_types{DeviceType::hal};
    bool fullscreen = true;  // false: only windowed use works (a remote session, say)
    // The same for each device type (its type field is filled per query). No
    // texture and no back buffer is made larger than its maximum texture size.
    DeviceCaps caps;
    std::vector<PixelFormat> back_buffer_formats;              // formats the device presents from
    std::vector<PixelFormat> depth_formats;                    // depth-stencil surfaces
    std::vector<PixelFormat> texture_formats;                  // textures that are only sampled
    std::vector<PixelFormat> render_target_formats;            // render targets and render-target textures
    std::vector<PixelFormat> blendable_render_target_formats;  // render targets the pixel pipeline blends into
    std::vector<PixelFormat> depth_texture_formats;            // depth-stencil textures that can be sampled
    std::vector<PixelFormat> vendor_formats;                   // four-character codes a plain format check accepts
    std::vector<uint32_t> multisample_types{0};                // 0 is always offered
    uint32_t multisample_quality_levels = 1;
    // Depth-stencil format and multisample type pairs that do not work together.
    std::vector<std::pair<PixelFormat, uint32_t>> multisample_conflicts;
};

struct HeadlessGraphicsProfile {
    bool extended_available = true;
    std::vector<HeadlessAdapterProfile> adapters;
};

// One adapter with a 1920 x 1080 desktop at 60 Hz in X8R8G8B8, a range of
// 32- and 16-bit modes, D16/D24X8/D24S8/D32, 2x and 4x multisampling, a
// hardware transform device with shader model 3 and every presentation
// interval, floating-point and 16-bit render targets with blending, DXT and
// the common uncompressed texture formats, D24S8 and D16 depth textures.
HeadlessGraphicsProfile headless_desktop_profile();
// The desktop adapter cut down to shader model 2.0 with 12 pixel-shader
// temporaries and none of the 2.x capability bits, no floating-point render
// targets and no depth textures: the weakest device the engine runs on.
HeadlessGraphicsProfile headless_shader_model_2_profile();
// The desktop adapter without depth-stencil textures (no hardware shadow
// maps) and without the vendor formats.
HeadlessGraphicsProfile headless_no_depth_texture_profile();

// The kinds of objects whose creation or lock a test can make fail.
enum class HeadlessObjectKind : uint32_t {
    texture,
    cube_texture,
    render_target,
    depth_stencil,
    vertex_buffer,
    index_buffer,
    vertex_declaration,
    state_block,
    effect,
    surface,  // locks of surfaces and texture levels
    count,
};

// One device call as the call record keeps it: its name and its arguments as text.
struct HeadlessCall {
    std::string name;
    std::string detail;
};

// Counters and the record of what the device was asked.
struct HeadlessGraphicsStats {
    int32_t systems_created = 0;
    int32_t devices_created = 0;
    int32_t extended_devices_created = 0;
    int32_t devices_live = 0;
    int32_t failed_creations = 0;
    int32_t presents = 0;  // successful ones
    int32_t failed_presents = 0;
    int32_t resets = 0;  // successful ones
    int32_t failed_resets = 0;
    int32_t state_checks = 0;
    int32_t scenes = 0;
    int32_t clears = 0;
    int32_t surfaces_live = 0;
    int32_t textures_live = 0;
    int32_t buffers_live = 0;
    int32_t effects_live = 0;
    int32_t effects_not_lost = 0;  // live effects not told of a device loss
    int32_t draws = 0;
    int64_t primitives = 0;
    int32_t locks = 0;
    int32_t failed_locks = 0;
    uint32_t last_create_flags = 0;
    PresentParams last_params;  // of the last creation or successful reset
    bool cursor_shown = false;
    int32_t cursor_x = 0;
    int32_t cursor_y = 0;
    std::vector<std::string> call_errors;  // each misuse, in order
};

class HeadlessGraphicsBackend final : public GraphicsBackend {
public:
    explicit HeadlessGraphicsBackend(HeadlessGraphicsProfile profile = headless_desktop_profile());
    ~HeadlessGraphicsBackend() override;

    [[nodiscard]] bool has_extended_system() const override;
    std::unique_ptr<GraphicsSystem> create_system(bool extended, GfxResult& result) override;

    // Faults. Each applies to the devices in use and to later ones.
    // The present after `presents_before` more successful ones fails with
    // device_lost and the device stays lost until it is reset.
    void lose_device_at_present(int32_t presents_before = 0);
    // What the state checks of a lost device answer: device_not_reset (the
    // default: a reset may succeed), device_lost, device_removed, device_hung
    // or driver_internal_error. `lost_checks` checks first answer device_lost.
    void set_lost_state(GfxResult answer, int32_t lost_checks = 0);
    // The next `count` resets fail with device_lost; a negative count: every
    // reset until this is called again with 0.
    void fail_resets(int32_t count);
    // Checks, creations and resets with this format fail.
    void refuse_format(PixelFormat format);
    // The next `count` device creations fail with `result`; with
    // extended_only only the extended creations do.
    void fail_device_creations(int32_t count, GfxResult result, bool extended_only = false);
    void fail_system_creation(bool extended_only);
    // The next `count` creations of the kind fail with `result`.
    void fail_object_creations(HeadlessObjectKind kind, int32_t count, GfxResult result = GfxResult::out_of_memory);
    // The next `count` locks of the kind fail with `result`.
    void fail_locks(HeadlessObjectKind kind, int32_t count, GfxResult result = GfxResult::was_still_drawing);
    // Keeps a record of every device and effect call from now on (off at start).
    void record_calls(bool on);
    [[nodiscard]] std::vector<HeadlessCall> calls() const;
    void clear_calls();

    [[nodiscard]] HeadlessGraphicsStats stats() const;
    [[nodiscard]] const HeadlessGraphicsProfile& profile() const;

    struct State;  // shared with the systems and devices it makes

private:
    std::shared_ptr<State> m_state;
};

}  // namespace zyn::platform

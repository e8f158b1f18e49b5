#pragma once
// RenderDevice: the graphics system and the one device, with the flags every
// subsystem reads. The graphics manager creates, resets and releases them;
// the renderer draws with them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/graphics_device.h"

namespace zyn::graphics {

// Post-effect bits; any of them makes the back buffer single-sampled.
constexpr uint32_t kPostEffectHdr = 1;
constexpr uint32_t kPostEffectDof = 2;
constexpr uint32_t kPostEffectFxaa = 4;
constexpr uint32_t kPostEffectPp = 8;

struct RenderDevice {
    std::unique_ptr<platform::GraphicsSystem> direct3d;
    std::unique_ptr<platform::GraphicsDevice> device;
    bool ex_available = false;  // the system is the extended kind
    bool device_is_ex = false;  // the device was made by the extended creation
    // Set by a failed present (render thread) or a reset's state check (main
    // thread); cleared by creation and by a successful reset; read by the
    // message loop and the frame on the main thread.
    std::atomic<bool> device_lost{false};
    uint32_t post_effect_flags = 0;  // kPostEffect bits
    platform::PixelFormat back_buffer_format = platform::PixelFormat::unknown;
    platform::PixelFormat depth_stencil_format = platform::PixelFormat::unknown;

    // Resets the device: the extended device gets the fullscreen mode (none
    // when the parameters say windowed), a plain one never.
    platform::GfxResult reset(platform::PresentParams& params, const platform::DisplayModeEx& fullscreen_mode);

    // Capabilities and the features derived from them (render_device_caps.cpp).
    platform::DeviceCaps caps;
    platform::PixelFormat display_format = platform::PixelFormat::x8r8g8b8;
    bool log_capability_failures = false;  // on while the device is initialised
    bool post_effects_possible = false;
    bool depth_effects_supported = false;
    bool hdr_supported = false;
    bool shader_model3_usable = false;
    bool hardware_shadow_maps = false;
    bool nvidia_alpha_to_coverage = false;
    bool amd_alpha_to_coverage = false;
    // After every creation and reset: the caps (fatal "HLSL support is
    // required" below shader model 2), the derived features, the state blocks.
    // In two steps, since whether the post-effect shaders compile is the
    // renderer's to find out between them: read_device_caps (false without a
    // device; nothing more is done then) and decide_features.
    // init_after_create does both, taking the post-effect shaders as
    // compiling.
    void init_after_create();
    [[nodiscard]] bool read_device_caps();
    void decide_features(bool post_effect_shaders_compile);
    void check_vendor_formats();
    [[nodiscard]] bool supports_high_dynamic_range();
    [[nodiscard]] bool supports_depth_effects();

    // State blocks and the caches every draw sets states through
    // (render_device_states.cpp). After reset_state_cache every setter
    // reaches the device once.
    static constexpr int32_t kSamplerBlocks = 16;
    static constexpr int32_t kPostEffectSamplerBlocks = 5;
    std::array<platform::StateBlockId, kSamplerBlocks> sampler_blocks{};
    std::array<platform::StateBlockId, kPostEffectSamplerBlocks> post_effect_sampler_blocks{};
    std::array<platform::StateBlockId, 5> blend_blocks{};
    std::array<platform::StateBlockId, 4> depth_blocks{};
    std::array<platform::StateBlockId, 2> cull_blocks{};
    int32_t current_depth_block = -1;
    int32_t current_blend_block = -1;
    int32_t current_cull_block = -1;
    bool sampler_blocks_dirty = false;  // re-applied at the next reset_state_cache
    uint32_t desired_cull = platform::kCullClockwise;
    uint32_t current_cull = platform::kCullClockwise;
    int32_t fog_cache = -1;         // -1: unknown
    int32_t alpha_test_cache = -1;  // mode 0..3, -1: unknown

    // Records a sampler block for the sampler: filters (0 none, 1 point,
    // 2 linear, 3 anisotropic) clamped to the caps and [Graphics]
    // iAnisotropicFiltering.
    platform::StateBlockId create_sampler_block(uint32_t sampler, int32_t mip, int32_t min, int32_t mag,
                                                uint32_t address, int32_t anisotropy);
    void create_state_blocks();
    void free_render_state_objects();
    void reset_state_cache();
    void apply_sampler_blocks();
    void set_depth_state(bool test, bool write);
    void set_depth_block(int32_t block);
    void set_blend_block(int32_t block);
    void set_alpha_test(int32_t mode);  // 0 off; 1, 2, 3 on with reference 8, 136, 251
    void set_fog_enable(bool on);
    // batch_mode 0 the view's mode, 1 flipped, 2 none.
    void set_cull_mode(int32_t batch_mode);
    // Copies one render-target surface into another, point-filtered.
    void copy_surface(platform::SurfaceId source, platform::SurfaceId destination);

    // Multisample types usable (each list starts with 0, none): with the
    // display format and the device's depth format, with A8R8G8B8 and with
    // A16B16G16R16F (both with D24X8). Listed after every creation.
    std::vector<uint32_t> multisample_types_back_buffer;
    std::vector<uint32_t> multisample_types_argb;
    std::vector<uint32_t> multisample_types_hdr;
    // The type works with at least one quality level for both formats.
    [[nodiscard]] bool check_multisample(uint32_t type, platform::PixelFormat color, platform::PixelFormat depth,
                                         bool windowed);
    [[nodiscard]] std::vector<uint32_t> list_multisample_types(platform::PixelFormat color,
                                                               platform::PixelFormat depth);
    // The post-effect bits from [PostFx] and what the device supports.
    void compute_post_effect_flags();
};

RenderDevice& render_device();

}  // namespace zyn::graphics

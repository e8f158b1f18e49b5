#pragma once
// RenderDevice: the graphics system and the one device, with the flags every
// subsystem reads. The graphics manager creates, resets and releases them;
// the renderer draws with them.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/gfx/graphics_device.h"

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
};

RenderDevice& render_device();

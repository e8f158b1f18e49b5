/*
 * Keeps the one RenderDevice in a function-local static, built at first use, and forwards resets,
 * which return invalid_call while no device exists.
 */
#include "graphics/render_device.h"

namespace zyn::graphics {

RenderDevice& render_device()
{
    static RenderDevice device;
    return device;
}

platform::GfxResult RenderDevice::reset(platform::PresentParams& params, const platform::DisplayModeEx& fullscreen_mode)
{
    if (!device)
        return platform::GfxResult::invalid_call;
    const platform::DisplayModeEx* mode = (device_is_ex && !params.windowed) ? &fullscreen_mode : nullptr;
    return device->reset(params, mode);
}

}  // namespace zyn::graphics

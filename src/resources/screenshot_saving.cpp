#include "resources/screenshot_saving.h"

#include "core/engine_string.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/texture_file.h"
#include "resources/gfx_device.h"

namespace {

// In the order of the screenshot formats, whose file extensions are jpg,
// png, bmp and tga: the file's contents follow its extension.
constexpr platform::ImageFileFormat kScreenshotFormats[] = {
    platform::ImageFileFormat::jpg, platform::ImageFileFormat::png, platform::ImageFileFormat::bmp,
    platform::ImageFileFormat::tga};

}  // namespace

bool save_back_buffer_now(const EngineString& path, int32_t format)
{
    platform::GraphicsDevice* device = gfx_device();
    if (!device || format < 0 || format >= static_cast<int32_t>(std::size(kScreenshotFormats)))
        return false;
    platform::SurfaceId back_buffer = 0;
    if (!platform::gfx_succeeded(device->get_back_buffer(0, back_buffer)))
        return false;
    const platform::GfxResult result =
        platform::save_surface_to_file(*device, path.c_str(), kScreenshotFormats[format], back_buffer);
    device->release_surface(back_buffer);
    return platform::gfx_succeeded(result);
}

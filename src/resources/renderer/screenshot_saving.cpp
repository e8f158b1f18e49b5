#include "resources/renderer/screenshot_saving.h"

#include <string>

#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "core/user/user_file_writer.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/texture_file.h"
#include "resources/gfx_device.h"

namespace zyn::resources {

namespace {

// In the order of the screenshot formats, whose file extensions are jpg,
// png, bmp and tga: the file's contents follow its extension.
constexpr platform::ImageFileFormat kScreenshotFormats[] = {platform::ImageFileFormat::jpg,
                                                            platform::ImageFileFormat::png,
                                                            platform::ImageFileFormat::bmp,
                                                            platform::ImageFileFormat::tga};

}  // namespace

bool save_back_buffer_now(const core::EngineString& path, int32_t format)
{
    platform::GraphicsDevice* device = gfx_device();
    if (!device || format < 0 || format >= static_cast<int32_t>(std::size(kScreenshotFormats)))
        return false;
    platform::SurfaceId back_buffer = 0;
    if (!platform::gfx_succeeded(device->get_back_buffer(0, back_buffer)))
        return false;
    std::string bytes;
    const platform::GfxResult result = platform::encode_surface_image(*device, kScreenshotFormats[format], back_buffer,
                                                                      bytes);
    device->release_surface(back_buffer);
    if (!platform::gfx_succeeded(result)) {
        core::log_warning("Could not save %s: the back buffer could not be read (%X)", path.c_str(),
                          platform::gfx_result_code(result));
        return false;
    }
    // Whole or not at all: a full disk leaves no cut picture, and the warning names the file.
    return core::save_user_file(path, bytes);
}

}  // namespace zyn::resources

#include "graphics/screenshot.h"

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "core/user/user_files.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"

namespace zyn::graphics {

namespace {

constexpr uint32_t kDefaultMessageColor = 0xFFFFFFFF;  // the colour value -1
// The text the translations of "ui_screenshot_taken_to_value" stand for; its
// one argument is the path.
constexpr const char* kScreenshotTakenFormat = "Screenshot taken to %s";

}  // namespace

void take_screenshot()
{
    const int32_t format = config::settings::general.iScreenshotFormat;
    if (!core::get_screenshot_extension(format))
        return;
    const core::EngineString path = core::find_next_screenshot_path(format);
    const bool saved = !path.empty() && save_screenshot(path, format);
    if (!saved) {
        core::show_screen_message(core::localize(core::EngineString("ui_screenshot_failed")), kDefaultMessageColor);
    } else if (config::settings::messages.bShowScreenshotPath) {
        const char* text = core::language_table().find_format(core::EngineString("ui_screenshot_taken_to_value"),
                                                              kScreenshotTakenFormat);
        core::show_screen_message(core::EngineString::format(text, path.c_str()), kDefaultMessageColor);
    }
}

bool save_screenshot(const core::EngineString& path, int32_t format)
{
    // The render thread stands still while the back buffer is read: read
    // in the middle of its draw, the picture would be cut.
    lock_render_thread_in_frame();
    RenderCall call;
    call.kind = kRenderCallScreenshot;
    call.text = path;
    call.value = format;
    const bool saved = renderer_hooks().run_render_call(call);
    if (render_thread_mode())
        render_thread().thread_lock.unlock();
    return saved;
}

}  // namespace zyn::graphics

#include "app/global_hotkeys.h"

#include "graphics/screenshot.h"
#include "input/game_keys.h"
#include "windows/console_commands.h"

namespace zyn::app {

namespace {

constexpr int32_t kTakeScreenshotKey = 74;  // "TakeScreenshot", Print Screen by default

}  // namespace

// The screenshot key, by either of its bindings, and the debug console's key. The edit mode's reload of
// the settings is not handled yet.
void handle_global_hotkeys()
{
    if (input::is_game_key_pressed(kTakeScreenshotKey))
        graphics::take_screenshot();
    windows::handle_console_keys();
}

}  // namespace zyn::app

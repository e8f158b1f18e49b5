#include "app/global_hotkeys.h"

#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/files/current_module.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "graphics/screenshot.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "script/loading/module_record_files.h"
#include "windows/console_commands.h"

namespace zyn::app {

namespace {

constexpr int32_t kTakeScreenshotKey = 74;  // "TakeScreenshot", Print Screen by default
constexpr int32_t kReloadKeyV = 0x2F;
constexpr int32_t kReloadKeyLeftCtrl = 0x1D;
constexpr int32_t kReloadKeyRightCtrl = 0x9D;
constexpr int32_t kReloadKeyLeftShift = 0x2A;
constexpr int32_t kReloadKeyRightShift = 0x36;

// Ctrl+Shift+V in edit mode: V going down this frame with a Ctrl and a Shift held.
bool reload_keys_pressed()
{
    if (!config::settings::general.bEditMode)
        return false;
    const input::InputState& keys = input::input_state();
    const bool control = keys.is_key_down(kReloadKeyLeftCtrl) || keys.is_key_down(kReloadKeyRightCtrl);
    const bool shift = keys.is_key_down(kReloadKeyLeftShift) || keys.is_key_down(kReloadKeyRightShift);
    return control && shift && keys.is_key_pressed(kReloadKeyV);
}

}  // namespace

// A module maker's edits to the settings, the texts and the skyboxes, read
// again without a restart.
void reload_edited_settings()
{
    core::log_message("Loading settings...");
    config::load_game_variables();
    core::log_message("Initializing language...");
    core::language_table().reload_base();
    core::log_message("Loading language files...");
    core::language_table().load_language_files(core::module_selection().module_path);
    core::log_message("Loading skyboxes...");
    (void)script::load_skyboxes_file(core::module_selection().module_path);
}

// The screenshot key, by either of its bindings (and nothing else that
// frame), the edit mode's reload, then the debug console's key.
void handle_global_hotkeys()
{
    if (input::is_game_key_pressed(kTakeScreenshotKey)) {
        graphics::take_screenshot();
        return;
    }
    if (reload_keys_pressed())
        reload_edited_settings();
    windows::handle_console_keys();
}

}  // namespace zyn::app

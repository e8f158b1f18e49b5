#pragma once
// The global hotkeys, handled once a frame by the application tick before
// the top game window's update: the screenshot keys, the debug console's
// key and, in edit mode, the reload of the settings.

namespace zyn::app {

void handle_global_hotkeys();
// The edit mode's Ctrl+Shift+V: the game variables, the language and the
// module's language files, and the skyboxes read again, each step logged.
void reload_edited_settings();

}  // namespace zyn::app

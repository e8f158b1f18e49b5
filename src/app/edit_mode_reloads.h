#pragma once
// The edit-mode reloads after each game frame ([General] bEditMode), by key:
// Control+F recompiles the effects, Control+Shift+M reloads the actions and
// Control+M the engine's and the module's data; each tells the player on screen.

namespace zyn::app {

void run_edit_mode_reloads();

}  // namespace zyn::app

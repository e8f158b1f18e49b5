#pragma once
// Leaving scene editing: asks whether to save unsaved scene changes.

#include <cstdint>

namespace zyn::windows {

// The answer slot of the save-changes question: -1 until the player answers.
int32_t& scene_changes_answer();

// Clears the campaign's scene-editing flag; when the scene has unsaved
// changes, clears that flag too and pushes the message window with the
// question "ui_question_save_changes" ("ui_yes_save" / "ui_no_discard_changes");
// with rebuild_terrain, rebuilds the terrain's static physics body.
void ask_save_scene_changes(bool rebuild_terrain);

}  // namespace zyn::windows

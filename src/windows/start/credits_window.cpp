/*
 * Plays the credits presentation and leaves when it has finished. Opening sets the menu music and
 * starts the presentation; the update then advances it each frame before testing for its end.
 */
#include "windows/start/credits_window.h"

#include "campaign/flow/game_flow.h"
#include "resources/meshes/mesh.h"
#include "script/records/presentation_kind.h"
#include "sound/music_player.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

void CreditsWindow::create()
{
    sound::music_player().situation = sound::kMenuMusicSituation;
    start_screen(kRootName, script::builtin_presentation_id(script::kPrsntGameCredits));
    // The background also fills in when the presentation started but put no mesh in slot 0.
    if (presentation.kind_id < 0 || !root->mesh(0))
        root->set_mesh(0, ui::copy_ui_mesh(core::EngineString("load_window")));
}

void CreditsWindow::update(float seconds)
{
    (void)seconds;
    presentation.update();
    if (!presentation_finished())
        return;
    if (next_window == ui::kNextWindowByGameFlow)
        campaign::game_flow().process_next_request();
    else
        ui::window_stack().switch_to(next_window);
}

}  // namespace zyn::windows

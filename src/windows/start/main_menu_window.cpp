#include "windows/start/main_menu_window.h"

#include "script/records/presentation_kind.h"
#include "sound/music_player.h"

namespace zyn::windows {

void MainMenuWindow::create()
{
    sound::music_player().situation = sound::kMenuMusicSituation;
    start_screen(kRootName, script::builtin_presentation_id(script::kPrsntGameStart));
}

// The menu stays when its presentation's time is up: only a choice leaves it.
void MainMenuWindow::update(float seconds)
{
    (void)seconds;
    presentation.update();
}

}  // namespace zyn::windows

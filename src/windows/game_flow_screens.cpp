/*
 * Forwards the game flow's requests to the window stack and the dialogue state, through one shared
 * object that holds no data of its own.
 */
#include "windows/game_flow_screens.h"

#include "campaign/dialogue/dialogue_state.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

void GameFlowScreens::reset_menu_window()
{
    // Does nothing while no menu window is registered.
    if (ui::GameWindow* menu = ui::window_stack().window(ui::WindowId::game_menu))
        menu->reset_state();
}

void GameFlowScreens::start_dialogue(int32_t troop, int32_t agent, int32_t party, int32_t token, bool on_map)
{
    campaign::dialogue_state().start(troop, agent, party, token, on_map);
}

GameFlowScreens& game_flow_screens()
{
    // Built on the first call.
    static GameFlowScreens screens;
    return screens;
}

}  // namespace zyn::windows

#include "windows/battle_window_state.h"

namespace zyn::windows {

BattleWindowState& battle_window_state()
{
    static BattleWindowState state;
    return state;
}

void reset_battle_window_state() { battle_window_state().battle_view_scale = BattleWindowState::kDefaultViewScale; }

}  // namespace zyn::windows

/*
 * Holds the single battle state, built on first use; a reset changes only its view scale.
 */
#include "ui/window_stack/battle_window_state.h"

namespace zyn::ui {

BattleWindowState& battle_window_state()
{
    static BattleWindowState state;
    return state;
}

void reset_battle_window_state() { battle_window_state().battle_view_scale = BattleWindowState::kDefaultViewScale; }

}  // namespace zyn::ui

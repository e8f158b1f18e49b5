/*
 * Keeps one state object, built on first use; the reset restores its view scale.
 */
#include "windows/battle_window_state.h"

BattleWindowState& battle_window_state()
{
    static BattleWindowState state;
    return state;
}

void reset_battle_window_state() { battle_window_state().battle_view_scale = BattleWindowState::kDefaultViewScale; }

// The battle window's kept values: a new game brings back the view scale and
// carries the rest over.

#include "ui/window_stack/battle_window_state.h"

#include <gtest/gtest.h>

namespace zyn::ui {

namespace {

TEST(BattleWindowStateTest, ResetBringsBackOnlyTheViewScale)
{
    BattleWindowState& state = battle_window_state();
    const BattleWindowState saved = state;
    EXPECT_FLOAT_EQ(BattleWindowState().battle_view_scale, 1.3f);

    state.battle_view_scale = 2.0f;
    state.slow_motion = true;
    state.player_inventory_changed = true;
    reset_battle_window_state();
    EXPECT_FLOAT_EQ(state.battle_view_scale, 1.3f);
    EXPECT_TRUE(state.slow_motion);
    EXPECT_TRUE(state.player_inventory_changed);

    state = saved;
}

}  // namespace

}  // namespace zyn::ui

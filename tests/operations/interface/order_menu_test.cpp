// The order-menu refresh run by the script machine against the program's
// window stack: it acts only while the tactical window is on top.

#include <gtest/gtest.h>

#include "operations/agent_operation_fixture.h"
#include "operations/interface/top_window.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::operations {

namespace {

class OrderMenuTest : public AgentOperationTest {
protected:
    void SetUp() override
    {
        AgentOperationTest::SetUp();
        // The tests decide themselves what lies on top, and the "no window" case depends on a
        // stack that starts empty.
        ASSERT_TRUE(ui::window_stack().ids().empty());
        // An open menu on page 3 whose panel shows, last drawn 5 s ago.
        ui::OrderMenuRefresh& menu = ui::battle_window_state().order_menu;
        // Starting from a fresh value, the lines below give the fields values that a refresh must
        // change, so both a refresh and its absence can be seen.
        menu = ui::OrderMenuRefresh{};
        menu.menu_state = 4;
        menu.menu_page = 3;
        menu.child_panel_visible = true;
        menu.timer.set_elapsed(5.0f);
    }
    void TearDown() override
    {
        ui::window_stack().delete_game_windows();
        AgentOperationTest::TearDown();
    }

    static ui::OrderMenuRefresh& menu() { return ui::battle_window_state().order_menu; }

    // As a member it is built before SetUp edits the window state and destroyed after TearDown, so
    // its lifetime spans the changes a test makes.
    test_support::SettingsGuard<ui::BattleWindowState> m_window{ui::battle_window_state()};
};

TEST_F(OrderMenuTest, TheTacticalWindowOnTopRedrawsItsMenuClosed)
{
    ui::window_stack().push(kTacticalWindow);
    EXPECT_TRUE(run_statements({{script::kOpRefreshOrderMenu, {}}}));
    EXPECT_TRUE(menu().refresh);
    EXPECT_EQ(menu().menu_state, -2);
    EXPECT_EQ(menu().menu_page, -1);
    EXPECT_FALSE(menu().child_panel_visible);
    // SetUp set the timer to 5 s, so a reading below 1 s can only come from a restart.
    EXPECT_LT(menu().timer.get_elapsed_seconds(), 1.0f) << "the timer restarts";
}

TEST_F(OrderMenuTest, AnyOtherTopWindowLeavesTheMenuAsItWas)
{
    struct Case {
        const char* what;
        std::vector<int32_t> stack;  // bottom first
    };
    // The last case shows that having the tactical window somewhere in the stack is not enough.
    const Case cases[] = {
        {"no window", {}},
        {"the map bar on top", {kMapBarWindow}},
        {"a window pushed over the tactical window", {kTacticalWindow, kMapBarWindow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::window_stack().delete_game_windows();
        for (int32_t id : c.stack)
            ui::window_stack().push(id);
        EXPECT_TRUE(run_statements({{script::kOpRefreshOrderMenu, {}}}));
        // The menu is not set up again between cases; the values from SetUp must survive all three
        // runs. The run succeeds even when nothing is done.
        EXPECT_FALSE(menu().refresh);
        EXPECT_EQ(menu().menu_state, 4);
        EXPECT_EQ(menu().menu_page, 3);
        EXPECT_TRUE(menu().child_panel_visible);
        EXPECT_GE(menu().timer.get_elapsed_seconds(), 5.0f);
    }
}

}  // namespace

}  // namespace zyn::operations

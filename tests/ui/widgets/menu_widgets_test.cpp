// Tab panels and drop-down menu bars driven through the UI manager's frame:
// which tab shows down and what a press on a tab reports; a menu opened
// from its title, an entry chosen, and a press outside closing it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/game_variables.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/drop_down_menu.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/tab_panel.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr float kMenuWidgetsTolerance = 1e-5f;

class MenuWidgetsTest : public UiFrameTest {
protected:
    static void click_at(core::Vec2 point)
    {
        move_mouse(point);
        press();
        frame();
        release();
        frame();
    }
};

// Tabs 0.1 wide at y 0.025..0.065 of a panel at (0.1, 0.5): tab i over x 0.1 + 0.1 i.
TEST_F(MenuWidgetsTest, ATabPanelReportsTheTabOfAnotherPage)
{
    struct Case {
        const char* name;
        float x;
        bool disable_tab0;
        int32_t clicked;
        bool activated;
        std::vector<int32_t> down;  // the tabs' values after the click
    };
    const Case cases[] = {
        {"another tab", 0.15f, false, 0, true, {1, 0, 0}},
        {"the panel's own tab", 0.35f, false, 2, false, {0, 0, 1}},
        {"no tab", 0.6f, false, -1, false, {0, 0, 1}},
        {"a disabled tab", 0.15f, true, -1, false, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        ui_manager().reset();
        auto made = std::make_unique<TabPanel>(core::EngineString("tabs"), 2, 0.1f);
        TabPanel& panel = static_cast<TabPanel&>(add_root().add_child(std::move(made)));
        panel.set_position(core::Vec2(0.1f, 0.5f));
        panel.set_extent(core::Vec2(0.6f, 0.2f));
        panel.add_tab(core::EngineString("a"), 0);
        panel.add_tab(core::EngineString("b"), 1);
        panel.add_tab(core::EngineString("c"), 2);
        ASSERT_EQ(panel.tab_buttons.size(), 3u);
        EXPECT_EQ(panel.tab_buttons[2]->get_int_value(), 1);
        if (c.disable_tab0)
            panel.tab_buttons[0]->disable();
        move_mouse(core::Vec2(c.x, 0.54f));
        press();
        frame();
        EXPECT_EQ(panel.clicked_id, c.clicked) << c.name;
        EXPECT_EQ(panel.take_event(kEventActivated), c.activated) << c.name;
        release();
        frame();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(panel.tab_buttons[i]->get_int_value(), c.down[i]) << c.name << ", tab " << i;
    }
}

// Without the layout variables the background lies at (0, 0) with no extent.
TEST_F(MenuWidgetsTest, ATabPanelPlacesItsBackgroundFromTheGameVariables)
{
    core::KeyValueMap saved = config::game_variables();
    config::game_variables()["tab_panel_posx"] = "0.05";
    config::game_variables()["tab_panel_sizey"] = "0.6";
    TabPanel panel(core::EngineString("tabs"), 0, 0.1f);
    config::game_variables() = saved;
    ASSERT_NE(panel.background, nullptr);
    EXPECT_EQ(panel.children.front().get(), panel.background);
    EXPECT_NEAR(panel.background->relative_position.x, 0.05f, kMenuWidgetsTolerance);
    EXPECT_NEAR(panel.background->relative_position.y, 0.0f, kMenuWidgetsTolerance);
    EXPECT_NEAR(panel.background->extent_max.x, 0.0f, kMenuWidgetsTolerance);
    EXPECT_NEAR(panel.background->extent_max.y, 0.6f, kMenuWidgetsTolerance);
}

class MenuBarTest : public MenuWidgetsTest {
protected:
    // A bar 0.05 high along the top edge (y 0.7..0.75) with two menus; the
    // second has three entries.
    DropDownButton& add_bar()
    {
        DropDownButton& built = create_map_bar(add_root(), core::EngineString("initial_menu"), 0.05f);
        built.add_menu(core::EngineString("ui_edit"));
        built.add_menu(core::EngineString("ui_debug"));
        built.menu_entries[0] = {core::EngineString("one")};
        built.menu_entries[1] = {core::EngineString("first"), core::EngineString("second"),
                                 core::EngineString("third")};
        return built;
    }
};

// The second title is over x 0.11..0.2, y 0.712..0.742; its popup of three
// entries of 0.03 hangs below the bar from y 0.61, the first entry on top.
TEST_F(MenuBarTest, ChoosingAnEntryReportsTheMenuAndTheEntry)
{
    DropDownButton& bar = add_bar();
    EXPECT_NEAR(bar.position.y, 0.7f, kMenuWidgetsTolerance);
    ASSERT_NE(bar.menu_buttons[1], nullptr);
    EXPECT_NEAR(bar.menu_buttons[1]->position.x, 0.11f, kMenuWidgetsTolerance);

    click_at(core::Vec2(0.15f, 0.72f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    EXPECT_EQ(bar.open, 1);
    EXPECT_EQ(bar.pressed_menu, 1);
    EXPECT_EQ(bar.menu_buttons[1]->get_int_value(), 1);
    const Widget& popup = *ui_manager().topmost();
    EXPECT_NEAR(popup.position.x, 0.11f, kMenuWidgetsTolerance);
    EXPECT_NEAR(popup.position.y, 0.61f, kMenuWidgetsTolerance);
    EXPECT_NEAR(popup.extent_max.x, 0.175f, kMenuWidgetsTolerance);

    click_at(core::Vec2(0.15f, 0.625f));  // the third entry, at the bottom
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
    EXPECT_TRUE(bar.take_event(kEventActivated));
    EXPECT_EQ(bar.pressed_menu, 1);
    EXPECT_EQ(bar.selected_entry, 2);
    EXPECT_EQ(bar.open, 0);
    for (int32_t i = 0; i < bar.menu_count; ++i)
        EXPECT_EQ(bar.menu_buttons[static_cast<size_t>(i)]->get_int_value(), 0) << i;
}

TEST_F(MenuBarTest, APressOutsideTheOpenPopupClosesItWithoutAChoice)
{
    DropDownButton& bar = add_bar();
    click_at(core::Vec2(0.05f, 0.72f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    EXPECT_EQ(bar.pressed_menu, 0);
    click_at(core::Vec2(0.5f, 0.3f));
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
    EXPECT_TRUE(bar.take_event(kEventActivated));
    EXPECT_EQ(bar.selected_entry, -1);
    EXPECT_EQ(bar.pressed_menu, -1);
    EXPECT_EQ(bar.menu_buttons[0]->get_int_value(), 0);
}

TEST_F(MenuBarTest, ANinthMenuIsIgnoredAndTitlesAreSpacedEvenly)
{
    DropDownButton& bar = add_bar();
    for (int i = 2; i < 9; ++i)
        bar.add_menu(core::EngineString("a much longer title than the others"));
    EXPECT_EQ(bar.menu_count, 8);
    EXPECT_EQ(bar.children.size(), 8u);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(bar.menu_buttons[static_cast<size_t>(i)]->relative_position.x, 0.01f + 0.1f * i,
                    kMenuWidgetsTolerance);
    // A menu without entries opens an empty popup.
    click_at(core::Vec2(0.25f, 0.72f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    EXPECT_NEAR(ui_manager().topmost()->extent_max.y, 0.0f, kMenuWidgetsTolerance);
}

}  // namespace

}  // namespace zyn::ui

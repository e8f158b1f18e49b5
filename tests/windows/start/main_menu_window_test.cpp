// The main menu: it plays the menu music and runs the module's
// "prsnt_game_start" under its root "initial" (no background of its own),
// its frame runs that presentation and it stays when the presentation's
// time is up; leaving it stops the presentation and clears the UI.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/music_player.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_windows_fixture.h"
#include "windows/start/main_menu_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kCampaignMap = ui::window_slot(ui::WindowId::campaign_map);

class MainMenuWindowTest : public PresentationWindowsTest {
protected:
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        m_saved_situation = sound::music_player().situation;
        sound::music_player().situation = 0;
        ui::window_stack().register_window(ui::WindowId::main_menu, std::make_unique<MainMenuWindow>());
    }
    void TearDown() override
    {
        PresentationWindowsTest::TearDown();
        sound::music_player().situation = m_saved_situation;
    }

    static MainMenuWindow& menu()
    {
        return dynamic_cast<MainMenuWindow&>(*ui::window_stack().window(ui::WindowId::main_menu));
    }
    // The menu opened on a module whose second presentation is the start one.
    MainMenuWindow& open_menu()
    {
        read_presentations({"prsnt_other", "prsnt_game_start"});
        harness.switch_to(ui::WindowId::main_menu);
        return menu();
    }

private:
    uint32_t m_saved_situation = 0;
};

TEST_F(MainMenuWindowTest, ItRunsTheModulesStartPresentationUnderItsInitialRoot)
{
    MainMenuWindow& window = open_menu();
    ASSERT_NE(window.root, nullptr);
    EXPECT_EQ(window.root->name, "initial");
    EXPECT_EQ(window.root->meshes[0], nullptr) << "no loading background behind the menu";
    EXPECT_EQ(window.presentation.kind_id, 1);
    EXPECT_EQ(ui::running_presentation(), &window.presentation);
    EXPECT_EQ(m_executor.trace, std::vector<int64_t>{60}) << "the presentation was loaded once";
    EXPECT_NE(harness.find_container("initial_presentation"), nullptr) << "the presentation's root inside";
    EXPECT_EQ(sound::music_player().situation, sound::kMenuMusicSituation);
}

TEST_F(MainMenuWindowTest, AModuleWithoutAStartPresentationGetsAnEmptyMenu)
{
    read_presentations({"prsnt_other"});
    harness.switch_to(ui::WindowId::main_menu);
    MainMenuWindow& window = menu();
    ASSERT_NE(window.root, nullptr);
    EXPECT_EQ(window.root->name, "initial");
    EXPECT_EQ(window.presentation.kind_id, -1);
    EXPECT_EQ(ui::running_presentation(), nullptr);
    EXPECT_TRUE(m_executor.trace.empty());
    harness.frame(0.05f);
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::main_menu));
}

TEST_F(MainMenuWindowTest, ItsFrameHandsClicksToThePresentationAndItStaysWhenThePresentationEnds)
{
    MainMenuWindow& window = open_menu();
    ASSERT_EQ(add_middle_button(window.presentation), 0);
    m_executor.trace.clear();
    harness.click(kButtonCentre);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{62, 0}));

    // A script ended the presentation's time: the menu is still the screen.
    window.presentation.duration = 0.0f;
    harness.frame(0.05f);
    harness.frame(0.05f);
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(ui::window_stack().ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::main_menu)});
}

TEST_F(MainMenuWindowTest, LeavingItStopsThePresentationAndClearsTheUi)
{
    MainMenuWindow& window = open_menu();
    harness.switch_to(ui::WindowId::campaign_map);
    EXPECT_EQ(ui::running_presentation(), nullptr);
    EXPECT_EQ(window.root, nullptr);
    EXPECT_TRUE(ui::ui_manager().top_levels.empty());
    EXPECT_EQ(openings, (std::vector<Opening>{{kCampaignMap, 0, 0, 0}}));

    // Opened again, it builds its screen afresh: one root, the presentation loaded again.
    harness.switch_to(ui::WindowId::main_menu);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{60, 60}));
    EXPECT_EQ(ui::ui_manager().top_levels.size(), 1u);
    EXPECT_EQ(ui::running_presentation(), &window.presentation);
}

}  // namespace

}  // namespace zyn::windows

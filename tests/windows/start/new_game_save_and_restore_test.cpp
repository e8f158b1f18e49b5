// The start of the game through its real screens, on the loaded Sample
// module with its own layout and synthetic clicks: the main menu's new game
// goes through the game-starting window into the campaign's first screen;
// the escape menu's "save as" saves under a name typed into the message
// window; quitting without saving returns to the main menu, whose restore
// loads that savegame into the same campaign.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "campaign/game.h"
#include "core/tasks/game_clock.h"
#include "core/user/user_files.h"
#include "platform/fs/file_system.h"
#include "support/window_harness.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/loading/loaded_sample_fixture.h"
#include "windows/saves/save_load_window.h"
#include "windows/start/escape_menu_window.h"
#include "windows/start/main_menu_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kFirstCampaignScreen = ui::window_slot(ui::WindowId::game_menu);
constexpr int32_t kRestoredCampaignScreen = ui::window_slot(ui::WindowId::campaign_map);

class NewGameSaveAndRestoreTest : public LoadedSampleTest {
protected:
    void SetUp() override
    {
        LoadedSampleTest::SetUp();
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::main_menu, std::make_unique<MainMenuWindow>());
        stack.register_window(ui::WindowId::escape_menu, std::make_unique<EscapeMenuWindow>());
        stack.register_window(ui::WindowId::save_load, std::make_unique<SaveLoadWindow>());
        m_harness = std::make_unique<test_support::WindowHarness>();
    }
    void TearDown() override
    {
        m_harness.reset();
        LoadedSampleTest::TearDown();
    }

    template <class Window>
    static Window& shown(ui::WindowId id)
    {
        return *dynamic_cast<Window*>(ui::window_stack().window(id));
    }
    void click(const ui::Widget* widget)
    {
        ASSERT_NE(widget, nullptr);
        m_harness->click(widget->position + widget->extent_max * 0.5f);
    }
    // Frames until the stand-in of the window opened; false after 30 frames.
    bool run_until_opened(int32_t id)
    {
        for (int frame = 0; frame < 30; ++frame) {
            if (std::any_of(openings.begin(), openings.end(), [&](const Opening& o) { return o.id == id; }))
                return true;
            m_harness->frame(0.016f);
        }
        return false;
    }

    std::unique_ptr<test_support::WindowHarness> m_harness;
};

}  // namespace

TEST_F(NewGameSaveAndRestoreTest, ANewGameSavedFromTheEscapeMenuIsRestoredFromTheMainMenuAsItWasSaved)
{
    m_harness->switch_to(ui::WindowId::main_menu);
    click(shown<MainMenuWindow>(ui::WindowId::main_menu).start_new_game_button);
    ASSERT_TRUE(run_until_opened(kFirstCampaignScreen)) << "the new game's first screen";
    ASSERT_NE(campaign::game(), nullptr);
    EXPECT_EQ(campaign::game()->save_slot, 0) << "the first free slot";

    // Three campaign hours pass on the map.
    campaign::Game& played = *campaign::game();
    played.map_speed_mode = campaign::kMapSpeedAlways;
    const uint64_t until = core::clock_ticks[core::kCampaignClock] + 3 * core::kClockTicksPerUnit;
    for (int frame = 0; frame < 100000 && core::clock_ticks[core::kCampaignClock] < until; ++frame)
        played.advance_campaign(1.0f / 60.0f);

    // The map's Escape opens the escape menu; "save as" into slot 3.
    ui::window_stack().window(ui::WindowId::escape_menu)->next_window = kRestoredCampaignScreen;
    m_harness->switch_to(ui::WindowId::escape_menu);
    click(shown<EscapeMenuWindow>(ui::WindowId::escape_menu).save_as_button);
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::save_load));
    SaveLoadWindow& saves = shown<SaveLoadWindow>(ui::WindowId::save_load);
    ASSERT_TRUE(saves.save_mode);
    click(saves.slot_buttons[3]);
    click(saves.done_button);
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::message));
    MessageWindow& question = shown<MessageWindow>(ui::WindowId::message);
    ASSERT_NE(question.text_field, nullptr);
    question.text_field->set_text(core::EngineString("Three hours in"));
    click(question.button1);
    m_harness->frame(0.016f);
    ASSERT_TRUE(platform::file_exists(core::get_savegame_path(3).c_str()));
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::escape_menu)) << "saving returns to the escape menu";
    const std::string saved = campaign_summary();

    // Quitting without saving ends the game in the main menu.
    click(shown<EscapeMenuWindow>(ui::WindowId::escape_menu).exit_button);
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::main_menu));
    EXPECT_EQ(campaign::game(), nullptr);

    // Restore: the slot's panel, then its button.
    click(shown<MainMenuWindow>(ui::WindowId::main_menu).resume_game_button);
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::save_load));
    SaveLoadWindow& loads = shown<SaveLoadWindow>(ui::WindowId::save_load);
    ASSERT_FALSE(loads.save_mode);
    EXPECT_EQ(loads.slots[3].save_name, "Three hours in");
    click(loads.slot_buttons[3]);
    click(loads.done_button);
    openings.clear();
    ASSERT_TRUE(run_until_opened(kRestoredCampaignScreen)) << "the restored game's first screen";
    ASSERT_NE(campaign::game(), nullptr);
    EXPECT_EQ(campaign::game()->save_slot, 3);
    EXPECT_EQ(campaign::game()->save_name, "Three hours in");
    EXPECT_EQ(campaign_summary(), saved);
}

}  // namespace zyn::windows

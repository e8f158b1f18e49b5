// The options tabs drawn by the real renderer on the OpenGL device (EGL
// offscreen), opened through the window stack with the Sample's layout and
// the program's English texts: the battle, campaign, video, sound, input and
// multiplayer tabs each show the row of tabs along the top, their rows' labels down the
// left of the panel and Done at the bottom right. The pictures are saved in the test's
// folder and, with ZYN2_UI_PICTURES set to a folder, there too.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/text/language_table.h"
#include "gl_ui/gl_ui_fixture.h"
#include "support/window_harness.h"
#include "ui/window_stack/window_stack.h"
#include "windows/options/battle_options_window.h"
#include "windows/options/campaign_options_window.h"
#include "windows/options/input_options_window.h"
#include "windows/options/multiplayer_options_window.h"
#include "windows/options/sound_options_window.h"
#include "windows/options/video_options_window.h"

namespace zyn::windows {

namespace {

// Opens six options tabs in turn through a window harness and measures what was drawn as ink, the
// summed colour distance of sampled points from a background pixel of the same picture. One loop
// applies the same four checks to all the tabs, with the height of the label box as the part that
// differs. The game variables and the language table are shared by the whole process, so SetUp
// keeps what it needs of them before loading the Sample's and TearDown puts it back.
constexpr uint32_t kOptionsScreenWidth = 800;
constexpr uint32_t kOptionsScreenHeight = 600;

class GlOptionsTabsTest : public ui::GlUiTest {
protected:
    // The size is set in the constructor because GoogleTest builds the fixture before it calls
    // SetUp, so the base SetUp already finds it.
    GlOptionsTabsTest()
    {
        screen_width = kOptionsScreenWidth;
        screen_height = kOptionsScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        draw_as_the_game_does();
        // The copy has to come before the load, which writes into the live variables. If the load
        // fails, SetUp ends without a harness, and resetting the null pointer in TearDown does
        // nothing.
        m_saved_variables = config::game_variables();
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((source_game_folder() + "/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        // Keeps the language code alone. TearDown clears the loaded texts and sets this code
        // again, without reading language files anew.
        m_saved_language = core::language_table().language();
        core::language_table().clear();
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((source_game_folder() + "/").c_str()));
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::battle_options, std::make_unique<BattleOptionsWindow>());
        stack.register_window(ui::WindowId::campaign_options, std::make_unique<CampaignOptionsWindow>());
        stack.register_window(ui::WindowId::screen_options, std::make_unique<VideoOptionsWindow>());
        stack.register_window(ui::WindowId::sound_options, std::make_unique<SoundOptionsWindow>());
        stack.register_window(ui::WindowId::input_options, std::make_unique<InputOptionsWindow>());
        stack.register_window(ui::WindowId::multiplayer_options, std::make_unique<MultiplayerOptionsWindow>());
        // Made after the windows are registered and dropped before they are deleted, so the
        // harness never outlives them.
        m_harness = std::make_unique<test_support::WindowHarness>();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_harness.reset();
            ui::window_stack().delete_game_windows();
            config::game_variables() = m_saved_variables;
            core::language_table().clear();
            core::language_table().set_language_code(m_saved_language);
        }
        GlUiTest::TearDown();
    }
    // Turns a point of UI space into an index into the rows of pixels, which start at the top. For
    // (0.7, 0.002) that is column 560 and row 598, so 598 * 800 + 560 = 478960. The clamps keep
    // the edges, such as y = 0, inside the picture.
    [[nodiscard]] static size_t options_pixel_at(core::Vec2 screen)
    {
        const auto x = static_cast<size_t>(screen.x * kOptionsScreenWidth);
        const auto y = static_cast<size_t>((0.75f - screen.y) / 0.75f * kOptionsScreenHeight);
        return std::min<size_t>(y, kOptionsScreenHeight - 1) * kOptionsScreenWidth +
               std::min<size_t>(x, kOptionsScreenWidth - 1);
    }
    // How far the rectangle's pixels lie from the background, summed.
    [[nodiscard]] static int64_t options_ink(const std::vector<uint32_t>& pixels, core::Vec2 low, core::Vec2 high,
                                             uint32_t background)
    {
        int64_t ink = 0;
        // A step of 0.003 is 2.4 pixels, so the box is sampled on a coarse grid. The limits in the
        // test are sums over this grid: half the step would make them about four times as large.
        for (float y = low.y; y < high.y; y += 0.003f) {
            for (float x = low.x; x < high.x; x += 0.003f)
                ink += ui::channel_distance(pixels[options_pixel_at(core::Vec2(x, y))], background);
        }
        return ink;
    }
    std::vector<uint32_t> draw_tab(ui::WindowId id, const std::string& name)
    {
        ui::window_stack().window(id)->next_window = ui::window_slot(ui::WindowId::main_menu);
        m_harness->switch_to(id);
        // Parks the mouse at the right edge, outside the boxes the test measures, and then runs a
        // frame so that the move is taken in before the picture is drawn.
        m_harness->move_mouse(core::Vec2(0.99f, 0.3f));
        m_harness->frame();
        return draw_ui_picture(name);
    }

    std::unique_ptr<test_support::WindowHarness> m_harness;
    core::KeyValueMap m_saved_variables;
    core::EngineString m_saved_language;
};

}  // namespace

TEST_F(GlOptionsTabsTest, EachTabShowsTheTabsItsRowLabelsAndDone)
{
    struct Tab {
        ui::WindowId id;
        const char* picture;
        float lowest_label;  // the bottom of the last label the panel shows
    };
    // The last number is the lower edge of the label box, whose upper edge is 0.66 for all tabs.
    // The campaign tab has few rows, so its box is 0.09 high against 0.60 for battle and video,
    // yet must reach the same ink.
    const Tab tabs[] = {{ui::WindowId::battle_options, "options_battle", 0.06f},
                        {ui::WindowId::campaign_options, "options_campaign", 0.57f},
                        {ui::WindowId::screen_options, "options_video", 0.06f},
                        {ui::WindowId::sound_options, "options_sound", 0.30f},
                        {ui::WindowId::input_options, "options_input", 0.46f},
                        {ui::WindowId::multiplayer_options, "options_multiplayer", 0.46f}};
    for (const Tab& tab : tabs) {
        const std::vector<uint32_t> shown = draw_tab(tab.id, tab.picture);
        // Must stop the test on a wrong size, because options_pixel_at clamps to the expected
        // screen and not to the vector's length.
        ASSERT_EQ(shown.size(), static_cast<size_t>(kOptionsScreenWidth) * kOptionsScreenHeight);
        // Read near the bottom edge, right of the labels and left of Done, and afresh for each
        // tab, so the ink is relative to that tab's own picture.
        const uint32_t background = shown[options_pixel_at(core::Vec2(0.7f, 0.002f))];
        EXPECT_GT(options_ink(shown, core::Vec2(0.0f, 0.705f), core::Vec2(1.0f, 0.745f), background), 20000)
            << tab.picture << ": the tabs' texts";
        EXPECT_GT(options_ink(shown, core::Vec2(0.05f, tab.lowest_label), core::Vec2(0.37f, 0.66f), background), 20000)
            << tab.picture << ": the row labels";
        EXPECT_GT(options_ink(shown, core::Vec2(0.8f, 0.04f), core::Vec2(0.99f, 0.09f), background), 2000)
            << tab.picture << ": Done";
        // This strip lies just under the lowest labels, so a row drawn past the panel's end would
        // show here. About 1,400 points are sampled, and a total of 500 leaves room for slight
        // differences in shade.
        EXPECT_LT(options_ink(shown, core::Vec2(0.05f, 0.001f), core::Vec2(0.37f, 0.04f), background), 500)
            << tab.picture << ": nothing below the panel";
    }
}

}  // namespace zyn::windows

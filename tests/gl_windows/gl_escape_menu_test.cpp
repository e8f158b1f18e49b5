// The escape menu drawn by the real renderer on the OpenGL device (EGL
// offscreen), opened through the window stack with the Sample's layout: its
// background, its logo and the six buttons of a game that saves at any time
// in the middle column, their texts in the layout's colour; in a game that
// is no campaign the saving buttons are greyed. The pictures are saved in
// the test's folder and, with ZYN2_UI_PICTURES set to a folder, there too.
// The background and the logo are the core resources' meshes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "gl_ui/gl_ui_fixture.h"
#include "support/window_harness.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/start/escape_menu_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kEscapeScreenWidth = 640;
constexpr uint32_t kEscapeScreenHeight = 480;

class GlEscapeMenuTest : public ui::GlUiTest {
protected:
    GlEscapeMenuTest()
    {
        screen_width = kEscapeScreenWidth;
        screen_height = kEscapeScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        draw_as_the_game_does();
        m_saved_variables = config::game_variables();
        ASSERT_TRUE(core::load_key_value_text(
            core::EngineString((source_game_folder() + "/Modules/Sample/game_variables.txt").c_str()),
            config::game_variables()));
        campaign::set_game(std::make_unique<campaign::Game>());
        ui::window_stack().register_window(ui::WindowId::escape_menu, std::make_unique<EscapeMenuWindow>());
        m_harness = std::make_unique<test_support::WindowHarness>();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_harness.reset();
            ui::window_stack().delete_game_windows();
            campaign::set_game(nullptr);
            config::game_variables() = m_saved_variables;
        }
        GlUiTest::TearDown();
    }

    [[nodiscard]] static size_t escape_pixel_at(core::Vec2 screen)
    {
        const auto x = static_cast<size_t>(screen.x * kEscapeScreenWidth);
        const auto y = static_cast<size_t>((0.75f - screen.y) / 0.75f * kEscapeScreenHeight);
        return std::min<size_t>(y, kEscapeScreenHeight - 1) * kEscapeScreenWidth +
               std::min<size_t>(x, kEscapeScreenWidth - 1);
    }
    // Pixels of the rectangle within the device's rounding of the colour.
    [[nodiscard]] static int count_like(const std::vector<uint32_t>& pixels, core::Vec2 low, core::Vec2 high,
                                        uint32_t color)
    {
        int count = 0;
        for (float y = low.y; y < high.y; y += 0.004f) {
            for (float x = low.x; x < high.x; x += 0.004f)
                count += ui::channel_distance(pixels[escape_pixel_at(core::Vec2(x, y))], color) <= 12;
        }
        return count;
    }
    // How far the rectangle's pixels lie from the background, summed: the
    // ink of the text drawn there.
    [[nodiscard]] static int64_t ink_in(const std::vector<uint32_t>& pixels, core::Vec2 low, core::Vec2 high,
                                        uint32_t background)
    {
        int64_t ink = 0;
        for (size_t y = escape_pixel_at(core::Vec2(low.x, high.y)) / kEscapeScreenWidth;
             y <= escape_pixel_at(core::Vec2(low.x, low.y)) / kEscapeScreenWidth; ++y) {
            for (auto x = static_cast<size_t>(low.x * kEscapeScreenWidth);
                 x < static_cast<size_t>(high.x * kEscapeScreenWidth); ++x)
                ink += ui::channel_distance(pixels[y * kEscapeScreenWidth + x], background);
        }
        return ink;
    }
    // The menu as the map opens it, drawn; its picture.
    std::vector<uint32_t> draw_menu(bool special_start, const std::string& name)
    {
        campaign::game()->is_special_start = special_start ? 1 : 0;
        m_harness->switch_to(ui::WindowId::escape_menu);
        m_harness->move_mouse(core::Vec2(0.05f, 0.05f));
        m_harness->frame();
        return draw_ui_picture(name);
    }

    std::unique_ptr<test_support::WindowHarness> m_harness;
    core::KeyValueMap m_saved_variables;
};

}  // namespace

TEST_F(GlEscapeMenuTest, ItsButtonsShowTheirTextsOverTheBackgroundAndTheLogoAboveAndAGameThatIsNoCampaignGreysTheSaves)
{
    const std::vector<uint32_t> shown = draw_menu(false, "escape_menu");
    ASSERT_EQ(shown.size(), static_cast<size_t>(kEscapeScreenWidth) * kEscapeScreenHeight);
    const uint32_t background = shown[escape_pixel_at(core::Vec2(0.02f, 0.02f))];
    EXPECT_GT(count_like(shown, core::Vec2(0.0f, 0.0f), core::Vec2(0.3f, 0.3f), background), 5500)
        << "the background fills the screen's corner";
    EXPECT_LT(count_like(shown, core::Vec2(0.4f, 0.57f), core::Vec2(0.6f, 0.66f), background), 100)
        << "the logo covers its place";
    // The Sample's column: from y 0.46 down in steps of 0.065, each 0.05 high, x 0.375 to 0.625.
    auto button_ink = [&](const std::vector<uint32_t>& pixels, int row) {
        const float y = 0.46f - 0.065f * static_cast<float>(row);
        return ink_in(pixels, core::Vec2(0.375f, y), core::Vec2(0.625f, y + 0.05f), background);
    };
    const char* const names[] = {"return", "options", "save", "save as", "save and exit", "quit without saving"};
    std::vector<int64_t> ink;
    for (int row = 0; row < 6; ++row) {
        ink.push_back(button_ink(shown, row));
        EXPECT_GT(ink.back(), 2000) << "the text of " << names[row];
    }
    EXPECT_LT(button_ink(shown, 6), 100) << "nothing below the column";

    const std::vector<uint32_t> greyed = draw_menu(true, "escape_menu_no_campaign");
    for (int row = 0; row < 6; ++row) {
        const int64_t now = button_ink(greyed, row);
        const auto before = ink[static_cast<size_t>(row)];
        if (row >= 2 && row <= 4)
            EXPECT_LT(now * 10, before * 7) << names[row] << " is greyed";
        else
            EXPECT_EQ(now, before) << names[row] << " is as it was";
    }
}

}  // namespace zyn::windows

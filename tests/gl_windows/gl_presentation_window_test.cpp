// The presentation window drawn by the real renderer on the OpenGL device
// (EGL offscreen), driven through the window stack and the UI manager by the
// window harness: the overlays its presentation made (a title, two buttons,
// a slider over a background) show where they were placed, and a button
// held down by the synthetic mouse shows its down look. The pictures are
// saved in the test's folder and, with ZYN2_UI_PICTURES set to a folder,
// there too, to look at. The UI meshes are flat coloured quads of the
// test's own, so that each part can be told apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "gl_ui/gl_ui_fixture.h"
#include "platform/input/input_queue.h"
#include "resources/resource_manager.h"
#include "script/records/presentation_kind.h"
#include "support/window_harness.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/presentation_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kPanelScreenWidth = 640;
constexpr uint32_t kPanelScreenHeight = 480;

constexpr uint32_t kPanelBackground = 0xFF6A6050;
// The common resources' medium buttons, which come before the test's own of the same name.
constexpr uint32_t kButtonUp = 0xFFC8A878;
constexpr uint32_t kButtonDown = 0xFF9A7A4C;
// The slider's track and handle are the core resources' own meshes.
constexpr uint32_t kTrack = 0xFF7888A0;
constexpr uint32_t kHandle = 0xFFD8B048;

constexpr ui::UiQuad kPanelQuads[] = {
    {"sample_background", 1.0f, 0.75f, kPanelBackground},
    {"medium_button", 0.2664f, 0.072f, kButtonUp},
    {"medium_button_down", 0.2664f, 0.072f, kButtonDown},
};

class GlPresentationWindowTest : public ui::GlUiTest {
protected:
    GlPresentationWindowTest()
    {
        screen_width = kPanelScreenWidth;
        screen_height = kPanelScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string description = ui::ui_quads_description(kPanelQuads);
        load_meshes_for_drawing(description.c_str(), "test_ui.brf");
        draw_as_the_game_does();
        // A module presentation with no triggers: the test makes its overlays.
        const std::string path = game_folder() + "/presentations.txt";
        std::ofstream(path) << "presentationsfile version 1\n1\nprsnt_sample_window 0 0\n0\n";
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
        script::read_presentations(reader);
        ui::window_stack().register_window(ui::WindowId::presentation, std::make_unique<PresentationWindow>());
        m_harness = std::make_unique<test_support::WindowHarness>();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_harness.reset();
            ui::window_stack().delete_game_windows();
            script::clear_presentations();
        }
        GlUiTest::TearDown();
    }

    [[nodiscard]] static size_t pixel_at(core::Vec2 screen)
    {
        const auto x = static_cast<size_t>(screen.x * kPanelScreenWidth);
        const auto y = static_cast<size_t>((0.75f - screen.y) / 0.75f * kPanelScreenHeight);
        return std::min<size_t>(y, kPanelScreenHeight - 1) * kPanelScreenWidth +
               std::min<size_t>(x, kPanelScreenWidth - 1);
    }
    // Pixels of the rectangle that differ from the colour by more than the device's rounding.
    [[nodiscard]] static int count_unlike(const std::vector<uint32_t>& pixels, core::Vec2 low, core::Vec2 high,
                                          uint32_t color)
    {
        int count = 0;
        for (float y = low.y; y < high.y; y += 0.004f) {
            for (float x = low.x; x < high.x; x += 0.004f)
                count += ui::channel_distance(pixels[pixel_at(core::Vec2(x, y))], color) > 12;
        }
        return count;
    }

    // What the sample presentation's load trigger makes: a background, a
    // title, two buttons and a slider, each listed as an overlay.
    void make_sample_overlays(ui::Presentation& presentation)
    {
        ui::WidgetContainer& root = *presentation.root;
        auto list = [&](ui::Widget& widget) { presentation.overlays.push_back(&widget); };
        list(ui::create_image_widget(root, core::EngineString("background"), core::EngineString("sample_background"),
                                     0.0f, 0.0f, 1.0f, 0.75f));
        list(ui::create_text_widget(root, core::EngineString("title"), core::EngineString("A Sample Presentation"),
                                    0.3f, 0.62f, 0.03f));
        m_first = &ui::create_medium_button(root, core::EngineString("First"), 0.15f, 0.35f, 0.072f);
        list(*m_first);
        list(ui::create_medium_button(root, core::EngineString("Second"), 0.6f, 0.35f, 0.072f));
        m_slider = &ui::create_slider_at(root, 0.375f, 0.15f, 1.0f);
        list(*m_slider);
    }

    std::unique_ptr<test_support::WindowHarness> m_harness;
    ui::ImageButton* m_first = nullptr;
    ui::Slider* m_slider = nullptr;
};

TEST_F(GlPresentationWindowTest, ThePresentationsTitleButtonsAndSliderShowAndAHeldButtonShowsItsDownLook)
{
    auto& window = dynamic_cast<PresentationWindow&>(*ui::window_stack().window(ui::WindowId::presentation));
    window.mode = 0;
    m_harness->switch_to(ui::WindowId::presentation);
    ASSERT_EQ(ui::running_presentation(), &window.presentation);
    make_sample_overlays(window.presentation);
    m_harness->move_mouse(core::Vec2(0.9f, 0.05f));
    m_harness->frame();

    const std::vector<uint32_t> shown = draw_ui_picture("presentation_window");
    ASSERT_EQ(shown.size(), static_cast<size_t>(kPanelScreenWidth) * kPanelScreenHeight);
    EXPECT_EQ(count_unlike(shown, core::Vec2(0.02f, 0.02f), core::Vec2(0.1f, 0.1f), kPanelBackground), 0)
        << "the background fills the screen";
    EXPECT_GT(count_unlike(shown, core::Vec2(0.3f, 0.62f), core::Vec2(0.7f, 0.66f), kPanelBackground), 20)
        << "the title's letters";
    // The faces' left ends, before their texts; the texts on them.
    const core::Vec2 first_low(0.157f, 0.355f), first_high(0.2f, 0.415f);
    const core::Vec2 second_low(0.607f, 0.355f), second_high(0.65f, 0.415f);
    EXPECT_EQ(count_unlike(shown, first_low, first_high, kButtonUp), 0) << "the first button, up";
    EXPECT_EQ(count_unlike(shown, second_low, second_high, kButtonUp), 0) << "the second button, up";
    EXPECT_GT(count_unlike(shown, core::Vec2(0.25f, 0.37f), core::Vec2(0.34f, 0.4f), kButtonUp), 20)
        << "the first button's text";
    EXPECT_EQ(count_unlike(shown, core::Vec2(0.38f, 0.155f), core::Vec2(0.61f, 0.175f), kTrack), 0)
        << "the slider's track";
    EXPECT_EQ(count_unlike(shown, core::Vec2(0.619f, 0.155f), core::Vec2(0.629f, 0.175f), kHandle), 0)
        << "the slider's handle at its end";

    // The mouse held down on the first button through the real input queue.
    m_harness->move_mouse(core::Vec2(0.25f, 0.38f));
    m_harness->frame();
    platform::main_window_input().push_mouse_button(0, true);
    m_harness->frame();
    EXPECT_TRUE(m_first->pressed);
    const std::vector<uint32_t> held = draw_ui_picture("presentation_window_button_held");
    EXPECT_EQ(count_unlike(held, first_low, first_high, kButtonDown), 0) << "the first button, down";
    EXPECT_EQ(count_unlike(held, second_low, second_high, kButtonUp), 0) << "the second button stays up";
    platform::main_window_input().push_mouse_button(0, false);
    m_harness->frame();
}

}  // namespace

}  // namespace zyn::windows

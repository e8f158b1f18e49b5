// The Sample module's panel presentation, read from the shipped module
// files (presentations.txt, the scripts it calls and strings.txt) and run by the script machine
// with the base operation set, inside a screen of the real UI manager on
// the OpenGL device (EGL offscreen; skipped where no EGL context can be
// made): its title, two buttons, slider and value text are built where its
// script places them and drawn; a click on the greeting button changes the
// title, and a press on the slider's track writes the slider's value into
// the module's global variable and its text. With ZYN2_UI_PICTURES set to
// a folder, the pictures before and after are saved there as PNGs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gl_ui_fixture.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "operations/base_operation_executor.h"
#include "platform/gfx/image_file.h"
#include "platform/input/input_queue.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_record_files.h"
#include "script/loading/module_script_files.h"
#include "script/loading/module_strings.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/slider.h"
#include "ui/window_stack/presentation.h"

namespace zyn::ui {

namespace {

// The panel's global variables, numbered in the order the Sample's scripts declare them.
constexpr int64_t kPanelSliderGlobal = 14;
constexpr int64_t kPanelVolumeGlobal = 15;

// The panel's overlays in the order its load trigger makes them.
enum PanelOverlay : int32_t { kTitle, kGreet, kClose, kSlider, kVolumeText, kPanelOverlayCount };

// Pixels of the picture brighter than the dark clear colour (where something is drawn).
int lit_pixels_in(const std::vector<uint32_t>& pixels, uint32_t width, core::Vec2 from, core::Vec2 to)
{
    const auto height = static_cast<uint32_t>(pixels.size() / width);
    int lit = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const float sy = (1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(height)) * 0.75f;
        for (uint32_t x = 0; x < width; ++x) {
            const float sx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            if (sx < from.x || sx >= to.x || sy < from.y || sy >= to.y)
                continue;
            const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
            const uint32_t brightest = std::max({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF});
            lit += brightest > 0x60 ? 1 : 0;
        }
    }
    return lit;
}

class GlSamplePanelTest : public GlUiTest {
protected:
    GlSamplePanelTest()
    {
        screen_width = kSide;
        screen_height = kSide * 3 / 4;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        script::set_operation_executor(&m_executor);
        script::script_context().reset();
        const std::string module = (std::filesystem::path(source_game_folder()) / "Modules" / "Sample").string() + "/";
        ASSERT_GT(script::load_strings_file(core::EngineString(module.c_str())), 0);
        ASSERT_GT(script::load_scripts_file(core::EngineString(module.c_str())), 0);
        ASSERT_GT(script::load_presentations_file(core::EngineString(module.c_str())), 0);
        for (int32_t id = 0; id < script::presentation_count(); ++id) {
            if (script::find_presentation(id)->name == "prsnt_sample_panel")
                m_panel_id = id;
        }
        ASSERT_GE(m_panel_id, 0) << "the Sample has its panel";
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_presentation.stop();
            ui_manager().reset();
            script::clear_presentations();
            // No module strings or scripts are left behind: empty files read over them.
            const std::filesystem::path empty = std::filesystem::path(game_folder()) / "no_strings";
            std::filesystem::create_directories(empty);
            std::ofstream(empty / "strings.txt") << "stringsfile version 1\n0\n";
            std::ofstream(empty / "scripts.txt") << "scriptsfile version 1\n0\n";
            (void)script::load_strings_file(core::EngineString((empty.string() + "/").c_str()));
            (void)script::load_scripts_file(core::EngineString((empty.string() + "/").c_str()));
            script::script_context().reset();
            script::set_operation_executor(nullptr);
            input::input_state().release_devices();
            platform::main_window_input().clear();
        }
        GlUiTest::TearDown();
    }

    void move_mouse(core::Vec2 point) const
    {
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * static_cast<float>(screen_width));
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * static_cast<float>(screen_height));
    }
    // One frame: the UI's input and update, the presentation's triggers, then the picture.
    std::vector<uint32_t> frame(const char* picture_name)
    {
        UiManager& ui = ui_manager();
        ui.update(0.0f);
        m_presentation.update();
        ui.submit();
        resources::RenderView& view = ui.get_ui_view();
        view.flags |= resources::kViewClearColor | resources::kViewClearDepth;
        view.clear_color = 0xFF202020;
        EXPECT_TRUE(resources::renderer().render_frame());
        resources::renderer().clear_render_lists();
        std::vector<uint32_t> pixels = read_back_buffer_argb();
        save_ui_picture(picture_name, pixels);
        return pixels;
    }
    void click_at(core::Vec2 point)
    {
        move_mouse(point);
        (void)frame("hover");
        platform::main_window_input().push_mouse_button(0, true);
        (void)frame("press");
        platform::main_window_input().push_mouse_button(0, false);
    }
    [[nodiscard]] Widget& overlay(int32_t id) const { return *m_presentation.get_overlay(id); }
    [[nodiscard]] static core::Vec2 centre_of(const Widget& widget)
    {
        return widget.position + (widget.extent_min + widget.extent_max) * 0.5f;
    }

    static constexpr uint32_t kSide = 512;

    operations::BaseOperationExecutor m_executor;
    Presentation m_presentation;
    int32_t m_panel_id = -1;
};

TEST_F(GlSamplePanelTest, ThePanelShowsItsTitleButtonsAndSliderAndAnswersClicks)
{
    ScreenRoot& root = create_screen_root(core::EngineString("sample_panel"), false);
    m_presentation.start(root, m_panel_id);
    ASSERT_EQ(m_presentation.overlay_count(), kPanelOverlayCount);
    EXPECT_EQ(overlay(kTitle).get_kind(), 0);
    EXPECT_EQ(overlay(kTitle).get_text(), core::EngineString("The Sample Panel"));
    EXPECT_EQ(overlay(kGreet).get_kind(), 1);
    EXPECT_EQ(overlay(kGreet).get_text(), core::EngineString("Greet"));
    EXPECT_EQ(overlay(kClose).get_kind(), 1);
    EXPECT_EQ(overlay(kClose).get_text(), core::EngineString("Close"));
    EXPECT_EQ(overlay(kSlider).get_kind(), 2);
    EXPECT_EQ(overlay(kVolumeText).get_text(), core::EngineString("Volume: 0"));
    EXPECT_EQ(script::script_context().get_global_variable(kPanelSliderGlobal), kSlider);
    for (int32_t id = 0; id < kPanelOverlayCount; ++id) {
        const Widget& widget = overlay(id);
        EXPECT_GT(widget.extent_max.x, 0.0f) << "overlay " << id << " takes room";
        EXPECT_GT(widget.position.y, 0.1f) << "overlay " << id << " stands where the script placed it";
        EXPECT_LT(widget.position.y + widget.extent_max.y, 0.7f) << "overlay " << id;
    }
    // Top to bottom: the title, the two buttons, the slider, its value.
    for (int32_t id = 1; id < kPanelOverlayCount; ++id)
        EXPECT_LT(overlay(id).position.y, overlay(id - 1).position.y) << "overlay " << id;

    move_mouse(core::Vec2(0.02f, 0.02f));
    const std::vector<uint32_t> before = frame("sample_panel");
    for (int32_t id = 0; id < kPanelOverlayCount; ++id) {
        const Widget& widget = overlay(id);
        EXPECT_GT(lit_pixels_in(before, screen_width, widget.position + widget.extent_min,
                                widget.position + widget.extent_max),
                  0)
            << "overlay " << id << " is drawn";
    }

    click_at(centre_of(overlay(kGreet)));
    (void)frame("greet_released");
    EXPECT_EQ(overlay(kTitle).get_text(), core::EngineString("Hello from the panel!"));
    EXPECT_EQ(overlay(kVolumeText).get_text(), core::EngineString("Volume: 0")) << "the slider did not move";

    // A press at three quarters of the slider's track moves it there.
    const Widget& slider = overlay(kSlider);
    const core::Vec2 at{slider.position.x + slider.extent_min.x + 0.75f * (slider.extent_max.x - slider.extent_min.x),
                        centre_of(slider).y};
    click_at(at);
    (void)frame("slider_released");
    const int64_t volume = script::script_context().get_global_variable(kPanelVolumeGlobal);
    EXPECT_GT(volume, 60);
    EXPECT_LT(volume, 90);
    EXPECT_EQ(volume, static_cast<int64_t>(slider.get_float_value()));
    EXPECT_EQ(overlay(kVolumeText).get_text(), core::EngineString::format("Volume: %d", static_cast<int32_t>(volume)));
    (void)frame("sample_panel_after");
}

}  // namespace

}  // namespace zyn::ui

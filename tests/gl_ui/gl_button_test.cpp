// An image button drawn by the UI on the OpenGL device (EGL offscreen)
// through the core resources' effects, driven by the real input layer: its
// up look, its highlight while the mouse is over it and its down look while
// pressed, each read back from the back buffer. With ZYN2_UI_PICTURES set to
// a folder, each frame is also saved there as a PNG to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl_ui_fixture.h"
#include "input/input_state.h"
#include "platform/gfx/image_file.h"
#include "platform/input/input_queue.h"
#include "resources/mesh.h"
#include "resources/render_view.h"
#include "resources/renderer.h"
#include "resources/resource_manager.h"
#include "ui/image_button.h"
#include "ui/ui_flags.h"
#include "ui/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_factories.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"

namespace {

using namespace zyn::ui;

constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr int kTolerance = 8;  // of 255, for the device's rounding
// The button over x 0.25..0.75, y 0.25..0.5: pixels 64..191 across, rows 64..127 from the top.
constexpr uint32_t kLeft = 64, kRight = 192, kTop = 64, kBottom = 128;

bool near_color(uint32_t pixel, uint32_t expected)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > kTolerance || b - a > kTolerance)
            return false;
    }
    return true;
}

class GlButtonTest : public GlUiTest {
protected:
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::main_window_input().clear();
        input_state().init(platform::main_window_input());
        add_quad_mesh("button5_up", kGreen);
        add_quad_mesh("button5_down", kRed);
        add_quad_mesh("button5_hl", kBlue);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui_manager().reset();
            input_state().release_devices();
            platform::main_window_input().clear();
        }
        GlUiTest::TearDown();
    }

    // A unit quad of one colour in the core resources' flat material.
    void add_quad_mesh(const char* name, uint32_t argb)
    {
        auto mesh = std::make_unique<Mesh>();
        const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
        mesh->add_quad(Vec3(), Vec3(1.0f, 1.0f, 0.0f), uv_origin, uv_size, argb);
        mesh->set_material(manager->find_material(EngineString("matte")));
        mesh->name = EngineString(name);
        mesh->resource_owned = true;
        mesh->compute_bounds();
        manager->meshes.push_back(mesh.release());
    }

    static void move_mouse(Vec2 point)
    {
        ui_manager().set_cursor_point(static_cast<int32_t>(point.x * kWidth),
                                      static_cast<int32_t>((1.0f - point.y / 0.75f) * kHeight));
    }

    // One UI frame, drawn and read back (and saved when asked).
    std::vector<uint32_t> draw_frame(const char* picture_name)
    {
        UiManager& ui = ui_manager();
        ui.update(0.0f);
        ui.submit();
        RenderView& view = ui.get_ui_view();
        view.flags |= kViewClearColor | kViewClearDepth;
        view.clear_color = 0xFF000000;
        EXPECT_TRUE(renderer().render_frame());
        renderer().clear_render_lists();
        std::vector<uint32_t> pixels = read_back_buffer_argb();
        if (const char* folder = std::getenv("ZYN2_UI_PICTURES")) {
            std::vector<uint8_t> rgba;
            for (uint32_t argb : pixels) {
                for (int shift : {16, 8, 0, 24})
                    rgba.push_back(static_cast<uint8_t>(argb >> shift));
            }
            platform::save_rgba_image(std::string(folder) + "/" + picture_name + ".png", platform::ImageFileFormat::png,
                                      kWidth, kHeight, rgba);
        }
        return pixels;
    }

    // Every pixel of the button shows the colour and every other pixel is black.
    static void expect_button_in(const std::vector<uint32_t>& pixels, uint32_t color, const char* look)
    {
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
        int wrong_inside = 0, lit_outside = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t pixel = pixels[static_cast<size_t>(y) * kWidth + x];
                const bool inside = x >= kLeft && x < kRight && y >= kTop && y < kBottom;
                if (inside ? !near_color(pixel, color) : !near_color(pixel, 0xFF000000)) {
                    int& count = inside ? wrong_inside : lit_outside;
                    if (++count <= 3)
                        ADD_FAILURE() << look << ": pixel (" << x << ", " << y << ") is " << std::hex << pixel;
                }
            }
        }
        EXPECT_EQ(wrong_inside, 0) << look;
        EXPECT_EQ(lit_outside, 0) << look;
    }
};

TEST_F(GlButtonTest, TheButtonShowsUpHighlightAndDownLooks)
{
    ScreenRoot& root = create_screen_root(EngineString("gl_button"), false);
    ImageButton& button = create_button5(root, EngineString(), 0.25f, 0.25f, 0.5f, 0.25f);
    move_mouse(Vec2(0.9f, 0.7f));
    expect_button_in(draw_frame("button_up"), kGreen, "up");

    move_mouse(Vec2(0.5f, 0.4f));
    expect_button_in(draw_frame("button_highlight"), kBlue, "highlight");
    EXPECT_TRUE(button.mouse_over);

    platform::main_window_input().push_mouse_button(0, true);
    expect_button_in(draw_frame("button_down"), kRed, "down");
    EXPECT_TRUE(button.pressed);

    // Moved out with the button held: the up look again, and no click.
    move_mouse(Vec2(0.9f, 0.7f));
    platform::main_window_input().push_mouse_button(0, false);
    expect_button_in(draw_frame("button_cancelled"), kGreen, "cancelled");
    EXPECT_FALSE(button.has_event(kEventActivated));
}

}  // namespace

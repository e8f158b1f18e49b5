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
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/gfx/image_file.h"
#include "platform/input/input_queue.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "config/game_variables.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/drop_down_menu.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/tab_panel.h"
#include "ui/ui_flags.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/widget_factories.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"

namespace zyn::ui {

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
        input::input_state().init(platform::main_window_input());
        add_quad_mesh("button5_up", kGreen);
        add_quad_mesh("button5_down", kRed);
        add_quad_mesh("button5_hl", kBlue);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui_manager().reset();
            input::input_state().release_devices();
            platform::main_window_input().clear();
        }
        GlUiTest::TearDown();
    }

    // A quad of one colour (a unit square by default) in the core resources' flat material.
    void add_quad_mesh(const char* name, uint32_t argb, core::Vec3 size = core::Vec3(1.0f, 1.0f, 0.0f),
                       core::Vec3 origin = core::Vec3())
    {
        auto mesh = std::make_unique<resources::Mesh>();
        const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
        mesh->add_quad(origin, size, uv_origin, uv_size, argb);
        mesh->set_material(manager->find_material(core::EngineString("matte")));
        mesh->name = core::EngineString(name);
        mesh->resource_owned = true;
        mesh->compute_bounds();
        manager->meshes.push_back(mesh.release());
    }

    static void move_mouse(core::Vec2 point)
    {
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * kWidth);
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kHeight);
    }

    // One UI frame, drawn and read back (and saved when asked).
    std::vector<uint32_t> draw_frame(const char* picture_name)
    {
        UiManager& ui = ui_manager();
        ui.update(0.0f);
        ui.submit();
        resources::RenderView& view = ui.get_ui_view();
        view.flags |= resources::kViewClearColor | resources::kViewClearDepth;
        view.clear_color = 0xFF000000;
        EXPECT_TRUE(resources::renderer().render_frame());
        resources::renderer().clear_render_lists();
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

    // Every pixel of the button shows the colour and every other pixel the one around it.
    static void expect_button_in(const std::vector<uint32_t>& pixels, uint32_t color, const char* look,
                                 uint32_t around = 0xFF000000)
    {
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
        int wrong_inside = 0, lit_outside = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t pixel = pixels[static_cast<size_t>(y) * kWidth + x];
                const bool inside = x >= kLeft && x < kRight && y >= kTop && y < kBottom;
                if (!near_color(pixel, inside ? color : around)) {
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
    ScreenRoot& root = create_screen_root(core::EngineString("gl_button"), false);
    ImageButton& button = create_button5(root, core::EngineString(), 0.25f, 0.25f, 0.5f, 0.25f);
    move_mouse(core::Vec2(0.9f, 0.7f));
    expect_button_in(draw_frame("button_up"), kGreen, "up");

    move_mouse(core::Vec2(0.5f, 0.4f));
    expect_button_in(draw_frame("button_highlight"), kBlue, "highlight");
    EXPECT_TRUE(button.mouse_over);

    platform::main_window_input().push_mouse_button(0, true);
    expect_button_in(draw_frame("button_down"), kRed, "down");
    EXPECT_TRUE(button.pressed);

    // Moved out with the button held: the up look again, and no click.
    move_mouse(core::Vec2(0.9f, 0.7f));
    platform::main_window_input().push_mouse_button(0, false);
    expect_button_in(draw_frame("button_cancelled"), kGreen, "cancelled");
    EXPECT_FALSE(button.has_event(kEventActivated));
}

// Siblings start at the same depth, so the later one lies in front by its
// place in the draw order alone: a mesh copy placed as loaded (sharing the
// resource mesh's geometry, as the factories store meshes "as is") must
// show over the background drawn before it, as a fitted copy does.
TEST_F(GlButtonTest, AMeshCopyPlacedAsLoadedShowsOverAnEarlierSibling)
{
    add_quad_mesh("face_as_loaded", kBlue, core::Vec3(0.5f, 0.25f, 0.0f));
    struct Case {
        const char* name;
        bool fitted;
    };
    for (const Case c : {Case{"as loaded", false}, Case{"fitted", true}}) {
        SCOPED_TRACE(c.name);
        ui_manager().reset();
        ScreenRoot& root = create_screen_root(core::EngineString("gl_siblings"), false);
        create_image_widget(root, core::EngineString("background"), core::EngineString("button5_up"), 0.0f, 0.0f, 1.0f,
                            0.75f);
        auto face = std::make_unique<Widget>();
        face->set_position(core::Vec2(0.25f, 0.25f));
        face->set_extent(core::Vec2(0.5f, 0.25f));
        if (c.fitted)
            face->set_mesh_fitted_to_widget(0, copy_ui_mesh(core::EngineString("face_as_loaded")));
        else
            face->set_mesh(0, copy_ui_mesh(core::EngineString("face_as_loaded")));
        root.add_child(std::move(face));
        move_mouse(core::Vec2(0.9f, 0.7f));
        expect_button_in(draw_frame("siblings"), kBlue, c.name, kGreen);
    }
}

// A screen of every kind of the button family, its meshes flat colours
// and its texts in the game's font: the slider's handle stands at its
// value, the check box shows "on", the panel's own tab shows down and the
// combo box's list hangs below it.
TEST_F(GlButtonTest, AScreenOfTheButtonFamilyDrawsEachWidgetWhereItStands)
{
    constexpr uint32_t kGrey = 0xFF606060, kDarkGreen = 0xFF006000, kYellow = 0xFFC0C000, kNavy = 0xFF000080;
    constexpr uint32_t kPurple = 0xFF800080, kTeal = 0xFF008080;
    for (const char* name : {"checkbox_off", "map_bar", "ui_options_bg", "button3_up"})
        add_quad_mesh(name, kGrey);
    add_quad_mesh("checkbox_on", kGreen);
    add_quad_mesh("button3_down", kRed);
    add_quad_mesh("button3_hl", kBlue);
    add_quad_mesh("short_button", kDarkGreen, core::Vec3(0.216f, 0.072f, 0.0f));
    add_quad_mesh("short_button_down", kRed, core::Vec3(0.216f, 0.072f, 0.0f));
    add_quad_mesh("medium_button", kPurple, core::Vec3(0.2664f, 0.072f, 0.0f));
    add_quad_mesh("medium_button_down", kRed, core::Vec3(0.2664f, 0.072f, 0.0f));
    for (const char* name : {"cb_ui_comp_arrow_l_d", "cb_ui_comp_arrow_r_d", "cb_ui_comp_arrow_l_p",
                             "cb_ui_comp_arrow_r_p", "cb_ui_comp_arrow_l_hl", "cb_ui_comp_arrow_r_hl"})
        add_quad_mesh(name, kYellow);
    add_quad_mesh("cb_ui_title_panel", kNavy);
    add_quad_mesh("combo_face", kTeal, core::Vec3(0.2f, 0.03f, 0.0f));
    add_quad_mesh("combo_item", kNavy, core::Vec3(0.2265f, 0.058f, 0.0f));
    core::KeyValueMap saved_variables = config::game_variables();
    config::game_variables()["tab_panel_posy"] = "0.065";
    config::game_variables()["tab_panel_sizex"] = "0.6";
    config::game_variables()["tab_panel_sizey"] = "0.1";

    ScreenRoot& root = create_screen_root(core::EngineString("gl_buttons"), false);
    DropDownButton& bar = create_map_bar(root, core::EngineString("bar"), 0.05f);
    bar.add_menu(core::EngineString("Edit"));
    bar.add_menu(core::EngineString("Debug"));

    auto check_made = std::make_unique<CheckBox>(core::EngineString("check"));
    check_made->set_position(core::Vec2(0.05f, 0.58f));
    CheckBox& check = static_cast<CheckBox&>(root.add_child(std::move(check_made)));
    check.set_size(core::Vec2(2.0f, 2.0f));
    check.set_text(core::EngineString("Sound"));
    check.set_text_color(0xFFFFFFFF);
    check.set_int_value(1);

    auto slider_made = std::make_unique<Slider>();
    slider_made->set_position(core::Vec2(0.05f, 0.45f));
    slider_made->set_extent(core::Vec2(0.4f, 0.04f));
    Slider& slider = static_cast<Slider&>(root.add_child(std::move(slider_made)));
    slider.set_mesh_fitted_to_widget(0, copy_ui_mesh(core::EngineString("checkbox_off")));
    add_quad_mesh("handle", kRed, core::Vec3(0.02f, 0.04f, 0.0f), core::Vec3(-0.01f, 0.0f, 0.0f));
    slider.set_mesh(4, copy_ui_mesh(core::EngineString("handle")));
    slider.float_value = 0.75f;

    auto selector_made = std::make_unique<ArrowSelector>(core::EngineString("selector"));
    ArrowSelector& selector = static_cast<ArrowSelector&>(root.add_child(std::move(selector_made)));
    selector.set_position(core::Vec2(0.55f, 0.58f));
    selector.set_size(core::Vec2(1.2f, 1.2f));
    selector.add_item(core::EngineString("Normal"));
    selector.add_item(core::EngineString("Hard"));
    selector.title->set_text_color(0xFFFFFFFF);
    selector.set_int_value(1);

    auto combo_made = std::make_unique<ComboBox>();
    combo_made->set_position(core::Vec2(0.55f, 0.45f));
    combo_made->set_extent(core::Vec2(0.2f, 0.03f));
    combo_made->set_mesh(kButtonUpSlot, copy_ui_mesh(core::EngineString("combo_face")));
    combo_made->set_mesh(kButtonDownSlot, copy_ui_mesh(core::EngineString("combo_face")));
    ComboBox& combo = static_cast<ComboBox&>(root.add_child(std::move(combo_made)));
    combo.set_item_mesh(kButtonUpSlot, manager->find_mesh(core::EngineString("combo_item")));
    combo.set_item_mesh(kButtonHighlightSlot, manager->find_mesh(core::EngineString("combo_item")));
    combo.set_text_color(0xFFFFFFFF);
    for (const char* item : {"Low", "Medium", "High"})
        combo.add_item(core::EngineString(item));

    TextButton& done = create_medium_text_button(root, core::EngineString("done"), core::EngineString("Done"), 0.75f,
                                                 0.25f, 0.03f);
    done.set_text_color(0xFFFFFFFF);

    auto tabs_made = std::make_unique<TabPanel>(core::EngineString("tabs"), 1, 0.15f);
    TabPanel& tabs = static_cast<TabPanel&>(root.add_child(std::move(tabs_made)));
    tabs.set_position(core::Vec2(0.05f, 0.05f));
    tabs.add_tab(core::EngineString("Video"), 0);
    tabs.add_tab(core::EngineString("Audio"), 1);
    tabs.add_tab(core::EngineString("Game"), 2);
    config::game_variables() = saved_variables;

    // The combo box opened through the input layer.
    move_mouse(core::Vec2(0.6f, 0.46f));
    platform::main_window_input().push_mouse_button(0, true);
    platform::main_window_input().push_mouse_button(0, false);
    draw_frame("family_opening");
    move_mouse(core::Vec2(0.95f, 0.02f));
    const std::vector<uint32_t> pixels = draw_frame("family");
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    const auto at = [&pixels](float x, float y) {
        return pixels[static_cast<size_t>((0.75f - y) * 256.0f) * kWidth + static_cast<size_t>(x * 256.0f)];
    };
    // The handle's centre at 0.05 + 0.008 + 0.75 x 0.384 = 0.346; the track either side.
    EXPECT_TRUE(near_color(at(0.346f, 0.47f), kRed)) << std::hex << at(0.346f, 0.47f);
    EXPECT_TRUE(near_color(at(0.2f, 0.47f), kGrey)) << std::hex << at(0.2f, 0.47f);
    // The box of side 0.03 from (0.05, 0.589).
    EXPECT_TRUE(near_color(at(0.06f, 0.6f), kGreen)) << std::hex << at(0.06f, 0.6f);
    // Tab 1 (0.2..0.35) down, tab 0 up, over y 0.075..0.115; corners clear of their texts.
    EXPECT_TRUE(near_color(at(0.205f, 0.078f), kRed)) << std::hex << at(0.205f, 0.078f);
    EXPECT_TRUE(near_color(at(0.055f, 0.078f), kGrey)) << std::hex << at(0.055f, 0.078f);
    // The combo box (at y 0.45) shows open and its three items hang below it, from y 0.363.
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    EXPECT_TRUE(near_color(at(0.57f, 0.45f - 3 * 0.029f + 0.004f), kNavy))
        << std::hex << at(0.57f, 0.45f - 3 * 0.029f + 0.004f);
    EXPECT_TRUE(near_color(at(0.57f, 0.35f), 0xFF000000)) << std::hex << at(0.57f, 0.35f);
    EXPECT_EQ(selector.title->get_text(), core::EngineString("Hard"));
    EXPECT_EQ(bar.menu_count, 2);
}

}  // namespace

}  // namespace zyn::ui

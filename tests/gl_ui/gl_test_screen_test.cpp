// A test screen built from the factories, one widget of every kind, drawn
// by the UI on the OpenGL device (EGL offscreen) through the game's own
// frame and read back: every widget shows something inside its rectangle;
// the scroll panel's content is cut at the panel's edge; the scene view
// shows its scene. The picture is saved as a PNG in the test's folder and,
// when ZYN2_UI_TEST_SCREEN names a file, there too, for a person to look at.
// The UI meshes the factories name are flat coloured quads of the test's
// own, so that each widget's parts can be told apart.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/game_variables.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "gl_ui_fixture.h"
#include "platform/gfx/image_file.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/drop_down_menu.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/tab_panel.h"
#include "ui/widgets/table_widget.h"
#include "ui/ui_flags.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widget_container.h"
#include "ui/widgets/widget_factories.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

// UI coordinates run 1.0 across and 0.75 up, so at this size one unit is 800 pixels both ways (800
// / 1.0 and 600 / 0.75). A height that is not three quarters of the width would give rows and
// columns different scales.
constexpr uint32_t kScreenWidth = 800;
constexpr uint32_t kScreenHeight = 600;

// An entry gives the mesh's name, its width and height in UI units, its ARGB colour and, where
// set, blending. Except for the background's own, a colour has to lie more than 12 from 0x8A8070
// in some channel, or drawn_pixels does not count the quad: button3_up's red of 0x70 against 0x8A
// is 26 away.
constexpr UiQuad kUiQuads[] = {
    {"ui_test_background", 1.0f, 0.75f, 0xFF8A8070},
    {"ui_test_picture", 0.1f, 0.1f, 0xFF20A0A0},
    {"short_button", 0.216f, 0.072f, 0xFFB08040},
    {"short_button_down", 0.216f, 0.072f, 0xFF704010},
    {"medium_button", 0.2664f, 0.072f, 0xFF9070C0},
    {"medium_button_down", 0.2664f, 0.072f, 0xFF503080},
    {"checkbox_on", 0.02f, 0.02f, 0xFF20C020},
    {"checkbox_off", 0.02f, 0.02f, 0xFF404040},
    {"button_drop", 0.22f, 0.06f, 0xFF3050A0},
    {"button_drop_clicked", 0.22f, 0.06f, 0xFF203070},
    {"button_drop_hl", 0.22f, 0.06f, 0xFF4060C0},
    {"button_drop_child", 0.2265f, 0.058f, 0xFFC0C0E0},
    {"button_drop_child_clicked", 0.2265f, 0.058f, 0xFF8080B0},
    {"button_drop_child_hl", 0.2265f, 0.058f, 0xFFE0E0FF},
    {"cb_ui_comp_arrow_l_d", 0.03f, 0.03f, 0xFFD06020},
    {"cb_ui_comp_arrow_l_p", 0.03f, 0.03f, 0xFF803010},
    {"cb_ui_comp_arrow_l_hl", 0.03f, 0.03f, 0xFFFF8040},
    {"cb_ui_comp_arrow_r_d", 0.03f, 0.03f, 0xFFD06020},
    {"cb_ui_comp_arrow_r_p", 0.03f, 0.03f, 0xFF803010},
    {"cb_ui_comp_arrow_r_hl", 0.03f, 0.03f, 0xFFFF8040},
    {"cb_ui_title_panel", 0.2f, 0.04f, 0xFFE0D0A0},
    {"text_box_border_l", 0.01f, 0.026f, 0xFF202020},
    {"text_box_border_r", 0.01f, 0.026f, 0xFF202020},
    {"text_box_border_m", 0.02f, 0.026f, 0xFF303848},
    {"text_box_cursor", 0.003f, 0.026f, 0xFF000000},
    {"small_arrow_up", 0.012f, 0.012f, 0xFFC08030},
    {"small_arrow_down", 0.012f, 0.012f, 0xFFC08030},
    {"small_arrow_up_clicked", 0.012f, 0.012f, 0xFF804010},
    {"small_arrow_down_clicked", 0.012f, 0.012f, 0xFF804010},
    {"small_arrow_up_hl", 0.012f, 0.012f, 0xFFFFA050},
    {"small_arrow_down_hl", 0.012f, 0.012f, 0xFFFFA050},
    {"slidebar_new_light", 0.01f, 0.01f, 0xFF505050},
    {"slidebar_new_mid", 0.01f, 0.01f, 0xFF606060},
    {"slidebar_new_dark", 0.01f, 0.01f, 0xFF505050},
    {"scrollbar_new_light", 0.01f, 0.01f, 0xFFD0D0D0},
    {"scrollbar_new_mid", 0.01f, 0.01f, 0xFFB0B0B0},
    {"scrollbar_new_dark", 0.01f, 0.01f, 0xFFD0D0D0},
    // The table's tinted planes and its frame (which takes its background's
    // tint in its vertex colours) are blended by alpha, so that the cells
    // show through them; the other quads are opaque.
    {"mp_frame_a_v", 0.005f, 0.05f, 0xFF6060E0, true},
    {"mp_frame_a_h", 0.05f, 0.005f, 0xFF6060E0, true},
    {"white_plane", 1.0f, 1.0f, 0xFFFFFFFF, true},
    {"mp_table_arrow_up", 0.02f, 0.02f, 0xFFFFFF00},
    {"mp_table_arrow_down", 0.02f, 0.02f, 0xFFFFFF00},
    {"button3_up", 0.1f, 0.04f, 0xFF707070},
    {"button3_down", 0.1f, 0.04f, 0xFFD0B070},
    {"button3_hl", 0.1f, 0.04f, 0xFF909090},
    {"ui_options_bg", 0.3f, 0.03f, 0xFFD0B070},
    {"map_bar", 1.0f, 0.05f, 0xFF402818},
    {"mesh_button_face", 0.05f, 0.05f, 0xFFE040E0},
    {"overlay_picture", 0.05f, 0.05f, 0xFF40E0E0},
};

class GlTestScreenTest : public GlUiTest {
protected:
    GlTestScreenTest()
    {
        // GoogleTest constructs the fixture before it calls SetUp, so the size is in place when
        // GlUiTest::SetUp makes the device and sets the UI's screen from these two fields. Setting
        // them after the base SetUp would be too late for both.
        screen_width = kScreenWidth;
        screen_height = kScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        // A skip or a fatal failure ends only the function it happens in, so the base SetUp comes
        // back here as usual. The steps below need its device and resources and have to be left
        // out explicitly.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Copied before build_screen writes its own entries into the shared map, so that TearDown
        // can put back the values other tests expect.
        m_saved_variables = config::game_variables();
        const std::string description = ui_quads_description(kUiQuads);
        // The description refers to a material, matte, that it does not define itself, so it is
        // loaded after the base SetUp has loaded the core resources, and before build_screen
        // copies meshes by these names.
        load_meshes_for_drawing(description.c_str(), "test_ui.brf");
        manager->bind_material_textures();  // the description's own material
        draw_as_the_game_does();
    }
    void TearDown() override
    {
        // A skipped test left SetUp before the copy was made, so there is nothing saved to put
        // back.
        if (!IsSkipped())
            config::game_variables() = m_saved_variables;
        GlUiTest::TearDown();
    }

    void build_scene()
    {
        // The ground reaches 5 units each way, well past the camera's 1.4 by 1.04, while the block
        // covers only 0.8 by 0.6 around the centre. The block at z 0.5 is nearer to the camera at
        // z 10 and hides the ground there, so the middle and the edge of the view show different
        // colours.
        make_scene();
        add_slab(core::Vec3(-5.0f, -5.0f, 0.0f), core::Vec3(10.0f, 10.0f, 0.0f), 0xFF3060C0);  // blue ground
        add_slab(core::Vec3(-0.8f, -0.6f, 0.5f), core::Vec3(1.6f, 1.2f, 0.0f), 0xFFE03020);    // a red block above it
    }

    // The screen: every widget kind once, named for the checks.
    std::vector<std::pair<std::string, Widget*>> build_screen()
    {
        // Written before any widget is made, so that the factories find these sizes. The values
        // are text, and the map outlives the test, which is why TearDown restores it.
        config::game_variables()["combobox_button_size_x"] = "0.2";
        config::game_variables()["combobox_button_size_y"] = "0.03";
        config::game_variables()["combobox_text_size"] = "0.018";
        config::game_variables()["combobox_text_position_x"] = "0.01";
        config::game_variables()["combobox_text_position_y"] = "0.008";
        config::game_variables()["combobox_child_button_size_x"] = "0.2";
        config::game_variables()["combobox_child_button_size_y"] = "0.03";
        config::game_variables()["combobox_child_button_text_size_x"] = "0.016";
        config::game_variables()["combobox_child_button_text_size_y"] = "0.016";
        config::game_variables()["combobox_child_button_text_position_x"] = "0.01";
        config::game_variables()["combobox_child_button_text_position_y"] = "0.008";
        // ARGB with an alpha of 0x40, 64 of 255 or about a quarter. The test's expected colour
        // under the sorted column is worked out from this value and changes with it.
        config::game_variables()["table_sort_color"] = "0x4000FF00";
        config::game_variables()["tab_panel_sizex"] = "0.3";
        config::game_variables()["tab_panel_sizey"] = "0.025";

        // The pointers do not own their widgets: the screen root does, so they hold only until
        // TearDown resets the UI manager.
        std::vector<std::pair<std::string, Widget*>> shown;
        ScreenRoot& root = create_screen_root(core::EngineString("test_screen"), false);
        // Fills the whole 1.0 by 0.75 screen and is added first. It is not kept in the list,
        // because the other widgets are recognised by how they differ from its colour, and it
        // would count as showing nothing.
        create_image_widget(root, core::EngineString("background"), core::EngineString("ui_test_background"), 0.0f,
                            0.0f, 1.0f, 0.75f);
        // Records a widget under the name the test finds it by; "scroll panel", "scene view" and
        // "table" are compared there as text, so a renamed kind has to change in both places.
        const auto keep = [&shown](const char* kind, Widget& widget) -> Widget& {
            shown.emplace_back(kind, &widget);
            return widget;
        };

        // The left column.
        keep("label", create_text_widget(root, core::EngineString("title"), core::EngineString("Widgets"), 0.03f, 0.62f,
                                         0.035f));
        keep("image", create_image_widget(root, core::EngineString("picture"), core::EngineString("ui_test_picture"),
                                          0.2f, 0.6f, 0.06f, 0.06f));
        keep("image button", create_short_button(root, core::EngineString("Play"), 0.03f, 0.54f, 0.05f));
        keep("text button", create_medium_text_button(root, core::EngineString("options"),
                                                      core::EngineString("Options"), 0.03f, 0.49f, 0.02f));
        CheckBox& check = create_check_box(root, core::EngineString("sound"), core::EngineString("Sound"), 0.03f, 0.44f,
                                           0.02f);
        check.set_int_value(1);
        keep("check box", check);
        Slider& slider = create_slider(root, core::EngineString("volume"), 0.03f, 0.39f, 0.02f);
        slider.set_float_value(0.3f);
        keep("slider", slider);
        ProgressBar& progress = create_progress_bar(root, 0.03f, 0.35f, 0.2f, 0.015f);
        progress.set_float_value(0.6f);
        keep("progress bar", progress);
        ArrowSelector& selector = create_arrow_selector(root, core::EngineString("level"), 0.03f, 0.29f, 0.016f);
        selector.add_item(core::EngineString("Hard"));
        selector.add_item(core::EngineString("Easy"));
        keep("arrow selector", selector);
        keep("text box", create_text_box(root, core::EngineString("name"), core::EngineString("Ann"), 0.03f, 0.23f,
                                         0.2f, 0.02f, kTextAutoOffset));
        NumberBox& number = create_number_box(root, core::EngineString("count"), 0, 100, 0.03f, 0.17f, 0.08f, 0.02f);
        number.set_int_value(42);
        keep("number box", number);
        ComboBox& combo = create_combo_box_at(root, core::EngineString("Choose"), 0.03f, 0.1f, 1.0f);
        combo.add_item(core::EngineString("First"));
        combo.add_item(core::EngineString("Second"));
        keep("combo box", combo);
        auto face = std::make_unique<MeshButton>();
        face->set_position(core::Vec2(0.17f, 0.15f));
        face->set_extent(core::Vec2(0.05f, 0.05f));
        // The quad is 0.05 by 0.05, the same as the extent set above, so the mesh covers the
        // rectangle the test looks in: 40 by 40 pixels, far more than the 20 it asks for.
        face->set_mesh(4, copy_ui_mesh(core::EngineString("mesh_button_face")));
        keep("mesh button", root.add_child(std::move(face)));
        auto overlay = std::make_unique<MeshOverlay>();
        overlay->set_position(core::Vec2(0.17f, 0.05f));
        overlay->set_extent(core::Vec2(0.05f, 0.05f));
        overlay->set_mesh(0, copy_ui_mesh(core::EngineString("overlay_picture")));
        keep("mesh overlay", root.add_child(std::move(overlay)));

        // The middle column.
        auto tabs = std::make_unique<TabPanel>(core::EngineString("tabs"), 1, 0.1f);
        tabs->set_position(core::Vec2(0.3f, 0.6f));
        tabs->set_extent(core::Vec2(0.3f, 0.07f));
        // The move leaves the local pointer empty, so the tabs are added through the reference
        // add_child returns. The cast holds because the widget just handed over is a TabPanel.
        TabPanel& tab_panel = static_cast<TabPanel&>(root.add_child(std::move(tabs)));
        tab_panel.add_tab(core::EngineString("One"), 0);
        tab_panel.add_tab(core::EngineString("Two"), 1);
        tab_panel.add_tab(core::EngineString("Three"), 2);
        keep("tab panel", tab_panel);
        ListBox& list = create_list_box(root, core::EngineString("List"), 0.3f, 0.45f, 1.0f);
        for (const char* item : {"Swords", "Axes", "Bows"})
            list.add_item(core::EngineString(item));
        list.set_int_value(1);
        keep("list box", list);
        // The panel is 0.3 high and its twelve lines of 0.04 make 0.48, so 0.18 of the content
        // does not fit. The checks on the clipping and on the vertical bar need this overflow;
        // with seven lines (0.28) everything would fit.
        ScrollPanel& panel = create_scrolled_container(root, core::EngineString("notes"), 0.3f, 0.08f, 0.26f, 0.3f);
        for (int i = 0; i < 12; ++i) {
            auto line = std::make_unique<Widget>();
            // The UI's y grows upwards, so the first line gets the highest place: i = 0 stands at
            // 0.44 and i = 11 at 0.
            line->set_position(core::Vec2(0.005f, 0.04f * static_cast<float>(11 - i)));
            line->set_extent(core::Vec2(0.2f, 0.04f));
            line->set_mesh_fitted_to_widget(0, copy_ui_mesh(core::EngineString(i % 2 ? "button3_up" : "button3_down")));
            line->set_text_offset(core::Vec2(0.01f, 0.012f));
            line->set_text_scale(core::Vec2(0.02f, 0.02f));
            line->text_flags = 0;
            Widget& added = panel.content->add_child(std::move(line));
            added.set_text(core::EngineString(("Line " + std::to_string(i + 1)).c_str()));
        }
        // Has to follow the loop, since the content is measured from the lines it holds by then.
        panel.fit_to_children();
        keep("scroll panel", panel);
        keep("scroll bar", *panel.bars[1]);

        // The right column.
        auto view = std::make_unique<SceneViewWidget>();
        // The view only borrows the scene, so build_scene has to run first, and the fixture has to
        // keep the scene until the widgets are gone.
        view->scene = scene.get();
        view->set_position(core::Vec2(0.62f, 0.42f));
        view->set_extent(core::Vec2(0.35f, 0.26f));
        core::Camera& camera = view->view->camera;
        camera.perspective = false;
        camera.frame = core::Position();
        camera.frame.origin = core::Vec4{0.0f, 0.0f, 10.0f, 1.0f};
        // The view is 2.8 by 2.08 scene units, the same shape as the widget's 0.35 by 0.26, so
        // nothing is stretched. The widget is 280 by 208 pixels, which makes 100 pixels to a scene
        // unit and the red block 160 by 120 pixels.
        camera.left = -1.4f;
        camera.right = 1.4f;
        camera.bottom = -1.04f;
        camera.top = 1.04f;
        camera.near = 1.0f;
        camera.far = 100.0f;
        keep("scene view", root.add_child(std::move(view)));
        TableWidget& table = create_table(root, core::EngineString("servers"), 0.62f, 0.05f, 0.35f, 0.32f, 0.02f,
                                          0.004f);
        // The widths are shares of the table and add up to 1. The cells below are placed by the
        // same shares: 0, 0.5 and 0.75 of the board's width.
        table.add_column(0.5f, core::EngineString("Server"), 0, core::EngineString());
        table.add_column(0.25f, core::EngineString("Players"), 1, core::EngineString());
        table.add_column(0.25f, core::EngineString("Ping"), 2, core::EngineString());
        table.build();
        // Read after build(), so that the cells are laid out on the board's final width.
        const float width = table.board->extent_max.x;
        const struct {
            const char* name;
            uint64_t players;
            int32_t ping;
        } servers[] = {{"Fort", 12, 80}, {"Ashford", 3, 40}, {"Brook", 30, 120}, {"Coldwater", 7, 60}};
        for (const auto& server : servers) {
            TableRow& row = table.add_row();
            // add_cell returns a base reference, and its last argument chooses the kind of cell: 3
            // for text, 2 for a 64-bit count, 1 for an integer. Argument and cast have to change
            // together, as a static_cast to the wrong cell type is undefined behaviour.
            static_cast<TextCell&>(table.add_cell(row, 0.0f, 0.5f * width, 3))
                .set_value(core::EngineString(server.name));
            static_cast<Count64Cell&>(table.add_cell(row, 0.5f * width, 0.25f * width, 2)).set_value(server.players);
            static_cast<IntegerCell&>(table.add_cell(row, 0.75f * width, 0.25f * width, 1)).set_value(server.ping);
        }
        // Sorted once all rows are in. Sorting by the first column also gives that column the sort
        // colour, which the test samples near the table's left edge.
        table.sort_and_rebuild(0);
        table.set_int_value(2);
        keep("table", table);

        DropDownButton& bar = create_map_bar(root, core::EngineString("menu_bar"), 0.035f);
        bar.add_menu(core::EngineString("Game"));
        bar.add_menu(core::EngineString("View"));
        keep("menu bar", bar);
        return shown;
    }

    std::vector<uint32_t> draw_frame()
    {
        // The update comes before the frame is submitted, so the picture shows the widgets as the
        // update left them.
        ui_manager().update(0.0f);
        return draw_game_frame();
    }

    // Turns a UI position into an index into the pixels, whose first row is the top one, so y is
    // turned over: (0.5, 0.375) gives column 400 and row 300, index 300 * 800 + 400 = 240400. The
    // position must not be negative, since converting a negative float to size_t is undefined.
    [[nodiscard]] static size_t pixel_at(core::Vec2 screen)
    {
        const auto x = static_cast<size_t>(screen.x * kScreenWidth);
        const auto y = static_cast<size_t>((0.75f - screen.y) / 0.75f * kScreenHeight);
        // The far edges fall one past the last pixel: x = 1.0 gives column 800 and y = 0 gives row
        // 600. They are held to 799 and 599, so that a widget touching the edge does not read
        // outside the picture.
        return std::min<size_t>(y, kScreenHeight - 1) * kScreenWidth + std::min<size_t>(x, kScreenWidth - 1);
    }

    // Pixels of the rectangle unlike the background.
    static int drawn_pixels(const std::vector<uint32_t>& pixels, core::Vec2 min, core::Vec2 max, uint32_t background)
    {
        int count = 0;
        // Both steps are 0.00125, one pixel, so the count is close to the number of pixels, though
        // rounding may sample one twice or miss one. An empty rectangle gives 0.
        for (float y = min.y; y < max.y; y += 0.75f / kScreenHeight) {
            for (float x = min.x; x < max.x; x += 1.0f / kScreenWidth)
                count += channel_distance(pixels[pixel_at(core::Vec2(x, y))], background) > 12;
        }
        return count;
    }

    // The game variables as SetUp found them.
    core::KeyValueMap m_saved_variables;
};

TEST_F(GlTestScreenTest, EveryWidgetKindShowsOnTheScreen)
{
    // The scene comes before the screen, because build_screen hands its pointer to the scene view.
    build_scene();
    const std::vector<std::pair<std::string, Widget*>> shown = build_screen();
    draw_frame();  // the first frame builds what is built for drawing (the list box's rows)
    const std::vector<uint32_t> pixels = draw_frame();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kScreenWidth) * kScreenHeight);

    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const uint32_t argb : pixels) {
        // The shifts take red, green, blue and then alpha out of an ARGB word, so 0xFF8A8070
        // becomes the bytes 8A 80 70 FF.
        for (const int shift : {16, 8, 0, 24})
            rgba.push_back(static_cast<uint8_t>(argb >> shift));
    }
    // Written before the widgets are checked, so the picture exists even when one of them fails.
    ASSERT_TRUE(platform::save_rgba_image(game_folder() + "/test_screen.png", platform::ImageFileFormat::png,
                                          kScreenWidth, kScreenHeight, rgba));
    if (const char* copy = std::getenv("ZYN2_UI_TEST_SCREEN")) {
        // An expectation, not an assertion: if the extra copy can't be written, the test fails but
        // still runs its checks.
        EXPECT_TRUE(platform::save_rgba_image(copy, platform::ImageFileFormat::png, kScreenWidth, kScreenHeight, rgba));
    }

    // This point lies between the left column and the scroll panel at x = 0.3, below every widget
    // near it, so only the background shows there. Anything placed over it would spoil each
    // comparison that follows.
    const uint32_t background = pixels[pixel_at(core::Vec2(0.27f, 0.02f))];
    EXPECT_LE(channel_distance(background, 0xFF8A8070), 12) << std::hex << background;
    for (const auto& [kind, widget] : shown) {
        // The extents are relative to the widget's position, so both corners are moved by it to
        // get screen coordinates.
        const core::Vec2 min = widget->position + widget->extent_min, max = widget->position + widget->extent_max;
        EXPECT_GT(drawn_pixels(pixels, min, max, background), 20) << kind << " shows nothing";
    }

    // The scroll panel's content reaches below it, but shows only inside it.
    const ScrollPanel* panel = nullptr;
    const SceneViewWidget* view = nullptr;
    for (const auto& [kind, widget] : shown) {
        if (kind == "scroll panel")
            panel = static_cast<const ScrollPanel*>(widget);
        if (kind == "scene view")
            view = static_cast<const SceneViewWidget*>(widget);
    }
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->bar_active[1]);
    // The content hangs about 0.18 below the panel when its top line shows; 0.1 is enough to prove
    // that there is something to cut in the strip checked next.
    EXPECT_LT(panel->content->position.y, panel->position.y - 0.1f);
    // The strip runs from 0.03 to 0.005 below the panel, about 160 by 20 pixels, where the lowest
    // lines would show if they were not clipped. No other widget may be placed there, as a single
    // differing pixel fails the check.
    EXPECT_EQ(drawn_pixels(pixels, core::Vec2(panel->position.x, panel->position.y - 0.03f),
                           core::Vec2(panel->position.x + 0.2f, panel->position.y - 0.005f), background),
              0);
    // The scroll bar's track is built of tiles, which keep their meshes' colour (0x606060 in the middle).
    const Widget& bar = *panel->bars[1];
    // Sampled at 15% of the bar's height, low on the track. The expected colour is
    // slidebar_new_mid's; scrollbar_new_mid there would give 0xB0B0B0 and fail.
    const uint32_t track =
        pixels[pixel_at(bar.position + core::Vec2(0.5f * bar.extent_max.x, 0.15f * bar.extent_max.y))];
    EXPECT_LE(channel_distance(track, 0xFF606060), 12) << std::hex << track;

    // The table's planes take their tints and alpha: under the sorted column,
    // below the rows, the background shows through its 0x66 black and then
    // the sort colour's quarter of green: 0x8A8070 x 0.6 x 0.75 + 0x00FF00 x 0.25.
    const Widget* table = nullptr;
    for (const auto& [kind, widget] : shown) {
        if (kind == "table")
            table = widget;
    }
    ASSERT_NE(table, nullptr);
    // For red that is 138 x 0.45 = 62 (0x3E), for green 128 x 0.45 + 64 = 122 (0x7A), for blue 112
    // x 0.45 = 50 (0x32). The point is inside the first column, the sorted one, and low enough to
    // miss the four rows.
    const uint32_t tinted = pixels[pixel_at(table->position + core::Vec2(0.05f, 0.03f))];
    EXPECT_LE(channel_distance(tinted, 0xFF3E7A32), 12) << std::hex << tinted;

    // The scene: its red block in the middle of the view, its blue ground at the edge.
    ASSERT_NE(view, nullptr);
    // Half the extent from the lower left corner is the scene's origin, which the block covers.
    const uint32_t middle = pixels[pixel_at(view->position + view->extent_max * 0.5f)];
    // 0.01 is 8 pixels, or 0.08 scene units, so this point sees about (-1.32, -0.96), outside the
    // block's corner at (-0.8, -0.6).
    const uint32_t edge = pixels[pixel_at(view->position + core::Vec2(0.01f, 0.01f))];
    EXPECT_LE(channel_distance(middle, 0xFFE03020), 24) << std::hex << middle;
    EXPECT_LE(channel_distance(edge, 0xFF3060C0), 24) << std::hex << edge;
}

}  // namespace

}  // namespace zyn::ui
